/*
 * Draws a skinned button with GDI+ for one of three looks: normal, hover and pressed. Pens,
 * background brushes and text brushes are kept per look and fall back to the normal slot. Images
 * fall back from pressed to hover to normal. Draw paints in a fixed order: fill, images by
 * drawMode, icon, caption, border. The setters load or crop PNG images into the image slots, and
 * SetToggled swaps those slots in place.
 */
#include "ImageButton.h"

#include <utility>

#include "LayoutRules.h"
#include "SkinImage.h"

namespace {

template <typename T>
T* LookSlot(const std::unique_ptr<T> (&slots)[3], CImageButton::Look look) {
  // The look is the slot index; an empty slot falls back to the normal one, which may be empty
  // too.
  T* own = slots[look].get();
  return own ? own : slots[CImageButton::kNormal].get();
}

template <typename... Images>
Gdiplus::Image* FirstSet(Images&... images) {
  Gdiplus::Image* found = nullptr;
  ((found = found ? found : images.get()), ...);
  return found;
}

void DrawStretched(Gdiplus::Graphics& graphics, Gdiplus::Image* image, const RECT& r) {
  if (image) graphics.DrawImage(image, ToGdi(r));
}

}  // namespace

CImageButton::CImageButton(HWND ownerWindow, int buttonId, const RECT& bounds,
                           const wchar_t* caption)
    : id(buttonId), rect(bounds), owner(ownerWindow) {
  CopyCaption(text, caption);
  textBrushes[kNormal].reset(new Gdiplus::SolidBrush(Gdiplus::Color(0xFF000000)));
}

void CImageButton::SetBounds(int left, int top, int right, int bottom) {
  rect = {left, top, right, bottom};
}

bool CImageButton::HitTestPart(int, int) { return false; }

void CImageButton::PartRect(RECT* out) {
  if (out) *out = {};
}

CImageButton::Look CImageButton::LookAt(const RECT& r, int mouseX, int mouseY,
                                        bool leftPressed) const {
  // A checked button always draws pressed, wherever the mouse is.
  if (checked) return kPressed;
  if (!PtInRect(&r, POINT{mouseX, mouseY})) return kNormal;
  return leftPressed ? kPressed : kHover;
}

void CImageButton::Draw(Gdiplus::Graphics& graphics, int mouseX, int mouseY, bool leftPressed,
                        const RECT& given) {
  if (!visible) return;
  // A zero-width rectangle passed in means the button's own rect.
  const RECT r = given.right - given.left != 0 ? given : rect;
  const Look look = LookAt(r, mouseX, mouseY, leftPressed);

  Gdiplus::Pen* pen = LookSlot(borderPens, look);
  Gdiplus::Brush* fill = LookSlot(backgroundBrushes, look);
  Gdiplus::Brush* textBrush = LookSlot(textBrushes, look);
  Gdiplus::Image* image = look == kNormal  ? FirstSet(normalImage)
                          : look == kHover ? FirstSet(hoverImage, normalImage)
                                           : FirstSet(pressedImage, hoverImage, normalImage);
  Gdiplus::Image* chosenIcon = look == kNormal ? FirstSet(icon) : FirstSet(iconHover, icon);

  if (fill) {
    Gdiplus::Rect area = ToGdi(r);
    // With a border, the fill shrinks by a pixel on each side so the outline drawn last stays
    // clear.
    if (pen) area.Inflate(-1, -1);
    graphics.FillRectangle(fill, area);
  }
  DrawImages(graphics, r, image);
  if (iconEnabled && chosenIcon) {
    graphics.DrawImage(chosenIcon, static_cast<INT>(r.left + iconRect.left),
                       static_cast<INT>(r.top + iconRect.top),
                       static_cast<INT>(iconRect.right - iconRect.left),
                       static_cast<INT>(iconRect.bottom - iconRect.top));
  }
  DrawText(graphics, r, textBrush);
  if (pen) DrawBorder(graphics, r, pen);
}

void CImageButton::DrawImages(Gdiplus::Graphics& graphics, const RECT& r, Gdiplus::Image* chosen) {
  Gdiplus::Image* normal = normalImage.get();
  // Only modes 3, 4 and 5 draw images. Mode 3 draws the chosen image alone. Mode 4 draws the
  // normal image over it, and mode 5 draws the chosen image over the normal one. Any other mode
  // draws none.
  switch (drawMode) {
    case 3:
      // A non-zero left offset draws the image at its natural size from that offset; otherwise it
      // is stretched over the button.
      if (chosen && imagePlacement.left != 0) {
        graphics.DrawImage(chosen, static_cast<INT>(r.left + imagePlacement.left),
                           static_cast<INT>(r.top + imagePlacement.top),
                           static_cast<INT>(chosen->GetWidth()),
                           static_cast<INT>(chosen->GetHeight()));
      } else {
        DrawStretched(graphics, chosen, r);
      }
      break;
    case 4:
      DrawStretched(graphics, chosen, r);
      if (normal != chosen) DrawStretched(graphics, normal, r);
      break;
    case 5:
      if (normal != chosen) DrawStretched(graphics, normal, r);
      DrawStretched(graphics, chosen, r);
      break;
    default:
      break;
  }
}

void CImageButton::DrawText(Gdiplus::Graphics& graphics, RECT r, Gdiplus::Brush* brush) {
  if (!showText || text[0] == L'\0') return;
  // With an icon, the caption starts one pixel short of the icon's right edge.
  if (iconEnabled && icon) r.left += iconRect.right - 1;
  r.left += textInsets.left;
  r.top += textInsets.top;
  r.right -= textInsets.right;
  r.bottom -= textInsets.bottom + 1;
  const TextBand band = CaptionBand(r.bottom - r.top, maxTextHeight);
  const Gdiplus::RectF layout(
      static_cast<Gdiplus::REAL>(r.left), static_cast<Gdiplus::REAL>(r.top + band.offset),
      static_cast<Gdiplus::REAL>(r.right - r.left), static_cast<Gdiplus::REAL>(band.height));
  Gdiplus::StringFormat format;
  SetupCaptionFormat(format, textAlign);
  Gdiplus::Font* font = customFont ? customFont : defaultFont.Get();
  if (brush) graphics.DrawString(text, -1, font, layout, &format, brush);
  // Only kind 2 measures the drawn caption and keeps its horizontal span and band in textBounds.
  if (kind != 2) return;
  Gdiplus::RectF measured;
  graphics.MeasureString(text, -1, font, layout, &format, &measured);
  const Span span = MeasuredTextSpan(r.left, r.right - r.left, measured.Width, textAlign);
  textBounds = {span.left, r.top + band.offset, span.right, r.top + band.offset + band.height};
}

void CImageButton::DrawBorder(Gdiplus::Graphics& graphics, const RECT& r, Gdiplus::Pen* pen) {
  const INT l = r.left;
  const INT t = r.top;
  const INT rt = r.right;
  const INT b = r.bottom;
  // Nine points trace a closed outline with each corner cut by one pixel; the last point repeats
  // the first.
  const Gdiplus::Point points[9] = {{l, t + 1},      {l + 1, t},      {rt - 2, t},
                                    {rt - 1, t + 1}, {rt - 1, b - 2}, {rt - 2, b - 1},
                                    {l + 1, b - 1},  {l, b - 2},      {l, t + 1}};
  graphics.DrawLines(pen, points, 9);
}

void CImageButton::SetImages(int normalId, int hoverId, int pressedId, int fourthId) {
  // A zero normal id leaves all four image slots as they were.
  if (normalId == 0) return;
  normalImage = LoadPngImage(normalId);
  hoverImage = LoadPngImage(hoverId);
  pressedImage = LoadPngImage(pressedId);
  fourthImage = LoadPngImage(fourthId);
}

void CImageButton::SetStripImage(int imageId) {
  fourStateImages = false;
  stripImage = LoadPngImage(imageId);
  Gdiplus::Image* strip = stripImage.get();
  // Splits the strip into two halves: a 148-wide strip gives 74 columns for normal and 74 for
  // hover. An odd width leaves its last column unused.
  const int half = strip ? static_cast<int>(strip->GetWidth()) / 2 : 0;
  const int height = strip ? static_cast<int>(strip->GetHeight()) : 0;
  normalImage = CropImage(strip, 0, half, height);
  hoverImage = CropImage(strip, half, half, height);
}

void CImageButton::SetTextColors(Gdiplus::ARGB normal, Gdiplus::ARGB hover, Gdiplus::ARGB pressed) {
  const Gdiplus::ARGB colors[3] = {normal, hover, pressed};
  for (int look = 0; look < 3; ++look) {
    // A colour whose alpha byte is 0 gives no brush for that look. Hover or pressed then fall back
    // to the normal brush, and with no normal brush the caption is not drawn at all.
    textBrushes[look].reset(colors[look] > 0x00FFFFFF
                                ? new Gdiplus::SolidBrush(Gdiplus::Color(colors[look]))
                                : nullptr);
  }
}

void CImageButton::SetToggled(bool on) {
  // Returning on an unchanged state keeps the swaps paired: each toggle swaps, and toggling back
  // restores the slots.
  if (on == toggled) return;
  toggled = on;
  // Four-state images trade normal with the fourth image and hover with pressed. Strip or plain
  // images only trade normal with pressed.
  if (fourStateImages) {
    std::swap(normalImage, fourthImage);
    std::swap(hoverImage, pressedImage);
  } else {
    std::swap(normalImage, pressedImage);
  }
}
