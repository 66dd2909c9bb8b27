#pragma once
// The operator's dashboard on a listener of its own, apart from the report
// port, so that a slow page never delays a report. A thread per connection
// (at most kMaxConnections), one request each, a read-only database
// connection per request.
#include <atomic>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <string>
#include <thread>

#include "DashboardAuth.h"
#include "DashboardCache.h"
#include "DashboardHttp.h"
#include "ListeningSocket.h"
#include "Metrics.h"
#include "ServiceConfig.h"

class DashboardServer {
 public:
  DashboardServer(const ServiceConfig& config, Metrics& metrics);
  ~DashboardServer();
  DashboardServer(const DashboardServer&) = delete;
  DashboardServer& operator=(const DashboardServer&) = delete;

  // Listens, and opens the cache beside the (existing) report database.
  [[nodiscard]] bool Open(std::string* error);
  [[nodiscard]] int Port() const { return port_; }
  void Start();
  // Stops accepting and waits for the requests in flight.
  void Stop();

  static constexpr int kMaxConnections = 32;

 private:
  void AcceptLoop();
  void Serve(int fd, const std::string& peer);
  HttpAnswer Handle(const std::string& method, const std::string& target, const std::string& head,
                    const std::string& body, const std::string& peer);
  HttpAnswer LogIn(const std::string& head, const std::string& body, const std::string& peer);
  HttpAnswer ShowView(const std::string& path, const std::string& query);
  std::string Meta(const char* key);

  const ServiceConfig& config_;
  Metrics& metrics_;
  const std::string databasePath_;
  const std::string cachePath_;
  std::unique_ptr<DashboardCache> cache_;
  std::thread warmer_;  // brings the cache up to date at start
  SessionStore sessions_;
  LoginLimiter limiter_;
  std::mutex hashing_;  // one Argon2 check at a time: each takes 64 MiB
  UniqueFd listenFd_;
  int port_ = 0;
  std::atomic<bool> stopping_{false};
  std::thread acceptor_;
  std::mutex activeLock_;
  std::condition_variable idle_;
  int active_ = 0;
};
