/*
 * Wraps a 32-bit bottom-up DIB section selected into its own memory DC, so GDI draws through Dc()
 * and the pixels are read or written directly. The constructor either succeeds fully or leaves
 * bits_ null. With bits_ null, every reader returns 0 and every writer does nothing. Each direct
 * access calls GdiFlush first so that GDI drawing still queued is in memory before it is read or
 * overwritten.
 */
#include "DibSurface.h"

#include <algorithm>
#include <cstring>

// Non-positive sizes or any failing GDI call leave the default empty surface, with Valid() false.
DibSurface::DibSurface(HDC compatible, int width, int height) {
  if (width <= 0 || height <= 0) return;
  dc_.Reset(CreateCompatibleDC(compatible));
  if (!dc_) return;
  BITMAPINFO info = {};
  info.bmiHeader.biSize = sizeof(BITMAPINFOHEADER);
  info.bmiHeader.biWidth = width;
  // A positive height makes the DIB bottom-up, which is why Row flips y.
  info.bmiHeader.biHeight = height;
  info.bmiHeader.biPlanes = 1;
  info.bmiHeader.biBitCount = 32;
  info.bmiHeader.biCompression = BI_RGB;
  void* bits = nullptr;
  bitmap_.Reset(CreateDIBSection(nullptr, &info, DIB_RGB_COLORS, &bits, nullptr, 0));
  if (!bitmap_ || !bits) return;
  // The DC's original bitmap is kept so that the destructor can put it back before dc_ deletes the
  // DC.
  oldBitmap_ = SelectObject(dc_.Get(), bitmap_.Get());
  SetBkMode(dc_.Get(), TRANSPARENT);
  bits_ = static_cast<std::uint32_t*>(bits);
  width_ = width;
  height_ = height;
}

DibSurface::~DibSurface() {
  if (oldBitmap_) SelectObject(dc_.Get(), oldBitmap_);
}

std::uint32_t* DibSurface::Row(int y) const {
  // Flips top-down y to the memory row: with height 330, y 0 is memory row 329, at 329 × width
  // pixels from the start.
  return bits_ + static_cast<std::size_t>(height_ - 1 - y) * static_cast<std::size_t>(width_);
}

std::uint32_t DibSurface::Pixel(int x, int y) const {
  // Outside the surface this returns 0, the same as a fully transparent black pixel.
  if (!bits_ || x < 0 || y < 0 || x >= width_ || y >= height_) return 0;
  GdiFlush();
  return Row(y)[x];
}

void DibSurface::Fill(std::uint32_t argb) {
  if (!bits_) return;
  GdiFlush();
  std::fill(bits_, bits_ + static_cast<std::size_t>(width_) * height_, argb);
}

void DibSurface::CopyFrom(const DibSurface& other) {
  // Does nothing unless both surfaces are valid and have the same size; the copy is 4 bytes per
  // pixel.
  if (!bits_ || !other.bits_ || other.width_ != width_ || other.height_ != height_) return;
  GdiFlush();
  std::memcpy(bits_, other.bits_, static_cast<std::size_t>(width_) * height_ * 4);
}

namespace {

std::uint32_t Rotl(std::uint32_t x, int r) { return (x << r) | (x >> (32 - r)); }

std::uint32_t MixIn(std::uint32_t h, std::uint32_t k) {
  k = Rotl(k * 0xCC9E2D51u, 15) * 0x1B873593u;
  return Rotl(h ^ k, 13) * 5u + 0xE6546B64u;
}

std::uint32_t Finish(std::uint32_t h) {
  h ^= h >> 16;
  h *= 0x85EBCA6Bu;
  h ^= h >> 13;
  h *= 0xC2B2AE35u;
  return h ^ (h >> 16);
}

}  // namespace

std::uint64_t DibSurface::Hash() const {
  if (!bits_) return 0;
  GdiFlush();
  // Two 32-bit lanes: quick on the 32-bit build, 64 bits in all.
  const std::size_t count = static_cast<std::size_t>(width_) * height_;
  std::uint32_t a = 0x9747B28Cu;
  std::uint32_t b = 0x5BD1E995u;
  std::size_t i = 0;
  // Alternates pixels between the two lanes: even indices into a, odd into b. With an odd count,
  // the last pixel goes into a.
  for (; i + 1 < count; i += 2) {
    a = MixIn(a, bits_[i]);
    b = MixIn(b, bits_[i + 1]);
  }
  if (i < count) a = MixIn(a, bits_[i]);
  // Folding the count into a and the width into b tells shapes with the same pixels apart: 2 × 3
  // and 3 × 2 share count 6 but differ in width.
  a = Finish(a ^ static_cast<std::uint32_t>(count));
  b = Finish(b ^ static_cast<std::uint32_t>(width_));
  return (static_cast<std::uint64_t>(a) << 32) | b;
}
