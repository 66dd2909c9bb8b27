/*
 * Both procedures find the current application, bind a window object at the creation message by
 * taking it from the creation parameter, and add it to the application's list. At WM_NCDESTROY
 * they remove the handle, and every message is forwarded to the bound object.
 */
#include "SharedWindowProc.h"

#include "AppManager.h"
#include "AppRegistry.h"
#include "WindowCtrl.h"

namespace {

// Messages whose answer is the dialog procedure's return value itself rather
// than DWLP_MSGRESULT.
bool AnswersDirectly(UINT message) {
  // Covers the whole WM_CTLCOLOR range, where the answer is a brush handle returned directly.
  return (message >= WM_CTLCOLORMSGBOX && message <= WM_CTLCOLORSTATIC) ||
         message == WM_INITDIALOG || message == WM_COMPAREITEM || message == WM_VKEYTOITEM ||
         message == WM_CHARTOITEM || message == WM_QUERYDRAGICON;
}

}  // namespace

LRESULT CALLBACK SharedWindowProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
  CAppManager* app = CurrentApp();
  // With no registered application, nothing can be bound, so the window gets default handling
  // only.
  if (!app) return DefWindowProcW(hwnd, message, wParam, lParam);

  // Looked up before WM_NCDESTROY removes the entry, so the object still receives that final
  // message.
  CWindowCtrl* window = app->FindWindowObject(hwnd);
  if (message == WM_NCCREATE) {
    auto* create = reinterpret_cast<CREATESTRUCTW*>(lParam);
    if (auto* target = static_cast<CWindowCtrl*>(create->lpCreateParams)) {
      target->Bind(hwnd, app);
      app->AddWindow(hwnd, target);
      window = target;
    }
  } else if (message == WM_NCDESTROY) {
    app->RemoveWindow(hwnd);
  }

  if (window) return window->WindowProc(hwnd, message, wParam, lParam);
  // Messages that arrive before binding, or for windows created without an object, reach the
  // application's hook and then default handling.
  app->OnUnboundMessage(hwnd, message, wParam, lParam);
  return DefWindowProcW(hwnd, message, wParam, lParam);
}

INT_PTR CALLBACK SharedDialogProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
  CAppManager* app = CurrentApp();
  if (!app) return FALSE;
  CWindowCtrl* window = app->FindWindowObject(hwnd);
  if (message == WM_INITDIALOG) {
    if (auto* target = reinterpret_cast<CWindowCtrl*>(lParam)) {
      target->Bind(hwnd, app);
      app->AddWindow(hwnd, target);
      window = target;
    }
  } else if (message == WM_NCDESTROY) {
    app->RemoveWindow(hwnd);
  }
  // A template's frame and caption keep the dialog manager's hit test.
  if (!window || message == WM_NCHITTEST) return message == WM_INITDIALOG;
  LRESULT result = 0;
  if (!window->HandleMessage(message, wParam, lParam, &result)) {
    // TRUE: the system gives the first tab stop the focus.
    return message == WM_INITDIALOG;
  }
  if (AnswersDirectly(message)) return result;
  // Other results go through DWLP_MSGRESULT, and TRUE tells the dialog manager that the message
  // was handled.
  SetWindowLongPtrW(hwnd, DWLP_MSGRESULT, result);
  return TRUE;
}
