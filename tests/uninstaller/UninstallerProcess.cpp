/*
 * Runs the built uninstaller as a separate process for the tests. Start copies the executable into
 * the installation folder, launches it with that folder as its current directory and waits up to
 * 15 seconds for its ImageDialog window. Click posts mouse input to a point in a window. Ended and
 * ExitCode query the kept process handle, and the destructor ends a process still running along
 * with any command interpreters it started. Shipped resolves the built uninstaller relative to the
 * test executable, while TestBuild gives a file beside it.
 */
#include "UninstallerProcess.h"

#include <chrono>

#include "PrefixFixtures.h"
#include "ProcessWindows.h"

namespace fixtures {

// The messages are posted, not sent, so this returns at once; the window sees a move, a press and
// a release at the same point.
void Click(HWND window, POINT at) {
  const LPARAM where = MAKELPARAM(at.x, at.y);
  PostMessageW(window, WM_MOUSEMOVE, 0, where);
  PostMessageW(window, WM_LBUTTONDOWN, MK_LBUTTON, where);
  PostMessageW(window, WM_LBUTTONUP, 0, where);
}

std::wstring UninstallerProcess::Shipped() {
  wchar_t built[MAX_PATH] = {};
  // GetFullPathNameW collapses the ".." parts into an absolute path.
  GetFullPathNameW(BesideTestExe(L"..\\..\\uninstaller\\vd_uninstall.exe").c_str(), MAX_PATH, built,
                   nullptr);
  return built;
}

std::wstring UninstallerProcess::TestBuild(const wchar_t* fileName) {
  return BesideTestExe(fileName);
}

UninstallerProcess::~UninstallerProcess() {
  // Only a process still running is terminated, with exit code 1. Interpreters it started are
  // ended even after it has exited.
  if (process_ && !Ended(0)) TerminateProcess(process_.Get(), 1);
  if (processId_) EndChildInterpreters(processId_);
}

bool UninstallerProcess::Start(const std::wstring& built, const std::wstring& folder) {
  program_ = folder + L"\\vd_uninstall.exe";
  // FALSE allows overwriting, so an earlier copy in the folder is replaced.
  if (!CopyFileW(built.c_str(), program_.c_str(), FALSE)) return false;
  STARTUPINFOW startup = {};
  startup.cb = sizeof startup;
  PROCESS_INFORMATION info = {};
  // Quoted because installation folder names can contain spaces.
  std::wstring command = L"\"" + program_ + L"\"";
  const std::wstring directory =
      folder + L"\\";  // "Q:" alone would name the drive's current folder
  if (!CreateProcessW(program_.c_str(), command.data(), nullptr, nullptr, FALSE, 0, nullptr,
                      directory.c_str(), &startup, &info))
    return false;
  CloseHandle(info.hThread);
  process_.Reset(info.hProcess);
  processId_ = info.dwProcessId;
  const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(15);
  // Gives up early when the process exits before its wizard window appears.
  while (!wizard_ && std::chrono::steady_clock::now() < end && !Ended(0)) {
    wizard_ = testsupport::FindProcessWindow(processId_, L"ImageDialog", true);
    Sleep(20);
  }
  if (!wizard_) return false;
  Sleep(300);  // first paint
  return true;
}

bool UninstallerProcess::Ended(DWORD waitMs) const {
  // False when no process was started, or when it is still running after waitMs.
  return process_ && WaitForSingleObject(process_.Get(), waitMs) == WAIT_OBJECT_0;
}

DWORD UninstallerProcess::ExitCode() const {
  // STILL_ACTIVE is returned when no process exists, as well as when the process is still running.
  DWORD code = STILL_ACTIVE;
  if (process_) GetExitCodeProcess(process_.Get(), &code);
  return code;
}

}  // namespace fixtures
