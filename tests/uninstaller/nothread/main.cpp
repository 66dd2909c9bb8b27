// vd_uninstall whose worker thread can never be made, as when the system is
// out of threads or memory.
#include <windows.h>

#include "Uninstall.h"

namespace {

HANDLE RefuseThread(LPTHREAD_START_ROUTINE, LPVOID) {
  SetLastError(ERROR_NOT_ENOUGH_MEMORY);
  return nullptr;
}

}  // namespace

int WINAPI wWinMain(HINSTANCE, HINSTANCE, PWSTR, int) {
  CUninstall app(RefuseThread);
  app.Run();
  return 0;
}
