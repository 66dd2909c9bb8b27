/*
 * Keeps unsent reports in one file per installation folder and sends them later. Every access
 * takes a named mutex derived from the folder, reads the whole file, applies BoundKeptReports and
 * writes the result back whole. Keep adds one report at the end; SendKept posts from the front and
 * rewrites the file after each report that goes out. A write goes to a temporary file first and is
 * then renamed onto the real one.
 */
#include "KeptReportFile.h"

#include <cwctype>
#include <vector>

#include "DeviceIdentity.h"
#include "KeptReports.h"
#include "StatsClient.h"
#include "Win32Owners.h"

namespace {

// Long enough for another process to finish one exchange with the server.
constexpr DWORD kLockWaitMs = 10000;

// A lock per folder: the name holds a hash of the folder as Windows compares
// names, without case.
std::wstring LockNameFor(const std::wstring& folder) {
  // Each character, lowercased, is xored into the hash, which is then multiplied modulo 2^32, so
  // "C:\App" and "c:\app" share one lock.
  std::uint32_t hash = 2166136261u;
  for (wchar_t c : folder) {
    hash = (hash ^ static_cast<std::uint32_t>(std::towlower(c))) * 16777619u;
  }
  wchar_t name[40] = {};
  // The prefix, eight hex digits and the terminator fit easily within the 40 characters.
  wsprintfW(name, L"vd_kept_reports_%08X", hash);
  return name;
}

class FileLock {
 public:
  // CreateMutexW opens the mutex when another process already made it; it is created unowned, so
  // ownership comes only from the wait below.
  explicit FileLock(const std::wstring& name) : mutex_(CreateMutexW(nullptr, FALSE, name.c_str())) {
    if (!mutex_) return;
    // An abandoned lock (a process ended while holding it) is ours now; the
    // file it left is whole.
    const DWORD wait = WaitForSingleObject(mutex_.Get(), kLockWaitMs);
    // A time-out or failed wait leaves held_ false, and the callers then leave the file alone.
    held_ = wait == WAIT_OBJECT_0 || wait == WAIT_ABANDONED;
  }
  ~FileLock() {
    if (held_) ReleaseMutex(mutex_.Get());
  }
  FileLock(const FileLock&) = delete;
  FileLock& operator=(const FileLock&) = delete;
  [[nodiscard]] bool Held() const { return held_; }

 private:
  UniqueKernelHandle mutex_;
  bool held_ = false;
};

struct FileContent {
  std::vector<KeptReport> reports;
  bool needsRewrite = false;
};

FileContent ReadReports(const std::wstring& path) {
  FileContent content;
  UniqueFile file(CreateFileW(path.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING,
                              FILE_ATTRIBUTE_NORMAL, nullptr));
  if (!file) {
    // A missing file simply means no reports; any other failure to open it asks for a rewrite with
    // an empty list.
    content.needsRewrite = GetLastError() != ERROR_FILE_NOT_FOUND;
    return content;
  }
  LARGE_INTEGER size = {};
  if (!GetFileSizeEx(file.Get(), &size) || size.QuadPart < 0 ||
      static_cast<unsigned long long>(size.QuadPart) > kKeptFileLimit) {
    content.needsRewrite = true;
    return content;
  }
  std::string bytes(static_cast<std::size_t>(size.QuadPart), '\0');
  DWORD read = 0;
  // An empty file skips ReadFile; its content then lacks the header and is marked for rewrite.
  if (!bytes.empty() &&
      (!ReadFile(file.Get(), bytes.data(), static_cast<DWORD>(bytes.size()), &read, nullptr) ||
       read != bytes.size())) {
    content.needsRewrite = true;
    return content;
  }
  ParsedKeptReports parsed = ParseKeptReports(bytes);
  content.reports = std::move(parsed.reports);
  content.needsRewrite = !parsed.wellFormed;
  return content;
}

// Replaces the file whole; no reports, no file.
void WriteReports(const std::wstring& folder, const std::wstring& path,
                  const std::vector<KeptReport>& reports) {
  if (reports.empty()) {
    // Deleting a file that is already missing fails quietly, which is harmless here.
    DeleteFileW(path.c_str());
    return;
  }
  // Writing beside the real file and renaming it over that file leaves readers either the old
  // content or the new.
  const std::wstring fresh = folder + L"\\" + kKeptReportsNewFileName;
  const std::string bytes = FormatKeptReports(reports);
  bool written = false;
  {
    UniqueFile file(CreateFileW(fresh.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS,
                                FILE_ATTRIBUTE_NORMAL, nullptr));
    DWORD done = 0;
    written =
        file &&
        WriteFile(file.Get(), bytes.data(), static_cast<DWORD>(bytes.size()), &done, nullptr) &&
        done == bytes.size();
  }
  if (!written || !MoveFileExW(fresh.c_str(), path.c_str(), MOVEFILE_REPLACE_EXISTING)) {
    // On any failure the partial file goes and the old one stays as it was.
    DeleteFileW(fresh.c_str());
  }
}

}  // namespace

// path_ and lockName_ are built from folder_, which is declared, and so initialized, before them.
CKeptReports::CKeptReports(std::wstring folder, std::string statsUrl)
    : folder_(std::move(folder)),
      path_(folder_ + L"\\" + kKeptReportsFileName),
      lockName_(LockNameFor(folder_)),
      statsUrl_(std::move(statsUrl)) {}

bool CKeptReports::SendOrKeep(const std::string& body) const {
  // Any result other than kNotSent counts as delivered and is never kept.
  if (PostReport(body, statsUrl_.c_str()) != kNotSent) return true;
  Keep(body);
  return false;
}

void CKeptReports::Keep(const std::string& body) const {
  // An empty folder or an oversized body is dropped without a trace, as is a report whose lock
  // wait times out.
  if (folder_.empty() || body.size() > kKeptBodyLimit) return;
  const FileLock lock(lockName_);
  if (!lock.Held()) return;
  FileContent content = ReadReports(path_);
  // Appended last as the newest, so the bounding that follows drops the oldest first when there
  // are more than 64.
  content.reports.push_back({GetUnixTime(), body});
  WriteReports(folder_, path_, BoundKeptReports(std::move(content.reports), GetUnixTime()));
}

void CKeptReports::SendKept(const std::atomic<bool>* stop, DWORD budgetMs) const {
  if (folder_.empty()) return;
  // The clock starts before the lock wait, so up to ten seconds of waiting count against the
  // budget.
  const ULONGLONG start = GetTickCount64();
  const FileLock lock(lockName_);
  if (!lock.Held()) return;
  FileContent content = ReadReports(path_);
  const std::size_t read = content.reports.size();
  std::vector<KeptReport> reports = BoundKeptReports(std::move(content.reports), GetUnixTime());
  // The file needs writing even if nothing is sent when it was faulty or the bounds dropped
  // reports.
  bool dirty = content.needsRewrite || reports.size() != read;
  while (!reports.empty()) {
    if (stop && stop->load()) break;
    if (GetTickCount64() - start >= budgetMs) break;
    if (PostReport(reports.front().body, statsUrl_.c_str()) == kNotSent) break;
    reports.erase(reports.begin());
    // Written at once: a process ended now does not send this one again.
    WriteReports(folder_, path_, reports);
    // Each write leaves the file matching reports, so nothing is left to write unless more
    // changes.
    dirty = false;
  }
  if (dirty) WriteReports(folder_, path_, reports);
}
