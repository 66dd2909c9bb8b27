#pragma once
#include <windows.h>

#include <cstdint>
#include <string>

#include "AppManager.h"
#include "SlimLock.h"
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

  // Called on the browser thread when the page names who logged in; kept
  // without control characters and cut to 63 UTF-16 units. Read on the main
  // thread: the name lives here, under its lock, and readers get copies.
  void SetUserName(const std::wstring& name);

  [[nodiscard]] const std::wstring& ModuleDirectory() const { return moduleDirectory_; }
  [[nodiscard]] const std::wstring& LandingUrl() const { return landingUrl_; }
  [[nodiscard]] std::wstring UserName() const;
  [[nodiscard]] std::string AnsiUserName() const;

 private:
  void FindModuleDirectory();

  std::wstring moduleDirectory_;
  std::wstring landingUrl_;
  UniqueKernelHandle mutex_;
  mutable SlimLock userNameLock_;
  std::wstring userName_;
  int uid_ = 0;
  int adv_ = 0;
  CFrameGame* frame_ = nullptr;
};

// The process's client application, published by its constructor.
[[nodiscard]] gameApp* ClientApp();
