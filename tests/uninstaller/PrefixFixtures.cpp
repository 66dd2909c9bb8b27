/*
 * Helpers for the test prefix: paths beside the test executable, plain file I/O, recursive
 * removal, fresh temporary folders, registry redirections of the URL handler and desktop, a helper
 * client process, a batch runner and the local clock. Every fresh folder sits under one
 * vd_uninstall_tests folder in the temporary path and is cleared with RemoveTree first. The
 * recorder, desktop and batch runner build on these fresh folders.
 */
#include "PrefixFixtures.h"

#include <shlobj.h>
#include <tlhelp32.h>

#include <algorithm>
#include <chrono>
#include <functional>
#include <fstream>
#include <iterator>
#include <sstream>
#include <thread>

#include "ChildInterpreters.h"
#include "ProcessWindows.h"
#include "UninstallNames.h"
#include "Win32Owners.h"

namespace fixtures {

std::wstring BesideTestExe(const wchar_t* name) {
  wchar_t self[MAX_PATH] = {};
  GetModuleFileNameW(nullptr, self, MAX_PATH);
  std::wstring path = self;
  // With no backslash, rfind gives npos, npos + 1 wraps to 0, and the result is the bare name.
  return path.substr(0, path.rfind(L'\\') + 1) + name;
}

bool PathExists(const std::wstring& path) {
  return GetFileAttributesW(path.c_str()) != INVALID_FILE_ATTRIBUTES;
}

void WriteTextFile(const std::wstring& path, const std::string& text) {
  std::ofstream out(path.c_str(), std::ios::binary);
  out << text;
}

std::string ReadFileBytes(const std::wstring& path) {
  std::ifstream in(path.c_str(), std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

void RemoveTree(const std::wstring& path) {
  WIN32_FIND_DATAW entry;
  UniqueFind find(FindFirstFileW((path + L"\\*").c_str(), &entry));
  if (find) {
    do {
      const std::wstring name = entry.cFileName;
      if (name == L"." || name == L"..") continue;
      const std::wstring child = path + L"\\" + name;
      // Attributes are cleared before deletion so read-only entries can be removed.
      SetFileAttributesW(child.c_str(), FILE_ATTRIBUTE_NORMAL);
      // Reparse points are not recursed into. A directory link fails DeleteFileW and is then
      // removed by RemoveDirectoryW, which leaves its target alone.
      if ((entry.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) &&
          !(entry.dwFileAttributes & FILE_ATTRIBUTE_REPARSE_POINT))
        RemoveTree(child);
      else if (!DeleteFileW(child.c_str()))
        RemoveDirectoryW(child.c_str());
    } while (FindNextFileW(find.Get(), &entry));
  }
  // The search handle is closed before the folder itself is removed.
  find.Reset();
  SetFileAttributesW(path.c_str(), FILE_ATTRIBUTE_NORMAL);
  RemoveDirectoryW(path.c_str());
}

std::wstring FreshTempFolder(const std::wstring& name) {
  wchar_t temp[MAX_PATH] = {};
  GetTempPathW(MAX_PATH, temp);
  std::wstring folder = std::wstring(temp) + L"vd_uninstall_tests";
  CreateDirectoryW(folder.c_str(), nullptr);
  folder += L"\\" + name;
  // Clears anything left under this name so the returned folder is empty; CreateDirectoryW on the
  // existing parent just fails harmlessly.
  RemoveTree(folder);
  CreateDirectoryW(folder.c_str(), nullptr);
  return folder;
}

UrlRecorder::UrlRecorder()
    : log_(FreshTempFolder(L"urls") + L"\\opened.log"),
      handler_(HKEY_LOCAL_MACHINE, L"Software\\Classes\\http\\shell\\open\\command", L"",
               L"\"" + BesideTestExe(L"url_recorder.exe") + L"\" \"" + log_ + L"\" \"%1\"") {}

std::vector<std::string> UrlRecorder::Urls() const {
  std::vector<std::string> urls;
  std::istringstream lines(ReadFileBytes(log_));
  for (std::string line; std::getline(lines, line);) urls.push_back(line);
  return urls;
}

ScopedDesktop::ScopedDesktop()
    : folder_(FreshTempFolder(L"desktop")),
      userShellFolder_(HKEY_CURRENT_USER, kUserShellFolders, L"Desktop", folder_),
      shellFolder_(HKEY_CURRENT_USER, kShellFolders, L"Desktop", folder_) {}

StandInClient::StandInClient(const std::wstring& title, bool hidden) {
  std::wstring command = L"\"" + BesideTestExe(L"stand_in_client.exe") + L"\" \"" + title + L"\"";
  if (hidden) command += L" hidden";
  STARTUPINFOW startup = {};
  startup.cb = sizeof startup;
  PROCESS_INFORMATION info = {};
  // If the process can't start, the object keeps no process, a process ID of 0 and no window.
  if (!CreateProcessW(nullptr, command.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr,
                      &startup, &info))
    return;
  CloseHandle(info.hThread);
  process_.Reset(info.hProcess);
  processId_ = info.dwProcessId;
  const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(10);
  // Polls every 20 ms for up to ten seconds for the process's window of the client class; Window()
  // stays null if none appears.
  while (!window_ && std::chrono::steady_clock::now() < end) {
    window_ = testsupport::FindProcessWindow(processId_, uninstall::kClientWindowClass);
    if (!window_) std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
}

StandInClient::~StandInClient() {
  // Ended(0) checks without waiting; a client that is still running is killed with exit code 1 and
  // given up to five seconds to end.
  if (process_ && !Ended(0)) {
    TerminateProcess(process_.Get(), 1);
    WaitForSingleObject(process_.Get(), 5000);
  }
}

bool StandInClient::Ended(DWORD waitMs) const {
  return process_ && WaitForSingleObject(process_.Get(), waitMs) == WAIT_OBJECT_0;
}

bool RunBatchLines(const std::wstring& batch) {
  const std::string written = ReadFileBytes(batch);
  // Example: an 8-byte file ending in a zero byte is copied as its first 7 bytes; an empty file,
  // or one not ending in zero, gives false without running anything.
  if (written.empty() || written.back() != '\0') return false;
  const std::wstring copy = FreshTempFolder(L"batch_copy") + L"\\run.bat";
  WriteTextFile(copy, written.substr(0, written.size() - 1));
  std::wstring command = L"cmd.exe /c \"" + copy + L"\"";
  STARTUPINFOW startup = {};
  startup.cb = sizeof startup;
  PROCESS_INFORMATION info = {};
  if (!CreateProcessW(nullptr, command.data(), nullptr, nullptr, FALSE, CREATE_NO_WINDOW, nullptr,
                      nullptr, &startup, &info))
    return false;
  CloseHandle(info.hThread);
  UniqueKernelHandle process(info.hProcess);
  // True only when the interpreter ends within 20 seconds; its exit code is not checked.
  return WaitForSingleObject(process.Get(), 20000) == WAIT_OBJECT_0;
}

void EndChildInterpreters(DWORD parentId) { testsupport::EndChildInterpreters(parentId); }

unsigned long long LocalClockSeconds() {
  SYSTEMTIME local;
  GetLocalTime(&local);
  FILETIME asFileTime;
  // The local time is converted as if it were UTC, so the result follows the local wall clock.
  SystemTimeToFileTime(&local, &asFileTime);
  ULARGE_INTEGER ticks;
  ticks.LowPart = asFileTime.dwLowDateTime;
  ticks.HighPart = asFileTime.dwHighDateTime;
  // FILETIME counts 100-nanosecond ticks since 1601; subtracting the ticks up to 1970 and dividing
  // by ten million gives seconds.
  return (ticks.QuadPart - 116444736000000000ULL) / 10000000ULL;
}

}  // namespace fixtures
