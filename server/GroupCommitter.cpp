/*
 * Runs one writer thread that drains jobs queued by Submit into SqliteStore transactions of at
 * most maxBatch_ rows. Each pass takes jobs out under lock_ and inserts their rows outside the
 * lock, then updates metrics. On success it calls committed_ with the last row id. It then reports
 * one outcome per ticket through done_, whether stored or not. Stop sets stopping_, and the thread
 * still empties the queue before it returns.
 */
#include "GroupCommitter.h"

#include <chrono>

#include "Log.h"

GroupCommitter::GroupCommitter(SqliteStore& store, Metrics& metrics, std::size_t maxBatch,
                               DoneHandler done, CommittedHandler committed)
    : store_(store),
      metrics_(metrics),
      maxBatch_(maxBatch),
      done_(std::move(done)),
      committed_(std::move(committed)),
      thread_([this] { Run(); }) {}

GroupCommitter::~GroupCommitter() { Stop(); }

void GroupCommitter::Submit(CommitJob job) {
  {
    std::lock_guard<std::mutex> lock(lock_);
    queue_.push_back(std::move(job));
  }
  wake_.notify_one();
}

void GroupCommitter::Stop() {
  {
    std::lock_guard<std::mutex> lock(lock_);
    stopping_ = true;
  }
  wake_.notify_one();
  if (thread_.joinable()) thread_.join();
}

void GroupCommitter::Run() {
  std::vector<CommitJob> batch;
  std::vector<StoredRow*> rows;
  std::vector<CommitOutcome> outcomes;
  while (true) {
    {
      std::unique_lock<std::mutex> lock(lock_);
      wake_.wait(lock, [this] { return stopping_ || !queue_.empty(); });
      // The loop ends only when stopping with an empty queue, so jobs queued before Stop are still
      // written.
      if (queue_.empty()) return;
      // Takes the whole queue when it fits, otherwise the oldest maxBatch_ jobs in order; for
      // example, with a maxBatch_ of 100, 250 queued jobs go in passes of 100, 100 and 50.
      if (queue_.size() <= maxBatch_) {
        batch.swap(queue_);
      } else {
        batch.assign(
            std::make_move_iterator(queue_.begin()),
            std::make_move_iterator(queue_.begin() + static_cast<std::ptrdiff_t>(maxBatch_)));
        queue_.erase(queue_.begin(), queue_.begin() + static_cast<std::ptrdiff_t>(maxBatch_));
      }
    }
    rows.clear();
    // These pointers stay valid because batch is not touched until InsertBatch returns.
    for (CommitJob& job : batch) rows.push_back(&job.row);
    const auto start = std::chrono::steady_clock::now();
    std::string error;
    const bool stored = store_.InsertBatch(rows, &error);
    const std::chrono::duration<double> took = std::chrono::steady_clock::now() - start;
    if (stored) {
      metrics_.CommitTook(took.count(), batch.size());
      for (const CommitJob& job : batch) metrics_.Stored(job.action);
      committed_(batch.back().row.id);
    } else {
      metrics_.CommitFailed();
      LogLine("commit_failed")
          .Add("reports", static_cast<long long>(batch.size()))
          .Add("error", error);
    }
    outcomes.clear();
    for (const CommitJob& job : batch) outcomes.push_back({job.ticket, stored});
    done_(std::move(outcomes));
    // Resets the moved-from vector so the next pass starts from a known empty state.
    outcomes = {};
    batch.clear();
  }
}
