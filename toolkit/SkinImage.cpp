/*
 * Loads PNG resources into GDI+ images and cuts slices from them, and each image it returns gets a
 * fresh nonzero serial through ImageDeleter. LoadPngImage first asks the running preload for an
 * image it has already decoded, and decodes only when that yields none.
 */
#include "SkinImage.h"

#include "SkinPreload.h"

#include <atomic>
#include <cstring>

namespace {

std::atomic<std::uint32_t> g_imageSerial{0};

}  // namespace

std::uint32_t NextImageSerial() {
  std::uint32_t serial = ++g_imageSerial;
  // After four thousand million images the count starts again above 0.
  while (serial == 0) serial = ++g_imageSerial;
  return serial;
}

ImagePtr LoadPngImage(int id) {
  if (ImagePtr preloaded = TakePreloadedImage(id)) return preloaded;
  return DecodePngImage(id);
}

ImagePtr DecodePngImage(int id) {
  if (id == 0) return nullptr;
  // The module and its resources stay loaded for the process: nothing to free.
  HMODULE module = GetModuleHandleW(nullptr);
  HRSRC info = FindResourceW(module, MAKEINTRESOURCEW(id), L"PNG");
  if (!info) return nullptr;
  HGLOBAL resource = LoadResource(module, info);
  const void* bytes = resource ? LockResource(resource) : nullptr;
  const DWORD size = SizeofResource(module, info);
  ImagePtr result;
  if (bytes && size > 0) {
    // CreateStreamOnHGlobal takes a global memory block, so the resource bytes are copied into a
    // block made for it.
    UniqueHGlobal block(GlobalAlloc(GMEM_MOVEABLE | GMEM_ZEROINIT, size));
    void* copy = block ? GlobalLock(block.Get()) : nullptr;
    if (copy) {
      std::memcpy(copy, bytes, size);
      GlobalUnlock(block.Get());
      ComPtr<IStream> stream;
      // With delete-on-release the stream owns the block from here on.
      if (SUCCEEDED(CreateStreamOnHGlobal(block.Get(), TRUE, stream.Put()))) {
        (void)block.Release();
        std::unique_ptr<Gdiplus::Image> image(new Gdiplus::Image(stream.Get(), TRUE));
        if (image->GetLastStatus() == Gdiplus::Ok) {
          // The stream goes into the deleter with the image, since GDI+ may read from it for as
          // long as the image lives.
          result = ImagePtr(image.release(), ImageDeleter{stream, NextImageSerial()});
        }
      }
    }
  }
  FreeResource(resource);
  return result;
}

ImagePtr CropImage(Gdiplus::Image* source, int x, int width, int height) {
  if (!source || width <= 0 || height <= 0) return nullptr;
  std::unique_ptr<Gdiplus::Bitmap> bitmap(new Gdiplus::Bitmap(width, height, PixelFormat32bppARGB));
  if (bitmap->GetLastStatus() != Gdiplus::Ok) return nullptr;
  {
    Gdiplus::Graphics graphics(bitmap.get());
    // Filling through a texture brush made from source's rectangle at (x, 0) copies that slice,
    // alpha included, to the bitmap's origin.
    Gdiplus::TextureBrush brush(source, Gdiplus::Rect(x, 0, width, height), nullptr);
    graphics.FillRectangle(&brush, 0, 0, width, height);
  }
  return ImagePtr(bitmap.release(), ImageDeleter{nullptr, NextImageSerial()});
}
