// Starts a program and times it from CreateProcess, as the system sees it:
//   bench_start_timer <exe> <folder> [--panel CLASS] [--zoomed CLASS]
//                     [--settle MS] [--hold MS] [--release FILE] [--pointer X,Y] [--close CLASS]
//                     [--timeout MS]
// Prints one line of key=value pairs: first_visible_ms and first_class (the
// first visible top-level window of the process), panel_ms (a window of CLASS
// visible), zoomed_ms (a window of CLASS maximized), then, after --settle MS,
// "holding" while it leaves the program alone for --hold MS (a host-side
// sampler reads the process's CPU time meanwhile: Wine's GetProcessTimes of
// another process counts only its ended threads; a hold ends early once the
// file --release names exists), and exit_ms (WM_CLOSE to
// the window of --close CLASS, default the first visible one, to the end of
// the process). --pointer puts the mouse pointer there before the start.
#include <windows.h>

#include <cstdio>
#include <cwchar>
#include <string>

#include "Win32Owners.h"

namespace {

struct Options {
  std::wstring exe;
  std::wstring folder;
  std::wstring panelClass;
  std::wstring zoomedClass;
  std::wstring closeClass;
  DWORD settleMs = 0;
  DWORD holdMs = 0;
  std::wstring releaseFile;
  bool movePointer = false;
  POINT pointer = {};
  DWORD timeoutMs = 60000;
};

bool ParseOptions(int argc, wchar_t** argv, Options& o) {
  if (argc < 3) return false;
  o.exe = argv[1];
  o.folder = argv[2];
  for (int i = 3; i + 1 < argc; i += 2) {
    const std::wstring key = argv[i];
    const wchar_t* value = argv[i + 1];
    if (key == L"--panel") {
      o.panelClass = value;
    } else if (key == L"--zoomed") {
      o.zoomedClass = value;
    } else if (key == L"--close") {
      o.closeClass = value;
    } else if (key == L"--settle") {
      o.settleMs = static_cast<DWORD>(std::wcstoul(value, nullptr, 10));
    } else if (key == L"--hold") {
      o.holdMs = static_cast<DWORD>(std::wcstoul(value, nullptr, 10));
    } else if (key == L"--release") {
      o.releaseFile = value;
    } else if (key == L"--pointer") {
      wchar_t* rest = nullptr;
      o.pointer.x = std::wcstol(value, &rest, 10);
      if (*rest != L',') return false;
      o.pointer.y = std::wcstol(rest + 1, nullptr, 10);
      o.movePointer = true;
    } else if (key == L"--timeout") {
      o.timeoutMs = static_cast<DWORD>(std::wcstoul(value, nullptr, 10));
    } else {
      return false;
    }
  }
  return (argc - 3) % 2 == 0;
}

class Stopwatch {
 public:
  Stopwatch() {
    QueryPerformanceFrequency(&frequency_);
    QueryPerformanceCounter(&start_);
  }
  [[nodiscard]] double Ms() const {
    LARGE_INTEGER now;
    QueryPerformanceCounter(&now);
    return 1000.0 * static_cast<double>(now.QuadPart - start_.QuadPart) /
           static_cast<double>(frequency_.QuadPart);
  }

 private:
  LARGE_INTEGER frequency_ = {};
  LARGE_INTEGER start_ = {};
};

// The first top-level window of the process that passes the test.
struct WindowQuery {
  DWORD processId = 0;
  const wchar_t* className = nullptr;  // any class when null
  bool visible = false;
  bool zoomed = false;
  HWND found = nullptr;
};

BOOL CALLBACK MatchWindow(HWND hwnd, LPARAM param) {
  auto* q = reinterpret_cast<WindowQuery*>(param);
  DWORD owner = 0;
  GetWindowThreadProcessId(hwnd, &owner);
  if (owner != q->processId) return TRUE;
  if (q->visible && !IsWindowVisible(hwnd)) return TRUE;
  if (q->zoomed && !IsZoomed(hwnd)) return TRUE;
  if (q->className) {
    wchar_t name[128] = {};
    GetClassNameW(hwnd, name, 128);
    if (std::wcscmp(name, q->className) != 0) return TRUE;
  }
  q->found = hwnd;
  return FALSE;
}

HWND FindWindowOf(WindowQuery query) {
  EnumWindows(&MatchWindow, reinterpret_cast<LPARAM>(&query));
  return query.found;
}

// Polls often enough for millisecond figures without taking a core from the
// program being timed.
HWND WaitForWindow(const WindowQuery& query, HANDLE process, const Stopwatch& clock,
                   double untilMs) {
  while (clock.Ms() < untilMs) {
    if (HWND hwnd = FindWindowOf(query)) return hwnd;
    if (WaitForSingleObject(process, 2) == WAIT_OBJECT_0) return nullptr;
  }
  return nullptr;
}

int Fail(HANDLE process, const char* what) {
  std::printf(" error=%s\n", what);
  TerminateProcess(process, 1);
  return 2;
}

}  // namespace

int wmain(int argc, wchar_t** argv) {
  Options o;
  if (!ParseOptions(argc, argv, o)) {
    std::fprintf(stderr,
                 "usage: bench_start_timer <exe> <folder> [--panel CLASS] [--zoomed CLASS] "
                 "[--settle MS] [--hold MS] [--release FILE] [--pointer X,Y] [--close CLASS] "
                 "[--timeout MS]\n");
    return 1;
  }
  if (o.movePointer) SetCursorPos(o.pointer.x, o.pointer.y);
  STARTUPINFOW si = {};
  si.cb = sizeof(si);
  PROCESS_INFORMATION pi = {};
  std::wstring commandLine = L"\"" + o.exe + L"\"";
  const Stopwatch clock;
  if (!CreateProcessW(o.exe.c_str(), commandLine.data(), nullptr, nullptr, FALSE, 0, nullptr,
                      o.folder.c_str(), &si, &pi)) {
    std::printf("error=start(%lu)\n", GetLastError());
    return 2;
  }
  const UniqueKernelHandle process(pi.hProcess);
  const UniqueKernelHandle thread(pi.hThread);
  const double deadline = o.timeoutMs;

  WindowQuery query;
  query.processId = pi.dwProcessId;
  query.visible = true;
  HWND first = WaitForWindow(query, process.Get(), clock, deadline);
  if (!first) return Fail(process.Get(), "no_window");
  wchar_t firstClass[128] = {};
  GetClassNameW(first, firstClass, 128);
  std::printf("first_visible_ms=%.1f first_class=%ls", clock.Ms(), firstClass);
  std::fflush(stdout);

  if (!o.panelClass.empty()) {
    query.className = o.panelClass.c_str();
    if (!WaitForWindow(query, process.Get(), clock, deadline))
      return Fail(process.Get(), "no_panel");
    std::printf(" panel_ms=%.1f", clock.Ms());
  }
  if (!o.zoomedClass.empty()) {
    query.className = o.zoomedClass.c_str();
    query.zoomed = true;
    if (!WaitForWindow(query, process.Get(), clock, deadline))
      return Fail(process.Get(), "not_zoomed");
    std::printf(" zoomed_ms=%.1f", clock.Ms());
  }
  std::fflush(stdout);

  Sleep(o.settleMs);
  if (o.holdMs > 0) {
    std::printf(" holding");
    std::fflush(stdout);
    const double holdEnd = clock.Ms() + o.holdMs;
    while (clock.Ms() < holdEnd &&
           (o.releaseFile.empty() ||
            GetFileAttributesW(o.releaseFile.c_str()) == INVALID_FILE_ATTRIBUTES)) {
      Sleep(50);
    }
  }

  HWND target = first;
  if (!o.closeClass.empty()) {
    WindowQuery close;
    close.processId = pi.dwProcessId;
    close.className = o.closeClass.c_str();
    target = FindWindowOf(close);
    if (!target) return Fail(process.Get(), "no_close_window");
  }
  const double closeAt = clock.Ms();
  PostMessageW(target, WM_CLOSE, 0, 0);
  if (WaitForSingleObject(process.Get(), o.timeoutMs) != WAIT_OBJECT_0) {
    return Fail(process.Get(), "no_exit");
  }
  std::printf(" exit_ms=%.1f\n", clock.Ms() - closeAt);
  return 0;
}
