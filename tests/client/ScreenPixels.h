/*
 * Copies a rectangle of a device context into a top-down array of 32-bit pixels and compares
 * colors channel by channel. CaptureScreenBgra feeds CopyPixels the screen DC and releases it
 * afterwards, and readers take colors through Pixels::At and match them loosely with Near.
 */
#pragma once
#include <windows.h>

#include <cstdint>
#include <cstdlib>
#include <vector>

namespace gametest {

// A copy of part of the screen (or of any DC), 32-bit BGRA, top row first.
struct Pixels {
  int width = 0;
  int height = 0;
  std::vector<std::uint32_t> bgr;
  [[nodiscard]] std::uint32_t At(int x, int y) const {
    // Row-major index without padding, as 32-bit rows need none; the top byte is masked off,
    // leaving blue, green and red.
    return bgr[static_cast<std::size_t>(y) * width + x] & 0xFFFFFFu;
  }
};

inline Pixels CopyPixels(HDC source, int left, int top, int width, int height) {
  Pixels p;
  if (width <= 0 || height <= 0) return p;
  HDC memory = CreateCompatibleDC(source);
  BITMAPINFO info = {};
  info.bmiHeader.biSize = sizeof(info.bmiHeader);
  info.bmiHeader.biWidth = width;
  // A negative height makes the DIB top-down, the row order At relies on.
  info.bmiHeader.biHeight = -height;
  info.bmiHeader.biPlanes = 1;
  info.bmiHeader.biBitCount = 32;
  void* bits = nullptr;
  HBITMAP bitmap = CreateDIBSection(source, &info, DIB_RGB_COLORS, &bits, nullptr, 0);
  if (memory && bitmap) {
    HGDIOBJ old = SelectObject(memory, bitmap);
    BitBlt(memory, 0, 0, width, height, source, left, top, SRCCOPY);
    // Lets the batched BitBlt reach the DIB bits before they are copied out.
    GdiFlush();
    SelectObject(memory, old);
    const auto* first = static_cast<const std::uint32_t*>(bits);
    p.width = width;
    p.height = height;
    p.bgr.assign(first, first + static_cast<std::size_t>(width) * height);
  }
  if (bitmap) DeleteObject(bitmap);
  if (memory) DeleteDC(memory);
  return p;
}

inline Pixels CaptureScreenBgra(const RECT& r) {
  HDC screen = GetDC(nullptr);
  Pixels p = CopyPixels(screen, r.left, r.top, r.right - r.left, r.bottom - r.top);
  ReleaseDC(nullptr, screen);
  return p;
}

// Each of red, green and blue within tolerance.
inline bool Near(std::uint32_t a, std::uint32_t b, int tolerance) {
  // For example, 0x102030 and 0x112032 with tolerance 2 differ by 2, 0 and 1 in blue, green and
  // red, so they count as near.
  for (int shift : {0, 8, 16}) {
    const int ca = static_cast<int>((a >> shift) & 0xFF);
    const int cb = static_cast<int>((b >> shift) & 0xFF);
    if (std::abs(ca - cb) > tolerance) return false;
  }
  return true;
}

}  // namespace gametest
