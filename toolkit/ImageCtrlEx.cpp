/*
 * A skinned list window that attaches its painter on WM_NCCREATE and gives it every message.
 */
#include "ImageCtrlEx.h"

CImageCtrlEx::CImageCtrlEx() { SetClassName(L"ImageList"); }

LRESULT CImageCtrlEx::MessageHook(UINT message, WPARAM wParam, LPARAM lParam) {
  if (message == WM_NCCREATE) paint.AttachWindow(GetHwnd());
  return paint.HandleMessage(message, wParam, lParam) ? 1 : 0;
}
