#include "PaintOffscreen.h"

OffscreenPaint::OffscreenPaint(HWND hwnd, const RECT* dirty) : hwnd_(hwnd) {
  HDC target = BeginPaint(hwnd, &ps_);
  GetClientRect(hwnd, &client_);
  if (target) offscreen_.emplace(target, client_, dirty);
}

OffscreenPaint::~OffscreenPaint() {
  // The picture is copied to the window while its paint DC is still valid.
  offscreen_.reset();
  EndPaint(hwnd_, &ps_);
}
