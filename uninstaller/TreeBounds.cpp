/*
 * Resolves paths through open handles to their final names, then walks a folder tree to check that
 * every entry resolves inside the tree's own resolved root. TreeStaysWithin resolves the root
 * first. SubtreeStaysWithin then recurses wherever ClassifyEntry says Descend and stops at the
 * first entry that resolves outside.
 */
#include "TreeBounds.h"

#include <windows.h>

#include <vector>

#include "InstallFolderRules.h"
#include "TreeEntry.h"
#include "Win32Owners.h"

std::optional<std::wstring> FinalPath(HANDLE file) {
  std::vector<wchar_t> name(MAX_PATH);
  for (;;) {
    const DWORD length = GetFinalPathNameByHandleW(
        file, name.data(), static_cast<DWORD>(name.size()), FILE_NAME_NORMALIZED | VOLUME_NAME_DOS);
    if (length == 0) return std::nullopt;
    // A length below the buffer size is the number of characters copied; otherwise it is the size
    // needed, so the buffer grows and the call is repeated.
    if (length < name.size()) return std::wstring(name.data(), length);
    name.resize(length + 1);
  }
}

std::optional<std::wstring> ResolvedPath(const std::wstring& path) {
  // No access asked: opening for a name only is allowed on files in use.
  UniqueFile file(CreateFileW(path.c_str(), 0,
                              FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                              OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr));
  if (!file) return std::nullopt;
  return FinalPath(file.Get());
}

namespace {

bool SubtreeStaysWithin(const std::wstring& path, const std::wstring& root) {
  WIN32_FIND_DATAW entry;
  UniqueFind find(FindFirstFileW((path + L"\\*.*").c_str(), &entry));
  // A folder that cannot be listed counts as staying within.
  if (!find) return true;
  do {
    const auto action = uninstall::ClassifyEntry(entry.cFileName, entry.dwFileAttributes);
    if (action == uninstall::EntryAction::Skip) continue;
    const std::wstring child = path + L"\\" + entry.cFileName;
    // What cannot be opened leads nowhere.
    const auto resolved = ResolvedPath(child);
    if (resolved && !uninstall::IsWithinFolder(*resolved, root)) return false;
    if (action == uninstall::EntryAction::Descend && !SubtreeStaysWithin(child, root)) return false;
  } while (FindNextFileW(find.Get(), &entry));
  return true;
}

}  // namespace

bool TreeStaysWithin(const std::wstring& folder) {
  const auto root = ResolvedPath(folder);
  // A root that cannot be resolved returns false, so no batch file is written.
  return root && SubtreeStaysWithin(folder, *root);
}
