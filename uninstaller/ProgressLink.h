#pragma once
#include <windows.h>

#include "SlimLock.h"

// The worker's only way to the wizard: frame commands posted to its window,
// which its own thread then handles. The wizard detaches as its window starts
// to go; after that nothing more is posted, not even to a reused handle.
class ProgressLink {
 public:
  explicit ProgressLink(HWND wizard);

  // Posts the percentage for the wizard to show; false once detached.
  bool Show(int percent);
  // Posts the finish message; false once detached.
  bool Finish();
  void Detach();

 private:
  bool Post(WPARAM command, LPARAM value);

  SlimLock lock_;
  HWND wizard_;
};
