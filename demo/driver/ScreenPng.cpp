/*
 * Copies the primary screen into a memory bitmap with GDI and saves it as a PNG file through GDI+.
 */
#include "ScreenPng.h"

#include <vector>

#include "GdiplusOwners.h"
#include "Win32Owners.h"
#include "PngEncoder.h"

bool SaveScreenPng(const std::wstring& path) {
  const int width = GetSystemMetrics(SM_CXSCREEN);
  const int height = GetSystemMetrics(SM_CYSCREEN);
  WindowDc screen(nullptr);
  if (!screen.Get()) return false;
  UniqueDc memory(CreateCompatibleDC(screen.Get()));
  UniqueBitmap bitmap(CreateCompatibleBitmap(screen.Get(), width, height));
  if (!memory || !bitmap) return false;
  {
    SelectGuard select(memory.Get(), bitmap.Get());
    // CAPTUREBLT includes layered windows, such as menus drawn with transparency, in the copy.
    if (!BitBlt(memory.Get(), 0, 0, width, height, screen.Get(), 0, 0, SRCCOPY | CAPTUREBLT)) {
      return false;
    }
  }
  // GDI+ copies the pixels; the bitmap must no longer be selected into a DC.
  Gdiplus::Bitmap picture(bitmap.Get(), nullptr);
  // False when no PNG encoder is found or the save fails.
  CLSID png;
  return testsupport::FindPngEncoder(&png) &&
         picture.Save(path.c_str(), &png, nullptr) == Gdiplus::Ok;
}
