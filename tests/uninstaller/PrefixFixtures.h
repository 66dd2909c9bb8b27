#pragma once
#include <windows.h>

#include <optional>
#include <string>
#include <vector>

#include "ScopedRegistryString.h"
#include "UniqueHandle.h"

namespace fixtures {

// A file beside the running test executable (the helper programs).
[[nodiscard]] std::wstring BesideTestExe(const wchar_t* name);

[[nodiscard]] bool PathExists(const std::wstring& path);
void WriteTextFile(const std::wstring& path, const std::string& text);
[[nodiscard]] std::string ReadFileBytes(const std::wstring& path);
// Clears attributes and deletes a tree left by a failed test.
void RemoveTree(const std::wstring& path);
// A fresh, empty folder under the prefix's temporary folder.
[[nodiscard]] std::wstring FreshTempFolder(const std::wstring& name);

using testsupport::ScopedRegistryString;

// Opened web pages go to a log instead of a browser. Wine reads URL handlers
// from HKLM only.
class UrlRecorder {
 public:
  UrlRecorder();
  [[nodiscard]] std::vector<std::string> Urls() const;

 private:
  std::wstring log_;
  ScopedRegistryString handler_;
};

// The current user's desktop points into a test folder, not at the host's
// home folder that Wine links it to.
class ScopedDesktop {
 public:
  ScopedDesktop();
  [[nodiscard]] const std::wstring& Folder() const { return folder_; }

 private:
  std::wstring folder_;
  ScopedRegistryString userShellFolder_, shellFolder_;
};

// A stand-in client: a window of class "valdris" in a process of its own.
class StandInClient {
 public:
  StandInClient(const std::wstring& title, bool hidden);
  ~StandInClient();
  StandInClient(const StandInClient&) = delete;
  StandInClient& operator=(const StandInClient&) = delete;

  [[nodiscard]] HWND Window() const { return window_; }
  [[nodiscard]] bool Ended(DWORD waitMs) const;
  [[nodiscard]] DWORD ProcessId() const { return processId_; }

 private:
  UniqueKernelHandle process_;
  DWORD processId_ = 0;
  HWND window_ = nullptr;
};

// Runs a batch file's lines without its final zero byte, on which Wine's
// command interpreter would spin, and waits for the interpreter to end.
[[nodiscard]] bool RunBatchLines(const std::wstring& batch);

// Ends the command interpreters a process started (the batch file's).
void EndChildInterpreters(DWORD parentId = GetCurrentProcessId());

// The host's path of a Wine path; empty outside Wine.
[[nodiscard]] std::string HostPathOf(const std::wstring& path);
// A Unix symbolic link at hostLink to hostTarget, made by the host's ln (Wine
// makes no links itself); true once Wine sees it at windowsLink.
[[nodiscard]] bool MakeHostLink(const std::string& hostTarget, const std::string& hostLink,
                                const std::wstring& windowsLink);
// Removes a link that MakeHostLink made; true once Wine no longer sees it.
[[nodiscard]] bool RemoveHostLink(const std::string& hostLink, const std::wstring& windowsLink);

// Seconds since 1970 on the local wall clock of the prefix.
[[nodiscard]] unsigned long long LocalClockSeconds();

}  // namespace fixtures
