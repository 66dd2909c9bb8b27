// The dashboard's platform-free rules: the log-in limiter, sessions, the
// request pieces, escaping, the view's query and the settings.
#include <gtest/gtest.h>

#include "DashboardAuth.h"
#include "DashboardHttp.h"
#include "DashboardPages.h"
#include "ServiceConfig.h"

namespace {

// Times are in milliseconds. Attempts at 1000 to 5000 fill the window of five, so 6000 is refused.
// At 60999 the attempt from 1000 is 59999 old and still counts. At 61000 it is exactly a minute
// old and drops out, leaving 2000 to 5000 plus 61000, five again, so 61001 is refused. The
// refusals at 6000 and 60999 took no place in the window.
TEST(LoginLimiterTest, FiveAttemptsInAnySixtySecondsPerAddress) {
  LoginLimiter limiter(5);
  for (int i = 0; i < 5; ++i) EXPECT_TRUE(limiter.Allow("10.0.0.1", 1000 + i * 1000)) << i;
  EXPECT_FALSE(limiter.Allow("10.0.0.1", 6000));   // the sixth
  EXPECT_TRUE(limiter.Allow("10.0.0.2", 6000));    // another address
  EXPECT_FALSE(limiter.Allow("10.0.0.1", 60999));  // the first is not yet a minute old
  EXPECT_TRUE(limiter.Allow("10.0.0.1", 61000));   // now it is; refusals did not count
  EXPECT_FALSE(limiter.Allow("10.0.0.1", 61001));
}

TEST(SessionStoreTest, TokensAreRandomAndExpire) {
  SessionStore sessions(1000);
  const std::string a = sessions.Create(0);
  const std::string b = sessions.Create(0);
  // Tokens are 64 characters long, and two made at the same instant differ.
  EXPECT_EQ(a.size(), 64u);
  EXPECT_NE(a, b);
  // With a lifetime of 1000, a session made at 0 still holds at 999 and is gone at 1000, so the
  // end is exclusive.
  EXPECT_TRUE(sessions.Valid(a, 999));
  EXPECT_FALSE(sessions.Valid(a, 1000));
  EXPECT_FALSE(sessions.Valid(std::string(64, '0'), 0));
  // End removes a session before its time runs out.
  sessions.End(b);
  EXPECT_FALSE(sessions.Valid(b, 1));
}

TEST(PasswordTest, Argon2idHashesCheckOnlyTheirPassword) {
  const std::string hash = HashPassword("correct horse");
  // The stored text starts with the argon2id tag. Two hashes of the same password differ because
  // each carries its own salt.
  EXPECT_EQ(hash.rfind("$argon2id$", 0), 0u) << hash;
  EXPECT_TRUE(CheckPassword(hash, "correct horse"));
  // A single trailing space is enough to fail the check.
  EXPECT_FALSE(CheckPassword(hash, "correct horse "));
  EXPECT_FALSE(CheckPassword("", ""));
  EXPECT_NE(HashPassword("correct horse"), hash);  // salted
}

TEST(DashboardHttpTest, HeadersCookiesAndOrigins) {
  const std::string head =
      "POST /login HTTP/1.1\r\nHost: 127.0.0.1:8081\r\ncookie: a=1; vd_session=abc; b=2\r\n"
      "Origin: http://127.0.0.1:8081\r\n\r\n";
  // Header names match without regard to case in both directions: "host" finds Host, and "Cookie"
  // finds the lower-case cookie line. An absent header gives an empty text.
  EXPECT_EQ(HeaderValue(head, "host"), "127.0.0.1:8081");
  EXPECT_EQ(HeaderValue(head, "Referer"), "");
  EXPECT_EQ(CookieValue(HeaderValue(head, "Cookie"), "vd_session"), "abc");
  // Cookie names match whole, so xvd_session does not answer for vd_session.
  EXPECT_EQ(CookieValue("xvd_session=1", "vd_session"), "");
  struct Case {
    const char* origin;
    const char* host;
    bool same;
  };
  // An origin matches only when its part after the scheme equals the Host value, port included. A
  // different port, the literal "null", an empty origin and a bare scheme with an empty host are
  // all refused.
  const Case cases[] = {{"http://127.0.0.1:8081", "127.0.0.1:8081", true},
                        {"https://stats.example", "stats.example", true},
                        {"http://127.0.0.1:8082", "127.0.0.1:8081", false},
                        {"null", "127.0.0.1:8081", false},
                        {"", "127.0.0.1:8081", false},
                        {"http://", "", false}};
  for (const Case& c : cases)
    EXPECT_EQ(SameOrigin(c.origin, c.host), c.same) << c.origin << " " << c.host;
}

TEST(DashboardHttpTest, EscapesHtmlAndDefusesCsvFormulas) {
  EXPECT_EQ(HtmlEscape("<img src=x onerror=\"alert('1')\">&"),
            "&lt;img src=x onerror=&quot;alert(&#39;1&#39;)&quot;&gt;&amp;");
  struct Case {
    const char* text;
    bool number;
    const char* csv;
  };
  // Fields with a comma, a quote or a line break are quoted, with inner quotes doubled. Fields
  // starting with =, @ or - get a leading apostrophe unless marked as a number, so "-5" passes as
  // a number but not as text.
  const Case cases[] = {{"plain", false, "plain"},
                        {"a,b", false, "\"a,b\""},
                        {"say \"hi\"", false, "\"say \"\"hi\"\"\""},
                        {"=1+2", false, "'=1+2"},
                        {"@SUM(A1)", false, "'@SUM(A1)"},
                        {"-5", true, "-5"},
                        {"-5", false, "'-5"},
                        {"line\nbreak", false, "\"line\nbreak\""}};
  for (const Case& c : cases) EXPECT_EQ(CsvField(c.text, c.number), c.csv) << c.text;
}

TEST(ViewChoiceTest, ReadsThePeriodAndFiltersAndRefusesTheRest) {
  const std::int64_t today = DaysFromCivil(2026, 3, 20);
  struct Case {
    const char* query;
    bool ok;
    std::int64_t first, last;
  };
  // Periods count today in: the default is 30 days, today-29 to today, and period=7 spans today-6
  // to today. A custom range needs from no later than to. A custom span of over a year, a period
  // such as 14, a channel that is not a whole number, an oversized site and an unknown key such as
  // sort are refused.
  const Case cases[] = {
      {"", true, today - 29, today},
      {"period=7", true, today - 6, today},
      {"period=90&channel=-3&site=7", true, today - 89, today},
      {"period=custom&from=2026-03-01&to=2026-03-05", true, DaysFromCivil(2026, 3, 1),
       DaysFromCivil(2026, 3, 5)},
      {"period=custom&from=2026-03-05&to=2026-03-01", false, 0, 0},
      {"period=custom&from=2025-01-01&to=2026-03-01", false, 0, 0},
      {"period=14", false, 0, 0},
      {"channel=1x", false, 0, 0},
      {"site=99999999999", false, 0, 0},
      {"sort=body", false, 0, 0},
  };
  for (const Case& c : cases) {
    std::string error;
    const auto choice = ReadChoice(View::Channels, ReadPairs(c.query), today, &error);
    EXPECT_EQ(choice.has_value(), c.ok) << c.query << ": " << error;
    // Only parsed choices are checked for their days; a refusal leaves its reason in error for the
    // message above.
    if (!choice || !c.ok) continue;
    EXPECT_EQ(choice->filter.firstDay, c.first) << c.query;
    EXPECT_EQ(choice->filter.lastDay, c.last) << c.query;
  }
  std::string error;
  const auto filtered =
      ReadChoice(View::Overview, ReadPairs("period=90&channel=-3&site=7"), today, &error);
  ASSERT_TRUE(filtered);
  // channel lands in filter.agent and site in filter.site, while query keeps the accepted pairs in
  // the order given.
  EXPECT_EQ(filtered->filter.agent, -3);
  EXPECT_EQ(filtered->filter.site, 7);
  EXPECT_EQ(filtered->query, "period=90&channel=-3&site=7");
}

TEST(DayRowsTest, EachDayCarriesItsOwnFigureOfEverySeriesAndTheirSum) {
  const std::vector<std::string> days = {"2026-03-01", "2026-03-02", "2026-03-03"};
  struct Case {
    const char* what;
    std::vector<Series> series;
    bool total;
    std::vector<std::vector<std::string>> rows;
  };
  // Each row is the day, then one figure per series in order, then, when a total is asked for, the
  // sum of that day's figures: 1 + 10 = 11 on the first day. With no series and a total, each row
  // is the day and 0.
  const Case cases[] = {
      {"one series",
       {{"Machines", {4, 0, 7}}},
       false,
       {{"2026-03-01", "4"}, {"2026-03-02", "0"}, {"2026-03-03", "7"}}},
      {"two series, no sum",
       {{"Sessions", {5, 1, 2}}, {"Machines", {3, 1, 1}}},
       false,
       {{"2026-03-01", "5", "3"}, {"2026-03-02", "1", "1"}, {"2026-03-03", "2", "1"}}},
      {"channels and all",
       {{"UID 1", {1, 2, 0}}, {"UID 9", {10, 0, 3}}},
       true,
       {{"2026-03-01", "1", "10", "11"},
        {"2026-03-02", "2", "0", "2"},
        {"2026-03-03", "0", "3", "3"}}},
      {"no series", {}, true, {{"2026-03-01", "0"}, {"2026-03-02", "0"}, {"2026-03-03", "0"}}},
  };
  for (const Case& c : cases) {
    const std::vector<std::vector<Cell>> rows = DayRows(days, c.series, c.total);
    std::vector<std::vector<std::string>> texts;
    for (const auto& row : rows) {
      texts.emplace_back();
      for (const Cell& cell : row) texts.back().push_back(cell.text);
      EXPECT_FALSE(row.front().number) << c.what;  // the day is text, sorted as such
    }
    EXPECT_EQ(texts, c.rows) << c.what;
  }
}

TEST(DashboardSettingsTest, PortZoneAndSwitch) {
  struct Case {
    std::vector<std::string> args;
    bool dashboard;
    int port;  // the dashboard's
    const char* error;
  };
  // The dashboard port defaults to the listen port plus one, so 18090 gives 18091, and a listen
  // port of 0 gives 0. --dashboard sets its own port, and off turns the dashboard off while the
  // port still reads 18091.
  const Case cases[] = {
      {{"serve", "--listen", "127.0.0.1:18090"}, true, 18091, ""},
      {{"serve", "--listen", "127.0.0.1:0"}, true, 0, ""},
      {{"serve", "--dashboard", "10.0.0.5:9000"}, true, 9000, ""},
      {{"serve", "--dashboard", "off"}, false, 18091, ""},
      {{"serve", "--dashboard", "nowhere"}, true, 0, "dashboard: expected IPv4ADDRESS:PORT or off"},
      {{"serve", "--time-zone", "../../etc/passwd"},
       true,
       0,
       "time_zone: expected a zone name such as Asia/Shanghai"},
      {{"demo-data", "--days", "0"},
       true,
       0,
       "--days: expected a number (days 1 to 3650, machines 1 to 10000000)"},
  };
  for (const Case& c : cases) {
    ServiceConfig defaults;
    defaults.listenPort = 18090;
    const CommandLine cl = ParseCommandLine(
        c.args, defaults,
        [](const std::string&) -> std::optional<std::string> { return std::nullopt; });
    EXPECT_EQ(cl.error, c.error) << c.args.back();
    if (!cl.error.empty()) continue;
    EXPECT_EQ(cl.config.dashboard, c.dashboard) << c.args.back();
    EXPECT_EQ(DashboardPortOf(cl.config), c.port) << c.args.back();
  }
  const CommandLine pw =
      ParseCommandLine({"set-password", "--random", "--data", "d"}, ServiceConfig{},
                       [](const std::string&) -> std::optional<std::string> { return {}; });
  // set-password reads --random into randomPassword and --data into the config's data folder.
  EXPECT_EQ(pw.command, Command::SetPassword);
  EXPECT_TRUE(pw.randomPassword);
  EXPECT_EQ(pw.config.dataDir, "d");
}

}  // namespace
