#pragma once
// Pixels read back from the screen, a window or any DC, for tests that check
// what a person would see.
#include <windows.h>

#include <cstdint>
#include <string>
#include <vector>

namespace testsupport {

// Colours as 0x00RRGGBB, top row first; the screen leaves alpha undefined, so
// it is dropped.
struct Pixels {
  int width = 0;
  int height = 0;
  std::vector<std::uint32_t> rgb;

  [[nodiscard]] std::uint32_t At(int x, int y) const {
    return rgb[static_cast<std::size_t>(y) * width + x];
  }
  bool operator==(const Pixels& other) const {
    return width == other.width && height == other.height && rgb == other.rgb;
  }
  bool operator!=(const Pixels& other) const { return !(*this == other); }
};

// A rectangle of the DC at (left, top); empty when it cannot be read.
[[nodiscard]] Pixels CopyPixels(HDC source, int left, int top, int width, int height);
[[nodiscard]] Pixels CaptureScreen(const RECT& area);
// The window as it stands on the screen, frame included.
[[nodiscard]] Pixels CaptureWindow(HWND window);
// The client area as the window paints it for WM_PRINTCLIENT, whatever covers it.
[[nodiscard]] Pixels PrintClient(HWND window);

// Red, green and blue each within tolerance.
[[nodiscard]] bool Near(std::uint32_t a, std::uint32_t b, int tolerance);
// Pixels with every channel at least 200, as white text shows.
[[nodiscard]] int CountNearWhite(const Pixels& pixels);

// Writes a BMP file for a person to look at.
bool SaveBmp(const Pixels& pixels, const std::wstring& path);
// The whole screen as <name>.bmp in the test output folder.
bool SaveScreenShot(const std::wstring& name);

}  // namespace testsupport
