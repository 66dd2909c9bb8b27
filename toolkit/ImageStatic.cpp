/*
 * Draws a static element: an optional background fill one pixel larger than the rectangle, an
 * image stretched either plainly or through DrawEdgeSafe, and an optional caption in the borrowed
 * or default font. DrawEdgeSafe is shared with the progress bar's fill.
 */
#include "ImageStatic.h"

CImageStatic::CImageStatic() : textBrush(new Gdiplus::SolidBrush(Gdiplus::Color(0xFF000000))) {}

void DrawEdgeSafe(Gdiplus::Graphics& graphics, Gdiplus::Image* image, const Gdiplus::Rect& dest,
                  int sourceWidth, int sourceHeight) {
  Gdiplus::ImageAttributes attributes;
  // With flip tiling, the samples a stretch takes just past the image edges are mirrored image
  // pixels, not the empty outside.
  attributes.SetWrapMode(Gdiplus::WrapModeTileFlipXY, Gdiplus::Color(0xFF000000));
  graphics.DrawImage(image, dest, 0, 0, sourceWidth, sourceHeight, Gdiplus::UnitPixel, &attributes);
}

void CImageStatic::Draw(Gdiplus::Graphics& graphics, const RECT& given) {
  if (!visible) return;
  // A given rectangle of width 0 means the static's own rect.
  const RECT r = given.right - given.left != 0 ? given : rect;
  const INT width = r.right - r.left;
  const INT height = r.bottom - r.top;
  if (backgroundBrush) {
    graphics.FillRectangle(backgroundBrush.get(), static_cast<INT>(r.left - 1),
                           static_cast<INT>(r.top - 1), width + 1, height + 1);
  }
  if (image) {
    if (edgeSafeStretch) {
      DrawEdgeSafe(graphics, image.get(), ToGdi(r), static_cast<int>(image->GetWidth()),
                   static_cast<int>(image->GetHeight()));
    } else {
      graphics.DrawImage(image.get(), ToGdi(r));
    }
  }
  // The caption is drawn only when text is non-empty. A borrowed customFont takes precedence over
  // the lazily made default.
  if (text[0] != L'\0' && textBrush) {
    const Gdiplus::RectF layout(
        static_cast<Gdiplus::REAL>(r.left + textLeftInset), static_cast<Gdiplus::REAL>(r.top),
        static_cast<Gdiplus::REAL>(width), static_cast<Gdiplus::REAL>(height));
    Gdiplus::StringFormat format;
    SetupCaptionFormat(format, textAlign);
    graphics.DrawString(text, -1, customFont ? customFont : defaultFont.Get(), layout, &format,
                        textBrush.get());
  }
}
