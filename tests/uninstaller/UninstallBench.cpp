// Figures for bench/run, never run by ./test (disabled; the bench asks for it):
// Continue to the finish message (the wizard window gone) and to the end of
// the process, on an installation of 1000 files in 50 folders.
#include <gtest/gtest.h>
#include <winsock2.h>
#include <windows.h>

#include <chrono>
#include <cstdio>
#include <memory>
#include <string>

#include "InstalledGame.h"
#include "PrefixFixtures.h"
#include "ScopedRegistryString.h"
#include "StatsServer.h"
#include "UninstallerProcess.h"

namespace {

// 50 folders of 20 files each gives the 1000 files, at 4096 bytes per file, 4,096,000 bytes in
// all.
constexpr int kFolders = 50;
constexpr int kFilesPerFolder = 20;

// Milliseconds elapsed on the steady clock since start.
long long MsSince(std::chrono::steady_clock::time_point start) {
  return std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() -
                                                               start)
      .count();
}

// Fills pack0 to pack49, each with part0.dat to part19.dat, so the uninstall has a large tree to
// remove.
void AddThousandFiles(const std::wstring& folder) {
  for (int d = 0; d < kFolders; ++d) {
    const std::wstring sub = folder + L"\\pack" + std::to_wstring(d);
    CreateDirectoryW(sub.c_str(), nullptr);
    for (int f = 0; f < kFilesPerFolder; ++f) {
      fixtures::WriteTextFile(sub + L"\\part" + std::to_wstring(f) + L".dat",
                              std::string(4096, 'x'));
    }
  }
}

// Members are built in declaration order and destroyed in reverse, so the desktop and the URL
// recorder outlive nothing that uses them within a test.
class UninstallBench : public ::testing::Test {
 protected:
  testsupport::ScopedUnmanagedWindows unmanaged_{L"vd_uninstall.exe"};
  fixtures::ScopedDesktop desktop_;
  fixtures::UrlRecorder urls_;
};

// The DISABLED_ prefix makes gtest skip this test unless disabled tests are asked for. Each pass
// uses a server that answers and then one configured with "silent".
TEST_F(UninstallBench, DISABLED_ContinueToFinishAndEnd) {
  for (const char* answer : {"", "silent"}) {
    fixtures::InstalledGame game(
        std::wstring(L"bench uninstall ") + (*answer ? L"silent" : L"answering"),
        desktop_.Folder());
    AddThousandFiles(game.folder);
    testsupport::StatsServer server;
    testsupport::StatsServer::Options options;
    // The shipped uninstaller reports to the configured statistics URL, so the server must bind
    // that URL's port.
    options.port = testsupport::ConfiguredStatsPort();
    options.answer = answer;
    ASSERT_TRUE(server.Start(options)) << "port of VD_STATS_URL taken";
    fixtures::UninstallerProcess uninstaller;
    ASSERT_TRUE(uninstaller.Start(fixtures::UninstallerProcess::Shipped(), game.folder));
    const HWND wizard = uninstaller.Wizard();
    const auto start = std::chrono::steady_clock::now();
    // Polls every 2 ms until the wizard window is gone, for at most 30 seconds. finishMs marks
    // that moment and endMs the process's exit.
    fixtures::Click(wizard, fixtures::kContinue);
    while (IsWindow(wizard) && MsSince(start) < 30000) Sleep(2);
    const long long finishMs = MsSince(start);
    ASSERT_TRUE(uninstaller.Ended(30000));
    const long long endMs = MsSince(start);
    // The first generated file must be gone once the process has ended.
    EXPECT_FALSE(fixtures::PathExists(game.folder + L"\\pack0\\part0.dat"));
    std::printf("uninstall server=%s finish_ms=%lld end_ms=%lld\n", *answer ? answer : "answering",
                finishMs, endMs);
  }
}

}  // namespace
