/*
 * A lock-guarded first-in-first-out list with a ready flag. Push and MarkReady read the flag under
 * the same lock as the list, so each command is announced exactly once, either by its pusher or by
 * MarkReady.
 */
#include "CommandQueue.h"

bool CommandQueue::Push(const HtmlCommand& command) {
  std::lock_guard<SlimLock> guard(lock_);
  items_.push_back(command);
  return ready_;
}

std::optional<HtmlCommand> CommandQueue::PopFront() {
  std::lock_guard<SlimLock> guard(lock_);
  if (items_.empty()) return std::nullopt;
  HtmlCommand front = std::move(items_.front());
  items_.pop_front();
  return front;
}

std::size_t CommandQueue::Count() const {
  std::lock_guard<SlimLock> guard(lock_);
  return items_.size();
}

std::size_t CommandQueue::MarkReady() {
  std::lock_guard<SlimLock> guard(lock_);
  // Calls after the first return 0, because later pushes announce themselves.
  if (ready_) return 0;
  ready_ = true;
  return items_.size();
}
