/*
 * Cleans a new name before the lock is taken and swaps it in under the lock, so a reader never
 * sees a half-written name.
 */
#include "LearnedUserName.h"

#include <mutex>

#include "LoginRules.h"

void CLearnedUserName::Set(const std::wstring& name) {
  std::wstring kept = LearnedUserName(name);
  std::lock_guard<SlimLock> guard(lock_);
  name_.swap(kept);
}

std::wstring CLearnedUserName::Get() const {
  std::lock_guard<SlimLock> guard(lock_);
  return name_;
}
