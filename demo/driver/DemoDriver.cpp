// Plays the demo without a person: starts the client, waits for each stage,
// saves a picture of the screen at each, and ends the client through its
// caption's close button and the confirmation's yes.
//
// usage: demo_driver.exe <folder for the pictures> <vd.exe>
#include <windows.h>

#include <chrono>
#include <cstdio>
#include <string>

#include "DemoClient.h"
#include "GdiplusSession.h"
#include "ScreenPng.h"

namespace {

constexpr int kStageMs = 20000;
// Ends the driver's whole run, so that a stuck client never hangs the demo.
constexpr auto kOverall = std::chrono::seconds(90);

// Caption buttons keep their distance from the frame's right edge; these
// are their centres. The menu and the confirmation are fixed pictures.
constexpr int kCloseFromRight = 13;
constexpr int kToolFromRight = 112;
constexpr int kCaptionY = 12;
constexpr POINT kBossKeyRow = {40, 60};  // a row that only closes the menu
constexpr POINT kYes = {84, 117};

struct Stage {
  const char* name;
  const wchar_t* picture;
  int settleMs;  // lets the windows paint before the picture
  bool (*reach)(DemoClient&);
};

HWND Frame(const DemoClient& c) { return c.Window(L"valdris", false); }

int FrameWidth(HWND frame) {
  RECT r = {};
  GetClientRect(frame, &r);
  return r.right;
}

// Posted clicks can lose the button's hover when Wine lets pointer motion in
// between them; click again until the window reacts.
bool ClickUntil(DemoClient& c, HWND hwnd, int x, int y, bool (*done)(DemoClient&)) {
  for (int attempt = 0; attempt < 3; ++attempt) {
    ClickAt(hwnd, x, y);
    if (c.WaitUntil([&] { return done(c); }, 3000)) return true;
  }
  return false;
}

bool ToolMenuOpen(DemoClient& c) { return c.Window(L"korvan_menu", true) != nullptr; }
bool ToolMenuClosed(DemoClient& c) { return !ToolMenuOpen(c); }
bool ConfirmationOpen(DemoClient& c) { return c.Window(L"korvanbrasko", true) != nullptr; }
bool ConfirmationGone(DemoClient& c) { return c.Window(L"korvanbrasko", false) == nullptr; }

bool LauncherAlone(DemoClient& c) {
  return c.WaitUntil(
      [&] {
        HWND frame = Frame(c);
        return c.Window(L"korvan_back", true) && frame && !IsWindowVisible(frame);
      },
      kStageMs);
}

bool LoginPanel(DemoClient& c) {
  return c.WaitUntil(
      [&] {
        HWND frame = Frame(c);
        return frame && IsWindowVisible(frame) && !IsZoomed(frame);
      },
      kStageMs);
}

// Maximized, with the game page's plug-in window inside.
bool GameMode(DemoClient& c) {
  return c.WaitUntil(
      [&] {
        HWND frame = Frame(c);
        return frame && IsZoomed(frame) && HasDescendant(frame, L"MacromediaFlashPlayerActiveX");
      },
      kStageMs);
}

bool ToolMenu(DemoClient& c) {
  HWND frame = Frame(c);
  return frame && ClickUntil(c, frame, FrameWidth(frame) - kToolFromRight, kCaptionY, ToolMenuOpen);
}

bool CloseConfirmation(DemoClient& c) {
  HWND menu = c.Window(L"korvan_menu", true);
  if (menu && !ClickUntil(c, menu, kBossKeyRow.x, kBossKeyRow.y, ToolMenuClosed)) return false;
  HWND frame = Frame(c);
  return frame &&
         ClickUntil(c, frame, FrameWidth(frame) - kCloseFromRight, kCaptionY, ConfirmationOpen);
}

constexpr Stage kStages[] = {
    {"launcher", L"1-launcher.png", 400, LauncherAlone},
    {"login panel", L"2-login-panel.png", 600, LoginPanel},
    {"game mode", L"3-game-mode.png", 1000, GameMode},
    {"tool menu", L"4-tool-menu.png", 400, ToolMenu},
    {"close confirmation", L"5-close-confirmation.png", 600, CloseConfirmation},
};

int Fail(DemoClient& client, const char* stage, const char* what) {
  if (client.Exited()) {
    std::printf("demo stage \"%s\" failed: %s (the client exited with code %lu)\n", stage, what,
                client.ExitCode());
  } else {
    std::printf("demo stage \"%s\" failed: %s\n", stage, what);
    client.Terminate();
  }
  std::fflush(stdout);
  return 1;
}

}  // namespace

int wmain(int argc, wchar_t** argv) {
  if (argc != 3) {
    std::printf("usage: demo_driver.exe <folder for the pictures> <vd.exe>\n");
    return 2;
  }
  const std::wstring pictures = argv[1];
  testsupport::GdiplusSession gdiplus;
  DemoClient client(DemoClient::Clock::now() + kOverall);
  if (!gdiplus.Started()) return Fail(client, "start", "GDI+ did not start");
  if (!client.Start(argv[2])) return Fail(client, "start", "the client could not be started");

  for (const Stage& stage : kStages) {
    if (!stage.reach(client)) return Fail(client, stage.name, "not reached");
    Sleep(static_cast<DWORD>(stage.settleMs));
    if (!SaveScreenPng(pictures + L"\\" + stage.picture)) {
      return Fail(client, stage.name, "the picture could not be saved");
    }
    std::printf("reached %s\n", stage.name);
    std::fflush(stdout);
  }

  HWND box = client.Window(L"korvanbrasko", true);
  if (!box || !ClickUntil(client, box, kYes.x, kYes.y, ConfirmationGone)) {
    return Fail(client, "exit", "the confirmation's yes did not close it");
  }
  if (!client.WaitUntil([&] { return client.Exited(); }, kStageMs)) {
    return Fail(client, "exit", "the client did not exit");
  }
  if (client.ExitCode() != 0) return Fail(client, "exit", "the client's exit code is not 0");
  std::printf("the client exited with code 0\n");
  return 0;
}
