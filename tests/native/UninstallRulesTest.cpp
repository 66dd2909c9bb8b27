/*
 * Checks the uninstaller's and installer's pure rules. These cover the text and path of the batch
 * file that deletes the install folder, folder-of-module and bounded path joining, settings
 * integers, the version test for taskbar unpin, which folders are guarded, what content makes a
 * folder a deletable installation or a usable install target, where the installer puts the game,
 * and how tree entries are handled during removal. Folder tests share kGuarded, the known folders
 * with their resolved forms. They describe each folder as FolderFacts: its written and resolved
 * path, whether it exists, its entries and the guarded list.
 */
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <string>

#include "BatchText.h"
#include "InstallFolderRules.h"
#include "PathRules.h"
#include "ProfileInt.h"
#include "TreeEntry.h"

namespace {

using namespace uninstall;

TEST(SelfDeleteBatch, TextIsFiveLinesEndingInAZeroByte) {
  struct Case {
    const char* folder;
    std::string expected;
  } cases[] = {
      {"C:\\Games\\Valdris3", std::string("@echo off\r\nchoice /t 3 /d y /n > nul\r\n@echo off\r\n"
                                          "DEL /F /A /Q \\\\?\\\"C:\\Games\\Valdris3\"\r\n"
                                          "RD /S /Q \\\\?\\\"C:\\Games\\Valdris3\"") +
                                  std::string(1, '\0')},
      {"D:\\100%\\game", std::string("@echo off\r\nchoice /t 3 /d y /n > nul\r\n@echo off\r\n"
                                     "DEL /F /A /Q \\\\?\\\"D:\\100%%\\game\"\r\n"
                                     "RD /S /Q \\\\?\\\"D:\\100%%\\game\"") +
                             std::string(1, '\0')},
  };
  for (const auto& c : cases) {
    auto text = BuildSelfDeleteBatchText(c.folder);
    ASSERT_TRUE(text) << c.folder;
    EXPECT_EQ(*text, c.expected) << c.folder;
    EXPECT_EQ(text->back(), '\0');
    // The two bytes before the final zero must not be a line break.
    EXPECT_NE(text->substr(text->size() - 3, 2), "\r\n");
  }
}

// With the second argument true, the last line also runs a plain RD on the parent folder, which
// removes that folder only if it is empty. The line is left off when the parent is a drive root.
TEST(SelfDeleteBatch, TheLastLineAlsoRemovesAnEmptyMakerFolder) {
  const std::string head = "@echo off\r\nchoice /t 3 /d y /n > nul\r\n@echo off\r\n";
  struct Case {
    const char* folder;
    std::string lastLine;
  } cases[] = {
      {"C:\\users\\p\\AppData\\Local\\Korvan\\Valdris3",
       "RD /S /Q \\\\?\\\"C:\\users\\p\\AppData\\Local\\Korvan\\Valdris3\" & "
       "RD \\\\?\\\"C:\\users\\p\\AppData\\Local\\Korvan\""},
      {"C:\\100%\\Valdris3", "RD /S /Q \\\\?\\\"C:\\100%%\\Valdris3\" & RD \\\\?\\\"C:\\100%%\""},
      // Never a drive root.
      {"C:\\Valdris3", "RD /S /Q \\\\?\\\"C:\\Valdris3\""},
  };
  for (const auto& c : cases) {
    const auto text = BuildSelfDeleteBatchText(c.folder, true);
    ASSERT_TRUE(text) << c.folder;
    // The last line starts right after the final CRLF.
    const auto lastLine = text->rfind("\r\n") + 2;
    EXPECT_EQ(text->substr(0, head.size()), head);
    EXPECT_EQ(text->substr(lastLine), c.lastLine + std::string(1, '\0')) << c.folder;
  }
}

// The fixed size comes from an empty folder without its zero byte, and the folder appears twice,
// so the longest folder is (1023 - fixed)/2 bytes and one more byte is refused. 300 '%' become 600
// bytes once doubled. With the parent line the path appears more often, so a folder of the longest
// length ("C:\" + longest-5 + "\b") is refused.
TEST(SelfDeleteBatch, TextThatWouldNotFitIsNotBuilt) {
  // The fixed text plus the folder twice must stay below 1024 bytes.
  const std::size_t fixedBytes = BuildSelfDeleteBatchText("")->size() - 1;
  const std::size_t longest = (1023 - fixedBytes) / 2;
  EXPECT_TRUE(BuildSelfDeleteBatchText(std::string(longest, 'a')));
  EXPECT_FALSE(BuildSelfDeleteBatchText(std::string(longest + 1, 'a')));
  EXPECT_FALSE(BuildSelfDeleteBatchText(std::string(300, '%')));
  EXPECT_FALSE(BuildSelfDeleteBatchText("C:\\" + std::string(longest - 5, 'a') + "\\b", true));
}

// The batch file name is appended after a backslash; a total of 259 characters is accepted and 260
// is refused.
TEST(SelfDeleteBatch, PathFitsTwoHundredSixtyBytesOrIsNotMade) {
  EXPECT_EQ(BatchFilePath("C:\\Games\\Valdris3"), "C:\\Games\\Valdris3\\korvan_uninstall.bat");
  const std::string suffix = "\\korvan_uninstall.bat";
  EXPECT_TRUE(BatchFilePath(std::string(259 - suffix.size(), 'a')));
  EXPECT_FALSE(BatchFilePath(std::string(260 - suffix.size(), 'a')));
}

// Gives the text before the last backslash: "C:" for a file at the drive root, and empty when
// there is no backslash.
TEST(PathRules, FolderOfModulePath) {
  struct Case {
    const wchar_t* module;
    const wchar_t* folder;
  } cases[] = {
      {L"C:\\Games\\Valdris3\\vd_uninstall.exe", L"C:\\Games\\Valdris3"},
      {L"C:\\vd_uninstall.exe", L"C:"},
      {L"vd_uninstall.exe", L""},
  };
  for (const auto& c : cases) EXPECT_EQ(FolderOfModulePath(c.module), c.folder) << c.module;
}

// Joining adds one backslash: 250+1+8=259 fits, 250+1+9=260 does not.
TEST(PathRules, JoinPathIsBoundedToTwoHundredSixtyCharacters) {
  EXPECT_EQ(JoinPath(L"C:\\Games", L"Config.ini"), L"C:\\Games\\Config.ini");
  EXPECT_TRUE(JoinPath(std::wstring(250, L'a'), L"12345678"));
  EXPECT_FALSE(JoinPath(std::wstring(250, L'a'), L"123456789"));
}

// Reads like wtoi: leading spaces and a sign are taken, digits stop at the first other character,
// no digits give 0, and overflow clamps to the int32 limits.
TEST(PathRules, SettingsIntegersReadLikeWtoi) {
  struct Case {
    const wchar_t* text;
    int value;
  } cases[] = {
      {L"12ab", 12},
      {L"7", 7},
      {L"", 0},
      {L"abc", 0},
      {L"  -5x", -5},
      {L"+3", 3},
      {L"0012", 12},
      {L"99999999999", 2147483647},
      {L"-99999999999", -2147483647 - 1},
  };
  for (const auto& c : cases) EXPECT_EQ(ParseProfileInt(c.text), c.value) << c.text;
}

TEST(PathRules, TaskbarUnpinOnlyUpToSixPointOne) {
  struct Case {
    unsigned long major, minor;
    bool unpin;
  } cases[] = {
      {5, 1, true},  {6, 0, true},   {6, 1, true},   {6, 2, false},  {6, 3, false}, {10, 0, false},
      {6, 10, true}, {6, 11, false}, {6, 100, true}, {6, 20, false}, {0, 99, true}, {7, 0, false},
  };
  for (const auto& c : cases)
    EXPECT_EQ(UsesTaskbarUnpin(c.major, c.minor), c.unpin) << c.major << "." << c.minor;
  // The same answers as reading the version text as a decimal number.
  for (unsigned long major = 0; major < 12; ++major) {
    for (unsigned long minor = 0; minor < 1200; ++minor) {
      // Writes the version as text so strtod reads it the way the rule compares it.
      char text[32];
      std::snprintf(text, sizeof text, "%lu.%lu", major, minor);
      ASSERT_EQ(UsesTaskbarUnpin(major, minor), std::strtod(text, nullptr) <= 6.1) << text;
    }
  }
}

// Known folders as Wine and Windows name them; the user folders of the Wine
// profile resolve into the Unix home folder.
const std::vector<PathForms> kGuarded = {
    {L"C:\\users\\root", L"\\\\?\\C:\\users\\root"},
    {L"C:\\users\\root\\Desktop", L"\\\\?\\Z:\\home\\player"},
    {L"C:\\users\\root\\Documents", L"\\\\?\\Z:\\home\\player"},
    {L"C:\\users\\root\\Downloads", L""},
    {L"C:\\users\\root\\AppData\\Roaming", L""},
    {L"C:\\users\\root\\AppData\\Local", L""},
    {L"C:\\users\\root\\AppData\\LocalLow", L""},
    {L"C:\\users\\root\\Pictures", L""},
    {L"C:\\users\\root\\Music", L""},
    {L"C:\\users\\root\\Videos", L""},
    {L"C:\\users\\root\\Saved Games", L""},
    {L"C:\\users\\Public", L""},
    {L"C:\\users\\root\\AppData\\Roaming\\Microsoft\\Windows\\Start Menu", L""},
    {L"C:\\ProgramData", L""},
    {L"C:\\windows", L""},
    {L"C:\\Program Files", L""},
    {L"C:\\Program Files (x86)\\", L""},
    {L"D:\\Redirected\\Music", L"\\\\?\\UNC\\nas\\music"},
};

// Makes plain file entries, none of them folders.
std::vector<FolderEntry> Files(std::initializer_list<const wchar_t*> names) {
  std::vector<FolderEntry> entries;
  for (const wchar_t* name : names) entries.push_back({name, false});
  return entries;
}

// The three files an installation holds.
const std::vector<FolderEntry> kInstallation =
    Files({L"vd.exe", L"vd_uninstall.exe", L"Config.ini"});

// A folder is guarded when either its written or resolved form, compared without case, with either
// slash and an optional trailing separator, matches one of these: a known folder or its resolved
// form, a folder above one of them, a drive or share root, or a path that is not full. ".." is
// resolved first. Prefixes count only by whole components, so C:\Program is not guarded and
// Z:\home\player\X is not guarded either.
TEST(InstallFolder, KnownFoldersAndTheFoldersAboveThemAreGuardedInEitherForm) {
  struct Case {
    const wchar_t* written;
    const wchar_t* resolved;
    bool guarded;
  } cases[] = {
      {L"C:\\Games\\Valdris3", L"", false},
      {L"C:\\Program Files\\Valdris3", L"", false},
      {L"C:\\users\\root\\AppData\\Local\\Korvan\\Valdris3", L"", false},
      {L"C:\\users\\root\\Music\\Valdris3", L"", false},
      // Each known folder itself, in any case and spelling.
      {L"C:\\users\\root\\AppData\\Local", L"", true},
      {L"c:\\USERS\\root\\appdata\\local\\", L"", true},
      {L"C:/users/root/AppData/Roaming", L"", true},
      {L"C:\\users\\root\\AppData\\LocalLow", L"", true},
      {L"C:\\ProgramData", L"", true},
      {L"C:\\users\\root\\Pictures", L"", true},
      {L"C:\\users\\root\\Music", L"", true},
      {L"C:\\users\\root\\Videos", L"", true},
      {L"C:\\users\\root\\Saved Games", L"", true},
      {L"C:\\users\\Public", L"", true},
      {L"C:\\users\\root\\AppData\\Roaming\\Microsoft\\Windows\\Start Menu", L"", true},
      {L"C:\\Program Files (x86)", L"", true},
      {L"\\\\?\\C:\\windows", L"", true},
      // Folders above them.
      {L"C:\\users\\root\\AppData", L"", true},
      {L"C:\\users", L"", true},
      {L"C:\\users\\root\\AppData\\Roaming\\Microsoft", L"", true},
      {L"C:\\Program", L"", false},
      // Reached through a junction or a mapped drive: the resolved form decides.
      {L"C:\\Games\\j\\Documents", L"\\\\?\\C:\\users\\root\\Documents", true},
      {L"Q:\\Valdris3", L"\\\\?\\C:\\users\\root\\AppData", true},
      {L"Q:\\Valdris3", L"\\\\?\\C:\\Games\\Valdris3", false},
      {L"C:\\Games\\music", L"\\\\?\\UNC\\nas\\music", true},
      // The known folder's own resolved form: the Unix home folder and what is above it.
      {L"Z:\\home\\player", L"", true},
      {L"C:\\Games\\home", L"\\\\?\\Z:\\home", true},
      {L"Z:\\home\\player\\Valdris3", L"", false},
      // Drive roots and paths that are no full path, in either form.
      {L"C:\\", L"", true},
      {L"C:", L"", true},
      {L"d:/", L"", true},
      {L"\\\\server\\share", L"", true},
      {L"\\\\server\\share\\", L"", true},
      {L"\\\\?\\C:\\", L"", true},
      {L"\\\\server\\share\\games", L"", false},
      {L"Q:\\Valdris3", L"\\\\?\\C:\\", true},
      {L"C:\\Games\\..\\windows", L"", true},
      {L"", L"", true},
      {L"Valdris3", L"", true},
      {L"Games\\Valdris3", L"", true},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(IsGuardedFolder({c.written, c.resolved}, kGuarded), c.guarded)
        << c.written << L" -> " << c.resolved;
  }
}

// The uninstaller may delete a folder holding the client, whose name is matched without case, even
// with user data beside it, or a folder holding the uninstaller with only installation-made files.
// HoldsOnlyAnInstallation, used by the installer, also refuses user data. A subfolder named like
// the client, settings without a program, and an empty folder qualify for neither. A guarded or
// missing folder is never deletable.
TEST(InstallFolder, AnInstallationIsTheClientOrNothingButWhatAnInstallationMakes) {
  struct Case {
    const char* name;
    std::vector<FolderEntry> entries;
    bool deletable;       // by the uninstaller
    bool earlierInstall;  // by the installer
  } cases[] = {
      {"installation", kInstallation, true, true},
      {"client_with_user_data",
       {{L"vd.exe", false}, {L"data", true}, {L"save.dat", false}},
       true,
       false},
      {"client_alone", Files({L"VD.EXE"}), true, true},
      // What an interrupted uninstall leaves: the uninstaller, settings, its batch file.
      {"uninstaller_settings_batch",
       Files({L"vd_uninstall.exe", L"Config.ini", L"korvan_uninstall.bat"}), true, true},
      {"uninstaller_alone", Files({L"vd_uninstall.exe"}), true, true},
      // The client's reports that could not be sent yet, and the file that replaces them.
      {"with_kept_reports",
       Files({L"vd_uninstall.exe", L"Config.ini", L"KeptReports.dat", L"KeptReports.dat.new"}),
       true, true},
      {"uninstaller_and_foreign_file", Files({L"vd_uninstall.exe", L"notes.txt"}), false, false},
      {"uninstaller_and_subfolder", {{L"vd_uninstall.exe", false}, {L"data", true}}, false, false},
      {"folder_named_like_the_client", {{L"vd.exe", true}, {L"Config.ini", false}}, false, false},
      {"settings_alone", Files({L"Config.ini", L"korvan_uninstall.bat"}), false, false},
      {"empty", {}, false, false},
  };
  for (const auto& c : cases) {
    // A written path with no resolved form, which kGuarded does not cover, so only the entries
    // decide.
    FolderFacts facts{{L"C:\\Games\\Valdris3", L""}, Presence::Folder, c.entries, kGuarded};
    EXPECT_EQ(IsDeletableInstallation(facts), c.deletable) << c.name;
    EXPECT_EQ(HoldsOnlyAnInstallation(c.entries), c.earlierInstall) << c.name;
  }
  FolderFacts guarded{
      {L"C:\\users\\root\\AppData\\Local", L""}, Presence::Folder, kInstallation, kGuarded};
  EXPECT_FALSE(IsDeletableInstallation(guarded));
  FolderFacts missing{{L"C:\\Games\\Valdris3", L""}, Presence::Missing, {}, kGuarded};
  EXPECT_FALSE(IsDeletableInstallation(missing));
}

// The game's folder name is appended unless the chosen folder's last component already matches it
// without case, or the folder already holds an installation. A trailing separator is dropped, a
// drive root gets no doubled separator, and a longer name such as "... old" still gets the folder
// added.
TEST(InstallFolder, TheInstallerAddsTheGamesFolderUnlessTheChosenOneIsIt) {
  struct Case {
    const wchar_t* chosen;
    bool holdsInstallation;
    const wchar_t* target;
  } cases[] = {
      {L"D:\\Games", false, L"D:\\Games\\Valdris3"},
      {L"D:\\Games\\", false, L"D:\\Games\\Valdris3"},
      {L"D:\\Games\\Valdris3", false, L"D:\\Games\\Valdris3"},
      {L"D:\\Games\\valdris3\\", false, L"D:\\Games\\valdris3"},
      {L"D:/Games/Valdris3", false, L"D:/Games/Valdris3"},
      {L"D:\\Games\\Valdris3 old", false, L"D:\\Games\\Valdris3 old\\Valdris3"},
      {L"D:\\Valdris", false, L"D:\\Valdris\\Valdris3"},
      {L"D:\\", false, L"D:\\Valdris3"},
      {L"D:\\elsewhere", true, L"D:\\elsewhere"},
  };
  for (const auto& c : cases)
    EXPECT_EQ(InstallTargetFor(c.chosen, c.holdsInstallation), c.target) << c.chosen;
}

// A target is usable when it is missing, empty, or holds only an installation, is not a file, is
// not guarded in either form, and leaves room for the batch file path: 3+235 characters plus the
// 21-character batch name is 259.
TEST(InstallFolder, TheInstallerUsesOnlyAFolderTheUninstallerCouldEmpty) {
  // With "\\korvan_uninstall.bat" 259 characters: the most a 260-character buffer holds.
  const std::wstring longFolder = L"C:\\" + std::wstring(235, L'a');
  struct Case {
    const char* name;
    std::wstring written;
    std::wstring resolved;
    Presence presence;
    std::vector<FolderEntry> entries;
    bool usable;
  } cases[] = {
      {"missing", L"D:\\Games\\Valdris3", L"", Presence::Missing, {}, true},
      {"empty", L"D:\\Games\\Valdris3", L"", Presence::Folder, {}, true},
      {"earlier_installation", L"D:\\Games\\Valdris3", L"", Presence::Folder, kInstallation, true},
      {"interrupted_uninstall", L"D:\\Games\\Valdris3", L"", Presence::Folder,
       Files({L"vd_uninstall.exe", L"korvan_uninstall.bat"}), true},
      {"foreign_file", L"D:\\Games\\Valdris3", L"", Presence::Folder, Files({L"notes.txt"}), false},
      {"installation_with_foreign_file", L"D:\\Games\\Valdris3", L"", Presence::Folder,
       Files({L"vd.exe", L"Config.ini", L"save.dat"}), false},
      {"settings_without_programs", L"D:\\Games\\Valdris3", L"", Presence::Folder,
       Files({L"Config.ini"}), false},
      {"a_file", L"D:\\Games\\Valdris3", L"", Presence::Other, {}, false},
      {"empty_music_folder", L"C:\\users\\root\\Music", L"", Presence::Folder, {}, false},
      {"empty_local_appdata_through_a_link",
       L"D:\\link\\Valdris3",
       L"\\\\?\\C:\\users\\root\\AppData\\Local",
       Presence::Folder,
       {},
       false},
      {"drive_root", L"D:\\", L"", Presence::Folder, {}, false},
      {"longest_path", longFolder, L"", Presence::Missing, {}, true},
      {"too_long_for_the_batch_file", longFolder + L"b", L"", Presence::Missing, {}, false},
  };
  for (const auto& c : cases) {
    FolderFacts facts{{c.written, c.resolved}, c.presence, c.entries, kGuarded};
    EXPECT_EQ(IsUsableInstallTarget(facts), c.usable) << c.name;
  }
}

// Folders match without case, ignoring a trailing separator, through either form. Two empty paths
// do not match.
TEST(InstallFolder, SameFolderInEitherForm) {
  EXPECT_TRUE(IsSameFolder({L"C:\\users\\root\\AppData\\Local\\Korvan", L""},
                           {L"c:\\Users\\Root\\AppData\\Local\\korvan\\", L""}));
  EXPECT_TRUE(IsSameFolder({L"Q:\\Korvan", L"\\\\?\\C:\\users\\root\\AppData\\Local\\Korvan"},
                           {L"C:\\users\\root\\AppData\\Local\\Korvan", L""}));
  EXPECT_FALSE(
      IsSameFolder({L"C:\\Games", L""}, {L"C:\\users\\root\\AppData\\Local\\Korvan", L""}));
  EXPECT_FALSE(IsSameFolder({L"", L""}, {L"", L""}));
}

TEST(InstallFolder, AResolvedPathIsWithinTheTreeOnlyAtOrBelowItsRoot) {
  struct Case {
    const wchar_t* path;
    const wchar_t* folder;
    bool within;
  } cases[] = {
      {L"\\\\?\\C:\\Games\\Valdris3\\data\\a.dat", L"\\\\?\\C:\\Games\\Valdris3", true},
      {L"\\\\?\\C:\\Games\\Valdris3", L"\\\\?\\C:\\Games\\Valdris3\\", true},
      {L"c:\\games\\VALDRIS3\\x", L"\\\\?\\C:\\Games\\Valdris3", true},
      {L"\\\\?\\C:\\Games\\Valdris3 other\\a.dat", L"\\\\?\\C:\\Games\\Valdris3", false},
      {L"\\\\?\\C:\\Games", L"\\\\?\\C:\\Games\\Valdris3", false},
      {L"\\\\?\\Z:\\tmp\\outside\\keep.dat", L"\\\\?\\C:\\Games\\Valdris3", false},
      {L"\\\\?\\UNC\\server\\share\\games\\a", L"\\\\server\\share\\games", true},
      {L"\\\\?\\C:\\Games\\Valdris3\\a", L"", false},
  };
  for (const auto& c : cases)
    EXPECT_EQ(IsWithinFolder(c.path, c.folder), c.within) << c.path << L" in " << c.folder;
}

// "." and ".." are skipped. A directory is descended whatever its other attributes, but a
// directory that is also a reparse point is removed as a link without entering it. Anything else,
// including a file reparse point or a name like "...", is deleted as a file.
TEST(TreeEntry, LinksAreRemovedNotFollowed) {
  struct Case {
    const wchar_t* name;
    std::uint32_t attributes;
    EntryAction action;
  } cases[] = {
      {L".", kAttributeDirectory, EntryAction::Skip},
      {L"..", kAttributeDirectory, EntryAction::Skip},
      {L"data", kAttributeDirectory, EntryAction::Descend},
      {L"data", kAttributeDirectory | 0x1 | 0x2 | 0x20, EntryAction::Descend},
      {L"junction", kAttributeDirectory | kAttributeReparsePoint, EntryAction::RemoveLink},
      {L"vd.exe", 0x20, EntryAction::DeleteFile},
      {L"readonly.dat", 0x1, EntryAction::DeleteFile},
      {L"filelink", kAttributeReparsePoint, EntryAction::DeleteFile},
      {L"...", 0x20, EntryAction::DeleteFile},
  };
  for (const auto& c : cases) EXPECT_EQ(ClassifyEntry(c.name, c.attributes), c.action) << c.name;
}

}  // namespace
