#pragma once
#include <windows.h>

#include <chrono>
#include <functional>
#include <string>
#include <vector>

#include "HostProcess.h"

// Unix links made by the host's ln, for tests of links and mapped drives:
// Wine makes no junctions or symbolic links itself, but shows a Unix link to
// a folder as a reparse point and resolves it in the final path of a handle.
namespace testsupport {
namespace detail {

inline bool Exists(const std::wstring& path) {
  return GetFileAttributesW(path.c_str()) != INVALID_FILE_ATTRIBUTES;
}

}  // namespace detail

// The host's path of a Wine path; empty outside Wine.
inline std::string HostPathOf(const std::wstring& path) {
  using ToUnix = char*(CDECL*)(const wchar_t*);
  // Through a plain function type: the export's real type is not FARPROC's.
  const auto toUnix = reinterpret_cast<ToUnix>(reinterpret_cast<void (*)()>(
      GetProcAddress(GetModuleHandleW(L"kernel32.dll"), "wine_get_unix_file_name")));
  if (!toUnix) return {};
  char* unix = toUnix(path.c_str());
  if (!unix) return {};
  std::string host = unix;
  HeapFree(GetProcessHeap(), 0, unix);
  return host;
}

namespace detail {

inline bool RunHostProgram(const std::string& program, const std::vector<std::string>& arguments,
                           const std::function<bool()>& done) {
  std::string line = "\"" + program + "\"";
  for (const auto& argument : arguments) line += " \"" + argument + "\"";
  return StartHostProgram(program, line) && WaitUntil(done, std::chrono::seconds(10));
}

}  // namespace detail

// A Unix symbolic link at hostLink to hostTarget; true once Wine sees it at
// windowsLink.
inline bool MakeHostLink(const std::string& hostTarget, const std::string& hostLink,
                         const std::wstring& windowsLink) {
  if (hostTarget.empty() || hostLink.empty()) return false;
  return detail::RunHostProgram("/bin/ln", {"-s", hostTarget, hostLink},
                                [&] { return detail::Exists(windowsLink); });
}

// Removes a link that MakeHostLink made; true once Wine no longer sees it.
inline bool RemoveHostLink(const std::string& hostLink, const std::wstring& windowsLink) {
  return detail::RunHostProgram("/bin/rm", {"-f", hostLink},
                                [&] { return !detail::Exists(windowsLink); });
}

}  // namespace testsupport
