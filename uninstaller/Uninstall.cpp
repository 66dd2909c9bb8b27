/*
 * Runs the wizard frame modally with the worker-thread factory. The frame's minimum tracking size
 * is set to the wizard's client size only when the screen is at least that large.
 */
#include "Uninstall.h"

#include "ComApartment.h"
#include "Frame.h"
#include "WizardLayout.h"

bool CUninstall::InitInstance() {
  const ScopedComApartment com;  // the batch file is started through the shell
  CFrame frame(makeWorkerThread_);
  if (GetSystemMetrics(SM_CXSCREEN) >= wizard::kClientWidth &&
      GetSystemMetrics(SM_CYSCREEN) >= wizard::kClientHeight) {
    frame.minTrackWidth = wizard::kClientWidth;
    frame.minTrackHeight = wizard::kClientHeight;
  }
  static_cast<void>(frame.ShowModal());
  return true;
}
