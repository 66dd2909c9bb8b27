#pragma once
#include <windows.h>

#include <cwchar>

namespace testsupport {

struct ProcessWindowSearch {
  DWORD processId;
  const wchar_t* className;
  bool visibleOnly;
  HWND found;
};

// A named callback: a lambda would not have the stdcall convention on i686.
inline BOOL CALLBACK MatchProcessWindow(HWND hwnd, LPARAM param) {
  auto* s = reinterpret_cast<ProcessWindowSearch*>(param);
  DWORD owner = 0;
  GetWindowThreadProcessId(hwnd, &owner);
  wchar_t name[64] = {};
  GetClassNameW(hwnd, name, 64);
  if (owner != s->processId || std::wcscmp(name, s->className) != 0) return TRUE;
  if (s->visibleOnly && !IsWindowVisible(hwnd)) return TRUE;
  s->found = hwnd;
  return FALSE;
}

// The first top-level window of the given class that belongs to the process
// (and is visible, when asked); null when there is none.
inline HWND FindProcessWindow(DWORD processId, const wchar_t* className, bool visibleOnly = false) {
  ProcessWindowSearch search{processId, className, visibleOnly, nullptr};
  EnumWindows(&MatchProcessWindow, reinterpret_cast<LPARAM>(&search));
  return search.found;
}

}  // namespace testsupport
