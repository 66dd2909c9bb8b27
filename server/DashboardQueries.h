#pragma once
// The dashboard's figures, each one SQL statement over the dashboard's
// cache (DashboardCache), whose sums are already per day. A machine is its
// adapter text; a report's day is the local day of its arrival in the
// operator's time zone; an installed machine belongs to the day, channel and
// site of its first install.
#include <sqlite3.h>

#include <array>
#include <cstdint>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

#include "DayCalendar.h"

struct DashboardFilter {
  std::int64_t firstDay = 0;  // local days, both included
  std::int64_t lastDay = 0;
  std::optional<std::int32_t> agent;  // channel (agent_id)
  std::optional<std::int32_t> site;   // site_id
};

struct InstallsDay {
  std::int64_t day;
  std::int32_t agent;
  std::int64_t machines;
};
struct DayFigure {
  std::int64_t day;
  std::int64_t count;
  std::int64_t machines;
};
struct ConversionRow {
  std::int32_t agent;
  std::int64_t installs;
  std::int64_t loggedIn;
};
// Machines of one install day and how many were seen again after 1, 7, 30
// days; empty while that day has not ended.
struct RetentionRow {
  std::int64_t day;
  std::int64_t installs;
  std::array<std::optional<std::int64_t>, 3> back;
};
struct UninstallCohort {
  std::int64_t day;
  std::int64_t installs;  // machines with an adapter text, which an uninstall can match
  std::int64_t uninstalled;
};
constexpr std::array<int, 3> kRetentionDays = {1, 7, 30};
// Install to uninstall: under an hour, a day, a week, 30 days, longer.
constexpr int kUninstallBuckets = 5;
struct UninstallTimes {
  std::optional<std::int64_t> medianMs;
  std::array<std::int64_t, kUninstallBuckets> buckets{};
};
struct ChannelRow {
  std::int32_t agent;
  std::int64_t installs;
  std::int64_t loggedIn;
  std::int64_t day1Eligible, day1Back;  // eligible: installed on a day whose day 1 has ended
  std::int64_t day7Eligible, day7Back;
  std::int64_t uninstalled;
};
struct LoginRow {
  std::int64_t receivedMs;
  std::string userName;
  std::int32_t agent;
  std::int32_t site;
};

class QueryError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

class DashboardQueries {
 public:
  // db: a reader of the cache (DashboardCache::OpenReader) of this thread;
  // nowMs decides which days have ended.
  DashboardQueries(sqlite3* db, const DayCalendar& calendar, const DashboardFilter& filter,
                   std::int64_t nowMs);

  std::vector<InstallsDay> InstallsPerDay();
  std::vector<DayFigure> LoginsPerDay();  // count = machines
  std::vector<ConversionRow> Conversion();
  std::vector<DayFigure> Activity();  // count = close reports
  std::vector<RetentionRow> Retention();
  std::vector<DayFigure> UninstallsPerDay();  // count = machines
  std::vector<UninstallCohort> UninstallCohorts();
  UninstallTimes UninstallDelays();
  std::vector<ChannelRow> Channels();
  std::vector<LoginRow> RecentLogins(int limit);
  [[nodiscard]] std::int64_t Today() const { return today_; }

 private:
  class Statement;
  Statement Prepare(const std::string& sql);

  sqlite3* db_;
  const DayCalendar& calendar_;
  DashboardFilter filter_;
  std::int64_t today_;
};

// The calendar a filter's queries need: its days and 31 after.
[[nodiscard]] std::optional<DayCalendar> CalendarFor(const std::string& zone,
                                                     const DashboardFilter& filter);
