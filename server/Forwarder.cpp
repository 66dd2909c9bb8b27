/*
 * Copies inbox rows from a local SqliteStore into a shared PostgreSQL reports table on a
 * background thread. Run opens its own inbox handle and connects. It applies the PostgreSQL
 * migrations under a transaction-scoped advisory lock and reads back the highest row_id already
 * stored for this collector. It then keeps reading up to batch_ rows after that mark and inserts
 * each batch in one statement. Notify and Stop share lock_, pending_ and stopping_ with the
 * thread's waits: Notify cuts a wait short, and Stop ends the loop at its next check and joins. A
 * PostgreSQL failure drops the connection, so the next pass reconnects and re-reads the mark.
 */
#include "Forwarder.h"

#include <libpq-fe.h>

#include <chrono>
#include <memory>
#include <vector>

#include "Log.h"
#include "SqliteStore.h"

namespace {

// Numbered like the local ones; applied under an advisory lock so that
// collectors starting together do not race.
const char* const kPgMigrations[] = {
    R"(CREATE TABLE reports (
         collector_id TEXT NOT NULL,
         row_id BIGINT NOT NULL,
         received_ms BIGINT NOT NULL,
         peer TEXT NOT NULL,
         action TEXT NOT NULL,
         game_id INTEGER NOT NULL,
         event_time BIGINT NOT NULL,
         uuid TEXT NOT NULL,
         adapter_text TEXT NOT NULL,
         agent_id INTEGER NOT NULL,
         site_id INTEGER NOT NULL,
         user_name TEXT,
         user_name_raw BYTEA,
         body BYTEA NOT NULL,
         PRIMARY KEY (collector_id, row_id));
       CREATE INDEX reports_by_machine ON reports (adapter_text);)",
};
// Must equal both the column count in Insert's statement and the number of add calls per row.
constexpr int kColumns = 14;
constexpr long long kMigrationLock = 0x76645f7374617473;  // "vd_stats"

struct PgConnDeleter {
  void operator()(PGconn* c) const { PQfinish(c); }
};
using PgConn = std::unique_ptr<PGconn, PgConnDeleter>;
struct PgResultDeleter {
  void operator()(PGresult* r) const { PQclear(r); }
};
using PgResult = std::unique_ptr<PGresult, PgResultDeleter>;

// Any status other than command-ok or tuples-ok counts as failure and yields the connection's
// error text. The result is handed out only on success; otherwise it is freed here.
bool Exec(PGconn* c, const std::string& sql, std::string* error, PgResult* out = nullptr) {
  PgResult r(PQexec(c, sql.c_str()));
  const ExecStatusType s = PQresultStatus(r.get());
  if (s != PGRES_COMMAND_OK && s != PGRES_TUPLES_OK) {
    *error = PQerrorMessage(c);
    return false;
  }
  if (out) *out = std::move(r);
  return true;
}

// All steps run in one transaction, so the advisory lock is held until COMMIT or ROLLBACK, and a
// second collector blocks before it reads the version. have counts the migrations already applied,
// and version v+1 is recorded after migration v. For example, with have 0 and one migration,
// migration 0 runs and the row 1 is inserted. ROLLBACK's own error goes to ignored, so error keeps
// the first cause.
bool Migrate(PGconn* c, std::string* error) {
  if (!Exec(c, "BEGIN", error)) return false;
  PgResult r;
  bool ok =
      Exec(c, "SELECT pg_advisory_xact_lock(" + std::to_string(kMigrationLock) + ")", error) &&
      Exec(c, "CREATE TABLE IF NOT EXISTS schema_version (version INTEGER NOT NULL)", error) &&
      Exec(c, "SELECT version FROM schema_version", error, &r);
  // An empty schema_version table counts as version 0.
  int have = ok && PQntuples(r.get()) > 0 ? std::atoi(PQgetvalue(r.get(), 0, 0)) : 0;
  const int want = static_cast<int>(sizeof(kPgMigrations) / sizeof(kPgMigrations[0]));
  if (ok && have > want) {
    *error = "the shared database's schema version is newer than this program's";
    ok = false;
  }
  for (int v = have; ok && v < want; ++v) {
    ok = Exec(c, kPgMigrations[v], error) &&
         Exec(c,
              v == 0 ? std::string("INSERT INTO schema_version VALUES (1)")
                     : "UPDATE schema_version SET version = " + std::to_string(v + 1),
              error);
  }
  std::string ignored;
  if (!ok) {
    Exec(c, "ROLLBACK", &ignored);
    return false;
  }
  return Exec(c, "COMMIT", error);
}

// All rows in one statement and one transaction; an existing key is skipped.
bool Insert(PGconn* c, const std::string& collector, const std::vector<StoredRow>& rows,
            std::string* error) {
  std::string sql =
      "INSERT INTO reports (collector_id, row_id, received_ms, peer, action, game_id, event_time, "
      "uuid,"
      " adapter_text, agent_id, site_id, user_name, user_name_raw, body) VALUES ";
  // texts owns the text form that each parameter pointer refers to.
  std::vector<std::string> texts;
  texts.reserve(rows.size() * kColumns);
  std::vector<const char*> values;
  std::vector<int> lengths;
  std::vector<int> formats;
  // A null v is sent as SQL NULL. binary sends the bytes as they are (format 1) instead of as
  // text.
  auto add = [&](const std::string* v, bool binary) {
    if (v) {
      texts.push_back(*v);
      values.push_back(texts.back().data());
      lengths.push_back(static_cast<int>(v->size()));
    } else {
      values.push_back(nullptr);
      lengths.push_back(0);
    }
    formats.push_back(binary ? 1 : 0);
  };
  // n numbers the placeholders across all rows, so row i uses $(14i+1) through $(14i+14); the
  // second row starts at $15.
  int n = 0;
  for (std::size_t i = 0; i < rows.size(); ++i) {
    const StoredRow& r = rows[i];
    sql += i ? ",(" : "(";
    for (int k = 0; k < kColumns; ++k) {
      sql += (k ? ",$" : "$") + std::to_string(++n);
    }
    sql += ")";
    const std::string id = std::to_string(r.id), ms = std::to_string(r.receivedMs),
                      game = std::to_string(r.gameId), time = std::to_string(r.eventTime),
                      agent = std::to_string(r.agentId), site = std::to_string(r.siteId);
    add(&collector, false);
    add(&id, false);
    add(&ms, false);
    add(&r.peer, false);
    add(&r.action, false);
    add(&game, false);
    add(&time, false);
    add(&r.uuid, false);
    add(&r.adapterText, false);
    add(&agent, false);
    add(&site, false);
    add(r.userName ? &*r.userName : nullptr, false);
    add(r.userNameRaw ? &*r.userNameRaw : nullptr, true);
    add(&r.body, true);
  }
  sql += " ON CONFLICT (collector_id, row_id) DO NOTHING";
  // texts must not reallocate after pointers were taken: reserved above.
  PgResult res(
      PQexecParams(c, sql.c_str(), n, nullptr, values.data(), lengths.data(), formats.data(), 0));
  if (PQresultStatus(res.get()) != PGRES_COMMAND_OK) {
    *error = PQerrorMessage(c);
    return false;
  }
  return true;
}

}  // namespace

// thread_ is declared last, so it is initialized after every other member, and Run starts only
// once they are all set.
Forwarder::Forwarder(std::string url, std::string dataDir, std::string collectorId,
                     std::size_t batch, Metrics& metrics)
    : url_(std::move(url)),
      dataDir_(std::move(dataDir)),
      collectorId_(std::move(collectorId)),
      batch_(batch),
      metrics_(metrics),
      thread_([this] { Run(); }) {}

// Stopping and joining here keeps the thread from running past the members it uses.
Forwarder::~Forwarder() { Stop(); }

void Forwarder::Notify() {
  {
    std::lock_guard<std::mutex> lock(lock_);
    pending_ = true;
  }
  wake_.notify_one();
}

void Forwarder::Stop() {
  {
    std::lock_guard<std::mutex> lock(lock_);
    stopping_ = true;
  }
  wake_.notify_one();
  if (thread_.joinable()) thread_.join();
}

void Forwarder::Run() {
  metrics_.Forwarding(true);
  std::string error;
  // This thread uses its own store handle on dataDir_. If opening it fails, the thread ends and
  // nothing is forwarded.
  std::unique_ptr<SqliteStore> inbox = SqliteStore::Open(dataDir_, false, &error);
  if (!inbox) {
    LogLine("forward_failed").Add("error", error);
    return;
  }
  inbox->RelaxSync();
  // Where the last run got to, for the backlog figure until PostgreSQL answers.
  const std::string markKey = "forwarded_row:" + collectorId_;
  // A missing or non-numeric value reads as 0.
  std::int64_t mark = std::atoll(inbox->Meta(markKey).c_str());
  metrics_.Forwarded(mark, 0);
  PgConn pg;
  bool wasDown = false;
  // Sleeps until the period elapses, Notify or Stop. It clears pending_, so one Notify cuts only
  // one wait short, and it returns false once stopping.
  auto wait = [this](std::chrono::milliseconds period) {
    std::unique_lock<std::mutex> lock(lock_);
    wake_.wait_for(lock, period, [this] { return stopping_ || pending_; });
    pending_ = false;
    return !stopping_;
  };
  // Only the first failure of an outage is logged; a successful connection clears wasDown again.
  auto down = [&](const std::string& why) {
    pg.reset();
    metrics_.ForwardUp(false);
    if (!wasDown) LogLine("forward_down").Add("error", why);
    wasDown = true;
  };
  while (true) {
    {
      std::lock_guard<std::mutex> lock(lock_);
      if (stopping_) return;
    }
    if (!pg) {
      const char* keys[] = {"dbname", "connect_timeout", nullptr};
      const char* values[] = {url_.c_str(), "3", nullptr};
      // With expand_dbname set to 1, url_ may be a full connection string or URI. connect_timeout
      // limits each attempt to three seconds.
      pg.reset(PQconnectdbParams(keys, values, 1));
      // The server's notices ("already exists, skipping") are no events.
      PQsetNoticeProcessor(
          pg.get(), [](void*, const char*) {}, nullptr);
      PgResult r;
      if (PQstatus(pg.get()) != CONNECTION_OK) {
        down(PQerrorMessage(pg.get()));
        if (!wait(std::chrono::milliseconds(1000))) return;
        continue;
      }
      const char* param[] = {collectorId_.c_str()};
      if (!Migrate(pg.get(), &error)) {
        down(error);
        if (!wait(std::chrono::milliseconds(1000))) return;
        continue;
      }
      r.reset(PQexecParams(pg.get(),
                           "SELECT COALESCE(MAX(row_id), 0) FROM reports WHERE collector_id = $1",
                           1, nullptr, param, nullptr, nullptr, 0));
      if (PQresultStatus(r.get()) != PGRES_TUPLES_OK) {
        down(PQerrorMessage(pg.get()));
        if (!wait(std::chrono::milliseconds(1000))) return;
        continue;
      }
      // The mark read from PostgreSQL replaces the locally saved one, so forwarding resumes right
      // after the highest row already there.
      mark = std::atoll(PQgetvalue(r.get(), 0, 0));
      metrics_.Forwarded(mark, 0);
      metrics_.ForwardUp(true);
      LogLine("forward_up").Add("collector", collectorId_).Add("from_row", mark);
      wasDown = false;
    }
    std::vector<StoredRow> rows;
    if (!inbox->RowsAfter(mark, batch_, &rows, &error)) {
      LogLine("forward_failed").Add("error", error);
      if (!wait(std::chrono::milliseconds(1000))) return;
      continue;
    }
    // With nothing new, it polls again after 200 ms unless Notify comes first.
    if (rows.empty()) {
      if (!wait(std::chrono::milliseconds(200))) return;
      continue;
    }
    if (!Insert(pg.get(), collectorId_, rows, &error)) {
      down(error);
      if (!wait(std::chrono::milliseconds(1000))) return;
      continue;
    }
    // The local meta value serves only the backlog figure at the next start; PostgreSQL's value
    // takes over on connection.
    mark = rows.back().id;
    metrics_.Forwarded(mark, rows.size());
    inbox->SetMeta(markKey, std::to_string(mark));
  }
}
