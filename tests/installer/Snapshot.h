#pragma once
#include <windows.h>

#include <set>
#include <string>

namespace installertest {

// Everything below a folder, one relative path per entry; links are listed
// but not entered, and the folders named in skip (relative) are left out.
[[nodiscard]] std::set<std::wstring> ListFileTree(const std::wstring& root,
                                                  const std::set<std::wstring>& skip = {});

// Every key and value below a registry key, one line each: the key's path,
// and for a value its name, type and data; the keys named in skip are left out.
[[nodiscard]] std::set<std::wstring> ListRegistryTree(HKEY root,
                                                      const std::set<std::wstring>& skip = {});

// The lines only in a, one per line, for a failure message.
[[nodiscard]] std::string OnlyIn(const std::set<std::wstring>& a, const std::set<std::wstring>& b);

}  // namespace installertest
