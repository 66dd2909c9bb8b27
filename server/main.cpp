// vd-stats: receives the programs' reports and keeps every one.
#include <signal.h>
#include <sys/resource.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <fstream>
#include <iostream>
#include <memory>
#include <sstream>

#include "CodePage.h"
#include "DashboardAuth.h"
#include "DashboardServer.h"
#include "DayCalendar.h"
#include "DemoData.h"
#include "Forwarder.h"
#include "GroupCommitter.h"
#include "Listener.h"
#include "Log.h"
#include "ServiceConfig.h"
#include "SqliteStore.h"

namespace {

// Reads the whole file as raw bytes; it returns nullopt only when the file cannot be opened, so an
// existing empty file gives an empty string.
std::optional<std::string> ReadFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) return std::nullopt;
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

std::string JsonText(const std::string& s) {
  std::string out = "\"";
  for (char ch : s) {
    // The cast to unsigned keeps bytes of 0x80 and up from going negative and landing in the
    // control-character branch.
    const auto c = static_cast<unsigned char>(ch);
    if (c == '"' || c == '\\') {
      out += '\\';
      out += ch;
    } else if (c < 0x20) {
      char esc[8];
      std::snprintf(esc, sizeof(esc), "\\u%04X", c);
      out += esc;
    } else {
      out += ch;
    }
  }
  return out + "\"";
}

// Gives two lowercase hex digits per byte, high nibble first: the bytes 0x0A and 'Z' give "0a5a".
// An empty input gives an empty string.
std::string Hex(const std::string& s) {
  static const char kHex[] = "0123456789abcdef";
  std::string out;
  for (char ch : s) {
    const auto c = static_cast<unsigned char>(ch);
    out += kHex[c >> 4];
    out += kHex[c & 15];
  }
  return out;
}

// Writes every stored row as one JSON object per line, to standard output or to the file named by
// dumpOut. It returns 1 on any storage or file error.
int Dump(const CommandLine& cl) {
  std::string error;
  std::unique_ptr<SqliteStore> store = SqliteStore::Open(cl.config.dataDir, true, &error);
  if (!store) {
    std::cerr << "vd-stats: " << error << "\n";
    return 1;
  }
  std::string text;
  // The id of the last row written is the cursor for the next RowsAfter call, in pages of 1000.
  // The loop ends only when a call brings back no rows.
  std::int64_t after = 0;
  std::vector<StoredRow> rows;
  do {
    rows.clear();
    if (!store->RowsAfter(after, 1000, &rows, &error)) {
      std::cerr << "vd-stats: " << error << "\n";
      return 1;
    }
    for (const StoredRow& r : rows) {
      // A row without a user name writes null in both name fields. Otherwise user_name holds the
      // decoded text and user_name_hex the bytes as received.
      text += "{\"id\":" + std::to_string(r.id) +
              ",\"received_ms\":" + std::to_string(r.receivedMs) + ",\"peer\":" + JsonText(r.peer) +
              ",\"action\":" + JsonText(r.action) + ",\"game_id\":" + std::to_string(r.gameId) +
              ",\"event_time\":" + std::to_string(r.eventTime) + ",\"uuid\":" + JsonText(r.uuid) +
              ",\"adapter_text\":" + JsonText(r.adapterText) +
              ",\"agent_id\":" + std::to_string(r.agentId) +
              ",\"site_id\":" + std::to_string(r.siteId) +
              ",\"user_name\":" + (r.userName ? JsonText(*r.userName) : "null") +
              ",\"user_name_hex\":" + (r.userNameRaw ? JsonText(Hex(*r.userNameRaw)) : "null") +
              ",\"body_hex\":" + JsonText(Hex(r.body)) + "}\n";
      after = r.id;
    }
  } while (!rows.empty());
  // All rows are gathered in memory first, so a storage error partway through writes nothing at
  // all.
  if (cl.dumpOut.empty()) {
    std::cout << text;
    return 0;
  }
  // Whole or not at all: readers poll for the file.
  const std::string tmp = cl.dumpOut + ".tmp";
  {
    std::ofstream out(tmp, std::ios::binary);
    out << text;
    // A failed write returns 1 before the rename, so the file at dumpOut is left as it was.
    if (!out) return 1;
  }
  return std::rename(tmp.c_str(), cl.dumpOut.c_str()) == 0 ? 0 : 1;
}

// Stores the hash of a new dashboard password. It returns 2 for a password that is too short and 1
// when hashing or storing fails.
int SetPassword(const CommandLine& cl) {
  std::string password;
  // The random password goes to standard output, and only after it is stored. Every message goes
  // to standard error, so standard output carries nothing but the password.
  if (cl.randomPassword) {
    password = RandomPassword(16);
  } else {
    // The prompt appears only on a terminal, so piped input produces no prompt text.
    if (isatty(0))
      std::cerr << "New dashboard password (at least " << kMinPasswordLength << " characters): ";
    std::getline(std::cin, password);
    // Drops a trailing carriage return, so input with CRLF line ends does not add it to the
    // password or its length.
    if (!password.empty() && password.back() == '\r') password.pop_back();
    if (password.size() < kMinPasswordLength) {
      std::cerr << "vd-stats: the password needs at least " << kMinPasswordLength
                << " characters\n";
      return 2;
    }
  }
  const std::string hash = HashPassword(password);
  std::string error;
  std::unique_ptr<SqliteStore> store = SqliteStore::Open(cl.config.dataDir, false, &error);
  // An empty hash counts as a failure. Here error can only have been filled by Open.
  if (hash.empty() || !store || !store->SetMeta(kPasswordMetaKey, hash)) {
    std::cerr << "vd-stats: cannot store the password" << (error.empty() ? "" : ": " + error)
              << "\n";
    return 1;
  }
  if (cl.randomPassword) std::cout << password << "\n";
  std::cerr << "The dashboard's password is set; sessions open with the old one stay valid until "
               "they expire.\n";
  return 0;
}

int DemoData(const CommandLine& cl) {
  std::string error;
  std::unique_ptr<SqliteStore> store = SqliteStore::Open(cl.config.dataDir, false, &error);
  DemoDataResult result;
  const std::int64_t now = std::chrono::duration_cast<std::chrono::milliseconds>(
                               std::chrono::system_clock::now().time_since_epoch())
                               .count();
  if (!store || !WriteDemoData(*store, cl.demoDays, cl.demoMachines, now, &result, &error)) {
    std::cerr << "vd-stats: " << error << "\n";
    return 1;
  }
  std::cout << "Added synthetic demo data: " << result.machines << " machines, " << result.reports
            << " reports over " << cl.demoDays << " days\n";
  return 0;
}

// Raises the soft open-file limit to the hard limit. Nothing changes when they are already equal,
// and a failure is ignored so the service still starts.
void RaiseFileLimit() {
  rlimit limit{};
  if (getrlimit(RLIMIT_NOFILE, &limit) == 0 && limit.rlim_cur < limit.rlim_max) {
    limit.rlim_cur = limit.rlim_max;
    setrlimit(RLIMIT_NOFILE, &limit);
  }
}

// Runs until the listener's loop returns. It returns 2 for an unknown time zone or code page, 1
// for a storage or listen error, and 0 after a normal stop.
int Serve(const ServiceConfig& config) {
  // Signals are read by the listener's loop; no thread may take them first.
  sigset_t signals;
  sigemptyset(&signals);
  sigaddset(&signals, SIGTERM);
  sigaddset(&signals, SIGINT);
  // The mask is set before any of the objects below are made, since a thread inherits the mask of
  // the thread that creates it.
  pthread_sigmask(SIG_BLOCK, &signals, nullptr);
  // With SIGPIPE ignored, a write to a socket the peer has closed fails with an error instead of
  // ending the process.
  signal(SIGPIPE, SIG_IGN);
  RaiseFileLimit();

  if (!ZoneKnown(config.timeZone)) {
    LogLine("config_error").Add("error", "time zone " + config.timeZone + " is not installed");
    return 2;
  }
  CodePageDecoder decoder(config.codePage);
  if (!decoder.Valid()) {
    LogLine("config_error")
        .Add("error", "code page " + std::to_string(config.codePage) + " is not known");
    return 2;
  }
  std::string error;
  std::unique_ptr<SqliteStore> store = SqliteStore::Open(config.dataDir, false, &error);
  if (!store) {
    LogLine("storage_error").Add("error", error);
    return 1;
  }
  const std::string collector = store->CollectorId(config.collectorId);
  Metrics metrics;
  // Seeds the metric from the rows already stored, before any new report is committed.
  metrics.LastRowId(store->LastRowId());

  std::unique_ptr<GroupCommitter> committer;
  std::unique_ptr<Forwarder> forwarder;
  // This callback builds one row per report and submits it. It uses committer, which is only made
  // further down, so the committer must exist before the listener hands over its first report.
  Listener listener(
      config, metrics,
      [&](std::uint64_t ticket, Report&& report, const std::string& peer, std::string&& body) {
        CommitJob job;
        job.ticket = ticket;
        job.action = report.action;
        StoredRow& row = job.row;
        row.receivedMs = std::chrono::duration_cast<std::chrono::milliseconds>(
                             std::chrono::system_clock::now().time_since_epoch())
                             .count();
        row.peer = peer;
        // The row stores the action's name, while job.action keeps the value itself.
        row.action = ActionName(report.action);
        row.gameId = report.gameId;
        row.eventTime = static_cast<std::int64_t>(report.eventTime);
        row.uuid = std::move(report.uuid);
        row.adapterText = std::move(report.adapterText);
        row.agentId = report.agentId;
        row.siteId = report.siteId;
        if (report.userName) {
          // The name is decoded with the configured code page before the raw bytes are moved into
          // userNameRaw. Reversing these two lines would decode a moved-from value.
          row.userName = decoder.ToUtf8(*report.userName);
          row.userNameRaw = std::move(report.userName);
        }
        row.body = std::move(body);
        committer->Submit(std::move(job));
      });
  if (!listener.Open(&error)) {
    LogLine("listen_error").Add("error", error);
    return 1;
  }
  // The dashboard is for people; the reports come first, so a dashboard
  // that cannot listen is logged and the service goes on without it.
  std::unique_ptr<DashboardServer> dashboard;
  if (config.dashboard) {
    dashboard = std::make_unique<DashboardServer>(config, metrics);
    if (dashboard->Open(&error)) {
      dashboard->Start();
    } else {
      LogLine("dashboard_error").Add("error", error);
      dashboard.reset();
    }
  }
  if (dashboard && store->Meta(kPasswordMetaKey).empty()) {
    LogLine("dashboard_no_password")
        .Add("hint", "set one with: vd-stats set-password --data " + config.dataDir);
  }
  // Forwarding is on only when a database is configured. Otherwise forwarder stays null and the
  // commit callback skips it.
  if (!config.database.empty()) {
    forwarder = std::make_unique<Forwarder>(config.database, config.dataDir, collector,
                                            config.forwardBatch, metrics);
  }
  // The committer is made last. Its second callback reads forwarder through a reference, so it
  // sees whatever that pointer holds when it is called.
  committer = std::make_unique<GroupCommitter>(
      *store, metrics, config.commitBatch,
      [&listener](std::vector<CommitOutcome>&& outcomes) {
        listener.Complete(std::move(outcomes));
      },
      [&metrics, &forwarder](std::int64_t lastRow) {
        metrics.LastRowId(lastRow);
        if (forwarder) forwarder->Notify();
      });
  if (!config.readyFile.empty()) {
    // This is written only after the listener and dashboard are open. It holds the listen port,
    // the process id and the dashboard port (0 when the dashboard is off), and goes through a
    // temporary file and a rename.
    const std::string tmp = config.readyFile + ".tmp";
    std::ofstream(tmp) << listener.Port() << " " << getpid() << " "
                       << (dashboard ? dashboard->Port() : 0) << "\n";
    std::rename(tmp.c_str(), config.readyFile.c_str());
  }
  LogLine("listening")
      .Add("address", config.listenAddress + ":" + std::to_string(listener.Port()))
      .Add("data", config.dataDir)
      .Add("schema", store->SchemaVersion())
      .Add("collector", collector)
      .Add("forwarding", config.database.empty() ? "off" : "on")
      .Add("dashboard", dashboard ? "http://" + config.dashboardAddress + ":" +
                                        std::to_string(dashboard->Port()) + "/"
                                  : std::string("off"));
  listener.Run();
  if (dashboard) dashboard->Stop();
  // The committer stops before the forwarder, because the committer's callback may still notify
  // the forwarder.
  committer->Stop();
  if (forwarder) forwarder->Stop();
  LogLine("stopped");
  return 0;
}

}  // namespace

// Parses the arguments against defaults whose listen port is fixed at build time, then runs
// exactly one command. A parse error exits with 2.
int main(int argc, char** argv) {
  ServiceConfig defaults;
  defaults.listenPort = VD_STATS_DEFAULT_PORT;
  const CommandLine cl =
      ParseCommandLine(std::vector<std::string>(argv + 1, argv + argc), defaults, ReadFile);
  if (!cl.error.empty()) {
    std::cerr << "vd-stats: " << cl.error << "\n(vd-stats --help says how)\n";
    return 2;
  }
  switch (cl.command) {
    case Command::Help:
      std::cout << HelpText();
      return 0;
    case Command::Dump:
      return Dump(cl);
    case Command::Serve:
      return Serve(cl.config);
    case Command::SetPassword:
      return SetPassword(cl);
    case Command::DemoData:
      return DemoData(cl);
  }
  return 2;
}
