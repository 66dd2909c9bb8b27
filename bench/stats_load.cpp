// Load generator for the statistics service: N senders post real report
// bodies the way WinINet does (a new TCP connection per report) until a fixed
// count has been sent, then prints one line of figures:
//   sent= ok= errors= seconds= rate= p50_ms= p99_ms= max_ms= [rows=]
// --rate R paces the senders to R reports a second in all; --sqlite DIR or
// --pg URL --collector ID count the rows the database gained.
#include <arpa/inet.h>
#include <libpq-fe.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <sqlite3.h>
#include <sys/socket.h>
#include <sys/time.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <string>
#include <thread>
#include <vector>

#include "ReportBody.h"

namespace {

using Clock = std::chrono::steady_clock;

// port must be above 0. senders and count are at least 1 once parsed. rate 0 means unpaced. When
// both sqliteDir and pgUrl are set, Rows uses the SQLite count.
struct Options {
  int port = 0;
  int senders = 32;
  int count = 20000;
  double rate = 0;
  std::string sqliteDir;
  std::string pgUrl;
  std::string collector;
};

// Each request is a complete HTTP/1.1 POST. agentId is set to the index n, so reports differ by
// position. Content-Length is taken from the finished body, and time is read when the request is
// built, before the run starts.
std::string Request(int n) {
  ReportFields f;
  f.gameId = kClientGameId;
  f.time = static_cast<std::uint64_t>(std::time(nullptr));
  f.uuid = "00:1A:2B:3C:4D:5E#02:00:4C:4F:4F:50";
  f.agentId = n;
  f.siteId = 7;
  f.userName = "\xD5\xC5\xC8\xFD";
  const std::string body = BuildCloseBody(f);
  return "POST / HTTP/1.1\r\nContent-Type: application/x-www-form-urlencoded\r\nAccept: */*\r\n"
         "User-Agent: PostData\r\nHost: 127.0.0.1\r\nContent-Length: " +
         std::to_string(body.size()) + "\r\nCache-Control: no-cache\r\n\r\n" + body;
}

// One report on a new connection: true when answered 200.
bool PostOnce(int port, const std::string& request) {
  const int fd = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  if (fd < 0) return false;
  // The 10-second send and receive timeouts make a stalled server end the call as a failure
  // instead of blocking a sender forever.
  timeval tv{10, 0};
  setsockopt(fd, SOL_SOCKET, SO_RCVTIMEO, &tv, sizeof(tv));
  setsockopt(fd, SOL_SOCKET, SO_SNDTIMEO, &tv, sizeof(tv));
  const int one = 1;
  // The whole request goes out in one send, so Nagle's delay would only add latency.
  setsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &one, sizeof(one));
  sockaddr_in addr{};
  addr.sin_family = AF_INET;
  addr.sin_port = htons(static_cast<std::uint16_t>(port));
  addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  bool ok = false;
  // A short send counts as failure. MSG_NOSIGNAL makes a peer that has closed produce an error
  // instead of SIGPIPE.
  if (connect(fd, reinterpret_cast<sockaddr*>(&addr), sizeof(addr)) == 0 &&
      send(fd, request.data(), request.size(), MSG_NOSIGNAL) ==
          static_cast<ssize_t>(request.size())) {
    std::string answer;
    char buf[1024];
    ssize_t n;
    // Reads until the peer closes, a receive error or timeout occurs, or the header plus the
    // Content-Length body is in. Example: the header ends at index 40 and says Content-Length: 2,
    // so the loop stops once the answer holds 46 bytes. With no Content-Length, it stops as soon
    // as the header is complete.
    while ((n = recv(fd, buf, sizeof(buf), 0)) > 0) {
      answer.append(buf, static_cast<std::size_t>(n));
      const std::size_t end = answer.find("\r\n\r\n");
      if (end == std::string::npos) continue;
      // strstr searches the whole answer, and atoi reads the digits after the 16-character prefix.
      const char* length = std::strstr(answer.c_str(), "Content-Length: ");
      if (!length || answer.size() >= end + 4 + static_cast<std::size_t>(std::atoi(length + 16)))
        break;
    }
    // Only the status line is checked, so an answer with a partial body still counts. An empty
    // answer compares unequal and fails.
    ok = answer.compare(0, 12, "HTTP/1.1 200") == 0;
  }
  close(fd);
  return ok;
}

// Returns -1 when the database cannot be opened or queried. The 5000 ms busy timeout lets the
// count wait out a writer's lock.
long long SqliteRows(const std::string& dir) {
  sqlite3* db = nullptr;
  long long rows = -1;
  if (sqlite3_open_v2((dir + "/reports.db").c_str(), &db, SQLITE_OPEN_READONLY, nullptr) ==
      SQLITE_OK) {
    sqlite3_busy_timeout(db, 5000);
    sqlite3_stmt* s = nullptr;
    if (sqlite3_prepare_v2(db, "SELECT COUNT(*) FROM reports", -1, &s, nullptr) == SQLITE_OK &&
        sqlite3_step(s) == SQLITE_ROW) {
      rows = sqlite3_column_int64(s, 0);
    }
    sqlite3_finalize(s);
  }
  // Called even when opening failed, since sqlite3_open_v2 may still return a handle that must be
  // closed; closing null does nothing.
  sqlite3_close(db);
  return rows;
}

// Counts only this collector's rows, passing the id as a text parameter. Returns -1 on a failed
// connection or query.
long long PgRows(const std::string& url, const std::string& collector) {
  PGconn* c = PQconnectdb(url.c_str());
  long long rows = -1;
  if (PQstatus(c) == CONNECTION_OK) {
    const char* param[] = {collector.c_str()};
    PGresult* r = PQexecParams(c, "SELECT COUNT(*) FROM reports WHERE collector_id = $1", 1,
                               nullptr, param, nullptr, nullptr, 0);
    if (PQresultStatus(r) == PGRES_TUPLES_OK) rows = std::atoll(PQgetvalue(r, 0, 0));
    PQclear(r);
  }
  PQfinish(c);
  return rows;
}

// -1 means no database was named, and main then leaves out rows=.
long long Rows(const Options& o) {
  if (!o.sqliteDir.empty()) return SqliteRows(o.sqliteDir);
  if (!o.pgUrl.empty()) return PgRows(o.pgUrl, o.collector);
  return -1;
}

}  // namespace

int main(int argc, char** argv) {
  Options o;
  // Arguments are read in pairs, and a trailing lone argument is ignored. An unknown key prints
  // usage and exits with 2.
  for (int i = 1; i + 1 < argc; i += 2) {
    const std::string a = argv[i];
    const char* v = argv[i + 1];
    if (a == "--port")
      o.port = std::atoi(v);
    else if (a == "--senders")
      o.senders = std::max(1, std::atoi(v));
    else if (a == "--count")
      o.count = std::max(1, std::atoi(v));
    else if (a == "--rate")
      o.rate = std::atof(v);
    else if (a == "--sqlite")
      o.sqliteDir = v;
    else if (a == "--pg")
      o.pgUrl = v;
    else if (a == "--collector")
      o.collector = v;
    else {
      std::fprintf(stderr,
                   "usage: stats_load --port P [--senders N] [--count C] [--rate R]"
                   " [--sqlite DIR | --pg URL --collector ID]\n");
      return 2;
    }
  }
  if (o.port <= 0) {
    std::fprintf(stderr, "stats_load: --port is needed\n");
    return 2;
  }
  // Counted before the run, so rows= reports what the run added rather than the table's total.
  const long long rowsBefore = Rows(o);
  std::vector<std::string> requests;
  requests.reserve(static_cast<std::size_t>(o.count));
  // All bodies are built before start, so building them never falls inside the timed span.
  for (int i = 0; i < o.count; ++i) requests.push_back(Request(i));

  // next is a shared ticket counter: each index is taken by exactly one sender, so exactly count
  // posts happen across all threads.
  std::atomic<int> next{0};
  std::atomic<int> ok{0};
  // One vector per sender, and each thread appends only to its own, so no lock is needed; they are
  // merged after the joins.
  std::vector<std::vector<double>> latencies(static_cast<std::size_t>(o.senders));
  const Clock::time_point start = Clock::now();
  std::vector<std::thread> senders;
  for (int s = 0; s < o.senders; ++s) {
    senders.emplace_back([&, s] {
      while (true) {
        const int n = next++;
        if (n >= o.count) return;
        // Index n is due at start plus n/rate seconds, whichever sender takes it: at rate 500, n =
        // 1000 is due at 2 s. Senders that fall behind do not sleep, so the rate acts as a
        // ceiling.
        if (o.rate > 0) {
          std::this_thread::sleep_until(
              start + std::chrono::microseconds(static_cast<long long>(n * 1e6 / o.rate)));
        }
        // Latency covers connect, send and the full read, and failed posts are recorded too.
        const Clock::time_point t0 = Clock::now();
        if (PostOnce(o.port, requests[static_cast<std::size_t>(n)])) ++ok;
        latencies[static_cast<std::size_t>(s)].push_back(
            std::chrono::duration<double, std::milli>(Clock::now() - t0).count());
      }
    });
  }
  for (auto& t : senders) t.join();
  const double seconds = std::chrono::duration<double>(Clock::now() - start).count();

  std::vector<double> all;
  for (const auto& l : latencies) all.insert(all.end(), l.begin(), l.end());
  std::sort(all.begin(), all.end());
  // Nearest rank by index floor(p*size), clamped to the last element. With 200 samples, p50 is
  // index 100 and p99 index 198. With no samples the result is 0.
  auto pct = [&all](double p) {
    return all.empty() ? 0
                       : all[std::min(all.size() - 1, static_cast<std::size_t>(p * all.size()))];
  };
  // rate counts every post sent, errors included.
  std::printf("sent=%d ok=%d errors=%d seconds=%.3f rate=%.0f p50_ms=%.2f p99_ms=%.2f max_ms=%.2f",
              o.count, ok.load(), o.count - ok.load(), seconds, o.count / seconds, pct(0.50),
              pct(0.99), all.empty() ? 0 : all.back());
  if (rowsBefore >= 0) {
    // Forwarding runs behind the answers: wait for it to settle.
    long long rows = Rows(o);
    // Polls every 100 ms for up to 60 s, then prints whatever gain has been reached by then.
    const Clock::time_point end = Clock::now() + std::chrono::seconds(60);
    // The target is ok rather than count: only reports answered 200 are expected to become rows.
    while (rows - rowsBefore < ok && Clock::now() < end) {
      std::this_thread::sleep_for(std::chrono::milliseconds(100));
      rows = Rows(o);
    }
    std::printf(" rows=%lld", rows - rowsBefore);
  }
  std::printf("\n");
  return 0;
}
