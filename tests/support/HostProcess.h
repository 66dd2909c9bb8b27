#pragma once
// Host (Unix) programs started from a Windows test. Wine starts a Unix
// program named by its Z: path with CreateProcessW but hands back no process
// to wait for, so callers wait for an effect: a ready file, a closed port.
#include <chrono>
#include <functional>
#include <istream>
#include <string>

namespace testsupport {

// Starts the program (a host path) with a Windows command line, whose
// arguments reach it unchanged; does not wait.
[[nodiscard]] bool StartHostProgram(const std::string& program, const std::string& commandLine);
// Runs a script with the host's sh; its output must be sent away from the
// test's own, which a process left behind would keep ctest waiting on.
[[nodiscard]] bool StartHostShell(const std::string& script);

// Polls done() until it holds or the time is up; returns done().
bool WaitUntil(const std::function<bool()>& done, std::chrono::milliseconds timeout,
               std::chrono::milliseconds step = std::chrono::milliseconds(20));
// Waits until read() accepts what the host file holds.
[[nodiscard]] bool WaitForFile(const std::string& hostPath, std::chrono::milliseconds timeout,
                               const std::function<bool(std::istream&)>& read);
// Waits until the loopback port refuses connections, calling nudge() first
// and then every two seconds.
bool WaitUntilPortCloses(int port, std::chrono::milliseconds timeout,
                         const std::function<void()>& nudge);

// A fresh host path stem for one run's files in the test output folder:
// <folder>/<name>_<process id>_<serial>.
[[nodiscard]] std::string OutputStem(const std::string& name);
// Removes a host file, if there is one.
void RemoveHostFile(const std::string& hostPath);

}  // namespace testsupport
