/*
 * Runs the statistics service as a child process on a temporary data folder and checks it from
 * outside. Each test posts form-encoded reports over HTTP, then reads the results back: stored
 * rows through SQL queries on the data folder, the /metrics and /healthz answers, and the
 * service's log. The fixture gives each test a fresh folder in SetUp, and StartService must run
 * before the port is used. TearDown prints the log when a test failed, kills a still-running
 * process and deletes the folder. The tests cover storing reports, refusing bad requests,
 * connection limits and timeouts, SIGTERM shutdown, durability after SIGKILL, shared commits and
 * the command line.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <cstring>
#include <ctime>
#include <mutex>
#include <set>
#include <thread>

#include "ReportBody.h"
#include "ServiceHarness.h"

namespace {

using namespace stats_test;

// Stamps the fields with the current time so the service's time check accepts them. agentId
// defaults to 1024, but the load tests pass a unique number here so each stored row can be traced
// back to its post.
ReportFields Fields(std::string uuid, std::string userName, int agentId = 1024) {
  ReportFields f;
  f.gameId = kClientGameId;
  f.time = static_cast<std::uint64_t>(std::time(nullptr));
  f.uuid = std::move(uuid);
  f.agentId = agentId;
  f.siteId = 7;
  f.userName = std::move(userName);
  return f;
}

class StatsServiceTest : public ::testing::Test {
 protected:
  void SetUp() override {
    dir_ = TempFolder("stats");
    // A fatal failure in SetUp keeps gtest from running the test body, so no test runs without a
    // folder.
    ASSERT_FALSE(dir_.empty());
    // The data path lies inside dir_, so TearDown's remove_all also removes the database.
    data_ = dir_ + "/data";
  }
  void TearDown() override {
    // The log is printed before the process is killed, and only for failed tests, to show why the
    // service answered as it did.
    if (HasFailure()) std::fprintf(stderr, "service log:\n%s\n", service_.LogText().c_str());
    // Tests that already stopped or killed the service are covered by the Pid() > 0 guard.
    if (service_.Pid() > 0) service_.Kill();
    std::error_code ignored;
    // The error_code overload keeps a failed removal from throwing out of TearDown.
    std::filesystem::remove_all(dir_, ignored);
  }
  void StartService(const std::vector<std::string>& extra = {}) {
    ASSERT_TRUE(service_.Start(data_, extra));
  }
  // The tests search this text for exact sample lines such as a counter with its label and value.
  std::string Metrics() {
    return BodyOfAnswer(Exchange(service_.Port(), "GET /metrics HTTP/1.1\r\nHost: x\r\n\r\n"));
  }

  std::string dir_;
  std::string data_;
  ServiceProcess service_;
};

TEST_F(StatsServiceTest, StoresTheThreeReportsOfOneMachine) {
  StartService();
  // The client's uuid is its adapter list. The uninstaller's uuid appends a '-' suffix to that
  // list, yet all three rows must keep the same adapter_text.
  const std::string adapters = "00:1A:2B:3C:4D:5E#02:00:4C:4F:4F:50";
  EXPECT_EQ(Post(service_.Port(), BuildInstallBody(Fields(adapters, ""))), 200);
  // The user name mixes non-ASCII bytes with a space and '&', which is the separator inside the
  // form body.
  EXPECT_EQ(Post(service_.Port(), BuildCloseBody(Fields(adapters, "\xD5\xC5\xC8\xFD a&b"))), 200);
  ReportFields u = Fields(adapters + "-0000000000000000BFEBFBFF000806EA", "\xD5\xC5\xC8\xFD a&b");
  u.gameId = kUninstallerGameId;
  EXPECT_EQ(Post(service_.Port(), BuildUninstallBody(u)), 200);

  // Ordering by id returns the rows in posting order: install, close, uninstall.
  const auto rows =
      Query(data_,
            "SELECT action, game_id, uuid, adapter_text, agent_id, site_id, user_name,"
            " hex(user_name_raw), peer, body FROM reports ORDER BY id");
  ASSERT_EQ(rows.size(), 3u);
  EXPECT_EQ(rows[0][0], "install");
  // An install posted with an empty user name must read back as "<null>", not as an empty string.
  EXPECT_EQ(rows[0][6], "<null>");
  EXPECT_EQ(rows[1][0], "close");
  EXPECT_EQ(rows[1][6], "张三 a&b");
  // hex(user_name_raw) keeps the bytes exactly as posted, ending in 20612662 for " a&b", while
  // user_name holds the converted text.
  EXPECT_EQ(rows[1][7], "D5C5C8FD20612662");
  EXPECT_EQ(rows[2][0], "uninstall");
  // The uninstall report, sent with kUninstallerGameId, is expected under game_id 174.
  EXPECT_EQ(rows[2][1], "174");
  EXPECT_EQ(rows[2][2], u.uuid);
  for (const auto& row : rows) {
    EXPECT_EQ(row[3], adapters);  // one machine
    EXPECT_EQ(row[4], "1024");
    EXPECT_EQ(row[5], "7");
    EXPECT_EQ(row[8], "127.0.0.1");
  }
  // Rebuilding the close body from the same fields checks that the body column keeps the request
  // body byte for byte.
  EXPECT_EQ(rows[1][9], BuildCloseBody(Fields(adapters, "\xD5\xC5\xC8\xFD a&b")));
  const std::string metrics = Metrics();
  EXPECT_NE(metrics.find("vd_stats_reports_stored_total{action=\"close\"} 1\n"), std::string::npos)
      << metrics;
  EXPECT_NE(metrics.find("vd_stats_commit_seconds_count "), std::string::npos);
  EXPECT_EQ(StatusOfAnswer(Exchange(service_.Port(), "GET /healthz HTTP/1.1\r\n\r\n")), 200);
  // Stop must end the process with exit status 0; the log is read afterwards so it is complete.
  EXPECT_EQ(service_.Stop(), 0);
  EXPECT_NE(service_.LogText().find(" listening address=127.0.0.1:"), std::string::npos);
}

TEST_F(StatsServiceTest, RefusesWhatIsNoReportAndStoresNothingOfIt) {
  StartService();
  const std::string good = BuildInstallBody(Fields("00:1A", ""));
  const std::string type = "Content-Type: application/x-www-form-urlencoded\r\n";
  // Each case pairs a raw request with the status and the reason word that the answer body must
  // start with. The same word must also label the rejection counter in /metrics.
  struct Case {
    std::string request;
    int status;
    const char* reason;
  } cases[] = {
      {ReportRequest(good + "&extra=1"), 400, "unknown_field"},
      {ReportRequest(good + "&game_id=1"), 400, "repeated_field"},
      {ReportRequest("game_id=1306&action=install"), 400, "missing_field"},
      {ReportRequest(BuildInstallBody(Fields("00-1A", ""))), 400, "bad_uuid"},
      {ReportRequest("game_id=x&action=install&install_time=1799999000&uuid=&agent_id=1&site_id=2"),
       400, "bad_number"},
      {ReportRequest("game_id=1&action=install&install_time=900000000&uuid=&agent_id=1&site_id=2"),
       400, "bad_time"},
      {"POST / HTTP/1.1\r\n" + type + "Content-Length: 5000\r\n\r\n" + std::string(5000, 'a'), 413,
       "body_too_large"},
      {"GET / HTTP/1.1\r\n\r\n", 405, "bad_method"},
      {"POST /stats HTTP/1.1\r\n" + type + "Content-Length: 3\r\n\r\na=b", 404, "not_found"},
      {"POST / HTTP/1.1\r\nContent-Type: text/plain\r\nContent-Length: 3\r\n\r\na=b", 415,
       "bad_content_type"},
      {"POST / HTTP/1.1\r\n" + type + "Transfer-Encoding: chunked\r\n\r\n3\r\na=b\r\n0\r\n\r\n",
       411, "length_required"},
      {"\x16\x03\x01\x02\xfc\x03\x03 garbage\r\n\r\n", 400, "bad_request"},
      {"POST / HTTP/1.1\r\nX-Pad: " + std::string(9000, 'a') + "\r\n\r\n", 431, "header_too_large"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.request.substr(0, 80));
    const std::string answer = Exchange(service_.Port(), c.request);
    EXPECT_EQ(StatusOfAnswer(answer), c.status);
    // compare(0, strlen(reason)) checks only a prefix, so the body may carry detail after the
    // reason.
    EXPECT_EQ(BodyOfAnswer(answer).compare(0, std::strlen(c.reason), c.reason), 0) << answer;
  }
  // Not one of the refused requests may leave a row.
  EXPECT_EQ(Count(data_), 0);
  const std::string metrics = Metrics();
  for (const Case& c : cases) {
    EXPECT_NE(
        metrics.find(std::string("vd_stats_requests_rejected_total{reason=\"") + c.reason + "\"} "),
        std::string::npos);
  }
  // Only the GET / case has a bad method, and GET /metrics is served, so that counter must be
  // exactly 1.
  EXPECT_NE(metrics.find("vd_stats_requests_rejected_total{reason=\"bad_method\"} 1\n"),
            std::string::npos);
  // The log names the offending field, here "extra", as detail.
  EXPECT_NE(service_.LogText().find(" rejected reason=unknown_field peer=127.0.0.1 detail=extra"),
            std::string::npos);
}

TEST_F(StatsServiceTest, SlowSendersTimeOutAndOneAddressCannotCrowdOutTheOthers) {
  // Limits used below: a 400 ms read timeout, 3 connections per address and 5 in all.
  std::ofstream(dir_ + "/limits.conf")
      << "read_timeout_ms = 400\nmax_per_address = 3\nmax_connections = 5\n";
  StartService({"--config", dir_ + "/limits.conf"});
  const int port = service_.Port();

  // A sender that stops half-way through its head gets 408.
  {
    // The scope closes this client before the idle ones open, so it holds no place.
    Client slow(port);
    ASSERT_TRUE(slow.Send("POST / HTTP/1.1\r\nContent-Le"));
    // ReadAll returns only after the 400 ms read timeout makes the service answer 408.
    EXPECT_EQ(StatusOfAnswer(slow.ReadAll()), 408);
  }
  // Three idle connections from 127.0.0.1 hold its share; a fourth is turned
  // away, while another address is still served.
  std::vector<std::unique_ptr<Client>> idle;
  for (int i = 0; i < 3; ++i) {
    idle.push_back(std::make_unique<Client>(port));
    // A bare request line leaves each connection waiting for headers, so each counts against
    // 127.0.0.1.
    ASSERT_TRUE(idle.back()->Send("POST / HTTP/1.1\r\n"));
  }
  // The pause lets the service register the three connections before the fourth arrives.
  std::this_thread::sleep_for(std::chrono::milliseconds(50));
  const std::string busy = Exchange(port, ReportRequest(BuildInstallBody(Fields("", ""))));
  EXPECT_EQ(StatusOfAnswer(busy), 503);
  EXPECT_NE(busy.find("address_busy"), std::string::npos);
  EXPECT_EQ(
      StatusOfAnswer(Exchange(port, ReportRequest(BuildInstallBody(Fields("", ""))), "127.0.0.2")),
      200);
  // Two more from elsewhere fill the service: the next is refused whoever it is.
  Client other1(port, "127.0.0.3"), other2(port, "127.0.0.4");
  // One byte keeps a connection open. Three idle connections plus these two take all five places.
  ASSERT_TRUE(other1.Send("P"));
  ASSERT_TRUE(other2.Send("P"));
  std::this_thread::sleep_for(std::chrono::milliseconds(50));
  EXPECT_NE(Exchange(port, ReportRequest(BuildInstallBody(Fields("", ""))), "127.0.0.5")
                .find("too_many_connections"),
            std::string::npos);
  // The idle ones time out and free their places.
  for (auto& c : idle) EXPECT_EQ(StatusOfAnswer(c->ReadAll()), 408);
  // Destroying the clients closes their sockets, and the pause lets the service free their places.
  idle.clear();
  std::this_thread::sleep_for(std::chrono::milliseconds(100));
  EXPECT_EQ(Post(port, BuildInstallBody(Fields("", ""))), 200);
  EXPECT_EQ(Count(data_), 2);
}

TEST_F(StatsServiceTest, SigtermFinishesTheReportInFlightThenExitsZero) {
  StartService();
  const std::string request = ReportRequest(BuildCloseBody(Fields("00:1A", "late")));
  Client inFlight(service_.Port());
  // Sending only the first 60 bytes keeps the report unfinished, so it is in flight when SIGTERM
  // arrives.
  ASSERT_TRUE(inFlight.Send(request.substr(0, 60)));
  std::this_thread::sleep_for(std::chrono::milliseconds(100));
  kill(service_.Pid(), SIGTERM);
  std::this_thread::sleep_for(std::chrono::milliseconds(200));
  // New connections must fail once the service stops accepting, while the open one is still
  // served.
  EXPECT_FALSE(Client(service_.Port()).Connected());  // no longer accepting
  ASSERT_TRUE(inFlight.Send(request.substr(60)));
  EXPECT_EQ(StatusOfAnswer(inFlight.ReadAll()), 200);
  // Wait(20) yields the exit status, which must be 0, and it comes only after the in-flight
  // answer.
  EXPECT_EQ(service_.Wait(20), 0);
  EXPECT_EQ(Count(data_, "user_name = 'late'"), 1);
  EXPECT_NE(service_.LogText().find(" stopped"), std::string::npos);
}

TEST_F(StatsServiceTest, ASenderThatHalfClosesAfterItsReportStillGetsTheAnswer) {
  StartService();
  Client c(service_.Port());
  ASSERT_TRUE(c.Send(ReportRequest(BuildInstallBody(Fields("00:1A", "")))));
  // Closing the write side after a whole request ends the input, but the answer must still come
  // back on the half-open socket.
  c.ShutdownWrite();
  EXPECT_EQ(StatusOfAnswer(c.ReadAll()), 200);
  Client bad(service_.Port());
  // "game_id=1" alone is refused, so only the first report is stored.
  ASSERT_TRUE(bad.Send(ReportRequest("game_id=1")));
  bad.ShutdownWrite();
  EXPECT_EQ(StatusOfAnswer(bad.ReadAll()), 400);
  EXPECT_EQ(Count(data_), 1);
}

// Every report answered 200 is on disk, even when the service dies the
// moment after: senders post unique reports while it is killed with SIGKILL.
TEST_F(StatsServiceTest, AnsweredReportsSurviveKillNine) {
  StartService();
  const int port = service_.Port();
  std::atomic<bool> stop{false};
  std::mutex lock;
  std::set<int> answered;
  std::atomic<int> attempted{0};
  std::vector<std::thread> senders;
  for (int t = 0; t < 8; ++t) {
    senders.emplace_back([&, t] {
      // Senders loop until stop is set after the kill. Posts that fail after the kill just leave
      // their id unanswered.
      for (int i = 0; !stop; ++i) {
        // t * 1000000 + i keeps the threads' ids apart while a thread makes fewer than a million
        // posts. For example, thread 3's fifth post is 3000004. The id travels as agent_id.
        const int id = t * 1000000 + i;
        // attempted counts every post started, answered or not, and bounds the number of stored
        // rows from above.
        ++attempted;
        if (Post(port, BuildInstallBody(Fields("00:1A", "", id))) == 200) {
          // answered is shared by all eight threads, so inserts take the mutex.
          std::lock_guard<std::mutex> g(lock);
          answered.insert(id);
        }
      }
    });
  }
  std::this_thread::sleep_for(std::chrono::milliseconds(1500));
  // SIGKILL gives the service no chance to finish, so only what it committed before answering can
  // survive.
  kill(service_.Pid(), SIGKILL);
  std::this_thread::sleep_for(std::chrono::milliseconds(100));
  stop = true;
  for (auto& s : senders) s.join();
  service_.Wait(5);
  // More than 100 answered posts make the durability check meaningful.
  ASSERT_GT(answered.size(), 100u);

  // The restarted service opens the database left by the kill; it is stopped again before
  // querying.
  StartService();  // recovers the database
  EXPECT_EQ(service_.Stop(), 0);
  std::set<int> stored;
  for (const auto& row : Query(data_, "SELECT agent_id FROM reports"))
    stored.insert(std::atoi(row[0].c_str()));
  // Comparing distinct agent_ids with the row count catches a report stored twice.
  EXPECT_EQ(static_cast<long long>(stored.size()), Count(data_)) << "a report stored twice";
  std::size_t missing = 0;
  // Every id answered 200 must be among the stored ids.
  for (int id : answered) missing += stored.count(id) ? 0 : 1;
  EXPECT_EQ(missing, 0u) << "of " << answered.size() << " answered";
  // Stored rows may exceed answered ones, since a commit's answer can be lost in the kill, but
  // never attempted ones.
  EXPECT_LE(static_cast<int>(stored.size()), attempted.load());
  std::printf("answered %zu, stored %zu, attempted %d\n", answered.size(), stored.size(),
              attempted.load());
}

TEST_F(StatsServiceTest, ManyConcurrentReportsShareCommits) {
  StartService();
  const int port = service_.Port();
  std::atomic<int> ok{0};
  std::vector<std::thread> senders;
  for (int t = 0; t < 16; ++t) {
    senders.emplace_back([&, t] {
      // Sixteen threads posting 50 reports each make 800, each with its own agent_id.
      for (int i = 0; i < 50; ++i)
        ok += Post(port, BuildInstallBody(Fields("00:1A", "", t * 1000 + i))) == 200;
    });
  }
  for (auto& s : senders) s.join();
  EXPECT_EQ(ok.load(), 800);
  EXPECT_EQ(Count(data_), 800);
  const std::string metrics = Metrics();
  const std::size_t at = metrics.find("vd_stats_commit_seconds_count ");
  ASSERT_NE(at, std::string::npos);
  // 30 is the length of "vd_stats_commit_seconds_count ", so atol reads the number that follows
  // the space.
  const long commits = std::atol(metrics.c_str() + at + 30);
  // Fewer commits than reports means several reports shared one transaction.
  EXPECT_LT(commits, 800) << "every report had a transaction of its own";
}

TEST(StatsServiceCommandTest, HelpAndRefusedOptions) {
  // Runs the service binary through the shell with stderr merged into stdout, returning the exit
  // code and all output.
  auto run = [](const std::string& args) {
    std::string out;
    FILE* p = popen((std::string(VD_STATS_BIN) + " " + args + " 2>&1").c_str(), "r");
    char buf[4096];
    std::size_t n;
    while ((n = std::fread(buf, 1, sizeof(buf), p)) > 0) out.append(buf, n);
    const int status = pclose(p);
    // WEXITSTATUS extracts the exit code from the wait status that pclose returns.
    return std::make_pair(WEXITSTATUS(status), out);
  };
  const auto help = run("--help");
  EXPECT_EQ(help.first, 0);
  for (const char* word : {"serve", "--config", "--listen", "--data", "--database",
                           "max_per_address", "read_timeout_ms", "code_page", "/metrics"}) {
    EXPECT_NE(help.second.find(word), std::string::npos) << word;
  }
  const auto bad = run("serve --listen nowhere");
  // A refused option must exit with code 2 and a message naming the listen option.
  EXPECT_EQ(bad.first, 2);
  EXPECT_NE(bad.second.find("listen: expected"), std::string::npos);
}

}  // namespace
