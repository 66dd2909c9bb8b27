/*
 * Checks the install-folder rules. Guarded folders are never deleted or installed into, each
 * ancestor of a guarded path is itself guarded, IsSameFolder is symmetric, and InstallTargetFor
 * gives either the chosen folder or its title subfolder. Paths come from a small alphabet so that
 * prefixes, case, separators and "\\?\" forms collide often. The input also gives up to four
 * guarded PathForms, the folder's two forms, its presence, and up to four entries drawn from a
 * fixed name list.
 */
#include <cstdint>
#include <string>
#include <vector>

#include "FuzzInput.h"
#include "InstallFolderRules.h"

namespace {

using uninstall::FolderEntry;
using uninstall::FolderFacts;
using uninstall::PathForms;
using uninstall::Presence;

// Paths from a few characters, so that prefixes, cases, separators, dots and
// "\\?\" forms meet often.
std::wstring PathFrom(const std::string& bytes) {
  // The "- 1" leaves out the terminating null, so byte values cycle over the 15 listed characters;
  // byte 0xff appends the whole title instead.
  static constexpr wchar_t kAlphabet[] = L"C:\\\\/aAbB.?UNz3";
  static const std::wstring kTitle = L"Valdris3";
  std::wstring path;
  for (char ch : bytes) {
    const auto c = static_cast<unsigned char>(ch);
    if (c == 0xff) {
      path += kTitle;
    } else {
      path += kAlphabet[c % (sizeof kAlphabet / sizeof kAlphabet[0] - 1)];
    }
  }
  return path;
}

bool IsSeparator(wchar_t c) { return c == L'\\' || c == L'/'; }

std::wstring Trimmed(std::wstring path) {
  while (!path.empty() && IsSeparator(path.back())) path.pop_back();
  return path;
}

bool EndsWithTitle(const std::wstring& path) {
  const std::wstring title = L"valdris3";
  if (path.size() < title.size()) return false;
  const std::wstring tail = path.substr(path.size() - title.size());
  for (std::size_t i = 0; i < title.size(); ++i) {
    wchar_t c = tail[i];
    if (c >= L'A' && c <= L'Z') c = static_cast<wchar_t>(c - L'A' + L'a');
    if (c != title[i]) return false;
  }
  // The title must be the whole last component, either the entire string or preceded by a
  // separator, so "xvaldris3" fails.
  return path.size() == title.size() || IsSeparator(path[path.size() - title.size() - 1]);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  FuzzInput in(data, size);
  std::vector<PathForms> guarded(static_cast<std::size_t>(in.Int(0, 4)));
  for (auto& g : guarded) {
    g.written = PathFrom(in.Text());
    g.resolved = PathFrom(in.Text());
  }
  FolderFacts facts;
  facts.folder = {PathFrom(in.Text()), PathFrom(in.Text())};
  facts.presence = static_cast<Presence>(in.Int(0, 2));
  const char* const names[] = {"vd.exe", "vd_uninstall.exe", "Config.ini", "korvan_uninstall.bat",
                               "notes.txt"};
  for (int i = static_cast<int>(in.Int(0, 4)); i > 0; --i) {
    const std::string name = names[in.Int(0, 4)];
    facts.entries.push_back({std::wstring(name.begin(), name.end()), in.Bool()});
  }
  facts.guardedFolders = guarded;

  const bool isGuarded = uninstall::IsGuardedFolder(facts.folder, guarded);
  // Nothing guarded is ever emptied or installed into.
  if (isGuarded) {
    FUZZ_CHECK(!uninstall::IsDeletableInstallation(facts));
    FUZZ_CHECK(!uninstall::IsUsableInstallTarget(facts));
  }
  // A guarded folder and every full path above it are refused themselves.
  for (const auto& g : guarded) {
    // Walks up from the guarded written form one component at a time, as in "C:\a\b", then "C:\a",
    // then "C:", checking each with an empty resolved form.
    std::wstring above = Trimmed(g.written);
    while (!above.empty()) {
      FUZZ_CHECK(uninstall::IsGuardedFolder({above, L""}, guarded));
      const auto cut = above.find_last_of(L"\\/");
      if (cut == std::wstring::npos) break;
      above = Trimmed(above.substr(0, cut));
    }
  }
  // With nothing guarded, the folder is compared with itself, so the symmetry check still runs.
  FUZZ_CHECK(uninstall::IsSameFolder(facts.folder, guarded.empty() ? facts.folder : guarded[0]) ==
             uninstall::IsSameFolder(guarded.empty() ? facts.folder : guarded[0], facts.folder));

  // The target is the chosen folder itself, or the game's folder right inside it.
  const std::wstring chosen = facts.folder.written;
  FUZZ_CHECK(uninstall::InstallTargetFor(chosen, true) == Trimmed(chosen));
  const std::wstring target = uninstall::InstallTargetFor(chosen, false);
  // The title match ignores case, so a chosen folder that already ends in the title may be the
  // target itself.
  FUZZ_CHECK(EndsWithTitle(target));
  FUZZ_CHECK(target == Trimmed(chosen) || target == Trimmed(chosen) + L"\\Valdris3");
  return 0;
}
