/*
 * Posts frame commands to the wizard's window under a lock, so that Detach and a post never
 * overlap and nothing is posted once the handle is cleared.
 */
#include "ProgressLink.h"

#include <mutex>

#include "UninstallNames.h"

ProgressLink::ProgressLink(HWND wizard) : wizard_(wizard) {}

bool ProgressLink::Show(int percent) { return Post(uninstall::kUninstallProgress, percent); }

bool ProgressLink::Finish() { return Post(uninstall::kUninstallFinished, 0); }

void ProgressLink::Detach() {
  std::lock_guard<SlimLock> hold(lock_);
  wizard_ = nullptr;
}

bool ProgressLink::Post(WPARAM command, LPARAM value) {
  std::lock_guard<SlimLock> hold(lock_);
  // False both when detached and when PostMessageW fails.
  return wizard_ && PostMessageW(wizard_, uninstall::kFrameCommandMessage, command, value);
}
