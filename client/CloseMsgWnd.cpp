/*
 * A modal yes-or-no popup: AskClose builds it and runs a modal loop until a button ends it,
 * returning kResultOk for yes and kResultCancel otherwise.
 */
#include "CloseMsgWnd.h"

#include "FrameGeometry.h"
#include "WindowStyles.h"
#include "client_resources.h"

CloseMsgWnd::CloseMsgWnd() { SetClassName(L"korvanbrasko"); }

int CloseMsgWnd::AskClose(HWND owner) {
  // While the popup already exists, a second request only brings it forward and returns
  // kAlreadyAsking.
  if (GetHwnd() && IsWindow(GetHwnd())) {
    SetActiveWindow(GetHwnd());
    SetForegroundWindow(GetHwnd());
    return kAlreadyAsking;
  }
  // Reset first so each question starts from cancel.
  result = kResultCancel;
  // The minimum track size becomes kWidth by kHeight only when the screen is at least that large,
  // since > kWidth - 1 means >= kWidth.
  if (GetSystemMetrics(SM_CXSCREEN) > kWidth - 1 && GetSystemMetrics(SM_CYSCREEN) >= kHeight) {
    minTrackWidth = kWidth;
    minTrackHeight = kHeight;
  }
  RECT r = {};
  if (owner) GetWindowRect(owner, &r);
  // Centred over the owner's rectangle; with no owner the rectangle is all zero and x is
  // -minTrackWidth / 2 until OnCreate moves the window.
  const int x = (r.right - minTrackWidth - r.left) / 2 + r.left;
  const int y = (r.bottom - minTrackHeight - r.top) / 2 + r.top;
  if (!Create(0, nullptr, L"", kSkinnedPopupStyle, x, y, minTrackWidth, minTrackHeight, owner)) {
    return kResultCancel;
  }
  static_cast<void>(RunModalLoop());
  return result;
}

void CloseMsgWnd::OnCreate(CREATESTRUCTW*) {
  paint.EnableLayered();
  paint.captionDrag = true;
  paint.captionRect = {0, 0, kWidth, kHeight};
  HWND hwnd = GetHwnd();
  ShowWindow(hwnd, SW_HIDE);
  // Always the middle of the screen, wherever the owner stands.
  const FramePoint centre =
      CentreInArea(GetSystemMetrics(SM_CXSCREEN), GetSystemMetrics(SM_CYSCREEN), {kWidth, kHeight});
  MoveWindow(hwnd, centre.x, centre.y, kWidth, kHeight, TRUE);
  paint.AddButton(kYesId, IDP_CONFIRM_YES, IDP_CONFIRM_YES_HOVER, IDP_CONFIRM_YES_HOVER,
                  IDP_CONFIRM_YES, {50, 100, 118, 135});
  paint.AddButton(kNoId, IDP_CONFIRM_NO, IDP_CONFIRM_NO_HOVER, IDP_CONFIRM_NO_HOVER, IDP_CONFIRM_NO,
                  {178, 100, 246, 135});
  paint.AddStatic(IDP_CONFIRM_BACK, 1011, false, {0, 0, kWidth, kHeight});
  paint.UpdateLayered();
}

bool CloseMsgWnd::OnButtonClick(CImageButton* button) {
  // Only the two dialog buttons end the loop.
  if (button->id != kYesId && button->id != kNoId) return true;
  EndModal(button->id == kYesId ? kResultOk : kResultCancel);
  return false;
}
