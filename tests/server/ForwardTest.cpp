/*
 * Runs the service binary against one throwaway PostgreSQL cluster shared by the whole suite and
 * checks that posted reports reach the reports table, each exactly once, tagged with a collector
 * name and a row id. Each test uses its own collector id, so counts in the shared table do not mix
 * between tests. The second test stops the cluster midway and restarts the service, then reads the
 * backlog from /metrics, the rows from PostgreSQL and the local store through Count.
 */
#include <gtest/gtest.h>

#include <chrono>
#include <ctime>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "PgCluster.h"
#include "ReportBody.h"
#include "ServiceHarness.h"

namespace {

using namespace stats_test;

// Builds a report body with the current second and n as agent id, so each body's agent id tells it
// apart in the database.
std::string Body(int n) {
  ReportFields f;
  f.gameId = kClientGameId;
  f.time = static_cast<std::uint64_t>(std::time(nullptr));
  f.uuid = "00:1A:2B:3C:4D:5E";
  f.agentId = n;
  f.siteId = 3;
  f.userName = "\xD5\xC5\xC8\xFD";
  return BuildCloseBody(f);
}

class StatsForwardTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    cluster_ = new PgCluster;
    // The error is kept instead of asserted here, so that each test's SetUp fails and shows the
    // reason.
    error_ = cluster_->Create();
  }
  static void TearDownTestSuite() {
    delete cluster_;
    cluster_ = nullptr;
  }
  void SetUp() override {
    ASSERT_TRUE(error_.empty()) << error_;
    dir_ = TempFolder("fwd");
    data_ = dir_ + "/data";
  }
  void TearDown() override {
    // On failure the service's own log is printed before the process is killed and the folder
    // removed.
    if (HasFailure()) std::fprintf(stderr, "service log:\n%s\n", service_.LogText().c_str());
    if (service_.Pid() > 0) service_.Kill();
    std::error_code ignored;
    std::filesystem::remove_all(dir_, ignored);
  }
  void StartService(const std::string& collector) {
    ASSERT_TRUE(
        service_.Start(data_, {"--database", cluster_->Url(), "--collector-id", collector}));
  }
  // Waits until the shared database holds want rows of the collector.
  std::string WaitForRows(const std::string& collector, int want) {
    const std::string sql = "SELECT COUNT(*) FROM reports WHERE collector_id = '" + collector + "'";
    std::string have;
    // Polls every 50 ms for up to 30 s and returns the last text read, which may be another count
    // or an error text, so the caller's expectation shows what was actually there.
    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    while (std::chrono::steady_clock::now() < end) {
      have = cluster_->Value(sql);
      if (have == std::to_string(want)) break;
      std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    return have;
  }

  static PgCluster* cluster_;
  static std::string error_;
  std::string dir_;
  std::string data_;
  ServiceProcess service_;
};

PgCluster* StatsForwardTest::cluster_ = nullptr;
std::string StatsForwardTest::error_;

TEST_F(StatsForwardTest, ForwardsEveryReportOnceWithItsCollectorAndRowId) {
  StartService("east-1");
  // Kept as sent: a body made again later may carry a later second.
  std::vector<std::string> sent;
  for (int i = 1; i <= 40; ++i) sent.push_back(Body(i));
  for (const std::string& body : sent) ASSERT_EQ(Post(service_.Port(), body), 200);
  EXPECT_EQ(WaitForRows("east-1", 40), "40");
  EXPECT_EQ(
      cluster_->Value("SELECT COUNT(DISTINCT row_id) FROM reports WHERE collector_id = 'east-1'"),
      "40");
  // Agent ids 1 to 40 sum to 820, so every body arrived exactly once.
  EXPECT_EQ(cluster_->Value("SELECT SUM(agent_id) FROM reports WHERE collector_id = 'east-1'"),
            "820");
  // Row id 7 is the seventh post, sent[6]. Its user name is stored both as converted text and as
  // the original bytes, shown here in hex.
  EXPECT_EQ(cluster_->Value(
                "SELECT user_name || '/' || encode(user_name_raw, 'hex') || '/' || adapter_text"
                " FROM reports WHERE collector_id = 'east-1' AND row_id = 7"),
            "张三/d5c5c8fd/00:1A:2B:3C:4D:5E");
  // Read back as LATIN1, each byte becomes one character, so the stored body compares byte for
  // byte with what was sent.
  EXPECT_EQ(cluster_->Value(
                "SELECT convert_from(body, 'LATIN1') FROM reports WHERE collector_id = 'east-1'"
                " AND row_id = 7"),
            sent[6]);
  EXPECT_EQ(cluster_->Value("SELECT version FROM schema_version"), "1");
  EXPECT_EQ(service_.Stop(), 0);
}

// PostgreSQL goes away: the reports are still answered from the local inbox,
// and once it is back every one arrives, none twice, even across a restart
// of the collector in between.
TEST_F(StatsForwardTest, CatchesUpAfterAnOutageExactlyOnce) {
  StartService("west-1");
  for (int i = 1; i <= 10; ++i) ASSERT_EQ(Post(service_.Port(), Body(i)), 200);
  ASSERT_EQ(WaitForRows("west-1", 10), "10");

  // While the cluster is down, posts 11 to 30 are still answered with 200, and the service is then
  // restarted in between.
  ASSERT_TRUE(cluster_->Stop());
  for (int i = 11; i <= 30; ++i) ASSERT_EQ(Post(service_.Port(), Body(i)), 200);
  ASSERT_EQ(service_.Stop(), 0);
  StartService("west-1");
  for (int i = 31; i <= 40; ++i) ASSERT_EQ(Post(service_.Port(), Body(i)), 200);
  // Gives the restarted service time to try forwarding before its metrics are read. Posts 11 to
  // 40, 30 reports in all, are then waiting in the inbox.
  std::this_thread::sleep_for(std::chrono::milliseconds(300));
  const std::string metrics =
      BodyOfAnswer(Exchange(service_.Port(), "GET /metrics HTTP/1.1\r\n\r\n"));
  EXPECT_NE(metrics.find("vd_stats_inbox_backlog 30\n"), std::string::npos) << metrics;
  EXPECT_NE(metrics.find("vd_stats_forward_up 0\n"), std::string::npos);

  ASSERT_TRUE(cluster_->Start());
  EXPECT_EQ(WaitForRows("west-1", 40), "40");
  // Forty distinct agent ids and row ids running 1 to 40 mean nothing was lost or sent twice
  // across the restart.
  EXPECT_EQ(
      cluster_->Value("SELECT COUNT(DISTINCT agent_id) FROM reports WHERE collector_id = 'west-1'"),
      "40");
  EXPECT_EQ(
      cluster_->Value(
          "SELECT MIN(row_id) || '-' || MAX(row_id) FROM reports WHERE collector_id = 'west-1'"),
      "1-40");
  // Count reads the service's local SQLite store, which still holds all 40 reports.
  EXPECT_EQ(Count(data_), 40);
  EXPECT_EQ(service_.Stop(), 0);
  const std::string log = service_.LogText();
  EXPECT_NE(log.find(" forward_down "), std::string::npos);
  // The resumed forwarding is logged with from_row=10, matching the ten rows stored before the
  // outage.
  EXPECT_NE(log.find(" forward_up collector=west-1 from_row=10"), std::string::npos) << log;
}

}  // namespace
