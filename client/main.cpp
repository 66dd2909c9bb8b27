#include <windows.h>
#include <ole2.h>

#include "FrameBack.h"
#include "GameApp.h"
#include "SkinPreload.h"

int WINAPI wWinMain(HINSTANCE, HINSTANCE, PWSTR, int) {
  // The launcher's pictures decode while OLE and the settings are prepared.
  const CSkinPreload preload(LauncherPictureIds());
  if (OleInitialize(nullptr) != S_OK) return 0;
  {
    gameApp app;
    app.Run();
  }
  OleUninitialize();
  return 0;
}
