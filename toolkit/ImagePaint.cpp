#include "ImagePaint.h"

#include <windowsx.h>

#include "LayoutRules.h"
#include "SanDC.h"

namespace {

bool Meets(const RECT& rect, const RECT* dirty) {
  if (!dirty) return true;
  RECT unused;
  return IntersectRect(&unused, &rect, dirty) != FALSE;
}

void PrepareGraphics(Gdiplus::Graphics& graphics, HDC dc) {
  SetBkMode(dc, TRANSPARENT);
  graphics.SetSmoothingMode(kSmoothing);
}

}  // namespace

CImagePaint::~CImagePaint() { Clear(); }

void CImagePaint::SetBackgroundColor(Gdiplus::ARGB color) {
  fillBackground = true;
  backgroundBrush.reset(new Gdiplus::SolidBrush(Gdiplus::Color(color)));
}

void CImagePaint::Redraw(const RECT& rect) {
  if (layered) {
    UpdateLayered();
  } else if (hwnd) {
    InvalidateRect(hwnd, &rect, TRUE);
  }
}

void CImagePaint::ResetMouseState() {
  captured = false;
  leftPressed = false;
  pressRect = {};
  rightPressed = false;
  tracking = false;
  rightPressRect = {};
  hover = nullptr;
  mouseX = -1;
  mouseY = -1;
}

void CImagePaint::AttachWindow(HWND window) {
  ResetMouseState();
  hwnd = window;
}

void CImagePaint::Clear() {
  statics.clear();
  buttons.clear();
  progressBars.clear();
  ResetMouseState();
  hwnd = nullptr;
  backgroundBrush.reset();
  layered = false;
  frame_.reset();
  shownFrame_.reset();
}

void CImagePaint::DrawBackgroundLayer(Gdiplus::Graphics& graphics, const RECT& client,
                                      const RECT* dirty) {
  if (fillBackground && backgroundBrush) {
    graphics.FillRectangle(backgroundBrush.get(), static_cast<INT>(client.left - 1),
                           static_cast<INT>(client.top - 1),
                           static_cast<INT>(client.right - client.left + 1),
                           static_cast<INT>(client.bottom - client.top + 1));
  }
  if (onPaintBackground) onPaintBackground(graphics);
  const RECT none = {};
  for (auto& s : statics) {
    if (Meets(s->rect, dirty)) s->Draw(graphics, none);
  }
}

void CImagePaint::DrawElementLayer(Gdiplus::Graphics& graphics, const RECT* dirty) {
  const RECT none = {};
  for (auto& b : buttons) {
    if (Meets(b->rect, dirty)) b->Draw(graphics, mouseX, mouseY, leftPressed, none);
  }
  // Multi-part elements draw their checked part over their neighbours.
  for (auto& b : buttons) {
    if (b->kind == 1 && b->checked && Meets(b->rect, dirty)) {
      b->Draw(graphics, mouseX, mouseY, leftPressed, none);
    }
  }
  for (auto& p : progressBars) {
    if (Meets(p->rect, dirty)) p->Draw(graphics, mouseX, mouseY, leftPressed, none);
  }
  if (onPaintOverlay) onPaintOverlay(graphics);
}

void CImagePaint::RenderTo(HDC dc, const RECT& client, const RECT* dirty) {
  Gdiplus::Graphics graphics(dc);
  PrepareGraphics(graphics, dc);
  DrawBackgroundLayer(graphics, client, dirty);
  DrawElementLayer(graphics, dirty);
}

void CImagePaint::PaintTo(HDC target, const RECT& client, const RECT& dirty) {
  CSanDC offscreen(target, client, &dirty);
  RenderTo(offscreen.MemDC(), client, &dirty);
}

void CImagePaint::Paint() {
  if (!hwnd) return;
  RECT dirty = {};
  GetUpdateRect(hwnd, &dirty, FALSE);
  PAINTSTRUCT ps;
  HDC dc = BeginPaint(hwnd, &ps);
  RECT client = {};
  GetClientRect(hwnd, &client);
  if (dc) PaintTo(dc, client, dirty);
  EndPaint(hwnd, &ps);
}

void CImagePaint::RenderLayered(DibSurface& frame) {
  if (!frame.Valid()) return;
  // Everything is drawn for every picture: what the background, its hook
  // and the statics show cannot be proven unchanged from outside them.
  frame.Fill(0);
  Gdiplus::Graphics graphics(frame.Dc());
  PrepareGraphics(graphics, frame.Dc());
  DrawBackgroundLayer(graphics, RECT{0, 0, frame.Width(), frame.Height()}, nullptr);
  DrawElementLayer(graphics, nullptr);
}

void CImagePaint::UpdateLayered() {
  if (!hwnd) return;
  if (!updateLayeredWindow) {
    if (onLayeredFallback) onLayeredFallback();
    return;
  }
  RECT client = {};
  GetClientRect(hwnd, &client);
  const int width = client.right - client.left;
  const int height = client.bottom - client.top;
  WindowDc windowDc(hwnd);
  if (!frame_ || frame_->Width() != width || frame_->Height() != height) {
    frame_ = std::make_unique<DibSurface>(windowDc.Get(), width, height);
  }
  if (!frame_->Valid()) return;
  RenderLayered(*frame_);
  // Under Wine one hand-over of a launcher-sized picture costs about 10 ms,
  // and creating, showing and hovering ask for several equal ones in a row.
  if (shownFrame_ && shownHwnd_ == hwnd && shownAlpha_ == alpha && frame_->SameBits(*shownFrame_)) {
    return;
  }
  RECT window = {};
  GetWindowRect(hwnd, &window);
  POINT destination = {window.left, window.top};
  SIZE size = {width, height};
  POINT source = {0, 0};
  BLENDFUNCTION blend = {AC_SRC_OVER, 0, alpha, AC_SRC_ALPHA};
  WindowDc screen(nullptr);
  if (updateLayeredWindow(hwnd, screen.Get(), &destination, &size, frame_->Dc(), &source, 0,
                          &blend, ULW_ALPHA)) {
    shownFrame_.swap(frame_);
    shownHwnd_ = hwnd;
    shownAlpha_ = alpha;
  } else {
    shownFrame_.reset();
  }
}

void CImagePaint::EnableLayered() {
  if (layered || !IsWindow(hwnd)) return;
  fillBackground = false;
  layered = true;
  alpha = 255;
  if (HMODULE user32 = GetModuleHandleW(L"user32.dll")) {
    SetWindowLongPtrW(hwnd, GWL_EXSTYLE, GetWindowLongPtrW(hwnd, GWL_EXSTYLE) | WS_EX_LAYERED);
    updateLayeredWindow = reinterpret_cast<UpdateLayeredWindowFn>(
        reinterpret_cast<void*>(GetProcAddress(user32, "UpdateLayeredWindow")));
  }
  UpdateLayered();
}
