/*
 * Finds the client's top-level window by class, and by title when one is given, through
 * EnumWindows, and asks the user whether to close it. The search state travels to the callback in
 * lParam.
 */
#include "GameWindow.h"

#include <cwchar>
#include <string>

#include "UninstallNames.h"

namespace {

constexpr int kTextCapacity = 256;

struct WindowSearch {
  DWORD processId = 0;  // 0: any process
  wchar_t title[kTextCapacity] = {};
  wchar_t className[kTextCapacity] = {};
  HWND found = nullptr;
};

BOOL CALLBACK MatchWindow(HWND hwnd, LPARAM param) {
  auto* search = reinterpret_cast<WindowSearch*>(param);
  wchar_t text[kTextCapacity] = {};
  wchar_t className[kTextCapacity] = {};
  GetWindowTextW(hwnd, text, kTextCapacity);
  GetClassNameW(hwnd, className, kTextCapacity);
  // An empty title, an empty class or a zero process id matches anything, and returning FALSE at
  // the first window meeting every given criterion ends the enumeration.
  if (search->title[0] && std::wcscmp(text, search->title) != 0) return TRUE;
  if (search->className[0] && std::wcscmp(className, search->className) != 0) return TRUE;
  if (search->processId) {
    DWORD processId = 0;
    GetWindowThreadProcessId(hwnd, &processId);
    if (processId != search->processId) return TRUE;
  }
  search->found = hwnd;
  return FALSE;
}

}  // namespace

HWND FindGameWindow(const wchar_t* title) {
  WindowSearch search;
  if (title) wcsncpy_s(search.title, title, _TRUNCATE);
  wcsncpy_s(search.className, uninstall::kClientWindowClass, _TRUNCATE);
  EnumWindows(MatchWindow, reinterpret_cast<LPARAM>(&search));
  return search.found;
}

bool ConfirmCloseGame(HWND wizard) {
  using uninstall::kGameTitle;
  if (!FindGameWindow(kGameTitle)) return true;
  const std::wstring question =
      L"<" + std::wstring(kGameTitle) + L">正在运行,是否关闭<" + kGameTitle + L">？";
  // Any answer but No counts as yes, so a box that fails to show (MessageBoxW returns 0) lets the
  // uninstall go on.
  return MessageBoxW(wizard, question.c_str(), kGameTitle, MB_YESNO | MB_ICONINFORMATION) != IDNO;
}
