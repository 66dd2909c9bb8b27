#pragma once
// Runs the real statistics service (the native vd-stats) from a Windows test
// on the host, and reads what it stored through "vd-stats dump". With no
// process to wait for (HostProcess.h), the service writes its port and
// process id to a ready file, is stopped with kill -TERM, and runs under
// timeout(1) in case a test dies first. Its output goes to a log file.
#include <windows.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "HostProcess.h"
#include "MiniJson.h"
#include "StatsPort.h"
#include "WinePaths.h"

namespace testsupport {

// One stored report, as "vd-stats dump" writes it.
struct StoredReport {
  std::string action;
  long long gameId = 0;
  long long eventTime = 0;
  std::string uuid;
  std::string adapterText;
  long long agentId = 0;
  long long siteId = 0;
  std::optional<std::string> userName;  // UTF-8
  std::string peer;
};

class StatsService {
 public:
  StatsService() = default;
  ~StatsService() { Stop(); }
  StatsService(const StatsService&) = delete;
  StatsService& operator=(const StatsService&) = delete;

  // Starts on port (0: a free one) with a fresh data folder; true once it listens.
  [[nodiscard]] bool Start(int port, int lifetimeSeconds = 150) {
    const std::string stem = OutputStem("stats_service");
    data_ = stem + ".data";
    const std::string ready = stem + ".ready";
    RemoveHostFile(data_);
    RemoveHostFile(ready);
    if (!StartHostShell("exec timeout " + std::to_string(lifetimeSeconds) + " " + Binary() +
                        " serve --listen 127.0.0.1:" + std::to_string(port) + " --data " + data_ +
                        " --ready-file " + ready + " >" + stem + ".log 2>&1 </dev/null")) {
      return false;
    }
    const bool listening = WaitForFile(ready, std::chrono::seconds(15), [this](std::istream& in) {
      return (in >> port_ >> pid_) && port_ > 0;
    });
    if (!listening) port_ = 0;
    return listening;
  }

  // SIGTERM, then waits until the port refuses connections.
  void Stop() {
    if (port_ == 0) return;
    WaitUntilPortCloses(port_, std::chrono::seconds(10), [this] {
      (void)StartHostProgram("/bin/kill", "kill -TERM " + std::to_string(pid_));
    });
    port_ = 0;
  }

  // This service's database in the operator's dashboard, read by a real
  // browser (tests/dashboard/browser_test.py on a copy of the data folder,
  // with a service of its own); true when every check passed.
  [[nodiscard]] bool DashboardShows(int timeoutSeconds = 150) const {
    const std::string stem = data_ + ".dashboard";
    RemoveHostFile(stem + ".rc");
    if (!StartHostShell("VD_STATS_BIN=" + Binary() +
                        " VD_TEST_OUTPUT=" + HostPath(EnvText("VD_TEST_OUTPUT", "Z:/tmp")) +
                        " /usr/bin/python3 " + HostPath(EnvText("VD_SOURCE_DIR", "")) +
                        "/tests/dashboard/browser_test.py --real-run " + data_ + " >" + stem +
                        ".log 2>&1 </dev/null; echo $? >" + stem + ".tmp; mv " + stem + ".tmp " +
                        stem + ".rc")) {
      return false;
    }
    int code = -1;
    return WaitForFile(stem + ".rc", std::chrono::seconds(timeoutSeconds),
                       [&code](std::istream& in) { return static_cast<bool>(in >> code); }) &&
           code == 0;
  }

  [[nodiscard]] int Port() const { return port_; }
  [[nodiscard]] const std::string& DataFolder() const { return data_; }

  // Every stored report, oldest first; nothing when the dump did not come.
  [[nodiscard]] std::vector<StoredReport> Reports() const {
    std::vector<StoredReport> reports;
    static int serial = 0;
    const std::string out = data_ + ".dump" + std::to_string(++serial);
    if (!StartHostShell("exec " + Binary() + " dump --data " + data_ + " --out " + out +
                        " </dev/null >/dev/null 2>&1")) {
      return reports;
    }
    std::ifstream in;
    WaitUntil(
        [&] {
          in.open(std::filesystem::path(DrivePath(out)), std::ios::binary);
          return in.is_open();
        },
        std::chrono::seconds(10));
    std::string line;
    while (std::getline(in, line)) {
      std::optional<JsonValue> doc = JsonReader(line).ReadDocument();
      if (!doc) continue;
      StoredReport r;
      auto text = [&doc](const char* key) {
        const JsonValue* v = doc->Find(key);
        return v ? v->text : std::string();
      };
      auto number = [&doc](const char* key) {
        const JsonValue* v = doc->Find(key);
        return v ? static_cast<long long>(v->number) : 0LL;
      };
      r.action = text("action");
      r.gameId = number("game_id");
      r.eventTime = number("event_time");
      r.uuid = text("uuid");
      r.adapterText = text("adapter_text");
      r.agentId = number("agent_id");
      r.siteId = number("site_id");
      if (const JsonValue* v = doc->Find("user_name"); v && v->kind == JsonValue::Kind::String)
        r.userName = v->text;
      r.peer = text("peer");
      reports.push_back(std::move(r));
    }
    return reports;
  }

 private:
  static std::string Binary() {
    const std::string given = EnvText("VD_STATS_SERVICE", "");
    return given.empty() ? HostPath(EnvText("VD_SOURCE_DIR", "")) + "/build/server/vd-stats"
                         : given;
  }

  int port_ = 0;
  long long pid_ = 0;
  std::string data_;
};

}  // namespace testsupport
