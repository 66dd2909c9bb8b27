/*
 * Keeps the reports in DIR/reports.db through SQLite. Open makes the folder and the file when
 * needed, turns on WAL and full sync, and runs Migrate. Migrate brings the schema up to the number
 * of entries in kMigrations and keeps the reached version in the schema_version table. InsertBatch
 * and RowsAfter prepare their statements on first use and keep them in insert_ and select_ until
 * the destructor finalizes them. The meta table holds small named values such as the collector id,
 * which CollectorId makes once and reuses. The connection is opened without SQLite's mutex, so
 * each object must stay on one thread.
 */
#include "SqliteStore.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <fstream>

namespace {

// Each entry moves the schema one version forward; never edit a shipped one.
const char* const kMigrations[] = {
    R"(CREATE TABLE reports (
         id INTEGER PRIMARY KEY,
         received_ms INTEGER NOT NULL,
         peer TEXT NOT NULL,
         action TEXT NOT NULL,
         game_id INTEGER NOT NULL,
         event_time INTEGER NOT NULL,
         uuid TEXT NOT NULL,
         adapter_text TEXT NOT NULL,
         agent_id INTEGER NOT NULL,
         site_id INTEGER NOT NULL,
         user_name TEXT,
         user_name_raw BLOB,
         body BLOB NOT NULL);
       CREATE INDEX reports_by_machine ON reports(adapter_text);
       CREATE TABLE meta (key TEXT PRIMARY KEY, value TEXT NOT NULL);)",
    // The dashboard: the latest reports of one action, and a machine's
    // reports of one action in time order (covering what its figures read).
    R"(CREATE INDEX reports_by_action_time ON reports(action, received_ms);
       CREATE INDEX reports_by_machine_action ON reports(adapter_text, action, received_ms, user_name);
       DROP INDEX reports_by_machine;)",
};

// Each byte read becomes two lowercase hex digits, so 4 bytes give 8 characters.
std::string RandomHex(std::size_t bytes) {
  std::ifstream in("/dev/urandom", std::ios::binary);
  std::string out;
  static const char kHex[] = "0123456789abcdef";
  for (std::size_t i = 0; i < bytes; ++i) {
    const int c = in.get();
    out += kHex[(c >> 4) & 15];
    out += kHex[c & 15];
  }
  return out;
}

// SQLITE_TRANSIENT makes SQLite copy the bytes, so v need not outlive the bind. The explicit
// length keeps any NUL bytes inside the text.
void BindText(sqlite3_stmt* s, int i, const std::string& v) {
  sqlite3_bind_text(s, i, v.data(), static_cast<int>(v.size()), SQLITE_TRANSIENT);
}

// Read as a blob, with an explicit length, so embedded NUL bytes survive. A NULL or empty column
// gives an empty string.
std::string ColumnText(sqlite3_stmt* s, int i) {
  const auto* p = static_cast<const char*>(sqlite3_column_blob(s, i));
  return p ? std::string(p, static_cast<std::size_t>(sqlite3_column_bytes(s, i))) : std::string();
}

}  // namespace

std::unique_ptr<SqliteStore> SqliteStore::Open(const std::string& dataDir, bool readOnly,
                                               std::string* error) {
  // A folder that already exists is fine. Read-only opens never create anything.
  if (!readOnly && mkdir(dataDir.c_str(), 0750) != 0 && errno != EEXIST) {
    *error = "cannot make the data folder " + dataDir;
    return nullptr;
  }
  const std::string path = dataDir + "/" + kDatabaseFile;
  sqlite3* db = nullptr;
  const int flags = readOnly ? SQLITE_OPEN_READONLY : (SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE);
  if (sqlite3_open_v2(path.c_str(), &db, flags | SQLITE_OPEN_NOMUTEX, nullptr) != SQLITE_OK) {
    *error = "cannot open " + path + ": " + (db ? sqlite3_errmsg(db) : "out of memory");
    // Closed even on failure, since SQLite may hand back a handle that has to be released.
    sqlite3_close(db);
    return nullptr;
  }
  std::unique_ptr<SqliteStore> store(new SqliteStore(db));
  // Waits up to 10 seconds for another connection's lock before failing with busy.
  sqlite3_busy_timeout(db, 10000);
  if (!readOnly) {
    // WAL: readers never block the writer; FULL: each commit is synced
    // before it returns, which is what an answered 200 promises.
    if (!store->Exec("PRAGMA journal_mode=WAL; PRAGMA synchronous=FULL;", error) ||
        !store->Migrate(error)) {
      // The store's destructor closes the connection on these early returns.
      return nullptr;
    }
  }
  return store;
}

SqliteStore::~SqliteStore() {
  sqlite3_finalize(insert_);
  sqlite3_finalize(select_);
  sqlite3_close(db_);
}

// sqlite3_exec allocates the message, so it is freed here after being copied into *error.
bool SqliteStore::Exec(const char* sql, std::string* error) {
  char* message = nullptr;
  if (sqlite3_exec(db_, sql, nullptr, nullptr, &message) == SQLITE_OK) return true;
  *error = message ? message : sqlite3_errmsg(db_);
  sqlite3_free(message);
  return false;
}

// Gives 0 both when the table has no row and when the query cannot run. Migrate reads that 0 as an
// empty database.
int SqliteStore::SchemaVersion() {
  sqlite3_stmt* s = nullptr;
  int version = 0;
  if (sqlite3_prepare_v2(db_, "SELECT version FROM schema_version", -1, &s, nullptr) == SQLITE_OK &&
      sqlite3_step(s) == SQLITE_ROW) {
    version = sqlite3_column_int(s, 0);
  }
  sqlite3_finalize(s);
  return version;
}

bool SqliteStore::Migrate(std::string* error) {
  if (!Exec("CREATE TABLE IF NOT EXISTS schema_version (version INTEGER NOT NULL);", error))
    return false;
  const int have = SchemaVersion();
  // The number of entries is the newest version: migration v + 1 is kMigrations[v].
  const int want = static_cast<int>(sizeof(kMigrations) / sizeof(kMigrations[0]));
  // Refuses a file already moved forward by a newer program rather than write into a schema it
  // does not know.
  if (have > want) {
    *error = "the database's schema version " + std::to_string(have) +
             " is newer than this program's " + std::to_string(want);
    return false;
  }
  // Each step runs in its own transaction together with its version bump, so a failed step leaves
  // the version unchanged and the next start retries the same step. Example: have 1, want 2 runs
  // only kMigrations[1] and sets the version to 2.
  for (int v = have; v < want; ++v) {
    if (!Exec("BEGIN IMMEDIATE", error)) return false;
    // Version 0 means the table has no row yet, so the first step inserts one. Later steps update
    // it.
    const std::string bump = v == 0
                                 ? "INSERT INTO schema_version VALUES (1)"
                                 : "UPDATE schema_version SET version = " + std::to_string(v + 1);
    if (!Exec(kMigrations[v], error) || !Exec(bump.c_str(), error) || !Exec("COMMIT", error)) {
      std::string ignored;
      Exec("ROLLBACK", &ignored);
      *error = "migration " + std::to_string(v + 1) + ": " + *error;
      return false;
    }
  }
  return true;
}

// IMMEDIATE takes the write lock at BEGIN, so any wait for it happens before a row is bound. The
// caller must set userNameRaw whenever userName is set, since it is dereferenced here without a
// check.
bool SqliteStore::InsertBatch(std::vector<StoredRow*>& rows, std::string* error) {
  if (!insert_ &&
      sqlite3_prepare_v3(
          db_,
          "INSERT INTO reports (received_ms, peer, action, game_id, event_time, uuid, adapter_text,"
          " agent_id, site_id, user_name, user_name_raw, body)"
          " VALUES (?,?,?,?,?,?,?,?,?,?,?,?)",
          -1, SQLITE_PREPARE_PERSISTENT, &insert_, nullptr) != SQLITE_OK) {
    *error = sqlite3_errmsg(db_);
    return false;
  }
  if (!Exec("BEGIN IMMEDIATE", error)) return false;
  for (StoredRow* r : rows) {
    // Resets the kept statement so the same one serves every row.
    sqlite3_reset(insert_);
    sqlite3_bind_int64(insert_, 1, r->receivedMs);
    BindText(insert_, 2, r->peer);
    BindText(insert_, 3, r->action);
    sqlite3_bind_int(insert_, 4, r->gameId);
    sqlite3_bind_int64(insert_, 5, r->eventTime);
    BindText(insert_, 6, r->uuid);
    BindText(insert_, 7, r->adapterText);
    sqlite3_bind_int(insert_, 8, r->agentId);
    sqlite3_bind_int(insert_, 9, r->siteId);
    if (r->userName) {
      BindText(insert_, 10, *r->userName);
      sqlite3_bind_blob(insert_, 11, r->userNameRaw->data(),
                        static_cast<int>(r->userNameRaw->size()), SQLITE_TRANSIENT);
    } else {
      sqlite3_bind_null(insert_, 10);
      sqlite3_bind_null(insert_, 11);
    }
    sqlite3_bind_blob(insert_, 12, r->body.data(), static_cast<int>(r->body.size()),
                      SQLITE_TRANSIENT);
    if (sqlite3_step(insert_) != SQLITE_DONE) {
      *error = sqlite3_errmsg(db_);
      std::string ignored;
      Exec("ROLLBACK", &ignored);
      return false;
    }
    // Ids are filled in as rows are inserted. After a false return they do not name stored rows.
    r->id = sqlite3_last_insert_rowid(db_);
  }
  if (!Exec("COMMIT", error)) {
    std::string ignored;
    Exec("ROLLBACK", &ignored);
    return false;
  }
  return true;
}

// Appends to *rows without clearing it. Paging works by passing the largest id seen: afterId 100
// with limit 500 gives ids from 101 upward, at most 500 rows.
bool SqliteStore::RowsAfter(std::int64_t afterId, std::size_t limit, std::vector<StoredRow>* rows,
                            std::string* error) {
  if (!select_ &&
      sqlite3_prepare_v3(
          db_,
          "SELECT id, received_ms, peer, action, game_id, event_time, uuid, adapter_text, agent_id,"
          " site_id, user_name, user_name_raw, body FROM reports WHERE id > ? ORDER BY id LIMIT ?",
          -1, SQLITE_PREPARE_PERSISTENT, &select_, nullptr) != SQLITE_OK) {
    *error = sqlite3_errmsg(db_);
    return false;
  }
  sqlite3_reset(select_);
  sqlite3_bind_int64(select_, 1, afterId);
  sqlite3_bind_int64(select_, 2, static_cast<sqlite3_int64>(limit));
  int rc;
  while ((rc = sqlite3_step(select_)) == SQLITE_ROW) {
    StoredRow r;
    r.id = sqlite3_column_int64(select_, 0);
    r.receivedMs = sqlite3_column_int64(select_, 1);
    r.peer = ColumnText(select_, 2);
    r.action = ColumnText(select_, 3);
    r.gameId = sqlite3_column_int(select_, 4);
    r.eventTime = sqlite3_column_int64(select_, 5);
    r.uuid = ColumnText(select_, 6);
    r.adapterText = ColumnText(select_, 7);
    r.agentId = sqlite3_column_int(select_, 8);
    r.siteId = sqlite3_column_int(select_, 9);
    // user_name_raw is read only beside a non-NULL user_name, matching how InsertBatch binds them
    // as a pair.
    if (sqlite3_column_type(select_, 10) != SQLITE_NULL) {
      r.userName = ColumnText(select_, 10);
      r.userNameRaw = ColumnText(select_, 11);
    }
    r.body = ColumnText(select_, 12);
    rows->push_back(std::move(r));
  }
  // Resetting ends the statement, so it holds no read transaction open between calls.
  sqlite3_reset(select_);
  if (rc != SQLITE_DONE) {
    *error = sqlite3_errmsg(db_);
    return false;
  }
  return true;
}

// COALESCE gives 0 for an empty table, which lies below every real id.
std::int64_t SqliteStore::LastRowId() {
  sqlite3_stmt* s = nullptr;
  std::int64_t id = 0;
  if (sqlite3_prepare_v2(db_, "SELECT COALESCE(MAX(id), 0) FROM reports", -1, &s, nullptr) ==
          SQLITE_OK &&
      sqlite3_step(s) == SQLITE_ROW) {
    id = sqlite3_column_int64(s, 0);
  }
  sqlite3_finalize(s);
  return id;
}

// A missing key and a failed query both give an empty string.
std::string SqliteStore::Meta(const std::string& key) {
  sqlite3_stmt* s = nullptr;
  std::string value;
  if (sqlite3_prepare_v2(db_, "SELECT value FROM meta WHERE key = ?", -1, &s, nullptr) ==
      SQLITE_OK) {
    BindText(s, 1, key);
    if (sqlite3_step(s) == SQLITE_ROW) value = ColumnText(s, 0);
  }
  sqlite3_finalize(s);
  return value;
}

// REPLACE overwrites any existing row with the same key, since key is the table's primary key.
bool SqliteStore::SetMeta(const std::string& key, const std::string& value) {
  sqlite3_stmt* s = nullptr;
  bool ok = false;
  if (sqlite3_prepare_v2(db_, "INSERT OR REPLACE INTO meta (key, value) VALUES (?, ?)", -1, &s,
                         nullptr) == SQLITE_OK) {
    BindText(s, 1, key);
    BindText(s, 2, value);
    ok = sqlite3_step(s) == SQLITE_DONE;
  }
  sqlite3_finalize(s);
  return ok;
}

// In WAL mode NORMAL skips the sync on each commit and leaves syncing to checkpoints.
void SqliteStore::RelaxSync() {
  std::string ignored;
  Exec("PRAGMA synchronous=NORMAL", &ignored);
}

// The order is the configured id, then the one stored earlier, then a new one that is stored for
// next time.
std::string SqliteStore::CollectorId(const std::string& configured) {
  if (!configured.empty()) return configured;
  std::string id = Meta("collector_id");
  if (!id.empty()) return id;
  char host[64] = {};
  // Leaving the last byte of the zeroed buffer untouched keeps host NUL-terminated even when the
  // name is cut short.
  gethostname(host, sizeof(host) - 1);
  // For example "box-" followed by 8 hex digits, or "collector-" followed by 8 when the host name
  // is empty.
  id = std::string(host[0] ? host : "collector") + "-" + RandomHex(4);
  SetMeta("collector_id", id);
  return id;
}
