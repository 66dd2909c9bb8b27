#pragma once
// The service's settings: defaults, a "key = value" config file, then the
// command line, each overriding the one before. Platform-free.
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

struct ServiceConfig {
  std::string listenAddress = "127.0.0.1";
  int listenPort = 0;            // set from the build's statistics URL
  std::string dataDir = "data";  // holds reports.db
  std::string database;          // postgresql://... to forward to; empty: SQLite only
  std::string collectorId;       // empty: made once and kept in the data folder
  int codePage = 936;            // of user_name's bytes
  std::size_t maxConnections = 2048;
  std::size_t maxPerAddress = 128;
  std::size_t maxBody = 4096;
  std::size_t maxHeader = 8192;
  int readTimeoutMs = 10000;
  std::size_t commitBatch = 1024;  // most reports in one transaction
  std::size_t forwardBatch = 500;  // most rows in one PostgreSQL transaction
  std::string readyFile;           // written with "<port> <pid> <dashboard port>" once listening
  bool dashboard = true;           // the operator's dashboard, on a listener of its own
  std::string dashboardAddress = "127.0.0.1";
  int dashboardPort = -1;                  // -1: the report port + 1 (a free one when that is 0)
  std::string timeZone = "Asia/Shanghai";  // the operator's days
  int sessionHours = 12;                   // a dashboard log-in lasts this long
};

// The dashboard's port as configured, or derived from the report port.
[[nodiscard]] int DashboardPortOf(const ServiceConfig& config);

enum class Command { Serve, Dump, SetPassword, DemoData, Help };

struct CommandLine {
  Command command = Command::Help;
  ServiceConfig config;
  std::string dumpOut;          // dump: the file to write, empty: stdout
  bool randomPassword = false;  // set-password: make one and print it
  int demoDays = 90;            // demo-data: days back from today
  int demoMachines = 20000;     // demo-data: machines installed in them
  std::string error;            // non-empty: the line was refused
};

// Applies one setting; returns an error text, empty when accepted.
[[nodiscard]] std::string ApplySetting(ServiceConfig& config, std::string_view key,
                                       std::string_view value);

// Applies a config file's text; returns the first error with its line number.
[[nodiscard]] std::string ApplyConfigText(ServiceConfig& config, std::string_view text);

// args excludes the program name. readFile loads the --config file.
[[nodiscard]] CommandLine ParseCommandLine(
    const std::vector<std::string>& args, ServiceConfig defaults,
    std::optional<std::string> (*readFile)(const std::string&));

[[nodiscard]] std::string HelpText();
