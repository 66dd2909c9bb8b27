/*
 * Flattens a folder tree or a registry tree into a sorted set of strings, so tests can compare
 * snapshots taken before and after a run. Both walks recurse depth first and check skip against
 * the same relative path strings they insert. OnlyIn turns one set's extra lines into UTF-8 text
 * for a failure message.
 */
#include "Snapshot.h"

#include <cstdio>
#include <vector>

#include "Win32Owners.h"

namespace installertest {
namespace {

void AddFolder(const std::wstring& root, const std::wstring& relative,
               const std::set<std::wstring>& skip, std::set<std::wstring>* out) {
  WIN32_FIND_DATAW data;
  // relative starts empty, so entries look like "\a\b" with a leading backslash; skip entries must
  // use the same form.
  UniqueFind find(FindFirstFileW((root + relative + L"\\*").c_str(), &data));
  // A folder that is missing or cannot be read adds nothing.
  if (!find) return;
  do {
    const std::wstring name = data.cFileName;
    if (name == L"." || name == L"..") continue;
    const std::wstring path = relative + L"\\" + name;
    if (skip.count(path)) continue;
    out->insert(path);
    // Reparse points are listed but not entered, so a link back up the tree cannot cause endless
    // recursion.
    if ((data.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) &&
        !(data.dwFileAttributes & FILE_ATTRIBUTE_REPARSE_POINT))
      AddFolder(root, path, skip, out);
  } while (FindNextFileW(find.Get(), &data));
}

std::wstring DataText(DWORD type, const std::vector<BYTE>& data, DWORD size) {
  if (type == REG_SZ || type == REG_EXPAND_SZ || type == REG_MULTI_SZ) {
    // String data keeps whatever nulls were stored: a REG_SZ "ab" stored in 6 bytes gives 3
    // characters, the last one a null.
    return std::wstring(reinterpret_cast<const wchar_t*>(data.data()), size / sizeof(wchar_t));
  }
  std::wstring hex;
  for (DWORD i = 0; i < size; ++i) {
    wchar_t byte[4];
    // Other types are shown as two lowercase hex digits per byte; a REG_DWORD of 1 gives
    // "01000000".
    std::swprintf(byte, 4, L"%02x", data[i]);
    hex += byte;
  }
  return hex;
}

void AddKey(HKEY root, const std::wstring& path, const std::set<std::wstring>& skip,
            std::set<std::wstring>* out) {
  // A skipped key is matched by exact path, and everything below it is left out as well.
  if (skip.count(path)) return;
  HKEY raw = nullptr;
  // An empty path opens root itself.
  if (RegOpenKeyExW(root, path.empty() ? nullptr : path.c_str(), 0, KEY_READ, &raw) !=
      ERROR_SUCCESS)
    return;
  out->insert(path);
  std::vector<wchar_t> name(16384);
  std::vector<BYTE> data(1 << 16);
  // Each enumeration ends at the first call that does not succeed, which is normally
  // ERROR_NO_MORE_ITEMS after the last index.
  for (DWORD i = 0;; ++i) {
    DWORD nameLength = static_cast<DWORD>(name.size());
    DWORD size = static_cast<DWORD>(data.size());
    DWORD type = 0;
    if (RegEnumValueW(raw, i, name.data(), &nameLength, nullptr, &type, data.data(), &size) !=
        ERROR_SUCCESS)
      break;
    out->insert(path + L" : " + std::wstring(name.data(), nameLength) + L" (" +
                std::to_wstring(type) + L") " + DataText(type, data, size));
  }
  std::vector<std::wstring> subkeys;
  for (DWORD i = 0;; ++i) {
    DWORD nameLength = static_cast<DWORD>(name.size());
    if (RegEnumKeyExW(raw, i, name.data(), &nameLength, nullptr, nullptr, nullptr, nullptr) !=
        ERROR_SUCCESS)
      break;
    subkeys.emplace_back(name.data(), nameLength);
  }
  // The key is closed before recursing, so only one key handle is open at any time during the
  // walk.
  RegCloseKey(raw);
  for (const auto& subkey : subkeys)
    AddKey(root, path.empty() ? subkey : path + L"\\" + subkey, skip, out);
}

}  // namespace

std::set<std::wstring> ListFileTree(const std::wstring& root, const std::set<std::wstring>& skip) {
  std::set<std::wstring> out;
  AddFolder(root, L"", skip, &out);
  return out;
}

std::set<std::wstring> ListRegistryTree(HKEY root, const std::set<std::wstring>& skip) {
  std::set<std::wstring> out;
  AddKey(root, L"", skip, &out);
  return out;
}

std::string OnlyIn(const std::set<std::wstring>& a, const std::set<std::wstring>& b) {
  std::string lines;
  for (const auto& line : a) {
    if (b.count(line)) continue;
    char narrow[2048] = {};
    // The last byte of narrow is never written, so the text stays null-terminated.
    WideCharToMultiByte(CP_UTF8, 0, line.c_str(), -1, narrow, sizeof narrow - 1, nullptr, nullptr);
    lines += std::string("  ") + narrow + "\n";
  }
  return lines;
}

}  // namespace installertest
