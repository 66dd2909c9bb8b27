#pragma once
#include <winsock2.h>
#include <windows.h>

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "ClientProcess.h"
#include "ProcessWindows.h"
#include "StandinSupport.h"
#include "StatsServer.h"
#include "WinTestSupport.h"

namespace gametest {

inline constexpr int kWaitMs = 20000;
inline constexpr UINT kFrameCommand = 2277;
inline constexpr UINT kTrayCallback = 5556;

// The landing page (any query), a login page and the page naming the user.
inline constexpr char kLoginScript[] =
    "page http://127.0.0.1:18080/wd/index.html*\n"
    "  title Landing\n"
    "  wait 300\n"
    "  navigate http://127.0.0.1:18080/play?act=gamelogin&server_id=27&x=1\n"
    "page http://127.0.0.1:18080/play*\n"
    "  title Game\n"
    "  wait 300\n"
    "  navigate http://127.0.0.1:18080/xf.html\n"
    "page http://127.0.0.1:18080/xf.html\n"
    "  title Player\n"
    "  element login_user text abcd1234\n";

inline constexpr char kLandingOnlyScript[] =
    "page http://127.0.0.1:18080/wd/index.html*\n"
    "  title Landing\n";

inline std::wstring ReadIni(const std::wstring& folder, const wchar_t* section,
                            const wchar_t* key) {
  wchar_t value[256] = {};
  GetPrivateProfileStringW(section, key, L"<missing>", value, 256,
                           (folder + L"\\Config.ini").c_str());
  return value;
}

inline HWND FindClientWindow(DWORD pid, const wchar_t* className, bool visibleOnly) {
  return testsupport::FindProcessWindow(pid, className, visibleOnly);
}

inline RECT WindowRectOf(HWND hwnd) {
  RECT r = {};
  GetWindowRect(hwnd, &r);
  return r;
}

// A click at client coordinates, as the window's own queue receives it.
inline void ClickAt(HWND hwnd, int x, int y) {
  const LPARAM at = MAKELPARAM(x, y);
  PostMessageW(hwnd, WM_MOUSEMOVE, 0, at);
  testsupport::PumpFor(50);
  PostMessageW(hwnd, WM_LBUTTONDOWN, MK_LBUTTON, at);
  testsupport::PumpFor(50);
  PostMessageW(hwnd, WM_LBUTTONUP, 0, at);
  testsupport::PumpFor(100);
}

// Under load Wine can let real pointer motion in between posted mouse
// messages, which moves the hover off the button; click again then.
inline bool ClickUntilClosed(HWND box, int x, int y) {
  for (int attempt = 0; attempt < 3; ++attempt) {
    ClickAt(box, x, y);
    if (testsupport::PumpUntil([&] { return !IsWindow(box); }, 3000)) return true;
  }
  return false;
}

inline bool WaitForExit(ClientProcess& client, int ms) {
  return testsupport::PumpUntil([&] { return client.ExitCode() != STILL_ACTIVE; }, ms);
}

// One run of the real client against the loopback statistics server and the
// scripted stand-in browser.
class GameFrameTest : public ::testing::Test {
 protected:
  void SetUp() override {
    testsupport::StatsServer::Options options;
    options.port = testsupport::ConfiguredStatsPort();
    ASSERT_TRUE(stats_.Start(options)) << "statistics server on port " << options.port;
  }

  // Starts the client with a script and waits for the login panel to show.
  void Start(const wchar_t* name, const char* script) {
    // The old session's end clears the variables the new one sets.
    standin_.reset();
    standin_ = std::make_unique<testsupport::StandinSession>(name, script);
    folder_ = PrepareClientFolder(name);
    ASSERT_TRUE(client_->Start(ClientExeIn(folder_), folder_));
    frame_ = client_->WaitForFrame(kWaitMs);
    ASSERT_NE(frame_, nullptr);
    ASSERT_TRUE(testsupport::PumpUntil([&] { return IsWindowVisible(frame_) != FALSE; }, kWaitMs))
        << "the login panel never showed";
    launcher_ = FindClientWindow(client_->ProcessId(), L"korvan_back", false);
    ASSERT_NE(launcher_, nullptr);
  }

  void WaitForGameMode() {
    ASSERT_TRUE(testsupport::PumpUntil([&] { return IsZoomed(frame_) != FALSE; }, kWaitMs))
        << "the frame never went to game mode";
    testsupport::PumpFor(700);
  }

  HWND WaitForConfirmation() {
    HWND box = nullptr;
    testsupport::PumpUntil([&] {
      return (box = FindClientWindow(client_->ProcessId(), L"korvanbrasko", true)) != nullptr;
    }, kWaitMs);
    // Its picture is rendered as its creation completes.
    testsupport::PumpFor(500);
    return box;
  }

  // The client's first visible top-level window of a class, once there is one.
  HWND WaitForVisible(const wchar_t* className) {
    HWND found = nullptr;
    testsupport::PumpUntil([&] {
      return (found = FindClientWindow(client_->ProcessId(), className, true)) != nullptr;
    }, kWaitMs);
    return found;
  }

  testsupport::StatsServer stats_;
  std::unique_ptr<testsupport::StandinSession> standin_;
  std::unique_ptr<ClientProcess> client_ = std::make_unique<ClientProcess>();
  std::wstring folder_;
  HWND frame_ = nullptr;
  HWND launcher_ = nullptr;
};

}  // namespace gametest
