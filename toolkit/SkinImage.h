#pragma once
#include "GdiplusOwners.h"
#include "Win32Owners.h"

// The PNG resource with this id in the program's own module; null for id 0,
// a missing resource or any failing step. LoadPngImage takes it from a
// running CSkinPreload when that has decoded it already.
[[nodiscard]] ImagePtr LoadPngImage(int id);
[[nodiscard]] ImagePtr DecodePngImage(int id);

// A width by height 32-bit ARGB copy of source's slice starting x pixels from
// its left edge, alpha included; null when source is null.
[[nodiscard]] ImagePtr CropImage(Gdiplus::Image* source, int x, int width, int height);

// A serial for ImageDeleter that no image has had before; never 0.
[[nodiscard]] std::uint32_t NextImageSerial();
