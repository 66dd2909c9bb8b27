/*
 * Gathers facts about folders from the file system: whether they exist, their entries, their paths
 * as written and as resolved, and the known folders to guard. It passes these facts to the rules
 * in InstallFolderRules, which make the decisions. PathFormsOf underlies every comparison: it
 * resolves the longest existing prefix of a path and appends the rest.
 */
#include "InstallFolder.h"

#include <windows.h>
#include <shlobj.h>

#include <vector>

#include "InstallFolderRules.h"
#include "KnownFolders.h"
#include "PathRules.h"
#include "TreeBounds.h"
#include "UninstallNames.h"
#include "Win32Owners.h"

using uninstall::FolderEntry;
using uninstall::FolderFacts;
using uninstall::PathForms;
using uninstall::Presence;

PathForms PathFormsOf(const std::wstring& path) {
  PathForms forms{path, {}};
  std::wstring existing = path;
  std::wstring rest;
  for (;;) {
    // The loop walks up one component at a time until a prefix resolves. For C:\Games\New\Sub
    // where only C:\Games exists, rest becomes \New\Sub and is appended to the resolved C:\Games.
    if (auto resolved = ResolvedPath(existing)) {
      forms.resolved = *resolved + rest;
      return forms;
    }
    const auto cut = existing.find_last_of(L"\\/");
    // No separator, or one within the first three characters (as in C:\), means no prefix
    // resolved, and resolved is then left empty.
    if (cut == std::wstring::npos || cut < 3) return forms;
    rest = existing.substr(cut) + rest;
    existing.resize(cut);
  }
}

std::vector<PathForms> GuardedFolders() {
  std::vector<PathForms> guarded;
  for (auto& path : KnownFolderPaths()) guarded.push_back(PathFormsOf(path));
  return guarded;
}

namespace {

Presence PresenceOf(const std::wstring& path) {
  const DWORD attributes = GetFileAttributesW(path.c_str());
  if (attributes == INVALID_FILE_ATTRIBUTES) {
    const DWORD error = GetLastError();
    // Only not-found errors count as missing. Access denied and other errors, like a file, give
    // Other, which ChooseInstallTarget refuses.
    return error == ERROR_FILE_NOT_FOUND || error == ERROR_PATH_NOT_FOUND ? Presence::Missing
                                                                          : Presence::Other;
  }
  return attributes & FILE_ATTRIBUTE_DIRECTORY ? Presence::Folder : Presence::Other;
}

std::vector<FolderEntry> EntriesOf(const std::wstring& folder) {
  std::vector<FolderEntry> entries;
  WIN32_FIND_DATAW data;
  UniqueFind find(FindFirstFileW((folder + L"\\*").c_str(), &data));
  if (!find) return entries;
  do {
    const std::wstring name = data.cFileName;
    if (name == L"." || name == L"..") continue;
    entries.push_back({name, (data.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) != 0});
  } while (FindNextFileW(find.Get(), &data));
  return entries;
}

FolderFacts FactsOf(const std::wstring& folder) {
  FolderFacts facts;
  facts.folder = PathFormsOf(folder);
  facts.presence = PresenceOf(folder);
  if (facts.presence == Presence::Folder) facts.entries = EntriesOf(folder);
  return facts;
}

}  // namespace

std::wstring GetInstallFolder() {
  wchar_t self[uninstall::kPathCapacity] = {};
  const DWORD length = GetModuleFileNameW(nullptr, self, uninstall::kPathCapacity);
  // Zero means failure, and a full buffer means the path may be cut; either gives an empty folder.
  if (length == 0 || length >= uninstall::kPathCapacity) return {};
  return uninstall::FolderOfModulePath(self);
}

bool IsClientInstallation(const std::wstring& folder) {
  FolderFacts facts = FactsOf(folder);
  facts.guardedFolders = GuardedFolders();
  return uninstall::IsDeletableInstallation(facts);
}

std::optional<std::wstring> ChooseInstallTarget(const std::wstring& chosen) {
  const FolderFacts chosenFacts = FactsOf(chosen);
  if (chosenFacts.presence == Presence::Other) return std::nullopt;
  // earlier is true when the chosen folder already holds nothing but an installation, and
  // InstallTargetFor is told of this.
  const bool earlier = chosenFacts.presence == Presence::Folder &&
                       uninstall::HoldsOnlyAnInstallation(chosenFacts.entries);
  const std::wstring target = uninstall::InstallTargetFor(chosen, earlier);
  FolderFacts facts = FactsOf(target);
  facts.guardedFolders = GuardedFolders();
  if (!uninstall::IsUsableInstallTarget(facts)) return std::nullopt;
  return target;
}

bool LiesInMakerFolder(const std::wstring& folder) {
  wchar_t local[MAX_PATH] = {};
  // Without the local application data folder there is no maker folder for the folder to lie in.
  if (!SHGetSpecialFolderPathW(nullptr, local, CSIDL_LOCAL_APPDATA, FALSE) || !local[0])
    return false;
  const auto maker = uninstall::JoinPath(local, uninstall::kMakerFolderName);
  const std::wstring parent = uninstall::FolderOfModulePath(folder);
  return maker && !parent.empty() &&
         uninstall::IsSameFolder(PathFormsOf(parent), PathFormsOf(*maker));
}
