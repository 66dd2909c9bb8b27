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

// One open serves the check and the deletion: the path is looked up once per
// file instead of twice, and the file deleted is the one whose place was
// checked. A file in use or read-only stays, as with DeleteFileW.
void DeleteFileWithin(const std::wstring& path, const std::wstring& root) {
  UniqueFile file(CreateFileW(path.c_str(), DELETE,
                              FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                              OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr));
  if (!file) return;
  const auto resolved = FinalPath(file.Get());
  if (!resolved || !uninstall::IsWithinFolder(*resolved, root)) return;
  FILE_DISPOSITION_INFO disposition = {TRUE};
  SetFileInformationByHandle(file.Get(), FileDispositionInfo, &disposition, sizeof disposition);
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
        DeleteFileWithin(child, root);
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
