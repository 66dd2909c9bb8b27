/*
 * Strips the caption bits from the current style and adds the skinned bits.
 */
#include "WindowStyles.h"

void ApplySkinnedStyle(HWND hwnd) {
  SetWindowLongPtrW(hwnd, GWL_STYLE,
                    (GetWindowLongPtrW(hwnd, GWL_STYLE) & kSkinnedStyleKept) | kSkinnedStyleAdded);
}
