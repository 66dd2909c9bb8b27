/*
 * Captures screen rectangles as bottom-up 24-bit DIB rows and writes them to BMP files under the
 * test output folder. CaptureScreen fills a ScreenPixels whose bytes SaveBitmap writes unchanged
 * after the two bitmap headers, so the capture's layout has to match the header SaveBitmap builds.
 * Equality compares size and raw bytes, padding included. CountNearWhitePixels uses the 32-bit
 * capture from ScreenPixels.h instead.
 */
#pragma once
#include <windows.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "ScreenPixels.h"
#include "WinTestSupport.h"

namespace gametest {

// The screen's pixels in a rectangle, bottom row first, as a 24-bit DIB holds them.
struct ScreenPixels {
  int width = 0;
  int height = 0;
  std::vector<std::uint8_t> bits;  // rows padded to 4 bytes
  bool operator==(const ScreenPixels& other) const {
    return width == other.width && height == other.height && bits == other.bits;
  }
  bool operator!=(const ScreenPixels& other) const { return !(*this == other); }
};

inline ScreenPixels CaptureScreen(const RECT& area) {
  ScreenPixels pixels;
  const int w = area.right - area.left;
  const int h = area.bottom - area.top;
  // An empty or inverted rectangle returns an empty capture, which SaveBitmap then refuses.
  if (w <= 0 || h <= 0) return pixels;
  HDC screen = GetDC(nullptr);
  if (!screen) return pixels;
  HDC memory = CreateCompatibleDC(screen);
  BITMAPINFO info = {};
  info.bmiHeader.biSize = sizeof(info.bmiHeader);
  info.bmiHeader.biWidth = w;
  // A positive height gives a bottom-up DIB, the same row order a BMP file stores, so SaveBitmap
  // needs no reordering.
  info.bmiHeader.biHeight = h;
  info.bmiHeader.biPlanes = 1;
  info.bmiHeader.biBitCount = 24;
  void* bits = nullptr;
  HBITMAP bitmap = CreateDIBSection(screen, &info, DIB_RGB_COLORS, &bits, nullptr, 0);
  if (memory && bitmap) {
    HGDIOBJ old = SelectObject(memory, bitmap);
    BitBlt(memory, 0, 0, w, h, screen, area.left, area.top, SRCCOPY);
    GdiFlush();
    SelectObject(memory, old);
    // Each row rounds 3 bytes per pixel up to a multiple of 4: a width of 5 gives 15 bytes, stored
    // as 16.
    const std::size_t stride = static_cast<std::size_t>((w * 3 + 3) & ~3);
    const auto* first = static_cast<const std::uint8_t*>(bits);
    pixels.width = w;
    pixels.height = h;
    pixels.bits.assign(first, first + stride * static_cast<std::size_t>(h));
  }
  if (bitmap) DeleteObject(bitmap);
  if (memory) DeleteDC(memory);
  ReleaseDC(nullptr, screen);
  return pixels;
}

inline bool SaveBitmap(const ScreenPixels& pixels, const std::wstring& name) {
  if (pixels.bits.empty()) return false;
  BITMAPINFOHEADER header = {};
  header.biSize = sizeof(header);
  header.biWidth = pixels.width;
  header.biHeight = pixels.height;
  header.biPlanes = 1;
  header.biBitCount = 24;
  BITMAPFILEHEADER file = {};
  file.bfType = 0x4D42;
  // Pixel data starts right after the 14-byte file header and the 40-byte info header, at offset
  // 54.
  file.bfOffBits = sizeof(file) + sizeof(header);
  file.bfSize = file.bfOffBits + static_cast<DWORD>(pixels.bits.size());
  std::ofstream out(std::filesystem::path(testsupport::TestOutputDir()) / (name + L".bmp"),
                    std::ios::binary);
  out.write(reinterpret_cast<const char*>(&file), sizeof(file));
  out.write(reinterpret_cast<const char*>(&header), sizeof(header));
  out.write(reinterpret_cast<const char*>(pixels.bits.data()),
            static_cast<std::streamsize>(pixels.bits.size()));
  return out.good();
}

// Saves the whole screen as a 24-bit BMP under the test output folder.
inline bool SaveScreenShot(const std::wstring& name) {
  const RECT all = {0, 0, GetSystemMetrics(SM_CXSCREEN), GetSystemMetrics(SM_CYSCREEN)};
  return SaveBitmap(CaptureScreen(all), name);
}

// How many pixels of a screen rectangle are near white (every channel at
// least 200), as text drawn in white shows.
inline int CountNearWhitePixels(const RECT& r) {
  const Pixels pixels = CaptureScreenBgra(r);
  int count = 0;
  for (std::uint32_t p : pixels.bgr) {
    // Byte 0 is blue, byte 1 green and byte 2 red; the top byte is not tested.
    if ((p & 0xFF) >= 200 && ((p >> 8) & 0xFF) >= 200 && ((p >> 16) & 0xFF) >= 200) ++count;
  }
  return count;
}

}  // namespace gametest
