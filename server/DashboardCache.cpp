/*
 * Keeps a separate SQLite database of dashboard figures, filled from the report database attached
 * read-only as r. Open creates the schema, empties the cache when its stored zone or version
 * differ, and attaches the reports. Refresh then runs the kSteps statements over reports newer
 * than meta's last_id, in chunks of kChunk ids, each chunk in its own transaction, with a
 * temporary vd_day function turning received_ms into a local day number. OpenReader gives each
 * page handler its own read-only connection. Refresh and LastReportId serialise on lock_.
 */
#include "DashboardCache.h"

#include <algorithm>
#include <chrono>
#include <vector>

#include "DayCalendar.h"

namespace {

// Stored in meta; when the stored value differs, Open empties the cache and refills it from the
// first report.
constexpr int kCacheVersion = 1;
// Bounds each transaction, so a long backlog is committed in steps and the chunks already done are
// kept if a later one fails.
constexpr std::int64_t kChunk = 250000;  // reports per transaction
constexpr std::int64_t kDayMs = 86400000;

// kind: 0 install, 1 close (a session), 2 close with a user name (a login),
// 3 uninstall. A machine is its adapter text.
const char kSchema[] = R"(
CREATE TABLE IF NOT EXISTS meta (key TEXT PRIMARY KEY, value TEXT NOT NULL);
-- A machine did something on a local day, as a report of that channel and site said.
CREATE TABLE IF NOT EXISTS seen (m TEXT NOT NULL, kind INTEGER NOT NULL, day INTEGER NOT NULL,
  agent INTEGER NOT NULL, site INTEGER NOT NULL, PRIMARY KEY (m, kind, day, agent, site)) WITHOUT ROWID;
-- Per day: the machines of each kind, and the reports (sessions, for closes).
CREATE TABLE IF NOT EXISTS daily (day INTEGER NOT NULL, agent INTEGER NOT NULL, site INTEGER NOT NULL,
  kind INTEGER NOT NULL, machines INTEGER NOT NULL, reports INTEGER NOT NULL,
  PRIMARY KEY (day, agent, site, kind)) WITHOUT ROWID;
-- Each installed machine: its first install (t, day, channel, site) and what followed it.
CREATE TABLE IF NOT EXISTS machine (m TEXT PRIMARY KEY, t INTEGER NOT NULL, day INTEGER NOT NULL,
  agent INTEGER NOT NULL, site INTEGER NOT NULL, login INTEGER NOT NULL DEFAULT 0,
  back1 INTEGER NOT NULL DEFAULT 0, back7 INTEGER NOT NULL DEFAULT 0, back30 INTEGER NOT NULL DEFAULT 0,
  uninstall_delay INTEGER) WITHOUT ROWID;
CREATE INDEX IF NOT EXISTS machine_by_day ON machine (day, agent, site, uninstall_delay);
-- Per install day, channel and site: the sums of the machines installed then.
CREATE TABLE IF NOT EXISTS cohort (day INTEGER NOT NULL, agent INTEGER NOT NULL, site INTEGER NOT NULL,
  machines INTEGER NOT NULL, identified INTEGER NOT NULL, logged INTEGER NOT NULL, back1 INTEGER NOT NULL,
  back7 INTEGER NOT NULL, back30 INTEGER NOT NULL, uninstalled INTEGER NOT NULL,
  u0 INTEGER NOT NULL, u1 INTEGER NOT NULL, u2 INTEGER NOT NULL, u3 INTEGER NOT NULL, u4 INTEGER NOT NULL,
  PRIMARY KEY (day, agent, site)) WITHOUT ROWID;
)";

// One step of bringing the cache forward over the reports with :last < id <= :upto.
const char* const kSteps[] = {
    "DROP TABLE IF EXISTS temp.fresh; DROP TABLE IF EXISTS temp.new_seen; DROP TABLE IF EXISTS "
    "temp.touched;"
    " DROP TABLE IF EXISTS temp.groups",
    "CREATE TEMP TABLE fresh AS SELECT received_ms AS t, vd_day(received_ms) AS day, adapter_text "
    "AS m,"
    " agent_id AS agent, site_id AS site, CASE action WHEN 'install' THEN 0 WHEN 'close' THEN 1 "
    "ELSE 3 END AS kind,"
    " action = 'close' AND user_name <> '' AS named FROM r.reports WHERE id > :last AND id <= "
    ":upto",
    "CREATE TEMP TABLE new_seen AS SELECT DISTINCT m, kind, day, agent, site FROM"
    " (SELECT m, kind, day, agent, site FROM fresh UNION ALL SELECT m, 2, day, agent, site FROM "
    "fresh WHERE named) f"
    " WHERE NOT EXISTS (SELECT 1 FROM seen s WHERE s.m = f.m AND s.kind = f.kind AND s.day = f.day"
    " AND s.agent = f.agent AND s.site = f.site)",
    "INSERT INTO seen SELECT m, kind, day, agent, site FROM new_seen",
    "INSERT INTO daily SELECT day, agent, site, kind, COUNT(*), 0 FROM new_seen WHERE 1 GROUP BY "
    "day, agent, site, kind"
    " ON CONFLICT (day, agent, site, kind) DO UPDATE SET machines = machines + excluded.machines",
    "INSERT INTO daily SELECT day, agent, site, kind, 0, COUNT(*) FROM fresh WHERE kind = 1 GROUP "
    "BY day, agent, site"
    " ON CONFLICT (day, agent, site, kind) DO UPDATE SET reports = reports + excluded.reports",
    // The first install wins; SQLite takes day, agent and site from the MIN's row.
    "INSERT INTO machine (m, t, day, agent, site) SELECT m, MIN(t), day, agent, site FROM fresh"
    " WHERE kind = 0 AND m NOT IN (SELECT m FROM machine) GROUP BY m",
    "CREATE TEMP TABLE touched AS SELECT DISTINCT m FROM fresh WHERE m IN (SELECT m FROM machine)",
    "CREATE TEMP TABLE groups AS SELECT DISTINCT day, agent, site FROM machine WHERE m IN (SELECT "
    "m FROM touched)",
    // What a machine did after its install: logged in, came back on day 1, 7,
    // 30 (a close that day), uninstalled (matched through the adapter text,
    // so an empty one matches nothing).
    "UPDATE machine SET"
    " login = EXISTS (SELECT 1 FROM r.reports x WHERE x.adapter_text = machine.m AND x.action = "
    "'close'"
    "   AND x.received_ms >= machine.t AND x.user_name <> ''),"
    " back1 = EXISTS (SELECT 1 FROM seen s WHERE s.m = machine.m AND s.kind = 1 AND s.day = "
    "machine.day + 1),"
    " back7 = EXISTS (SELECT 1 FROM seen s WHERE s.m = machine.m AND s.kind = 1 AND s.day = "
    "machine.day + 7),"
    " back30 = EXISTS (SELECT 1 FROM seen s WHERE s.m = machine.m AND s.kind = 1 AND s.day = "
    "machine.day + 30),"
    " uninstall_delay = CASE WHEN m = '' THEN NULL ELSE (SELECT MIN(x.received_ms) FROM r.reports x"
    "   WHERE x.adapter_text = machine.m AND x.action = 'uninstall' AND x.received_ms >= "
    "machine.t) - t END"
    " WHERE m IN (SELECT m FROM touched)",
    "DELETE FROM cohort WHERE (day, agent, site) IN (SELECT day, agent, site FROM groups)",
    "INSERT INTO cohort SELECT day, agent, site, COUNT(*), SUM(m <> ''), SUM(login), SUM(back1), "
    "SUM(back7),"
    " SUM(back30), COUNT(uninstall_delay), SUM(IFNULL(uninstall_delay < 3600000, 0)),"
    " SUM(IFNULL(uninstall_delay >= 3600000 AND uninstall_delay < 86400000, 0)),"
    " SUM(IFNULL(uninstall_delay >= 86400000 AND uninstall_delay < 604800000, 0)),"
    " SUM(IFNULL(uninstall_delay >= 604800000 AND uninstall_delay < 2592000000, 0)),"
    " SUM(IFNULL(uninstall_delay >= 2592000000, 0))"
    " FROM machine WHERE (day, agent, site) IN (SELECT day, agent, site FROM groups) GROUP BY day, "
    "agent, site",
};

// SQL vd_day(ms): the DayCalendar passed as user data maps a millisecond time to a local day
// number. It is only usable while Refresh has it registered.
void DayFunction(sqlite3_context* ctx, int, sqlite3_value** argv) {
  const auto* calendar = static_cast<const DayCalendar*>(sqlite3_user_data(ctx));
  sqlite3_result_int64(ctx, calendar->DayOf(sqlite3_value_int64(argv[0])));
}

// Gives the first column of the first row, or 0 when preparing fails, stepping fails or no row
// comes back; finalize is a no-op on the null statement a failed prepare leaves.
std::int64_t QueryInt(sqlite3* db, const char* sql) {
  sqlite3_stmt* s = nullptr;
  std::int64_t v = 0;
  if (sqlite3_prepare_v2(db, sql, -1, &s, nullptr) == SQLITE_OK && sqlite3_step(s) == SQLITE_ROW) {
    v = sqlite3_column_int64(s, 0);
  }
  sqlite3_finalize(s);
  return v;
}

// Gives an empty string when the key is absent or the query fails. The text is copied into the
// std::string before finalize frees it.
std::string MetaText(sqlite3* db, const char* key) {
  sqlite3_stmt* s = nullptr;
  std::string v;
  if (sqlite3_prepare_v2(db, "SELECT value FROM meta WHERE key = ?", -1, &s, nullptr) ==
      SQLITE_OK) {
    sqlite3_bind_text(s, 1, key, -1, SQLITE_STATIC);
    if (sqlite3_step(s) == SQLITE_ROW) v = reinterpret_cast<const char*>(sqlite3_column_text(s, 0));
  }
  sqlite3_finalize(s);
  return v;
}

// Attaches the report file as schema r through a URI with mode=ro; the URI form works because both
// connections are opened with SQLITE_OPEN_URI. The path is bound as a parameter, not spliced into
// the SQL text.
bool Attach(sqlite3* db, const std::string& reportsPath, std::string* error) {
  sqlite3_stmt* s = nullptr;
  bool ok = sqlite3_prepare_v2(db, "ATTACH DATABASE ? AS r", -1, &s, nullptr) == SQLITE_OK;
  if (ok) {
    const std::string uri = "file:" + reportsPath + "?mode=ro";
    sqlite3_bind_text(s, 1, uri.c_str(), -1, SQLITE_TRANSIENT);
    ok = sqlite3_step(s) == SQLITE_DONE;
  }
  if (!ok) *error = std::string("cannot read the reports: ") + sqlite3_errmsg(db);
  sqlite3_finalize(s);
  return ok;
}

}  // namespace

std::unique_ptr<DashboardCache> DashboardCache::Open(const std::string& reportsPath,
                                                     const std::string& cachePath,
                                                     const std::string& zone, std::string* error) {
  sqlite3* db = nullptr;
  if (sqlite3_open_v2(cachePath.c_str(), &db,
                      SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_URI,
                      nullptr) != SQLITE_OK) {
    *error = "cannot open " + cachePath + ": " + (db ? sqlite3_errmsg(db) : "out of memory");
    // sqlite3_open_v2 can return a handle even when it fails, so that handle is closed here as
    // well.
    sqlite3_close(db);
    return nullptr;
  }
  // The object owns db from here on, so each early return below closes it through the destructor.
  std::unique_ptr<DashboardCache> cache(new DashboardCache(db, zone));
  // Waits up to ten seconds on a lock held by a reader or a writer instead of failing at once.
  sqlite3_busy_timeout(db, 10000);
  // The cache can always be made again from the reports: no syncs.
  if (!cache->Exec("PRAGMA journal_mode=WAL; PRAGMA synchronous=OFF; PRAGMA temp_store=MEMORY;"
                   " PRAGMA cache_size=-65536;",
                   error) ||
      !cache->Exec(kSchema, error)) {
    return nullptr;
  }
  // A cache built for another zone counts days in that zone, so it is emptied. A new file also
  // lands here, because its meta table is empty.
  if (MetaText(db, "zone") != zone || MetaText(db, "version") != std::to_string(kCacheVersion)) {
    if (!cache->Exec(
            "BEGIN; DELETE FROM seen; DELETE FROM daily; DELETE FROM machine; DELETE FROM cohort;"
            " DELETE FROM meta; COMMIT;",
            error)) {
      return nullptr;
    }
    sqlite3_stmt* s = nullptr;
    // last_id 0 makes the next Refresh take in every report from the start.
    sqlite3_prepare_v2(
        db, "INSERT OR REPLACE INTO meta VALUES ('zone', ?), ('version', ?), ('last_id', '0')", -1,
        &s, nullptr);
    sqlite3_bind_text(s, 1, zone.c_str(), -1, SQLITE_TRANSIENT);
    const std::string version = std::to_string(kCacheVersion);
    sqlite3_bind_text(s, 2, version.c_str(), -1, SQLITE_TRANSIENT);
    const bool ok = sqlite3_step(s) == SQLITE_DONE;
    sqlite3_finalize(s);
    if (!ok) {
      *error = sqlite3_errmsg(db);
      return nullptr;
    }
  }
  if (!Attach(db, reportsPath, error)) return nullptr;
  return cache;
}

DashboardCache::~DashboardCache() { sqlite3_close(db_); }

// sqlite3_exec may run several statements separated by semicolons. Its own message is preferred
// over the connection's last error and is freed in either case.
bool DashboardCache::Exec(const std::string& sql, std::string* error) {
  char* message = nullptr;
  if (sqlite3_exec(db_, sql.c_str(), nullptr, nullptr, &message) == SQLITE_OK) return true;
  *error = message ? message : sqlite3_errmsg(db_);
  sqlite3_free(message);
  return false;
}

// Takes the same lock as Refresh, so it never reads last_id while a chunk is still open.
std::int64_t DashboardCache::LastReportId() {
  std::lock_guard<std::mutex> lock(lock_);
  // The leading "0" lets stoll parse a missing or empty value as 0, while "0" plus "123" still
  // parses as 123.
  return std::stoll("0" + MetaText(db_, "last_id"));
}

bool DashboardCache::Refresh(std::string* error) {
  std::lock_guard<std::mutex> lock(lock_);
  std::int64_t last = std::stoll("0" + MetaText(db_, "last_id"));
  // Ids above last_id are the reports not yet taken in; if there are none, nothing is done.
  const std::int64_t top = QueryInt(db_, "SELECT COALESCE(MAX(id), 0) FROM r.reports");
  if (top <= last) return true;
  // The days of every report to come: from the oldest new one to tomorrow.
  const std::int64_t oldestMs = QueryInt(
      db_,
      ("SELECT COALESCE(MIN(received_ms), 0) FROM r.reports WHERE id > " + std::to_string(last))
          .c_str());
  const std::int64_t nowMs = std::chrono::duration_cast<std::chrono::milliseconds>(
                                 std::chrono::system_clock::now().time_since_epoch())
                                 .count();
  const std::int64_t newestMs =
      std::max(nowMs, QueryInt(db_, "SELECT COALESCE(MAX(received_ms), 0) FROM r.reports"));
  const std::optional<DayCalendar> calendar =
      DayCalendar::Make(zone_, oldestMs / kDayMs - 2, newestMs / kDayMs + 2);
  if (!calendar) {
    *error = "the time zone " + zone_ + " is not installed";
    return false;
  }
  // The calendar lives in this stack frame, so vd_day may only run during this call; it is marked
  // deterministic because each time maps to one day.
  sqlite3_create_function(db_, "vd_day", 1, SQLITE_UTF8 | SQLITE_DETERMINISTIC,
                          const_cast<DayCalendar*>(&*calendar), DayFunction, nullptr, nullptr);
  while (last < top) {
    // With last 0 and top 600000, the chunks are (0,250000], (250000,500000] and (500000,600000].
    const std::int64_t upto = std::min(top, last + kChunk);
    // IMMEDIATE takes the write lock at the start, so the steps cannot fail midway when a read
    // lock has to become a write lock.
    if (!Exec("BEGIN IMMEDIATE", error)) return false;
    for (const char* step : kSteps) {
      std::string sql = step;
      for (const auto& [name, value] :
           {std::pair<std::string, std::int64_t>{":last", last}, {":upto", upto}}) {
        // Every occurrence of :last and :upto is replaced by the chunk's bounds as decimal
        // integers, because the steps run through sqlite3_exec, which has no parameter binding.
        for (std::size_t at = sql.find(name); at != std::string::npos; at = sql.find(name)) {
          sql.replace(at, name.size(), std::to_string(value));
        }
      }
      // A failed step rolls back the whole chunk, so the sums and last_id stay in step, and a
      // later Refresh starts again from the same id.
      if (!Exec(sql, error)) {
        std::string ignored;
        Exec("ROLLBACK", &ignored);
        return false;
      }
    }
    // last_id moves in the same transaction as the chunk's rows, so a failure before COMMIT leaves
    // both as they were.
    if (!Exec(
            "UPDATE meta SET value = '" + std::to_string(upto) + "' WHERE key = 'last_id'; COMMIT",
            error)) {
      std::string ignored;
      Exec("ROLLBACK", &ignored);
      return false;
    }
    last = upto;
  }
  // Removes vd_day before the calendar goes out of scope.
  sqlite3_create_function(db_, "vd_day", 1, SQLITE_UTF8, nullptr, nullptr, nullptr, nullptr);
  return true;
}

// Each reader gets its own read-only connection opened with NOMUTEX, so only one thread may use it
// at a time. The caller owns the handle and must close it with sqlite3_close.
sqlite3* DashboardCache::OpenReader(const std::string& reportsPath, const std::string& cachePath,
                                    std::string* error) {
  sqlite3* db = nullptr;
  if (sqlite3_open_v2(cachePath.c_str(), &db,
                      SQLITE_OPEN_READONLY | SQLITE_OPEN_URI | SQLITE_OPEN_NOMUTEX,
                      nullptr) != SQLITE_OK) {
    *error = std::string("cannot open the dashboard's cache: ") +
             (db ? sqlite3_errmsg(db) : "out of memory");
    sqlite3_close(db);
    return nullptr;
  }
  sqlite3_busy_timeout(db, 10000);
  if (!Attach(db, reportsPath, error)) {
    sqlite3_close(db);
    return nullptr;
  }
  return db;
}
