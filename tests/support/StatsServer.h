#pragma once
// Starts the loopback statistics server (tests/support/stats_server.py) on the host
// from a Windows test and reads what it recorded. With no process to wait
// for (HostProcess.h), the server is stopped by its quit request and, should
// a test die, by its own lifetime limit. Its paths are quoted for the shell
// that starts it.
#include <winsock2.h>
#include <windows.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <string_view>
#include <thread>
#include <utility>
#include <vector>

#include "HostProcess.h"
#include "LoopbackSocket.h"
#include "MiniJson.h"
#include "StatsPort.h"
#include "WinePaths.h"

namespace testsupport {

// One request as the server recorded it. Bodies and form values are raw bytes.
struct StatsRequest {
  double time = 0;  // host clock, UTC seconds
  std::string requestLine;
  std::string method;
  std::string path;
  std::string body;
  std::vector<std::pair<std::string, std::string>> headers;
  std::vector<std::pair<std::string, std::string>> form;

  // Every value of the header, in order (names compare case-insensitively).
  [[nodiscard]] std::vector<std::string> Header(std::string_view name) const {
    std::vector<std::string> values;
    for (const auto& [key, value] : headers) {
      if (key.size() == name.size() &&
          CompareStringA(LOCALE_INVARIANT, NORM_IGNORECASE, key.data(),
                         static_cast<int>(key.size()), name.data(),
                         static_cast<int>(name.size())) == CSTR_EQUAL) {
        values.push_back(value);
      }
    }
    return values;
  }
  // The first value of a form field, or nothing.
  [[nodiscard]] const std::string* Field(std::string_view key) const {
    for (const auto& [k, v] : form) {
      if (k == key) return &v;
    }
    return nullptr;
  }
  // The first value of a form field, "<missing>" when there is none.
  [[nodiscard]] std::string FieldText(std::string_view key) const {
    const std::string* value = Field(key);
    return value ? *value : "<missing>";
  }
};

struct StatsServerOptions {
  int port = 0;         // 0: a free port
  int replySize = -1;   // bytes of the answer's body; -1: the server's default "ok\n"
  bool silent = false;  // accept and never answer
  // How to answer, one of the server's --answer modes ("garbage", "cut-headers",
  // "cut-body", "silent"); empty: 200 with the reply body.
  std::string answer;
  int lifetimeSeconds = 120;
};

class StatsServer {
 public:
  using Options = StatsServerOptions;

  StatsServer() = default;
  ~StatsServer() { Stop(); }
  StatsServer(const StatsServer&) = delete;
  StatsServer& operator=(const StatsServer&) = delete;

  // Returns once the server listens, false when it did not come up within 15 s.
  [[nodiscard]] bool Start(const Options& options = {}) {
    const std::string stem = OutputStem("stats_server");
    logHost_ = stem + ".log";
    const std::string ready = stem + ".ready";
    RemoveHostFile(logHost_);
    RemoveHostFile(ready);

    const std::string python = EnvText("VD_HOST_PYTHON", "/usr/bin/python3");
    const std::string script =
        HostPath(EnvText("VD_SOURCE_DIR", "")) + "/tests/support/stats_server.py";
    std::string command = Quote(python) + " " + Quote(script) + " --port " +
                          std::to_string(options.port) + " --log " + Quote(logHost_) +
                          " --ready-file " + Quote(ready) + " --lifetime " +
                          std::to_string(options.lifetimeSeconds);
    if (options.replySize >= 0) command += " --reply-size " + std::to_string(options.replySize);
    if (options.silent) command += " --silent";
    if (!options.answer.empty()) command += " --answer " + Quote(options.answer);
    if (!StartHostShell("exec " + command + " </dev/null >/dev/null 2>&1")) return false;

    const bool listening = WaitForFile(ready, std::chrono::seconds(15), [this](std::istream& in) {
      return static_cast<bool>(in >> port_) && port_ > 0;
    });
    if (!listening) port_ = 0;
    RemoveHostFile(ready);
    return listening;
  }

  // Asks the server to end and waits until its port refuses connections.
  void Stop() {
    if (port_ == 0) return;
    {
      WinsockSession winsock;
      LoopbackSocket s;
      if (s.Connect(port_)) {
        const char quit[] = "GET /__quit HTTP/1.1\r\nHost: 127.0.0.1\r\nConnection: close\r\n\r\n";
        send(s.Get(), quit, static_cast<int>(sizeof(quit) - 1), 0);
        DWORD timeoutMs = 2000;
        setsockopt(s.Get(), SOL_SOCKET, SO_RCVTIMEO, reinterpret_cast<const char*>(&timeoutMs),
                   sizeof(timeoutMs));
        char buf[256];
        while (recv(s.Get(), buf, sizeof(buf), 0) > 0) {}
      }
    }
    WaitUntilPortCloses(port_, std::chrono::seconds(5), [] {});
    port_ = 0;
  }

  [[nodiscard]] int Port() const { return port_; }
  [[nodiscard]] std::string BaseUrl() const { return "http://127.0.0.1:" + std::to_string(port_); }
  // The log file as the host names it (for messages and for other tools).
  [[nodiscard]] const std::string& LogPath() const { return logHost_; }

  // Everything recorded so far, oldest first.
  [[nodiscard]] std::vector<StatsRequest> Requests() const {
    std::vector<StatsRequest> requests;
    std::ifstream in(std::filesystem::path(DrivePath(logHost_)), std::ios::binary);
    std::string line;
    while (std::getline(in, line)) {
      std::optional<JsonValue> doc = JsonReader(line).ReadDocument();
      if (!doc) continue;
      StatsRequest r;
      if (const JsonValue* v = doc->Find("time")) r.time = v->number;
      r.requestLine = Text(*doc, "request_line");
      r.method = Text(*doc, "method");
      r.path = Text(*doc, "path");
      r.body = Text(*doc, "body");
      r.headers = Pairs(*doc, "headers");
      r.form = Pairs(*doc, "form");
      requests.push_back(std::move(r));
    }
    return requests;
  }

 private:
  static std::string Quote(const std::string& s) { return "'" + s + "'"; }
  static std::string Text(const JsonValue& doc, std::string_view key) {
    const JsonValue* v = doc.Find(key);
    return v ? v->text : std::string();
  }
  static std::vector<std::pair<std::string, std::string>> Pairs(const JsonValue& doc,
                                                                std::string_view key) {
    std::vector<std::pair<std::string, std::string>> pairs;
    if (const JsonValue* list = doc.Find(key)) {
      for (const JsonValue& pair : list->items) {
        if (pair.items.size() == 2) pairs.emplace_back(pair.items[0].text, pair.items[1].text);
      }
    }
    return pairs;
  }

  int port_ = 0;
  std::string logHost_;
};

}  // namespace testsupport
