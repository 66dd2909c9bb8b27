#include <winsock2.h>
#include <windows.h>

#include <shlobj.h>
#include <tlhelp32.h>

#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include "ChildInterpreters.h"
#include "IniFile.h"
#include "ProcessRunner.h"
#include "RegistryValues.h"
#include "ScopedUserRegistry.h"
#include "SetupFixture.h"
#include "ShellLink.h"
#include "Snapshot.h"
#include "StatsService.h"
#include "Win32Owners.h"

namespace installertest {
namespace {

namespace fs = std::filesystem;
using testsupport::StatsService;
using testsupport::StoredReport;

bool Exists(const std::wstring& path) {
  std::error_code ignored;
  return fs::exists(path, ignored);
}

template <typename Condition>
bool WaitFor(Condition done, int timeoutMs) {
  const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
  while (!done()) {
    if (std::chrono::steady_clock::now() >= end) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
  }
  return true;
}

std::vector<StoredReport> WithAction(const StatsService& service, const std::string& action) {
  std::vector<StoredReport> found;
  for (const auto& r : service.Reports()) {
    if (r.action == action) found.push_back(r);
  }
  return found;
}

// A stored report's field as the form carried it.
std::string FieldOf(const StoredReport& report, const std::string& key) {
  if (key == "agent_id") return std::to_string(report.agentId);
  if (key == "site_id") return std::to_string(report.siteId);
  if (key == "user_name") return report.userName.value_or("<missing>");
  return "<unknown field " + key + ">";
}

std::string Narrow(const std::wstring& text) { return std::string(text.begin(), text.end()); }

// Starts what a shortcut points at, in its working folder, as the shell would.
HANDLE StartShortcut(const std::wstring& link) {
  const auto info = ReadShellLink(link);
  if (!info) return nullptr;
  std::wstring commandLine = L"\"" + info->target + L"\"";
  STARTUPINFOW si = {};
  si.cb = sizeof(si);
  PROCESS_INFORMATION pi = {};
  if (!CreateProcessW(info->target.c_str(), commandLine.data(), nullptr, nullptr, FALSE, 0, nullptr,
                      info->workingDirectory.c_str(), &si, &pi)) {
    return nullptr;
  }
  CloseHandle(pi.hThread);
  return pi.hProcess;
}

// Wine's command interpreter spins on the zero byte that ends the
// uninstaller's batch file, which Windows reads as a line end. Ends the
// interpreters the uninstaller started (and their console hosts, which would
// keep the test runner's output open) and runs the same lines from a copy
// without that byte, as Windows would.
void FinishSelfDeleteBatch(DWORD uninstallerId, const std::wstring& folder,
                           const std::wstring& copy) {
  testsupport::EndChildInterpreters(uninstallerId);
  const std::wstring batch = folder + L"\\korvan_uninstall.bat";
  if (!Exists(batch)) return;
  std::string lines = ReadFileBytes(batch);
  if (!lines.empty() && lines.back() == '\0') lines.pop_back();
  ASSERT_TRUE(WriteFileBytes(copy, lines));
  EXPECT_EQ(RunAndWait(L"cmd.exe /c \"" + copy + L"\"", 20000), 0u);
}

// The loopback statistics server and a do-nothing browser for the installed
// programs, and the uninstall as a user starts it.
class InstalledPrograms : public SetupTest {
 protected:
  void SetUp() override {
    SetupTest::SetUp();
    // The uninstaller opens its feedback page in the default browser; under
    // Wine that would reach the host's browsers.
    ASSERT_TRUE(browsers_.Set(L"Software\\Wine\\WineBrowser", L"Browsers", REG_SZ, L"true"));
    ASSERT_TRUE(stats_.Start(testsupport::ConfiguredStatsPort()))
        << "statistics service on port " << testsupport::ConfiguredStatsPort();
  }

  // Starts the installed uninstaller from its Start-menu shortcut, continues
  // in its wizard and lets its batch file remove the installation folder.
  void UninstallFromStartMenu(const std::wstring& folder) {
    UniqueKernelHandle uninstaller(
        StartShortcut(StartMenuGroup() + L"\\Valdris3\\卸载Valdris3.lnk"));
    ASSERT_TRUE(uninstaller);
    HWND wizard = nullptr;
    ASSERT_TRUE(WaitFor(
        [&] { return (wizard = FindWindowW(nullptr, L"Valdris3卸载向导")) != nullptr; }, 20000));
    // The continue button's middle; no client runs, so no confirmation follows.
    const LPARAM point = MAKELPARAM(287, 297);
    PostMessageW(wizard, WM_MOUSEMOVE, 0, point);
    PostMessageW(wizard, WM_LBUTTONDOWN, MK_LBUTTON, point);
    PostMessageW(wizard, WM_LBUTTONUP, 0, point);
    ASSERT_EQ(WaitForSingleObject(uninstaller.Get(), 30000), static_cast<DWORD>(WAIT_OBJECT_0));
    // The self-deleting batch file removes the rest after the uninstaller has ended.
    FinishSelfDeleteBatch(GetProcessId(uninstaller.Get()), folder, Scratch(L"run.bat"));
    EXPECT_TRUE(WaitFor([&] { return !Exists(folder); }, 20000));
  }

  ScopedUserRegistry browsers_;
  StatsService stats_;
};

class LifeCycle : public InstalledPrograms {
 protected:
  void SetUp() override {
    InstalledPrograms::SetUp();
    folder_ = Scratch(L"Valdris3");
    ASSERT_EQ(InstallSilently(folder_), 0u);
  }

  std::wstring folder_;
};

TEST_F(LifeCycle, TheInstalledClientReportsItsInstallOnce) {
  UniqueKernelHandle client(StartShortcut(desktop_ + L"\\Valdris3.lnk"));
  ASSERT_TRUE(client);
  // The install report goes out before the client's first window.
  const bool reported = WaitFor([&] { return !WithAction(stats_, "install").empty(); }, 20000);
  const bool framed =
      WaitFor([] { return FindWindowW(L"valdris", L"Valdris3") != nullptr; }, 20000);
  TerminateProcess(client.Get(), 0);
  WaitForSingleObject(client.Get(), 5000);
  ASSERT_TRUE(reported);
  EXPECT_TRUE(framed);

  const auto installs = WithAction(stats_, "install");
  ASSERT_EQ(installs.size(), 1u);
  const std::wstring ini = folder_ + L"\\Config.ini";
  EXPECT_EQ(FieldOf(installs[0], "agent_id"), Narrow(VD_TEST_CHANNEL_UID));
  EXPECT_EQ(FieldOf(installs[0], "site_id"), Narrow(VD_TEST_CHANNEL_ADV));
  EXPECT_EQ(ReadIniValue(ini, L"Common", L"RunCount"), L"1");
  EXPECT_EQ(ReadIniValue(ini, L"Common", L"UID"), std::wstring(VD_TEST_CHANNEL_UID));
}

TEST_F(LifeCycle, TheUninstallerRemovesAllTheInstallerMadeButTheMakersGroup) {
  const std::wstring ini = folder_ + L"\\Config.ini";
  ASSERT_TRUE(WriteIniValue(ini, L"Common", L"user_name", L"player01"));
  ASSERT_NO_FATAL_FAILURE(UninstallFromStartMenu(folder_));

  EXPECT_FALSE(RegistryKeyExists(HKEY_CURRENT_USER, kUninstallKey));
  EXPECT_FALSE(Exists(desktop_ + L"\\Valdris3.lnk"));
  EXPECT_FALSE(Exists(StartMenuGroup() + L"\\Valdris3"));
  EXPECT_TRUE(Exists(StartMenuGroup()));
  const auto uninstalls = WithAction(stats_, "uninstall");
  ASSERT_EQ(uninstalls.size(), 1u);
  EXPECT_EQ(FieldOf(uninstalls[0], "agent_id"), Narrow(VD_TEST_CHANNEL_UID));
  EXPECT_EQ(FieldOf(uninstalls[0], "site_id"), Narrow(VD_TEST_CHANNEL_ADV));
  EXPECT_EQ(FieldOf(uninstalls[0], "user_name"), "player01");
}

// The user's profile but what changes on its own: the temporary folder (the
// tests' desktop and Start menu are compared by themselves) and WinINet's
// caches, which the statistics reports touch. Wine's links to the host's
// home folder are listed, not entered.
std::set<std::wstring> UserFolderTree() {
  wchar_t profile[MAX_PATH] = {}, temp[MAX_PATH] = {};
  SHGetFolderPathW(nullptr, CSIDL_PROFILE, nullptr, SHGFP_TYPE_CURRENT, profile);
  GetTempPathW(MAX_PATH, temp);
  std::wstring tempFolder = temp;
  if (!tempFolder.empty() && tempFolder.back() == L'\\') tempFolder.pop_back();
  std::set<std::wstring> skip = {L"\\AppData\\Local\\Microsoft\\Windows\\INetCache",
                                 L"\\AppData\\Local\\Microsoft\\Windows\\INetCookies",
                                 L"\\AppData\\Local\\Microsoft\\Windows\\History"};
  const std::wstring root = profile;
  if (tempFolder.size() > root.size() &&
      _wcsnicmp(tempFolder.c_str(), root.c_str(), root.size()) == 0) {
    skip.insert(tempFolder.substr(root.size()));
  }
  return ListFileTree(root, skip);
}

// HKEY_CURRENT_USER but what Wine changes on its own: the cache of the shell
// folders that any program asks for, and the session's parameters.
std::set<std::wstring> UserRegistry() {
  return ListRegistryTree(HKEY_CURRENT_USER,
                          {L"Software\\Microsoft\\Windows\\CurrentVersion\\Explorer\\Shell Folders",
                           L"Software\\Wine\\Temporary System Parameters"});
}

class RoundTrip : public InstalledPrograms {};

// The default installation, uninstalled: the file system and the registry
// are as before, but for the maker's Start-menu group, which stays, and the
// uninstaller's own compatibility marker, which tells the system that it
// ran to its end and stays with it.
TEST_F(RoundTrip, TheUninstallerRemovesExactlyWhatTheInstallerMade) {
  const wchar_t compatibility[] =
      L"Software\\Microsoft\\Windows NT\\CurrentVersion\\AppCompatFlags\\Compatibility "
      L"Assistant\\Persisted";
  // As on Windows, where the key is there; the marker goes into it only then.
  HKEY key = nullptr;
  ASSERT_EQ(RegCreateKeyExW(HKEY_CURRENT_USER, compatibility, 0, nullptr, 0, KEY_ALL_ACCESS,
                            nullptr, &key, nullptr),
            ERROR_SUCCESS);
  RegCloseKey(key);
  const auto filesBefore = UserFolderTree();
  const auto menuBefore = ListFileTree(programs_);
  const auto desktopBefore = ListFileTree(desktop_);
  const auto registryBefore = UserRegistry();

  ASSERT_EQ(InstallSilently(), 0u);
  const std::wstring folder = DefaultInstallFolder();
  ASSERT_TRUE(Exists(folder + L"\\vd_uninstall.exe"));
  const auto filesInstalled = UserFolderTree();
  const auto registryInstalled = UserRegistry();
  std::printf("the installer made in the profile:\n%s",
              OnlyIn(filesInstalled, filesBefore).c_str());
  std::printf("and in HKCU:\n%s", OnlyIn(registryInstalled, registryBefore).c_str());
  std::printf("and on the desktop and in the Start menu:\n%s%s",
              OnlyIn(ListFileTree(desktop_), desktopBefore).c_str(),
              OnlyIn(ListFileTree(programs_), menuBefore).c_str());

  ASSERT_NO_FATAL_FAILURE(UninstallFromStartMenu(folder));

  const auto filesAfter = UserFolderTree();
  const auto registryAfter = UserRegistry();
  EXPECT_TRUE(filesAfter == filesBefore) << "left behind:\n"
                                         << OnlyIn(filesAfter, filesBefore) << "removed:\n"
                                         << OnlyIn(filesBefore, filesAfter);
  const std::wstring marker = folder + L"\\vd_uninstall.exe";
  auto registryExpected = registryBefore;
  registryExpected.insert(std::wstring(compatibility) + L" : " + marker + L" (4) 01000000");
  EXPECT_TRUE(registryAfter == registryExpected)
      << "left behind:\n"
      << OnlyIn(registryAfter, registryExpected) << "removed:\n"
      << OnlyIn(registryExpected, registryAfter);
  RegDeleteKeyValueW(HKEY_CURRENT_USER, compatibility, marker.c_str());
  EXPECT_TRUE(ListFileTree(desktop_) == desktopBefore)
      << OnlyIn(ListFileTree(desktop_), desktopBefore);
  auto menuExpected = menuBefore;
  menuExpected.insert(L"\\Korvan游戏");
  const auto menuAfter = ListFileTree(programs_);
  EXPECT_TRUE(menuAfter == menuExpected) << "left behind:\n"
                                         << OnlyIn(menuAfter, menuExpected) << "removed:\n"
                                         << OnlyIn(menuExpected, menuAfter);
}

// Installing into a folder of the user's puts the game into a folder of its
// own inside it; uninstalling leaves the user's folder and what lies beside.
TEST_F(RoundTrip, AnEmptyUserFolderGetsAGamesFolderAndKeepsWhatTheUserPutBeside) {
  const std::wstring games = Scratch(L"games");
  fs::create_directories(games);
  ASSERT_EQ(InstallSilently(games), 0u);
  const std::wstring folder = games + L"\\Valdris3";
  EXPECT_TRUE(Exists(folder + L"\\vd.exe"));
  EXPECT_EQ(ReadRegistryString(HKEY_CURRENT_USER, kUninstallKey, L"InstallLocation"), folder);
  ASSERT_TRUE(WriteFileBytes(games + L"\\notes.txt", "the user's"));
  fs::create_directories(games + L"\\saves");
  ASSERT_TRUE(WriteFileBytes(games + L"\\saves\\slot1.dat", "the user's"));

  ASSERT_NO_FATAL_FAILURE(UninstallFromStartMenu(folder));

  EXPECT_FALSE(Exists(folder));
  EXPECT_EQ(ReadFileBytes(games + L"\\notes.txt"), "the user's");
  EXPECT_EQ(ReadFileBytes(games + L"\\saves\\slot1.dat"), "the user's");
  EXPECT_FALSE(RegistryKeyExists(HKEY_CURRENT_USER, kUninstallKey));
}

}  // namespace
}  // namespace installertest
