/*
 * Serves the dashboard over HTTP: AcceptLoop takes connections, starting a detached thread per
 * connection up to kMaxConnections, and Serve reads one request under a deadline, passes it to
 * Handle and writes the answer. Handle routes log-in and log-out and sends signed-in GETs to
 * ShowView, which refreshes the cache, opens a reader, builds the view's sections and renders them
 * as HTML or as one table's CSV. active_, guarded by activeLock_ and signalled on idle_, counts
 * the serving threads so Stop can wait for them. A failure while making a page becomes a logged
 * 500 answer.
 */
#include "DashboardServer.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sqlite3.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstring>

#include "DashboardPages.h"
#include "HttpRequest.h"
#include "Log.h"
#include "SqliteStore.h"

namespace {

// Covers reading the request; writing the answer gets one more such span, so a connection lasts at
// most about twice this.
constexpr int kRequestTimeoutMs = 10000;
constexpr std::size_t kMaxHead = 8192;
constexpr std::size_t kMaxBody = 4096;
constexpr const char* kCookie = "vd_session";

// Wall-clock time, for sessions and days; deadlines use SteadyMs instead, which clock changes do
// not move.
std::int64_t NowMs() {
  return std::chrono::duration_cast<std::chrono::milliseconds>(
             std::chrono::system_clock::now().time_since_epoch())
      .count();
}

std::int64_t SteadyMs() {
  return std::chrono::duration_cast<std::chrono::milliseconds>(
             std::chrono::steady_clock::now().time_since_epoch())
      .count();
}

HttpAnswer Page(int status, std::string html) {
  HttpAnswer a;
  a.status = status;
  a.body = std::move(html);
  return a;
}

HttpAnswer PlainText(int status, const std::string& text) {
  HttpAnswer a;
  a.status = status;
  a.contentType = "text/plain; charset=utf-8";
  a.body = text + "\n";
  return a;
}

// Read-only, for one request.
struct ReadConnection {
  sqlite3* db = nullptr;
  // sqlite3_open_v2 may leave a handle even on failure, so it is closed and db set to null;
  // closing null does nothing, which the destructor relies on. A busy database is waited on for up
  // to 5000 ms.
  explicit ReadConnection(const std::string& path) {
    if (sqlite3_open_v2(path.c_str(), &db, SQLITE_OPEN_READONLY | SQLITE_OPEN_NOMUTEX, nullptr) !=
        SQLITE_OK) {
      sqlite3_close(db);
      db = nullptr;
    } else {
      sqlite3_busy_timeout(db, 5000);
    }
  }
  ~ReadConnection() { sqlite3_close(db); }
  ReadConnection(const ReadConnection&) = delete;
  ReadConnection& operator=(const ReadConnection&) = delete;
};

}  // namespace

DashboardServer::DashboardServer(const ServiceConfig& config, Metrics& metrics)
    : config_(config),
      metrics_(metrics),
      databasePath_(config.dataDir + "/" + kDatabaseFile),
      cachePath_(config.dataDir + "/" + kDashboardCacheFile),
      sessions_(static_cast<std::int64_t>(config.sessionHours) * 3600000),
      limiter_(5) {}

DashboardServer::~DashboardServer() { Stop(); }

bool DashboardServer::Open(std::string* error) {
  cache_ = DashboardCache::Open(databasePath_, cachePath_, config_.timeZone, error);
  if (!cache_) return false;
  listenFd_ = OpenListeningSocket({config_.dashboardAddress, DashboardPortOf(config_), 64, false},
                                  &port_, error);
  return static_cast<bool>(listenFd_);
}

void DashboardServer::Start() {
  // Brings the cache up to date in the background and logs the outcome; ShowView also refreshes
  // before each page.
  warmer_ = std::thread([this] {
    std::string error;
    const auto started = SteadyMs();
    if (!cache_->Refresh(&error)) {
      LogLine("dashboard_error").Add("error", error);
    } else {
      LogLine("dashboard_ready")
          .Add("reports", cache_->LastReportId())
          .Add("ms", SteadyMs() - started);
    }
  });
  acceptor_ = std::thread([this] { AcceptLoop(); });
}

// The acceptor notices stopping_ within its 200 ms poll. Serving threads are detached, so waiting
// for active_ to reach zero is what keeps this object alive until the last request ends; joinable
// checks make a second call, as from the destructor, skip the joins.
void DashboardServer::Stop() {
  stopping_ = true;
  if (acceptor_.joinable()) acceptor_.join();
  if (warmer_.joinable()) warmer_.join();
  std::unique_lock<std::mutex> lock(activeLock_);
  idle_.wait(lock, [this] { return active_ == 0; });
}

void DashboardServer::AcceptLoop() {
  while (!stopping_) {
    pollfd p{listenFd_.Get(), POLLIN, 0};
    // The timeout lets the loop see stopping_ even with no connection arriving.
    if (poll(&p, 1, 200) <= 0) continue;
    sockaddr_in addr{};
    socklen_t len = sizeof(addr);
    const int fd = accept4(listenFd_.Get(), reinterpret_cast<sockaddr*>(&addr), &len, SOCK_CLOEXEC);
    if (fd < 0) continue;
    char text[INET_ADDRSTRLEN] = {};
    // The peer's IPv4 address as text, used for the log-in limiter and logs.
    inet_ntop(AF_INET, &addr.sin_addr, text, sizeof(text));
    {
      std::lock_guard<std::mutex> lock(activeLock_);
      // At the limit the client gets a 503 sent without blocking and is closed at once, so a full
      // server never stalls the acceptor.
      if (active_ >= kMaxConnections) {
        const std::string answer = SerializeAnswer(PlainText(503, "busy"));
        ssize_t ignored = send(fd, answer.data(), answer.size(), MSG_NOSIGNAL | MSG_DONTWAIT);
        (void)ignored;
        close(fd);
        continue;
      }
      // Counted before the thread starts, so Stop cannot miss a request that is about to be
      // served.
      ++active_;
    }
    std::thread([this, fd, peer = std::string(text)] {
      Serve(fd, peer);
      close(fd);
      std::lock_guard<std::mutex> lock(activeLock_);
      if (--active_ == 0) idle_.notify_all();
    }).detach();
  }
}

void DashboardServer::Serve(int fd, const std::string& peer) {
  const std::int64_t deadline = SteadyMs() + kRequestTimeoutMs;
  std::string in;
  HeadParse parse;
  while (true) {
    // Parses everything read so far; an incomplete head falls through to read more.
    parse = ParseRequestHead(in, kMaxHead);
    if (parse.state == HeadState::Error) {
      const std::string answer = SerializeAnswer(PlainText(400, "bad request"));
      ssize_t ignored = send(fd, answer.data(), answer.size(), MSG_NOSIGNAL);
      (void)ignored;
      return;
    }
    if (parse.state == HeadState::Complete) {
      // want is the head's length plus its Content-Length, e.g. a 300-byte head with a 20-byte
      // body needs 320 bytes; chunked bodies and bodies above kMaxBody get 413.
      const std::size_t want = parse.length + parse.head.contentLength.value_or(0);
      if (parse.head.contentLength.value_or(0) > kMaxBody || parse.head.chunked) {
        const std::string answer = SerializeAnswer(PlainText(413, "too large"));
        ssize_t ignored = send(fd, answer.data(), answer.size(), MSG_NOSIGNAL);
        (void)ignored;
        return;
      }
      if (in.size() >= want) break;
    }
    const std::int64_t left = deadline - SteadyMs();
    pollfd p{fd, POLLIN, 0};
    if (left <= 0 || poll(&p, 1, static_cast<int>(left)) <= 0)
      return;  // idle or slow: no answer needed
    char buf[4096];
    const ssize_t n = recv(fd, buf, sizeof(buf), 0);
    if (n <= 0) return;
    in.append(buf, static_cast<std::size_t>(n));
  }
  // Bytes past want are ignored: one request per connection.
  const std::string head = in.substr(0, parse.length);
  const std::string body = in.substr(parse.length, parse.head.contentLength.value_or(0));
  HttpAnswer answer;
  // Any exception from Handle, including QueryError, is logged with the target and answered with a
  // generic 500 page.
  try {
    answer = Handle(parse.head.method, parse.head.target, head, body, peer);
  } catch (const std::exception& e) {
    LogLine("dashboard_error").Add("target", parse.head.target).Add("error", e.what());
    answer = Page(500, RenderMessage("Something went wrong",
                                     "The page could not be made; the service's log says why."));
  }
  const std::string text = SerializeAnswer(answer);
  std::size_t sent = 0;
  while (sent < text.size()) {
    pollfd p{fd, POLLOUT, 0};
    // The writing deadline starts where the reading one ends.
    const std::int64_t left = deadline + kRequestTimeoutMs - SteadyMs();
    if (left <= 0 || poll(&p, 1, static_cast<int>(left)) <= 0) return;
    const ssize_t n = send(fd, text.data() + sent, text.size() - sent, MSG_NOSIGNAL);
    if (n <= 0) return;
    sent += static_cast<std::size_t>(n);
  }
  // Half-closing tells the client the answer is complete; the caller closes the socket.
  shutdown(fd, SHUT_WR);
}

// Reads one value from the report database's meta table on a read-only connection of its own; a
// missing key, a NULL value or any open or prepare failure gives an empty string.
std::string DashboardServer::Meta(const char* key) {
  ReadConnection c(databasePath_);
  if (!c.db) return "";
  sqlite3_stmt* s = nullptr;
  std::string value;
  if (sqlite3_prepare_v2(c.db, "SELECT value FROM meta WHERE key = ?", -1, &s, nullptr) ==
      SQLITE_OK) {
    // SQLITE_STATIC is enough: key outlives the statement, which is finalized in this call.
    sqlite3_bind_text(s, 1, key, -1, SQLITE_STATIC);
    if (sqlite3_step(s) == SQLITE_ROW) {
      const auto* p = reinterpret_cast<const char*>(sqlite3_column_text(s, 0));
      if (p) value = p;
    }
  }
  sqlite3_finalize(s);
  return value;
}

HttpAnswer DashboardServer::Handle(const std::string& method, const std::string& target,
                                   const std::string& head, const std::string& body,
                                   const std::string& peer) {
  const auto [path, query] = SplitTarget(target);
  const std::int64_t now = NowMs();
  const std::string token = CookieValue(HeaderValue(head, "Cookie"), kCookie);
  const bool signedIn = sessions_.Valid(token, now);

  if (path == "/login") {
    if (method == "POST") return LogIn(head, body, peer);
    if (method != "GET") return PlainText(405, "GET or POST");
    if (signedIn) return Redirect("/overview");
    // An empty stored hash makes the log-in page say no password is set.
    return Page(200, RenderLogin("", Meta(kPasswordMetaKey).empty()));
  }
  if (path == "/logout") {
    if (method != "POST") return PlainText(405, "POST");
    // A cross-site form cannot end the session; the cookie is then cleared with Max-Age=0.
    if (!SameOrigin(HeaderValue(head, "Origin"), HeaderValue(head, "Host"))) {
      return Page(403,
                  RenderMessage("Refused", "Log-out is only taken from the dashboard's own page."));
    }
    sessions_.End(token);
    HttpAnswer a = Redirect("/login");
    a.headers.emplace_back(
        "Set-Cookie", std::string(kCookie) + "=; Path=/; HttpOnly; SameSite=Strict; Max-Age=0");
    return a;
  }
  if (!signedIn) {
    // Pages send people to the log-in; anything else (CSV, forms) is refused.
    if (method == "GET" && path.rfind("/csv/", 0) != 0) return Redirect("/login");
    return PlainText(401, "log in first");
  }
  if (method != "GET") return PlainText(405, "GET");
  // Keeps the query string, so a filtered link to "/" lands on the same filtered overview.
  if (path == "/") return Redirect("/overview" + (query.empty() ? "" : "?" + query));
  return ShowView(path, query);
}

HttpAnswer DashboardServer::LogIn(const std::string& head, const std::string& body,
                                  const std::string& peer) {
  // Checks run from cheapest to dearest: origin, then the per-address limiter, then the stored
  // hash, so refused attempts never reach the password check.
  if (!SameOrigin(HeaderValue(head, "Origin"), HeaderValue(head, "Host"))) {
    metrics_.DashboardLogin(LoginResult::BadOrigin);
    LogLine("login_refused").Add("peer", peer).Add("reason", "origin");
    return Page(403,
                RenderMessage("Refused", "Log-in is only taken from the dashboard's own page."));
  }
  const std::int64_t now = NowMs();
  if (!limiter_.Allow(peer, now)) {
    metrics_.DashboardLogin(LoginResult::Limited);
    LogLine("login_refused").Add("peer", peer).Add("reason", "too_many_attempts");
    return Page(
        429,
        RenderLogin("Too many attempts from your address. Wait a minute, then try again.", false));
  }
  const std::string hash = Meta(kPasswordMetaKey);
  if (hash.empty()) {
    metrics_.DashboardLogin(LoginResult::NoPassword);
    return Page(401, RenderLogin("", true));
  }
  const std::string password = PairValue(ReadPairs(body), "password");
  bool ok;
  {
    // hashing_ serialises the checks, so concurrent log-ins queue instead of each taking the
    // hash's memory at once.
    std::lock_guard<std::mutex> lock(hashing_);
    ok = CheckPassword(hash, password);
  }
  if (!ok) {
    metrics_.DashboardLogin(LoginResult::WrongPassword);
    LogLine("login_refused").Add("peer", peer).Add("reason", "wrong_password");
    return Page(401, RenderLogin("Wrong password.", false));
  }
  metrics_.DashboardLogin(LoginResult::Ok);
  LogLine("login").Add("peer", peer);
  HttpAnswer a = Redirect("/overview");
  // Max-Age is in seconds: a lifetime of 43200000 ms gives Max-Age=43200.
  a.headers.emplace_back("Set-Cookie", std::string(kCookie) + "=" + sessions_.Create(now) +
                                           "; Path=/; HttpOnly; SameSite=Strict; Max-Age=" +
                                           std::to_string(sessions_.LifetimeMs() / 1000));
  return a;
}

HttpAnswer DashboardServer::ShowView(const std::string& path, const std::string& query) {
  std::string viewName = path.substr(1);
  std::string tableName;
  // "/csv/channels/t" gives view name "channels" and table name "t"; a CSV path without a second
  // slash is 404.
  const bool csv = path.rfind("/csv/", 0) == 0;
  if (csv) {
    const std::string rest = path.substr(5);
    const std::size_t slash = rest.find('/');
    if (slash == std::string::npos) return PlainText(404, "no such table");
    viewName = rest.substr(0, slash);
    tableName = rest.substr(slash + 1);
  }
  const std::optional<View> view = ViewOfName(viewName);
  if (!view) return Page(404, RenderMessage("Not found", "There is no such page."));

  const std::int64_t now = NowMs();
  // Local today lies within a day of the UTC day number now / 86400000, so a calendar two days
  // either side can resolve it in any zone.
  const std::optional<DayCalendar> around =
      DayCalendar::Make(config_.timeZone, now / 86400000 - 2, now / 86400000 + 2);
  if (!around)
    return Page(500, RenderMessage("Time zone",
                                   "The time zone " + config_.timeZone + " is not installed."));
  std::string error;
  const std::optional<ViewChoice> choice =
      ReadChoice(*view, ReadPairs(query), around->DayOf(now), &error);
  if (!choice) return Page(400, RenderMessage("Not understood", error));
  const std::optional<DayCalendar> calendar = CalendarFor(config_.timeZone, choice->filter);
  // A calendar or refresh failure throws, which Serve turns into a logged 500.
  if (!calendar || !cache_->Refresh(&error)) throw QueryError("cache: " + error);
  sqlite3* reader = DashboardCache::OpenReader(databasePath_, cachePath_, &error);
  if (!reader) throw QueryError(error);
  // Closes the reader on every return and on a throw from the queries or rendering.
  const std::unique_ptr<sqlite3, int (*)(sqlite3*)> closer(reader, sqlite3_close);
  DashboardQueries queries(reader, *calendar, choice->filter, now);
  const std::vector<Section> sections = BuildSections(*choice, queries, *calendar);
  // All sections are built even for CSV; the first table whose name matches is sent, named after
  // the view and the table.
  if (csv) {
    for (const Section& s : sections) {
      for (const Table& t : s.tables) {
        if (t.name != tableName) continue;
        HttpAnswer a;
        a.contentType = "text/csv; charset=utf-8";
        a.body = RenderCsv(t);
        a.headers.emplace_back("Content-Disposition",
                               "attachment; filename=\"" + viewName + "-" + t.name + ".csv\"");
        return a;
      }
    }
    return PlainText(404, "no such table");
  }
  return Page(200,
              RenderPage(*choice, sections, !Meta("synthetic_demo").empty(), config_.timeZone));
}
