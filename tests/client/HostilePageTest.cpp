// The game's pages are not ours: the client must survive whatever their URLs,
// titles and elements hold, and pass on only cut and encoded values.
#include <winsock2.h>

#include <gtest/gtest.h>
#include <psapi.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "ClientDriver.h"
#include "GameSession.h"
#include "ScreenPixels.h"
#include "TextCodes.h"
#include "UrlRecorder.h"
#include "vd_config.h"

namespace {

using gametest::ClickAt;
using gametest::ClickUntilClosed;
using gametest::kWaitMs;
using gametest::ReadIni;
using gametest::UrlRecorder;
using gametest::WindowRectOf;

constexpr std::size_t kLongUrl = 100000;
constexpr std::size_t kLongName = 10000;
constexpr std::size_t kLongTitle = 5000;
// A face outside the Basic Multilingual Plane: two UTF-16 units.
const std::wstring kPair = L"\U0001F600";
const std::wstring kPairQuery = L"%F0%9F%98%80";

using testsupport::Utf8;

std::string Ansi(const std::wstring& text) { return testsupport::Narrow(text, CP_ACP); }

std::wstring WideFromAnsi(const std::string& text) { return testsupport::Widen(text, CP_ACP); }

// prefix, then filler up to exactly size units.
std::wstring Padded(std::wstring prefix, wchar_t filler, std::size_t size) {
  if (prefix.size() < size) prefix.append(size - prefix.size(), filler);
  return prefix;
}

// The user name as the field keeps it: 62 units, since a pair straddles the 63rd.
const std::wstring kCutName = Padded(L"a&b=c#d%e" + kPair + L" f+g", L'h', 62);
const std::wstring kCutNameQuery =
    L"a%26b=c%23d%25e" + kPairQuery + L"%20f%2Bg" + std::wstring(47, L'h');

// The 10 000-unit text of the page's "login_user" element.
std::wstring LongName() {
  std::wstring name = kCutName + kPair;
  while (name.size() + 6 <= kLongName) name += L"&=#%" + kPair;
  return Padded(name, L'z', kLongName);
}

// The server id as the field keeps it, and the 100 000-unit login URL it comes from.
const std::wstring kCutServerId = Padded(L"27#" + kPair + L"%z", L'9', 62);
const std::wstring kCutServerIdQuery = L"27%23" + kPairQuery + L"%25z" + std::wstring(55, L'9');
std::wstring LongLoginUrl() {
  return Padded(L"http://127.0.0.1:18080/play?act=gamelogin&server_id=" + kCutServerId + kPair,
                L'9', kLongUrl);
}

std::wstring LongTitle() {
  std::wstring title;
  while (title.size() < kLongTitle) title += L"Title " + kPair + L" ";
  return title.substr(0, kLongTitle);
}

// Pixels of the white title text in the strip where the title begins.
int TitleTextPixels(const testsupport::Pixels& caption) {
  int bright = 0;
  for (int y = 0; y < caption.height; ++y) {
    for (int x = 22; x < 400 && x < caption.width; ++x) {
      if (testsupport::Near(caption.At(x, y), 0xFFFFFFu, 54)) ++bright;
    }
  }
  return bright;
}

long long MillisecondsSince(std::chrono::steady_clock::time_point start) {
  return std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() -
                                                               start)
      .count();
}

std::string TopUp(const std::wstring& serverIdQuery) {
  std::string url = std::string(VD_PAY_SITE) + "/?game_id=1306&user_name=" + Utf8(kCutNameQuery);
  if (!serverIdQuery.empty()) url += "&server_id=" + Utf8(serverIdQuery);
  return url;
}

class HostilePageTest : public gametest::GameSessionTest {
 protected:
  [[nodiscard]] bool WaitForDocument(const std::string& urlPrefix, int timeoutMs = kWaitMs) {
    const std::string line = "fire DocumentComplete frame=-1 \"" + urlPrefix;
    return testsupport::PumpUntil([&] { return !standin_->LinesStartingWith(line).empty(); },
                                  timeoutMs);
  }

  [[nodiscard]] int FrameWidth() const {
    const RECT r = WindowRectOf(frame_);
    return r.right - r.left;
  }

  // The caption's title strip, left of the caption's buttons.
  [[nodiscard]] testsupport::Pixels CaptionTitle() const {
    const RECT r = WindowRectOf(frame_);
    return testsupport::CaptureScreen({r.left, r.top, r.right - 310, r.top + 25});
  }

  // The caption's top-up link, then the confirmed close; what the run
  // learned must reach the link, Config.ini and the close report cut and encoded.
  void TopUpAndCloseThroughTheConfirmation(const std::string& expectedTopUp) {
    UrlRecorder recorder;
    const int width = FrameWidth();
    ClickAt(frame_, width - 280, 13);
    ASSERT_TRUE(testsupport::PumpUntil([&] { return !recorder.Urls().empty(); }, kWaitMs));
    EXPECT_EQ(recorder.Urls()[0], expectedTopUp);

    ClickAt(frame_, width - 13, 12);
    HWND box = WaitForConfirmation();
    ASSERT_NE(box, nullptr);
    ClickAt(box, 84, 117);
    ASSERT_TRUE(gametest::WaitForExit(*client_, kWaitMs));
    EXPECT_EQ(client_->ExitCode(), 0u);

    // A file the profile functions create is in the ANSI code page, so the
    // pair is stored as the code page has it.
    EXPECT_EQ(ReadIni(folder_, L"Common", L"user_name"), WideFromAnsi(Ansi(kCutName)));
    std::vector<testsupport::StatsRequest> closes;
    for (const auto& r : stats_.Requests()) {
      const std::string* action = r.Field("action");
      if (action && *action == "close") closes.push_back(r);
    }
    ASSERT_EQ(closes.size(), 1u);
    // Seven fields: nothing of the name split the form.
    EXPECT_EQ(closes[0].form.size(), 7u) << closes[0].body;
    const std::string* user = closes[0].Field("user_name");
    ASSERT_NE(user, nullptr);
    EXPECT_EQ(*user, Ansi(kCutName));
  }
};

TEST_F(HostilePageTest, LongUrlsNamesAndTitlesAreCutAndEncoded) {
  const std::wstring title = LongTitle();
  const std::string xf = "http://127.0.0.1:18080/xf.html?";
  const std::string script =
      "page http://127.0.0.1:18080/wd/index.html*\n"
      "  title Landing\n"
      "  wait 200\n"
      "  navigate " +
      Utf8(Padded(L"http://127.0.0.1:18080/long?q=", L'x', kLongUrl)) +
      "\n"
      "page http://127.0.0.1:18080/long?*\n"
      "  title " +
      Utf8(title) +
      "\n"
      "  wait 300\n"
      "  navigate " +
      Utf8(LongLoginUrl()) +
      "\n"
      "page http://127.0.0.1:18080/play?*\n"
      "  title Game\n"
      "  wait 300\n"
      "  navigate " +
      xf + "1" + std::string(kLongUrl - xf.size() - 1, 'y') +
      "\n"
      "page " +
      xf +
      "1*\n"
      "  title " +
      Utf8(title) +
      "\n"
      "  element login_user text " +
      Utf8(LongName()) + "\n";
  ASSERT_NO_FATAL_FAILURE(Start(L"hostile_long", script));
  ASSERT_NO_FATAL_FAILURE(WaitForGameMode());
  RECT work = {};
  SystemParametersInfoW(SPI_GETWORKAREA, 0, &work, 0);
  ASSERT_TRUE(
      testsupport::PumpUntil([&] { return FrameWidth() == work.right - work.left; }, kWaitMs));

  ASSERT_TRUE(WaitForDocument(xf + "1"));
  // Wine can leave part of a window just maximized unpainted.
  RedrawWindow(frame_, nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE);
  testsupport::PumpFor(500);
  const testsupport::Pixels caption = CaptionTitle();
  testsupport::SaveBmp(caption, testsupport::TestOutputDir() + L"\\hostile_caption_title.bmp");
  EXPECT_GT(TitleTextPixels(caption), 100) << "the caption shows no title";
  EXPECT_TRUE(IsWindowVisible(frame_));
  ASSERT_NO_FATAL_FAILURE(TopUpAndCloseThroughTheConfirmation(TopUp(kCutServerIdQuery)));
}

// Halves of the login markers in frames, a burst of ordinary pages, then a
// login URL that ends with an empty server id.
TEST_F(HostilePageTest, SplitMarkersAndABurstOfNavigationsNeitherLogInNorStallTheFrame) {
  constexpr int kHops = 1000;
  const std::string hop = "http://127.0.0.1:18080/hop/";
  const std::string gate = VD_LOGIN_GATE_HOST;
  const std::size_t half = gate.size() / 2;
  std::string script =
      "page http://127.0.0.1:18080/wd/index.html*\n"
      "  title Landing\n"
      "  frame http://127.0.0.1:18080/a?act=game\n"
      "  frame http://127.0.0.1:18080/b?login&server_id=99&x=1\n"
      "  frame http://127.0.0.1:18080/c?" +
      gate.substr(0, half) +
      "\n"
      "  frame http://127.0.0.1:18080/d?" +
      gate.substr(half) +
      "&server_id=98\n"
      "  wait 1000\n"
      "  navigate " +
      hop + "1\n";
  for (int i = 1; i <= kHops; ++i) {
    script += "page " + hop + std::to_string(i) + "\n  title Hop " + std::to_string(i) + "\n";
    script += "  navigate " +
              (i < kHops ? hop + std::to_string(i + 1)
                         : std::string("http://127.0.0.1:18080/play?act=gamelogin&server_id=")) +
              "\n";
  }
  script +=
      "page http://127.0.0.1:18080/play?*\n"
      "  title Game\n"
      "  wait 300\n"
      "  navigate http://127.0.0.1:18080/xf.html\n"
      "page http://127.0.0.1:18080/xf.html\n"
      "  title Player\n"
      "  element login_user text " +
      Utf8(LongName()) + "\n";
  ASSERT_NO_FATAL_FAILURE(Start(L"hostile_burst", script));

  HANDLE process =
      OpenProcess(PROCESS_QUERY_INFORMATION | PROCESS_VM_READ, FALSE, client_->ProcessId());
  ASSERT_NE(process, nullptr);
  PROCESS_MEMORY_COUNTERS before = {};
  GetProcessMemoryInfo(process, &before, sizeof(before));

  // The burst runs on the browser thread; the frame's thread keeps answering.
  const std::string loginHop = "script navigate \"http://127.0.0.1:18080/play";
  const auto burstStart = std::chrono::steady_clock::now();
  long long slowestMs = 0;
  bool everyAnswer = true;
  bool loggedIn = false;
  const bool done = testsupport::PumpUntil(
      [&] {
        loggedIn = loggedIn || IsZoomed(frame_) != FALSE;
        const auto asked = std::chrono::steady_clock::now();
        DWORD_PTR answer = 0;
        everyAnswer = everyAnswer && SendMessageTimeoutW(frame_, WM_NULL, 0, 0, SMTO_ABORTIFHUNG,
                                                         5000, &answer) != 0;
        slowestMs = std::max<long long>(slowestMs, MillisecondsSince(asked));
        return !standin_->LinesStartingWith(loginHop).empty();
      },
      60000);
  const long long burstMs = MillisecondsSince(burstStart);
  ASSERT_TRUE(done) << "the burst never ended";
  EXPECT_TRUE(everyAnswer) << "the frame stopped answering during the burst";
  // The burst lasts longer than the delayed switch.
  EXPECT_FALSE(loggedIn) << "halves of markers or ordinary pages counted as a login";
  EXPECT_EQ(standin_->LinesStartingWith("fire NavigateComplete2 frame=-1 \"" + hop).size(),
            static_cast<std::size_t>(kHops));

  ASSERT_NO_FATAL_FAILURE(WaitForGameMode());
  ASSERT_TRUE(WaitForDocument("http://127.0.0.1:18080/xf.html"));
  testsupport::PumpFor(300);
  const auto asked = std::chrono::steady_clock::now();
  DWORD_PTR answer = 0;
  EXPECT_NE(SendMessageTimeoutW(frame_, WM_NULL, 0, 0, SMTO_ABORTIFHUNG, 1000, &answer), 0);
  const long long afterMs = MillisecondsSince(asked);
  EXPECT_LT(afterMs, 1000);
  PROCESS_MEMORY_COUNTERS after = {};
  GetProcessMemoryInfo(process, &after, sizeof(after));
  CloseHandle(process);
  constexpr SIZE_T kMiB = 1024 * 1024;
  EXPECT_LT(after.WorkingSetSize, before.WorkingSetSize + 64 * kMiB);
  std::printf(
      "burst of %d navigations: %lld ms, slowest frame answer during it %lld ms, "
      "afterwards %lld ms, working set %u -> %u MiB\n",
      kHops, burstMs, slowestMs, afterMs, static_cast<unsigned>(before.WorkingSetSize / kMiB),
      static_cast<unsigned>(after.WorkingSetSize / kMiB));
  ASSERT_NO_FATAL_FAILURE(TopUpAndCloseThroughTheConfirmation(TopUp(L"")));
}

// Pages rename the player while the player clicks the links that carry the
// name: each opened address holds one whole name that a page really gave.
TEST_F(HostilePageTest, NamesChangingUnderTheTopUpLinksAreNeverTornOrInvented) {
  constexpr int kPages = 500;
  const std::string user = "http://127.0.0.1:18080/xf.html?n=";
  // Names of changing length (up to 60 units, all kept), each with a
  // character to encode and a Chinese one (UTF-8 E5 90 8D).
  auto name = [](int i) {
    return "p" + std::to_string(i) + "&名" + std::string(5 + (i * 7) % 50, 'x');
  };
  auto encoded = [](int i) {
    return "p" + std::to_string(i) + "%26%E5%90%8D" + std::string(5 + (i * 7) % 50, 'x');
  };
  std::string script =
      "page http://127.0.0.1:18080/wd/index.html*\n"
      "  title Landing\n"
      "  wait 300\n"
      "  navigate " +
      user + "0\n";
  for (int i = 0; i < kPages; ++i) {
    script += "page " + user + std::to_string(i) + "\n  title Player\n  element login_user text " +
              name(i) + "\n  wait 20\n  navigate " +
              (i + 1 < kPages ? user + std::to_string(i + 1)
                              : std::string("http://127.0.0.1:18080/end")) +
              "\n";
  }
  script += "page http://127.0.0.1:18080/end\n  title End\n";
  UrlRecorder recorder;
  ASSERT_NO_FATAL_FAILURE(Start(L"hostile_renames", script));

  // The launcher's top-up link every other click, its official site,
  // customer service and forum links in between.
  const POINT links[] = {{711, 144}, {612, 144}, {711, 144}, {919, 144}, {711, 144}, {1020, 144}};
  int clicks = 0;
  const bool ended = testsupport::PumpUntil(
      [&] {
        const POINT at = links[clicks % 6];
        ClickAt(launcher_, at.x, at.y);
        ++clicks;
        return !standin_
                    ->LinesStartingWith(
                        "fire DocumentComplete frame=-1 \"http://127.0.0.1:18080/end")
                    .empty();
      },
      120000);
  ASSERT_TRUE(ended) << "the pages never ended";
  // Every click's address reaches the recorder (a click may be lost to
  // pointer motion under load: links then open fewer times than clicked).
  std::size_t opened = 0;
  testsupport::PumpUntil(
      [&] {
        const std::size_t now = recorder.Urls().size();
        const bool settled = now == opened && now > 0;
        opened = now;
        testsupport::PumpFor(1500);
        return settled;
      },
      kWaitMs);
  EXPECT_EQ(client_->ExitCode(), static_cast<DWORD>(STILL_ACTIVE));

  std::vector<std::string> learned = {""};
  for (int i = 0; i < kPages; ++i) learned.push_back(encoded(i));
  const std::string topUp = std::string(VD_PAY_SITE) + "/?game_id=1306";
  int topUps = 0;
  for (const std::string& url : recorder.Urls()) {
    if (url.rfind(topUp, 0) != 0) continue;
    ++topUps;
    const std::string rest = url.substr(topUp.size());
    const std::string prefix = "&user_name=";
    const std::string value = rest.empty()                 ? ""
                              : rest.rfind(prefix, 0) == 0 ? rest.substr(prefix.size())
                                                           : "<bad>";
    EXPECT_NE(std::find(learned.begin(), learned.end(), value), learned.end()) << url;
  }
  std::printf("%d pages, %d link clicks, %zu links opened, %d top-up addresses checked\n", kPages,
              clicks, opened, topUps);
  EXPECT_GE(topUps, 5);

  // The last name reaches the close report.
  ASSERT_NO_FATAL_FAILURE(CloseThroughTheLauncher());
  ASSERT_TRUE(gametest::WaitForExit(*client_, kWaitMs));
  EXPECT_EQ(client_->ExitCode(), 0u);
  EXPECT_EQ(CloseReports(), 1);
}

// The browser thread is stuck inside a navigation when the client closes:
// for good, or coming back to life after the client has given up waiting for
// it. The client ends in its time, and nothing it freed is called.
TEST_F(HostilePageTest, ABrowserStuckInANavigationAtExitNeitherHoldsNorCrashesTheClient) {
  // Waiting for the thread ends after 10 s. A statistics server that never
  // answers keeps the process alive until a stand-in that comes back is
  // back: the reports kept since the start get at most 5 s, the close report 3 s.
  constexpr long long kStopWaitMs = 10000;
  constexpr long long kMarginMs = 4000;
  const struct {
    const wchar_t* name;
    int hangMs;
    bool silentServer;
    long long boundMs;
    bool backBeforeTheEnd;
  } cases[] = {
      {L"hostile_stuck_for_good", 40000, false, kStopWaitMs + kMarginMs, false},
      {L"hostile_stuck_and_back", 11500, true, kStopWaitMs + 5000 + 3000 + kMarginMs, true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.hangMs);
    const std::string script =
        "page http://127.0.0.1:18080/wd/index.html*\n"
        "  title Landing\n"
        "  wait 300\n"
        "  navigate http://127.0.0.1:18080/stuck\n"
        "page http://127.0.0.1:18080/stuck\n"
        "  hang " +
        std::to_string(c.hangMs) +
        "\n"
        "  title Stuck\n";
    stats_.Stop();
    testsupport::StatsServer::Options options;
    options.port = testsupport::ConfiguredStatsPort();
    if (c.silentServer) options.answer = "silent";
    ASSERT_TRUE(stats_.Start(options));
    client_ = std::make_unique<ClientProcess>();
    ASSERT_NO_FATAL_FAILURE(Start(c.name, script));
    ASSERT_TRUE(testsupport::PumpUntil(
        [&] { return !standin_->LinesStartingWith("hang ").empty(); }, kWaitMs))
        << "the browser never got stuck";

    const auto closing = std::chrono::steady_clock::now();
    ASSERT_TRUE(client_->CloseAndWait(static_cast<int>(c.boundMs)))
        << "the client did not end in time";
    const long long exitMs = MillisecondsSince(closing);
    std::printf("browser thread stuck for %d ms: close to exit %lld ms\n", c.hangMs, exitMs);
    EXPECT_EQ(client_->ExitCode(), 0u) << "the client crashed";
    EXPECT_EQ(!standin_->LinesStartingWith("hang over").empty(), c.backBeforeTheEnd);
  }
}

// What a framed advertisement can ask for in a new window. Only the web
// addresses reach the shell; every request is cancelled, so the browser
// opens no window of its own either.
TEST_F(HostilePageTest, NewWindowRequestsOpenOnlyWebAddresses) {
  UrlRecorder recorder({L"http", L"https", L"vdprobe"});
  // A program the shell would run for a path: it leaves a mark.
  const std::wstring probeFolder = testsupport::TestOutputDir() + L"\\newwindow_probe";
  CreateDirectoryW(probeFolder.c_str(), nullptr);
  const std::wstring mark = probeFolder + L"\\probe_ran.txt";
  const std::wstring probe = probeFolder + L"\\probe.bat";
  DeleteFileW(mark.c_str());
  {
    std::ofstream bat{std::filesystem::path(probe), std::ios::binary};
    bat << "@echo ran>>\"" << Utf8(mark) << "\"\r\n";
  }
  std::string fileUrl = "file:///" + Utf8(probe);
  std::replace(fileUrl.begin(), fileUrl.end(), '\\', '/');
  const std::string pay = VD_PAY_SITE;
  // The script's texts: \\ is one backslash, \t a tab, \r\n a line break.
  std::string probeText;  // in the script a backslash is written twice
  for (char c : Utf8(probe)) probeText += c == '\\' ? std::string("\\\\") : std::string(1, c);
  const std::vector<std::string> hostile = {
      probeText,
      fileUrl,
      "FILE:" + probeText,
      "..\\\\newwindow_probe\\\\probe.bat",
      "\\\\\\\\127.0.0.1\\\\share\\\\probe.bat",
      "javascript:window.close()",
      "vdprobe:run",
      "\\t" + pay + "/tab-first",
      "\\r\\n" + pay + "/line-first",
      pay + "/with\\r\\nline",
      pay + "/\"%20--new-window",
      "http:" + probeText,
  };
  const std::vector<std::string> web = {pay + "/?game_id=1306", "HTTPS://127.0.0.1:18083/Upper",
                                        "hTtP://127.0.0.1:18083/last"};
  std::string script =
      "page http://127.0.0.1:18080/wd/index.html*\n"
      "  title Landing\n"
      "  navigate http://127.0.0.1:18080/ads.html\n"
      "page http://127.0.0.1:18080/ads.html\n"
      "  title Ads\n";
  for (const std::string& url : hostile) script += "  wait 100\n  newwindow " + url + "\n";
  // Apart, so that each recorder's echo has the file to itself.
  for (const std::string& url : web) script += "  wait 1000\n  newwindow " + url + "\n";
  ASSERT_NO_FATAL_FAILURE(Start(L"hostile_newwindow", script));
  ASSERT_TRUE(testsupport::PumpUntil(
      [&] {
        return standin_->LinesStartingWith("fire NewWindow3").size() == hostile.size() + web.size();
      },
      kWaitMs));
  ASSERT_TRUE(
      testsupport::PumpUntil([&] { return recorder.Urls().size() >= web.size(); }, kWaitMs));
  // Time for anything the shell started late to leave its trace.
  testsupport::PumpFor(1500);

  // A URL with a line break spreads its log line over two.
  std::size_t cancelled = 0;
  for (const std::string& line : standin_->Lines()) {
    EXPECT_EQ(line.find("not cancelled"), std::string::npos) << line;
    if (line.find("\" cancelled: nothing opened") != std::string::npos) ++cancelled;
  }
  EXPECT_EQ(cancelled, hostile.size() + web.size());
  std::vector<std::string> opened = recorder.Urls();
  std::sort(opened.begin(), opened.end());
  std::vector<std::string> expected = web;
  std::sort(expected.begin(), expected.end());
  EXPECT_EQ(opened, expected);
  EXPECT_EQ(GetFileAttributesW(mark.c_str()), INVALID_FILE_ATTRIBUTES)
      << "the shell ran a local program";
  ASSERT_TRUE(client_->CloseAndWait(kWaitMs));
}

// A page's "login_user" text that would split Config.ini's lines: the
// control characters go before the name is stored, sent or put into a link.
TEST_F(HostilePageTest, ControlCharactersNeverReachConfigIniTheReportOrTheLink) {
  struct Row {
    const char* label;
    std::string scriptText;  // as the stand-in's script writes it
    std::wstring kept;
  } rows[] = {
      {"line_breaks", "\\r\\n[Install]\\r\\nInstallTime=1\\r\\n", L"[Install]InstallTime=1"},
      {"lone_cr", "ab\\rcd", L"abcd"},
      {"lone_lf", "ab\\ncd", L"abcd"},
      {"tab", "ab\\tcd", L"abcd"},
      {"nul", "ab\\0cd", L"abcd"},
      {"only_controls", "\\r\\n\\t\\0\\r", L""},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.label);
    const std::string script =
        "page http://127.0.0.1:18080/wd/index.html*\n"
        "  title Landing\n"
        "  navigate http://127.0.0.1:18080/game/xf.html\n"
        "page http://127.0.0.1:18080/game/xf.html\n"
        "  title Player\n"
        "  element login_user text " +
        row.scriptText + "\n";
    const std::wstring name =
        L"hostile_name_" + std::wstring(row.label, row.label + std::strlen(row.label));
    client_ = std::make_unique<ClientProcess>();
    ASSERT_NO_FATAL_FAILURE(Start(name.c_str(), script));
    ASSERT_TRUE(WaitForDocument("http://127.0.0.1:18080/game/xf.html"));
    testsupport::PumpFor(300);

    {
      UrlRecorder recorder;
      ClickAt(launcher_, 711, 144);
      ASSERT_TRUE(testsupport::PumpUntil([&] { return !recorder.Urls().empty(); }, kWaitMs));
      std::string topUp = std::string(VD_PAY_SITE) + "/?game_id=1306";
      if (!row.kept.empty()) topUp += "&user_name=" + Utf8(row.kept);
      EXPECT_EQ(recorder.Urls()[0], topUp);
    }
    const std::size_t before = stats_.Requests().size();
    ASSERT_TRUE(client_->CloseAndWait(kWaitMs));

    EXPECT_EQ(ReadIni(folder_, L"Common", L"user_name"), row.kept);
    EXPECT_EQ(ReadIni(folder_, L"Install", L"InstallTime"), L"<missing>");
    wchar_t sections[512] = {};
    const DWORD n =
        GetPrivateProfileSectionNamesW(sections, 512, (folder_ + L"\\Config.ini").c_str());
    EXPECT_EQ(std::wstring(sections, n), std::wstring(L"GameInfo\0Common\0", 16));
    wchar_t common[1024] = {};
    const DWORD c =
        GetPrivateProfileSectionW(L"Common", common, 1024, (folder_ + L"\\Config.ini").c_str());
    EXPECT_EQ(std::wstring(common, c), L"RunCount=1" + std::wstring(1, L'\0') + L"user_name=" +
                                           row.kept + std::wstring(1, L'\0'));
    const auto requests = stats_.Requests();
    ASSERT_EQ(requests.size(), before + 1);
    EXPECT_EQ(requests.back().FieldText("action"), "close");
    EXPECT_EQ(requests.back().form.size(), 7u) << requests.back().body;
    EXPECT_EQ(requests.back().FieldText("user_name"), Utf8(row.kept));
  }
}

}  // namespace
