#pragma once
#include <windows.h>

#include <optional>

#include "SanDC.h"
#include "Win32Owners.h"

// One BeginPaint/EndPaint pair with an off-screen DC between them: what is
// drawn into Dc() reaches the window (the part given by dirty, null: all of
// it) before EndPaint, however the drawing ends.
class OffscreenPaint {
 public:
  OffscreenPaint(HWND hwnd, const RECT* dirty);
  OffscreenPaint(const OffscreenPaint&) = delete;
  OffscreenPaint& operator=(const OffscreenPaint&) = delete;

  // Null when the system handed out no DC; the window is validated anyway.
  [[nodiscard]] HDC Dc() const { return offscreen_ ? offscreen_->MemDC() : nullptr; }
  [[nodiscard]] const RECT& Client() const { return client_; }

 private:
  // Declared before the off-screen DC, so the picture is copied to the window
  // while its paint DC is still valid.
  PaintDc paint_;
  RECT client_ = {};
  std::optional<CSanDC> offscreen_;
};

// WM_PAINT's work for a window drawn off-screen: render(dc, client) draws the
// whole picture in client coordinates.
template <typename Render>
void PaintOffscreen(HWND hwnd, Render&& render, const RECT* dirty = nullptr) {
  OffscreenPaint paint(hwnd, dirty);
  if (paint.Dc()) render(paint.Dc(), paint.Client());
}
