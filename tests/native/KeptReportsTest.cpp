/*
 * Checks the kept-reports store in three ways. FormatKeptReports and ParseKeptReports must
 * round-trip any bodies. ParseKeptReports must stop at the first malformed record, keep what came
 * before it and clear wellFormed. BoundKeptReports must trim a list by age, body size and count
 * against a given clock. After one header line, each record is a line holding the kept time and
 * the body length, then the raw body and a line end, which is why bodies may hold any bytes.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "KeptReports.h"

namespace {

using namespace std::string_literals;

// A fixed clock, so the 30-day cutoff is computed against a known time; kDay is 86400 seconds.
constexpr std::uint64_t kNow = 1765000000;
constexpr std::uint64_t kDay = 24 * 60 * 60;

// Bodies run "n=0", "n=1" and on, so a test can tell from a kept body which input position
// survived.
std::vector<KeptReport> Numbered(std::size_t count, std::uint64_t keptAt) {
  std::vector<KeptReport> reports;
  for (std::size_t i = 0; i < count; ++i) reports.push_back({keptAt, "n=" + std::to_string(i)});
  return reports;
}

TEST(KeptReports, AFileReadsBackAsItWasWrittenWhateverTheBodiesHold) {
  // Bodies include an empty one, embedded line ends, a NUL, a high byte and one exactly
  // kKeptBodyLimit long; only the length prefix keeps them apart, so none of them may be escaped
  // or cut.
  const std::vector<KeptReport> reports = {
      {kNow - 5, "game_id=1306&action=install&install_time=1765000000&uuid=&agent_id=0&site_id=0"},
      {kNow, ""},
      {0, "a\nb\r\n7 3\n"s + '\0' + "\xFF"},
      {UINT64_MAX, std::string(kKeptBodyLimit, 'x')},
  };
  const std::string file = FormatKeptReports(reports);
  // The header is 18 characters and the first record line is "1764999995 78\n", 14 characters,
  // since kNow - 5 = 1764999995 and the install body is 78 bytes long.
  EXPECT_EQ(file.substr(0, 18 + 14), "vd kept reports 1\n1764999995 78\n");
  const ParsedKeptReports parsed = ParseKeptReports(file);
  EXPECT_TRUE(parsed.wellFormed);
  EXPECT_EQ(parsed.reports, reports);
  EXPECT_EQ(FormatKeptReports({}), "vd kept reports 1\n");
  EXPECT_TRUE(ParseKeptReports("vd kept reports 1\n").wellFormed);
}

// Every faulty row after the header starts with the good record "10 3\nabc\n", so a count of 1
// shows the parse kept that record and stopped at the fault behind it.
TEST(KeptReports, ReadsUpToTheFirstFaultAndSaysSo) {
  const std::string header = "vd kept reports 1\n";
  const std::string one = "10 3\nabc\n";
  struct Row {
    const char* label;
    std::string content;
    std::size_t reports;
  } rows[] = {
      {"empty file", "", 0},
      {"other header", "vd kept reports 2\n" + one, 0},
      {"garbage", "\x89PNG\r\n\x1A\n\0\0\0\rIHDR"s, 0},
      {"no header line end", "vd kept reports 1", 0},
      {"cut body", header + one + "11 3\nab", 1},
      {"missing line end after body", header + one + "11 3\nabcd\n", 1},
      {"length beyond the limit", header + one + "11 4097\n" + std::string(4097, 'x') + "\n", 1},
      {"signed time", header + one + "-11 3\nabc\n", 1},
      {"leading zero", header + one + "011 3\nabc\n", 1},
      {"blank in number", header + one + "1 1 3\nabc\n", 1},
      {"time beyond 64 bits", header + one + "18446744073709551616 3\nabc\n", 1},
      {"length beyond size_t", header + one + "11 99999999999999999999999\nabc\n", 1},
      {"no length", header + one + "11\nabc\n", 1},
      {"trailing garbage", header + one + "\n", 1},
  };
  for (const Row& row : rows) {
    const ParsedKeptReports parsed = ParseKeptReports(row.content);
    EXPECT_FALSE(parsed.wellFormed) << row.label;
    ASSERT_EQ(parsed.reports.size(), row.reports) << row.label;
    if (row.reports == 1) {
      EXPECT_EQ(parsed.reports[0], (KeptReport{10, "abc"})) << row.label;
    }
  }
}

// Reports exactly 30 days old or dated in the future stay, anything a second older or at time 0
// goes, and an overlong body is dropped on its own without taking its neighbours.
TEST(KeptReports, KeepAtMost64NoneOlderThan30DaysTheNewestWin) {
  struct Row {
    const char* label;
    std::vector<KeptReport> in;
    std::vector<KeptReport> out;
  } rows[] = {
      {"none", {}, {}},
      {"fresh", {{kNow - 1, "a"}, {kNow, "b"}}, {{kNow - 1, "a"}, {kNow, "b"}}},
      {"exactly 30 days", {{kNow - 30 * kDay, "a"}}, {{kNow - 30 * kDay, "a"}}},
      {"a second older", {{kNow - 30 * kDay - 1, "a"}, {kNow, "b"}}, {{kNow, "b"}}},
      {"from the future", {{kNow + 400 * kDay, "a"}}, {{kNow + 400 * kDay, "a"}}},
      {"epoch", {{0, "a"}}, {}},
      {"body too long", {{kNow, std::string(kKeptBodyLimit + 1, 'x')}, {kNow, "b"}}, {{kNow, "b"}}},
  };
  for (const Row& row : rows) EXPECT_EQ(BoundKeptReports(row.in, kNow), row.out) << row.label;

  // Of 1000 reports only the first is too old; the cap then keeps the last 64 in their input
  // order, n=936 to n=999.
  std::vector<KeptReport> many = Numbered(1000, kNow - kDay);
  many[0].keptAt = kNow - 31 * kDay;
  const std::vector<KeptReport> bounded = BoundKeptReports(many, kNow);
  ASSERT_EQ(bounded.size(), 64u);
  EXPECT_EQ(bounded.front().body, "n=936");
  EXPECT_EQ(bounded.back().body, "n=999");

  // Only 60 are left once the ten 40-day-old reports go, which is under the cap, so the oldest
  // survivor is n=10.
  std::vector<KeptReport> oldFirst = Numbered(70, kNow);
  for (std::size_t i = 0; i < 10; ++i) oldFirst[i].keptAt = kNow - 40 * kDay;
  const std::vector<KeptReport> dropped = BoundKeptReports(oldFirst, kNow);
  ASSERT_EQ(dropped.size(), 60u);
  EXPECT_EQ(dropped.front().body, "n=10");
}

}  // namespace
