#pragma once
// The programs' lock. On Windows it is the slim reader/writer lock, which
// cannot fail: std::mutex reports a failed lock as an exception, and with it
// comes the library's whole error-reporting code. Elsewhere (the rules' unit
// tests) it is std::mutex.
#ifdef _WIN32
#include <windows.h>

class SlimLock {
 public:
  SlimLock() = default;
  SlimLock(const SlimLock&) = delete;
  SlimLock& operator=(const SlimLock&) = delete;

  void lock() { AcquireSRWLockExclusive(&lock_); }
  void unlock() { ReleaseSRWLockExclusive(&lock_); }

 private:
  SRWLOCK lock_ = SRWLOCK_INIT;
};
#else
#include <mutex>

using SlimLock = std::mutex;
#endif
