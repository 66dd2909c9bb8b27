#include "DashboardQueries.h"

#include <algorithm>

namespace {

// The filter on a report's own columns; :from and :to bound its arrival.
const char kFilter[] =
    " received_ms >= :from AND received_ms < :to"
    " AND (:agent IS NULL OR agent_id = :agent) AND (:site IS NULL OR site_id = :site) ";

// Machines whose first install in the period is there: t its time, d its
// day, a its channel (the install's, SQLite takes the row of the MIN).
std::string Installed() {
  return std::string(
             "WITH inst AS (SELECT adapter_text AS m, MIN(received_ms) AS t, vd_day(MIN(received_ms)) AS d,"
             " agent_id AS a FROM reports WHERE action = 'install' AND") +
         kFilter + "GROUP BY adapter_text) ";
}

std::string SeenOnDay(const std::string& n) {
  return "EXISTS (SELECT 1 FROM reports r WHERE r.adapter_text = inst.m AND r.action = 'close'"
         " AND r.received_ms >= vd_start(inst.d + " + n + ") AND r.received_ms < vd_start(inst.d + " + n + " + 1))";
}

const char kLoggedIn[] =
    "EXISTS (SELECT 1 FROM reports r WHERE r.adapter_text = inst.m AND r.action = 'close'"
    " AND r.received_ms >= inst.t AND r.user_name <> '')";

const char kFirstUninstall[] =
    "(SELECT MIN(r.received_ms) FROM reports r WHERE r.adapter_text = inst.m AND r.action = 'uninstall'"
    " AND r.received_ms >= inst.t)";

void DayFunction(sqlite3_context* ctx, int, sqlite3_value** argv) {
  const auto* calendar = static_cast<const DayCalendar*>(sqlite3_user_data(ctx));
  sqlite3_result_int64(ctx, calendar->DayOf(sqlite3_value_int64(argv[0])));
}

void StartFunction(sqlite3_context* ctx, int, sqlite3_value** argv) {
  const auto* calendar = static_cast<const DayCalendar*>(sqlite3_user_data(ctx));
  sqlite3_result_int64(ctx, calendar->StartMs(sqlite3_value_int64(argv[0])));
}

}  // namespace

class DashboardQueries::Statement {
 public:
  Statement(sqlite3* db, sqlite3_stmt* s) : db_(db), s_(s) {}
  ~Statement() { sqlite3_finalize(s_); }
  Statement(Statement&& o) noexcept : db_(o.db_), s_(o.s_) { o.s_ = nullptr; }
  Statement(const Statement&) = delete;
  Statement& operator=(const Statement&) = delete;

  void Bind(const char* name, std::int64_t v) {
    const int i = sqlite3_bind_parameter_index(s_, name);
    if (i > 0) sqlite3_bind_int64(s_, i, v);
  }
  void Bind(const char* name, std::optional<std::int32_t> v) {
    const int i = sqlite3_bind_parameter_index(s_, name);
    if (i <= 0) return;
    if (v) {
      sqlite3_bind_int(s_, i, *v);
    } else {
      sqlite3_bind_null(s_, i);
    }
  }
  bool Step() {
    const int rc = sqlite3_step(s_);
    if (rc == SQLITE_ROW) return true;
    if (rc != SQLITE_DONE) throw QueryError(sqlite3_errmsg(db_));
    return false;
  }
  std::int64_t Int(int i) const { return sqlite3_column_int64(s_, i); }
  bool Null(int i) const { return sqlite3_column_type(s_, i) == SQLITE_NULL; }
  std::string Text(int i) const {
    const auto* p = static_cast<const char*>(sqlite3_column_blob(s_, i));
    return p ? std::string(p, static_cast<std::size_t>(sqlite3_column_bytes(s_, i))) : std::string();
  }

 private:
  sqlite3* db_;
  sqlite3_stmt* s_;
};

std::optional<DayCalendar> CalendarFor(const std::string& zone, const DashboardFilter& filter) {
  return DayCalendar::Make(zone, filter.firstDay - 1, filter.lastDay + 32);
}

DashboardQueries::DashboardQueries(sqlite3* db, const DayCalendar& calendar, const DashboardFilter& filter,
                                   std::int64_t nowMs)
    : db_(db), calendar_(calendar), filter_(filter), today_(calendar.DayOf(nowMs)) {
  const void* user = &calendar_;
  sqlite3_create_function(db_, "vd_day", 1, SQLITE_UTF8 | SQLITE_DETERMINISTIC, const_cast<void*>(user),
                          DayFunction, nullptr, nullptr);
  sqlite3_create_function(db_, "vd_start", 1, SQLITE_UTF8 | SQLITE_DETERMINISTIC, const_cast<void*>(user),
                          StartFunction, nullptr, nullptr);
}

DashboardQueries::Statement DashboardQueries::Prepare(const std::string& sql) {
  sqlite3_stmt* s = nullptr;
  if (sqlite3_prepare_v2(db_, sql.c_str(), -1, &s, nullptr) != SQLITE_OK) {
    throw QueryError(sqlite3_errmsg(db_));
  }
  Statement st(db_, s);
  st.Bind(":from", calendar_.StartMs(filter_.firstDay));
  st.Bind(":to", calendar_.StartMs(filter_.lastDay + 1));
  st.Bind(":agent", filter_.agent);
  st.Bind(":site", filter_.site);
  st.Bind(":today", today_);
  return st;
}

std::vector<InstallsDay> DashboardQueries::InstallsPerDay() {
  Statement s = Prepare(std::string("SELECT vd_day(received_ms) AS d, agent_id, COUNT(DISTINCT adapter_text)"
                                    " FROM reports WHERE action = 'install' AND") +
                        kFilter + "GROUP BY d, agent_id ORDER BY d, agent_id");
  std::vector<InstallsDay> out;
  while (s.Step()) out.push_back({s.Int(0), static_cast<std::int32_t>(s.Int(1)), s.Int(2)});
  return out;
}

std::vector<DayFigure> DashboardQueries::LoginsPerDay() {
  Statement s = Prepare(std::string("SELECT vd_day(received_ms) AS d, COUNT(DISTINCT adapter_text) FROM reports"
                                    " WHERE action = 'close' AND user_name <> '' AND") +
                        kFilter + "GROUP BY d ORDER BY d");
  std::vector<DayFigure> out;
  while (s.Step()) out.push_back({s.Int(0), s.Int(1), s.Int(1)});
  return out;
}

std::vector<ConversionRow> DashboardQueries::Conversion() {
  Statement s = Prepare(Installed() + "SELECT a, COUNT(*), SUM(" + kLoggedIn + ") FROM inst GROUP BY a ORDER BY a");
  std::vector<ConversionRow> out;
  while (s.Step()) out.push_back({static_cast<std::int32_t>(s.Int(0)), s.Int(1), s.Int(2)});
  return out;
}

std::vector<DayFigure> DashboardQueries::Activity() {
  Statement s = Prepare(std::string("SELECT vd_day(received_ms) AS d, COUNT(*), COUNT(DISTINCT adapter_text)"
                                    " FROM reports WHERE action = 'close' AND") +
                        kFilter + "GROUP BY d ORDER BY d");
  std::vector<DayFigure> out;
  while (s.Step()) out.push_back({s.Int(0), s.Int(1), s.Int(2)});
  return out;
}

std::vector<RetentionRow> DashboardQueries::Retention() {
  std::string sql = Installed() + "SELECT d, COUNT(*)";
  for (int n : kRetentionDays) sql += ", SUM(" + SeenOnDay(std::to_string(n)) + ")";
  sql += " FROM inst GROUP BY d ORDER BY d";
  Statement s = Prepare(sql);
  std::vector<RetentionRow> out;
  while (s.Step()) {
    RetentionRow r{s.Int(0), s.Int(1), {}};
    for (std::size_t i = 0; i < kRetentionDays.size(); ++i) {
      if (r.day + kRetentionDays[i] < today_) r.back[i] = s.Int(static_cast<int>(i) + 2);
    }
    out.push_back(r);
  }
  return out;
}

std::vector<DayFigure> DashboardQueries::UninstallsPerDay() {
  Statement s = Prepare(std::string("SELECT vd_day(received_ms) AS d, COUNT(DISTINCT adapter_text) FROM reports"
                                    " WHERE action = 'uninstall' AND") +
                        kFilter + "GROUP BY d ORDER BY d");
  std::vector<DayFigure> out;
  while (s.Step()) out.push_back({s.Int(0), s.Int(1), s.Int(1)});
  return out;
}

std::vector<UninstallCohort> DashboardQueries::UninstallCohorts() {
  // An empty adapter text names no machine: it cannot be matched.
  Statement s = Prepare(Installed() + "SELECT d, COUNT(*), SUM(" + kFirstUninstall +
                        " IS NOT NULL) FROM inst WHERE m <> '' GROUP BY d ORDER BY d");
  std::vector<UninstallCohort> out;
  while (s.Step()) out.push_back({s.Int(0), s.Int(1), s.Int(2)});
  return out;
}

UninstallTimes DashboardQueries::UninstallDelays() {
  Statement s = Prepare(Installed() + ", un AS (SELECT " + kFirstUninstall +
                        " - t AS delay FROM inst WHERE m <> '')"
                        " SELECT CASE WHEN delay < 3600000 THEN 0 WHEN delay < 86400000 THEN 1"
                        " WHEN delay < 604800000 THEN 2 WHEN delay < 2592000000 THEN 3 ELSE 4 END, delay"
                        " FROM un WHERE delay IS NOT NULL ORDER BY delay");
  UninstallTimes times;
  std::vector<std::int64_t> delays;
  while (s.Step()) {
    ++times.buckets[static_cast<std::size_t>(s.Int(0))];
    delays.push_back(s.Int(1));
  }
  if (!delays.empty()) {
    const std::size_t n = delays.size();
    times.medianMs = n % 2 ? delays[n / 2] : (delays[n / 2 - 1] + delays[n / 2]) / 2;
  }
  return times;
}

std::vector<ChannelRow> DashboardQueries::Channels() {
  Statement s = Prepare(Installed() + "SELECT a, COUNT(*), SUM(" + kLoggedIn +
                        "), SUM(d + 1 < :today), SUM(d + 1 < :today AND " + SeenOnDay("1") +
                        "), SUM(d + 7 < :today), SUM(d + 7 < :today AND " + SeenOnDay("7") +
                        "), SUM(m <> '' AND " + kFirstUninstall + " IS NOT NULL) FROM inst GROUP BY a ORDER BY a");
  std::vector<ChannelRow> out;
  while (s.Step()) {
    out.push_back({static_cast<std::int32_t>(s.Int(0)), s.Int(1), s.Int(2), s.Int(3), s.Int(4), s.Int(5), s.Int(6),
                   s.Int(7)});
  }
  return out;
}

std::vector<LoginRow> DashboardQueries::RecentLogins(int limit) {
  Statement s = Prepare(std::string("SELECT received_ms, user_name, agent_id, site_id FROM reports"
                                    " WHERE action = 'close' AND user_name <> '' AND") +
                        kFilter + "ORDER BY received_ms DESC LIMIT :limit");
  s.Bind(":limit", static_cast<std::int64_t>(limit));
  std::vector<LoginRow> out;
  while (s.Step()) {
    out.push_back({s.Int(0), s.Text(1), static_cast<std::int32_t>(s.Int(2)), static_cast<std::int32_t>(s.Int(3))});
  }
  return out;
}
