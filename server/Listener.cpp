/*
 * Serves report uploads over HTTP on one epoll thread. Accept admits sockets within the connection
 * limits, OnEvent reads into each connection's buffer, and Process parses the head and form, then
 * hands a valid report to onReport_ with the connection serial as its ticket. The connection waits
 * in Committing until another thread calls Complete, whose eventfd write wakes Run to answer
 * through Respond and Flush. An answer either closes at once or lingers half-closed. A signal
 * starts draining, and Run returns when the last connection closes; ExpireDeadlines runs after
 * every wait.
 */
#include "Listener.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <signal.h>
#include <sys/epoll.h>
#include <sys/eventfd.h>
#include <sys/signalfd.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstring>
#include <ctime>

#include "Log.h"

namespace {

// Epoll keys for the three fixed descriptors. Connection serials start at 16, so any other key is
// a connection serial for OnEvent.
constexpr std::uint64_t kListenKey = 1;
constexpr std::uint64_t kWakeKey = 2;
constexpr std::uint64_t kSignalKey = 3;
constexpr std::int64_t kLingerMs = 2000;

std::int64_t SteadyMs() {
  return std::chrono::duration_cast<std::chrono::milliseconds>(
             std::chrono::steady_clock::now().time_since_epoch())
      .count();
}

std::uint64_t UnixSeconds() { return static_cast<std::uint64_t>(std::time(nullptr)); }

std::string TextAnswer(int status, const std::string& text) {
  return BuildResponse(status, "text/plain; charset=utf-8", text + "\n");
}

}  // namespace

Listener::Listener(const ServiceConfig& config, Metrics& metrics, ReportHandler onReport)
    : config_(config), metrics_(metrics), onReport_(std::move(onReport)) {}

Listener::~Listener() {
  for (auto& [serial, c] : conns_) close(c.fd);
}

// Sets *error and returns false if listening fails or epoll, the eventfd or the signalfd cannot be
// made. The signalfd only reports SIGTERM and SIGINT while they are blocked.
bool Listener::Open(std::string* error) {
  listenFd_ =
      OpenListeningSocket({config_.listenAddress, config_.listenPort, 4096, true}, &port_, error);
  if (!listenFd_) return false;

  epollFd_.Reset(epoll_create1(EPOLL_CLOEXEC));
  wakeFd_.Reset(eventfd(0, EFD_NONBLOCK | EFD_CLOEXEC));
  sigset_t signals;
  sigemptyset(&signals);
  sigaddset(&signals, SIGTERM);
  sigaddset(&signals, SIGINT);
  signalFd_.Reset(signalfd(-1, &signals, SFD_NONBLOCK | SFD_CLOEXEC));
  if (!epollFd_ || !wakeFd_ || !signalFd_) {
    *error = std::string("epoll: ") + std::strerror(errno);
    return false;
  }
  for (auto [fd, key] : {std::pair{listenFd_.Get(), kListenKey},
                         {wakeFd_.Get(), kWakeKey},
                         {signalFd_.Get(), kSignalKey}}) {
    epoll_event ev{};
    ev.events = EPOLLIN;
    ev.data.u64 = key;
    epoll_ctl(epollFd_.Get(), EPOLL_CTL_ADD, fd, &ev);
  }
  return true;
}

// Outcomes pile up in done_ until the loop thread takes them; when done_ is empty, the whole batch
// is taken over without copying.
void Listener::Complete(std::vector<CommitOutcome>&& outcomes) {
  {
    std::lock_guard<std::mutex> lock(doneLock_);
    if (done_.empty()) {
      done_.swap(outcomes);
    } else {
      done_.insert(done_.end(), outcomes.begin(), outcomes.end());
    }
  }
  // Adding 1 to the eventfd counter wakes epoll_wait. Several writes before the loop reads merge
  // into one wake-up, which is enough because DrainCompletions takes everything queued.
  const std::uint64_t one = 1;
  ssize_t ignored = write(wakeFd_.Get(), &one, sizeof(one));
  (void)ignored;
}

void Listener::Run() {
  epoll_event events[256];
  // While draining, serving goes on until every connection, including those awaiting a commit
  // verdict, has closed.
  while (!(draining_ && conns_.empty())) {
    // The 100 ms timeout bounds how late ExpireDeadlines runs when no events arrive.
    const int n = epoll_wait(epollFd_.Get(), events, 256, 100);
    for (int i = 0; i < n; ++i) {
      const std::uint64_t key = events[i].data.u64;
      if (key == kListenKey) {
        Accept();
      } else if (key == kWakeKey) {
        std::uint64_t count;
        // Reading resets the counter, so level-triggered epoll stops reporting the eventfd.
        ssize_t ignored = read(wakeFd_.Get(), &count, sizeof(count));
        (void)ignored;
        DrainCompletions();
      } else if (key == kSignalKey) {
        signalfd_siginfo info{};
        if (read(signalFd_.Get(), &info, sizeof(info)) == sizeof(info)) {
          LogLine("stopping")
              .Add("signal", static_cast<long long>(info.ssi_signo))
              .Add("in_flight", static_cast<long long>(conns_.size()));
          StartDraining();
        }
      } else {
        OnEvent(key, events[i].events);
      }
    }
    ExpireDeadlines();
  }
}

void Listener::StartDraining() {
  if (draining_) return;
  draining_ = true;
  epoll_ctl(epollFd_.Get(), EPOLL_CTL_DEL, listenFd_.Get(), nullptr);
  listenFd_.Reset();
  // Connections that have sent nothing yet hold no report in flight.
  std::vector<std::uint64_t> idle;
  for (const auto& [serial, c] : conns_) {
    if (c.state == State::Reading && c.in.empty()) idle.push_back(serial);
  }
  for (std::uint64_t serial : idle) Close(serial);
}

// Accepts until the non-blocking socket has nothing pending. Any failure ends this round;
// descriptor exhaustion is also logged.
void Listener::Accept() {
  while (true) {
    sockaddr_in addr{};
    socklen_t len = sizeof(addr);
    const int fd = accept4(listenFd_.Get(), reinterpret_cast<sockaddr*>(&addr), &len,
                           SOCK_NONBLOCK | SOCK_CLOEXEC);
    if (fd < 0) {
      if (errno == EMFILE || errno == ENFILE) {
        LogLine("accept_failed").Add("error", std::strerror(errno));
      }
      return;
    }
    const std::uint32_t address = addr.sin_addr.s_addr;
    // kCount marks that no refusal applies.
    Rejection refusal = Rejection::kCount;
    if (conns_.size() >= config_.maxConnections) {
      refusal = Rejection::TooManyConnections;
    } else if (auto held = perAddress_.find(address);
               held != perAddress_.end() && held->second >= config_.maxPerAddress) {
      refusal = Rejection::AddressBusy;
    }
    if (refusal != Rejection::kCount) {
      metrics_.Rejected(refusal);
      // Best-effort 503 naming the reason. MSG_DONTWAIT keeps a full buffer from blocking the
      // loop, and unsent bytes are dropped with the close.
      const std::string answer = TextAnswer(503, RejectionName(refusal));
      ssize_t ignored = send(fd, answer.data(), answer.size(), MSG_NOSIGNAL | MSG_DONTWAIT);
      (void)ignored;
      close(fd);
      continue;
    }
    const std::uint64_t serial = nextSerial_++;
    Conn& c = conns_[serial];
    c.fd = fd;
    c.address = address;
    char text[INET_ADDRSTRLEN] = {};
    inet_ntop(AF_INET, &addr.sin_addr, text, sizeof(text));
    c.peer = text;
    ++perAddress_[address];
    metrics_.ConnectionOpened();
    // Set once at accept, this deadline covers the whole request and the write of its answer.
    // Example: a 10000 ms timeout at steady time 5000 expires at 15000.
    readDeadlines_.emplace_back(SteadyMs() + config_.readTimeoutMs, serial);
    Watch(serial, c, EPOLLIN | EPOLLRDHUP);
  }
}

// Modifying fails for a descriptor not yet registered, so a freshly accepted one is added instead.
void Listener::Watch(std::uint64_t serial, Conn& c, std::uint32_t events) {
  epoll_event ev{};
  ev.events = events;
  ev.data.u64 = serial;
  if (epoll_ctl(epollFd_.Get(), EPOLL_CTL_MOD, c.fd, &ev) != 0)
    epoll_ctl(epollFd_.Get(), EPOLL_CTL_ADD, c.fd, &ev);
}

// Reads until the socket would block, so level-triggered epoll does not report the same bytes
// again. Bytes past the head and body limits, or arriving outside Reading, are read and discarded.
void Listener::OnEvent(std::uint64_t serial, std::uint32_t events) {
  auto it = conns_.find(serial);
  if (it == conns_.end()) return;
  Conn& c = it->second;
  if (events & EPOLLOUT) {
    Flush(serial, c);
    return;
  }
  const std::size_t cap = config_.maxHeader + config_.maxBody;
  char buf[16384];
  while (true) {
    const ssize_t n = recv(c.fd, buf, sizeof(buf), 0);
    if (n > 0) {
      if (c.state == State::Reading && c.in.size() < cap) {
        c.in.append(buf, static_cast<std::size_t>(n));
      }
      continue;
    }
    if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) break;
    // The sender has finished sending (a half-close still waits for its
    // answer) or its connection failed. A report being committed is stored
    // either way; only a failed connection gets no answer.
    const bool failed = n < 0;
    if (c.state == State::Reading && !c.in.empty()) Process(serial, c);
    // Process may have answered and closed the connection, leaving c dangling, so it is looked up
    // again.
    auto it2 = conns_.find(serial);
    if (it2 == conns_.end()) return;
    Conn& now = it2->second;
    // A report being committed waits for its verdict with no events watched; peerGone makes
    // DrainCompletions close instead of answering.
    if (now.state == State::Committing) {
      now.peerGone = failed;
      Watch(serial, now, 0);
      return;
    }
    // An answer still being sent to a half-closed sender finishes through EPOLLOUT. Everything
    // else ends here, including a lingering connection whose sender has closed.
    if (now.state == State::Writing && !failed) return;
    Close(serial);
    return;
  }
  if (c.state == State::Reading) Process(serial, c);
}

// Returns without change until the head, and then the whole body, have arrived. headDone keeps the
// head from being parsed twice.
void Listener::Process(std::uint64_t serial, Conn& c) {
  if (!c.headDone) {
    HeadParse parse = ParseRequestHead(c.in, config_.maxHeader);
    if (parse.state == HeadState::Incomplete) return;
    if (parse.state == HeadState::Error) {
      Reject(serial, c, parse.reason, "");
      return;
    }
    c.headDone = true;
    c.headLength = parse.length;
    c.head = std::move(parse.head);
    const RouteDecision route = RouteRequest(c.head, config_.maxBody);
    if (!route.route) {
      Reject(serial, c, route.reason, c.head.method + " " + c.head.target);
      return;
    }
    if (*route.route == Route::Health) {
      Respond(serial, c, TextAnswer(200, "ok"), true);
      return;
    }
    if (*route.route == Route::Metrics) {
      Respond(serial, c, BuildResponse(200, "text/plain; version=0.0.4", metrics_.Render()), true);
      return;
    }
    // contentLength is dereferenced unchecked here and below, so routing must have set it for
    // reports. 100 Continue is sent only while the body is incomplete.
    if (c.head.expectContinue && c.in.size() < c.headLength + *c.head.contentLength) {
      static const char kContinue[] = "HTTP/1.1 100 Continue\r\n\r\n";
      ssize_t ignored = send(c.fd, kContinue, sizeof(kContinue) - 1, MSG_NOSIGNAL | MSG_DONTWAIT);
      (void)ignored;
    }
  }
  const std::size_t length = *c.head.contentLength;
  // Example: a 120-byte head with Content-Length 40 waits for 160 bytes; anything past that is
  // ignored.
  if (c.in.size() < c.headLength + length) return;
  std::string body = c.in.substr(c.headLength, length);
  ReportResult result = ReadReport(body, UnixSeconds());
  if (!result.report) {
    Reject(serial, c, result.reason, result.detail);
    return;
  }
  // Committing is set before the handler runs so any verdict finds it. Only EPOLLRDHUP stays
  // watched, which reports a hang-up without reading input.
  c.state = State::Committing;
  c.in.clear();
  c.in.shrink_to_fit();
  Watch(serial, c, EPOLLRDHUP);
  onReport_(serial, std::move(*result.report), c.peer, std::move(body));
}

void Listener::Reject(std::uint64_t serial, Conn& c, Rejection reason, const std::string& detail) {
  metrics_.Rejected(reason);
  LogLine("rejected")
      .Add("reason", RejectionName(reason))
      .Add("peer", c.peer)
      .Add("detail", detail);
  std::string text = RejectionName(reason);
  if (!detail.empty()) text += ": " + detail;
  Respond(serial, c, TextAnswer(StatusOf(reason), text), true);
}

// Flush may close the connection, so callers must not touch c afterwards.
void Listener::Respond(std::uint64_t serial, Conn& c, std::string text, bool linger) {
  c.state = State::Writing;
  c.out = std::move(text);
  c.outPos = 0;
  c.lingerAfter = linger;
  Flush(serial, c);
}

// Resumes at outPos after EPOLLOUT. A failed or zero send closes the connection.
void Listener::Flush(std::uint64_t serial, Conn& c) {
  while (c.outPos < c.out.size()) {
    const ssize_t n = send(c.fd, c.out.data() + c.outPos, c.out.size() - c.outPos, MSG_NOSIGNAL);
    if (n > 0) {
      c.outPos += static_cast<std::size_t>(n);
      continue;
    }
    if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) {
      Watch(serial, c, EPOLLOUT);
      return;
    }
    Close(serial);
    return;
  }
  if (!c.lingerAfter) {
    Close(serial);
    return;
  }
  // Unread bytes at close would reset the connection and could destroy the
  // answer on its way: half-close and read until the sender closes.
  shutdown(c.fd, SHUT_WR);
  // OnEvent discards lingering input until the sender closes or kLingerMs passes.
  c.state = State::Lingering;
  c.out.clear();
  c.in.clear();
  lingerDeadlines_.emplace_back(SteadyMs() + kLingerMs, serial);
  Watch(serial, c, EPOLLIN | EPOLLRDHUP);
}

// Tolerates closed serials. Addresses are erased at zero, and stale deadline entries are skipped
// when due.
void Listener::Close(std::uint64_t serial) {
  auto it = conns_.find(serial);
  if (it == conns_.end()) return;
  close(it->second.fd);
  auto addr = perAddress_.find(it->second.address);
  if (addr != perAddress_.end() && --addr->second == 0) perAddress_.erase(addr);
  metrics_.ConnectionClosed();
  conns_.erase(it);
}

// Swapped under the lock and handled outside it, so Complete waits only for the swap. Outcomes for
// connections already gone are skipped.
void Listener::DrainCompletions() {
  std::vector<CommitOutcome> done;
  {
    std::lock_guard<std::mutex> lock(doneLock_);
    done.swap(done_);
  }
  for (const CommitOutcome& o : done) {
    auto it = conns_.find(o.ticket);
    if (it == conns_.end()) continue;
    Conn& c = it->second;
    if (c.peerGone) {
      Close(o.ticket);
      continue;
    }
    if (o.stored) {
      Respond(o.ticket, c, TextAnswer(200, "ok"), false);
    } else {
      Respond(o.ticket, c, TextAnswer(503, "storage_failed"), false);
    }
  }
}

// Handles only due entries at the front of each queue. A connection still Reading gets a timeout
// rejection, or a silent close if idle while draining. One still Writing is closed. Committing
// waits for its verdict.
void Listener::ExpireDeadlines() {
  const Clock now = SteadyMs();
  while (!readDeadlines_.empty() && readDeadlines_.front().first <= now) {
    const std::uint64_t serial = readDeadlines_.front().second;
    readDeadlines_.pop_front();
    auto it = conns_.find(serial);
    if (it == conns_.end()) continue;
    Conn& c = it->second;
    if (c.state == State::Reading) {
      if (c.in.empty() && draining_) {
        Close(serial);
      } else {
        Reject(serial, c, Rejection::Timeout, "");
      }
    } else if (c.state == State::Writing) {
      Close(serial);
    }
  }
  while (!lingerDeadlines_.empty() && lingerDeadlines_.front().first <= now) {
    const std::uint64_t serial = lingerDeadlines_.front().second;
    lingerDeadlines_.pop_front();
    auto it = conns_.find(serial);
    if (it != conns_.end() && it->second.state == State::Lingering) Close(serial);
  }
}
