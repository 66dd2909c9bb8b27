#pragma once
// Runs the real statistics service (the native vd-stats) from a Windows test
// on the host, and reads what it stored through "vd-stats dump". Wine starts
// a Unix program named by its Z: path but gives no process handle back: the
// service writes its port and process id to a ready file, is stopped with
// kill -TERM, and runs under timeout(1) in case a test dies first. Its output
// goes to a log file: a process left holding the test's output pipe would
// keep ctest waiting.
#include <windows.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "LoopbackSocket.h"
#include "MiniJson.h"
#include "StatsServer.h"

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
    static int serial = 0;
    const std::string stem = HostPath(EnvText("VD_TEST_OUTPUT", "Z:/tmp")) + "/stats_service_" +
                             std::to_string(GetCurrentProcessId()) + "_" + std::to_string(++serial);
    data_ = stem + ".data";
    const std::string ready = stem + ".ready";
    std::error_code ignored;
    std::filesystem::remove_all(WinePath(data_), ignored);
    std::filesystem::remove(WinePath(ready), ignored);
    const std::string command = "sh -c \"exec timeout " + std::to_string(lifetimeSeconds) + " " +
                                Binary() + " serve --listen 127.0.0.1:" + std::to_string(port) +
                                " --data " + data_ + " --ready-file " + ready + " >" + stem +
                                ".log 2>&1 </dev/null\"";
    if (!RunHost("/bin/sh", command)) return false;
    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(15);
    while (std::chrono::steady_clock::now() < end) {
      std::ifstream in(std::filesystem::path(WinePath(ready)));
      if (in >> port_ >> pid_ && port_ > 0) return true;
      port_ = 0;
      std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    return false;
  }

  // SIGTERM, then waits until the port refuses connections.
  void Stop() {
    if (port_ == 0) return;
    WinsockSession winsock;
    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    auto nextKill = std::chrono::steady_clock::now();
    while (std::chrono::steady_clock::now() < end) {
      if (std::chrono::steady_clock::now() >= nextKill) {
        RunHost("/bin/kill", "kill -TERM " + std::to_string(pid_));
        nextKill += std::chrono::seconds(2);
      }
      LoopbackSocket probe;
      if (!probe.Connect(port_)) break;
      std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    port_ = 0;
  }

  // This service's database in the operator's dashboard, read by a real
  // browser (tests/dashboard/browser_test.py on a copy of the data folder,
  // with a service of its own); true when every check passed.
  [[nodiscard]] bool DashboardShows(int timeoutSeconds = 150) const {
    const std::string stem = data_ + ".dashboard";
    std::error_code ignored;
    std::filesystem::remove(WinePath(stem + ".rc"), ignored);
    const std::string command = "sh -c \"VD_STATS_BIN=" + Binary() +
                                " VD_TEST_OUTPUT=" + HostPath(EnvText("VD_TEST_OUTPUT", "Z:/tmp")) +
                                " /usr/bin/python3 " + HostPath(EnvText("VD_SOURCE_DIR", "")) +
                                "/tests/dashboard/browser_test.py --real-run " + data_ + " >" +
                                stem + ".log 2>&1 </dev/null; echo $? >" + stem + ".tmp; mv " +
                                stem + ".tmp " + stem + ".rc\"";
    if (!RunHost("/bin/sh", command)) return false;
    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(timeoutSeconds);
    while (std::chrono::steady_clock::now() < end) {
      std::ifstream in(std::filesystem::path(WinePath(stem + ".rc")));
      int code = -1;
      if (in >> code) return code == 0;
      std::this_thread::sleep_for(std::chrono::milliseconds(100));
    }
    return false;
  }

  [[nodiscard]] int Port() const { return port_; }
  [[nodiscard]] const std::string& DataFolder() const { return data_; }

  // Every stored report, oldest first; nothing when the dump did not come.
  [[nodiscard]] std::vector<StoredReport> Reports() const {
    std::vector<StoredReport> reports;
    static int serial = 0;
    const std::string out = data_ + ".dump" + std::to_string(++serial);
    if (!RunHost("/bin/sh", "sh -c \"exec " + Binary() + " dump --data " + data_ + " --out " + out +
                                " </dev/null >/dev/null 2>&1\"")) {
      return reports;
    }
    std::ifstream in;
    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (!in.is_open() && std::chrono::steady_clock::now() < end) {
      std::this_thread::sleep_for(std::chrono::milliseconds(20));
      in.open(std::filesystem::path(WinePath(out)), std::ios::binary);
    }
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
  // Starts a host program (a host path) with a command line; does not wait.
  static bool RunHost(const std::string& program, const std::string& command) {
    std::wstring app = Wide(WinePath(program));
    std::wstring line = Wide(command);
    STARTUPINFOW si = {};
    si.cb = sizeof(si);
    PROCESS_INFORMATION pi = {};
    if (!CreateProcessW(app.c_str(), line.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr, &si,
                        &pi)) {
      return false;
    }
    if (pi.hThread) CloseHandle(pi.hThread);
    if (pi.hProcess) CloseHandle(pi.hProcess);
    return true;
  }
  static std::wstring Wide(const std::string& s) {
    int n = MultiByteToWideChar(CP_UTF8, 0, s.data(), static_cast<int>(s.size()), nullptr, 0);
    std::wstring w(static_cast<std::size_t>(n), L'\0');
    MultiByteToWideChar(CP_UTF8, 0, s.data(), static_cast<int>(s.size()), w.data(), n);
    return w;
  }

  int port_ = 0;
  long long pid_ = 0;
  std::string data_;
};

}  // namespace testsupport
