#pragma once
// Writes reports on a thread of its own: whatever arrived while the last
// transaction ran goes into the next one, so many senders share one sync.
// Each sender is told only after its transaction has committed.
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <mutex>
#include <thread>
#include <vector>

#include "Metrics.h"
#include "SqliteStore.h"

struct CommitJob {
  std::uint64_t ticket = 0;  // the listener's connection serial
  ReportAction action = ReportAction::Install;
  StoredRow row;
};

struct CommitOutcome {
  std::uint64_t ticket = 0;
  bool stored = false;
};

class GroupCommitter {
 public:
  using DoneHandler = std::function<void(std::vector<CommitOutcome>&&)>;
  using CommittedHandler = std::function<void(std::int64_t lastRowId)>;

  GroupCommitter(SqliteStore& store, Metrics& metrics, std::size_t maxBatch, DoneHandler done,
                 CommittedHandler committed);
  ~GroupCommitter();
  GroupCommitter(const GroupCommitter&) = delete;
  GroupCommitter& operator=(const GroupCommitter&) = delete;

  void Submit(CommitJob job);
  // Commits what is queued, then ends the thread.
  void Stop();

 private:
  void Run();

  SqliteStore& store_;
  Metrics& metrics_;
  const std::size_t maxBatch_;
  DoneHandler done_;
  CommittedHandler committed_;
  std::mutex lock_;
  std::condition_variable wake_;
  std::vector<CommitJob> queue_;
  bool stopping_ = false;
  std::thread thread_;
};
