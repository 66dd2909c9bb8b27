/*
 * Runs a skinned window modally. ShowModal first makes the shadow popup, then creates the dialog
 * owned by it, and pumps messages in RunModalLoop until the window is destroyed. It then returns
 * result, which stays kResultCancel unless EndModal stored another value.
 */
#include "ImageDialog.h"

#include "AppManager.h"
#include "Geometry.h"
#include "WindowStyles.h"

CImageDialog::CImageDialog() { SetClassName(L"ImageDialog"); }

LRESULT CImageDialog::MessageHook(UINT message, WPARAM wParam, LPARAM lParam) {
  // Any destruction ends the loop, not only EndModal.
  if (message == WM_DESTROY) modalRunning = false;
  return CImageCtrl::MessageHook(message, wParam, lParam);
}

int CImageDialog::ShowModal() {
  if (GetHwnd() && IsWindow(GetHwnd())) return -1;
  paint.captionDrag = true;
  Box place;
  // DialogPlacement sets the size and position only when both minimum sizes are set.
  if (minTrackWidth != 0 && minTrackHeight != 0) {
    RECT work = {};
    SystemParametersInfoW(SPI_GETWORKAREA, 0, &work, 0);
    place = DialogPlacement(work.right - work.left, work.bottom - work.top, minTrackWidth,
                            minTrackHeight);
  }
  roundCorners = true;
  if (!shadow) shadow = std::make_unique<CShadowCtrl>();
  if (!shadow->GetHwnd() || !IsWindow(shadow->GetHwnd())) {
    (void)shadow->CreatePopup(place.left, place.top);
  }
  // Owned by its shadow, the dialog keeps the shadow just below it.
  if (!Create(WS_EX_APPWINDOW, nullptr, nullptr, kSkinnedPopupStyle, place.left, place.top,
              place.Width(), place.Height(), shadow->GetHwnd())) {
    return -1;
  }
  RunModalLoop();
  return result;
}

void CImageDialog::EndModal(int dialogResult) {
  // Stored before the window is destroyed, so ShowModal returns it.
  result = dialogResult;
  modalRunning = false;
  DestroyWindow(GetHwnd());
}

bool CImageDialog::RunModalLoop() {
  CAppManager* app = GetApp();
  // Refuses a second, nested loop and any thread other than the application's.
  if (!app || GetCurrentThreadId() != app->ThreadId() || modalRunning) return false;
  HWND dialog = GetHwnd();
  modalRunning = true;
  MSG msg;
  bool quit = false;
  while (modalRunning) {
    if (GetMessageW(&msg, nullptr, 0, 0) == 0) {
      quit = true;
      break;
    }
    // A nonzero result from PreTranslateOwn means the application used the message itself.
    if (app->PreTranslateOwn(&msg) == 0) {
      TranslateMessage(&msg);
      DispatchMessageW(&msg);
    }
    if (!IsWindow(dialog)) break;
  }
  modalRunning = false;
  // The quit was meant for the loop around this one, which ends in turn.
  if (quit) PostQuitMessage(static_cast<int>(msg.wParam));
  return true;
}
