#include <winsock2.h>

#include <gtest/gtest.h>

#include <ctime>
#include <memory>
#include <string>

#include "ClientDriver.h"
#include "ClientProcess.h"
#include "PrefixFixtures.h"
#include "ProcessWindows.h"
#include "StandinSupport.h"
#include "StatsService.h"
#include "UninstallerProcess.h"
#include "WinTestSupport.h"

namespace {

// The landing page, a login and the page naming the player.
constexpr char kLoginScript[] =
    "page http://127.0.0.1:18080/wd/index.html*\n"
    "  title Landing\n"
    "  wait 300\n"
    "  navigate http://127.0.0.1:18080/play?act=gamelogin&server_id=27\n"
    "page http://127.0.0.1:18080/play*\n"
    "  title Game\n"
    "  wait 300\n"
    "  navigate http://127.0.0.1:18080/xf.html\n"
    "page http://127.0.0.1:18080/xf.html\n"
    "  title Player\n"
    "  element login_user text e2e_player\n";

constexpr int kWaitMs = 20000;

// The real client and uninstaller, built with the statistics URL of this
// build, report to the real service: one machine's install, close and
// uninstall are stored and can be told to be one machine.
TEST(StatsServiceEndToEnd, TheProgramsReportsAreStoredAndMatchedToOneMachine) {
  testsupport::StatsService service;
  ASSERT_TRUE(service.Start(testsupport::ConfiguredStatsPort()))
      << "vd-stats on port " << testsupport::ConfiguredStatsPort();
  const auto startedAt = static_cast<long long>(std::time(nullptr));

  const std::wstring folder = PrepareClientFolder(L"stats_service_e2e");
  {
    testsupport::ScopedUnmanagedWindows unmanaged(L"vd.exe");
    testsupport::StandinSession standin(L"stats_service_e2e", kLoginScript);
    ClientProcess client;
    ASSERT_TRUE(client.Start(ClientExeIn(folder), folder));
    HWND frame = client.WaitForFrame(kWaitMs);
    ASSERT_NE(frame, nullptr);
    ASSERT_TRUE(testsupport::PumpUntil([&] { return IsZoomed(frame) != FALSE; }, kWaitMs))
        << "the login never switched the client to game mode";
    ASSERT_TRUE(testsupport::PumpUntil(
        [&] {
          for (const auto& r : service.Reports()) {
            if (r.action == "install") return true;
          }
          return false;
        },
        kWaitMs))
        << "no install report stored";
    // The page naming the player comes after the switch.
    testsupport::PumpFor(1500);
    ASSERT_TRUE(client.CloseAndWait(kWaitMs));
    EXPECT_EQ(client.ExitCode(), 0u);
  }
  {
    fixtures::ScopedDesktop desktop;
    testsupport::ScopedRegistryString browsers(HKEY_CURRENT_USER, L"Software\\Wine\\WineBrowser",
                                               L"Browsers", L"true");
    testsupport::ScopedUnmanagedWindows unmanaged(L"vd_uninstall.exe");
    fixtures::UninstallerProcess uninstaller;
    ASSERT_TRUE(uninstaller.Start(fixtures::UninstallerProcess::Shipped(), folder));
    fixtures::Click(uninstaller.Wizard(), fixtures::kContinue);
    ASSERT_TRUE(uninstaller.Ended(30000));
  }

  const auto reports = service.Reports();
  service.Stop();
  ASSERT_EQ(reports.size(), 3u);
  const auto& install = reports[0];
  const auto& close = reports[1];
  const auto& uninstall = reports[2];
  EXPECT_EQ(install.action, "install");
  EXPECT_EQ(close.action, "close");
  EXPECT_EQ(uninstall.action, "uninstall");
  EXPECT_EQ(install.gameId, 1306);
  EXPECT_EQ(close.gameId, 1306);
  EXPECT_EQ(uninstall.gameId, 174);
  EXPECT_FALSE(install.userName.has_value());
  EXPECT_EQ(close.userName.value_or("<none>"), "e2e_player");
  EXPECT_EQ(uninstall.userName.value_or("<none>"), "e2e_player");
  EXPECT_GE(install.eventTime + 1, startedAt);
  EXPECT_LE(close.eventTime, static_cast<long long>(std::time(nullptr)) + 1);
  // One machine: the client's uuid is its adapter text, the uninstaller's
  // starts with it; the service keeps that text with every report.
  EXPECT_EQ(install.uuid, close.uuid);
  EXPECT_EQ(install.adapterText, install.uuid);
  EXPECT_EQ(uninstall.uuid.compare(0, install.uuid.size() + 1, install.uuid + "-"), 0)
      << uninstall.uuid;
  EXPECT_EQ(uninstall.adapterText, install.adapterText);
  for (const auto& r : reports) EXPECT_EQ(r.peer, "127.0.0.1");
  // The operator sees this machine in the dashboard: its install, its
  // player's login and its uninstall matched to it.
  EXPECT_TRUE(service.DashboardShows()) << "see " << service.DataFolder() << ".dashboard.log";
}

}  // namespace
