#pragma once
#include <windows.h>

#include <functional>

// WM_PAINT's work for a window drawn off-screen: render draws the whole
// picture into a memory DC in client coordinates, and the part given by dirty
// (null: all of it) is copied to the window. Validates the window even when
// the system hands out no DC.
void PaintOffscreen(HWND hwnd, const std::function<void(HDC dc, const RECT& client)>& render,
                    const RECT* dirty = nullptr);
