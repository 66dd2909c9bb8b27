/*
 * The paint pair opens first; the off-screen DC exists only given a paint DC.
 */
#include "PaintOffscreen.h"

OffscreenPaint::OffscreenPaint(HWND hwnd, const RECT* dirty) : paint_(hwnd) {
  GetClientRect(hwnd, &client_);
  if (paint_.Get()) offscreen_.emplace(paint_.Get(), client_, dirty);
}
