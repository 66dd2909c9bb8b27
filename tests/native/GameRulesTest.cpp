/*
 * Table tests for the game client's rules. They cover recognising login pages and reading the
 * server id, and deciding which addresses may be handed to the shell. They also cover cleaning a
 * learned user name, building link addresses from menu ids, window and tray menu geometry, and
 * choosing the monitor a frame fills. Each table pairs inputs with expected results, and each loop
 * attaches a message identifying the failing row.
 */
#include <gtest/gtest.h>

#include <string>

#include "FrameGeometry.h"
#include "LinkTable.h"
#include "LoginRules.h"
#include "MonitorRules.h"

namespace {

// The gate host passed to IsLoginUrl; a URL containing it counts as a login page.
constexpr wchar_t kGate[] = L"gate.example.test";

// A URL counts as a login page if it contains "act=gamelogin" or the gate host, with case matched
// exactly. "act=gamelog" alone is not enough.
TEST(IsLoginUrl, MatchesTheMarkersCaseSensitively) {
  struct Row {
    const wchar_t* url;
    bool login;
  } rows[] = {
      {L"http://g.test/play?act=gamelogin&server_id=27&x=1", true},
      {L"http://gate.example.test/login", true},
      {L"http://g.test/play?ACT=GAMELOGIN&server_id=27", false},
      {L"http://GATE.EXAMPLE.TEST/login", false},
      {L"http://g.test/wd/index.html?act=gamelog", false},
      {L"", false},
  };
  for (const Row& row : rows) EXPECT_EQ(IsLoginUrl(row.url, kGate), row.login) << row.url;
  EXPECT_FALSE(IsLoginUrl(L"http://g.test/", L"")) << "an empty gate host matches nothing";
}

// The id runs from just after the first "server_id=" to the next '&' or the end of the URL. An
// empty value still counts as found, and the id is cut to 63 characters: 100 nines give 63.
TEST(ExtractServerId, TakesTheTextUpToTheNextAmpersand) {
  struct Row {
    std::wstring url;
    bool found;
    std::wstring id;
  } rows[] = {
      {L"http://g.test/?act=gamelogin&server_id=27&x=1", true, L"27"},
      {L"http://g.test/?act=gamelogin&server_id=27", true, L"27"},
      {L"http://g.test/?server_id=&x=1", true, L""},
      {L"http://g.test/?server_id=5&server_id=6", true, L"5"},
      {L"http://g.test/?act=gamelogin", false, L"kept"},
      {L"http://g.test/?server_id=" + std::wstring(100, L'9'), true, std::wstring(63, L'9')},
  };
  for (const Row& row : rows) {
    // Starting from "kept" shows that a URL without the marker leaves the output untouched.
    std::wstring id = L"kept";
    EXPECT_EQ(ExtractServerId(row.url, &id), row.found) << row.url;
    EXPECT_EQ(id, row.id) << row.url;
  }
}

TEST(ExtractServerId, CutsALongIdAtACharacterBoundary) {
  const std::wstring pair = {static_cast<wchar_t>(0xD83D), static_cast<wchar_t>(0xDE00)};
  std::wstring id;
  // 62 digits plus a pair make 64 units. Cutting at 63 would split the pair, so it is dropped
  // whole, leaving 62 digits.
  ASSERT_TRUE(ExtractServerId(L"?server_id=" + std::wstring(62, L'1') + pair, &id));
  EXPECT_EQ(id, std::wstring(62, L'1'));
}

// The scheme must be http or https in any case, followed by "//" and a non-empty host after an
// optional user@ and before any port. A leading space or tab, a control character anywhere (CR,
// LF, DEL, NUL) or a double quote makes the address refused, while a plain space in the path is
// allowed.
TEST(IsWebAddress, LetsOnlyHttpAndHttpsAddressesReachTheShell) {
  using namespace std::string_literals;
  struct Row {
    std::wstring url;
    bool open;
  } rows[] = {
      {L"http://127.0.0.1:18083/?game_id=1306", true},
      {L"https://pay.example.test/top-up", true},
      {L"HTTP://g.test/", true},
      {L"hTtPs://g.test", true},
      {L"http://user@g.test:8080/a b", true},
      {L"http://g.test?q=1", true},
      {L"file:///C:/Windows/system32/calc.exe", false},
      {L"FILE://host/share/x.exe", false},
      {L"C:\\Windows\\system32\\calc.exe", false},
      {L"..\\..\\x.exe", false},
      {L"\\\\host\\share\\x.exe", false},
      {L"javascript:alert(1)", false},
      {L"vbscript:msgbox(1)", false},
      {L"ms-settings:", false},
      {L"mailto:a@g.test", false},
      {L"httpx://g.test/", false},
      {L"http:g.test/x.exe", false},
      {L"http:\\\\host\\share\\x.exe", false},
      {L"http:///x", false},
      {L"http://:80/x", false},
      {L"http://user@/x", false},
      {L" http://g.test/", false},
      {L"\thttp://g.test/", false},
      {L"\x0Bhttp://g.test/", false},
      {L"http://g.test/\r\nx", false},
      {L"http://g.test/\x7F", false},
      {L"http://g.test/"s + L'\0' + L"x", false},
      {L"http://g.test/\" --new-window file:///C:/x.exe", false},
      {L"http:", false},
      {L"https", false},
      {L"", false},
  };
  // The size is printed instead of the URL because some URLs hold control characters.
  for (const Row& row : rows) EXPECT_EQ(IsWebAddress(row.url), row.open) << row.url.size();
}

// C0 control characters and DEL are removed, while C1 characters and U+00A0 are kept. The result
// is then cut to 63 characters.
TEST(LearnedUserName, DropsControlCharactersAndKeepsTheRest) {
  using namespace std::string_literals;
  struct Row {
    std::wstring text;
    std::wstring name;
  } rows[] = {
      {L"player27", L"player27"},
      {L"\r\n[Install]\r\nInstallTime=1\r\n", L"[Install]InstallTime=1"},
      {L"a\rb", L"ab"},
      {L"a\nb", L"ab"},
      {L"a\tb", L"ab"},
      {L"a"s + L'\0' + L"b", L"ab"},
      {L"\x1F\x7F\x01"
       L"a\x1Bz",
       L"az"},
      {L"\r\n\t"s + L'\0' + L"\x7F", L""},
      {L"[x]=&#% \x80\x9F\u00A0", L"[x]=&#% \x80\x9F\u00A0"},
      // Removed first, then cut: the capacity counts what is kept.
      {std::wstring(70, L'\n') + std::wstring(63, L'k'), std::wstring(63, L'k')},
      {std::wstring(70, L'm'), std::wstring(63, L'm')},
  };
  for (const Row& row : rows) EXPECT_EQ(LearnedUserName(row.text), row.name) << row.text.size();
}

TEST(IsUserPageUrl, LooksForTheUserPage) {
  EXPECT_TRUE(IsUserPageUrl(L"http://g.test/xf.html?x=1"));
  // The page name is matched case-sensitively.
  EXPECT_FALSE(IsUserPageUrl(L"http://g.test/XF.HTML"));
}

// Each link has two ids that lead to the same address. 10023 always adds user_name and adds
// server_id only when both user and server are known. 1006 adds user_name only when it is
// non-empty and never adds server_id. An unknown id such as 20 gives an empty address.
TEST(BuildLinkAddress, OpensTheAddressOfEachLink) {
  const LinkSites sites{L"http://game.test", L"http://forum.test", L"http://portal.test",
                        L"http://pay.test"};
  struct Row {
    int id;
    LinkUser user;
    std::wstring address;
  } rows[] = {
      {10020, {}, L"http://portal.test/kf.html"},
      {1005, {}, L"http://portal.test/kf.html"},
      {10021, {}, L"http://forum.test/"},
      {1004, {}, L"http://forum.test/"},
      {10022, {}, L"http://game.test/"},
      {1003, {}, L"http://game.test/"},
      {10024, {}, L"http://portal.test/my.php?act=fcm"},
      {10023, {}, L"http://pay.test/?game_id=1306&user_name="},
      {10023, {L"abcd1234", L""}, L"http://pay.test/?game_id=1306&user_name=abcd1234"},
      {10023,
       {L"abcd1234", L"27"},
       L"http://pay.test/?game_id=1306&user_name=abcd1234&server_id=27"},
      {1006, {}, L"http://pay.test/?game_id=1306"},
      {1006, {L"", L"27"}, L"http://pay.test/?game_id=1306"},
      {1006, {L"abcd1234", L"27"}, L"http://pay.test/?game_id=1306&user_name=abcd1234"},
      {20, {L"abcd1234", L"27"}, L""},
  };
  for (const Row& row : rows) {
    EXPECT_EQ(BuildLinkAddress(row.id, sites, row.user), row.address) << row.id;
  }
}

// Values are percent-encoded, so an '&' in the name stays inside user_name and cannot add another
// parameter. Non-ASCII characters become UTF-8 escapes.
TEST(BuildLinkAddress, EncodesValuesSoTheyCannotAddParameters) {
  const LinkSites sites{L"http://g", L"http://f", L"http://p", L"http://pay"};
  EXPECT_EQ(BuildLinkAddress(10023, sites, {L"a&server_id=1", L"2 3#"}),
            L"http://pay/?game_id=1306&user_name=a%26server_id=1&server_id=2%203%23");
  EXPECT_EQ(BuildLinkAddress(1006, sites, {L"王", L""}),
            L"http://pay/?game_id=1306&user_name=%E7%8E%8B");
}

// The offset is (area - frame) / 2 with C++ division, which truncates toward zero. (1920 - 1207) /
// 2 = 356, and (1024 - 1207) / 2 = -91 when the frame is larger than the area.
TEST(FrameGeometry, CentresWithTruncatingDivision) {
  struct Row {
    int w, h;
    FrameSize size;
    int x, y;
  } rows[] = {
      {1920, 1040, {1207, 670}, 356, 185},
      {1921, 1041, {1207, 670}, 357, 185},
      {1024, 600, {1207, 670}, -91, -35},
      {1366, 728, {1020, 704}, 173, 12},
  };
  for (const Row& row : rows) {
    FramePoint p = CentreInArea(row.w, row.h, row.size);
    EXPECT_EQ(p.x, row.x) << row.w;
    EXPECT_EQ(p.y, row.y) << row.h;
  }
}

// Game mode wants 1020x704 when the screen holds it, and 563x378 otherwise. Login mode uses
// 563x378. A screen smaller than that gives 0x0.
TEST(FrameGeometry, PicksTheMinimumTrackSizeTheScreenHolds) {
  struct Row {
    int w, h;
    bool game;
    int minW, minH;
  } rows[] = {
      {1920, 1080, true, 1020, 704}, {1020, 704, true, 1020, 704}, {1019, 704, true, 563, 378},
      {1920, 1080, false, 563, 378}, {563, 378, true, 563, 378},   {562, 378, false, 0, 0},
  };
  for (const Row& row : rows) {
    FrameSize s = MinimumTrackSize(row.w, row.h, row.game);
    EXPECT_EQ(s.width, row.minW) << row.w << "x" << row.h;
    EXPECT_EQ(s.height, row.minH) << row.w << "x" << row.h;
  }
}

// The menu's y is the cursor's y capped at the work area's bottom, minus the menu height:
// min(1070, 1040) - 48 = 992, and 1000 - 48 = 952.
TEST(FrameGeometry, PlacesTheTrayMenuAboveTheCursor) {
  struct Row {
    FramePoint cursor;
    int workW, workH, screenW, menuH;
    int x, y;
  } rows[] = {
      {{1800, 1070}, 1920, 1040, 1920, 48, 1770, 992},
      {{1800, 1000}, 1920, 1040, 1920, 48, 1770, 952},
      {{1880, 500}, 1860, 1080, 1920, 48, 1784, 452},
  };
  for (const Row& row : rows) {
    FramePoint p = TrayMenuOrigin(row.cursor, row.workW, row.workH, row.screenW, row.menuH);
    EXPECT_EQ(p.x, row.x);
    EXPECT_EQ(p.y, row.y);
  }
}

// Where a maximized or full-screen game frame goes, for a frame on each
// monitor of common layouts.
TEST(MonitorRules, AFrameFillsItsOwnMonitor) {
  // 1920x1080 primary at the origin; its taskbar (40 high or 60 wide) on one edge.
  const MonitorAreas primaryBottomBar{{0, 0, 1920, 1080}, {0, 0, 1920, 1040}};
  // Each MonitorAreas holds the whole monitor and then its work area, both as left, top, right,
  // bottom; here the taskbar takes the top 40 rows.
  const MonitorAreas primaryTopBar{{0, 0, 1920, 1080}, {0, 40, 1920, 1080}};
  const MonitorAreas primaryLeftBar{{0, 0, 1920, 1080}, {60, 0, 1920, 1080}};
  const MonitorAreas primaryRightBar{{0, 0, 1920, 1080}, {0, 0, 1860, 1080}};
  const MonitorAreas rightOfPrimary{{1920, 0, 3200, 1024}, {1920, 0, 3200, 984}};
  const MonitorAreas abovePrimary{{0, -1200, 1600, 0}, {0, -1200, 1600, -40}};
  const MonitorAreas leftOfPrimary{{-1280, 200, 0, 1224}, {-1220, 200, 0, 1224}};
  // Per the rows, a frame on one monitor belongs to that monitor, and a frame across two belongs
  // to the one it is mostly on. A frame touching no monitor goes to the nearest one, even when it
  // is far off screen.
  struct Row {
    const char* layout;
    std::vector<MonitorAreas> monitors;
    ScreenBox frame;
    int monitor;
  } rows[] = {
      {"single, taskbar below", {primaryBottomBar}, {100, 100, 1120, 804}, 0},
      {"single, taskbar above", {primaryTopBar}, {100, 100, 1120, 804}, 0},
      {"single, taskbar left", {primaryLeftBar}, {100, 100, 1120, 804}, 0},
      {"single, taskbar right", {primaryRightBar}, {100, 100, 1120, 804}, 0},
      {"side by side, on the primary",
       {primaryBottomBar, rightOfPrimary},
       {100, 100, 1120, 804},
       0},
      {"side by side, on the second", {primaryBottomBar, rightOfPrimary}, {2000, 50, 3020, 754}, 1},
      {"side by side, mostly on the second",
       {primaryBottomBar, rightOfPrimary},
       {1500, 100, 2520, 804},
       1},
      {"side by side, maximized on the second",
       {primaryBottomBar, rightOfPrimary},
       {1920, 0, 3200, 984},
       1},
      {"one above the other, on the upper",
       {primaryBottomBar, abovePrimary},
       {200, -900, 1220, -196},
       1},
      {"one above the other, on the lower",
       {primaryBottomBar, abovePrimary},
       {200, 300, 1220, 1004},
       0},
      {"second left with negative coordinates",
       {primaryRightBar, leftOfPrimary},
       {-1100, 300, -80, 1004},
       1},
      {"second left, straddling towards the primary",
       {primaryRightBar, leftOfPrimary},
       {-700, 300, 320, 1004},
       1},
      {"off every monitor, nearest the second",
       {primaryBottomBar, rightOfPrimary},
       {3300, 100, 4320, 804},
       1},
      {"hidden far away, nearest the primary",
       {primaryBottomBar, rightOfPrimary},
       {-32000, -32000, -31840, -31972},
       0},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.layout);
    EXPECT_EQ(MonitorOfWindow(row.monitors, row.frame), row.monitor);
    // The expected index also picks the areas the frame should fill, so each row checks both the
    // monitor choice and its rectangles.
    const MonitorAreas& own = row.monitors[static_cast<std::size_t>(row.monitor)];
    // false asks for the work area (maximized), and true asks for the whole monitor (full screen).
    EXPECT_TRUE(FrameFillArea(row.monitors, row.frame, false) == own.work);
    EXPECT_TRUE(FrameFillArea(row.monitors, row.frame, true) == own.monitor);
  }
  // With no monitors there is no index (-1) and an empty box.
  EXPECT_EQ(MonitorOfWindow({}, {0, 0, 10, 10}), -1);
  EXPECT_TRUE(FrameFillArea({}, {0, 0, 10, 10}, true) == ScreenBox{});
}

}  // namespace
