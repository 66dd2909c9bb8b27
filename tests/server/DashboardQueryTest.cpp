// The dashboard's figures against a small population whose answers are
// known: eight machines over March 2026, read in two time zones.
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <sqlite3.h>

#include <algorithm>
#include <filesystem>
#include <iterator>
#include <sstream>

#include "DashboardCache.h"
#include "DashboardQueries.h"
#include "ServiceHarness.h"
#include "SqliteStore.h"

namespace {

using ::testing::ElementsAre;
using ::testing::FieldsAre;
using ::testing::Optional;

constexpr std::int64_t kHourMs = 3600000;
constexpr std::int64_t kDayMs = 24 * kHourMs;

// Day numbers count days since 1 January 1970, the form the filter and DayCalendar use.
std::int64_t March(int day) { return DaysFromCivil(2026, 3, day); }

// A Shanghai wall-clock time (UTC+8, no clock changes) in ms since 1970.
std::int64_t Shanghai(int month, int day, int hour, int minute = 0) {
  // This is local midnight minus eight hours: Shanghai(3, 2, 7) is 1 March 23:00 UTC, which is why
  // C's install falls on 1 March in UTC.
  return DaysFromCivil(2026, month, day) * kDayMs + (hour - 8) * kHourMs + minute * 60000;
}

// One report as sent: the machine becomes the adapter text, and the agent is the channel the
// figures group by.
struct Sent {
  const char* action;
  const char* machine;
  std::int32_t agent;
  std::int32_t site;
  std::int64_t at;
  const char* user;  // nullptr: an install, which has none
};

// A: logs in, back on day 1 and 7, uninstalls after 9 days. B: installed at
// 23:30, back 00:30 the next local day (the same UTC day), uninstalls after
// 15 minutes. C: installed 07:00 (the day before in UTC), logs in, back on day 7.
// D: installed yesterday. E: installed twice. G: logged in before its
// install. H: no adapter, so its uninstall matches nothing. F: an uninstall
// without an install.
const Sent kPopulation[] = {
    {"install", "A", 1, 10, Shanghai(3, 1, 10), nullptr},
    {"close", "A", 1, 10, Shanghai(3, 1, 11), "alice"},
    {"close", "A", 1, 10, Shanghai(3, 2, 9), ""},
    {"close", "A", 1, 10, Shanghai(3, 8, 20), ""},
    {"uninstall", "A", 1, 10, Shanghai(3, 10, 10), ""},
    {"install", "B", 1, 11, Shanghai(3, 1, 23, 30), nullptr},
    {"close", "B", 1, 11, Shanghai(3, 2, 0, 30), ""},
    {"uninstall", "B", 1, 11, Shanghai(3, 1, 23, 45), ""},
    {"install", "C", 2, 10, Shanghai(3, 2, 7), nullptr},
    {"close", "C", 2, 10, Shanghai(3, 2, 12), "bob"},
    {"close", "C", 2, 10, Shanghai(3, 9, 12), ""},
    {"install", "D", 2, 11, Shanghai(3, 19, 12), nullptr},
    {"install", "E", 1, 11, Shanghai(3, 1, 12), nullptr},
    {"install", "E", 1, 11, Shanghai(3, 3, 12), nullptr},
    {"close", "G", 2, 11, Shanghai(2, 28, 12), "carol"},
    {"install", "G", 2, 11, Shanghai(3, 5, 12), nullptr},
    {"install", "", 3, 12, Shanghai(3, 1, 9), nullptr},
    {"uninstall", "", 3, 12, Shanghai(3, 4, 9), ""},
    {"uninstall", "F", 1, 10, Shanghai(3, 4, 10), ""},
};

class DashboardQueryTest : public ::testing::Test {
 protected:
  // All of kPopulation goes into one report store in a single batch, shared by every test; each
  // test then builds its own cache from it.
  static void SetUpTestSuite() {
    folder_ = new std::string(stats_test::TempFolder("dashboard-query"));
    std::string error;
    auto store = SqliteStore::Open(*folder_, false, &error);
    ASSERT_TRUE(store) << error;
    std::vector<StoredRow> rows;
    for (const Sent& s : kPopulation) rows.push_back(Row(s));
    std::vector<StoredRow*> batch;
    for (StoredRow& r : rows) batch.push_back(&r);
    ASSERT_TRUE(store->InsertBatch(batch, &error)) << error;
  }

  // Every row gets game id 7 and a time in seconds taken from the same moment. An uninstall from a
  // machine with an adapter gets "-0123" after its adapter text in the uuid, so only the adapter
  // text ties it to the machine's install. The adapterless uninstall keeps an empty uuid.
  static StoredRow Row(const Sent& s) {
    StoredRow r;
    r.receivedMs = s.at;
    r.peer = "127.0.0.1";
    r.action = s.action;
    r.gameId = 7;
    r.eventTime = s.at / 1000;
    r.adapterText = s.machine;
    r.uuid = s.action == std::string("uninstall") && *s.machine ? r.adapterText + "-0123"
                                                                : r.adapterText;
    r.agentId = s.agent;
    r.siteId = s.site;
    // Installs leave both user name fields at their defaults.
    if (s.user) {
      r.userName = s.user;
      r.userNameRaw = s.user;
    }
    return r;
  }
  static void TearDownTestSuite() {
    std::filesystem::remove_all(*folder_);
    delete folder_;
  }

  // Closes the reader opened by the last Queries call; sqlite3_close does nothing for null.
  void TearDown() override { sqlite3_close(db_); }

  // The period 1-19 March, seen at noon on the 20th, through a cache of
  // that zone brought up to date with the reports.
  DashboardQueries Queries(const std::string& zone, std::optional<std::int32_t> agent = {},
                           std::optional<std::int32_t> site = {}) {
    const std::string reports = *folder_ + "/" + kDatabaseFile;
    std::string cachePath = *folder_ + "/cache-" + zone + ".db";
    // Only the part after the folder has its slashes turned into hyphens, so "Asia/Shanghai" gives
    // cache-Asia-Shanghai.db inside the folder.
    std::replace(cachePath.begin() + static_cast<std::ptrdiff_t>(folder_->size()) + 1,
                 cachePath.end(), '/', '-');
    std::string error;
    auto cache = DashboardCache::Open(reports, cachePath, zone, &error);
    // This uses EXPECT rather than ASSERT because a fatal assertion cannot be used in a function
    // that returns a value.
    EXPECT_TRUE(cache) << error;
    if (cache) {
      EXPECT_TRUE(cache->Refresh(&error)) << error;
    }
    // The reader from any earlier call is closed before db_ is replaced.
    sqlite3_close(db_);
    db_ = DashboardCache::OpenReader(reports, cachePath, &error);
    EXPECT_TRUE(db_) << error;
    filter_ = DashboardFilter{March(1), March(19), agent, site};
    calendar_ = CalendarFor(zone, filter_);
    EXPECT_TRUE(calendar_) << zone;
    // Noon on 20 March in Shanghai is "now" for every figure, so 20 March itself has not ended.
    return DashboardQueries(db_, *calendar_, filter_, Shanghai(3, 20, 12));
  }

  static std::string* folder_;
  sqlite3* db_ = nullptr;
  DashboardFilter filter_;
  std::optional<DayCalendar> calendar_;
};

std::string* DashboardQueryTest::folder_ = nullptr;

TEST_F(DashboardQueryTest, InstallsCountDistinctMachinesOnTheirLocalDay) {
  struct Case {
    const char* zone;
    std::vector<std::tuple<std::int64_t, std::int32_t, std::int64_t>>
        want;  // day, channel, machines
  };
  const Case cases[] = {
      // E installed twice counts on both days; C's 07:00 is still 1 March in UTC.
      {"Asia/Shanghai",
       {{March(1), 1, 3},
        {March(1), 3, 1},
        {March(2), 2, 1},
        {March(3), 1, 1},
        {March(5), 2, 1},
        {March(19), 2, 1}}},
      {"UTC",
       {{March(1), 1, 3},
        {March(1), 2, 1},
        {March(1), 3, 1},
        {March(3), 1, 1},
        {March(5), 2, 1},
        {March(19), 2, 1}}},
  };
  // In Shanghai, 1 March holds A, B and E on channel 1 and the adapterless machine on channel 3.
  // In UTC, B's 23:30 is still 15:30 on 1 March, and C moves there from 2 March.
  for (const Case& c : cases) {
    std::vector<std::tuple<std::int64_t, std::int32_t, std::int64_t>> got;
    for (const InstallsDay& d : Queries(c.zone).InstallsPerDay())
      got.emplace_back(d.day, d.agent, d.machines);
    EXPECT_EQ(got, c.want) << c.zone;
  }
}

TEST_F(DashboardQueryTest, ConversionCountsLoginsAfterTheInstallPerChannel) {
  struct Case {
    std::optional<std::int32_t> agent, site;
    std::vector<std::tuple<std::int32_t, std::int64_t, std::int64_t>>
        want;  // channel, installs, logged in
  };
  const Case cases[] = {
      // G's login came before its install.
      {{}, {}, {{1, 3, 1}, {2, 3, 1}, {3, 1, 0}}},
      {1, {}, {{1, 3, 1}}},
      {{}, 10, {{1, 1, 1}, {2, 1, 1}}},
      {{}, 11, {{1, 2, 0}, {2, 2, 0}}},
  };
  // Traced: channel 1 has A, B and E installed, and only A's alice login comes after its install.
  // Site 10 leaves A and C. Site 11 leaves B, E, D and G, none logged in after installing. F's
  // uninstall adds no install.
  for (const Case& c : cases) {
    std::vector<std::tuple<std::int32_t, std::int64_t, std::int64_t>> got;
    for (const ConversionRow& r : Queries("Asia/Shanghai", c.agent, c.site).Conversion()) {
      got.emplace_back(r.agent, r.installs, r.loggedIn);
    }
    EXPECT_EQ(got, c.want) << c.agent.value_or(-1) << "/" << c.site.value_or(-1);
  }
}

TEST_F(DashboardQueryTest, RetentionCountsMachinesSeenOnDayOneSevenAndThirtyOnceThatDayHasEnded) {
  struct Case {
    const char* zone;
    std::int64_t day, installs;
    std::optional<std::int64_t> day1, day7, day30;
  };
  const Case cases[] = {
      // B's 00:30 is the next day in Shanghai, the same day in UTC; day 30 of 1 March has not come.
      {"Asia/Shanghai", March(1), 4, 2, 1, std::nullopt},
      {"Asia/Shanghai", March(2), 1, 0, 1, std::nullopt},
      {"Asia/Shanghai", March(5), 1, 0, 0, std::nullopt},
      {"Asia/Shanghai", March(19), 1, std::nullopt, std::nullopt, std::nullopt},
      {"UTC", March(1), 5, 2, 1, std::nullopt},
  };
  // Traced in UTC: 1 March holds A, B, C, E and the adapterless machine. Day 1 is A's and C's
  // morning reports on 2 March, since B's 00:30 is 1 March 16:30 UTC. Day 7 is A's report on 8
  // March. For 19 March, day 1 is 20 March, still running at noon, so it has no value.
  for (const Case& c : cases) {
    bool found = false;
    for (const RetentionRow& r : Queries(c.zone).Retention()) {
      if (r.day != c.day) continue;
      found = true;
      EXPECT_EQ(r.installs, c.installs) << c.zone << " " << DayText(c.day);
      EXPECT_EQ(r.back[0], c.day1) << c.zone << " " << DayText(c.day);
      EXPECT_EQ(r.back[1], c.day7) << c.zone << " " << DayText(c.day);
      EXPECT_EQ(r.back[2], c.day30) << c.zone << " " << DayText(c.day);
    }
    EXPECT_TRUE(found) << c.zone << " " << DayText(c.day);
  }
}

TEST_F(DashboardQueryTest, UninstallsMatchTheirMachineThroughTheAdapterText) {
  DashboardQueries q = Queries("Asia/Shanghai");
  // F (no install) and the adapterless one count on 4 March; they match nothing.
  std::vector<std::tuple<std::int64_t, std::int64_t>> perDay;
  for (const DayFigure& d : q.UninstallsPerDay()) perDay.emplace_back(d.day, d.machines);
  EXPECT_THAT(perDay,
              ElementsAre(FieldsAre(March(1), 1), FieldsAre(March(4), 2), FieldsAre(March(10), 1)));

  std::vector<std::tuple<std::int64_t, std::int64_t, std::int64_t>> cohorts;
  // The 1 March cohort's uninstalls are A and B; F, which has no install, and the adapterless
  // machine add none to any cohort.
  for (const UninstallCohort& c : q.UninstallCohorts())
    cohorts.emplace_back(c.day, c.installs, c.uninstalled);
  EXPECT_THAT(cohorts, ElementsAre(FieldsAre(March(1), 3, 2), FieldsAre(March(2), 1, 0),
                                   FieldsAre(March(5), 1, 0), FieldsAre(March(19), 1, 0)));

  const UninstallTimes times = q.UninstallDelays();
  EXPECT_THAT(times.buckets, ElementsAre(1, 0, 0, 1, 0));  // B: 15 minutes, A: 9 days
  // The median of the two delays is their mean: (900000 + 777600000) / 2 = 389250000 ms.
  EXPECT_THAT(times.medianMs, Optional((15 * 60000 + 9 * kDayMs) / 2));
}

TEST_F(DashboardQueryTest, ChannelsTableCombinesTheFigures) {
  std::vector<std::tuple<std::int32_t, std::int64_t, std::int64_t, std::int64_t, std::int64_t,
                         std::int64_t, std::int64_t, std::int64_t>>
      got;
  // Channel 1 traced: A, B and E installed, with alice's login. All three are eligible for days 1
  // and 7; A and B are back on day 1 and A on day 7. A and B uninstalled, and F's uninstall is not
  // counted.
  for (const ChannelRow& r : Queries("Asia/Shanghai").Channels()) {
    got.emplace_back(r.agent, r.installs, r.loggedIn, r.day1Eligible, r.day1Back, r.day7Eligible,
                     r.day7Back, r.uninstalled);
  }
  // Channel 2: D (installed yesterday) is not yet eligible for day 1 or 7.
  EXPECT_THAT(got, ElementsAre(FieldsAre(1, 3, 1, 3, 2, 3, 1, 2), FieldsAre(2, 3, 1, 2, 0, 2, 1, 0),
                               FieldsAre(3, 1, 0, 1, 0, 1, 0, 0)));
}

TEST_F(DashboardQueryTest, ActivityAndLoginsPerDay) {
  DashboardQueries q = Queries("Asia/Shanghai");
  std::vector<std::tuple<std::int64_t, std::int64_t, std::int64_t>> activity;
  // Activity counts close reports in the period: A on 1 March; A, B and C on 2 March; A on 8
  // March; C on 9 March. G's 28 February report falls outside.
  for (const DayFigure& d : q.Activity()) activity.emplace_back(d.day, d.count, d.machines);
  EXPECT_THAT(activity, ElementsAre(FieldsAre(March(1), 1, 1), FieldsAre(March(2), 3, 3),
                                    FieldsAre(March(8), 1, 1), FieldsAre(March(9), 1, 1)));
  std::vector<std::tuple<std::int64_t, std::int64_t>> logins;
  // Only closes with a user name count as logins: alice on 1 March and bob on 2 March, newest
  // first in RecentLogins.
  for (const DayFigure& d : q.LoginsPerDay()) logins.emplace_back(d.day, d.machines);
  EXPECT_THAT(logins, ElementsAre(FieldsAre(March(1), 1), FieldsAre(March(2), 1)));
  const std::vector<LoginRow> recent = q.RecentLogins(10);
  ASSERT_EQ(recent.size(), 2u);  // carol's was before the period
  EXPECT_EQ(recent[0].userName, "bob");
  EXPECT_EQ(recent[1].userName, "alice");
}

// The cache taken forward in steps, each machine's reports split between
// them, ends with the same figures as one made at once.
TEST_F(DashboardQueryTest, TheCacheBroughtForwardInStepsEqualsOneMadeAtOnce) {
  // Writes every figure into one string, so the two caches are compared in a single check.
  auto figures = [](DashboardQueries q) {
    std::ostringstream out;
    for (const auto& r : q.InstallsPerDay())
      out << r.day << "/" << r.agent << "/" << r.machines << " ";
    for (const auto& r : q.Activity()) out << r.day << "/" << r.count << "/" << r.machines << " ";
    for (const auto& r : q.LoginsPerDay()) out << r.day << "/" << r.machines << " ";
    for (const auto& r : q.UninstallsPerDay()) out << r.day << "/" << r.machines << " ";
    for (const auto& r : q.Retention()) {
      out << r.day << "/" << r.installs << "/" << r.back[0].value_or(-1) << "/"
          << r.back[1].value_or(-1) << " ";
    }
    for (const auto& r : q.Channels()) {
      out << r.agent << "/" << r.installs << "/" << r.loggedIn << "/" << r.day1Back << "/"
          << r.day7Back << "/" << r.uninstalled << " ";
    }
    const UninstallTimes t = q.UninstallDelays();
    out << t.medianMs.value_or(-1) << "/" << t.buckets[0] << "/" << t.buckets[3];
    return out.str();
  };
  // This call also sets calendar_ and filter_, which the second set of queries below reuses.
  const std::string whole = figures(Queries("Asia/Shanghai"));

  const std::string folder = stats_test::TempFolder("dashboard-steps");
  std::string error;
  auto store = SqliteStore::Open(folder, false, &error);
  ASSERT_TRUE(store) << error;
  const std::string reports = folder + "/" + kDatabaseFile;
  auto cache =
      DashboardCache::Open(reports, folder + "/" + kDashboardCacheFile, "Asia/Shanghai", &error);
  ASSERT_TRUE(cache) << error;
  const std::size_t count = std::size(kPopulation);
  // With 19 reports the steps are 0, 6, 9, 17 and 19, so B's install lands in the first refresh
  // and its close and uninstall in the second.
  const std::size_t steps[] = {0, count / 3, count / 2, count - 2, count};
  for (std::size_t step = 0; step + 1 < std::size(steps); ++step) {
    std::vector<StoredRow> rows;
    for (std::size_t i = steps[step]; i < steps[step + 1]; ++i) rows.push_back(Row(kPopulation[i]));
    std::vector<StoredRow*> batch;
    for (StoredRow& r : rows) batch.push_back(&r);
    // Each batch is refreshed into the cache before the next one is inserted.
    ASSERT_TRUE(store->InsertBatch(batch, &error)) << error;
    ASSERT_TRUE(cache->Refresh(&error)) << error;
  }
  sqlite3* reader = DashboardCache::OpenReader(reports, folder + "/" + kDashboardCacheFile, &error);
  ASSERT_TRUE(reader) << error;
  EXPECT_EQ(figures(DashboardQueries(reader, *calendar_, filter_, Shanghai(3, 20, 12))), whole);
  sqlite3_close(reader);
  std::filesystem::remove_all(folder);
}

TEST(DayCalendarTest, PlacesMomentsOnTheLocalDayAcrossClockChanges) {
  struct Case {
    const char* zone;
    std::int64_t utcMs;
    std::int64_t day;
  };
  const std::int64_t m8 =
      March(8) * kDayMs;  // New York moves to summer time at 02:00 on 8 March 2026
  // New York days start at 05:00 UTC before the change and 04:00 after it, so 8 March runs from m8
  // + 5 h to m8 + 28 h.
  const Case cases[] = {
      {"Asia/Shanghai", Shanghai(3, 1, 23, 59), March(1)},
      {"Asia/Shanghai", Shanghai(3, 2, 0, 0), March(2)},
      {"UTC", Shanghai(3, 2, 0, 0), March(1)},
      {"America/New_York", m8 + 4 * kHourMs + 59 * 60000, March(7)},   // 23:59 EST
      {"America/New_York", m8 + 5 * kHourMs, March(8)},                // midnight EST
      {"America/New_York", m8 + 27 * kHourMs + 59 * 60000, March(8)},  // 23:59 EDT: a 23-hour day
      {"America/New_York", m8 + 28 * kHourMs, March(9)},
  };
  // Each moment must also lie within [StartMs(day), StartMs(day + 1)).
  for (const Case& c : cases) {
    const auto calendar = DayCalendar::Make(c.zone, March(1), March(20));
    ASSERT_TRUE(calendar) << c.zone;
    EXPECT_EQ(calendar->DayOf(c.utcMs), c.day) << c.zone << " " << c.utcMs;
    EXPECT_LE(calendar->StartMs(c.day), c.utcMs);
    EXPECT_GT(calendar->StartMs(c.day + 1), c.utcMs);
  }
  // Unknown zones and names shaped like paths give no calendar.
  EXPECT_FALSE(DayCalendar::Make("Mars/Olympus", March(1), March(2)));
  EXPECT_FALSE(DayCalendar::Make("../etc/passwd", March(1), March(2)));
}

TEST(DayCalendarTest, ReadsOnlyRealDates) {
  EXPECT_EQ(ParseDayText("2026-03-01"), March(1));
  EXPECT_EQ(DayText(March(1)), "2026-03-01");
  // Impossible dates, an unpadded month, trailing text, the empty string, letters and 1999-12-31
  // are all rejected.
  for (const char* bad :
       {"2026-02-30", "2026-3-01", "2026-03-01x", "", "1999-12-31", "abcd-ef-gh"}) {
    EXPECT_FALSE(ParseDayText(bad)) << bad;
  }
}

}  // namespace
