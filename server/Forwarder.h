#pragma once
// Copies the local inbox to PostgreSQL, batch by batch, on a thread of its
// own. A row is keyed by (collector id, inbox row id), so a batch sent twice
// after a failure lands once; where to go on is read back from PostgreSQL at
// every connection, which makes catching up after an outage automatic.
#include <condition_variable>
#include <cstdint>
#include <mutex>
#include <string>
#include <thread>

#include "Metrics.h"

class Forwarder {
 public:
  Forwarder(std::string url, std::string dataDir, std::string collectorId, std::size_t batch,
            Metrics& metrics);
  ~Forwarder();
  Forwarder(const Forwarder&) = delete;
  Forwarder& operator=(const Forwarder&) = delete;

  void Notify();  // new rows are committed
  void Stop();

 private:
  void Run();

  const std::string url_;
  const std::string dataDir_;
  const std::string collectorId_;
  const std::size_t batch_;
  Metrics& metrics_;
  std::mutex lock_;
  std::condition_variable wake_;
  bool stopping_ = false;
  bool pending_ = false;
  std::thread thread_;
};
