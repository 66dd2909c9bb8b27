#pragma once
#include <string>

#include "SlimLock.h"

// The user name the game's pages show. The browser thread's login detection
// sets it; the main thread (links, the close report, Config.ini) reads it, so
// it lives under its lock and readers get copies.
class CLearnedUserName {
 public:
  // Kept without control characters and cut to 63 UTF-16 units.
  void Set(const std::wstring& name);
  [[nodiscard]] std::wstring Get() const;

 private:
  mutable SlimLock lock_;
  std::wstring name_;
};
