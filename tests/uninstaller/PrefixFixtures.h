#pragma once
#include <windows.h>

#include <optional>
#include <string>
#include <vector>

#include "HostLink.h"
#include "ScopedRegistryString.h"
#include "Win32Owners.h"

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

inline constexpr wchar_t kShellFolders[] =
    L"Software\\Microsoft\\Windows\\CurrentVersion\\Explorer\\Shell Folders";
inline constexpr wchar_t kUserShellFolders[] =
    L"Software\\Microsoft\\Windows\\CurrentVersion\\Explorer\\User Shell Folders";

// One of the current user's shell folders (a value name of "User Shell
// Folders") points at a test folder for the object's lifetime.
class ScopedShellFolder {
 public:
  ScopedShellFolder(const wchar_t* name, const std::wstring& folder)
      : userShellFolder_(HKEY_CURRENT_USER, kUserShellFolders, name, folder),
        shellFolder_(HKEY_CURRENT_USER, kShellFolders, name, folder) {}

 private:
  ScopedRegistryString userShellFolder_, shellFolder_;
};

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

using testsupport::HostPathOf;
using testsupport::MakeHostLink;
using testsupport::RemoveHostLink;

// Seconds since 1970 on the local wall clock of the prefix.
[[nodiscard]] unsigned long long LocalClockSeconds();

}  // namespace fixtures
