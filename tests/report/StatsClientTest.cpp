/*
 * Checks PostReport against local StatsServer instances that record each request: the body and
 * headers it sends, the fields the server parses back, how much of the answer it returns and how
 * it fails. The PostReportTest fixture shares one server on the configured port across its tests.
 * It counts requests before each test so that only that test's requests are checked. The other
 * tests start a server of their own, with answer size, answer kind or silence set in its options.
 */
#include "StatsClient.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdio>

#include "DeviceIdentity.h"
#include "ReportBody.h"
#include "StatsServer.h"

namespace {

using testsupport::StatsRequest;
using testsupport::StatsServer;

double SecondsSince(std::chrono::steady_clock::time_point start) {
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

// One server on the port the build was configured with, shared by the suite.
class PostReportTest : public testing::Test {
 protected:
  // When Start fails, server_ stays null, and every fixture test then fails in SetUp with the port
  // in its message.
  static void SetUpTestSuite() {
    server_ = new StatsServer;
    StatsServer::Options options;
    options.port = testsupport::ConfiguredStatsPort();
    if (!server_->Start(options)) {
      delete server_;
      server_ = nullptr;
    }
  }
  static void TearDownTestSuite() {
    delete server_;
    server_ = nullptr;
  }
  void SetUp() override {
    ASSERT_NE(server_, nullptr) << "statistics server did not start on port "
                                << testsupport::ConfiguredStatsPort();
    // before_ marks where this test's requests begin in the shared server's list.
    before_ = server_->Requests().size();
  }
  [[nodiscard]] std::vector<StatsRequest> NewRequests() const {
    std::vector<StatsRequest> all = server_->Requests();
    // The min keeps the start inside the list if it holds fewer requests than before_.
    return {all.begin() + static_cast<std::ptrdiff_t>(std::min(before_, all.size())), all.end()};
  }

  static StatsServer* server_;
  std::size_t before_ = 0;
};
StatsServer* PostReportTest::server_ = nullptr;

TEST_F(PostReportTest, SendsOneFormPostWithTheBodyExactly) {
  // The user name mixes form-encoding characters with non-ASCII bytes, so the field check below
  // shows the body was sent and decoded unchanged.
  ReportFields fields{kClientGameId, GetUnixTime(), GetDeviceId(), 12, 34, "a&b=c d+e%f\xD5\xC5"};
  const std::string body = BuildCloseBody(fields);
  std::string answer = "stale";
  // sentAfter is read before the post and sentBefore after it, so r.time must lie between them
  // within one second, allowing for whole-second readings.
  const std::uint64_t sentAfter = GetUnixTime();
  // 3 is the length of the "ok\n" answer read back.
  EXPECT_EQ(PostReport(body, VD_STATS_URL, &answer), 3);
  const std::uint64_t sentBefore = GetUnixTime();
  EXPECT_EQ(answer, "ok\n");

  std::vector<StatsRequest> requests = NewRequests();
  ASSERT_EQ(requests.size(), 1u);
  const StatsRequest& r = requests[0];
  EXPECT_EQ(r.requestLine, "POST / HTTP/1.1");
  EXPECT_EQ(r.Header("Content-Type"),
            std::vector<std::string>{"application/x-www-form-urlencoded"});
  EXPECT_EQ(r.Header("Accept"), std::vector<std::string>{"*/*"});
  EXPECT_EQ(r.Header("User-Agent"), std::vector<std::string>{"PostData"});
  EXPECT_EQ(r.body, body);

  const std::pair<const char*, std::string> expected[] = {
      {"game_id", "1306"}, {"action", "close"}, {"uuid", fields.uuid},
      {"agent_id", "12"},  {"site_id", "34"},   {"user_name", fields.userName},
  };
  for (const auto& [key, value] : expected) {
    const std::string* got = r.Field(key);
    ASSERT_NE(got, nullptr) << key;
    EXPECT_EQ(*got, value) << key;
  }
  // The time we send agrees with the host's own clock.
  EXPECT_LE(static_cast<double>(sentAfter), r.time + 1.0);
  EXPECT_GE(static_cast<double>(sentBefore) + 1.0, r.time);
}

TEST_F(PostReportTest, EachCallIsOneRequestAndTheDefaultUrlIsTheConfiguredServer) {
  // The fields follow ReportFields' order: game id, time, uuid, agent, site, user name. The
  // install body carries no user_name field.
  const std::string install = BuildInstallBody({kClientGameId, 1, "", 0, 0, ""});
  const std::string close = BuildCloseBody({kClientGameId, 2, "", 0, 0, ""});
  // Without a URL, PostReport must reach the shared server on the configured port.
  EXPECT_EQ(PostReport(install), 3);
  EXPECT_EQ(PostReport(close), 3);
  std::vector<StatsRequest> requests = NewRequests();
  ASSERT_EQ(requests.size(), 2u);
  EXPECT_EQ(requests[0].body,
            "game_id=1306&action=install&install_time=1&uuid=&agent_id=0&site_id=0");
  EXPECT_EQ(requests[1].body, close);
}

TEST_F(PostReportTest, ABodyLongerThanTheOldBufferIsSentWhole) {
  // A 300-character uuid and a 400-byte user name push the encoded body past 1500 bytes, as the
  // assertion checks.
  ReportFields fields{kUninstallerGameId, 7, std::string(300, 'A'), 0, 0, std::string(400, '\xB0')};
  const std::string body = BuildUninstallBody(fields);
  ASSERT_GT(body.size(), 1500u);
  EXPECT_EQ(PostReport(body), 3);
  std::vector<StatsRequest> requests = NewRequests();
  ASSERT_EQ(requests.size(), 1u);
  EXPECT_EQ(requests[0].body, body);
  ASSERT_NE(requests[0].Field("user_name"), nullptr);
  EXPECT_EQ(*requests[0].Field("user_name"), fields.userName);
}

TEST(PostReportAnswer, ASingleReadTakesAtMost512Bytes) {
  // Expected counts: 0 for an empty answer, 512 for 512, and 512 again for 4096.
  const int sizes[] = {0, 512, 4096};
  for (int size : sizes) {
    SCOPED_TRACE(size);
    StatsServer server;
    StatsServer::Options options;
    options.replySize = size;
    ASSERT_TRUE(server.Start(options));
    std::string answer;
    const int read = PostReport("game_id=1", server.BaseUrl().c_str(), &answer);
    EXPECT_EQ(read, std::min(size, 512));
    EXPECT_EQ(answer.size(), static_cast<std::size_t>(read));
    if (size > 0) {
      EXPECT_EQ(answer.substr(0, 3), "ok\n");
    }
    EXPECT_EQ(server.Requests().size(), 1u);
  }
}

// Whatever a server answers once it has the body, the report was sent.
TEST(PostReportAnswer, EveryAnswerCountsAsSent) {
  const char* answers[] = {"garbage", "cut-headers", "cut-body"};
  for (const char* mode : answers) {
    SCOPED_TRACE(mode);
    StatsServer server;
    StatsServer::Options options;
    options.answer = mode;
    ASSERT_TRUE(server.Start(options));
    // Any count of zero or more means sent, and the server must have received the whole body
    // exactly once.
    EXPECT_GE(PostReport("game_id=1&action=close", server.BaseUrl().c_str()), 0);
    const std::vector<StatsRequest> requests = server.Requests();
    ASSERT_EQ(requests.size(), 1u);
    EXPECT_EQ(requests[0].body, "game_id=1&action=close");
  }
}

TEST(PostReportFailure, NothingToReachIsNotSentAndReturnsAtOnce) {
  const std::string closed =
      "http://127.0.0.1:" + std::to_string(testsupport::ClosedLoopbackPort());
  // A closed loopback port, an empty URL and a malformed one must each give kNotSent within one
  // second, with the stale answer cleared.
  const char* urls[] = {closed.c_str(), "", "not a url"};
  for (const char* url : urls) {
    SCOPED_TRACE(url);
    std::string answer = "stale";
    const auto start = std::chrono::steady_clock::now();
    EXPECT_EQ(PostReport("game_id=1", url, &answer), kNotSent);
    const double seconds = SecondsSince(start);
    EXPECT_LT(seconds, 1.0);
    EXPECT_EQ(answer, "");
    std::printf("PostReport to '%s': not sent after %.3f s\n", url, seconds);
  }
}

// The body went out, so the report counts as sent: 0 bytes of answer, not kNotSent.
TEST(PostReportFailure, AServerThatNeverAnswersHasTheReportAndCostsLessThanFiveSeconds) {
  StatsServer server;
  StatsServer::Options options;
  options.silent = true;
  ASSERT_TRUE(server.Start(options));
  std::string answer = "stale";
  const auto start = std::chrono::steady_clock::now();
  EXPECT_EQ(PostReport("game_id=1", server.BaseUrl().c_str(), &answer), 0);
  const double seconds = SecondsSince(start);
  EXPECT_LT(seconds, 5.0);
  EXPECT_EQ(answer, "");
  std::printf("PostReport to a silent server: 0 after %.3f s\n", seconds);
  // The time taken is printed and also stored as a test property.
  testing::Test::RecordProperty("silent_server_seconds", std::to_string(seconds));
}

}  // namespace
