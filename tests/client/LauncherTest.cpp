#include <winsock2.h>
#include <windows.h>
#include <wininet.h>

#include <gtest/gtest.h>

#include <cstdio>
#include <cwchar>
#include <string>

#include "ClientDriver.h"
#include "GameSession.h"
#include "HostCpu.h"
#include "LoginScripts.h"
#include "RealPointer.h"
#include "ScreenPixels.h"
#include "UrlRecorder.h"
#include "WinTestSupport.h"
#include "vd_config.h"

namespace {

using namespace gametest;

constexpr POINT kPanelOffset = {547, 177};

RECT Offset(RECT r, int dx, int dy) {
  OffsetRect(&r, dx, dy);
  return r;
}

bool SameRect(const RECT& a, const RECT& b) { return EqualRect(&a, &b) != FALSE; }

// Where the login panel belongs on a launcher at this rectangle.
RECT PanelOn(const RECT& launcher) {
  return {launcher.left + kPanelOffset.x, launcher.top + kPanelOffset.y,
          launcher.left + kPanelOffset.x + 563, launcher.top + kPanelOffset.y + 378};
}

struct TextSearch {
  const wchar_t* text;
  bool found;
};

BOOL CALLBACK MatchChildText(HWND hwnd, LPARAM param) {
  auto* s = reinterpret_cast<TextSearch*>(param);
  wchar_t text[64] = {};
  GetWindowTextW(hwnd, text, 64);
  if (std::wcscmp(text, s->text) != 0) return TRUE;
  s->found = true;
  return FALSE;
}

bool HasChildText(HWND parent, const wchar_t* text) {
  TextSearch search{text, false};
  EnumChildWindows(parent, &MatchChildText, reinterpret_cast<LPARAM>(&search));
  return search.found;
}

std::wstring TitleOf(HWND hwnd) {
  wchar_t title[64] = {};
  GetWindowTextW(hwnd, title, 64);
  return title;
}

// An entry of this user's Internet cache, as any earlier download leaves one.
bool PutCacheEntry(const wchar_t* url) {
  wchar_t file[MAX_PATH] = {};
  if (!CreateUrlCacheEntryW(url, 0, L"txt", file, 0)) return false;
  HANDLE h =
      CreateFileW(file, GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (h == INVALID_HANDLE_VALUE) return false;
  DWORD written = 0;
  WriteFile(h, "cached", 6, &written, nullptr);
  CloseHandle(h);
  const FILETIME never = {};
  return CommitUrlCacheEntryW(url, file, never, never, NORMAL_CACHE_ENTRY, nullptr, 0, nullptr,
                              nullptr) != FALSE;
}

bool InCache(const wchar_t* url) {
  DWORD size = 0;
  GetUrlCacheEntryInfoW(url, nullptr, &size);
  return GetLastError() == ERROR_INSUFFICIENT_BUFFER;
}

class LauncherTest : public GameSessionTest {
 protected:
  // The visible message box of the client, once there is one.
  HWND WaitForMessageBox() { return WaitForVisible(L"#32770"); }

  int MessageBoxCount() {
    int n = 0;
    for (HWND w = GetTopWindow(nullptr); w; w = GetWindow(w, GW_HWNDNEXT)) {
      DWORD pid = 0;
      GetWindowThreadProcessId(w, &pid);
      wchar_t name[16] = {};
      GetClassNameW(w, name, 16);
      if (pid == client_->ProcessId() && IsWindowVisible(w) && std::wcscmp(name, L"#32770") == 0) {
        ++n;
      }
    }
    return n;
  }

  static bool Answer(HWND box) {
    SendMessageW(GetDlgItem(box, IDOK), BM_CLICK, 0, 0);
    return testsupport::PumpUntil([&] { return !IsWindow(box); }, kWaitMs);
  }
};

TEST_F(LauncherTest, DraggedByAFreeSpotMinimizedAndRestoredTheLauncherCarriesThePanel) {
  ASSERT_NO_FATAL_FAILURE(Start(L"launcher_drag", kLandingOnlyScript));
  const RECT start = WindowRectOf(launcher_);
  ASSERT_TRUE(SameRect(WindowRectOf(frame_), PanelOn(start)));

  // Left of the panel and below the links: only the picture is there.
  const POINT from = {start.left + 200, start.top + 400};
  const POINT to = {from.x - 150, from.y - 120};
  ASSERT_TRUE(DragPointer(from, to, 10)) << "xdotool did not drag";
  const RECT dragged = Offset(start, to.x - from.x, to.y - from.y);
  EXPECT_TRUE(
      testsupport::PumpUntil([&] { return SameRect(WindowRectOf(launcher_), dragged); }, 5000))
      << "the launcher is at " << WindowRectOf(launcher_).left << ","
      << WindowRectOf(launcher_).top;
  EXPECT_TRUE(testsupport::PumpUntil(
      [&] { return SameRect(WindowRectOf(frame_), PanelOn(WindowRectOf(launcher_))); }, 5000))
      << "the panel did not follow";
  const RECT placed = WindowRectOf(launcher_);
  // A piece of the picture left of the panel, as the screen shows it.
  const RECT piece = {placed.left + 150, placed.top + 350, placed.left + 250, placed.top + 450};
  const testsupport::Pixels shown = testsupport::CaptureScreen(piece);

  // The launcher's minimize button (id 20).
  ClickAt(launcher_, 1033, 95);
  EXPECT_TRUE(testsupport::PumpUntil(
      [&] { return IsIconic(frame_) && !IsWindowVisible(launcher_); }, kWaitMs))
      << "minimize left the panel " << (IsIconic(frame_) ? "minimized" : "open")
      << " and the picture " << (IsWindowVisible(launcher_) ? "shown" : "hidden");
  EXPECT_TRUE(
      testsupport::PumpUntil([&] { return testsupport::CaptureScreen(piece) != shown; }, 5000))
      << "the picture stayed on the screen";

  // The taskbar button of the panel restores it.
  PostMessageW(frame_, WM_SYSCOMMAND, SC_RESTORE, 0);
  EXPECT_TRUE(testsupport::PumpUntil(
      [&] { return !IsIconic(frame_) && IsWindowVisible(frame_) && IsWindowVisible(launcher_); },
      kWaitMs))
      << "the restore did not bring both back";
  // The panel's restored place comes a moment after it shows.
  EXPECT_TRUE(testsupport::PumpUntil(
      [&] {
        return SameRect(WindowRectOf(launcher_), placed) &&
               SameRect(WindowRectOf(frame_), PanelOn(placed));
      },
      5000))
      << "the panel is at " << WindowRectOf(frame_).left << "," << WindowRectOf(frame_).top
      << " on the launcher at " << WindowRectOf(launcher_).left << ","
      << WindowRectOf(launcher_).top << ", placed at " << placed.left << "," << placed.top;
  EXPECT_TRUE(
      testsupport::PumpUntil([&] { return testsupport::CaptureScreen(piece) == shown; }, 5000))
      << "the picture did not come back on the screen";
  ASSERT_TRUE(client_->CloseAndWait(kWaitMs));
}

TEST_F(LauncherTest, ClearingTheCacheEmptiesItTellsThePlayerAndRunsOnceAtATime) {
  const wchar_t* url = L"http://127.0.0.1:18080/cached/by/the/test.txt";
  ASSERT_TRUE(PutCacheEntry(url)) << "error " << GetLastError();
  ASSERT_TRUE(InCache(url));
  ASSERT_NO_FATAL_FAILURE(Start(L"cache", kLoginScript));
  ASSERT_NO_FATAL_FAILURE(WaitForGameMode());

  ASSERT_NO_FATAL_FAILURE(ChooseToolRow(0));
  HWND box = WaitForMessageBox();
  ASSERT_NE(box, nullptr) << "no message box after the clear cache row";
  EXPECT_EQ(TitleOf(box), L"Valdris3");
  EXPECT_TRUE(HasChildText(box, L"清理缓存完成"));
  EXPECT_EQ(GetWindow(box, GW_OWNER), frame_);
  EXPECT_FALSE(InCache(url)) << "the entry survived the clearing";

  // Asked again while the box is open, the worker refuses: still one box.
  ASSERT_NO_FATAL_FAILURE(ChooseToolRow(0));
  testsupport::PumpFor(1500);
  EXPECT_EQ(MessageBoxCount(), 1);
  ASSERT_TRUE(Answer(box));

  // Once answered, clearing can run again.
  ASSERT_NO_FATAL_FAILURE(ChooseToolRow(0));
  box = WaitForMessageBox();
  ASSERT_NE(box, nullptr) << "no second clearing after the first box was closed";
  ASSERT_TRUE(Answer(box));
  ASSERT_TRUE(client_->CloseAndWait(kWaitMs));
}

TEST_F(LauncherTest, ItsLinksOpenTheirSitesAndItsCloseButtonAsksFirst) {
  UrlRecorder recorder;
  ASSERT_NO_FATAL_FAILURE(Start(L"launcher_links", kLandingOnlyScript));
  // Each link at the middle of its button; nobody has logged in yet.
  const struct {
    int id;
    POINT at;
    std::string url;
  } links[] = {
      {1003, {612, 144}, std::string(VD_GAME_SITE) + "/"},
      {1006, {711, 144}, std::string(VD_PAY_SITE) + "/?game_id=1306"},
      {1005, {919, 144}, std::string(VD_PORTAL_SITE) + "/kf.html"},
      {1004, {1020, 144}, std::string(VD_FORUM_SITE) + "/"},
  };
  std::size_t opened = 0;
  for (const auto& link : links) {
    ClickAt(launcher_, link.at.x, link.at.y);
    ASSERT_TRUE(testsupport::PumpUntil([&] { return recorder.Urls().size() > opened; }, kWaitMs))
        << "link " << link.id << " opened nothing";
    EXPECT_EQ(recorder.Urls().back(), link.url) << "link " << link.id;
    opened = recorder.Urls().size();
  }

  // The close button (id 1002) asks, in the middle of the screen and owned by
  // the launcher; no keeps both windows.
  const POINT closeAt = {1084, 94};
  ClickAt(launcher_, closeAt.x, closeAt.y);
  HWND box = WaitForConfirmation();
  ASSERT_NE(box, nullptr) << "the launcher closed without asking";
  EXPECT_EQ(GetWindow(box, GW_OWNER), launcher_);
  const RECT boxRect = WindowRectOf(box);
  const RECT middle = {(GetSystemMetrics(SM_CXSCREEN) - 295) / 2,
                       (GetSystemMetrics(SM_CYSCREEN) - 190) / 2,
                       (GetSystemMetrics(SM_CXSCREEN) - 295) / 2 + 295,
                       (GetSystemMetrics(SM_CYSCREEN) - 190) / 2 + 190};
  EXPECT_TRUE(SameRect(boxRect, middle));
  ASSERT_TRUE(ClickUntilClosed(box, 212, 117));
  testsupport::PumpFor(500);
  EXPECT_EQ(client_->ExitCode(), static_cast<DWORD>(STILL_ACTIVE));
  EXPECT_TRUE(IsWindowVisible(launcher_));
  EXPECT_TRUE(IsWindowVisible(frame_));

  // Opened again (the same window object, its first window ended from a
  // click), its yes button takes the hover look under the real pointer and
  // gives it up when the pointer leaves the box.
  const POINT away = {100, 100};
  ASSERT_TRUE(MovePointer(away));
  ClickAt(launcher_, closeAt.x, closeAt.y);
  box = WaitForConfirmation();
  ASSERT_NE(box, nullptr) << "no confirmation the second time";
  const RECT boxAt = WindowRectOf(box);
  const RECT yes = {boxAt.left + 52, boxAt.top + 102, boxAt.left + 116, boxAt.top + 133};
  const testsupport::Pixels normal = testsupport::CaptureScreen(yes);
  ASSERT_TRUE(MovePointer({boxAt.left + 84, boxAt.top + 117}));
  EXPECT_TRUE(
      testsupport::PumpUntil([&] { return testsupport::CaptureScreen(yes) != normal; }, 5000))
      << "the yes button never took its hover look";
  ASSERT_TRUE(MovePointer(away));
  EXPECT_TRUE(
      testsupport::PumpUntil([&] { return testsupport::CaptureScreen(yes) == normal; }, 5000))
      << "the yes button kept its hover look after the pointer left";

  // Yes ends the client, which reports its close.
  ASSERT_TRUE(ClickUntilClosed(box, 84, 117));
  ASSERT_TRUE(WaitForExit(*client_, kWaitMs));
  EXPECT_EQ(client_->ExitCode(), 0u);
  EXPECT_EQ(CloseReports(), 1);
}

// The control cannot be created: the browser thread idles, the launcher
// stays usable and its close ends the client as always.
TEST_F(LauncherTest, WithoutABrowserTheClientIdlesAndItsLauncherStillEndsIt) {
  ASSERT_NO_FATAL_FAILURE(Launch(L"launcher_no_browser", "refuse create\n"));
  ASSERT_TRUE(testsupport::PumpUntil(
      [&] { return !standin_->LinesStartingWith("IClassFactory::CreateInstance refused").empty(); },
      kWaitMs))
      << "the stand-in was never asked for the control";
  // Off the windows: Wine polls the pointer while it rests on a window that
  // tracks its leaving, which is not what is measured here.
  ASSERT_TRUE(MovePointer({5, 5}));
  testsupport::PumpFor(500);
  const std::string pid = HostPidOf(ClientExeIn(folder_));
  ASSERT_FALSE(pid.empty()) << "no host process for the client";
  const long long before = HostCpuMs(pid);
  testsupport::PumpFor(5000);
  const long long used = HostCpuMs(pid) - before;
  std::printf("client without a browser: %lld ms of CPU over 5 s\n", used);
  ASSERT_GE(before, 0);
  EXPECT_LT(used, 100) << "the client keeps working without a browser";
  EXPECT_TRUE(IsWindowVisible(launcher_));
  EXPECT_EQ(client_->ExitCode(), static_cast<DWORD>(STILL_ACTIVE));

  ASSERT_NO_FATAL_FAILURE(CloseThroughTheLauncher());
  ASSERT_TRUE(WaitForExit(*client_, kWaitMs));
  EXPECT_EQ(client_->ExitCode(), 0u);
  EXPECT_EQ(CloseReports(), 1);
}

// A quit posted to the main thread while the confirmation runs its loop
// ends the client, not only the confirmation.
TEST_F(LauncherTest, AQuitWhileTheCloseConfirmationIsOpenEndsTheClient) {
  ASSERT_NO_FATAL_FAILURE(Start(L"launcher_quit", kLandingOnlyScript));
  ClickAt(launcher_, 1084, 94);
  HWND box = WaitForConfirmation();
  ASSERT_NE(box, nullptr);
  const DWORD mainThread = GetWindowThreadProcessId(frame_, nullptr);
  ASSERT_TRUE(PostThreadMessageW(mainThread, WM_QUIT, 0, 0));
  ASSERT_TRUE(WaitForExit(*client_, kWaitMs)) << "the quit ended only the confirmation";
  EXPECT_EQ(client_->ExitCode(), 0u);
  EXPECT_EQ(CloseReports(), 1);
}

}  // namespace
