#pragma once
#include <windows.h>

#include <vector>

namespace testsupport {

// Top-level windows of one process; a null class or title matches any.
struct WindowQuery {
  const wchar_t* className = nullptr;
  const wchar_t* title = nullptr;
  bool visibleOnly = false;
};

// Every such window, in the order EnumWindows gives them.
[[nodiscard]] std::vector<HWND> ProcessWindows(DWORD processId, const WindowQuery& query);

// The first top-level window of the given class that belongs to the process
// (and is visible, when asked); null when there is none.
[[nodiscard]] HWND FindProcessWindow(DWORD processId, const wchar_t* className,
                                     bool visibleOnly = false);

// Standard dialogs (#32770) the process shows: its message boxes, an
// installer's pages.
[[nodiscard]] std::vector<HWND> ShownDialogs(DWORD processId);

}  // namespace testsupport
