/*
 * Starts a command line as a child process and reports its exit code, with a time limit.
 * StartProcess keeps only the process handle and closes the thread handle at once. RunAndWait
 * wraps that handle in an owner so it is closed on every return path. If the wait does not end
 * with the process exiting, the process is ended and no code is returned.
 */
#include "ProcessRunner.h"

#include <vector>

#include "Win32Owners.h"

namespace installertest {

HANDLE StartProcess(const std::wstring& commandLine) {
  // CreateProcessW may write into its command line.
  std::vector<wchar_t> buffer(commandLine.begin(), commandLine.end());
  // The range copy carries no terminator, so one is added before the buffer is passed on as a C
  // string.
  buffer.push_back(L'\0');
  STARTUPINFOW si = {};
  si.cb = sizeof(si);
  PROCESS_INFORMATION pi = {};
  if (!CreateProcessW(nullptr, buffer.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr, &si,
                      &pi)) {
    return nullptr;
  }
  CloseHandle(pi.hThread);
  return pi.hProcess;
}

std::optional<DWORD> RunAndWait(const std::wstring& commandLine, DWORD timeoutMs) {
  UniqueKernelHandle process(StartProcess(commandLine));
  if (!process) return std::nullopt;
  // A timeout or a failed wait both end the process with code 1. The extra 5 s wait gives it time
  // to exit before the handle closes; the result is nullopt in either case.
  if (WaitForSingleObject(process.Get(), timeoutMs) != WAIT_OBJECT_0) {
    TerminateProcess(process.Get(), 1);
    WaitForSingleObject(process.Get(), 5000);
    return std::nullopt;
  }
  DWORD code = 0;
  if (!GetExitCodeProcess(process.Get(), &code)) return std::nullopt;
  return code;
}

}  // namespace installertest
