/*
 * Paints off screen: the constructor selects a bitmap the size of full into a memory DC, and the
 * destructor copies the dirty rectangle, or full when none is given, back to the target.
 */
#include "SanDC.h"

CSanDC::CSanDC(HDC target, const RECT& full, const RECT* dirty)
    : memDC_(CreateCompatibleDC(target)),
      bitmap_(CreateCompatibleBitmap(target, full.right - full.left, full.bottom - full.top)),
      blitRect_(dirty ? *dirty : full),
      targetDC_(target) {
  if (memDC_ && bitmap_) selected_.emplace(memDC_.Get(), bitmap_.Get());
}

CSanDC::~CSanDC() {
  if (!selected_) return;
  BitBlt(targetDC_, blitRect_.left, blitRect_.top, blitRect_.right - blitRect_.left,
         blitRect_.bottom - blitRect_.top, memDC_.Get(), blitRect_.left, blitRect_.top, SRCCOPY);
}
