/*
 * Test helpers around a live service process. TempFolder makes a unique folder. ServiceProcess
 * forks and executes the binary, then polls a ready file for its port. Client opens a loopback
 * connection with time-outs. Exchange and Post send one request and read until the server closes,
 * StatusOfAnswer and BodyOfAnswer split the reply, and Query and Count read the service's
 * reports.db directly, read-only.
 */
#pragma once
// Runs the real vd-stats binary for a test and talks to it over loopback TCP.
#include <arpa/inet.h>
#include <netinet/in.h>
#include <signal.h>
#include <sqlite3.h>
#include <sys/socket.h>
#include <sys/time.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>
#include <thread>
#include <vector>

namespace stats_test {

inline std::string TempFolder(const std::string& name) {
  const char* base = std::getenv("TMPDIR");
  // mkdtemp replaces the six X's in place, so it needs a writable, null-terminated copy of the
  // pattern. An empty TMPDIR counts as unset, and an empty text is returned when no folder could
  // be made.
  std::string pattern = std::string(base && *base ? base : "/tmp") + "/vd-" + name + "-XXXXXX";
  std::vector<char> buf(pattern.begin(), pattern.end());
  buf.push_back('\0');
  const char* made = mkdtemp(buf.data());
  return made ? made : "";
}

class ServiceProcess {
 public:
  ServiceProcess() = default;
  ~ServiceProcess() {
    if (pid_ > 0) Kill();
  }
  ServiceProcess(const ServiceProcess&) = delete;
  ServiceProcess& operator=(const ServiceProcess&) = delete;

  // Starts "vd-stats serve --listen 127.0.0.1:0 --data dataDir" plus the
  // given arguments; true once it listens.
  bool Start(const std::string& dataDir, const std::vector<std::string>& extra = {}) {
    dataDir_ = dataDir;
    const std::string ready = dataDir + ".ready";
    log_ = dataDir + ".log";
    // Removing a stale ready file keeps the poll below from reading a port left by an earlier run.
    std::filesystem::remove(ready);
    std::vector<std::string> args = {VD_STATS_BIN, "serve", "--listen",     "127.0.0.1:0",
                                     "--data",     dataDir, "--ready-file", ready};
    args.insert(args.end(), extra.begin(), extra.end());
    pid_ = fork();
    if (pid_ == 0) {
      std::vector<char*> argv;
      for (std::string& a : args) argv.push_back(a.data());
      argv.push_back(nullptr);
      // In the child, stdout and stderr are appended to the log. If execv fails, the child ends
      // with 127 without running the parent's exit handlers.
      FILE* out = std::fopen(log_.c_str(), "a");
      if (out) {
        dup2(fileno(out), 1);
        dup2(fileno(out), 2);
      }
      execv(argv[0], argv.data());
      _exit(127);
    }
    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    while (std::chrono::steady_clock::now() < end) {
      std::ifstream in(ready);
      // Polls every 10 ms for up to 20 s. A positive port in the ready file means the service is
      // listening, and a child that has already exited gives false with pid_ cleared. On time-out
      // pid_ stays set, so TearDown or the destructor kills the process.
      if (in >> port_ && port_ > 0) return true;
      int status = 0;
      if (waitpid(pid_, &status, WNOHANG) == pid_) {
        pid_ = -1;
        return false;
      }
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return false;
  }

  // SIGTERM, then the exit code (-1: did not end in time or by a signal).
  int Stop(int waitSeconds = 20) {
    // With no running process, Stop returns -1 without signalling anything.
    if (pid_ <= 0) return -1;
    kill(pid_, SIGTERM);
    return Wait(waitSeconds);
  }
  int Wait(int waitSeconds) {
    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(waitSeconds);
    int status = 0;
    while (std::chrono::steady_clock::now() < end) {
      if (waitpid(pid_, &status, WNOHANG) == pid_) {
        pid_ = -1;
        // A normal exit gives its code, and death by a signal gives -1. If the process has not
        // ended within waitSeconds, the result is also -1 and pid_ is left as it was.
        return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
      }
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return -1;
  }
  void Kill() {
    // SIGKILL cannot be caught, so the blocking waitpid returns and reaps the child.
    kill(pid_, SIGKILL);
    int status = 0;
    waitpid(pid_, &status, 0);
    pid_ = -1;
  }
  [[nodiscard]] int Port() const { return port_; }
  [[nodiscard]] pid_t Pid() const { return pid_; }
  [[nodiscard]] std::string LogText() const {
    std::ifstream in(log_);
    return std::string(std::istreambuf_iterator<char>(in), {});
  }

 private:
  pid_t pid_ = -1;
  int port_ = 0;
  std::string dataDir_;
  std::string log_;
};

// A connected loopback socket, optionally from another loopback address.
class Client {
 public:
  explicit Client(int port, const char* from = nullptr, int timeoutMs = 10000) {
    fd_ = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    // The time-out splits into seconds and microseconds, so 10000 ms gives {10, 0} and 1500 ms
    // gives {1, 500000}. It bounds each send and recv.
    timeval tv{timeoutMs / 1000, (timeoutMs % 1000) * 1000};
    setsockopt(fd_, SOL_SOCKET, SO_RCVTIMEO, &tv, sizeof(tv));
    setsockopt(fd_, SOL_SOCKET, SO_SNDTIMEO, &tv, sizeof(tv));
    if (from) {
      sockaddr_in local{};
      local.sin_family = AF_INET;
      inet_pton(AF_INET, from, &local.sin_addr);
      // Binding before connect chooses the source address, so a test can connect from another
      // loopback address.
      bind(fd_, reinterpret_cast<sockaddr*>(&local), sizeof(local));
    }
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    addr.sin_port = htons(static_cast<std::uint16_t>(port));
    addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    connected_ = connect(fd_, reinterpret_cast<sockaddr*>(&addr), sizeof(addr)) == 0;
  }
  ~Client() { close(fd_); }
  Client(const Client&) = delete;
  Client& operator=(const Client&) = delete;

  [[nodiscard]] bool Connected() const { return connected_; }
  bool Send(const std::string& data) {
    std::size_t done = 0;
    while (done < data.size()) {
      // send may write only part of the data, so the loop resumes at done. MSG_NOSIGNAL turns a
      // closed peer into an error return instead of SIGPIPE.
      const ssize_t n = send(fd_, data.data() + done, data.size() - done, MSG_NOSIGNAL);
      if (n <= 0) return false;
      done += static_cast<std::size_t>(n);
    }
    return true;
  }
  void ShutdownWrite() { shutdown(fd_, SHUT_WR); }
  // Everything until the server closes (or the time-out).
  std::string ReadAll() {
    // Reads until recv returns 0 at the server's close or fails at the receive time-out, keeping
    // whatever arrived.
    std::string out;
    char buf[4096];
    ssize_t n;
    while ((n = recv(fd_, buf, sizeof(buf), 0)) > 0) out.append(buf, static_cast<std::size_t>(n));
    return out;
  }

 private:
  int fd_ = -1;
  bool connected_ = false;
};

inline int StatusOfAnswer(const std::string& answer) {
  // Only a reply starting with "HTTP/1.1 " and at least 12 characters long gives a status, so
  // "HTTP/1.1 200 OK" yields 200. Anything else, an empty answer included, gives 0.
  if (answer.compare(0, 9, "HTTP/1.1 ") != 0 || answer.size() < 12) return 0;
  return std::atoi(answer.substr(9, 3).c_str());
}

inline std::string BodyOfAnswer(const std::string& answer) {
  const std::size_t end = answer.find("\r\n\r\n");
  // The body is everything after the first blank line; without one it is empty.
  return end == std::string::npos ? "" : answer.substr(end + 4);
}

// The request WinINet sends for a report.
inline std::string ReportRequest(const std::string& body) {
  // Content-Length counts the body's bytes.
  return "POST / HTTP/1.1\r\nContent-Type: application/x-www-form-urlencoded\r\nAccept: */*\r\n"
         "User-Agent: PostData\r\nHost: 127.0.0.1\r\nContent-Length: " +
         std::to_string(body.size()) +
         "\r\nCache-Control: no-cache\r\nContent-Type: application/x-www-form-urlencoded\r\n\r\n" +
         body;
}

inline std::string Exchange(int port, const std::string& request, const char* from = nullptr) {
  Client c(port, from);
  // A failed connect or send gives an empty answer, which Post turns into status 0.
  if (!c.Connected() || !c.Send(request)) return "";
  return c.ReadAll();
}

inline int Post(int port, const std::string& body) {
  return StatusOfAnswer(Exchange(port, ReportRequest(body)));
}

// Rows of the service's database as text columns, by an SQL query.
inline std::vector<std::vector<std::string>> Query(const std::string& dataDir,
                                                   const std::string& sql) {
  std::vector<std::vector<std::string>> rows;
  sqlite3* db = nullptr;
  // A failed open can still hand back a handle, which is closed before the empty result is
  // returned.
  if (sqlite3_open_v2((dataDir + "/reports.db").c_str(), &db, SQLITE_OPEN_READONLY, nullptr) !=
      SQLITE_OK) {
    sqlite3_close(db);
    return rows;
  }
  // The service may be writing at the same time, so a locked database is retried for up to 5 s.
  sqlite3_busy_timeout(db, 5000);
  sqlite3_stmt* s = nullptr;
  if (sqlite3_prepare_v2(db, sql.c_str(), -1, &s, nullptr) == SQLITE_OK) {
    while (sqlite3_step(s) == SQLITE_ROW) {
      std::vector<std::string> row;
      for (int i = 0; i < sqlite3_column_count(s); ++i) {
        // Columns are read as blobs, so text with any bytes comes back unchanged. SQL null becomes
        // "<null>", and an empty value becomes an empty text.
        const auto* p = static_cast<const char*>(sqlite3_column_blob(s, i));
        row.push_back(p ? std::string(p, static_cast<std::size_t>(sqlite3_column_bytes(s, i)))
                      : sqlite3_column_type(s, i) == SQLITE_NULL ? "<null>"
                                                                 : "");
      }
      rows.push_back(std::move(row));
    }
  }
  sqlite3_finalize(s);
  sqlite3_close(db);
  return rows;
}

inline long long Count(const std::string& dataDir, const std::string& where = "1") {
  const auto rows = Query(dataDir, "SELECT COUNT(*) FROM reports WHERE " + where);
  // -1 means the query gave no row, as when reports.db cannot be opened. The default condition "1"
  // counts every row.
  return rows.empty() ? -1 : std::atoll(rows[0][0].c_str());
}

}  // namespace stats_test
