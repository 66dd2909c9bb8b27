#pragma once
#include <windows.h>

// The styles of the skinned windows, each spelled once.

// A skinned dialog or message box: the skin draws the caption, yet the
// minimise and maximise boxes keep those commands in the window's system menu.
constexpr DWORD kSkinnedPopupStyle =
    WS_POPUP | WS_VISIBLE | WS_CLIPCHILDREN | WS_MINIMIZEBOX | WS_MAXIMIZEBOX;

// What a skinned window keeps of the style it was created with: the skin
// draws the caption.
constexpr LONG_PTR kSkinnedStyleKept = ~static_cast<LONG_PTR>(WS_CAPTION);

// The class-specific bit 0x0100 means nothing to the toolkit's own classes;
// the skinned windows have always carried it and keep it.
constexpr LONG_PTR kSkinnedStyleClassBit = 0x0100;
// What every skinned window adds to its style.
constexpr LONG_PTR kSkinnedStyleAdded = WS_CLIPCHILDREN | WS_MAXIMIZEBOX | kSkinnedStyleClassBit;

// Applies kSkinnedStyleKept and kSkinnedStyleAdded; done at WM_NCCREATE.
void ApplySkinnedStyle(HWND hwnd);
