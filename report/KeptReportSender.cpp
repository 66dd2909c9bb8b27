#include "KeptReportSender.h"

#include "KeptReportFile.h"

namespace {
// One exchange with a server that never answers takes a few seconds.
constexpr DWORD kStopWaitMs = 15000;
}  // namespace

bool CKeptReportSender::Start(const std::wstring& folder, const std::string& statsUrl) {
  if (thread_) return false;
  work_ = std::make_shared<Work>();
  work_->folder = folder;
  work_->statsUrl = statsUrl;
  auto handOver = std::make_unique<std::shared_ptr<Work>>(work_);
  thread_.Reset(CreateThread(nullptr, 0, &CKeptReportSender::Run, handOver.get(), 0, nullptr));
  if (!thread_) return false;
  static_cast<void>(handOver.release());
  return true;
}

void CKeptReportSender::Stop() {
  if (!thread_) return;
  work_->stop.store(true);
  // Should an exchange hang beyond its time-outs, the thread keeps its share
  // of the work and ends with the process.
  WaitForSingleObject(thread_.Get(), kStopWaitMs);
  thread_.Reset();
}

DWORD WINAPI CKeptReportSender::Run(LPVOID handOver) {
  const std::unique_ptr<std::shared_ptr<Work>> owned(static_cast<std::shared_ptr<Work>*>(handOver));
  const Work& work = **owned;
  CKeptReports(work.folder, work.statsUrl).SendKept(&work.stop, INFINITE);
  return 0;
}
