/*
 * Translates paths between the host and Wine's drive Z:, and reads folder settings from the
 * environment. Host-to-drive goes through ::HostPath, with UTF-8 widened before and narrowed
 * after. Drive-to-host only strips the prefix and flips separators.
 */
#include "WinePaths.h"

#include <windows.h>

#include <cstdlib>

#include "HostPath.h"
#include "TextCodes.h"

namespace testsupport {
std::wstring DrivePath(std::wstring_view hostPath) { return ::HostPath(hostPath); }

std::string DrivePath(const std::string& hostPath) { return Utf8(::HostPath(FromUtf8(hostPath))); }

std::string HostPath(std::string drivePath) {
  // Only a Z: prefix is removed, in either case; "C:\a" keeps its drive and becomes "C:/a".
  if (drivePath.size() >= 2 && (drivePath[0] == 'Z' || drivePath[0] == 'z') && drivePath[1] == ':')
    drivePath.erase(0, 2);
  for (char& c : drivePath) {
    if (c == '\\') c = '/';
  }
  return drivePath;
}

std::string EnvText(const char* name, const char* fallback) {
  const char* value = std::getenv(name);
  return value && *value ? value : fallback;
}

std::wstring EnvPath(const wchar_t* name) {
  wchar_t buffer[MAX_PATH] = {};
  const DWORD n = GetEnvironmentVariableW(name, buffer, MAX_PATH);
  // Zero means unset or empty; MAX_PATH or more means the value did not fit in the buffer.
  if (n == 0 || n >= MAX_PATH) return {};
  // The build gives drive paths with forward slashes too (Z:/...).
  std::wstring path = DrivePath(std::wstring_view(buffer, n));
  for (wchar_t& c : path) c = c == L'/' ? L'\\' : c;
  return path;
}

std::wstring TestOutputDir() {
  const std::wstring dir = EnvPath(L"VD_TEST_OUTPUT");
  return dir.empty() ? L"." : dir;
}

}  // namespace testsupport
