#pragma once
#include <windows.h>

#include "ScreenPixels.h"

// Pixels in rows top to bottom whose blue is below half: the page's text.
inline int DarkPixels(const testsupport::Pixels& page, int top, int bottom) {
  int n = 0;
  for (int y = top; y < bottom && y < page.height; ++y)
    for (int x = 0; x < page.width; ++x) n += (page.At(x, y) & 0xFF) < 0x80;
  return n;
}
