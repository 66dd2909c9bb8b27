#pragma once
// The local database: DIR/reports.db in WAL mode, its schema made and moved
// forward by numbered migrations. One object per thread.
#include <sqlite3.h>

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "StoredRow.h"

class SqliteStore {
 public:
  // Creates the folder's database when missing and migrates it; readOnly
  // opens an existing one for reading beside the writer.
  static std::unique_ptr<SqliteStore> Open(const std::string& dataDir, bool readOnly,
                                           std::string* error);
  ~SqliteStore();
  SqliteStore(const SqliteStore&) = delete;
  SqliteStore& operator=(const SqliteStore&) = delete;

  // All rows in one transaction and one sync; fills their ids. False, with
  // nothing stored, when the transaction failed.
  [[nodiscard]] bool InsertBatch(std::vector<StoredRow*>& rows, std::string* error);
  // Rows with id above afterId, oldest first, at most limit.
  [[nodiscard]] bool RowsAfter(std::int64_t afterId, std::size_t limit,
                               std::vector<StoredRow>* rows, std::string* error);
  [[nodiscard]] std::int64_t LastRowId();
  [[nodiscard]] int SchemaVersion();
  // Small named values kept beside the reports.
  [[nodiscard]] std::string Meta(const std::string& key);
  bool SetMeta(const std::string& key, const std::string& value);
  // Commits of this connection then skip the sync: for values that are
  // only hints (the forwarder's progress, whose truth is in PostgreSQL).
  void RelaxSync();
  // The configured id, else the one made at first start and kept here.
  [[nodiscard]] std::string CollectorId(const std::string& configured);

 private:
  explicit SqliteStore(sqlite3* db) : db_(db) {}
  bool Exec(const char* sql, std::string* error);
  bool Migrate(std::string* error);

  sqlite3* db_;
  sqlite3_stmt* insert_ = nullptr;
  sqlite3_stmt* select_ = nullptr;
};

constexpr const char* kDatabaseFile = "reports.db";
