#pragma once
#include <windows.h>

#include <cstdint>
#include <string>

#include "AppManager.h"
#include "LearnedUserName.h"
#include "Win32Owners.h"

class CFrameGame;

// The client's application on the main thread: InitInstance is the whole run
// from start-up to exit.
class gameApp : public CAppManager {
 public:
  gameApp();
  ~gameApp() override;

  bool InitInstance() override;
  // ESC and F10 of the main thread's windows reach the game frame.
  int PreTranslateMessage(MSG* msg) override;

  // Who logged in, as the page names them; the frame learns it on the
  // browser thread (see CLearnedUserName).
  void SetUserName(const std::wstring& name) { userName_.Set(name); }

  [[nodiscard]] const std::wstring& ModuleDirectory() const { return moduleDirectory_; }
  [[nodiscard]] std::wstring UserName() const { return userName_.Get(); }
  [[nodiscard]] std::string AnsiUserName() const;

 private:
  void FindModuleDirectory();

  std::wstring moduleDirectory_;
  UniqueKernelHandle mutex_;
  CLearnedUserName userName_;
  int uid_ = 0;
  int adv_ = 0;
  CFrameGame* frame_ = nullptr;
};

// The process's client application, published by its constructor.
[[nodiscard]] gameApp* ClientApp();
