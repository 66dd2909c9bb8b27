#pragma once
// A made-up population for trying the dashboard: machines installed over the
// last days through several channels that differ in how many players log
// in, come back and uninstall. Marked as synthetic in the database.
#include <cstdint>
#include <string>

#include "SqliteStore.h"

constexpr const char* kSyntheticMetaKey = "synthetic_demo";

struct DemoDataResult {
  std::int64_t machines = 0;
  std::int64_t reports = 0;
};

// The same days and machines give the same reports (a fixed seed), shifted to nowMs.
[[nodiscard]] bool WriteDemoData(SqliteStore& store, int days, int machines, std::int64_t nowMs,
                                 DemoDataResult* result, std::string* error);
