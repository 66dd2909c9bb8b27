#include "DirectoryTree.h"

#include <windows.h>

#include "InstallFolderRules.h"
#include "TreeBounds.h"
#include "TreeEntry.h"
#include "Win32Owners.h"

using uninstall::EntryAction;

namespace {

// Only what really lies inside the tree is deleted or entered.
bool ResolvesWithin(const std::wstring& path, const std::wstring& root) {
  const auto resolved = ResolvedPath(path);
  return resolved && uninstall::IsWithinFolder(*resolved, root);
}

void DeleteTreeWithin(const std::wstring& path, const std::wstring& root) {
  // The C run-time's find data has no reparse-point bit, so the walk uses
  // the Win32 functions to tell links from folders.
  WIN32_FIND_DATAW entry;
  UniqueFind find(FindFirstFileW((path + L"\\*.*").c_str(), &entry));
  if (!find) return;
  do {
    const std::wstring child = path + L"\\" + entry.cFileName;
    switch (uninstall::ClassifyEntry(entry.cFileName, entry.dwFileAttributes)) {
      case EntryAction::Skip:
        break;
      case EntryAction::Descend:
        if (ResolvesWithin(child, root)) DeleteTreeWithin(child, root);
        break;
      case EntryAction::RemoveLink:
        RemoveDirectoryW(child.c_str());
        break;
      case EntryAction::DeleteFile:
        if (ResolvesWithin(child, root)) DeleteFileW(child.c_str());
        break;
    }
  } while (FindNextFileW(find.Get(), &entry));
  find.Reset();
  RemoveDirectoryW(path.c_str());
}

}  // namespace

void DeleteDirectoryTree(std::wstring path) {
  const DWORD own = GetFileAttributesW(path.c_str());
  if (own != INVALID_FILE_ATTRIBUTES && (own & FILE_ATTRIBUTE_REPARSE_POINT)) {
    RemoveDirectoryW(path.c_str());
    return;
  }
  if (const auto root = ResolvedPath(path)) DeleteTreeWithin(path, *root);
}
