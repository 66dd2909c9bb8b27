#pragma once
#include "GdiplusOwners.h"
#include "Win32Owners.h"

inline constexpr Gdiplus::SmoothingMode kSmoothing = Gdiplus::SmoothingModeHighQuality;
inline constexpr int kTextCapacity = 256;

// The elements' own caption font: "宋体" 9 pt; GDI+ falls back to its
// sans-serif family when the face is missing.
[[nodiscard]] FontPtr MakeDefaultFont();
// An element's own caption font, made when a text is first drawn: a
// process's first font makes GDI+ list every installed font (some 30 ms under
// Wine), and most elements draw pictures only.
class LazyDefaultFont {
 public:
  [[nodiscard]] Gdiplus::Font* Get() {
    if (!font_) font_ = MakeDefaultFont();
    return font_.get();
  }

 private:
  FontPtr font_;
};
// A regular face of that size, or the elements' face when it is not installed.
[[nodiscard]] FontPtr MakeFaceFont(const wchar_t* face, float points);
// The same, but a missing face gives way to GDI+'s generic sans-serif family
// first, as a GDI+ font of a missing family does; the elements' face only
// where that family is missing too.
[[nodiscard]] FontPtr MakeFaceOrSansSerifFont(const wchar_t* face, float points);

// Centred vertically, ellipsis at a word; align 0 near, 1 centre, 2 far.
void SetupCaptionFormat(Gdiplus::StringFormat& format, int align);

// Copies text into a fixed caption buffer, cut to its capacity.
void CopyCaption(wchar_t (&target)[kTextCapacity], const wchar_t* text);

[[nodiscard]] inline Gdiplus::Rect ToGdi(const RECT& r) {
  return {r.left, r.top, r.right - r.left, r.bottom - r.top};
}
