/*
 * Lists one process's top-level windows by walking EnumWindows with a callback that filters each
 * window by owning process, class name, title and visibility, keeping matches in enumeration
 * order. The other two functions are fixed queries over that list.
 */
#include "ProcessWindows.h"

#include <cwchar>

namespace testsupport {
namespace {

struct Search {
  DWORD processId;
  const WindowQuery& query;
  std::vector<HWND> found;
};

bool Matches(const wchar_t* wanted, const wchar_t* text) {
  return !wanted || std::wcscmp(wanted, text) == 0;
}

// A named callback: a lambda would not have the stdcall convention on i686.
BOOL CALLBACK Collect(HWND hwnd, LPARAM param) {
  // LPARAM carries the Search that ProcessWindows keeps on its stack. Its query reference stays
  // valid because EnumWindows returns before ProcessWindows does.
  auto* s = reinterpret_cast<Search*>(param);
  DWORD owner = 0;
  GetWindowThreadProcessId(hwnd, &owner);
  if (owner != s->processId) return TRUE;
  wchar_t name[256] = {};
  wchar_t title[256] = {};
  GetClassNameW(hwnd, name, 256);
  // The title is read only when a query asks for one. Both texts are cut at 255 characters and
  // must match in full, so "band" does not match "bands".
  if (s->query.title) GetWindowTextW(hwnd, title, 256);
  if (Matches(s->query.className, name) && Matches(s->query.title, title) &&
      (!s->query.visibleOnly || IsWindowVisible(hwnd))) {
    s->found.push_back(hwnd);
  }
  // Returning TRUE keeps the enumeration going over every window.
  return TRUE;
}

}  // namespace

std::vector<HWND> ProcessWindows(DWORD processId, const WindowQuery& query) {
  Search search{processId, query, {}};
  EnumWindows(&Collect, reinterpret_cast<LPARAM>(&search));
  return search.found;
}

HWND FindProcessWindow(DWORD processId, const wchar_t* className, bool visibleOnly) {
  const std::vector<HWND> found = ProcessWindows(processId, {className, nullptr, visibleOnly});
  return found.empty() ? nullptr : found.front();
}

std::vector<HWND> ShownDialogs(DWORD processId) {
  return ProcessWindows(processId, {L"#32770", nullptr, true});
}

}  // namespace testsupport
