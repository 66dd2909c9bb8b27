/*
 * Runs each dashboard figure as one SQL statement over the cache's daily, cohort and machine
 * tables, or over r.reports, and turns the rows into the structs of DashboardQueries.h. Every
 * query goes through Prepare, which compiles the text and binds the filter's days, their
 * millisecond bounds, channel, site and today; a statement ignores the names it does not use. Rows
 * are read with Step until it returns false, and a SQLite failure surfaces as QueryError. Results
 * keep the ORDER BY of their statement.
 */
#include "DashboardQueries.h"

#include <algorithm>

namespace {

// The filter on the cache's day, channel and site columns.
const char kFilter[] =
    " day >= :first AND day <= :last AND (:agent IS NULL OR agent = :agent) AND (:site IS NULL OR "
    "site = :site) ";

// These numbers are written into the SQL text, so a query matches daily rows only when its value
// equals the kind stored there.
enum Kind { kInstall = 0, kClose = 1, kLogin = 2, kUninstall = 3 };

}  // namespace

// Owns one prepared statement and finalizes it on destruction; a moved-from Statement holds null,
// and finalizing null does nothing, so each statement is finalized once.
class DashboardQueries::Statement {
 public:
  Statement(sqlite3* db, sqlite3_stmt* s) : db_(db), s_(s) {}
  ~Statement() { sqlite3_finalize(s_); }
  Statement(Statement&& o) noexcept : db_(o.db_), s_(o.s_) { o.s_ = nullptr; }
  Statement(const Statement&) = delete;
  Statement& operator=(const Statement&) = delete;

  // An index of 0 means the statement has no such parameter, so the bind is skipped; this lets
  // Prepare bind every filter field to every query.
  void Bind(const char* name, std::int64_t v) {
    const int i = sqlite3_bind_parameter_index(s_, name);
    if (i > 0) sqlite3_bind_int64(s_, i, v);
  }
  // An empty optional binds NULL, which makes "(:agent IS NULL OR ...)" in kFilter true for every
  // row: no channel or site filter.
  void Bind(const char* name, std::optional<std::int32_t> v) {
    const int i = sqlite3_bind_parameter_index(s_, name);
    if (i <= 0) return;
    if (v) {
      sqlite3_bind_int(s_, i, *v);
    } else {
      sqlite3_bind_null(s_, i);
    }
  }
  // True for each row and false at the end; any other result code throws QueryError with SQLite's
  // message.
  bool Step() {
    const int rc = sqlite3_step(s_);
    if (rc == SQLITE_ROW) return true;
    if (rc != SQLITE_DONE) throw QueryError(sqlite3_errmsg(db_));
    return false;
  }
  std::int64_t Int(int i) const { return sqlite3_column_int64(s_, i); }
  // Copies by byte count, so embedded NULs are kept; a NULL or empty column gives an empty string.
  std::string Text(int i) const {
    const auto* p = static_cast<const char*>(sqlite3_column_blob(s_, i));
    return p ? std::string(p, static_cast<std::size_t>(sqlite3_column_bytes(s_, i)))
             : std::string();
  }

 private:
  sqlite3* db_;
  sqlite3_stmt* s_;
};

// One day before the filter and 32 after; Make adds one more start, so StartMs(lastDay + 1), used
// for :to, is a table entry and is not extrapolated.
std::optional<DayCalendar> CalendarFor(const std::string& zone, const DashboardFilter& filter) {
  return DayCalendar::Make(zone, filter.firstDay - 1, filter.lastDay + 32);
}

DashboardQueries::DashboardQueries(sqlite3* db, const DayCalendar& calendar,
                                   const DashboardFilter& filter, std::int64_t nowMs)
    : db_(db), calendar_(calendar), filter_(filter), today_(calendar.DayOf(nowMs)) {}

DashboardQueries::Statement DashboardQueries::Prepare(const std::string& sql) {
  sqlite3_stmt* s = nullptr;
  if (sqlite3_prepare_v2(db_, sql.c_str(), -1, &s, nullptr) != SQLITE_OK) {
    throw QueryError(sqlite3_errmsg(db_));
  }
  Statement st(db_, s);
  st.Bind(":first", filter_.firstDay);
  st.Bind(":last", filter_.lastDay);
  st.Bind(":from", calendar_.StartMs(filter_.firstDay));
  // The start of the day after lastDay, so [:from, :to) covers lastDay whole even when it has 23
  // or 25 hours.
  st.Bind(":to", calendar_.StartMs(filter_.lastDay + 1));
  st.Bind(":agent", filter_.agent);
  st.Bind(":site", filter_.site);
  st.Bind(":today", today_);
  return st;
}

// One row per day and channel that had installs; days without any are absent, not zero.
std::vector<InstallsDay> DashboardQueries::InstallsPerDay() {
  Statement s = Prepare(std::string("SELECT day, agent, SUM(machines) FROM daily WHERE kind = ") +
                        std::to_string(kInstall) + " AND" + kFilter +
                        "GROUP BY day, agent ORDER BY day, agent");
  std::vector<InstallsDay> out;
  while (s.Step()) out.push_back({s.Int(0), static_cast<std::int32_t>(s.Int(1)), s.Int(2)});
  return out;
}

std::vector<DayFigure> DashboardQueries::LoginsPerDay() {
  Statement s = Prepare(std::string("SELECT day, SUM(machines) FROM daily WHERE kind = ") +
                        std::to_string(kLogin) + " AND" + kFilter + "GROUP BY day ORDER BY day");
  std::vector<DayFigure> out;
  while (s.Step()) out.push_back({s.Int(0), s.Int(1), s.Int(1)});
  return out;
}

std::vector<ConversionRow> DashboardQueries::Conversion() {
  Statement s = Prepare(std::string("SELECT agent, SUM(machines), SUM(logged) FROM cohort WHERE") +
                        kFilter + "GROUP BY agent ORDER BY agent");
  std::vector<ConversionRow> out;
  while (s.Step()) out.push_back({static_cast<std::int32_t>(s.Int(0)), s.Int(1), s.Int(2)});
  return out;
}

std::vector<DayFigure> DashboardQueries::Activity() {
  Statement s =
      Prepare(std::string("SELECT day, SUM(reports), SUM(machines) FROM daily WHERE kind = ") +
              std::to_string(kClose) + " AND" + kFilter + "GROUP BY day ORDER BY day");
  std::vector<DayFigure> out;
  while (s.Step()) out.push_back({s.Int(0), s.Int(1), s.Int(2)});
  return out;
}

std::vector<RetentionRow> DashboardQueries::Retention() {
  Statement s = Prepare(
      std::string(
          "SELECT day, SUM(machines), SUM(back1), SUM(back7), SUM(back30) FROM cohort WHERE") +
      kFilter + "GROUP BY day ORDER BY day");
  std::vector<RetentionRow> out;
  while (s.Step()) {
    // back starts empty; a figure is filled only once day + N is before today. With day 100 and
    // today 102, only the 1-day figure is set (101 < 102).
    RetentionRow r{s.Int(0), s.Int(1), {}};
    for (std::size_t i = 0; i < kRetentionDays.size(); ++i) {
      if (r.day + kRetentionDays[i] < today_) r.back[i] = s.Int(static_cast<int>(i) + 2);
    }
    out.push_back(r);
  }
  return out;
}

std::vector<DayFigure> DashboardQueries::UninstallsPerDay() {
  Statement s =
      Prepare(std::string("SELECT day, SUM(machines) FROM daily WHERE kind = ") +
              std::to_string(kUninstall) + " AND" + kFilter + "GROUP BY day ORDER BY day");
  std::vector<DayFigure> out;
  while (s.Step()) out.push_back({s.Int(0), s.Int(1), s.Int(1)});
  return out;
}

std::vector<UninstallCohort> DashboardQueries::UninstallCohorts() {
  // An empty adapter text names no machine: it cannot be matched.
  Statement s =
      Prepare(std::string("SELECT day, SUM(identified), SUM(uninstalled) FROM cohort WHERE") +
              kFilter + "GROUP BY day HAVING SUM(identified) > 0 ORDER BY day");
  std::vector<UninstallCohort> out;
  while (s.Step()) out.push_back({s.Int(0), s.Int(1), s.Int(2)});
  return out;
}

UninstallTimes DashboardQueries::UninstallDelays() {
  UninstallTimes times;
  std::int64_t matched = 0;
  {
    Statement s = Prepare(
        std::string(
            "SELECT SUM(u0), SUM(u1), SUM(u2), SUM(u3), SUM(u4), SUM(uninstalled) FROM cohort"
            " WHERE") +
        kFilter);
    // An aggregate without GROUP BY returns one row even when no cohort row matches; its SUMs are
    // NULL and read as 0, so matched is 0 and the median stays empty.
    if (s.Step()) {
      for (int i = 0; i < kUninstallBuckets; ++i)
        times.buckets[static_cast<std::size_t>(i)] = s.Int(i);
      matched = s.Int(kUninstallBuckets);
    }
  }
  if (matched == 0) return times;
  // The middle one (or two) of the sorted delays.
  Statement s =
      Prepare(std::string("SELECT uninstall_delay FROM machine WHERE") + kFilter +
              "AND uninstall_delay IS NOT NULL ORDER BY uninstall_delay LIMIT :count OFFSET :skip");
  // With 5 delays: LIMIT 1 OFFSET 2, the third. With 4: LIMIT 2 OFFSET 1, the second and third,
  // averaged below.
  s.Bind(":count", matched % 2 ? 1 : 2);
  s.Bind(":skip", (matched - 1) / 2);
  std::int64_t sum = 0, n = 0;
  while (s.Step()) {
    sum += s.Int(0);
    ++n;
  }
  // Integer division truncates: delays of 1000 and 1001 ms give 1000.
  if (n > 0) times.medianMs = sum / n;
  return times;
}

std::vector<ChannelRow> DashboardQueries::Channels() {
  // A machine counts toward day-N eligibility only if day + N is before today, so the back columns
  // are compared with installs that had time to come back.
  Statement s = Prepare(std::string("SELECT agent, SUM(machines), SUM(logged), SUM(CASE WHEN day + "
                                    "1 < :today THEN machines ELSE 0 END),"
                                    " SUM(CASE WHEN day + 1 < :today THEN back1 ELSE 0 END),"
                                    " SUM(CASE WHEN day + 7 < :today THEN machines ELSE 0 END),"
                                    " SUM(CASE WHEN day + 7 < :today THEN back7 ELSE 0 END), "
                                    "SUM(uninstalled) FROM cohort WHERE") +
                        kFilter + "GROUP BY agent ORDER BY agent");
  std::vector<ChannelRow> out;
  while (s.Step()) {
    out.push_back({static_cast<std::int32_t>(s.Int(0)), s.Int(1), s.Int(2), s.Int(3), s.Int(4),
                   s.Int(5), s.Int(6), s.Int(7)});
  }
  return out;
}

// Reads reports directly by arrival time in [:from, :to), newest first, skipping close reports
// without a user name; :limit is bound after Prepare.
std::vector<LoginRow> DashboardQueries::RecentLogins(int limit) {
  Statement s = Prepare(
      "SELECT received_ms, user_name, agent_id, site_id FROM r.reports WHERE action = 'close' AND "
      "user_name <> ''"
      " AND received_ms >= :from AND received_ms < :to AND (:agent IS NULL OR agent_id = :agent)"
      " AND (:site IS NULL OR site_id = :site) ORDER BY received_ms DESC LIMIT :limit");
  s.Bind(":limit", static_cast<std::int64_t>(limit));
  std::vector<LoginRow> out;
  while (s.Step()) {
    out.push_back({s.Int(0), s.Text(1), static_cast<std::int32_t>(s.Int(2)),
                   static_cast<std::int32_t>(s.Int(3))});
  }
  return out;
}
