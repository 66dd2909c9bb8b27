#pragma once
#include <windows.h>

#include <chrono>
#include <functional>
#include <string>

#include "Win32Owners.h"

// The client run the driver plays: started from its own folder, watched
// through its windows, ended by the driver or, when a stage fails, terminated.
class DemoClient {
 public:
  using Clock = std::chrono::steady_clock;

  explicit DemoClient(Clock::time_point deadline) : deadline_(deadline) {}
  ~DemoClient();
  DemoClient(const DemoClient&) = delete;
  DemoClient& operator=(const DemoClient&) = delete;

  [[nodiscard]] bool Start(const std::wstring& exePath);
  // The client's first top-level window of that class; null when there is none.
  [[nodiscard]] HWND Window(const wchar_t* className, bool visibleOnly) const;
  // Polls done() until it holds, for at most ms and never past the deadline;
  // false as soon as the client has exited (unless done() holds then).
  [[nodiscard]] bool WaitUntil(const std::function<bool()>& done, int ms) const;
  [[nodiscard]] bool Exited() const;
  [[nodiscard]] DWORD ExitCode() const;
  void Terminate();

 private:
  Clock::time_point deadline_;
  UniqueKernelHandle process_;
  DWORD processId_ = 0;
};

// A left click at a window's client point, posted as the window's queue
// receives one. The real pointer goes there first: the toolkit's hover and
// the tool menu's placement follow it.
void ClickAt(HWND hwnd, int x, int y);

// True when a child window of that class lies anywhere below parent.
[[nodiscard]] bool HasDescendant(HWND parent, const wchar_t* className);
