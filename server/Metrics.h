/*
 * Holds the service's counters, gauges and commit histogram as atomics, so the listener, committer
 * and forwarder threads can update them without a lock while Render reads them. Each recorder
 * indexes an array by its enum value.
 */
#pragma once
// Counters the operators read at GET /metrics, in Prometheus' text format.
// Written from the listener, the committer and the forwarder; lock-free.
#include <array>
#include <atomic>
#include <cstdint>
#include <string>

#include "ReportForm.h"

// What became of a dashboard log-in attempt.
enum class LoginResult { Ok, WrongPassword, Limited, NoPassword, BadOrigin, kCount };

class Metrics {
 public:
  // Each array is sized by its enum's kCount or count of actions, so every valid enum value is in
  // range.
  void DashboardLogin(LoginResult result) { ++logins_[static_cast<std::size_t>(result)]; }
  void Stored(ReportAction action) { ++stored_[static_cast<std::size_t>(action)]; }
  void Rejected(Rejection reason) { ++rejected_[static_cast<std::size_t>(reason)]; }
  void CommitTook(double seconds, std::size_t reports);
  void CommitFailed() { ++commitFailures_; }
  void ConnectionOpened() { ++open_; }
  void ConnectionClosed() { --open_; }
  void LastRowId(std::int64_t id) { lastRow_ = id; }
  void Forwarded(std::int64_t upToRow, std::size_t rows);
  void ForwardUp(bool up) { forwardUp_ = up ? 1 : 0; }
  void Forwarding(bool on) { forwarding_ = on; }

  [[nodiscard]] std::uint64_t StoredCount(ReportAction action) const {
    return stored_[static_cast<std::size_t>(action)];
  }
  [[nodiscard]] std::uint64_t RejectedCount(Rejection reason) const {
    return rejected_[static_cast<std::size_t>(reason)];
  }
  [[nodiscard]] std::string Render() const;

 private:
  // Upper bounds in seconds, ascending; the rendered +Inf bucket is added beyond them.
  static constexpr std::array<double, 10> kBuckets = {0.0005, 0.001, 0.002, 0.005, 0.01,
                                                      0.02,   0.05,  0.1,   0.5,   1.0};
  // Three slots, one for each ReportAction rendered by Render.
  std::array<std::atomic<std::uint64_t>, 3> stored_{};
  std::array<std::atomic<std::uint64_t>, static_cast<std::size_t>(Rejection::kCount)> rejected_{};
  std::array<std::atomic<std::uint64_t>, kBuckets.size()> commitBuckets_{};
  std::atomic<std::uint64_t> commits_{0};
  std::atomic<std::uint64_t> commitMicros_{0};
  std::atomic<std::uint64_t> commitReports_{0};
  std::atomic<std::uint64_t> commitFailures_{0};
  // Signed, because it is a gauge that ConnectionClosed decrements.
  std::atomic<std::int64_t> open_{0};
  // lastRow_ and forwardedRow_ give the backlog rendered as their difference.
  std::atomic<std::int64_t> lastRow_{0};
  std::atomic<std::int64_t> forwardedRow_{0};
  std::atomic<std::uint64_t> forwarded_{0};
  std::atomic<int> forwardUp_{0};
  std::atomic<bool> forwarding_{false};
  std::array<std::atomic<std::uint64_t>, static_cast<std::size_t>(LoginResult::kCount)> logins_{};
};
