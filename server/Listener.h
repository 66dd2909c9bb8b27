#pragma once
// The HTTP side: one thread with epoll, non-blocking sockets, one request per
// connection (the programs open a connection for each report). Limits on
// connections, per-address connections, head and body sizes and the time a
// request may take to arrive protect the service from slow or greedy senders.
#include <cstdint>
#include <deque>
#include <functional>
#include <mutex>
#include <string>
#include <unordered_map>
#include <vector>

#include "GroupCommitter.h"
#include "HttpRequest.h"
#include "ListeningSocket.h"
#include "Metrics.h"
#include "ServiceConfig.h"

class Listener {
 public:
  // Called on the listener's thread for every valid report; the answer waits
  // for Complete with the same ticket.
  using ReportHandler = std::function<void(std::uint64_t ticket, Report&& report,
                                           const std::string& peer, std::string&& body)>;

  Listener(const ServiceConfig& config, Metrics& metrics, ReportHandler onReport);
  ~Listener();
  Listener(const Listener&) = delete;
  Listener& operator=(const Listener&) = delete;

  // Binds and listens; SIGTERM and SIGINT must already be blocked in every thread.
  [[nodiscard]] bool Open(std::string* error);
  [[nodiscard]] int Port() const { return port_; }
  // From any thread: the committer's verdicts.
  void Complete(std::vector<CommitOutcome>&& outcomes);
  // Serves until SIGTERM or SIGINT, then stops accepting and returns once
  // every request in flight has been answered.
  void Run();

 private:
  enum class State { Reading, Committing, Writing, Lingering };
  struct Conn {
    int fd = -1;
    std::uint32_t address = 0;
    std::string peer;
    State state = State::Reading;
    std::string in;
    bool headDone = false;
    std::size_t headLength = 0;
    RequestHead head;
    bool peerGone = false;
    std::string out;
    std::size_t outPos = 0;
    bool lingerAfter = false;
  };
  using Clock = std::int64_t;  // steady milliseconds

  void Accept();
  void OnEvent(std::uint64_t serial, std::uint32_t events);
  void Process(std::uint64_t serial, Conn& c);
  void Reject(std::uint64_t serial, Conn& c, Rejection reason, const std::string& detail);
  void Respond(std::uint64_t serial, Conn& c, std::string text, bool linger);
  void Flush(std::uint64_t serial, Conn& c);
  void Close(std::uint64_t serial);
  void DrainCompletions();
  void ExpireDeadlines();
  void Watch(std::uint64_t serial, Conn& c, std::uint32_t events);
  void StartDraining();

  const ServiceConfig& config_;
  Metrics& metrics_;
  ReportHandler onReport_;
  UniqueFd listenFd_;
  UniqueFd epollFd_;
  UniqueFd wakeFd_;
  UniqueFd signalFd_;
  int port_ = 0;
  bool draining_ = false;
  std::uint64_t nextSerial_ = 16;
  std::unordered_map<std::uint64_t, Conn> conns_;
  std::unordered_map<std::uint32_t, std::size_t> perAddress_;
  std::deque<std::pair<Clock, std::uint64_t>> readDeadlines_;
  std::deque<std::pair<Clock, std::uint64_t>> lingerDeadlines_;
  std::mutex doneLock_;
  std::vector<CommitOutcome> done_;
};
