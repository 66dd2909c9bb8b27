/*
 * Starts host programs through Wine and waits for their effects by polling, since no process
 * handle is kept to wait on. StartHostProgram maps the program's host path to its drive path and
 * launches it; StartHostShell wraps a script in an sh command line. WaitUntil is the polling loop
 * that WaitForFile and WaitUntilPortCloses build on. OutputStem names one run's output files and
 * RemoveHostFile deletes them.
 */
#include "HostProcess.h"

#include <winsock2.h>
#include <windows.h>

#include <filesystem>
#include <fstream>
#include <thread>

#include "LoopbackSocket.h"
#include "TextCodes.h"
#include "WinePaths.h"

namespace testsupport {
namespace {

std::filesystem::path OnDrive(const std::string& hostPath) {
  return std::filesystem::path(FromUtf8(DrivePath(hostPath)));
}

}  // namespace

bool StartHostProgram(const std::string& program, const std::string& commandLine) {
  const std::wstring application = FromUtf8(DrivePath(program));
  std::wstring line = FromUtf8(commandLine);
  STARTUPINFOW startup = {};
  startup.cb = sizeof startup;
  PROCESS_INFORMATION info = {};
  // CreateProcessW may write into its command-line buffer, hence the mutable line.data(). The
  // handles are closed at once because callers wait on effects, not on the process.
  if (!CreateProcessW(application.c_str(), line.data(), nullptr, nullptr, FALSE, 0, nullptr,
                      nullptr, &startup, &info)) {
    return false;
  }
  if (info.hThread) CloseHandle(info.hThread);
  if (info.hProcess) CloseHandle(info.hProcess);
  return true;
}

bool StartHostShell(const std::string& script) {
  return StartHostProgram("/bin/sh", "sh -c \"" + script + "\"");
}

bool WaitUntil(const std::function<bool()>& done, std::chrono::milliseconds timeout,
               std::chrono::milliseconds step) {
  const auto end = std::chrono::steady_clock::now() + timeout;
  // done() is checked before the first sleep, so a condition already true returns at once; with a
  // 100 ms timeout and 20 ms steps it is checked about six times.
  while (!done()) {
    if (std::chrono::steady_clock::now() >= end) return false;
    std::this_thread::sleep_for(step);
  }
  return true;
}

bool WaitForFile(const std::string& hostPath, std::chrono::milliseconds timeout,
                 const std::function<bool(std::istream&)>& read) {
  return WaitUntil(
      [&] {
        // The file is reopened on each poll so data written since the last try is seen; a file
        // that cannot be opened counts as not ready.
        std::ifstream in(OnDrive(hostPath), std::ios::binary);
        return in.is_open() && read(in);
      },
      timeout);
}

bool WaitUntilPortCloses(int port, std::chrono::milliseconds timeout,
                         const std::function<void()>& nudge) {
  // The Winsock session spans the whole wait because each poll opens a new probe socket.
  WinsockSession winsock;
  // nextNudge starts at now, so nudge runs on the first check and then on a fixed two-second
  // schedule.
  auto nextNudge = std::chrono::steady_clock::now();
  return WaitUntil(
      [&] {
        if (std::chrono::steady_clock::now() >= nextNudge) {
          nudge();
          nextNudge += std::chrono::seconds(2);
        }
        LoopbackSocket probe;
        // A successful connect means the port is still open, so the wait goes on.
        return !probe.Connect(port);
      },
      timeout);
}

std::string OutputStem(const std::string& name) {
  // serial counts within this process: name "log" in process 42 gives <folder>/log_42_1, then
  // log_42_2; the folder is Z:/tmp when VD_TEST_OUTPUT is unset.
  static int serial = 0;
  return HostPath(EnvText("VD_TEST_OUTPUT", "Z:/tmp")) + "/" + name + "_" +
         std::to_string(GetCurrentProcessId()) + "_" + std::to_string(++serial);
}

void RemoveHostFile(const std::string& hostPath) {
  std::error_code ignored;
  // The error_code overload swallows a missing path or any removal failure.
  std::filesystem::remove_all(OnDrive(hostPath), ignored);
}

}  // namespace testsupport
