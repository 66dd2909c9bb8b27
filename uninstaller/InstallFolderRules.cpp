/*
 * Decides which folders the uninstaller may delete whole and which the installer may fill. Paths
 * are compared after Normalized turns slashes into backslashes, folds ASCII case, drops trailing
 * backslashes and strips the "\\?\" and "\\?\UNC\" prefixes, so "C:/Games/" and "\\?\c:\games"
 * compare equal. A folder is refused when either its written or its resolved form is relative, a
 * drive root, has a "." or ".." part, or lies at or above any form of a guarded folder. Only after
 * that do the entry listings decide.
 */
#include "InstallFolderRules.h"

#include <algorithm>

#include "UninstallNames.h"

namespace uninstall {
namespace {

wchar_t Folded(wchar_t c) {
  // Only ASCII A–Z fold; every other character must match exactly.
  return c >= L'A' && c <= L'Z' ? static_cast<wchar_t>(c - L'A' + L'a') : c;
}

// Backslashes only, no trailing ones, ASCII letters folded: Windows compares
// paths without regard to case.
std::wstring Normalized(std::wstring_view path) {
  std::wstring out;
  // Case is folded before the prefix check, which is why the prefixes below are written in lower
  // case.
  for (wchar_t c : path) out += c == L'/' ? L'\\' : Folded(c);
  while (!out.empty() && out.back() == L'\\') out.pop_back();
  // The UNC prefix is tried first because "\\?\" is also its start: "\\?\UNC\srv\share" becomes
  // "\\srv\share", and "\\?\C:\x" becomes "c:\x".
  for (std::wstring_view prefix : {L"\\\\?\\unc\\", L"\\\\?\\"}) {
    if (out.compare(0, prefix.size(), prefix) == 0) {
      // Only the 8-character UNC prefix is longer than 4, so only it gets the leading "\\" back.
      out = (prefix.size() > 4 ? L"\\\\" : L"") + out.substr(prefix.size());
      break;
    }
  }
  return out;
}

bool IsSameOrAbove(const std::wstring& folder, const std::wstring& guarded) {
  if (guarded.compare(0, folder.size(), folder) != 0) return false;
  return guarded.size() == folder.size() || guarded[folder.size()] == L'\\';
}

// "." and ".." would let a folder name stand for one of its parents.
bool HasDotComponent(const std::wstring& path) {
  std::size_t start = 0;
  for (;;) {
    const auto end = path.find(L'\\', start);
    const std::wstring_view part = std::wstring_view(path).substr(
        start, end == std::wstring::npos ? std::wstring::npos : end - start);
    // The split is at backslashes, so "c:\a\..\b" yields ".." and returns true; an empty part from
    // a doubled backslash is not a dot.
    if (part == L"." || part == L"..") return true;
    if (end == std::wstring::npos) return false;
    start = end + 1;
  }
}

bool IsFullPath(const std::wstring& path) {
  // "c:\x" and "\\srv\share" pass; "c:" and "c:foo" do not, because they depend on the drive's
  // current folder.
  return (path.size() >= 3 && path[1] == L':' && path[2] == L'\\') ||
         path.compare(0, 2, L"\\\\") == 0;
}

bool SameName(std::wstring_view a, std::wstring_view b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i) {
    if (Folded(a[i]) != Folded(b[i])) return false;
  }
  return true;
}

// The normalized, non-empty forms of a path.
std::vector<std::wstring> Forms(const PathForms& path) {
  std::vector<std::wstring> forms;
  // The written form comes first, then the resolved one; empty forms are dropped, so the result
  // holds zero, one or two paths.
  for (const auto* form : {&path.written, &path.resolved}) {
    if (!form->empty()) forms.push_back(Normalized(*form));
  }
  return forms;
}

}  // namespace

bool IsDriveRoot(std::wstring_view folder) {
  const std::wstring path = Normalized(folder);
  // An empty path, such as "\" after trimming, counts as a root and is refused.
  if (path.empty()) return true;
  // "C:\" arrives here as "c:" once its trailing backslash is gone.
  if (path.size() == 2 && path[1] == L':') return true;
  if (path.compare(0, 2, L"\\\\") == 0) {
    // \\server\share is the root of a network drive.
    const auto server = path.find(L'\\', 2);
    // "\\srv" and "\\srv\share" are roots; "\\srv\share\dir" is not.
    return server == std::wstring::npos || path.find(L'\\', server + 1) == std::wstring::npos;
  }
  return false;
}

bool IsWithinFolder(std::wstring_view path, std::wstring_view folder) {
  const std::wstring base = Normalized(folder);
  // An empty base would be a prefix of every path, so it contains nothing.
  return !base.empty() && IsSameOrAbove(base, Normalized(path));
}

bool IsSameFolder(const PathForms& a, const PathForms& b) {
  for (const auto& x : Forms(a)) {
    for (const auto& y : Forms(b)) {
      if (x == y) return true;
    }
  }
  return false;
}

bool IsGuardedFolder(const PathForms& folder, const std::vector<PathForms>& guarded) {
  const auto forms = Forms(folder);
  // A folder with no form at all is refused.
  if (forms.empty()) return true;
  for (const auto& form : forms) {
    // Each form is checked on its own, so a resolved form that leads into a guarded folder refuses
    // the folder even when the written form looks harmless.
    if (!IsFullPath(form) || IsDriveRoot(form) || HasDotComponent(form)) return true;
    for (const auto& other : guarded) {
      for (const auto& guardedForm : Forms(other)) {
        // The folder is refused when it equals or contains a guarded folder; a folder below one,
        // such as a subfolder of Documents, passes.
        if (IsSameOrAbove(form, guardedForm)) return true;
      }
    }
  }
  return false;
}

bool IsInstallationFile(const FolderEntry& entry) {
  // A subfolder never counts, even one named like a program.
  if (entry.isFolder) return false;
  for (const wchar_t* name : kInstallationFileNames) {
    if (SameName(entry.name, name)) return true;
  }
  return false;
}

bool HoldsOnlyAnInstallation(const std::vector<FolderEntry>& entries) {
  bool program = false;
  for (const auto& entry : entries) {
    // The first foreign entry ends the check. An empty list returns false because no program was
    // seen.
    if (!IsInstallationFile(entry)) return false;
    // At least one program name must be present, so a folder holding only Config.ini is no
    // installation.
    for (const wchar_t* name : kProgramFileNames) program = program || SameName(entry.name, name);
  }
  return program;
}

bool IsDeletableInstallation(const FolderFacts& facts) {
  if (facts.presence != Presence::Folder || IsGuardedFolder(facts.folder, facts.guardedFolders))
    return false;
  for (const auto& entry : facts.entries) {
    // vd.exe as a file settles it, even beside foreign entries.
    if (!entry.isFolder && SameName(entry.name, kClientExeName)) return true;
  }
  return HoldsOnlyAnInstallation(facts.entries);
}

std::wstring InstallTargetFor(std::wstring_view chosen, bool chosenHoldsInstallation) {
  // The trailing separators are trimmed so that the last component can be found: "D:\Games\"
  // becomes "D:\Games".
  while (!chosen.empty() && (chosen.back() == L'\\' || chosen.back() == L'/'))
    chosen.remove_suffix(1);
  std::wstring target(chosen);
  if (chosenHoldsInstallation) return target;
  const auto cut = chosen.find_last_of(L"\\/");
  const auto last = cut == std::wstring_view::npos ? chosen : chosen.substr(cut + 1);
  if (SameName(last, kGameTitle)) return target;
  // "D:\Games" becomes "D:\Games\Valdris3", while "D:\Valdris3" is kept as it is.
  return target + L"\\" + kGameTitle;
}

bool IsUsableInstallTarget(const FolderFacts& facts) {
  if (IsGuardedFolder(facts.folder, facts.guardedFolders)) return false;
  // The uninstaller finds its folder in a 260-character buffer and writes the
  // batch file there.
  std::size_t longestName = 0;
  for (const wchar_t* name : kInstallationFileNames)
    longestName = std::max(longestName, std::wstring_view(name).size());
  // The folder, a backslash and the longest installation file name must leave room for the
  // terminator in 260 characters: a 240-character folder passes only when that name has at most 18
  // characters. Only the written form is measured.
  if (facts.folder.written.size() + 1 + longestName >= kPathCapacity) return false;
  switch (facts.presence) {
    case Presence::Missing:
      return true;
    case Presence::Folder:
      // An empty folder or an earlier installation may be filled; any other content refuses it.
      return facts.entries.empty() || HoldsOnlyAnInstallation(facts.entries);
    case Presence::Other:
      break;
  }
  return false;
}

}  // namespace uninstall
