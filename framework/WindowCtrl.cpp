/*
 * Gives one object one Win32 window or one modal dialog, tied to the application that FindApp
 * returns for the calling thread. Create and DoModal first register the class with
 * SharedWindowProc, then pass the object itself to the system. WindowProc sends each message
 * through HandleMessage to the virtual handlers and lets DefWindowProcW handle whatever they
 * leave. Registered class names are listed, so later registrations of the same name do not call
 * RegisterClassExW again. The destructor takes the window off the application's list and asks the
 * window's own thread to close it.
 */
#include "WindowCtrl.h"

#include <windowsx.h>

#include <cwchar>

#include "AppManager.h"
#include "AppRegistry.h"
#include "SharedWindowProc.h"

// This name is used whenever Create is given a null or empty class name.
CWindowCtrl::CWindowCtrl() { SetClassName(L"ImageWnd"); }

CWindowCtrl::~CWindowCtrl() {
  HWND hwnd = hwnd_.load();
  // Removal needs both an application and a handle; an object that was never created has neither.
  if (CAppManager* app = app_.load(); app && hwnd) app->RemoveWindow(hwnd);
  // The window belongs to its thread's loop; it closes there, later.
  if (hwnd && IsWindow(hwnd)) PostMessageW(hwnd, WM_CLOSE, 0, 0);
}

void CWindowCtrl::SetClassName(const wchar_t* className) {
  if (!className) return;
  // wcsncpy copies at most 63 characters and pads a shorter name with zeros; the next line ends a
  // name of 63 or more characters.
  std::wcsncpy(className_, className, kClassNameCapacity - 1);
  className_[kClassNameCapacity - 1] = L'\0';
}

HWND CWindowCtrl::Create(DWORD exStyle, const wchar_t* className, const wchar_t* title, DWORD style,
                         const RECT& rect, HWND parent) {
  // The rectangle becomes a position and a size, e.g. {10, 20, 110, 70} gives x 10, y 20, width
  // 100, height 50.
  return Create(exStyle, className, title, style, rect.left, rect.top, rect.right - rect.left,
                rect.bottom - rect.top, parent);
}

HWND CWindowCtrl::Create(DWORD exStyle, const wchar_t* className, const wchar_t* title, DWORD style,
                         int x, int y, int width, int height, HWND parent) {
  // A thread for which FindApp finds no application gets no window at all.
  CAppManager* app = FindApp(GetCurrentThreadId());
  if (!app) return nullptr;
  // A live window is returned as it is and never created twice; a handle whose window is gone is
  // replaced.
  if (HWND existing = hwnd_.load(); existing && IsWindow(existing)) return existing;
  if (className && className[0]) SetClassName(className);
  if (!RegisterWindowClass(className_)) return hwnd_.load();
  // Set before CreateWindowExW, because the window's first messages, WM_CREATE among them, arrive
  // during that call.
  app_ = app;
  HWND hwnd = CreateWindowExW(exStyle, className_, title, style, x, y, width, height, parent,
                              nullptr, AppInstance(), this);
  // A window destroyed during its own creation has already been unbound.
  if (hwnd && IsWindow(hwnd)) hwnd_ = hwnd;
  return hwnd;
}

INT_PTR CWindowCtrl::DoModal(const wchar_t* templateName, HWND parent) {
  CAppManager* app = FindApp(GetCurrentThreadId());
  const HWND existing = hwnd_.load();
  // With no application, a live window or a registered class, no dialog runs, and the last result
  // is returned (0 before any dialog).
  if (app && !(existing && IsWindow(existing)) && RegisterWindowClass(className_)) {
    app_ = app;
    // Blocks until the dialog ends; the template is looked up in the executable's own module.
    dialogResult_ = DialogBoxParamW(GetModuleHandleW(nullptr), templateName, parent,
                                    &SharedDialogProc, reinterpret_cast<LPARAM>(this));
  }
  return dialogResult_;
}

// HandleMessage returns false after this, so DefWindowProcW still runs for WM_SETCURSOR.
void CWindowCtrl::OnSetCursor(HWND) { SetCursor(LoadCursorW(nullptr, IDC_ARROW)); }

void CWindowCtrl::Bind(HWND hwnd, CAppManager* app) {
  hwnd_ = hwnd;
  app_ = app;
}

LRESULT CWindowCtrl::WindowProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
  LRESULT result = 0;
  if (HandleMessage(message, wParam, lParam, &result)) return result;
  return DefWindowProcW(hwnd, message, wParam, lParam);
}

bool CWindowCtrl::HandleMessage(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* result) {
  // Zero means "not handled", so a hook cannot answer a message with 0 and also stop the handlers.
  if (LRESULT r = MessageHook(message, wParam, lParam)) {
    *result = r;
    return true;
  }
  // Cases that break run their handler and then the default handling; only WM_NCHITTEST and
  // WM_TIMER replace it.
  switch (message) {
    case WM_CREATE:
      OnCreate(reinterpret_cast<CREATESTRUCTW*>(lParam));
      break;
    case WM_DESTROY:
      OnDestroy();
      break;
    case WM_MOVE:
      OnMove(GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam));
      break;
    case WM_SIZE:
      OnSize(wParam, GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam));
      break;
    case WM_SHOWWINDOW:
      OnShowWindow(wParam, lParam);
      break;
    case WM_SETCURSOR:
      OnSetCursor(reinterpret_cast<HWND>(wParam));
      break;
    case WM_GETMINMAXINFO:
      OnGetMinMaxInfo(reinterpret_cast<MINMAXINFO*>(lParam));
      break;
    case WM_WINDOWPOSCHANGING:
      OnWindowPosChanging(reinterpret_cast<WINDOWPOS*>(lParam));
      break;
    case WM_NCHITTEST:
      *result = OnNcHitTest(GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam));
      return true;
    case WM_TIMER:
      OnTimer(wParam);
      *result = 1;
      return true;
    default:
      break;
  }
  return false;
}

void CWindowCtrl::ShowIfWindow(int showCommand) {
  const HWND hwnd = hwnd_.load();
  // IsWindow is false for a null handle, so this does nothing before Create or after the window is
  // gone.
  if (IsWindow(hwnd)) ShowWindow(hwnd, showCommand);
}

void CWindowCtrl::MoveToRect(const RECT& rect) {
  const HWND hwnd = hwnd_.load();
  if (IsWindow(hwnd)) {
    MoveWindow(hwnd, rect.left, rect.top, rect.right - rect.left, rect.bottom - rect.top, TRUE);
  }
}

void CWindowCtrl::GetWindowRectIfWindow(RECT* rect) const {
  const HWND hwnd = hwnd_.load();
  if (IsWindow(hwnd)) GetWindowRect(hwnd, rect);
}

bool IsClassRegistered(const wchar_t* className) { return IsClassNameListed(className); }

bool RegisterWindowClass(const wchar_t* className) {
  if (IsClassRegistered(className)) return true;
  WNDCLASSEXW wc = {};
  wc.cbSize = sizeof(wc);
  wc.style = CS_VREDRAW | CS_HREDRAW | CS_DBLCLKS;
  wc.lpfnWndProc = &SharedWindowProc;
  wc.hInstance = AppInstance();
  wc.lpszClassName = className;
  // A class that already exists, registered without being listed, counts as success.
  if (!RegisterClassExW(&wc) && GetLastError() != ERROR_CLASS_ALREADY_EXISTS) return false;
  // Listed only after success, so a failed registration is tried again next time.
  ListClassName(className);
  return true;
}
