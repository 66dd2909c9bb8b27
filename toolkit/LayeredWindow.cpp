/*
 * Makes a window layered and presents its pictures. MakeLayered adds WS_EX_LAYERED and looks up
 * UpdateLayeredWindow at run time. PresentLayered compares the window, alpha, size and pixel hash
 * with the last ones in LayeredShown and calls the system only when something differs.
 */
#include "LayeredWindow.h"

UpdateLayeredWindowFn MakeLayered(HWND hwnd) {
  HMODULE user32 = GetModuleHandleW(L"user32.dll");
  if (!user32) return nullptr;
  SetWindowLongPtrW(hwnd, GWL_EXSTYLE, GetWindowLongPtrW(hwnd, GWL_EXSTYLE) | WS_EX_LAYERED);
  return reinterpret_cast<UpdateLayeredWindowFn>(
      reinterpret_cast<void*>(GetProcAddress(user32, "UpdateLayeredWindow")));
}

bool PresentLayered(HWND hwnd, const DibSurface& surface, BYTE alpha, UpdateLayeredWindowFn update,
                    LayeredShown& shown) {
  const int width = surface.Width();
  const int height = surface.Height();
  const std::uint64_t hash = surface.Hash();
  if (shown.hwnd == hwnd && shown.alpha == alpha && shown.width == width &&
      shown.height == height && shown.hash == hash) {
    return true;
  }
  RECT window = {};
  GetWindowRect(hwnd, &window);
  POINT destination = {window.left, window.top};
  SIZE size = {width, height};
  POINT source = {0, 0};
  // AC_SRC_ALPHA combines the DIB's per-pixel alpha with the constant alpha.
  BLENDFUNCTION blend = {AC_SRC_OVER, 0, alpha, AC_SRC_ALPHA};
  WindowDc screen(nullptr);
  // The destination is the window's current top-left, so presenting never moves the window.
  if (!update(hwnd, screen.Get(), &destination, &size, surface.Dc(), &source, 0, &blend,
              ULW_ALPHA)) {
    // The record is cleared on failure, so an equal picture is tried again next time.
    shown = {};
    return false;
  }
  shown = {hwnd, alpha, width, height, hash};
  return true;
}
