/*
 * Runs the installer silently in scratch folders under the SetupTest fixture, then checks what it
 * left in the files, in Config.ini, under the uninstall registry key and in the desktop and
 * Start-menu shortcuts. The fixed tests cover a fresh install, then reinstalls over an earlier
 * one, including one refused while a client window is open and one whose uninstaller file is held
 * open. Two parameterized suites take tables of cases: which target folders the installer may use,
 * and which /D requests must end with exit code 2 and make nothing. The exit codes checked are 0
 * for success, 2 for a refused request, 3 for a running client and 4 for a program that cannot be
 * replaced.
 */
#include <windows.h>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <filesystem>
#include <ostream>
#include <string>

#include "IniFile.h"
#include "RegistryValues.h"
#include "ScopedUserRegistry.h"
#include "SetupFixture.h"
#include "ShellLink.h"
#include "HostLink.h"
#include "Win32Owners.h"

namespace installertest {
namespace {

using ::testing::ElementsAre;
using ::testing::UnorderedElementsAre;
namespace fs = std::filesystem;

// Any file-system error, such as a path that cannot be read, counts as absent.
bool Exists(const std::wstring& path) {
  std::error_code ignored;
  return fs::exists(path, ignored);
}

// Lists the names one level deep; a missing or unreadable folder leaves the error code set and
// yields an empty list rather than throwing.
std::vector<std::wstring> Entries(const std::wstring& folder) {
  std::vector<std::wstring> names;
  std::error_code ignored;
  for (const auto& entry : fs::directory_iterator(folder, ignored)) {
    names.push_back(entry.path().filename().wstring());
  }
  return names;
}

class FreshInstall : public SetupTest {};

// The two clock readings bracket the install so the recorded InstallTime can be checked against
// them.
TEST_F(FreshInstall, DefaultFolderHoldsBothProgramsAndOnlyTheInstallKeysOfConfigIni) {
  const auto before = UnixTimeNow();
  ASSERT_EQ(InstallSilently(), 0u);
  const auto after = UnixTimeNow();

  const std::wstring folder = DefaultInstallFolder();
  // The unordered match fails on any extra file as well as on a missing one.
  EXPECT_THAT(Entries(folder), UnorderedElementsAre(L"vd.exe", L"vd_uninstall.exe", L"Config.ini"));
  // Swapped or stale programs would pass an existence check.
  EXPECT_EQ(ReadFileBytes(folder + L"\\vd.exe"), ReadFileBytes(BuildPath(L"client\\vd.exe")));
  EXPECT_EQ(ReadFileBytes(folder + L"\\vd_uninstall.exe"),
            ReadFileBytes(BuildPath(L"uninstaller\\vd_uninstall.exe")));

  const std::wstring ini = folder + L"\\Config.ini";
  EXPECT_THAT(ReadIniSections(ini), UnorderedElementsAre(L"Common", L"Install"));
  EXPECT_THAT(ReadIniKeys(ini, L"Common"), UnorderedElementsAre(L"UID", L"ADV"));
  EXPECT_EQ(ReadIniValue(ini, L"Common", L"UID"), std::wstring(VD_TEST_CHANNEL_UID));
  EXPECT_EQ(ReadIniValue(ini, L"Common", L"ADV"), std::wstring(VD_TEST_CHANNEL_ADV));
  // InstallTime must be the only key in Install, so nothing else is written there on a first
  // install.
  EXPECT_THAT(ReadIniKeys(ini, L"Install"), ElementsAre(L"InstallTime"));
  // Unix seconds: digits only, since the client puts the text into its URL unencoded.
  const std::wstring installTime = ReadIniValue(ini, L"Install", L"InstallTime").value_or(L"");
  ASSERT_FALSE(installTime.empty());
  // A value that is not all digits is printed with the failure, and stoull below sees only digits.
  ASSERT_EQ(installTime.find_first_not_of(L"0123456789"), std::wstring::npos) << installTime;
  const auto seconds = std::stoull(installTime);
  EXPECT_GE(seconds, before);
  EXPECT_LE(seconds, after);
}

TEST_F(FreshInstall, UninstallEntryDescribesTheInstallation) {
  // The path has non-ASCII characters and a space, testing wide-character paths and the quoting of
  // UninstallString.
  const std::wstring folder = Scratch(L"游戏 目录\\Valdris3");
  ASSERT_EQ(InstallSilently(folder), 0u);

  struct Expected {
    const wchar_t* name;
    std::wstring value;
  };
  const Expected strings[] = {
      {L"DisplayName", L"Valdris3"},
      {L"DisplayIcon", folder + L"\\vd.exe,0"},
      {L"UninstallString", L"\"" + folder + L"\\vd_uninstall.exe\""},
      {L"InstallLocation", folder},
      {L"Publisher", L"Korvan"},
      {L"DisplayVersion", L"1.16"},
  };
  for (const auto& e : strings) {
    EXPECT_EQ(ReadRegistryString(HKEY_CURRENT_USER, kUninstallKey, e.name), e.value) << e.name;
  }
  EXPECT_EQ(ReadRegistryDword(HKEY_CURRENT_USER, kUninstallKey, L"NoModify"), 1u);
  EXPECT_EQ(ReadRegistryDword(HKEY_CURRENT_USER, kUninstallKey, L"NoRepair"), 1u);
  // EstimatedSize is in KiB and may run up to 4 above the programs' size, e.g. 2,050,000 bytes
  // give 2001 and allow 2001 to 2005.
  const auto programBytes =
      fs::file_size(folder + L"\\vd.exe") + fs::file_size(folder + L"\\vd_uninstall.exe");
  const auto size = ReadRegistryDword(HKEY_CURRENT_USER, kUninstallKey, L"EstimatedSize");
  ASSERT_TRUE(size.has_value());
  EXPECT_GE(*size, programBytes / 1024);
  EXPECT_LE(*size, programBytes / 1024 + 4);

  // The uninstaller deletes the key with RegDeleteKey, which fails on a key with subkeys.
  HKEY key = nullptr;
  ASSERT_EQ(RegOpenKeyExW(HKEY_CURRENT_USER, kUninstallKey, 0, KEY_READ, &key), ERROR_SUCCESS);
  // Starts at 1 so that a failed query leaves a nonzero count and the check fails.
  DWORD subkeys = 1;
  RegQueryInfoKeyW(key, nullptr, nullptr, nullptr, &subkeys, nullptr, nullptr, nullptr, nullptr,
                   nullptr, nullptr, nullptr);
  RegCloseKey(key);
  EXPECT_EQ(subkeys, 0u);
}

TEST_F(FreshInstall, ShortcutsStartTheProgramsInTheirFolder) {
  const std::wstring folder = Scratch(L"游戏 目录\\Valdris3");
  ASSERT_EQ(InstallSilently(folder), 0u);

  const std::wstring grouped = StartMenuGroup() + L"\\Valdris3";
  struct Expected {
    std::wstring link;
    std::wstring target;
  };
  const Expected links[] = {
      {desktop_ + L"\\Valdris3.lnk", folder + L"\\vd.exe"},
      {grouped + L"\\Valdris3.lnk", folder + L"\\vd.exe"},
      {grouped + L"\\卸载Valdris3.lnk", folder + L"\\vd_uninstall.exe"},
  };
  for (const auto& e : links) {
    const auto info = ReadShellLink(e.link);
    // The link path is printed as UTF-8 so a failure names it readably.
    ASSERT_TRUE(info.has_value()) << fs::path(e.link).u8string();
    EXPECT_EQ(info->target, e.target);
    EXPECT_EQ(info->workingDirectory, folder);
  }
  // Exactly one desktop shortcut, so no extra link is made there.
  EXPECT_THAT(Entries(desktop_), ElementsAre(L"Valdris3.lnk"));
  EXPECT_THAT(Entries(grouped), UnorderedElementsAre(L"Valdris3.lnk", L"卸载Valdris3.lnk"));
  // One Start-menu entry: the uninstaller also removes a plain Programs\Valdris3,
  // which the installer must not make.
  EXPECT_THAT(Entries(programs_), ElementsAre(L"Korvan游戏"));
  EXPECT_THAT(Entries(StartMenuGroup()), ElementsAre(L"Valdris3"));
}

TEST_F(FreshInstall, ConfigIniKeepsAChineseUserNameTheClientStores) {
  const std::wstring folder = Scratch(L"Valdris3");
  ASSERT_EQ(InstallSilently(folder), 0u);
  const std::wstring ini = folder + L"\\Config.ini";
  // An ANSI profile file turns these into question marks on a system whose
  // code page is not Chinese; a UTF-16 one keeps them.
  EXPECT_EQ(ReadFileBytes(ini).substr(0, 2), "\xFF\xFE");
  ASSERT_TRUE(WriteIniValue(ini, L"Common", L"user_name", L"玩家甲"));
  EXPECT_EQ(ReadIniValue(ini, L"Common", L"user_name"), L"玩家甲");
  // Writing a new key must leave the installer's UID readable.
  EXPECT_EQ(ReadIniValue(ini, L"Common", L"UID"), std::wstring(VD_TEST_CHANNEL_UID));
}

class Reinstall : public SetupTest {};

// The client's values are written and vd.exe is made stale; the uninstall key and the desktop link
// are then removed to show that the reinstall restores them.
TEST_F(Reinstall, UpdatesTheProgramsAndKeepsWhatTheClientWrote) {
  const std::wstring folder = Scratch(L"Valdris3");
  ASSERT_EQ(InstallSilently(folder), 0u);
  const std::wstring ini = folder + L"\\Config.ini";
  ASSERT_TRUE(WriteIniValue(ini, L"GameInfo", L"Version", L"1.16"));
  ASSERT_TRUE(WriteIniValue(ini, L"Common", L"RunCount", L"7"));
  ASSERT_TRUE(WriteIniValue(ini, L"Common", L"user_name", L"玩家 01"));
  // An earlier InstallTime must survive the reinstall rather than be reset to now.
  ASSERT_TRUE(WriteIniValue(ini, L"Install", L"InstallTime", L"1500000000"));
  ASSERT_TRUE(WriteFileBytes(folder + L"\\vd.exe", "an older client"));
  RegDeleteTreeW(HKEY_CURRENT_USER, kUninstallKey);
  fs::remove(desktop_ + L"\\Valdris3.lnk");

  ASSERT_EQ(InstallSilently(folder), 0u);

  EXPECT_EQ(ReadFileBytes(folder + L"\\vd.exe"), ReadFileBytes(BuildPath(L"client\\vd.exe")));
  EXPECT_EQ(ReadIniValue(ini, L"Common", L"RunCount"), L"7");
  EXPECT_EQ(ReadIniValue(ini, L"Common", L"user_name"), L"玩家 01");
  EXPECT_EQ(ReadIniValue(ini, L"GameInfo", L"Version"), L"1.16");
  EXPECT_EQ(ReadIniValue(ini, L"Install", L"InstallTime"), L"1500000000");
  EXPECT_EQ(ReadIniValue(ini, L"Common", L"UID"), std::wstring(VD_TEST_CHANNEL_UID));
  EXPECT_EQ(ReadRegistryString(HKEY_CURRENT_USER, kUninstallKey, L"InstallLocation"), folder);
  EXPECT_TRUE(Exists(desktop_ + L"\\Valdris3.lnk"));
}

TEST_F(Reinstall, WithoutAFolderGoesToTheEarlierInstallation) {
  const std::wstring folder = Scratch(L"elsewhere\\Valdris3");
  ASSERT_EQ(InstallSilently(folder), 0u);
  // Without a folder the second install must reuse the first one's folder; it neither nests a game
  // folder there nor creates the default folder.
  ASSERT_EQ(InstallSilently(), 0u);
  EXPECT_TRUE(Exists(folder + L"\\vd.exe"));
  EXPECT_FALSE(Exists(folder + L"\\Valdris3"));
  EXPECT_FALSE(Exists(DefaultInstallFolder()));
}

// An installation an earlier installer made in a folder of another name is
// updated where it is, not nested.
TEST_F(Reinstall, AnEarlierInstallationInAFolderOfAnotherNameStaysWhereItIs) {
  // Three placeholder files named like the programs and settings make this folder look like an
  // earlier installation.
  const std::wstring folder = Scratch(L"elsewhere");
  fs::create_directories(folder);
  for (const wchar_t* name : {L"vd.exe", L"vd_uninstall.exe", L"Config.ini"}) {
    ASSERT_TRUE(WriteFileBytes(folder + L"\\" + name, "older"));
  }
  ASSERT_EQ(InstallSilently(folder), 0u);
  EXPECT_EQ(ReadFileBytes(folder + L"\\vd.exe"), ReadFileBytes(BuildPath(L"client\\vd.exe")));
  EXPECT_EQ(ReadRegistryString(HKEY_CURRENT_USER, kUninstallKey, L"InstallLocation"), folder);
  EXPECT_FALSE(Exists(folder + L"\\Valdris3"));
}

// A window like the client's frame, for as long as the object lives.
class StandInClientWindow {
 public:
  // Registers the class the installer looks for and opens a tiny hidden popup; if either step
  // fails, window_ stays null and Exists reports it.
  StandInClientWindow() {
    WNDCLASSW wc = {};
    wc.lpfnWndProc = DefWindowProcW;
    wc.hInstance = GetModuleHandleW(nullptr);
    wc.lpszClassName = L"valdris";
    RegisterClassW(&wc);
    window_ = CreateWindowExW(0, L"valdris", L"Valdris3", WS_POPUP, 0, 0, 10, 10, nullptr, nullptr,
                              wc.hInstance, nullptr);
  }
  // The window is destroyed before its class is unregistered, because a class cannot be
  // unregistered while a window of it exists.
  ~StandInClientWindow() {
    if (window_) DestroyWindow(window_);
    UnregisterClassW(L"valdris", GetModuleHandleW(nullptr));
  }
  // Copying is deleted, so two owners cannot destroy one window.
  StandInClientWindow(const StandInClientWindow&) = delete;
  StandInClientWindow& operator=(const StandInClientWindow&) = delete;
  [[nodiscard]] bool Exists() const { return window_ != nullptr; }

 private:
  HWND window_ = nullptr;
};

TEST_F(Reinstall, WaitsForARunningClientAndInSilentModeEndsWithAnError) {
  const std::wstring folder = Scratch(L"Valdris3");
  ASSERT_EQ(InstallSilently(folder), 0u);
  ASSERT_TRUE(WriteFileBytes(folder + L"\\vd.exe", "the running client"));
  StandInClientWindow client;
  ASSERT_TRUE(client.Exists());
  // With the window open, the silent install gives up with code 3 and leaves the running client's
  // file untouched.
  EXPECT_EQ(InstallSilently(folder), 3u);
  EXPECT_EQ(ReadFileBytes(folder + L"\\vd.exe"), "the running client");
}

TEST_F(Reinstall, EndsWithAnErrorWhenAProgramCannotBeReplaced) {
  const std::wstring folder = Scratch(L"Valdris3");
  ASSERT_EQ(InstallSilently(folder), 0u);
  ASSERT_TRUE(WriteFileBytes(folder + L"\\vd_uninstall.exe", "an older uninstaller"));
  // A share mode of 0 denies all sharing, so the installer cannot replace the file while the
  // handle is open; UniqueFile closes it at the end of the test.
  UniqueFile held(CreateFileW((folder + L"\\vd_uninstall.exe").c_str(), GENERIC_READ, 0, nullptr,
                              OPEN_EXISTING, 0, nullptr));
  ASSERT_TRUE(held);
  EXPECT_EQ(InstallSilently(folder), 4u);
}

// The uninstaller deletes everything in its folder, so the installer must
// not move into a folder that holds somebody else's files.
struct FolderCase {
  // Names the case in test names and in failure output.
  const char* name;
  std::vector<std::wstring> files;    // made before the install
  std::vector<std::wstring> folders;  // likewise
  // Whether the installer must use the folder (true) or refuse it and leave it as found (false).
  bool accepted;
};

// Lets gtest print a case by its name instead of its raw bytes.
void PrintTo(const FolderCase& c, std::ostream* os) { *os << c.name; }

class TargetFolder : public SetupTest, public ::testing::WithParamInterface<FolderCase> {};

TEST_P(TargetFolder, IsUsedOnlyWhenItHoldsNothingButAnEarlierInstallation) {
  const FolderCase& c = GetParam();
  // Named like the game: the installer puts no folder of that name inside.
  const std::wstring folder = Scratch(L"Valdris3");
  // The folder is made only when a case has content, so Missing gets none; Empty's single ""
  // folder creates the folder itself, with nothing in it.
  if (!c.files.empty() || !c.folders.empty()) fs::create_directories(folder);
  for (const auto& f : c.folders) fs::create_directories(folder + L"\\" + f);
  for (const auto& f : c.files) ASSERT_TRUE(WriteFileBytes(folder + L"\\" + f, "kept"));

  const auto code = InstallSilently(folder);
  ASSERT_TRUE(code.has_value());
  if (c.accepted) {
    EXPECT_EQ(*code, 0u);
    EXPECT_TRUE(Exists(folder + L"\\vd_uninstall.exe"));
    EXPECT_TRUE(RegistryKeyExists(HKEY_CURRENT_USER, kUninstallKey));
    return;
  }
  // On refusal every prepared file keeps its content, the folder holds exactly what was prepared,
  // and no uninstall key or shortcuts exist.
  EXPECT_NE(*code, 0u);
  for (const auto& f : c.files) {
    EXPECT_EQ(ReadFileBytes(folder + L"\\" + f), "kept") << fs::path(f).u8string();
  }
  if (fs::is_directory(folder)) {
    EXPECT_EQ(Entries(folder).size(), c.files.size() + c.folders.size());
  }
  EXPECT_FALSE(RegistryKeyExists(HKEY_CURRENT_USER, kUninstallKey));
  EXPECT_TRUE(Entries(desktop_).empty());
  EXPECT_TRUE(Entries(programs_).empty());
}

// Accepted folders are missing, empty, or hold only installer files (the uninstaller with its
// batch file, or the three installed files, with or without KeptReports.dat); any other file, any
// subfolder, or settings without programs is refused.
const FolderCase kFolderCases[] = {
    {"Missing", {}, {}, true},
    {"Empty", {}, {L""}, true},
    {"EarlierInstallation", {L"vd.exe", L"vd_uninstall.exe", L"Config.ini"}, {}, true},
    {"InterruptedUninstall", {L"vd_uninstall.exe", L"korvan_uninstall.bat"}, {}, true},
    {"EarlierInstallationWithKeptReports",
     {L"vd.exe", L"vd_uninstall.exe", L"Config.ini", L"KeptReports.dat"},
     {},
     true},
    {"ForeignFile", {L"notes.txt"}, {}, false},
    {"EarlierInstallationWithForeignFile", {L"vd.exe", L"Config.ini", L"save.dat"}, {}, false},
    {"Subfolder", {L"vd.exe"}, {L"photos"}, false},
    {"SettingsWithoutPrograms", {L"Config.ini"}, {}, false},
};

// Each case's name becomes its test-name suffix, so names must stay letters, digits and
// underscores and be unique.
INSTANTIATE_TEST_SUITE_P(Cases, TargetFolder, ::testing::ValuesIn(kFolderCases),
                         [](const auto& test) { return std::string(test.param.name); });

// Requests the installer would otherwise quietly replace by its default
// folder, and folders the uninstaller would refuse to empty.
struct RequestCase {
  const char* name;
  // Builds the text after /S from the scratch root.
  std::wstring (*argument)(const std::wstring& scratch);  // what follows /S
};

void PrintTo(const RequestCase& c, std::ostream* os) { *os << c.name; }

class RefusedRequest : public SetupTest, public ::testing::WithParamInterface<RequestCase> {};

TEST_P(RefusedRequest, EndsWithAnErrorAndMakesNothing) {
  // The user's documents in a folder named like the game, empty.
  const std::wstring documents = Scratch(L"Valdris3");
  fs::create_directories(documents);
  ScopedUserRegistry registry;
  // The documents folder is redirected to an empty scratch folder named like the game, which the
  // installer must not take.
  ASSERT_TRUE(PointDocumentsAt(registry, documents));
  ASSERT_TRUE(WriteFileBytes(Scratch(L"file"), "kept"));
  // A link to the scratch folder, as a junction would be.
  const std::string alias = testsupport::HostPathOf(Scratch(L"alias"));
  ASSERT_TRUE(
      testsupport::MakeHostLink(testsupport::HostPathOf(Scratch(L"")), alias, Scratch(L"alias")));

  const auto code = RunInstaller(L"/S " + GetParam().argument(Scratch(L"")));
  // The link is removed before the assertions, so a missing exit code still leaves nothing behind.
  EXPECT_TRUE(testsupport::RemoveHostLink(alias, Scratch(L"alias")));
  ASSERT_TRUE(code.has_value());
  EXPECT_EQ(*code, 2u);
  EXPECT_FALSE(RegistryKeyExists(HKEY_CURRENT_USER, kUninstallKey));
  EXPECT_FALSE(Exists(DefaultInstallFolder()));
  EXPECT_TRUE(Entries(documents).empty());
  EXPECT_EQ(ReadFileBytes(Scratch(L"file")), "kept");
  EXPECT_TRUE(Entries(desktop_).empty());
}

// Each request must fail: a file path, a drive root, a /D inside quotes, and the empty documents
// folder directly or through the alias.
const RequestCase kRequestCases[] = {
    {"PathIsAFile", [](const std::wstring& s) { return L"/D=" + s + L"file"; }},
    {"DriveRoot", [](const std::wstring&) { return std::wstring(L"/D=C:\\"); }},
    {"QuotedFolder", [](const std::wstring& s) { return L"\"/D=" + s + L"new folder\""; }},
    {"EmptyDocumentsFolder", [](const std::wstring& s) { return L"/D=" + s + L"Valdris3"; }},
    {"DocumentsFolderThroughALink",
     [](const std::wstring& s) { return L"/D=" + s + L"alias\\Valdris3"; }},
};

INSTANTIATE_TEST_SUITE_P(Cases, RefusedRequest, ::testing::ValuesIn(kRequestCases),
                         [](const auto& test) { return std::string(test.param.name); });

TEST_F(SetupTest, AcceptsAFolderInsideTheDocuments) {
  const std::wstring documents = Scratch(L"documents");
  fs::create_directories(documents);
  ScopedUserRegistry registry;
  ASSERT_TRUE(PointDocumentsAt(registry, documents));
  // A folder named like the game inside the documents is used as it is, not nested again.
  EXPECT_EQ(InstallSilently(documents + L"\\Valdris3"), 0u);
  EXPECT_TRUE(Exists(documents + L"\\Valdris3\\vd.exe"));
}

// The chosen folder is the user's (the documents, an empty games folder, one
// with files): the game gets a folder of its own name inside it.
TEST_F(SetupTest, InstallsIntoAFolderOfTheGamesNameInsideTheChosenOne) {
  const std::wstring documents = Scratch(L"documents");
  fs::create_directories(documents);
  ScopedUserRegistry registry;
  ASSERT_TRUE(PointDocumentsAt(registry, documents));
  const std::wstring withFiles = Scratch(L"with files");
  fs::create_directories(withFiles);
  ASSERT_TRUE(WriteFileBytes(withFiles + L"\\notes.txt", "kept"));
  // Four choices: the documents folder itself, an empty games folder, a folder with files given
  // with a trailing backslash, and a folder not yet made.
  for (const std::wstring& chosen :
       {documents, Scratch(L"games"), withFiles + L"\\", Scratch(L"new")}) {
    SCOPED_TRACE(fs::path(chosen).u8string());
    // Made on every pass, so the games folder exists before its own pass.
    fs::create_directories(Scratch(L"games"));
    ASSERT_EQ(InstallSilently(chosen), 0u);
    std::wstring parent = chosen;
    // Drops a trailing backslash so the expected paths match, e.g. "with files\" becomes "with
    // files".
    if (parent.back() == L'\\') parent.pop_back();
    EXPECT_TRUE(Exists(parent + L"\\Valdris3\\vd.exe"));
    EXPECT_FALSE(Exists(parent + L"\\vd.exe"));
    EXPECT_EQ(ReadRegistryString(HKEY_CURRENT_USER, kUninstallKey, L"InstallLocation"),
              parent + L"\\Valdris3");
    // Removing the key lets each pass start without a registered earlier installation.
    RegDeleteTreeW(HKEY_CURRENT_USER, kUninstallKey);
  }
  // Nesting the game left the user's file in the chosen folder untouched.
  EXPECT_EQ(ReadFileBytes(withFiles + L"\\notes.txt"), "kept");
}

}  // namespace
}  // namespace installertest
