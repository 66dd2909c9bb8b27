#pragma once
// The dashboard's figures kept up to date beside the reports: a database of
// its own (DIR/dashboard.db) with what each machine did on each local day and
// per-day and per-install-day sums, brought forward from the reports added
// since the last time. Pages then read a few hundred summed rows instead of
// millions of reports. The report database is only read, so the service's
// writer never waits for the dashboard.
#include <sqlite3.h>

#include <cstdint>
#include <memory>
#include <mutex>
#include <string>

class DashboardCache {
 public:
  // Makes the cache when missing; one made for another time zone is made again.
  static std::unique_ptr<DashboardCache> Open(const std::string& reportsPath,
                                              const std::string& cachePath, const std::string& zone,
                                              std::string* error);
  ~DashboardCache();
  DashboardCache(const DashboardCache&) = delete;
  DashboardCache& operator=(const DashboardCache&) = delete;

  // Takes in the reports stored since the last call; one caller at a time.
  [[nodiscard]] bool Refresh(std::string* error);
  [[nodiscard]] std::int64_t LastReportId();

  // A connection for one reader: the cache, with the reports attached as "r".
  static sqlite3* OpenReader(const std::string& reportsPath, const std::string& cachePath,
                             std::string* error);

 private:
  DashboardCache(sqlite3* db, std::string zone) : db_(db), zone_(std::move(zone)) {}
  bool Exec(const std::string& sql, std::string* error);

  sqlite3* db_;
  std::string zone_;
  std::mutex lock_;
};

constexpr const char* kDashboardCacheFile = "dashboard.db";
