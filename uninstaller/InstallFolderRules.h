#pragma once
#include <string>
#include <string_view>
#include <vector>

namespace uninstall {

// One entry of a folder's listing.
struct FolderEntry {
  std::wstring name;
  bool isFolder = false;
};

// A path as written and as the file system resolves it (links, junctions and
// mapped drives followed); resolved is empty when nothing could be opened.
struct PathForms {
  std::wstring written;
  std::wstring resolved;
};

enum class Presence { Missing, Folder, Other };

// What the uninstaller knows about the folder it would empty, and the
// installer about the folder it would fill.
struct FolderFacts {
  PathForms folder;
  Presence presence = Presence::Folder;
  std::vector<FolderEntry> entries;
  // Every known folder of the system and the user: never emptied, nor any
  // folder above one.
  std::vector<PathForms> guardedFolders;
};

[[nodiscard]] bool IsDriveRoot(std::wstring_view folder);

// True when path is folder itself or lies below it (case folded, "\\?\"
// prefixes and trailing backslashes ignored).
[[nodiscard]] bool IsWithinFolder(std::wstring_view path, std::wstring_view folder);

// True when either form of a is either form of b.
[[nodiscard]] bool IsSameFolder(const PathForms& a, const PathForms& b);

// True when the folder, in either of its forms, is no full path, a drive
// root, or a guarded folder or one above it in either of its forms.
[[nodiscard]] bool IsGuardedFolder(const PathForms& folder, const std::vector<PathForms>& guarded);

// The programs, Config.ini and the batch file: what an installation makes in
// its folder (the client keeps its other files elsewhere).
[[nodiscard]] bool IsInstallationFile(const FolderEntry& entry);

// One of the programs beside nothing but files an installation makes: an
// earlier installation, or what an interrupted uninstall left of one.
[[nodiscard]] bool HoldsOnlyAnInstallation(const std::vector<FolderEntry>& entries);

// True only when the folder is an installation of the client that may be
// deleted whole: it holds vd.exe, or nothing but an installation's files.
[[nodiscard]] bool IsDeletableInstallation(const FolderFacts& facts);

// The folder an install goes to when the user chose chosen: a folder of the
// game's own name inside it, unless it already ends with that name or holds
// an earlier installation.
[[nodiscard]] std::wstring InstallTargetFor(std::wstring_view chosen, bool chosenHoldsInstallation);

// The installer uses a folder only when the uninstaller could later empty it:
// missing, empty or an earlier installation, not guarded, and short enough for
// the uninstaller's path buffers.
[[nodiscard]] bool IsUsableInstallTarget(const FolderFacts& facts);

}  // namespace uninstall
