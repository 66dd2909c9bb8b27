#pragma once
#include <windows.h>

#include <cstdint>
#include <memory>
// GDI+ headers need min/max in scope and are not self-contained.
#include <algorithm>
namespace Gdiplus {
using std::max;
using std::min;
}  // namespace Gdiplus
#include <gdiplus.h>

#include "ComOwners.h"

// GDI+ for the owner's lifetime. Sessions nest, so each part that draws
// before or beside another holds its own.
class GdiplusSession {
 public:
  GdiplusSession() {
    Gdiplus::GdiplusStartupInput input;
    if (Gdiplus::GdiplusStartup(&token_, &input, nullptr) != Gdiplus::Ok) token_ = 0;
  }
  ~GdiplusSession() {
    if (token_) Gdiplus::GdiplusShutdown(token_);
  }
  GdiplusSession(const GdiplusSession&) = delete;
  GdiplusSession& operator=(const GdiplusSession&) = delete;
  [[nodiscard]] bool Started() const { return token_ != 0; }

 private:
  ULONG_PTR token_ = 0;
};

// GDI+ objects come from the GDI+ allocator (GdiplusBase's operator new), so
// the default deleter frees them correctly; each has exactly one owner.
using FontPtr = std::unique_ptr<Gdiplus::Font>;
using BrushPtr = std::unique_ptr<Gdiplus::Brush>;
using SolidBrushPtr = std::unique_ptr<Gdiplus::SolidBrush>;
using PenPtr = std::unique_ptr<Gdiplus::Pen>;

// A skin image keeps the memory stream it was decoded from for its whole
// life: GDI+ may read the stream again long after loading.
struct ImageDeleter {
  ComPtr<IStream> stream;
  // A number of its own for every image the toolkit makes (LoadPngImage,
  // CropImage): a new image at a freed one's address is still told apart.
  // 0 for images made elsewhere.
  std::uint32_t serial = 0;
  void operator()(Gdiplus::Image* image) const { delete image; }
};
using ImagePtr = std::unique_ptr<Gdiplus::Image, ImageDeleter>;
