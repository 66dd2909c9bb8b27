#include <winsock2.h>

#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <string>

#include "ClientProcess.h"
#include "ProcessWindows.h"
#include "ScopedRegistryString.h"
#include "StandinSupport.h"
#include "StatsServer.h"
#include "WinTestSupport.h"

namespace {

constexpr int kWaitMs = 20000;
// Each report waits at most 3 s for the server; the rest is room for a loaded machine.
constexpr long long kReportBoundMs = 3000;
constexpr long long kMarginMs = 2500;

const char kLandingScript[] =
    "page http://127.0.0.1:18080/wd/index.html*\n"
    "  title Landing\n";

long long MsSince(std::chrono::steady_clock::time_point start) {
  return std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() -
                                                               start)
      .count();
}

std::size_t CountAction(const std::vector<testsupport::StatsRequest>& requests,
                        const char* action) {
  std::size_t n = 0;
  for (const auto& r : requests) n += r.FieldText("action") == action;
  return n;
}

struct RunTimes {
  long long shownMs = -1;  // start to the login panel on the launcher
  long long exitMs = -1;   // close to the end of the process
  DWORD exitCode = STILL_ACTIVE;
  int launcherWidth = 0;
};

// A first run (install report at start-up, close report at exit) of the
// client copied from built into a fresh folder.
void RunClientOnce(const std::wstring& name, const std::wstring& built, RunTimes* times) {
  testsupport::StandinSession standin(name, kLandingScript);
  const std::wstring folder = PrepareClientFolder(name, built);
  ClientProcess client;
  const auto start = std::chrono::steady_clock::now();
  ASSERT_TRUE(client.Start(ClientExeIn(folder), folder));
  HWND frame = client.WaitForFrame(kWaitMs);
  ASSERT_NE(frame, nullptr) << "no frame window";
  ASSERT_TRUE(testsupport::PumpUntil([&] { return IsWindowVisible(frame) != FALSE; }, kWaitMs))
      << "the login panel never showed";
  times->shownMs = MsSince(start);
  HWND launcher = testsupport::FindProcessWindow(client.ProcessId(), L"korvan_back", false);
  ASSERT_NE(launcher, nullptr) << "the launcher window";
  EXPECT_TRUE(IsWindowVisible(launcher));
  RECT shown = {};
  GetWindowRect(launcher, &shown);
  times->launcherWidth = shown.right - shown.left;
  EXPECT_EQ(client.ExitCode(), static_cast<DWORD>(STILL_ACTIVE));

  const auto closing = std::chrono::steady_clock::now();
  ASSERT_TRUE(client.CloseAndWait(kWaitMs)) << "the client did not end";
  times->exitMs = MsSince(closing);
  times->exitCode = client.ExitCode();
}

// A statistics server that answers badly or not at all delays start-up and
// exit by one bounded report each, and changes nothing else.
TEST(HostileStatsServer, StartUpAndExitStayWithinTheReportBound) {
  struct Case {
    const char* name;
    const char* answer;
    int replySize;
    bool recorded;  // the server keeps the request
  } cases[] = {
      {"ok", "", -1, true},  // the baseline the others are measured against
      {"two_megabytes", "", 2 * 1024 * 1024, true},
      {"garbage", "garbage", -1, true},
      {"cut_headers", "cut-headers", -1, true},
      {"cut_body", "cut-body", -1, true},
      {"silent", "silent", -1, false},
  };
  testsupport::ScopedUnmanagedWindows unmanaged(L"vd.exe");
  long long baselineShownMs = 0;
  long long baselineExitMs = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    testsupport::StatsServer server;
    testsupport::StatsServer::Options options;
    options.port = testsupport::ConfiguredStatsPort();
    options.answer = c.answer;
    options.replySize = c.replySize;
    ASSERT_TRUE(server.Start(options));

    RunTimes times;
    const std::string name = std::string("hostile_") + c.name;
    ASSERT_NO_FATAL_FAILURE(
        RunClientOnce(std::wstring(name.begin(), name.end()), BuiltClient(), &times));
    std::printf("client against a %s server: login panel after %lld ms, close to exit %lld ms\n",
                c.name, times.shownMs, times.exitMs);
    RecordProperty(name + "_shown_ms", static_cast<int>(times.shownMs));
    RecordProperty(name + "_exit_ms", static_cast<int>(times.exitMs));
    EXPECT_EQ(times.exitCode, 0u);
    if (baselineShownMs == 0) {
      baselineShownMs = times.shownMs;
      baselineExitMs = times.exitMs;
    }
    EXPECT_LE(times.shownMs, baselineShownMs + kReportBoundMs + kMarginMs)
        << "start-up delayed beyond one report";
    EXPECT_LE(times.exitMs, baselineExitMs + kReportBoundMs + kMarginMs)
        << "exit delayed beyond one report";

    const auto requests = server.Requests();
    EXPECT_EQ(CountAction(requests, "install"), c.recorded ? 1u : 0u);
    EXPECT_EQ(CountAction(requests, "close"), c.recorded ? 1u : 0u);
  }
}

// Built without a single skin image, the client still shows its windows and
// ends through its close path.
TEST(MissingSkins, TheClientStartsShowsItsWindowsAndCloses) {
  testsupport::ScopedUnmanagedWindows unmanaged(L"vd.exe");
  testsupport::StatsServer server;
  testsupport::StatsServer::Options options;
  options.port = testsupport::ConfiguredStatsPort();
  ASSERT_TRUE(server.Start(options));
  RunTimes times;
  ASSERT_NO_FATAL_FAILURE(RunClientOnce(L"no_skin", ClientTestBuild(L"vd_noskin.exe"), &times));
  std::printf(
      "client without skins: login panel after %lld ms, close to exit %lld ms, launcher %d wide\n",
      times.shownMs, times.exitMs, times.launcherWidth);
  EXPECT_EQ(times.exitCode, 0u);
  EXPECT_EQ(CountAction(server.Requests(), "close"), 1u);
}

}  // namespace
