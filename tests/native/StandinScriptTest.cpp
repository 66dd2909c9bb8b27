#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <fstream>
#include <iterator>

#include <string>
#include <vector>

#include "HostPath.h"
#include "Playback.h"
#include "Script.h"

namespace {

// The script exercises a byte-order mark, a '#' comment, a CRLF line end, indented lines and
// backslash escapes. Lines naming the same element id merge into one element, so three ids give
// three elements. Waits add up into the delay of the next action and restart after it: 100 + 50
// give newwindow 150, scripterror gets 0 and navigate gets 30. The refuse lines set script-wide
// flags wherever they appear.
TEST(StandinScript, ReadsEveryKindOfLine) {
  ParsedScript parsed = ParseScript(
      "\xEF\xBB\xBF# a comment\n"
      "page http://game/wd/index.html*\r\n"
      "  title 登录\n"
      "  body <p>one\\ntwo</p>\n"
      "  element login_user text alice smith\n"
      "  element login_user html <b>alice</b>\n"
      "  element pwd attr value secret word\n"
      "  element ctl text a\\rb\\0c\\td\\\\n\n"
      "  frame http://game/ad.html\n"
      "  flash\n"
      "  load 40\n"
      "  hang 12000\n"
      "  wait 100\n"
      "  wait 50\n"
      "  newwindow http://portal/kf.html 0x6\n"
      "  scripterror 12 5 -2146827850 Object expected\n"
      "  wait 30\n"
      "  navigate http://game/next.html\n"
      "page http://bad/*\n"
      "  error 404\n"
      "  silent NavigateComplete2\n"
      "  silent DocumentComplete\n"
      "refuse create\n"
      "refuse activeobject\n");
  // gtest evaluates the streamed message only when the assertion fails, that is when problems is
  // not empty, so problems[0] is in range.
  ASSERT_TRUE(parsed.problems.empty())
      << parsed.problems[0].line << ": " << parsed.problems[0].message;
  ASSERT_EQ(parsed.script.pages.size(), 2u);
  const ScriptPage& p = parsed.script.pages[0];
  EXPECT_EQ(p.pattern, L"http://game/wd/index.html*");
  EXPECT_EQ(p.title, L"登录");
  EXPECT_EQ(p.body, L"<p>one\ntwo</p>");
  ASSERT_EQ(p.elements.size(), 3u);
  EXPECT_EQ(p.elements[2].text, std::wstring(L"a\rb\0c\td\\n", 9));
  EXPECT_EQ(p.elements[0].id, L"login_user");
  EXPECT_EQ(p.elements[0].text, std::wstring(L"alice smith"));
  EXPECT_EQ(p.elements[0].html, std::wstring(L"<b>alice</b>"));
  ASSERT_EQ(p.elements[1].attributes.size(), 1u);
  EXPECT_EQ(p.elements[1].attributes[0].first, L"value");
  EXPECT_EQ(p.elements[1].attributes[0].second, L"secret word");
  EXPECT_EQ(p.frames, std::vector<std::wstring>{L"http://game/ad.html"});
  EXPECT_TRUE(p.flash);
  EXPECT_EQ(p.loadMs, 40);
  EXPECT_EQ(p.hangMs, 12000);
  EXPECT_TRUE(parsed.script.refuseCreation);
  EXPECT_TRUE(parsed.script.refuseActiveObject);
  ASSERT_EQ(p.actions.size(), 3u);
  EXPECT_EQ(p.actions[0].kind, ActionKind::NewWindow);
  EXPECT_EQ(p.actions[0].delayMs, 150);
  // 0x6 in the script is read as hexadecimal.
  EXPECT_EQ(p.actions[0].flags, 6u);
  EXPECT_EQ(p.actions[1].kind, ActionKind::ScriptError);
  EXPECT_EQ(p.actions[1].delayMs, 0);
  EXPECT_EQ(p.actions[1].errorLine, 12);
  EXPECT_EQ(p.actions[1].errorCharacter, 5);
  EXPECT_EQ(p.actions[1].errorCode, -2146827850L);
  EXPECT_EQ(p.actions[1].message, L"Object expected");
  EXPECT_EQ(p.actions[2].kind, ActionKind::Navigate);
  EXPECT_EQ(p.actions[2].delayMs, 30);
  EXPECT_EQ(p.actions[2].url, L"http://game/next.html");
  EXPECT_EQ(parsed.script.pages[1].errorStatus, 404L);
  EXPECT_FALSE(p.silentNavigateComplete || p.silentDocumentComplete);
  EXPECT_TRUE(parsed.script.pages[1].silentNavigateComplete);
  EXPECT_TRUE(parsed.script.pages[1].silentDocumentComplete);
}

// Each bad line must yield exactly one problem with the expected message and its 1-based line
// number, and must add nothing to any page.
TEST(StandinScript, SkipsBadLinesAndSaysWhere) {
  struct Case {
    const char* line;
    const char* problem;
  } cases[] = {
      {"title before any page", "a page line must come first"},
      {"page", "page needs a URL pattern"},
      {"bogus 1", "unknown keyword"},
      {"load soon", "load needs milliseconds"},
      {"wait -5", "wait needs milliseconds"},
      {"error", "error needs a status number"},
      {"element id", "element needs an id and text, html or attr"},
      {"element id value x", "element needs text, html or attr"},
      {"element id attr", "attr needs a name"},
      {"newwindow", "newwindow needs a URL"},
      {"newwindow http://x often", "newwindow flags must be a number"},
      {"scripterror 1 two 3 msg", "scripterror needs line, character and code numbers"},
      {"frame", "frame needs a URL"},
      {"flash now", "flash takes nothing"},
      {"hang long", "hang needs milliseconds"},
      {"refuse navigation", "refuse takes create or activeobject"},
      {"silent TitleChange", "silent takes NavigateComplete2 or DocumentComplete"},
  };
  for (const Case& c : cases) {
    // Every case but the first sits under a page line so that the keyword itself is what fails;
    // the first fails because no page line comes before it.
    std::string text = std::string(c.line) == "title before any page" ? "" : "page http://a/\n";
    text += c.line;
    ParsedScript parsed = ParseScript(text);
    ASSERT_EQ(parsed.problems.size(), 1u) << c.line;
    EXPECT_EQ(parsed.problems[0].message, c.problem) << c.line;
    EXPECT_EQ(parsed.problems[0].line, text.find('\n') == std::string::npos ? 1 : 2) << c.line;
    for (const ScriptPage& page : parsed.script.pages) EXPECT_TRUE(page.elements.empty()) << c.line;
  }
}

// A rejected value leaves the field as it was, so load stays 20 after "load -2".
TEST(StandinScript, ARefusedLoadKeepsTheEarlierOne) {
  ParsedScript parsed = ParseScript("page http://a/\nload 20\nload -2\n");
  ASSERT_EQ(parsed.problems.size(), 1u);
  EXPECT_EQ(parsed.script.pages[0].loadMs, 20);
}

TEST(StandinScript, WaitsThatOverflowTheDelayAreSkipped) {
  ParsedScript parsed =
      ParseScript("page http://a/\nwait 2147483000\nwait 647\nwait 1\nnavigate http://b/\n");
  ASSERT_EQ(parsed.problems.size(), 1u);
  EXPECT_EQ(parsed.problems[0].line, 4);
  EXPECT_EQ(parsed.problems[0].message, "waits add up to too long");
  ASSERT_EQ(parsed.script.pages[0].actions.size(), 1u);
  EXPECT_EQ(parsed.script.pages[0].actions[0].delayMs, 2147483647);
}

// Each broken piece becomes U+FFFD and decoding goes on. A cut two-byte sequence gives one
// replacement and a cut three-byte one gives two. The overlong C0 AF gives two, 0xFF gives one
// before 'x', and an encoded surrogate gives three.
TEST(StandinScript, DecodesUtf8AndReplacesBrokenBytes) {
  struct Case {
    const char* utf8;
    std::wstring wide;
  } cases[] = {
      {"abc", L"abc"},
      {"\xC3\xA9", L"\xE9"},
      {"\xE5\x85\xB3\xE9\x97\xAD", L"关闭"},
      {"\xC3", L"\xFFFD"},
      {"\xE5\x85", L"\xFFFD\xFFFD"},
      {"\xC0\xAF", L"\xFFFD\xFFFD"},
      {"\xFFx", L"\xFFFDx"},
      {"\xED\xA0\x80", L"\xFFFD\xFFFD\xFFFD"},
  };
  for (const Case& c : cases) EXPECT_EQ(Utf8ToWide(c.utf8), c.wide) << c.utf8;
  std::wstring emoji = Utf8ToWide("\xF0\x9F\x98\x80");
  // A character beyond U+FFFF takes a surrogate pair where wchar_t is 16 bits and one unit where
  // it is 32 bits.
  EXPECT_EQ(emoji.size(), sizeof(wchar_t) == 2 ? 2u : 1u);
}

// The cases show a pattern must cover the whole URL, letters are compared case-sensitively, '*'
// matches any run including an empty one, and the fixed parts must appear in the pattern's order.
TEST(StandinScript, MatchesUrlPatterns) {
  struct Case {
    const wchar_t* pattern;
    const wchar_t* url;
    bool match;
  } cases[] = {
      {L"http://a/x.html", L"http://a/x.html", true},
      {L"http://a/x.html", L"http://a/x.html?q=1", false},
      {L"http://a/x.html*", L"http://a/x.html?q=1", true},
      {L"*xf.html*", L"http://a/b/xf.html?u=1", true},
      {L"*act=gamelogin*server_id=*", L"http://a/?act=gamelogin&server_id=27", true},
      {L"*act=gamelogin*server_id=*", L"http://a/?server_id=27&act=gamelogin", false},
      {L"*", L"", true},
      {L"HTTP://A/*", L"http://a/", false},
      {L"a*b*c", L"abbbc", true},
      {L"a*b*c", L"acb", false},
      {L"**x", L"abx", true},
      {L"*ab", L"aab", true},
      {L"x*", L"", false},
      {L"", L"", true},
  };
  for (const Case& c : cases)
    EXPECT_EQ(UrlMatches(c.pattern, c.url), c.match) << c.pattern << " " << c.url;
}

// Many stars against a long URL that almost matches must not try every split.
TEST(StandinScript, ManyStarsAgainstALongUrlStayFast) {
  // 120 stars around one 'b' against 20000 'b's without the final '!'; the match must fail, then
  // succeed once '!' is added, both within two seconds.
  std::wstring pattern =
      L"http://a/" + std::wstring(60, L'*') + L"b" + std::wstring(60, L'*') + L"!";
  std::wstring url = L"http://a/" + std::wstring(20000, L'b');
  auto start = std::chrono::steady_clock::now();
  EXPECT_FALSE(UrlMatches(pattern, url));
  EXPECT_TRUE(UrlMatches(pattern, url + L"!"));
  EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(2));
}

// FindPage returns the first page in script order whose pattern matches, so the specific page must
// come before the catch-all; with no match it returns nullptr.
TEST(StandinScript, FirstMatchingPageWins) {
  ParsedScript parsed = ParseScript("page http://a/one\ntitle 1\npage http://a/*\ntitle 2\n");
  EXPECT_EQ(FindPage(parsed.script, L"http://a/one")->title, L"1");
  EXPECT_EQ(FindPage(parsed.script, L"http://a/two")->title, L"2");
  EXPECT_EQ(FindPage(parsed.script, L"http://b/"), nullptr);
}

TEST(StandinScript, ShippedExampleReadsCleanly) {
  const char* source = std::getenv("VD_SOURCE_DIR");
  ASSERT_NE(source, nullptr);
  // Binary mode passes the file's bytes, line ends included, to ParseScript unchanged.
  std::ifstream in(std::string(source) + "/standin/examples/login.txt", std::ios::binary);
  std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  ASSERT_FALSE(text.empty());
  ParsedScript parsed = ParseScript(text);
  EXPECT_TRUE(parsed.problems.empty())
      << parsed.problems[0].line << ": " << parsed.problems[0].message;
  ASSERT_EQ(parsed.script.pages.size(), 3u);
  const ScriptPage* game =
      FindPage(parsed.script, L"http://127.0.0.1:18080/game/xf.html?server_id=27");
  ASSERT_NE(game, nullptr);
  EXPECT_TRUE(game->flash);
  EXPECT_EQ(game->title, L"第27服");
}

// A path starting with '/' is prefixed with Z: and its slashes are turned into backslashes; drive
// paths, relative paths and the empty string come back as given.
TEST(StandinHostPath, UnixPathsLandOnDriveZ) {
  struct Case {
    const wchar_t* given;
    const wchar_t* opened;
  } cases[] = {
      {L"/tmp/standin.log", L"Z:\\tmp\\standin.log"},
      {L"C:\\logs\\a.log", L"C:\\logs\\a.log"},
      {L"relative/a.txt", L"relative/a.txt"},
      {L"", L""},
  };
  for (const Case& c : cases) EXPECT_EQ(HostPath(c.given), c.opened) << c.given;
}

// The PlannedEvent fields this file compares, with equality so whole sequences can be checked at
// once.
struct Fired {
  EventKind kind;
  int frame;
  std::wstring url;
  int delayMs;
  bool operator==(const Fired& o) const {
    return kind == o.kind && frame == o.frame && url == o.url && delayMs == o.delayMs;
  }
};

std::vector<Fired> Drain(Playback& playback) {
  std::vector<Fired> out;
  while (!playback.Empty()) {
    PlannedEvent e = playback.Pop();
    out.push_back({e.kind, e.frame, e.url, e.delayMs});
  }
  return out;
}

// The parsed script is static, so the returned reference stays valid for every test that plays it.
const ScriptPage& PageWithFrames() {
  static const ParsedScript parsed = ParseScript(
      "page http://a/\n title T\n frame http://a/f0\n frame http://a/f1\n load 20\n"
      " wait 100\n newwindow http://b/\n navigate http://a/next\n");
  return parsed.script.pages[0];
}

TEST(StandinPlayback, FiresTopFramesThenScriptInTheControlsOrder) {
  using K = EventKind;
  Playback playback;
  playback.Start(PlanNavigation(&PageWithFrames(), L"http://a/"));
  // First come the top level's BeforeNavigate2 and NavigateComplete2, the latter carrying the load
  // delay of 20, then the title. Each frame's three events follow in script order, then the top
  // DocumentComplete. The actions come last, with their waits as delays.
  std::vector<Fired> expected = {
      {K::BeforeNavigate, kTopLevel, L"http://a/", 0},
      {K::NavigateComplete, kTopLevel, L"http://a/", 20},
      {K::TitleChange, kTopLevel, L"T", 0},
      {K::BeforeNavigate, 0, L"http://a/f0", 0},
      {K::NavigateComplete, 0, L"http://a/f0", 0},
      {K::DocumentComplete, 0, L"http://a/f0", 0},
      {K::BeforeNavigate, 1, L"http://a/f1", 0},
      {K::NavigateComplete, 1, L"http://a/f1", 0},
      {K::DocumentComplete, 1, L"http://a/f1", 0},
      {K::DocumentComplete, kTopLevel, L"http://a/", 0},
      {K::NewWindow, kTopLevel, L"http://b/", 100},
      {K::Navigate, kTopLevel, L"http://a/next", 0},
  };
  EXPECT_EQ(Drain(playback), expected);
}

TEST(StandinPlayback, UnscriptedAndFailingNavigations) {
  using K = EventKind;
  Playback playback;
  // With no scripted page the title is the URL itself and no event has a delay.
  playback.Start(PlanNavigation(nullptr, L"http://x/"));
  std::vector<Fired> empty = {{K::BeforeNavigate, kTopLevel, L"http://x/", 0},
                              {K::NavigateComplete, kTopLevel, L"http://x/", 0},
                              {K::TitleChange, kTopLevel, L"http://x/", 0},
                              {K::DocumentComplete, kTopLevel, L"http://x/", 0}};
  EXPECT_EQ(Drain(playback), empty);

  ParsedScript bad =
      ParseScript("page http://bad/\nerror -2146697211\nload 5\nnavigate http://a/\n");
  std::vector<PlannedEvent> plan = PlanNavigation(&bad.script.pages[0], L"http://bad/");
  // An error page plans only BeforeNavigate2 and a NavigateError carrying the status and the load
  // delay; the navigate line is not played.
  ASSERT_EQ(plan.size(), 2u);
  EXPECT_EQ(plan[1].kind, K::NavigateError);
  EXPECT_EQ(plan[1].status, -2146697211L);
  EXPECT_EQ(plan[1].delayMs, 5);
}

// Only the page's own completions can be silent, each on its own line.
TEST(StandinPlayback, SilentCompletionsStayInTheirPlace) {
  using K = EventKind;
  const struct {
    const char* line;
    bool navigateSilent;
    bool documentSilent;
  } cases[] = {
      {"", false, false},
      {"silent NavigateComplete2", true, false},
      {"silent DocumentComplete", false, true},
  };
  for (const auto& c : cases) {
    ParsedScript parsed =
        ParseScript(std::string("page http://a/\nframe http://a/f\n") + c.line + "\n");
    std::vector<PlannedEvent> plan = PlanNavigation(&parsed.script.pages[0], L"http://a/");
    // Seven events: the top level's BeforeNavigate2, NavigateComplete2, title change and
    // DocumentComplete, plus the frame's three.
    ASSERT_EQ(plan.size(), 7u) << c.line;
    for (const PlannedEvent& e : plan) {
      const bool top = e.frame == kTopLevel;
      const bool wanted = top && ((e.kind == K::NavigateComplete && c.navigateSilent) ||
                                  (e.kind == K::DocumentComplete && c.documentSilent));
      EXPECT_EQ(e.silent, wanted) << c.line << ", event " << static_cast<int>(e.kind);
    }
  }
}

TEST(StandinPlayback, CancelDropsOnlyWhatItStops) {
  using K = EventKind;
  Playback playback;
  playback.Start(PlanNavigation(&PageWithFrames(), L"http://a/"));
  for (int i = 0; i < 4; ++i) (void)playback.Pop();  // up to the first frame's BeforeNavigate2
  // Cancelling frame 0 drops its pending NavigateComplete2 and DocumentComplete: 12 - 4 popped - 2
  // dropped leaves 6, with NewWindow fifth.
  playback.CancelNavigation(0);
  std::vector<Fired> rest = Drain(playback);
  ASSERT_EQ(rest.size(), 6u);
  EXPECT_EQ(rest[0], (Fired{K::BeforeNavigate, 1, L"http://a/f1", 0}));
  EXPECT_EQ(rest[4].kind, K::NewWindow);

  playback.Start(PlanNavigation(&PageWithFrames(), L"http://a/"));
  (void)playback.Pop();
  // Cancelling the top level drops everything left, frames and script actions included.
  playback.CancelNavigation(kTopLevel);
  EXPECT_TRUE(playback.Empty());

  playback.Start(PlanNavigation(&PageWithFrames(), L"http://a/"));
  // After ten pops only the two script actions remain, and StopScripts removes both.
  for (int i = 0; i < 10; ++i) (void)playback.Pop();
  playback.StopScripts();
  EXPECT_TRUE(playback.Empty());
}

TEST(StandinPlayback, DroppedEventsHandTheirDelayOn) {
  ParsedScript parsed = ParseScript("page http://a/\nframe http://a/f\nload 0\n");
  std::vector<PlannedEvent> plan = PlanNavigation(&parsed.script.pages[0], L"http://a/");
  plan[4].delayMs = 70;  // the frame's NavigateComplete2
  Playback playback;
  playback.Start(std::move(plan));
  for (int i = 0; i < 4; ++i) (void)playback.Pop();
  // The frame's dropped NavigateComplete2 (70 ms) and DocumentComplete (0 ms) hand their delays to
  // the next event left, the top DocumentComplete, which then waits 70.
  playback.CancelNavigation(0);
  ASSERT_FALSE(playback.Empty());
  EXPECT_EQ(playback.NextDelayMs(), 70);
  EXPECT_EQ(playback.Pop().kind, EventKind::DocumentComplete);
}

// Both navigate actions wait 2147483647; stopping the scripts drops them, and their delays land on
// the copied event behind them, where the sum stays at the int maximum instead of wrapping.
TEST(StandinPlayback, DroppedDelaysPileUpToTheLargestDelay) {
  ParsedScript parsed = ParseScript(
      "page http://a/\nwait 2147483647\nnavigate http://b/\nwait 2147483647\nnavigate http://c/\n");
  std::vector<PlannedEvent> plan = PlanNavigation(&parsed.script.pages[0], L"http://a/");
  plan.push_back(plan[1]);  // a navigation event after the script's actions
  Playback playback;
  playback.Start(std::move(plan));
  playback.StopScripts();
  std::vector<int> delays;
  while (!playback.Empty()) delays.push_back(playback.Pop().delayMs);
  ASSERT_FALSE(delays.empty());
  EXPECT_EQ(delays.back(), 2147483647);
}

}  // namespace
