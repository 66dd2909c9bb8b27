#pragma once
#include <cstdint>

#include "GdiplusOwners.h"
#include "Win32Owners.h"

// A 32-bit bottom-up DIB section selected into its own memory DC: the
// layered windows' frame, and the surface every renderer can draw into.
class DibSurface {
 public:
  DibSurface() = default;
  DibSurface(HDC compatible, int width, int height);
  ~DibSurface();
  DibSurface(DibSurface&&) = delete;
  DibSurface& operator=(DibSurface&&) = delete;

  [[nodiscard]] bool Valid() const { return bits_ != nullptr; }
  [[nodiscard]] HDC Dc() const { return dc_.Get(); }
  [[nodiscard]] int Width() const { return width_; }
  [[nodiscard]] int Height() const { return height_; }
  // Pixel as stored: premultiplied 0xAARRGGBB; rows bottom-up in memory.
  [[nodiscard]] std::uint32_t Pixel(int x, int y) const;
  void Fill(std::uint32_t argb);
  void CopyFrom(const DibSurface& other);
  // A 64-bit hash of the pixels: tells a changed picture from the last one
  // without keeping a copy of it.
  [[nodiscard]] std::uint64_t Hash() const;

 private:
  [[nodiscard]] std::uint32_t* Row(int y) const;

  UniqueDc dc_;
  UniqueBitmap bitmap_;
  // Borrowed: the DC's own first bitmap, put back before the DC is deleted.
  HGDIOBJ oldBitmap_ = nullptr;
  std::uint32_t* bits_ = nullptr;
  int width_ = 0;
  int height_ = 0;
};
