#include <winsock2.h>

#include <gtest/gtest.h>
#include <shellapi.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <ctime>
#include <memory>
#include <string>
#include <vector>

#include "ProcessWindows.h"
#include "ClientDriver.h"
#include "ClientProcess.h"
#include "FrameGame.h"
#include "GameSession.h"
#include "LoginScripts.h"
#include "RealPointer.h"
#include "ScreenPixels.h"
#include "StandinSupport.h"
#include "StatsServer.h"
#include "UrlRecorder.h"
#include "WinTestSupport.h"
#include "vd_config.h"

namespace {

using gametest::ClickAt;
using gametest::ClickUntilClosed;
using gametest::FindClientWindow;
using gametest::kLandingOnlyScript;
using gametest::kLoginScript;
using gametest::kWaitMs;
using gametest::PressKeysAt;
using gametest::ReadIni;
using gametest::UrlRecorder;
using gametest::WaitForExit;
using gametest::WindowRectOf;

class GameFrameTest : public gametest::GameSessionTest {};

TEST_F(GameFrameTest, TheLoginPanelSitsOnTheCentredLauncherAndFollowsIt) {
  ASSERT_NO_FATAL_FAILURE(Start(L"launcher", kLandingOnlyScript));
  RECT work = {};
  SystemParametersInfoW(SPI_GETWORKAREA, 0, &work, 0);
  const RECT launcher = WindowRectOf(launcher_);
  EXPECT_EQ(launcher.right - launcher.left, 1207);
  EXPECT_EQ(launcher.bottom - launcher.top, 670);
  EXPECT_EQ(launcher.left, (work.right - work.left - 1207) / 2);
  EXPECT_EQ(launcher.top, (work.bottom - work.top - 670) / 2);
  const RECT panel = WindowRectOf(frame_);
  EXPECT_EQ(panel.right - panel.left, 563);
  EXPECT_EQ(panel.bottom - panel.top, 378);
  EXPECT_EQ(panel.left, launcher.left + 547);
  EXPECT_EQ(panel.top, launcher.top + 177);
  wchar_t title[32] = {};
  GetWindowTextW(frame_, title, 32);
  EXPECT_STREQ(title, L"Valdris3");
  testsupport::SaveScreenShot(L"game_launcher");

  MoveWindow(launcher_, 40, 30, 1207, 670, TRUE);
  ASSERT_TRUE(testsupport::PumpUntil([&] { return WindowRectOf(frame_).left == 40 + 547; }, 3000));
  EXPECT_EQ(WindowRectOf(frame_).top, 30 + 177);
  testsupport::SaveScreenShot(L"game_login_panel");

  // The launcher's own close button asks; "no" keeps everything.
  ClickAt(launcher_, 1084, 94);
  HWND box = WaitForConfirmation();
  ASSERT_NE(box, nullptr);
  ASSERT_TRUE(ClickUntilClosed(box, 212, 117));
  EXPECT_TRUE(IsWindowVisible(frame_));
  ASSERT_TRUE(client_->CloseAndWait(kWaitMs));
}

TEST_F(GameFrameTest, ALoginSwitchesToGameModeAndTheConfirmedCloseReportsTheUser) {
  ASSERT_NO_FATAL_FAILURE(Start(L"login", kLoginScript));
  ASSERT_NO_FATAL_FAILURE(WaitForGameMode());
  RECT work = {};
  SystemParametersInfoW(SPI_GETWORKAREA, 0, &work, 0);
  const RECT frame = WindowRectOf(frame_);
  EXPECT_EQ(frame.right - frame.left, work.right - work.left);
  EXPECT_EQ(frame.bottom - frame.top, work.bottom - work.top);
  // The caption draws the page title in white right of the game icon, also
  // where neither its face nor GDI+'s generic family is installed.
  const RECT title = {frame.left + 22, frame.top + 4, frame.left + 222, frame.top + 24};
  EXPECT_TRUE(testsupport::PumpUntil(
      [&] { return testsupport::CountNearWhite(testsupport::CaptureScreen(title)) > 10; }, 5000))
      << "no page title in the caption";

  // The close button stands 1 pixel from the right edge: no leaves everything.
  const int width = frame.right - frame.left;
  ClickAt(frame_, width - 13, 12);
  HWND box = WaitForConfirmation();
  ASSERT_NE(box, nullptr);
  const RECT boxRect = WindowRectOf(box);
  EXPECT_EQ(boxRect.right - boxRect.left, 295);
  EXPECT_EQ(boxRect.bottom - boxRect.top, 190);
  EXPECT_EQ(boxRect.left, (GetSystemMetrics(SM_CXSCREEN) - 295) / 2);
  EXPECT_EQ(boxRect.top, (GetSystemMetrics(SM_CYSCREEN) - 190) / 2);
  testsupport::SaveScreenShot(L"game_close_confirmation");
  ASSERT_TRUE(ClickUntilClosed(box, 212, 117));
  EXPECT_TRUE(IsWindow(frame_));
  EXPECT_EQ(client_->ExitCode(), static_cast<DWORD>(STILL_ACTIVE));

  const auto closedAt = static_cast<long long>(std::time(nullptr));
  ClickAt(frame_, width - 13, 12);
  box = WaitForConfirmation();
  ASSERT_NE(box, nullptr);
  ClickAt(box, 84, 117);
  ASSERT_TRUE(WaitForExit(*client_, kWaitMs));
  EXPECT_EQ(client_->ExitCode(), 0u);

  EXPECT_EQ(ReadIni(folder_, L"Common", L"user_name"), L"abcd1234");
  EXPECT_EQ(ReadIni(folder_, L"Extension", L"Counts"), L"0");
  const long long outTime =
      std::wcstoll(ReadIni(folder_, L"Extension", L"out_time").c_str(), nullptr, 10);
  EXPECT_LE(std::llabs(outTime - closedAt), 60);
  bool reported = false;
  for (const auto& r : stats_.Requests()) {
    const std::string* action = r.Field("action");
    const std::string* user = r.Field("user_name");
    if (action && *action == "close" && user && *user == "abcd1234") reported = true;
  }
  EXPECT_TRUE(reported) << "no close report named the user";
}

// Whether the shell holds the client's tray icon: changing an icon that is
// not there fails. Its tip is written with the text it already has.
bool TrayIconShown(HWND frame) {
  NOTIFYICONDATAW data = {};
  data.cbSize = sizeof(data);
  data.hWnd = frame;
  data.uID = 128;
  data.uFlags = NIF_TIP;
  wcscpy_s(data.szTip, L"Valdris3");
  return Shell_NotifyIconW(NIM_MODIFY, &data) != FALSE;
}

TEST_F(GameFrameTest, FullScreenBossKeyAndTheTrayMenuClose) {
  ASSERT_NO_FATAL_FAILURE(Start(L"keys", kLoginScript));
  ASSERT_NO_FATAL_FAILURE(WaitForGameMode());
  const RECT windowed = WindowRectOf(frame_);
  HWND border = launcher_;

  PostMessageW(frame_, WM_KEYDOWN, VK_F10, 0);
  ASSERT_TRUE(testsupport::PumpUntil([&] { return !IsWindowVisible(border); }, 3000))
      << "F10 did not go full screen";
  testsupport::PumpFor(1000);
  const RECT full = WindowRectOf(frame_);
  EXPECT_EQ(full.left, 0);
  EXPECT_EQ(full.top, 0);
  EXPECT_EQ(full.right, GetSystemMetrics(SM_CXSCREEN));
  EXPECT_EQ(full.bottom, GetSystemMetrics(SM_CYSCREEN));
  PostMessageW(frame_, WM_KEYDOWN, VK_ESCAPE, 0);
  ASSERT_TRUE(testsupport::PumpUntil([&] { return IsWindowVisible(border) != FALSE; }, 3000))
      << "ESC did not leave full screen";
  testsupport::PumpFor(200);
  {
    const RECT now = WindowRectOf(frame_);
    EXPECT_TRUE(EqualRect(&windowed, &now));
  }
  EXPECT_TRUE(IsWindowVisible(border));
  // ESC outside full screen changes nothing.
  PostMessageW(frame_, WM_KEYDOWN, VK_ESCAPE, 0);
  testsupport::PumpFor(300);
  EXPECT_TRUE(IsWindowVisible(border));

  EXPECT_FALSE(TrayIconShown(frame_));
  PostMessageW(frame_, WM_HOTKEY, kBossKeyId, MAKELPARAM(MOD_ALT, 'D'));
  ASSERT_TRUE(testsupport::PumpUntil([&] { return !IsWindowVisible(frame_); }, kWaitMs));
  EXPECT_FALSE(IsWindowVisible(border));
  EXPECT_TRUE(TrayIconShown(frame_)) << "hidden without a tray icon";
  PostMessageW(frame_, WM_HOTKEY, kBossKeyId, MAKELPARAM(MOD_ALT, 'D'));
  ASSERT_TRUE(testsupport::PumpUntil([&] { return IsWindowVisible(frame_) != FALSE; }, kWaitMs));
  EXPECT_TRUE(testsupport::PumpUntil([&] { return !TrayIconShown(frame_); }, 3000))
      << "the tray icon stayed after the restore";
  {
    const RECT now = WindowRectOf(frame_);
    EXPECT_TRUE(EqualRect(&windowed, &now));
  }

  // Hidden again, the tray menu's second row ends the client unasked.
  PostMessageW(frame_, WM_HOTKEY, kBossKeyId, MAKELPARAM(MOD_ALT, 'D'));
  ASSERT_TRUE(testsupport::PumpUntil([&] { return !IsWindowVisible(frame_); }, kWaitMs));
  PostMessageW(frame_, kTrayCallbackMessage, kTrayIconId, WM_RBUTTONUP);
  HWND menu = nullptr;
  ASSERT_TRUE(testsupport::PumpUntil(
      [&] {
        return (menu = FindClientWindow(client_->ProcessId(), L"korvan_menu", true)) != nullptr;
      },
      kWaitMs));
  const RECT menuRect = WindowRectOf(menu);
  EXPECT_EQ(menuRect.bottom - menuRect.top, 48);
  ClickAt(menu, 40, 36);
  bool asked = false;
  testsupport::PumpUntil(
      [&] {
        asked = asked || FindClientWindow(client_->ProcessId(), L"korvanbrasko", false) != nullptr;
        return asked || client_->ExitCode() != STILL_ACTIVE;
      },
      kWaitMs);
  ASSERT_FALSE(asked) << "the tray menu's row asked for a confirmation";
  ASSERT_TRUE(WaitForExit(*client_, kWaitMs));
  EXPECT_EQ(client_->ExitCode(), 0u);
  EXPECT_FALSE(TrayIconShown(frame_)) << "the tray icon outlived the client";
}

// A window of the test's own under a corner of the screen: real keys need a
// window of Wine under the pointer also while every window of the client is hidden.
class KeyCatcher {
 public:
  KeyCatcher() {
    const int h = GetSystemMetrics(SM_CYSCREEN);
    hwnd_ = CreateWindowExW(0, L"STATIC", L"", WS_POPUP | WS_VISIBLE, 0, h - 40, 40, 40, nullptr,
                            nullptr, nullptr, nullptr);
  }
  ~KeyCatcher() {
    if (hwnd_) DestroyWindow(hwnd_);
  }
  KeyCatcher(const KeyCatcher&) = delete;
  KeyCatcher& operator=(const KeyCatcher&) = delete;
  [[nodiscard]] POINT Spot() const { return {20, GetSystemMetrics(SM_CYSCREEN) - 20}; }

 private:
  HWND hwnd_ = nullptr;
};

bool SameRect(const RECT& a, const RECT& b) { return EqualRect(&a, &b) != FALSE; }

std::string Describe(const RECT& r) {
  return std::to_string(r.left) + "," + std::to_string(r.top) + " " + std::to_string(r.right) +
         "," + std::to_string(r.bottom);
}

RECT ScreenRect() { return {0, 0, GetSystemMetrics(SM_CXSCREEN), GetSystemMetrics(SM_CYSCREEN)}; }

// Whether a condition holds at every look over a while.
bool HoldsFor(int ms, const std::function<bool()>& condition) {
  bool held = true;
  testsupport::PumpUntil(
      [&] {
        held = held && condition();
        return !held;
      },
      ms);
  return held;
}

// The landing page loads slowly and no login follows; the game mode comes
// from the frame's own command.
const char kSlowLandingScript[] =
    "page http://127.0.0.1:18080/wd/index.html*\n"
    "  title Landing\n"
    "  load 2000\n";

TEST_F(GameFrameTest, RealKeysActOnlyInGameModeAndTheBossKeyKeepsEachLayout) {
  ASSERT_NO_FATAL_FAILURE(Launch(L"real_keys", kSlowLandingScript));
  KeyCatcher catcher;
  // While the landing page loads, the launcher shows alone: whenever the panel
  // is seen, the page has got at least as far as its title (which the stand-in
  // logs before it tells the host, and before the document completes).
  bool shownEarly = false;
  ASSERT_TRUE(testsupport::PumpUntil(
      [&] {
        const bool shown = IsWindowVisible(frame_) != FALSE;
        if (shown && standin_->LinesStartingWith("fire TitleChange \"Landing\"").empty()) {
          shownEarly = true;
        }
        return shown;
      },
      kWaitMs));
  EXPECT_FALSE(shownEarly) << "the login panel showed before its page completed";

  // In the login layout the boss key, F10 and Esc do nothing.
  const RECT panel = WindowRectOf(frame_);
  const RECT launcher = WindowRectOf(launcher_);
  SetForegroundWindow(launcher_);
  const POINT onLauncher = {launcher.left + 200, launcher.top + 400};
  for (const wchar_t* keys : {L"alt+d", L"F10", L"Escape"}) {
    ASSERT_TRUE(PressKeysAt(onLauncher, keys));
    EXPECT_TRUE(HoldsFor(600,
                         [&] {
                           return IsWindowVisible(frame_) && IsWindowVisible(launcher_) &&
                                  SameRect(WindowRectOf(frame_), panel) &&
                                  SameRect(WindowRectOf(launcher_), launcher);
                         }))
        << testing::PrintToString(std::wstring(keys)) << " changed the login layout";
  }
  EXPECT_FALSE(TrayIconShown(frame_));

  // Minimized from the taskbar, the panel takes the launcher with it.
  PostMessageW(frame_, WM_SYSCOMMAND, SC_MINIMIZE, 0);
  EXPECT_TRUE(testsupport::PumpUntil(
      [&] { return IsIconic(frame_) && !IsWindowVisible(launcher_); }, kWaitMs))
      << "the launcher stayed";
  PostMessageW(frame_, WM_SYSCOMMAND, SC_RESTORE, 0);
  EXPECT_TRUE(testsupport::PumpUntil(
      [&] { return !IsIconic(frame_) && IsWindowVisible(launcher_); }, kWaitMs));

  // The switch command; a second one changes nothing.
  PostMessageW(frame_, kFrameCommandMessage, kFrameSwitchToGame, 0);
  ASSERT_NO_FATAL_FAILURE(WaitForGameMode());
  const RECT maximized = WindowRectOf(frame_);
  PostMessageW(frame_, kFrameCommandMessage, kFrameSwitchToGame, 0);
  EXPECT_TRUE(HoldsFor(1500, [&] {
    return IsWindowVisible(frame_) && IsZoomed(frame_) && SameRect(WindowRectOf(frame_), maximized);
  })) << "the second switch command changed the frame";

  // The real Alt+D hides the game behind the tray icon and brings it back.
  ASSERT_TRUE(PressKeysAt(catcher.Spot(), L"alt+d"));
  ASSERT_TRUE(testsupport::PumpUntil([&] { return !IsWindowVisible(frame_); }, kWaitMs))
      << "Alt+D did not hide the game";
  EXPECT_FALSE(IsWindowVisible(launcher_));
  EXPECT_TRUE(TrayIconShown(frame_));
  ASSERT_TRUE(PressKeysAt({catcher.Spot().x + 5, catcher.Spot().y}, L"alt+d"));
  ASSERT_TRUE(testsupport::PumpUntil([&] { return IsWindowVisible(frame_) != FALSE; }, kWaitMs))
      << "Alt+D did not bring the game back";
  EXPECT_TRUE(IsWindowVisible(launcher_));
  EXPECT_TRUE(SameRect(WindowRectOf(frame_), maximized));
  EXPECT_TRUE(testsupport::PumpUntil([&] { return !TrayIconShown(frame_); }, 3000));

  // Minimized, the frame still goes to the tray and comes back.
  PostMessageW(frame_, WM_SYSCOMMAND, SC_MINIMIZE, 0);
  ASSERT_TRUE(testsupport::PumpUntil([&] { return IsIconic(frame_) != FALSE; }, kWaitMs));
  ASSERT_TRUE(PressKeysAt(catcher.Spot(), L"alt+d"));
  EXPECT_TRUE(testsupport::PumpUntil([&] { return !IsWindowVisible(frame_); }, kWaitMs))
      << "Alt+D left the minimized frame";
  EXPECT_TRUE(TrayIconShown(frame_));
  ASSERT_TRUE(PressKeysAt({catcher.Spot().x + 5, catcher.Spot().y}, L"alt+d"));
  EXPECT_TRUE(testsupport::PumpUntil([&] { return IsWindowVisible(frame_) != FALSE; }, kWaitMs));
  PostMessageW(frame_, WM_SYSCOMMAND, SC_RESTORE, 0);
  ASSERT_TRUE(testsupport::PumpUntil(
      [&] { return !IsIconic(frame_) && SameRect(WindowRectOf(frame_), maximized); }, kWaitMs));

  // The caption's full-screen button: the page covers the caption bar.
  HWND page = gametest::FindChild(frame_, L"VdStandinBrowser");
  ASSERT_NE(page, nullptr);
  const int width = maximized.right - maximized.left;
  ClickAt(frame_, width - 75 - 12, 12);
  const auto fullScreen = [&] {
    return SameRect(WindowRectOf(frame_), ScreenRect()) &&
           SameRect(WindowRectOf(page), ScreenRect());
  };
  ASSERT_TRUE(testsupport::PumpUntil(fullScreen, kWaitMs))
      << "the button did not go full screen: frame " << Describe(WindowRectOf(frame_)) << ", page "
      << Describe(WindowRectOf(page));
  EXPECT_TRUE(testsupport::PumpUntil([&] { return !IsWindowVisible(launcher_); }, kWaitMs))
      << "the border stayed in full screen";

  // The boss key brings full screen back as full screen.
  ASSERT_TRUE(PressKeysAt(catcher.Spot(), L"alt+d"));
  ASSERT_TRUE(testsupport::PumpUntil([&] { return !IsWindowVisible(frame_); }, kWaitMs));
  ASSERT_TRUE(PressKeysAt({catcher.Spot().x + 5, catcher.Spot().y}, L"alt+d"));
  ASSERT_TRUE(testsupport::PumpUntil([&] { return IsWindowVisible(frame_) != FALSE; }, kWaitMs));
  EXPECT_TRUE(HoldsFor(500, fullScreen)) << "full screen came back as another layout";

  // The real F10 leaves full screen: caption, page below it and border are back.
  ASSERT_TRUE(PressKeysAt({maximized.left + 640, maximized.top + 300}, L"F10"));
  const RECT below = {maximized.left, maximized.top + 25, maximized.right, maximized.bottom};
  EXPECT_TRUE(testsupport::PumpUntil(
      [&] {
        return SameRect(WindowRectOf(frame_), maximized) && SameRect(WindowRectOf(page), below) &&
               IsWindowVisible(launcher_);
      },
      kWaitMs))
      << "F10 did not leave full screen: frame " << Describe(WindowRectOf(frame_)) << ", page "
      << Describe(WindowRectOf(page)) << ", border "
      << (IsWindowVisible(launcher_) ? "shown" : "hidden") << ", foreground "
      << GetForegroundWindow() << " (frame " << frame_ << ")";
  // Off every window: later tests post clicks, and a pointer resting on a
  // window of the client would move the hover in between.
  ASSERT_TRUE(gametest::MovePointer({5, 5}));
  ASSERT_TRUE(client_->CloseAndWait(kWaitMs));
}

TEST_F(GameFrameTest, LoginUrlsThatDoNotCountLeaveTheLoginLayout) {
  struct Case {
    const wchar_t* name;
    const char* script;
    bool gameMode;
  } cases[] = {
      {L"capital_marker",
       "page http://127.0.0.1:18080/wd/index.html*\n  wait 100\n"
       "  navigate http://127.0.0.1:18080/play?ACT=GAMELOGIN&server_id=27\n",
       false},
      {L"no_server_id",
       "page http://127.0.0.1:18080/wd/index.html*\n  wait 100\n"
       "  navigate http://127.0.0.1:18080/play?act=gamelogin\n"
       "page http://127.0.0.1:18080/play*\n  title Game\n",
       true},
  };
  for (const Case& c : cases) {
    ASSERT_NO_FATAL_FAILURE(Start(c.name, c.script));
    const bool zoomed = testsupport::PumpUntil([&] { return IsZoomed(frame_) != FALSE; }, 6000);
    EXPECT_EQ(zoomed, c.gameMode) << "case " << testing::PrintToString(std::wstring(c.name));
    ASSERT_TRUE(client_->CloseAndWait(kWaitMs));
    client_ = std::make_unique<ClientProcess>();
  }
}

// Each of the two events of a login page switches to game mode on its own:
// the completed document at once, the completed navigation by the frame's timer.
TEST_F(GameFrameTest, EitherCompletionOfALoginPageSwitchesOnItsOwn) {
  const char kLanding[] =
      "page http://127.0.0.1:18080/wd/index.html*\n  title Landing\n  wait 100\n"
      "  navigate http://127.0.0.1:18080/play?act=gamelogin&server_id=27\n"
      "page http://127.0.0.1:18080/play*\n  title Game\n";
  const struct {
    const wchar_t* name;
    const char* silent;
  } cases[] = {
      {L"document_only", "NavigateComplete2"},
      {L"navigation_only", "DocumentComplete"},
  };
  for (const auto& c : cases) {
    const std::string script = std::string(kLanding) + "  silent " + c.silent + "\n";
    ASSERT_NO_FATAL_FAILURE(Start(c.name, script.c_str()));
    EXPECT_TRUE(testsupport::PumpUntil([&] { return IsZoomed(frame_) != FALSE; }, kWaitMs))
        << "no game mode when only the other event came, case "
        << testing::PrintToString(std::wstring(c.name));
    const std::string url = "\"http://127.0.0.1:18080/play";
    EXPECT_EQ(standin_->LinesStartingWith("silent " + std::string(c.silent) + " " + url).size(),
              1u);
    EXPECT_TRUE(
        standin_->LinesStartingWith("fire " + std::string(c.silent) + " frame=-1 " + url).empty());
    ASSERT_TRUE(client_->CloseAndWait(kWaitMs));
    client_ = std::make_unique<ClientProcess>();
  }
}

TEST_F(GameFrameTest, NewWindowsAndLinksOpenInTheDefaultBrowser) {
  UrlRecorder recorder;
  const std::string script =
      std::string(
          "page http://127.0.0.1:18080/wd/index.html*\n"
          "  title Landing\n"
          "  newwindow http://127.0.0.1:18082/kf.html?a=1&b=2\n"
          "  wait 3000\n"
          "  navigate http://127.0.0.1:18080/play?act=gamelogin&server_id=27&x=1\n") +
      (kLoginScript + std::string(kLoginScript).find("page http://127.0.0.1:18080/play*"));
  ASSERT_NO_FATAL_FAILURE(Start(L"links", script.c_str()));
  ASSERT_TRUE(testsupport::PumpUntil([&] { return !recorder.Urls().empty(); }, kWaitMs));
  // Before any login the launcher's top-up link names nobody.
  ClickAt(launcher_, 711, 144);
  ASSERT_TRUE(testsupport::PumpUntil([&] { return recorder.Urls().size() >= 2; }, kWaitMs));
  ASSERT_NO_FATAL_FAILURE(WaitForGameMode());
  // The top-up link names the player once the game page's name is read.
  ASSERT_TRUE(testsupport::PumpUntil(
      [&] {
        return !standin_->LinesStartingWith("IHTMLElement::get_innerText id=\"login_user\"")
                    .empty();
      },
      kWaitMs));
  const RECT frame = WindowRectOf(frame_);
  const int width = frame.right - frame.left;
  ClickAt(frame_, width - 280, 13);
  ASSERT_TRUE(testsupport::PumpUntil([&] { return recorder.Urls().size() >= 3; }, kWaitMs));
  const std::vector<std::string> urls = recorder.Urls();
  EXPECT_EQ(urls[0], "http://127.0.0.1:18082/kf.html?a=1&b=2");
  EXPECT_EQ(urls[1], std::string(VD_PAY_SITE) + "/?game_id=1306");
  EXPECT_EQ(urls[2], std::string(VD_PAY_SITE) + "/?game_id=1306&user_name=abcd1234&server_id=27");
  // The browser opens no window of its own: the request was cancelled.
  EXPECT_EQ(standin_
                ->LinesStartingWith(
                    "fire NewWindow3 \"http://127.0.0.1:18082/kf.html?a=1&b=2\" cancelled")
                .size(),
            1u);

  // The tool menu, for the picture of game mode.
  ClickAt(frame_, width - 112, 12);
  EXPECT_TRUE(testsupport::PumpUntil(
      [&] { return FindClientWindow(client_->ProcessId(), L"korvan_menu", true) != nullptr; },
      kWaitMs));
  testsupport::PumpFor(300);
  testsupport::SaveScreenShot(L"game_mode_tool_menu");
  ASSERT_TRUE(client_->CloseAndWait(kWaitMs));
}

}  // namespace
