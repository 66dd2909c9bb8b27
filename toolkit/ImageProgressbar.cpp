/*
 * Draws a progress bar: the groove image stretched over the rectangle, optional end caps drawn at
 * their own size and centred vertically, and between them a fill whose width ProgressFillWidth
 * derives from position and the space left. SetImages loads the groove and fill images and clears
 * both caps.
 */
#include "ImageProgressbar.h"

#include "DrawingStyle.h"
#include "ImageStatic.h"
#include "LayoutRules.h"
#include "SkinImage.h"

namespace {

int NaturalWidth(const ImagePtr& image) { return image ? static_cast<int>(image->GetWidth()) : 0; }

int CentredTop(const RECT& r, Gdiplus::Image* image) {
  return r.top + (r.bottom - r.top - static_cast<int>(image->GetHeight())) / 2;
}

void DrawNatural(Gdiplus::Graphics& graphics, Gdiplus::Image* image, int x, const RECT& r) {
  graphics.DrawImage(image, x, CentredTop(r, image), static_cast<INT>(image->GetWidth()),
                     static_cast<INT>(image->GetHeight()));
}

}  // namespace

CImageProgressbar::CImageProgressbar(HWND ownerWindow, int barId, const RECT& bounds)
    : owner(ownerWindow), rect(bounds), id(barId) {}

void CImageProgressbar::SetBounds(int left, int top, int right, int bottom) {
  rect = {left, top, right, bottom};
}

void CImageProgressbar::SetImages(int backgroundId, int fillId) {
  backgroundImage = LoadPngImage(backgroundId);
  leftCapImage.reset();
  fillImage = LoadPngImage(fillId);
  rightCapImage.reset();
}

void CImageProgressbar::Draw(Gdiplus::Graphics& graphics, int, int, bool, const RECT& given) {
  if (!visible) return;
  // A rectangle of width 0 means the bar's own rect.
  const RECT r = given.right - given.left != 0 ? given : rect;
  if (backgroundImage) graphics.DrawImage(backgroundImage.get(), ToGdi(r));
  int x = r.left + leftMargin;
  // For example, width 200 with margins 4 and 4 and no caps gives 192.
  const int available = r.right - r.left - leftMargin - rightMargin - NaturalWidth(leftCapImage) -
                        NaturalWidth(rightCapImage);
  if (leftCapImage) {
    DrawNatural(graphics, leftCapImage.get(), x, r);
    x += NaturalWidth(leftCapImage);
  }
  int fill = 0;
  if (fillImage) {
    fill = ProgressFillWidth(position, available);
    const int height = static_cast<int>(fillImage->GetHeight());
    // The source width equals the drawn width, so the fill image is revealed from the left rather
    // than squeezed.
    if (fill > 0) {
      DrawEdgeSafe(graphics, fillImage.get(), {x, CentredTop(r, fillImage.get()), fill, height},
                   fill, height);
    }
  }
  // The right cap follows the end of the fill.
  if (rightCapImage) DrawNatural(graphics, rightCapImage.get(), x + fill, r);
}
