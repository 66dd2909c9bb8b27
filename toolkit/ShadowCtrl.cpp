/*
 * Draws a soft shadow as a layered popup made of three translucent rounded outlines, outer to
 * inner. Update renders them into a DIB the size of the client area and hands it to PresentLayered
 * with a constant alpha. The pens are made at creation and made again whenever SetColors changes
 * the colours. OnDestroy drops the pens and the presentation state, and Render skips any outline
 * whose pen is gone.
 */
#include "ShadowCtrl.h"

#include "DrawingStyle.h"
#include "RoundRectPath.h"

CShadowCtrl::CShadowCtrl() { SetClassName(L"ShadowCtrl"); }

HWND CShadowCtrl::CreatePopup(int x, int y) {
  return Create(0, nullptr, nullptr, WS_POPUP | WS_VISIBLE, x, y, 0, 0, nullptr);
}

void CShadowCtrl::MakePens() {
  outerPen.reset(new Gdiplus::Pen(Gdiplus::Color(outerColor), 2.0f));
  middlePen.reset(new Gdiplus::Pen(Gdiplus::Color(middleColor), 2.0f));
  innerPen.reset(new Gdiplus::Pen(Gdiplus::Color(innerColor), 4.0f));
}

void CShadowCtrl::OnCreate(CREATESTRUCTW*) {
  HWND hwnd = GetHwnd();
  SetWindowLongPtrW(hwnd, GWL_STYLE, GetWindowLongPtrW(hwnd, GWL_STYLE) | WS_CLIPCHILDREN);
  LONG_PTR ex = GetWindowLongPtrW(hwnd, GWL_EXSTYLE);
  // A tool window without the app-window bit keeps the popup off the taskbar.
  ex = (ex & ~static_cast<LONG_PTR>(WS_EX_APPWINDOW)) | WS_EX_TOOLWINDOW;
  SetWindowLongPtrW(hwnd, GWL_EXSTYLE, ex);
  MakePens();
  updateLayeredWindow = MakeLayered(hwnd);
}

void CShadowCtrl::OnDestroy() {
  shown_ = {};
  outerPen.reset();
  middlePen.reset();
  innerPen.reset();
}

void CShadowCtrl::OnShowWindow(WPARAM shown, LPARAM) {
  if (shown) Update(255);
}

void CShadowCtrl::SetColors(Gdiplus::ARGB outer, Gdiplus::ARGB middle, Gdiplus::ARGB inner) {
  outerColor = outer;
  middleColor = middle;
  innerColor = inner;
  MakePens();
}

void CShadowCtrl::Render(DibSurface& surface) {
  const RECT c = {0, 0, surface.Width(), surface.Height()};
  const int s = shadowSize;
  const int r = cornerRadius;
  Gdiplus::Graphics graphics(surface.Dc());
  graphics.SetSmoothingMode(kSmoothing);
  // Each ring is inset from the edges by about shadowSize: with the default 6, the outer ring runs
  // from 1 to 2 short of the right and bottom edges, and the inner ring from 6 to 7 short.
  struct Outline {
    RECT rect;
    int radius;
    Gdiplus::Pen* pen;
  } outlines[] = {
      {{c.left + s - 5, c.top + s - 5, c.right + 4 - s, c.bottom + 4 - s}, r + 1, outerPen.get()},
      {{c.left + s - 3, c.top + s - 3, c.right + 2 - s, c.bottom + 2 - s}, r + 1, middlePen.get()},
      {{c.left + s, c.top + s, c.right - 1 - s, c.bottom - 1 - s}, r - 1, innerPen.get()},
  };
  for (const Outline& o : outlines) {
    if (!o.pen) continue;
    Gdiplus::GraphicsPath path;
    AddRoundRectPath(path, o.rect, o.radius, o.radius);
    graphics.DrawPath(o.pen, &path);
  }
}

void CShadowCtrl::Update(BYTE constantAlpha) {
  HWND hwnd = GetHwnd();
  if (!updateLayeredWindow || !hwnd) return;
  RECT client = {};
  GetClientRect(hwnd, &client);
  WindowDc windowDc(hwnd);
  DibSurface surface(windowDc.Get(), client.right, client.bottom);
  if (!surface.Valid()) return;
  Render(surface);
  PresentLayered(hwnd, surface, constantAlpha, updateLayeredWindow, shown_);
}
