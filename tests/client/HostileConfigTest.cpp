// Config.ini lies in a folder the user can write: the client must start from
// whatever it finds there, read what it can and fall back to the defaults.
#include <winsock2.h>

#include <gtest/gtest.h>

#include <chrono>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "ClientDriver.h"
#include "ClientProcess.h"
#include "StandinSupport.h"
#include "StatsServer.h"
#include "Win32Owners.h"
#include "WinTestSupport.h"

namespace {

using gametest::LandingQuery;
using gametest::ReadIni;

// Time limit in milliseconds shared by each wait in both tests: frame creation, the first landing
// navigation and the close.
constexpr int kStartMs = 20000;

// Writes each wchar_t as one 16-bit unit, low byte first, with an optional FF FE mark in front. On
// Windows a surrogate pair passes through as its two units.
std::string Utf16Bytes(const std::wstring& text, bool bom) {
  std::string bytes = bom ? "\xFF\xFE" : "";
  for (wchar_t c : text) {
    const auto unit = static_cast<std::uint16_t>(c);
    bytes += static_cast<char>(unit & 0xFF);
    bytes += static_cast<char>(unit >> 8);
  }
  return bytes;
}

// The two UTF-16 cases share this text. Its four-character install time comes back in the expected
// query as twelve percent-encoded UTF-8 bytes.
const std::wstring kUtf16Text =
    L"[Common]\r\nUID=21\r\nADV=5\r\nRunCount=4\r\n[Install]\r\nInstallTime="
    L"二〇二六\r\n";

// About 10 MB of other sections before the client's keys, which are
// negative; its install time is far longer than the 63 characters read and
// holds what splits a query.
std::string HugeText() {
  std::string text = "[Filler]\r\n";
  const std::string value(100, 'v');
  // Filler lines are added until the text reaches 10 MiB or more. Each line is "k", its index,
  // "=", 100 'v' and CRLF, so k7 holds 100 'v', as the case's keysAfter checks.
  for (int i = 0; text.size() < 10 * 1024 * 1024; ++i) {
    text += "k" + std::to_string(i) + "=" + value + "\r\n";
  }
  // The install time before the run of 'T' is 22 characters long ("2026-01-01 10:00&x=#1%"). The
  // 63 characters read therefore keep 41 'T', which the expected query ends with. The space, '&',
  // '#' and '%' come back as %20, %26, %23 and %25.
  text +=
      "[Common]\r\nUID=12\r\nADV=-34\r\nRunCount=-5\r\n[Install]\r\nInstallTime=2026-01-01 "
      "10:00&x=#1%";
  text += std::string(1000000, 'T') + "\r\n";
  return text;
}

std::string Garbage() {
  // Fills 256 KiB with the top 8 bits of a 32-bit linear congruential state from a fixed seed, so
  // every run writes the same bytes.
  std::string bytes(256 * 1024, '\0');
  std::uint32_t state = 20261211;
  for (char& b : bytes) {
    state = state * 1664525u + 1013904223u;
    b = static_cast<char>(state >> 24);
  }
  return bytes;
}

// One Config.ini under test and what the run must show. queryStart is compared with the first
// landing query. installReported says whether exactly one install report arrives. runCountAfter is
// RunCount read back after the close.
struct ConfigCase {
  const wchar_t* name;
  std::string bytes;
  std::string queryStart;  // the landing query up to "&mac="
  bool installReported;
  std::wstring runCountAfter;
  // Further keys and what they hold after the run.
  std::vector<std::vector<std::wstring>> keysAfter;
};

// The garbage file and the UTF-16 file without a mark both read as zeros with an empty install
// time; each sends an install report and leaves RunCount at 1. The readable files keep their
// values and raise RunCount by one (-5 becomes -4, 4 becomes 5). The overflow case's clamped
// 2147483647 stays 2147483647.
std::vector<ConfigCase> Cases() {
  return {
      {L"huge",
       HugeText(),
       "installtime=2026-01-01%2010:00%26x=%231%25" + std::string(41, 'T') +
           "&agent_id=12&cplaceid=-34&runcount=-5",
       false,
       L"-4",
       {{L"Common", L"user_name", L""}, {L"Filler", L"k7", std::wstring(100, L'v')}}},
      {L"garbage",
       Garbage(),
       "installtime=&agent_id=0&cplaceid=0&runcount=0",
       true,
       L"1",
       {{L"Common", L"user_name", L""}}},
      {L"utf16_bom",
       Utf16Bytes(kUtf16Text, true),
       "installtime=%E4%BA%8C%E3%80%87%E4%BA%8C%E5%85%AD&agent_id=21&cplaceid=5&runcount=4",
       false,
       L"5",
       {{L"Common", L"user_name", L""}, {L"Common", L"UID", L"21"}}},
      {L"utf16_no_bom",
       Utf16Bytes(kUtf16Text, false),
       "installtime=&agent_id=0&cplaceid=0&runcount=0",
       true,
       L"1",
       {{L"Common", L"user_name", L""}}},
      // Numbers past both int limits stop there. The exit keys are never
      // read: a launcher-only run overwrites the name and leaves the
      // game-mode keys alone.
      {L"overflow",
       "[Common]\r\nUID=-99999999999\r\nADV=99999999999\r\nRunCount=4294967297\r\nuser_name=" +
           std::string(100000, 'u') + "\r\n[Extension]\r\nout_time=-1\r\nCounts=99999999999\r\n",
       "installtime=&agent_id=-2147483648&cplaceid=2147483647&runcount=2147483647",
       false,
       L"2147483647",
       {{L"Common", L"user_name", L""},
        {L"Extension", L"out_time", L"-1"},
        {L"Extension", L"Counts", L"99999999999"}}},
  };
}

// Counts every request received so far whose action field is "install". Requests with no action
// field are skipped.
std::size_t InstallReports(const testsupport::StatsServer& stats) {
  std::size_t n = 0;
  for (const auto& r : stats.Requests()) {
    const std::string* action = r.Field("action");
    if (action && *action == "install") ++n;
  }
  return n;
}

TEST(HostileConfig, TheClientStartsFromAnyConfigIniWithTheValuesItCanRead) {
  testsupport::StatsServer stats;
  testsupport::StatsServer::Options options;
  options.port = testsupport::ConfiguredStatsPort();
  ASSERT_TRUE(stats.Start(options)) << "statistics server on port " << options.port;
  testsupport::StandinSession standin(
      L"hostile_config", "page http://127.0.0.1:18080/wd/index.html*\n  title Landing\n");
  for (const ConfigCase& c : Cases()) {
    SCOPED_TRACE(testing::PrintToString(std::wstring(c.name)));
    const std::wstring folder = PrepareClientFolder(std::wstring(L"config_") + c.name);
    {
      // The inner scope closes the stream before the client starts, so the client finds the whole
      // file on disk.
      std::ofstream out(std::filesystem::path(folder) / L"Config.ini", std::ios::binary);
      out.write(c.bytes.data(), static_cast<std::streamsize>(c.bytes.size()));
    }
    const std::size_t installsBefore = InstallReports(stats);
    const std::size_t navigationsBefore = standin.Navigations().size();

    ClientProcess client;
    const auto started = std::chrono::steady_clock::now();
    ASSERT_TRUE(client.Start(ClientExeIn(folder), folder));
    HWND frame = client.WaitForFrame(kStartMs);
    ASSERT_NE(frame, nullptr);
    ASSERT_TRUE(testsupport::PumpUntil(
        [&] { return standin.Navigations().size() > navigationsBefore; }, kStartMs));
    const auto startMs = std::chrono::duration_cast<std::chrono::milliseconds>(
                             std::chrono::steady_clock::now() - started)
                             .count();
    std::printf("Config.ini %ls (%zu bytes): landing page asked for after %lld ms\n", c.name,
                c.bytes.size(), static_cast<long long>(startMs));
    // However long the file, the client reads it once and then serves its
    // window: it answers at once and asks for the landing page only once.
    DWORD_PTR ignored = 0;
    // WM_NULL sent with SMTO_ABORTIFHUNG returns zero when the frame's thread is hung or does not
    // process it within kStartMs. A nonzero result shows the window is being served.
    EXPECT_NE(SendMessageTimeoutW(frame, WM_NULL, 0, 0, SMTO_ABORTIFHUNG, kStartMs, &ignored), 0)
        << "the frame does not answer";
    const std::string query = LandingQuery(standin.Navigations()[navigationsBefore]);
    // When the query holds no "&mac=", find returns npos and the whole query is compared.
    EXPECT_EQ(query.substr(0, query.find("&mac=")), c.queryStart);

    ASSERT_TRUE(client.CloseAndWait(kStartMs));
    EXPECT_EQ(client.ExitCode(), 0u);
    // Counted after the close, so a second landing request made later in the run would also fail
    // here.
    EXPECT_EQ(standin.Navigations().size(), navigationsBefore + 1) << "one landing page per run";
    EXPECT_EQ(InstallReports(stats) - installsBefore, c.installReported ? 1u : 0u);
    EXPECT_EQ(ReadIni(folder, L"GameInfo", L"Version"), L"1.16");
    EXPECT_EQ(ReadIni(folder, L"Common", L"RunCount"), c.runCountAfter);
    // rfind at position 0 tests only the prefix: a file that began with the mark must still begin
    // with it after the client has written to it.
    if (c.bytes.rfind("\xFF\xFE", 0) == 0) {
      std::ifstream in(std::filesystem::path(folder) / L"Config.ini", std::ios::binary);
      char bom[2] = {};
      in.read(bom, 2);
      EXPECT_TRUE(bom[0] == '\xFF' && bom[1] == '\xFE') << "the file lost its byte order mark";
    }
    for (const auto& key : c.keysAfter) {
      EXPECT_EQ(ReadIni(folder, key[0].c_str(), key[1].c_str()), key[2]) << key[1];
    }
  }
}

// Generalises InstallReports to any action name, comparing each request's action with the C string
// through std::string's operator==.
std::size_t ReportsOf(const testsupport::StatsServer& stats, const char* wanted) {
  std::size_t n = 0;
  for (const auto& r : stats.Requests()) {
    const std::string* action = r.Field("action");
    if (action && *action == wanted) ++n;
  }
  return n;
}

// A Config.ini the client cannot write: held open by another program that
// lets others only read it, or a folder in its place. The client runs as
// ever, and its reports still go out.
TEST(HostileConfig, AConfigIniThatCannotBeWrittenKeepsNeitherTheRunNorTheReports) {
  testsupport::StatsServer stats;
  testsupport::StatsServer::Options options;
  options.port = testsupport::ConfiguredStatsPort();
  ASSERT_TRUE(stats.Start(options)) << "statistics server on port " << options.port;
  testsupport::StandinSession standin(
      L"unwritable_config", "page http://127.0.0.1:18080/wd/index.html*\n  title Landing\n");
  // Runs the same checks twice, first with the file held open and then with a folder in its place.
  for (const bool folderInItsPlace : {false, true}) {
    SCOPED_TRACE(folderInItsPlace ? "a folder named Config.ini" : "Config.ini held open");
    const std::wstring folder =
        PrepareClientFolder(folderInItsPlace ? L"config_is_a_folder" : L"config_held_open");
    const std::wstring config = folder + L"\\Config.ini";
    // Stays empty in the folder case; otherwise it keeps the read-only handle open for the whole
    // client run.
    UniqueFile held;
    if (folderInItsPlace) {
      ASSERT_TRUE(CreateDirectoryW(config.c_str(), nullptr));
    } else {
      {
        std::ofstream out(std::filesystem::path(config), std::ios::binary);
        out << "[Common]\r\nRunCount=0\r\n";
      }
      // FILE_SHARE_READ lets other openers only read, so the client cannot open the file for
      // writing while this handle lives.
      held.Reset(CreateFileW(config.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING,
                             FILE_ATTRIBUTE_NORMAL, nullptr));
      ASSERT_TRUE(held);
    }
    const std::size_t installsBefore = ReportsOf(stats, "install");
    const std::size_t closesBefore = ReportsOf(stats, "close");
    const std::size_t navigationsBefore = standin.Navigations().size();

    ClientProcess client;
    ASSERT_TRUE(client.Start(ClientExeIn(folder), folder));
    ASSERT_NE(client.WaitForFrame(kStartMs), nullptr);
    ASSERT_TRUE(testsupport::PumpUntil(
        [&] { return standin.Navigations().size() > navigationsBefore; }, kStartMs));
    ASSERT_TRUE(client.CloseAndWait(kStartMs));
    EXPECT_EQ(client.ExitCode(), 0u);
    // Both reports still go out once each, though nothing the client tried to write to Config.ini
    // was kept.
    EXPECT_EQ(ReportsOf(stats, "install") - installsBefore, 1u);
    EXPECT_EQ(ReportsOf(stats, "close") - closesBefore, 1u);
    if (!folderInItsPlace) {
      // The handle is released before the read-back. RunCount still at 0 shows the run left the
      // file as it was.
      held.Reset();
      EXPECT_EQ(ReadIni(folder, L"Common", L"RunCount"), L"0")
          << "written through the other program's handle";
    }
  }
}

}  // namespace
