#pragma once
// A test fixture that runs the real client against the loopback statistics
// server and the scripted stand-in browser, one run at a time.
#include <winsock2.h>

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "ClientDriver.h"
#include "ClientProcess.h"
#include "ProcessWindows.h"
#include "ScopedRegistryString.h"
#include "StandinSupport.h"
#include "StatsServer.h"
#include "WinTestSupport.h"

namespace gametest {

inline constexpr int kWaitMs = 20000;

inline HWND FindClientWindow(DWORD pid, const wchar_t* className, bool visibleOnly) {
  return testsupport::FindProcessWindow(pid, className, visibleOnly);
}

inline RECT WindowRectOf(HWND hwnd) {
  RECT r = {};
  GetWindowRect(hwnd, &r);
  return r;
}

struct ChildSearch {
  const wchar_t* className;
  HWND found;
};

inline BOOL CALLBACK MatchChildClass(HWND hwnd, LPARAM param) {
  auto* s = reinterpret_cast<ChildSearch*>(param);
  wchar_t name[64] = {};
  GetClassNameW(hwnd, name, 64);
  if (wcscmp(name, s->className) != 0) return TRUE;
  s->found = hwnd;
  return FALSE;
}

// The first child window of a class, at any depth.
inline HWND FindChild(HWND parent, const wchar_t* className) {
  ChildSearch search{className, nullptr};
  EnumChildWindows(parent, &MatchChildClass, reinterpret_cast<LPARAM>(&search));
  return search.found;
}

inline bool WaitForExit(ClientProcess& client, int ms) {
  return testsupport::PumpUntil([&] { return client.ExitCode() != STILL_ACTIVE; }, ms);
}

class GameSessionTest : public ::testing::Test {
 protected:
  void SetUp() override {
    testsupport::StatsServer::Options options;
    options.port = testsupport::ConfiguredStatsPort();
    ASSERT_TRUE(stats_.Start(options)) << "statistics server on port " << options.port;
  }

  // Starts the client with a script and waits for the login panel to show.
  void Start(const wchar_t* name, const std::string& script) {
    ASSERT_NO_FATAL_FAILURE(Launch(name, script));
    ASSERT_TRUE(testsupport::PumpUntil([&] { return IsWindowVisible(frame_) != FALSE; }, kWaitMs))
        << "the login panel never showed";
  }

  // Starts the client with a script and waits for its frame window and the
  // launcher picture; the panel shows only once a page has loaded.
  void Launch(const wchar_t* name, const std::string& script) {
    // The old session's end clears the variables the new one sets.
    standin_.reset();
    standin_ = std::make_unique<testsupport::StandinSession>(name, script);
    folder_ = PrepareClientFolder(name);
    ASSERT_TRUE(client_->Start(ClientExeIn(folder_), folder_));
    frame_ = client_->WaitForFrame(kWaitMs);
    ASSERT_NE(frame_, nullptr);
    launcher_ = FindClientWindow(client_->ProcessId(), L"korvan_back", false);
    ASSERT_NE(launcher_, nullptr);
    ASSERT_TRUE(
        testsupport::PumpUntil([&] { return IsWindowVisible(launcher_) != FALSE; }, kWaitMs))
        << "the launcher never showed";
  }

  // The close reports the statistics server received.
  int CloseReports() {
    int closes = 0;
    for (const auto& r : stats_.Requests()) {
      const std::string* action = r.Field("action");
      if (action && *action == "close") ++closes;
    }
    return closes;
  }

  // The launcher's close button (id 1002) and the confirmation's yes.
  void CloseThroughTheLauncher() {
    ClickAt(launcher_, 1084, 94);
    HWND box = WaitForConfirmation();
    ASSERT_NE(box, nullptr) << "the launcher's close button asked nothing";
    ASSERT_TRUE(ClickUntilClosed(box, 84, 117));
  }

  void WaitForGameMode() {
    ASSERT_TRUE(testsupport::PumpUntil([&] { return IsZoomed(frame_) != FALSE; }, kWaitMs))
        << "the frame never went to game mode";
    testsupport::PumpFor(700);
  }

  HWND WaitForConfirmation() {
    HWND box = nullptr;
    testsupport::PumpUntil(
        [&] {
          return (box = FindClientWindow(client_->ProcessId(), L"korvanbrasko", true)) != nullptr;
        },
        kWaitMs);
    // Its picture is rendered as its creation completes.
    testsupport::PumpFor(500);
    return box;
  }

  // The client's first visible top-level window of a class, once there is one.
  HWND WaitForVisible(const wchar_t* className) {
    HWND found = nullptr;
    testsupport::PumpUntil(
        [&] {
          return (found = FindClientWindow(client_->ProcessId(), className, true)) != nullptr;
        },
        kWaitMs);
    return found;
  }

  // The caption's tool button stands 100 pixels from the right edge, 25 wide.
  HWND OpenToolMenu() {
    const RECT r = WindowRectOf(frame_);
    ClickAt(frame_, r.right - r.left - 100 - 12, 11);
    return WaitForVisible(L"korvan_menu");
  }

  void ChooseToolRow(int row) {
    HWND menu = OpenToolMenu();
    ASSERT_NE(menu, nullptr);
    ClickAt(menu, 40, row * 24 + 12);
    // Hidden at once, destroyed by a posted close: the next menu needs a new window.
    ASSERT_TRUE(testsupport::PumpUntil([&] { return !IsWindow(menu); }, kWaitMs));
  }

  testsupport::ScopedUnmanagedWindows unmanaged_{L"vd.exe"};
  testsupport::StatsServer stats_;
  std::unique_ptr<testsupport::StandinSession> standin_;
  std::unique_ptr<ClientProcess> client_ = std::make_unique<ClientProcess>();
  std::wstring folder_;
  HWND frame_ = nullptr;
  HWND launcher_ = nullptr;
};

}  // namespace gametest
