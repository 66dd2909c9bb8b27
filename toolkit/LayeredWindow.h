#pragma once
#include <windows.h>

#include <cstdint>

#include "DibSurface.h"

using UpdateLayeredWindowFn = BOOL(WINAPI*)(HWND, HDC, POINT*, SIZE*, HDC, POINT*, COLORREF,
                                            BLENDFUNCTION*, DWORD);

// Marks the window layered; the system's UpdateLayeredWindow, or null where
// the system has none (the caller then draws as an ordinary window).
[[nodiscard]] UpdateLayeredWindowFn MakeLayered(HWND hwnd);

// What a layered window was last handed, by its pixels' hash.
struct LayeredShown {
  HWND hwnd = nullptr;
  BYTE alpha = 0;
  int width = 0;
  int height = 0;
  std::uint64_t hash = 0;
};

// Hands surface to the layered window at its place on screen. A picture
// equal to the one shown is not handed over again: under Wine one hand-over
// of a launcher-sized picture costs about 10 ms, and creating, showing and
// hovering ask for several equal ones in a row. False when the system
// refused it (shown is then forgotten).
bool PresentLayered(HWND hwnd, const DibSurface& surface, BYTE alpha, UpdateLayeredWindowFn update,
                    LayeredShown& shown);
