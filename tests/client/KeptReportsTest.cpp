// Reports that could not be sent are kept beside Config.ini and sent later,
// each once and in order; a hostile or broken file of kept reports neither
// delays the client nor survives as it was.
#include <winsock2.h>

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

#include "ClientDriver.h"
#include "ClientProcess.h"
#include "KeptReports.h"
#include "ProcessWindows.h"
#include "StandinSupport.h"
#include "StatsServer.h"
#include "WinTestSupport.h"

namespace {

constexpr int kWaitMs = 20000;
constexpr std::uint64_t kDay = 24 * 60 * 60;

std::uint64_t Now() { return static_cast<std::uint64_t>(std::time(nullptr)); }

std::wstring KeptFile(const std::wstring& folder) { return folder + L"\\KeptReports.dat"; }

bool Exists(const std::wstring& path) {
  return GetFileAttributesW(path.c_str()) != INVALID_FILE_ATTRIBUTES;
}

std::string ReadBytes(const std::wstring& path) {
  std::ifstream in(std::filesystem::path(path), std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

void WriteBytes(const std::wstring& path, const std::string& bytes) {
  std::ofstream(std::filesystem::path(path), std::ios::binary) << bytes;
}

void WriteIni(const std::wstring& folder, const wchar_t* section, const wchar_t* key,
              const wchar_t* value) {
  WritePrivateProfileStringW(section, key, value, (folder + L"\\Config.ini").c_str());
}

class KeptReportsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
    const std::string name = info->name();
    standin_ =
        std::make_unique<testsupport::StandinSession>(std::wstring(name.begin(), name.end()));
  }

  // Starts the client and waits until its launcher is on the screen.
  void Start(ClientProcess& client, const std::wstring& folder) {
    ASSERT_TRUE(client.Start(ClientExeIn(folder), folder));
    ASSERT_NE(client.WaitForFrame(kWaitMs), nullptr);
    ASSERT_TRUE(testsupport::PumpUntil(
        [&] {
          return testsupport::FindProcessWindow(client.ProcessId(), L"korvan_back", true) !=
                 nullptr;
        },
        kWaitMs))
        << "the launcher never showed";
  }

  void Close(ClientProcess& client, int timeoutMs = kWaitMs) {
    ASSERT_TRUE(client.CloseAndWait(timeoutMs));
    EXPECT_EQ(client.ExitCode(), 0u);
  }

  std::unique_ptr<testsupport::StandinSession> standin_;
};

// Nothing listens on the statistics port during the first run.
TEST_F(KeptReportsTest, AnOfflineFirstRunIsCountedOnTheNextStartEachReportOnceAndInOrder) {
  const std::wstring folder = PrepareClientFolder(L"kept_offline");
  const std::uint64_t before = Now();
  {
    ClientProcess first;
    ASSERT_NO_FATAL_FAILURE(Start(first, folder));
    ASSERT_NO_FATAL_FAILURE(Close(first));
  }
  const std::uint64_t after = Now();
  const ParsedKeptReports kept = ParseKeptReports(ReadBytes(KeptFile(folder)));
  EXPECT_TRUE(kept.wellFormed);
  ASSERT_EQ(kept.reports.size(), 2u);
  EXPECT_NE(kept.reports[0].body.find("&action=install&"), std::string::npos)
      << kept.reports[0].body;
  EXPECT_NE(kept.reports[1].body.find("&action=close&"), std::string::npos) << kept.reports[1].body;
  EXPECT_EQ(gametest::ReadIni(folder, L"Common", L"RunCount"), L"1");

  testsupport::StatsServer stats;
  testsupport::StatsServer::Options options;
  options.port = testsupport::ConfiguredStatsPort();
  ASSERT_TRUE(stats.Start(options));
  {
    ClientProcess second;
    ASSERT_NO_FATAL_FAILURE(Start(second, folder));
    // Sent while the client runs, not only at its exit.
    EXPECT_TRUE(testsupport::PumpUntil([&] { return stats.Requests().size() >= 2; }, kWaitMs));
    EXPECT_TRUE(testsupport::PumpUntil([&] { return !Exists(KeptFile(folder)); }, kWaitMs));
    // Reports count whole seconds: the second close must fall in a later one for the order to show.
    EXPECT_TRUE(testsupport::PumpUntil([&] { return Now() > after; }, kWaitMs));
    ASSERT_NO_FATAL_FAILURE(Close(second));
  }
  const std::vector<testsupport::StatsRequest> requests = stats.Requests();
  ASSERT_EQ(requests.size(), 3u);
  EXPECT_EQ(requests[0].body, kept.reports[0].body)
      << "the first run's install report, as built then";
  EXPECT_EQ(requests[1].body, kept.reports[1].body) << "the first close report";
  EXPECT_EQ(requests[2].FieldText("action"), "close");
  const std::uint64_t installTime =
      std::strtoull(requests[0].FieldText("install_time").c_str(), nullptr, 10);
  EXPECT_GE(installTime + 1, before);
  EXPECT_LE(installTime, after + 1);
  EXPECT_LT(std::strtoull(requests[1].FieldText("logout_time").c_str(), nullptr, 10),
            std::strtoull(requests[2].FieldText("logout_time").c_str(), nullptr, 10));
  EXPECT_FALSE(Exists(KeptFile(folder)));
  EXPECT_FALSE(Exists(folder + L"\\KeptReports.dat.new"));
}

// The body went out; the server's silence says nothing about whether it counted it.
TEST_F(KeptReportsTest, AServerThatAcceptsAndNeverAnswersHasTheReports) {
  const std::wstring folder = PrepareClientFolder(L"kept_silent");
  {
    testsupport::StatsServer silent;
    testsupport::StatsServer::Options options;
    options.port = testsupport::ConfiguredStatsPort();
    options.silent = true;
    ASSERT_TRUE(silent.Start(options));
    ClientProcess first;
    ASSERT_NO_FATAL_FAILURE(Start(first, folder));
    ASSERT_NO_FATAL_FAILURE(Close(first));
  }
  EXPECT_FALSE(Exists(KeptFile(folder)));

  testsupport::StatsServer stats;
  testsupport::StatsServer::Options options;
  options.port = testsupport::ConfiguredStatsPort();
  ASSERT_TRUE(stats.Start(options));
  ClientProcess second;
  ASSERT_NO_FATAL_FAILURE(Start(second, folder));
  ASSERT_NO_FATAL_FAILURE(Close(second));
  const std::vector<testsupport::StatsRequest> requests = stats.Requests();
  ASSERT_EQ(requests.size(), 1u) << "nothing of the first run is sent again";
  EXPECT_EQ(requests[0].FieldText("action"), "close");
}

std::vector<KeptReport> ThousandReports(std::uint64_t now) {
  std::vector<KeptReport> reports;
  for (int i = 0; i < 1000; ++i) {
    // The first 500 were kept 40 days ago and count no more.
    const std::uint64_t keptAt =
        i < 500 ? now - 40 * kDay : now - kDay + static_cast<std::uint64_t>(i);
    reports.push_back({keptAt, "game_id=1306&action=close&logout_time=" + std::to_string(keptAt) +
                                   "&uuid=&agent_id=0&site_id=0&user_name=n" + std::to_string(i)});
  }
  return reports;
}

// Nothing listens on the statistics port: the file is read, bounded and
// written back with the close report at its end.
TEST_F(KeptReportsTest, AHugeOrOverfullFileEndsWellFormedAndBounded) {
  std::string garbage(10 * 1024 * 1024, '\0');
  std::uint32_t x = 12345;
  for (char& c : garbage) c = static_cast<char>((x = x * 1103515245u + 12345u) >> 24);
  const std::vector<KeptReport> thousand = ThousandReports(Now());
  struct Row {
    const wchar_t* name;
    std::string content;
    std::vector<KeptReport> survivors;  // before the close report
  } rows[] = {
      {L"kept_garbage", garbage, {}},
      {L"kept_thousand", FormatKeptReports(thousand), {thousand.end() - 63, thousand.end()}},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(std::string(row.name, row.name + wcslen(row.name)));
    const std::wstring folder = PrepareClientFolder(row.name);
    WriteIni(folder, L"Common", L"RunCount", L"3");
    WriteBytes(KeptFile(folder), row.content);
    ClientProcess client;
    ASSERT_NO_FATAL_FAILURE(Start(client, folder));
    ASSERT_NO_FATAL_FAILURE(Close(client));

    const ParsedKeptReports kept = ParseKeptReports(ReadBytes(KeptFile(folder)));
    EXPECT_TRUE(kept.wellFormed);
    ASSERT_EQ(kept.reports.size(), row.survivors.size() + 1);
    EXPECT_TRUE(std::equal(row.survivors.begin(), row.survivors.end(), kept.reports.begin()));
    EXPECT_NE(kept.reports.back().body.find("&action=close&"), std::string::npos);
    EXPECT_FALSE(Exists(folder + L"\\KeptReports.dat.new"));
  }
}

// A thousand kept reports for a server that never answers would hold a
// window for minutes if they were sent before it: the launcher shows at once.
TEST_F(KeptReportsTest, SendingKeptReportsNeverDelaysTheLauncher) {
  const std::wstring folder = PrepareClientFolder(L"kept_slow_server");
  WriteIni(folder, L"Common", L"RunCount", L"3");
  const std::vector<KeptReport> thousand = ThousandReports(Now());
  WriteBytes(KeptFile(folder), FormatKeptReports(thousand));
  testsupport::StatsServer silent;
  testsupport::StatsServer::Options options;
  options.port = testsupport::ConfiguredStatsPort();
  options.silent = true;
  ASSERT_TRUE(silent.Start(options));

  ClientProcess client;
  ASSERT_NO_FATAL_FAILURE(Start(client, folder));
  ASSERT_NO_FATAL_FAILURE(Close(client, 60000));
  // Each report went out, so each is off the list; what is left is the
  // newest, in order, and the close report went out too.
  const ParsedKeptReports kept = ParseKeptReports(ReadBytes(KeptFile(folder)));
  EXPECT_TRUE(kept.wellFormed);
  EXPECT_LT(kept.reports.size(), 64u);
  EXPECT_TRUE(
      std::equal(kept.reports.begin(), kept.reports.end(), thousand.end() - kept.reports.size()));
}

}  // namespace
