/*
 * Draws a skinned window's elements in two layers. The background layer is the fill, the
 * background hook and the statics. The element layer is the buttons, the checked multi-part
 * buttons again, the progress bars and the overlay hook. Drawing goes either off-screen for
 * WM_PAINT or into a DIB handed to a layered window. On the layered path the background layer is
 * kept in backgroundCache_ and reused while a key built from all it draws stays equal. When any
 * part cannot be keyed, the cache is dropped and the layer is drawn each time.
 */
#include "ImagePaint.h"

#include <windowsx.h>

#include "LayoutRules.h"
#include "PaintOffscreen.h"
#include "SanDC.h"

namespace {

// A null dirty rect means a full repaint, so every element meets it.
bool Meets(const RECT& rect, const RECT* dirty) {
  if (!dirty) return true;
  RECT unused;
  return IntersectRect(&unused, &rect, dirty) != FALSE;
}

void PrepareGraphics(Gdiplus::Graphics& graphics, HDC dc) {
  SetBkMode(dc, TRANSPARENT);
  graphics.SetSmoothingMode(kSmoothing);
}

template <typename T>
std::uintptr_t Bits(T value) {
  return static_cast<std::uintptr_t>(value);
}

// A solid brush by its colour; false for other brushes, which can change in
// ways a key cannot see.
bool BrushKey(Gdiplus::Brush* brush, std::vector<std::uintptr_t>* key) {
  // A null brush is keyed as 0 and a solid one as 1 followed by its ARGB, so the two cannot match.
  if (!brush) {
    key->push_back(0);
    return true;
  }
  if (brush->GetType() != Gdiplus::BrushTypeSolidColor) return false;
  Gdiplus::Color color;
  static_cast<Gdiplus::SolidBrush*>(brush)->GetColor(&color);
  key->insert(key->end(), {1, Bits(color.GetValue())});
  return true;
}

}  // namespace

CImagePaint::~CImagePaint() { Clear(); }

void CImagePaint::SetBackgroundColor(Gdiplus::ARGB color) {
  // Setting a colour also turns background filling back on.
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

// Dropping the kept background and what was last shown makes the next layered update draw and hand
// over afresh.
void CImagePaint::Clear() {
  statics.clear();
  buttons.clear();
  progressBars.clear();
  ResetMouseState();
  hwnd = nullptr;
  backgroundBrush.reset();
  layered = false;
  shown_ = {};
  backgroundCache_.reset();
  backgroundKey_.clear();
}

void CImagePaint::DrawBackgroundLayer(Gdiplus::Graphics& graphics, const RECT& client,
                                      const RECT* dirty) {
  if (fillBackground && backgroundBrush) {
    // The fill starts one pixel left of and above the client: for a client of 0,0,200,100 it is a
    // 201 by 101 rectangle at -1,-1.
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
    // These buttons are drawn twice, the second time after all other buttons.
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
  // The update region's bounds limit both which elements are drawn and what is copied.
  GetUpdateRect(hwnd, &dirty, FALSE);
  PaintOffscreen(
      hwnd, [this, &dirty](HDC dc, const RECT& client) { RenderTo(dc, client, &dirty); }, &dirty);
}

bool CImagePaint::BackgroundKey(int width, int height, std::vector<std::uintptr_t>* key) const {
  // What a hook draws is known only to the hook.
  if (onPaintBackground) return false;
  // The size comes first in the key, so a resize alone misses the cache.
  key->insert(key->end(), {Bits(width), Bits(height), Bits(fillBackground)});
  if (!BrushKey(backgroundBrush.get(), key)) return false;
  for (const auto& s : statics) {
    // A borrowed font may be replaced at the same address.
    if (s->customFont) return false;
    const ImagePtr& image = s->image;
    // An image with serial 0 has no identity to key it by.
    if (image && image.get_deleter().serial == 0) return false;
    key->insert(key->end(),
                {Bits(s->rect.left), Bits(s->rect.top), Bits(s->rect.right), Bits(s->rect.bottom),
                 Bits(s->visible), Bits(s->edgeSafeStretch), Bits(s->textAlign),
                 Bits(s->textLeftInset), image ? Bits(image.get_deleter().serial) : 0});
    if (!BrushKey(s->textBrush.get(), key) || !BrushKey(s->backgroundBrush.get(), key)) {
      return false;
    }
    // Each text ends with a 0, so texts split differently across statics still give different
    // keys.
    for (const wchar_t* c = s->text; *c; ++c) key->push_back(Bits(*c));
    key->push_back(0);
  }
  return true;
}

bool CImagePaint::KeepBackground(std::vector<std::uintptr_t>&& key, const DibSurface& like) {
  if (backgroundCache_ && key == backgroundKey_) return true;
  // No key until the picture it describes exists: a failed allocation must
  // not leave an old picture behind a new key.
  backgroundKey_.clear();
  backgroundCache_ = std::make_unique<DibSurface>(like.Dc(), like.Width(), like.Height());
  if (!backgroundCache_->Valid()) {
    backgroundCache_.reset();
    return false;
  }
  // Cleared to 0, as the frame is when nothing is kept, so both paths start from the same pixels.
  backgroundCache_->Fill(0);
  {
    Gdiplus::Graphics graphics(backgroundCache_->Dc());
    PrepareGraphics(graphics, backgroundCache_->Dc());
    DrawBackgroundLayer(graphics, RECT{0, 0, like.Width(), like.Height()}, nullptr);
  }
  backgroundKey_ = std::move(key);
  return true;
}

bool CImagePaint::BackgroundLayerEmpty() const {
  // Empty when nothing can draw in this layer: no brush fill, no hook and only hidden statics.
  if ((fillBackground && backgroundBrush) || onPaintBackground) return false;
  for (const auto& s : statics) {
    if (s->visible) return false;
  }
  return true;
}

int CImagePaint::KeptPictures() const { return backgroundCache_ ? 1 : 0; }

void CImagePaint::RenderLayered(DibSurface& frame) {
  if (!frame.Valid()) return;
  const int width = frame.Width();
  const int height = frame.Height();
  std::vector<std::uintptr_t> key;
  // A border draws only elements over nothing: no picture to keep for it.
  const bool kept = !BackgroundLayerEmpty() && BackgroundKey(width, height, &key) &&
                    KeepBackground(std::move(key), frame);
  // When kept, the frame starts as a copy of the cache and only the element layer is drawn on it;
  // otherwise the cache is dropped and the background is drawn straight into the cleared frame.
  if (kept) {
    frame.CopyFrom(*backgroundCache_);
  } else {
    backgroundCache_.reset();
    backgroundKey_.clear();
    frame.Fill(0);
  }
  Gdiplus::Graphics graphics(frame.Dc());
  PrepareGraphics(graphics, frame.Dc());
  if (!kept) DrawBackgroundLayer(graphics, RECT{0, 0, width, height}, nullptr);
  DrawElementLayer(graphics, nullptr);
}

void CImagePaint::UpdateLayered() {
  if (!hwnd) return;
  // Without an update function the picture cannot be presented, so the fallback hook runs instead.
  if (!updateLayeredWindow) {
    if (onLayeredFallback) onLayeredFallback();
    return;
  }
  RECT client = {};
  GetClientRect(hwnd, &client);
  const int width = client.right - client.left;
  const int height = client.bottom - client.top;
  WindowDc windowDc(hwnd);
  // Drawn afresh each time and dropped after the hand-over: a full-screen
  // picture kept for the whole session costs 8 MB at 1920x1080.
  DibSurface frame(windowDc.Get(), width, height);
  if (!frame.Valid()) return;
  RenderLayered(frame);
  PresentLayered(hwnd, frame, alpha, updateLayeredWindow, shown_);
}

void CImagePaint::EnableLayered() {
  // Only the first call on a live window has any effect.
  if (layered || !IsWindow(hwnd)) return;
  fillBackground = false;
  layered = true;
  alpha = 255;
  // MakeLayered may give no function, in which case UpdateLayered calls onLayeredFallback.
  updateLayeredWindow = MakeLayered(hwnd);
  UpdateLayered();
}
