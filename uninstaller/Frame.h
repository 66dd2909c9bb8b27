#pragma once
#include <memory>

#include "GdiplusOwners.h"
#include "Win32Owners.h"
#include "ImageDialog.h"
#include "ProgressLink.h"
#include "UninstallPlan.h"
#include "UninstallWorker.h"

// The uninstall wizard: asks, then shows the worker's progress and hands the
// rest to the self-deleting batch file when the worker is done.
class CFrame : public CImageDialog {
 public:
  explicit CFrame(ThreadFactory makeThread = CreateWorkerThread) : makeThread_(makeThread) {}
  ~CFrame() override;

  LRESULT MessageHook(UINT message, WPARAM wParam, LPARAM lParam) override;
  void OnCreate(CREATESTRUCTW* create) override;
  void OnDestroy() override;
  bool OnButtonClick(CImageButton* button) override;

 private:
  void AddElements(int width, const wchar_t* title);
  bool Continue();
  void ShowProgressView();
  [[nodiscard]] bool StartUninstall();
  void ShowProgress(LPARAM percent);
  void Finish();

  ThreadFactory makeThread_;
  FontPtr titleFont_;
  CImageProgressbar* progressBar_ = nullptr;  // owned by the container
  UninstallPlan plan_;
  std::shared_ptr<ProgressLink> link_;  // set once the worker has started
  // From the continue click on: a second click, which a message box's own
  // loop still delivers, starts nothing.
  bool uninstalling_ = false;
  // Set at WM_DESTROY: a message box's loop outlives the window it was asked from.
  bool windowGone_ = false;
};
