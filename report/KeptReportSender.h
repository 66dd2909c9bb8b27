#pragma once
#include <windows.h>

#include <atomic>
#include <memory>
#include <string>

#include "Win32Owners.h"

// Sends a folder's kept reports on a thread of its own, so that no window
// waits for the server. Stop (or the destructor) asks it to end after the
// exchange under way and waits for it.
class CKeptReportSender {
 public:
  CKeptReportSender() = default;
  ~CKeptReportSender() { Stop(); }
  CKeptReportSender(const CKeptReportSender&) = delete;
  CKeptReportSender& operator=(const CKeptReportSender&) = delete;

  // False when the thread could not start; the reports then wait for the exit.
  bool Start(const std::wstring& folder, const std::string& statsUrl);
  void Stop();

 private:
  // Shared with the thread, which may outlive a Stop that gave up waiting.
  struct Work {
    std::wstring folder;
    std::string statsUrl;
    std::atomic<bool> stop{false};
  };
  static DWORD WINAPI Run(LPVOID work);

  std::shared_ptr<Work> work_;
  UniqueKernelHandle thread_;
};
