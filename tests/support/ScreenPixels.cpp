/*
 * Reads pixels into a 32-bit top-down DIB section, either by BitBlt from a DC or the screen, or by
 * having a window paint its client area into it with WM_PRINTCLIENT. It then drops alpha so
 * colours compare as 0x00RRGGBB. DibCanvas owns the memory DC and bitmap for one read: Dc() is
 * null unless setup worked, and Read comes after the drawing. The remaining functions compare
 * colours channel by channel and write pictures as BMP files.
 */
#include "ScreenPixels.h"

#include <cstdlib>
#include <fstream>

#include "GdiplusOwners.h"
#include "Win32Owners.h"
#include "WinePaths.h"

namespace testsupport {
namespace {

// A 32-bit top-down DIB section selected into a memory DC compatible with dc.
class DibCanvas {
 public:
  DibCanvas(HDC dc, int width, int height) : memory_(CreateCompatibleDC(dc)) {
    BITMAPINFO info = {};
    info.bmiHeader.biSize = sizeof(info.bmiHeader);
    info.bmiHeader.biWidth = width;
    // A negative height makes the DIB top-down, so bits_ starts with the top row, as Pixels
    // expects.
    info.bmiHeader.biHeight = -height;
    info.bmiHeader.biPlanes = 1;
    info.bmiHeader.biBitCount = 32;
    bitmap_.Reset(CreateDIBSection(dc, &info, DIB_RGB_COLORS, &bits_, nullptr, 0));
    // The bitmap is selected only when all three exist, and old_ then serves as the flag that Dc()
    // checks.
    if (memory_ && bitmap_ && bits_) old_ = SelectObject(memory_.Get(), bitmap_.Get());
  }
  ~DibCanvas() {
    // The original object goes back first, so the bitmap is no longer selected when bitmap_ and
    // then memory_ release their handles.
    if (old_) SelectObject(memory_.Get(), old_);
  }
  DibCanvas(const DibCanvas&) = delete;
  DibCanvas& operator=(const DibCanvas&) = delete;

  [[nodiscard]] HDC Dc() const { return old_ ? memory_.Get() : nullptr; }
  [[nodiscard]] Pixels Read(int width, int height) const {
    // GdiFlush makes batched GDI drawing reach the bits before they are copied. The width and
    // height must be the ones the canvas was made with.
    GdiFlush();
    Pixels p;
    const auto* first = static_cast<const std::uint32_t*>(bits_);
    p.width = width;
    p.height = height;
    p.rgb.assign(first, first + static_cast<std::size_t>(width) * height);
    // Alpha read from the screen is undefined, so only the low 24 bits are kept.
    for (std::uint32_t& pixel : p.rgb) pixel &= 0xFFFFFFu;
    return p;
  }

 private:
  UniqueDc memory_;
  UniqueBitmap bitmap_;
  void* bits_ = nullptr;
  HGDIOBJ old_ = nullptr;
};

}  // namespace

Pixels CopyPixels(HDC source, int left, int top, int width, int height) {
  if (width <= 0 || height <= 0) return {};
  DibCanvas canvas(source, width, height);
  if (!canvas.Dc() || !BitBlt(canvas.Dc(), 0, 0, width, height, source, left, top, SRCCOPY))
    return {};
  return canvas.Read(width, height);
}

Pixels CaptureScreen(const RECT& area) {
  WindowDc screen(nullptr);
  if (!screen.Get()) return {};
  return CopyPixels(screen.Get(), area.left, area.top, area.right - area.left,
                    area.bottom - area.top);
}

Pixels CaptureWindow(HWND window) {
  RECT r = {};
  return GetWindowRect(window, &r) ? CaptureScreen(r) : Pixels{};
}

Pixels PrintClient(HWND window) {
  RECT client = {};
  if (!GetClientRect(window, &client) || client.right <= 0 || client.bottom <= 0) return {};
  // Client coordinates start at 0,0, so right and bottom are the width and height. A null DC gives
  // a canvas compatible with the screen.
  DibCanvas canvas(nullptr, client.right, client.bottom);
  if (!canvas.Dc()) return {};
  // SendMessageW returns only after the window has handled the message, so the canvas holds the
  // painting when it is read.
  SendMessageW(window, WM_PRINTCLIENT, reinterpret_cast<WPARAM>(canvas.Dc()), PRF_CLIENT);
  return canvas.Read(client.right, client.bottom);
}

bool Near(std::uint32_t a, std::uint32_t b, int tolerance) {
  // Shifts 0, 8 and 16 pick blue, green and red, and the top byte is ignored. For example,
  // Near(0x102030, 0x0F2231, 2) sees differences of 1, 2 and 1, so it returns true.
  for (int shift : {0, 8, 16}) {
    const int ca = static_cast<int>((a >> shift) & 0xFF);
    const int cb = static_cast<int>((b >> shift) & 0xFF);
    if (std::abs(ca - cb) > tolerance) return false;
  }
  return true;
}

int CountNearWhite(const Pixels& pixels) {
  int count = 0;
  // A tolerance of 55 from 255 accepts channels from 200 up.
  for (std::uint32_t p : pixels.rgb) count += Near(p, 0xFFFFFFu, 55) ? 1 : 0;
  return count;
}

bool SaveBmp(const Pixels& pixels, const std::wstring& path) {
  if (pixels.rgb.empty()) return false;
  BITMAPFILEHEADER file = {};
  BITMAPINFOHEADER header = {};
  const DWORD bytes = static_cast<DWORD>(pixels.rgb.size() * 4);
  file.bfType = 0x4D42;
  // The headers take 14 and 40 bytes, so the pixels start at byte 54. A 60 by 30 picture adds 7200
  // bytes, giving a 7254-byte file.
  file.bfOffBits = sizeof file + sizeof header;
  file.bfSize = file.bfOffBits + bytes;
  header.biSize = sizeof header;
  header.biWidth = pixels.width;
  header.biHeight = -pixels.height;
  header.biPlanes = 1;
  header.biBitCount = 32;
  std::vector<std::uint32_t> opaque(pixels.rgb);
  // Alpha is set to 255 in a copy so that viewers which honour it do not show the picture as
  // transparent.
  for (auto& pixel : opaque) pixel |= 0xFF000000u;
  std::ofstream out(path.c_str(), std::ios::binary);
  out.write(reinterpret_cast<const char*>(&file), sizeof file);
  out.write(reinterpret_cast<const char*>(&header), sizeof header);
  out.write(reinterpret_cast<const char*>(opaque.data()), bytes);
  return out.good();
}

bool SaveScreenShot(const std::wstring& name) {
  // Covers the primary screen from its top left corner.
  const RECT all = {0, 0, GetSystemMetrics(SM_CXSCREEN), GetSystemMetrics(SM_CYSCREEN)};
  return SaveBmp(CaptureScreen(all), TestOutputDir() + L"\\" + name + L".bmp");
}

}  // namespace testsupport
