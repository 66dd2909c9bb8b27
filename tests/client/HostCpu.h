#pragma once
// CPU time of a program as the host kernel counts it. Wine's GetProcessTimes
// of another process counts only its ended threads; the host's
// /proc/<pid>/stat counts every thread. Wine shows the host's root as Z:.
#include <windows.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

namespace gametest {

// A path compared without regard to the kind of slash or to case.
inline std::string ComparablePath(std::string path) {
  for (char& c : path) {
    if (c == '/') c = '\\';
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  }
  return path;
}

// The host pid of the Wine process whose first argument is exePath, or empty.
inline std::string HostPidOf(const std::wstring& exePath) {
  const int n = WideCharToMultiByte(CP_UTF8, 0, exePath.c_str(), -1, nullptr, 0, nullptr, nullptr);
  std::string wanted(static_cast<std::size_t>(n > 0 ? n - 1 : 0), '\0');
  WideCharToMultiByte(CP_UTF8, 0, exePath.c_str(), -1, wanted.data(), n, nullptr, nullptr);
  wanted = ComparablePath(wanted);
  WIN32_FIND_DATAW found = {};
  HANDLE search = FindFirstFileW(L"Z:\\proc\\*", &found);
  if (search == INVALID_HANDLE_VALUE) return {};
  std::string pid;
  do {
    const std::wstring name = found.cFileName;
    if (name.empty() || name.find_first_not_of(L"0123456789") != std::wstring::npos) continue;
    std::ifstream in(std::filesystem::path(L"Z:\\proc\\" + name + L"\\cmdline"), std::ios::binary);
    std::string cmdline((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    const std::string first = cmdline.substr(0, cmdline.find('\0'));
    if (ComparablePath(first) == wanted) {
      pid.assign(name.begin(), name.end());
      break;
    }
  } while (FindNextFileW(search, &found));
  FindClose(search);
  return pid;
}

// User plus system time of a host process in milliseconds, -1 when unknown.
inline long long HostCpuMs(const std::string& pid) {
  if (pid.empty()) return -1;
  std::ifstream in("Z:\\proc\\" + pid + "\\stat");
  std::string stat((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  // Fields after the command name, which ends with the last ')'.
  const std::size_t close = stat.rfind(')');
  if (close == std::string::npos) return -1;
  std::istringstream fields(stat.substr(close + 2));
  std::string field;
  long long utime = -1, stime = -1;
  for (int i = 3; fields >> field; ++i) {
    if (i == 14) utime = std::stoll(field);
    if (i == 15) {
      stime = std::stoll(field);
      break;
    }
  }
  if (utime < 0 || stime < 0) return -1;
  // The kernel counts in ticks of 1/100 s (USER_HZ).
  return (utime + stime) * 10;
}

}  // namespace gametest
