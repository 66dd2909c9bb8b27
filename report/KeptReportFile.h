#pragma once
#include <windows.h>

#include <atomic>
#include <string>

#include "KeptReports.h"

// The reports of one installation folder that could not be sent, to be sent
// later. A report that reached the server counts as delivered whatever the
// answer, so none is sent twice. Every use of the file holds a lock shared
// by all processes (a second client, the uninstaller), and the file is
// replaced whole, so a process ended in the middle leaves the old file or
// the new one.
class CKeptReports {
 public:
  CKeptReports(std::wstring folder, std::string statsUrl);

  // Posts body; keeps it when it did not go out. True when it went out.
  bool SendOrKeep(const std::string& body) const;

  // Sends the kept reports, oldest first, each dropped from the file once it
  // went out. Stops at the first that does not go out (the server is out of
  // reach; the rest stay for later), when *stop is set, or once budgetMs have
  // passed. A corrupt, huge or unreadable file is replaced by what could be
  // read of it.
  void SendKept(const std::atomic<bool>* stop, DWORD budgetMs) const;

 private:
  void Keep(const std::string& body) const;

  std::wstring folder_;
  std::wstring path_;
  std::wstring lockName_;
  std::string statsUrl_;
};
