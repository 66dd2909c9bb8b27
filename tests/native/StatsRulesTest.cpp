/*
 * Checks the collector's pure rules with GoogleTest: reading a form-encoded report body against a
 * fixed clock, parsing and routing an HTTP request head, building a response, reading settings
 * from a file and then from command-line options, and decoding sender bytes by code page. Report
 * tests pass bodies, made by the Build*Body helpers or written by hand, to ReadReport and compare
 * either the fields it returns or the Rejection and detail. HTTP tests run ParseRequestHead first,
 * and only a head it reports as Complete goes on to RouteRequest. StatusOf maps each refusal to a
 * status code. Config tests inject the file reader, so no file is opened.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "CodePage.h"
#include "HttpRequest.h"
#include "ReportBody.h"
#include "ReportForm.h"
#include "ServiceConfig.h"

namespace {

// Every ReadReport call gets this as the current time in seconds. The BadTime cases show the
// accepted window: 946684799 is refused while 946684800 passes, and 1800086401 (kNow + 86401) is
// refused.
constexpr std::uint64_t kNow = 1800000000;  // 2027-01-15

// Fixes the game id, agent, site and a time one minute before kNow, so cases differ only in uuid
// and user name, and every case can check the same fixed values when they come back.
ReportFields Fields(std::string uuid, std::string userName) {
  ReportFields f;
  f.gameId = kClientGameId;
  f.time = kNow - 60;
  f.uuid = std::move(uuid);
  f.agentId = 1024;
  f.siteId = 7;
  f.userName = std::move(userName);
  return f;
}

// Round trip: each body made by the builders must be read back with its action and fields. An
// uninstaller uuid carries a "-" and a 32-character suffix after the adapters, and the reader
// returns only the adapter text before it. A uuid that is only the suffix therefore yields empty
// adapters. Install bodies carry no user name, so userName is nullopt, while close and uninstall
// bodies carry one even when it is empty.
TEST(StatsReportTest, ReadsTheBodiesTheProgramsBuild) {
  // Two adapters joined by '#', each written as colon-separated upper-case hex pairs.
  const std::string twoAdapters = "00:1A:2B:3C:4D:5E#02:00:4C:4F:4F:50";
  const std::string uninstallerId = twoAdapters + "-0000000000000000BFEBFBFF000806EA";
  struct Case {
    std::string body;
    ReportAction action;
    std::string adapters;
    // nullopt means the field was absent, which differs from present but empty.
    std::optional<std::string> userName;
  } cases[] = {
      {BuildInstallBody(Fields(twoAdapters, "")), ReportAction::Install, twoAdapters, std::nullopt},
      {BuildCloseBody(Fields(twoAdapters, "\xD5\xC5 a&b=c+%")), ReportAction::Close, twoAdapters,
       "\xD5\xC5 a&b=c+%"},
      {BuildCloseBody(Fields("", "")), ReportAction::Close, "", ""},
      {BuildUninstallBody(Fields(uninstallerId, "p1")), ReportAction::Uninstall, twoAdapters, "p1"},
      {BuildUninstallBody(Fields("-0000000000000000BFEBFBFF000806EA", "")), ReportAction::Uninstall,
       "", ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.body);
    const ReportResult r = ReadReport(c.body, kNow);
    // ASSERT rather than EXPECT, so a missing report ends this case before r.report is
    // dereferenced; the message shows why it was refused.
    ASSERT_TRUE(r.report) << RejectionName(r.reason) << " " << r.detail;
    EXPECT_EQ(r.report->action, c.action);
    // Fields sets kClientGameId, so this ties that constant to 1306.
    EXPECT_EQ(r.report->gameId, 1306) << "the client's game id";
    EXPECT_EQ(r.report->eventTime, kNow - 60);
    EXPECT_EQ(r.report->adapterText, c.adapters);
    EXPECT_EQ(r.report->agentId, 1024);
    EXPECT_EQ(r.report->siteId, 7);
    EXPECT_EQ(r.report->userName, c.userName);
  }
}

// Fields may come in any order and '+' decodes to a space. The numeric fields take the full int32
// range, -2147483648 through 2147483647. A close report names its time logout_time, and game_id 0
// is accepted.
TEST(StatsReportTest, AcceptsAnyOrderPlusAsBlankAndExtremeNumbers) {
  const ReportResult r = ReadReport(
      "user_name=a+b&site_id=-2147483648&agent_id=2147483647&uuid=AB&logout_time=946684800&action="
      "close&game_id=0",
      kNow);
  ASSERT_TRUE(r.report) << RejectionName(r.reason);
  EXPECT_EQ(*r.report->userName, "a b");
  EXPECT_EQ(r.report->siteId, INT32_MIN);
  EXPECT_EQ(r.report->agentId, INT32_MAX);
}

// Each case breaks one rule. The reader must return no report, the expected Rejection, and in
// detail the offending field's name, or an empty detail for faults in the form itself. Numbers
// must be plain decimal in int32 range (no '+', no 0x, not empty). Times out of range, negative or
// too large give BadTime rather than BadNumber. A field that the action does not take is
// UnknownField.
TEST(StatsReportTest, RejectsEveryMalformedReport) {
  // Carries every install field, so each appended piece adds the one fault its case names.
  const std::string ok =
      "game_id=1306&action=install&install_time=1799999000&uuid=00:1A&agent_id=1&site_id=2";
  // A close body with every field but user_name, which close reports require.
  const std::string close =
      "game_id=174&action=close&logout_time=1799999000&uuid=&agent_id=1&site_id=2";
  struct Case {
    std::string body;
    Rejection reason;
    std::string detail;
  } cases[] = {
      {"", Rejection::MalformedForm, ""},
      {ok + "&", Rejection::MalformedForm, ""},
      {ok + "&flag", Rejection::MalformedForm, ""},
      {"=1&" + ok, Rejection::MalformedForm, ""},
      {ok + "&x=%4", Rejection::BadEscape, ""},
      {ok + "&x=%G0", Rejection::BadEscape, ""},
      {ok + "&user_name=bob", Rejection::UnknownField, "user_name"},
      {ok + "&logout_time=1799999000", Rejection::UnknownField, "logout_time"},
      {ok + "&extra=1", Rejection::UnknownField, "extra"},
      {close, Rejection::MissingField, "user_name"},
      {"game_id=1306&install_time=1799999000&uuid=&agent_id=1&site_id=2", Rejection::MissingField,
       "action"},
      {"game_id=1306&action=install&uuid=&agent_id=1&site_id=2", Rejection::MissingField,
       "install_time"},
      {ok + "&game_id=1306", Rejection::RepeatedField, "game_id"},
      {ok + "&action=install", Rejection::RepeatedField, "action"},
      {"game_id=1306&action=login&install_time=1799999000&uuid=&agent_id=1&site_id=2",
       Rejection::BadAction, "action"},
      {"game_id=1306&action=INSTALL&install_time=1799999000&uuid=&agent_id=1&site_id=2",
       Rejection::BadAction, "action"},
      {"game_id=13a6&action=install&install_time=1799999000&uuid=&agent_id=1&site_id=2",
       Rejection::BadNumber, "game_id"},
      {"game_id=2147483648&action=install&install_time=1799999000&uuid=&agent_id=1&site_id=2",
       Rejection::BadNumber, "game_id"},
      {"game_id=&action=install&install_time=1799999000&uuid=&agent_id=1&site_id=2",
       Rejection::BadNumber, "game_id"},
      {"game_id=1&action=install&install_time=1799999000&uuid=&agent_id=-2147483649&site_id=2",
       Rejection::BadNumber, "agent_id"},
      {"game_id=1&action=install&install_time=1799999000&uuid=&agent_id=1&site_id=+2",
       Rejection::BadNumber, "site_id"},
      {"game_id=1&action=install&install_time=1799999000&uuid=&agent_id=1&site_id=0x10",
       Rejection::BadNumber, "site_id"},
      {"game_id=1&action=install&install_time=946684799&uuid=&agent_id=1&site_id=2",
       Rejection::BadTime, "install_time"},
      {"game_id=1&action=install&install_time=1800086401&uuid=&agent_id=1&site_id=2",
       Rejection::BadTime, "install_time"},
      {"game_id=1&action=install&install_time=-1&uuid=&agent_id=1&site_id=2", Rejection::BadTime,
       "install_time"},
      {"game_id=1&action=install&install_time=99999999999999999999&uuid=&agent_id=1&site_id=2",
       Rejection::BadTime, "install_time"},
      {"game_id=1&action=uninstall&uninstall_time=&uuid=&agent_id=1&site_id=2&user_name=",
       Rejection::BadTime, "uninstall_time"},
      {"game_id=1&action=install&install_time=1799999000&uuid=00:1a&agent_id=1&site_id=2",
       Rejection::BadUuid, "uuid"},
      {"game_id=1&action=install&install_time=1799999000&uuid=00:1A:&agent_id=1&site_id=2",
       Rejection::BadUuid, "uuid"},
      {"game_id=1&action=install&install_time=1799999000&uuid=00:1A%23&agent_id=1&site_id=2",
       Rejection::BadUuid, "uuid"},
      {"game_id=1&action=install&install_time=1799999000&uuid=001A&agent_id=1&site_id=2",
       Rejection::BadUuid, "uuid"},
      {"game_id=1&action=install&install_time=1799999000&uuid=00-1A-2B-3C-4D-5E&agent_id=1&site_id="
       "2",
       Rejection::BadUuid, "uuid"},
      {"game_id=1&action=install&install_time=1799999000&uuid=00:1A-"
       "0000000000000000BFEBFBFF000806E&agent_id=1"
       "&site_id=2",
       Rejection::BadUuid, "uuid"},
      {"game_id=1&action=install&install_time=1799999000&uuid=00:1A-"
       "0000000000000000bfebfbff000806ea&agent_id=1"
       "&site_id=2",
       Rejection::BadUuid, "uuid"},
      {"game_id=1&action=install&install_time=1799999000&uuid=%3Cscript%3E&agent_id=1&site_id=2",
       Rejection::BadUuid, "uuid"},
      {close + "&user_name=a%00b", Rejection::BadUserName, "user_name"},
  };
  // Same check for every case; SCOPED_TRACE prints the body with any failure.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.body);
    const ReportResult r = ReadReport(c.body, kNow);
    ASSERT_FALSE(r.report);
    // Compared by name so that a mismatch prints readable rejection names, not enum values.
    EXPECT_STREQ(RejectionName(r.reason), RejectionName(c.reason));
    EXPECT_EQ(r.detail, c.detail);
  }
}

// Ends with the blank line that closes the head and includes no body, so the result's size is the
// offset where a body would start.
std::string Head(const std::string& method, const std::string& target, const std::string& headers) {
  return method + " " + target + " HTTP/1.1\r\nHost: 127.0.0.1\r\n" + headers + "\r\n";
}

// Each head plus "body" goes to ParseRequestHead with an 8192-byte limit, then to RouteRequest
// with a 4096-byte body limit. Content-Length 4096 passes and 4097 gives 413. A repeated identical
// Content-Type is accepted but a conflicting second one gives 415. The media type matches without
// regard to case and may carry parameters. A missing length or chunked encoding gives 411, and
// duplicate or negative lengths give 400.
TEST(StatsHttpTest, RoutesRequestsAndRefusesTheRest) {
  const std::string form = "Content-Type: application/x-www-form-urlencoded\r\n";
  struct Case {
    std::string head;
    std::optional<Route> route;
    // Zero for routed cases and not compared.
    int status;  // when refused
  } cases[] = {
      {Head("POST", "/", form + "Content-Length: 10\r\n"), Route::Report, 0},
      // The programs name the type twice: once added, once with the send.
      {Head("POST", "/", form + form + "Content-Length: 10\r\n"), Route::Report, 0},
      {Head(
           "POST", "/",
           "Content-Type: Application/X-WWW-Form-Urlencoded; charset=gbk\r\nContent-Length: 1\r\n"),
       Route::Report, 0},
      {Head("GET", "/healthz", ""), Route::Health, 0},
      {Head("GET", "/metrics", ""), Route::Metrics, 0},
      {Head("POST", "/", form + "Content-Length: 4096\r\n"), Route::Report, 0},
      {Head("POST", "/", form + "Content-Length: 4097\r\n"), std::nullopt, 413},
      {Head("POST", "/", form + "Content-Length: 99999999999\r\n"), std::nullopt, 413},
      {Head("GET", "/", ""), std::nullopt, 405},
      {Head("PUT", "/", form + "Content-Length: 1\r\n"), std::nullopt, 405},
      {Head("POST", "/metrics", form + "Content-Length: 1\r\n"), std::nullopt, 405},
      {Head("POST", "/report", form + "Content-Length: 1\r\n"), std::nullopt, 404},
      {Head("POST", "/?a=1", form + "Content-Length: 1\r\n"), std::nullopt, 404},
      {Head("POST", "/", "Content-Type: text/plain\r\nContent-Length: 1\r\n"), std::nullopt, 415},
      {Head("POST", "/", "Content-Length: 1\r\n"), std::nullopt, 415},
      {Head("POST", "/", form + "Content-Type: text/plain\r\nContent-Length: 1\r\n"), std::nullopt,
       415},
      {Head("POST", "/", form), std::nullopt, 411},
      {Head("POST", "/", form + "Transfer-Encoding: chunked\r\n"), std::nullopt, 411},
      {Head("POST", "/", form + "Content-Length: 1\r\nContent-Length: 2\r\n"), std::nullopt, 400},
      {Head("POST", "/", form + "Content-Length: -1\r\n"), std::nullopt, 400},
      {"POST /\r\n\r\n", std::nullopt, 400},
      {"POST / HTTP/2.0\r\n\r\n", std::nullopt, 400},
      {"POST / HTTP/1.1\r\nno colon\r\n\r\n", std::nullopt, 400},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.head);
    // The trailing "body" shows that parsing stops at the end of the head, not at the end of the
    // input.
    const HeadParse p = ParseRequestHead(c.head + "body", 8192);
    // Some refusals (a bad request line, HTTP/2.0, a header without a colon) come from the parser
    // and the rest from the router, so the loop checks the status from whichever stage refused.
    if (p.state == HeadState::Error) {
      EXPECT_EQ(StatusOf(p.reason), c.status);
      EXPECT_FALSE(c.route);
      continue;
    }
    ASSERT_EQ(p.state, HeadState::Complete);
    // The length covers the head up to and including its blank line, which tells the caller where
    // the body begins.
    EXPECT_EQ(p.length, c.head.size());
    const RouteDecision d = RouteRequest(p.head, 4096);
    EXPECT_EQ(d.route, c.route);
    if (!d.route) {
      EXPECT_EQ(StatusOf(d.reason), c.status);
    }
  }
}

// Every prefix shorter than the full head must stay Incomplete. Bare LF endings are accepted too:
// 16 bytes for the request line, 18 for the length line and 1 for the blank line make 35, which
// stops before "abc".
TEST(StatsHttpTest, WaitsForTheWholeHeadAndBoundsIt) {
  const std::string head = Head("POST", "/", "Content-Length: 3\r\n");
  for (std::size_t cut = 0; cut < head.size(); ++cut) {
    EXPECT_EQ(ParseRequestHead(head.substr(0, cut), 8192).state, HeadState::Incomplete) << cut;
  }
  EXPECT_EQ(ParseRequestHead("POST / HTTP/1.1\nContent-Length: 3\n\nabc", 8192).length, 35u);
  // A head with no end that is longer than the 256-byte limit is an Error mapped to 431, while 255
  // bytes of it are still only Incomplete.
  const std::string big = "POST / HTTP/1.1\r\nX-Pad: " + std::string(300, 'a');
  const HeadParse p = ParseRequestHead(big, 256);
  EXPECT_EQ(p.state, HeadState::Error);
  EXPECT_EQ(StatusOf(p.reason), 431);
  EXPECT_EQ(ParseRequestHead(big.substr(0, 255), 256).state, HeadState::Incomplete);
}

// Content-Length comes from the body's size (3 for "ok\n"), and the response asks for the
// connection to be closed.
TEST(StatsHttpTest, AnswersCloseTheConnection) {
  EXPECT_EQ(BuildResponse(200, "text/plain", "ok\n"),
            "HTTP/1.1 200 OK\r\nContent-Type: text/plain\r\nContent-Length: 3\r\nConnection: "
            "close\r\n\r\nok\n");
}

// A file reader that finds no file for any path: defaults stay, and a --config option fails.
std::optional<std::string> NoFile(const std::string&) { return std::nullopt; }
// Returns the same text for any path. It mixes a comment line, a CRLF line ending, and keys with
// and without spaces around '=', all of which the parser must accept.
std::optional<std::string> ConfigFile(const std::string&) {
  return std::string(
      "# collector\nlisten = 10.0.0.5:8080\r\ndata=/var/lib/vd-stats\ncode_page = 950\n"
      "max_per_address = 4\nread_timeout_ms = 500\n");
}

TEST(StatsConfigTest, FileThenOptions) {
  ServiceConfig defaults;
  defaults.listenPort = 18090;
  CommandLine cl = ParseCommandLine({"serve"}, defaults, NoFile);
  EXPECT_TRUE(cl.error.empty());
  EXPECT_EQ(cl.command, Command::Serve);
  EXPECT_EQ(cl.config.listenAddress, "127.0.0.1");
  EXPECT_EQ(cl.config.listenPort, 18090);
  EXPECT_EQ(cl.config.codePage, 936);

  cl = ParseCommandLine({"serve", "--listen", "127.0.0.1:9000", "--config", "f", "--database",
                         "postgresql://vd@127.0.0.1:5432/vd"},
                        defaults, ConfigFile);
  ASSERT_TRUE(cl.error.empty()) << cl.error;
  EXPECT_EQ(cl.config.listenAddress, "127.0.0.1");  // the option wins over the file
  EXPECT_EQ(cl.config.listenPort, 9000);
  EXPECT_EQ(cl.config.dataDir, "/var/lib/vd-stats");
  EXPECT_EQ(cl.config.codePage, 950);
  EXPECT_EQ(cl.config.maxPerAddress, 4u);
  EXPECT_EQ(cl.config.readTimeoutMs, 500);
  EXPECT_EQ(cl.config.database, "postgresql://vd@127.0.0.1:5432/vd");

  // --help gives Help whether it stands alone or follows a command.
  EXPECT_EQ(ParseCommandLine({"--help"}, defaults, NoFile).command, Command::Help);
  EXPECT_EQ(ParseCommandLine({"serve", "--help"}, defaults, NoFile).command, Command::Help);
  EXPECT_EQ(ParseCommandLine({"dump", "--data", "d", "--out", "o"}, defaults, NoFile).dumpOut, "o");
}

// Each line must produce an error: no command, an unknown command, an option missing its value, a
// host name instead of an IPv4 address, port 65536, an octet of 256, a non-postgresql database
// URL, a collector id with a space, a config file that is not found, an unknown option, and a dump
// line ending in an option with no value.
TEST(StatsConfigTest, RefusesBadSettings) {
  const std::vector<std::vector<std::string>> lines = {
      {},
      {"start"},
      {"serve", "--listen"},
      {"serve", "--listen", "localhost:80"},
      {"serve", "--listen", "127.0.0.1:65536"},
      {"serve", "--listen", "127.0.0.256:80"},
      {"serve", "--database", "mysql://x"},
      {"serve", "--collector-id", "a b"},
      {"serve", "--config", "missing"},
      {"serve", "--verbose", "1"},
      {"dump", "--listen", "127.0.0.1:1", "--out"},
  };
  for (const auto& line : lines) {
    EXPECT_FALSE(ParseCommandLine(line, ServiceConfig{}, NoFile).error.empty())
        << ::testing::PrintToString(line);
  }
  ServiceConfig c;
  EXPECT_EQ(ApplyConfigText(c, "listen = 127.0.0.1:1\nmax_body 5\n"),
            "line 2: expected key = value");
  EXPECT_EQ(ApplyConfigText(c, "max_connections = 0"),
            "line 1: max_connections: expected a number from 1 to 1000000");
  EXPECT_EQ(ApplyConfigText(c, "colour = red"), "line 1: unknown setting: colour");
}

// Decoders for code pages 936 and 950 turn sender bytes into UTF-8, and ASCII passes through
// unchanged. A byte that starts no character becomes U+FFFD (EF BF BD), and an empty input gives
// empty output. Code page 4 is not valid.
TEST(StatsCodePageTest, DecodesTheSendersBytesToUtf8) {
  CodePageDecoder gbk(936);
  ASSERT_TRUE(gbk.Valid());
  EXPECT_EQ(gbk.ToUtf8("\xD5\xC5\xC8\xFD"), "张三");
  EXPECT_EQ(gbk.ToUtf8("ab c"), "ab c");
  EXPECT_EQ(gbk.ToUtf8(""), "");
  // A byte that starts no character, and a character cut at the end.
  EXPECT_EQ(gbk.ToUtf8("a\xFF"
                       "b"),
            "a\xEF\xBF\xBD"
            "b");
  // A lead byte cut off at the end of the input also becomes U+FFFD after the characters decoded
  // before it.
  EXPECT_EQ(gbk.ToUtf8("\xD5\xC5\xC8"), "张\xEF\xBF\xBD");
  CodePageDecoder big5(950);
  EXPECT_EQ(big5.ToUtf8("\xB1\x69"), "張");
  EXPECT_FALSE(CodePageDecoder(4).Valid());
}

}  // namespace
