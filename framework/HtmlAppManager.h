#pragma once
#include <functional>
#include <vector>

#include "AppManager.h"
#include "HtmlCommandTarget.h"
#include "CommandQueue.h"
#include "Win32Owners.h"

// The browser thread's application: pumps from the start and executes the
// commands other threads queue for it, one per notification.
class CHtmlAppManager : public CAppManager {
 public:
  CHtmlAppManager();
  ~CHtmlAppManager() override;

  bool InitInstance() override;
  int PreTranslateMessage(MSG* msg) override;

  // Any thread. Commands queued before the thread is ready run once it is.
  BOOL PostCommand(const HtmlCommand& command);
  void ExecuteOneCommand();
  [[nodiscard]] std::size_t CommandCount() const { return queue_.Count(); }
  // Navigate and set-silent commands that came before their control's
  // browser; they run when a create command makes it, and are dropped when
  // it fails. Browser thread only.
  [[nodiscard]] std::size_t ParkedCount() const { return parked_.size(); }

  // Signalled once the thread's queue exists and queued commands are announced.
  [[nodiscard]] HANDLE ReadyEvent() const { return ready_.Get(); }
  // Runs on the browser thread when its loop has ended: the place to release
  // COM objects that belong to this thread. Call from the browser thread.
  void AtLoopEnd(std::function<void()> action);

 private:
  void Announce();
  // A command that needs the control's browser: now, later or never.
  void RunWithBrowser(const HtmlCommand& command);
  void RunNow(const HtmlCommand& command);
  // After a create command: run the parked commands of the control, or drop
  // them (and any later ones) when it has no browser.
  void SettleCreation(CHtmlCommandTarget* target);

  CommandQueue queue_;
  std::vector<HtmlCommand> parked_;
  std::vector<std::uintptr_t> failedControls_;
  UniqueKernelHandle ready_;
  std::vector<std::function<void()>> atLoopEnd_;
};

// The process's browser-thread application, published by its constructor.
[[nodiscard]] CHtmlAppManager* HtmlApp();
