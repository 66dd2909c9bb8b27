/*
 * Drives one client process for the demo. Start launches it from its own folder and keeps its
 * process handle and id; Window and HasDescendant find windows by class through one shared
 * enumeration callback; WaitUntil polls a condition against both a per-call limit and the run's
 * overall deadline. Exited, ExitCode and Terminate work through the kept handle, and the
 * destructor terminates a client still running.
 */
#include "DemoClient.h"

#include <algorithm>
#include <cwchar>

namespace {

struct WindowSearch {
  DWORD processId;  // 0: any process
  const wchar_t* className;
  bool visibleOnly;
  HWND found;
};

bool HasClass(HWND hwnd, const wchar_t* className) {
  wchar_t name[64] = {};
  // The buffer starts zeroed, so a failed lookup compares as an empty name.
  GetClassNameW(hwnd, name, 64);
  return std::wcscmp(name, className) == 0;
}

// A named callback: the window enumerators want the system's calling
// convention, which a lambda does not have on 32-bit x86.
BOOL CALLBACK MatchWindow(HWND hwnd, LPARAM param) {
  auto* search = reinterpret_cast<WindowSearch*>(param);
  DWORD owner = 0;
  GetWindowThreadProcessId(hwnd, &owner);
  if (search->processId != 0 && owner != search->processId) return TRUE;
  if (!HasClass(hwnd, search->className)) return TRUE;
  if (search->visibleOnly && !IsWindowVisible(hwnd)) return TRUE;
  search->found = hwnd;
  // Returning FALSE stops the enumeration at the first match.
  return FALSE;
}

}  // namespace

DemoClient::~DemoClient() { Terminate(); }

bool DemoClient::Start(const std::wstring& exePath) {
  // The client keeps its Config.ini beside itself: it runs in its own folder.
  const std::wstring folder = exePath.substr(0, exePath.find_last_of(L"\\/"));
  // The quoted path is the program's first argument, so a path with spaces stays one argument;
  // CreateProcessW may write into the command line, so it is a mutable string.
  std::wstring commandLine = L"\"" + exePath + L"\"";
  STARTUPINFOW startup = {};
  startup.cb = sizeof(startup);
  PROCESS_INFORMATION info = {};
  if (!CreateProcessW(exePath.c_str(), commandLine.data(), nullptr, nullptr, FALSE, 0, nullptr,
                      folder.c_str(), &startup, &info)) {
    return false;
  }
  process_.Reset(info.hProcess);
  // The thread handle is not needed; its owner closes it when this scope ends.
  UniqueKernelHandle thread(info.hThread);
  processId_ = info.dwProcessId;
  return true;
}

HWND DemoClient::Window(const wchar_t* className, bool visibleOnly) const {
  WindowSearch search{processId_, className, visibleOnly, nullptr};
  EnumWindows(&MatchWindow, reinterpret_cast<LPARAM>(&search));
  return search.found;
}

bool DemoClient::WaitUntil(const std::function<bool()>& done, int ms) const {
  // The earlier of the call's limit and the driver's deadline ends the wait.
  const Clock::time_point end = std::min(deadline_, Clock::now() + std::chrono::milliseconds(ms));
  for (;;) {
    if (done()) return true;
    // done() is checked once more after the deadline or the exit, so a condition met during the
    // last sleep still counts.
    if (Clock::now() >= end || Exited()) return done();
    Sleep(20);
  }
}

bool DemoClient::Exited() const {
  return !process_ || WaitForSingleObject(process_.Get(), 0) == WAIT_OBJECT_0;
}

DWORD DemoClient::ExitCode() const {
  DWORD code = STILL_ACTIVE;
  if (process_) GetExitCodeProcess(process_.Get(), &code);
  return code;
}

void DemoClient::Terminate() {
  if (process_ && !Exited()) {
    TerminateProcess(process_.Get(), 1);
    WaitForSingleObject(process_.Get(), 5000);
  }
}

void ClickAt(HWND hwnd, int x, int y) {
  POINT screen = {x, y};
  ClientToScreen(hwnd, &screen);
  SetCursorPos(screen.x, screen.y);
  // The posted messages take client coordinates, while the pointer was moved in screen
  // coordinates.
  const LPARAM at = MAKELPARAM(x, y);
  PostMessageW(hwnd, WM_MOUSEMOVE, 0, at);
  Sleep(50);
  PostMessageW(hwnd, WM_LBUTTONDOWN, MK_LBUTTON, at);
  Sleep(50);
  PostMessageW(hwnd, WM_LBUTTONUP, 0, at);
  Sleep(100);
}

bool HasDescendant(HWND parent, const wchar_t* className) {
  WindowSearch search{0, className, false, nullptr};
  EnumChildWindows(parent, &MatchWindow, reinterpret_cast<LPARAM>(&search));
  return search.found != nullptr;
}
