#pragma once
#include <windows.h>

#include <tlhelp32.h>

#include <algorithm>
#include <chrono>
#include <thread>
#include <vector>

namespace testsupport {

// The processes of that name whose parent is one of the given ones.
inline std::vector<DWORD> ChildrenNamed(const std::vector<DWORD>& parents, const wchar_t* name) {
  std::vector<DWORD> children;
  const HANDLE snapshot = CreateToolhelp32Snapshot(TH32CS_SNAPPROCESS, 0);
  if (snapshot == INVALID_HANDLE_VALUE) return children;
  PROCESSENTRY32W entry = {};
  entry.dwSize = sizeof entry;
  for (BOOL more = Process32FirstW(snapshot, &entry); more;
       more = Process32NextW(snapshot, &entry)) {
    if (lstrcmpiW(entry.szExeFile, name) == 0 &&
        std::find(parents.begin(), parents.end(), entry.th32ParentProcessID) != parents.end())
      children.push_back(entry.th32ProcessID);
  }
  CloseHandle(snapshot);
  return children;
}

inline void EndProcesses(const std::vector<DWORD>& ids) {
  for (DWORD id : ids) {
    const HANDLE process = OpenProcess(PROCESS_TERMINATE | SYNCHRONIZE, FALSE, id);
    if (!process) continue;
    TerminateProcess(process, 1);
    WaitForSingleObject(process, 5000);
    CloseHandle(process);
  }
}

// Ends the command interpreters a process started (a batch file's; Wine's
// spins on a batch file's final zero byte) and their console hosts, which can
// outlive them and keep the test runner's output open; one still starting
// shows up a little later.
inline void EndChildInterpreters(DWORD parentId) {
  const std::vector<DWORD> interpreters = ChildrenNamed({parentId}, L"cmd.exe");
  if (interpreters.empty()) return;
  EndProcesses(interpreters);
  EndProcesses(ChildrenNamed(interpreters, L"conhost.exe"));
  std::this_thread::sleep_for(std::chrono::milliseconds(300));
  EndProcesses(ChildrenNamed(interpreters, L"conhost.exe"));
}

}  // namespace testsupport
