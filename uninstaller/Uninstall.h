#pragma once
#include "AppManager.h"
#include "UninstallWorker.h"

// The uninstaller's application: runs the wizard modally and ends.
class CUninstall : public CAppManager {
 public:
  explicit CUninstall(ThreadFactory makeWorkerThread = CreateWorkerThread)
      : makeWorkerThread_(makeWorkerThread) {}
  bool InitInstance() override;

 private:
  ThreadFactory makeWorkerThread_;
};
