#include <gtest/gtest.h>

#include <functional>
#include <iterator>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "BrowserThread.h"
#include "MyHtml.h"
#include "StandinSupport.h"
#include "WinTestSupport.h"
#include "WindowSearch.h"

namespace {

// HtmlProbe reads lParam as the address of a std::function and calls it. The message is only sent,
// never posted, so the caller's function is still alive when it runs.
constexpr UINT kRunOnBrowserThread = WM_APP + 41;
// What the test's owner posts to its window for each key the control hands over.
constexpr UINT kHandedKeyMessage = WM_APP + 42;

// Thread-safe list of values seen on the browser thread.
template <typename T>
class Seen {
 public:
  // Add and Values take the same mutex, so the browser thread can append while the test thread
  // reads.
  void Add(T value) {
    std::lock_guard<std::mutex> guard(lock_);
    values_.push_back(std::move(value));
  }
  // Returns a copy, so callers can compare or index it after the lock is released.
  std::vector<T> Values() const {
    std::lock_guard<std::mutex> guard(lock_);
    return values_;
  }
  std::size_t Count() const { return Values().size(); }

 private:
  mutable std::mutex lock_;
  std::vector<T> values_;
};

// The real control, with a way to run code on its thread and a record of the
// key messages dispatched to its window.
class HtmlProbe : public CMyHtml {
 public:
  // Tasks are handled first and return 1 without reaching the base hook. Key-downs are recorded
  // before the base hook sees them, so a recorded key proves it was dispatched to this window,
  // whatever the control then does with it.
  LRESULT MessageHook(UINT message, WPARAM wParam, LPARAM lParam) override {
    if (message == kRunOnBrowserThread) {
      (*reinterpret_cast<std::function<void()>*>(lParam))();
      return 1;
    }
    if (message == WM_KEYDOWN || message == WM_SYSKEYDOWN) keys.Add(wParam);
    return CMyHtml::MessageHook(message, wParam, lParam);
  }
  // Runs task on the browser thread and returns when it is done.
  void RunThere(std::function<void()> task) {
    // The window belongs to the browser thread, so SendMessageW blocks until that thread has run
    // task. Captured locals are therefore written before RunThere returns.
    SendMessageW(GetHwnd(), kRunOnBrowserThread, 0, reinterpret_cast<LPARAM>(&task));
  }
  Seen<WPARAM> keys;
};

// The frame lives on the test thread, so handedKeys is only touched there while the test pumps
// messages, and it needs no lock.
class FrameProbe : public CWindowCtrl {
 public:
  FrameProbe() { SetClassName(L"HtmlFrameProbe"); }
  LRESULT MessageHook(UINT message, WPARAM wParam, LPARAM) override {
    if (message == kHandedKeyMessage) handedKeys.push_back(wParam);
    return 0;
  }
  std::vector<WPARAM> handedKeys;
};

Seen<WPARAM> g_flashKeys;
WNDPROC g_flashProc = nullptr;
// Subclass procedure for the Flash window, installed on the browser thread. It records each
// WM_KEYDOWN that gets past the control and then chains to the saved procedure in g_flashProc.
LRESULT CALLBACK RecordFlashKeys(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
  if (message == WM_KEYDOWN) g_flashKeys.Add(wParam);
  return CallWindowProcW(g_flashProc, hwnd, message, wParam, lParam);
}

const char kScript[] =
    "page http://game/flash.html\n"
    "  flash\n";

// Outer size from the window rectangle; for example, a rect from (10,20) to (810,624) gives
// {800,604}.
SIZE WindowSize(HWND hwnd) {
  RECT r = {};
  GetWindowRect(hwnd, &r);
  return {r.right - r.left, r.bottom - r.top};
}

class MyHtmlTest : public ::testing::Test {
 protected:
  void SetUp() override {
    const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
    std::string name = info->name();
    standin_ = std::make_unique<testsupport::StandinSession>(std::wstring(name.begin(), name.end()),
                                                             kScript);
    // The order matters: the app registration, then the frame, then the browser thread, since the
    // control's Create later needs both the parent window and the running thread.
    ASSERT_TRUE(scope_.Registered());
    ASSERT_TRUE(
        frame_.Create(0, nullptr, L"", WS_POPUP | WS_CLIPCHILDREN, 0, 0, 900, 700, nullptr));
    ASSERT_TRUE(thread_.Start());
    // Navigation URLs go into a Seen list because the test thread reads them while the control's
    // callbacks fill it.
    html_.Site().onNavigateComplete = [this](const wchar_t* url) { navigated_.Add(url); };
    // As an owner must: the callback only posts to the owner's window.
    html_.onGameModeKey = [this, frame = frame_.GetHwnd()](WPARAM key) {
      // Records which thread ran the callback, so a test can check that it is always the browser
      // thread.
      keyThreads_.Add(GetCurrentThreadId());
      PostMessageW(frame, kHandedKeyMessage, key, 0);
    };
  }
  // The client's order: the frame window goes, then the browser thread.
  void TearDown() override {
    // The frame is destroyed while the browser thread still runs, so the child control goes with
    // its parent before the thread stops.
    DestroyWindow(frame_.GetHwnd());
    thread_.Stop();
  }
  // Create is called from the test thread, so it returns nullptr and the window is made on the
  // browser thread. Completion is detected by polling until the window exists and is visible.
  void CreateAndWait() {
    EXPECT_EQ(
        html_.Create(0, nullptr, L"", WS_CHILD | WS_VISIBLE, 7, 9, 300, 200, frame_.GetHwnd()),
        nullptr);
    // Visible only once creation, and with it the control, is complete.
    ASSERT_TRUE(testsupport::PumpUntil([&] {
      return IsWindow(html_.GetHwnd()) && (GetWindowLongW(html_.GetHwnd(), GWL_STYLE) & WS_VISIBLE);
    }));
  }
  void LoadAndWait(const std::wstring& url) {
    // Counting first means an earlier completion of the same URL cannot satisfy the wait; only a
    // new last entry equal to url does.
    std::size_t before = navigated_.Count();
    html_.Navigate(url.c_str(), kNavNoHistory);
    ASSERT_TRUE(testsupport::PumpUntil([&] {
      auto seen = navigated_.Values();
      return seen.size() > before && seen.back() == url;
    }));
  }

  std::unique_ptr<testsupport::StandinSession> standin_;
  CAppManager mainApp_;
  testsupport::ScopedApp scope_{mainApp_};
  FrameProbe frame_;
  HtmlProbe html_;
  Seen<std::wstring> navigated_;
  Seen<DWORD> keyThreads_;
  CBrowserThread thread_;  // last: stopped before the control goes
};

TEST_F(MyHtmlTest, CreateFromAnotherThreadReturnsNullAndTheChildAppearsInPlace) {
  ASSERT_NO_FATAL_FAILURE(CreateAndWait());
  HWND child = html_.GetHwnd();
  EXPECT_EQ(GetParent(child), frame_.GetHwnd());
  // The child is owned by the browser thread, not by the test thread that called Create.
  EXPECT_EQ(GetWindowThreadProcessId(child, nullptr), thread_.ThreadId());
  EXPECT_EQ(GetWindowLongW(child, GWL_STYLE) & (WS_CHILD | WS_VISIBLE), WS_CHILD | WS_VISIBLE);
  RECT r;
  GetWindowRect(child, &r);
  // Converts screen coordinates to the frame's client coordinates, where the control was asked to
  // sit at (7,9) with size 300x200.
  MapWindowPoints(nullptr, frame_.GetHwnd(), reinterpret_cast<POINT*>(&r), 2);
  EXPECT_EQ(r.left, 7);
  EXPECT_EQ(r.top, 9);
  EXPECT_EQ(r.right - r.left, 300);
  EXPECT_EQ(r.bottom - r.top, 200);
  EXPECT_EQ(standin_->LinesStartingWith("IOleObject::DoVerb").size(), 1u);
}

TEST_F(MyHtmlTest, NavigationsQueuedBeforeTheWindowRunAfterItEachWithItsWholeUrl) {
  // A 3000-character query checks that the queued URL is carried whole and not truncated.
  const std::wstring longUrl = L"http://game/long.html?q=" + std::wstring(3000, L'x');
  EXPECT_EQ(html_.Create(0, nullptr, L"", WS_CHILD | WS_VISIBLE, 0, 0, 300, 200, frame_.GetHwnd()),
            nullptr);
  // These calls are made before the window exists, so they are queued and must replay in order
  // once it is created.
  html_.Navigate(L"http://game/first.html", kNavNoHistory);
  html_.Navigate(longUrl.c_str(), kNavNoHistory);
  html_.SetSilent(VARIANT_TRUE);
  html_.Refresh();
  // The second navigation supersedes the first, as in the real control.
  ASSERT_TRUE(testsupport::PumpUntil([&] { return navigated_.Count() >= 1; }));
  // Gives time for a second completion to appear, so the equality below shows that only longUrl
  // completed.
  testsupport::PumpFor(100);
  EXPECT_EQ(navigated_.Values(), std::vector<std::wstring>{longUrl});
  std::vector<std::string> calls;
  for (const std::string& line : standin_->Lines()) {
    if (line.rfind("IOleObject::DoVerb", 0) == 0 || line.rfind("IWebBrowser2::Navigate2", 0) == 0 ||
        line.rfind("IWebBrowser2::put_Silent", 0) == 0 ||
        line.rfind("IWebBrowser2::Refresh", 0) == 0) {
      // Keeps only the Interface::Method part of each log line, up to the first space.
      calls.push_back(line.substr(0, line.find(' ')));
    }
  }
  EXPECT_EQ(calls, (std::vector<std::string>{"IOleObject::DoVerb", "IWebBrowser2::Navigate2",
                                             "IWebBrowser2::Navigate2", "IWebBrowser2::put_Silent",
                                             "IWebBrowser2::Refresh"}));
  ASSERT_EQ(standin_->Navigations().size(), 2u);
  EXPECT_EQ(standin_->Navigations()[1].size(), longUrl.size());
  EXPECT_EQ(
      standin_->LinesStartingWith("IWebBrowser2::Navigate2 \"http://game/first.html\" flags=2")
          .size(),
      1u);
}

TEST_F(MyHtmlTest, KeysAreHandedToTheOwnerInGameModeOnlyOnTheBrowserThreadAndStillDispatched) {
  ASSERT_NO_FATAL_FAILURE(CreateAndWait());
  DWORD browserThread = 0;
  html_.RunThere([&] { browserThread = GetCurrentThreadId(); });
  // Proves that RunThere really ran on another thread, and gives the expected id for the check at
  // the end.
  ASSERT_NE(browserThread, GetCurrentThreadId());
  struct Row {
    UINT message;
    WPARAM key;
  } rows[] = {
      {WM_KEYDOWN, VK_ESCAPE},    {WM_SYSKEYDOWN, VK_F10}, {WM_KEYDOWN, VK_F10},
      {WM_SYSKEYDOWN, VK_ESCAPE}, {WM_KEYDOWN, 'A'},
  };
  // Each row is tried at login first and then in game mode. SetGameMode is never undone, so the
  // order of the two passes matters.
  for (bool gameMode : {false, true}) {
    if (gameMode) html_.SetGameMode();
    for (const Row& row : rows) {
      frame_.handedKeys.clear();
      std::size_t before = html_.keys.Count();
      // The key is posted to the control's window. PumpUntil then waits for the probe to record
      // it, which shows it was still dispatched.
      PostMessageW(html_.GetHwnd(), row.message, row.key, 0);
      ASSERT_TRUE(testsupport::PumpUntil([&] { return html_.keys.Count() > before; }));
      EXPECT_EQ(html_.keys.Values().back(), row.key);
      // The callback posts to the frame, so this pumps long enough for that message to arrive, or
      // to show that none was sent.
      testsupport::PumpFor(50);
      std::vector<WPARAM> expected;
      if (gameMode) expected.push_back(row.key);
      EXPECT_EQ(frame_.handedKeys, expected)
          << row.key << (gameMode ? " in game mode" : " at login");
    }
  }
  // Only the game-mode pass calls the callback, once for each of the five rows, and every call
  // comes from the browser thread.
  EXPECT_EQ(keyThreads_.Values(), std::vector<DWORD>(std::size(rows), browserThread));
}

TEST_F(MyHtmlTest, TabInTheFlashWindowIsConsumed) {
  ASSERT_NO_FATAL_FAILURE(CreateAndWait());
  ASSERT_NO_FATAL_FAILURE(LoadAndWait(L"http://game/flash.html"));
  HWND flash = nullptr;
  // SetFocus only works on a window attached to the calling thread's queue, so the subclassing and
  // the focus change both run on the browser thread.
  html_.RunThere([&] {
    flash = FindFlashWindow(html_.Site().GetBrowserWindow());
    if (!flash) return;
    g_flashProc = reinterpret_cast<WNDPROC>(
        SetWindowLongPtrW(flash, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(&RecordFlashKeys)));
    SetFocus(flash);
  });
  ASSERT_TRUE(flash);
  PostMessageW(flash, WM_KEYDOWN, VK_TAB, 0);
  PostMessageW(flash, WM_KEYDOWN, VK_RIGHT, 0);
  // Tab is posted before Right, so if Tab had got through it would be the first key recorded.
  ASSERT_TRUE(testsupport::PumpUntil([&] { return g_flashKeys.Count() > 0; }));
  EXPECT_EQ(g_flashKeys.Values(), std::vector<WPARAM>{VK_RIGHT});
  // Puts back the original procedure before the window can outlive RecordFlashKeys's use.
  html_.RunThere([&] {
    SetWindowLongPtrW(flash, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(g_flashProc));
    SetFocus(nullptr);
  });
}

TEST_F(MyHtmlTest, LoginLayoutMakesTheBrowserFourPixelsTallerThanControlAndFlash) {
  ASSERT_NO_FATAL_FAILURE(CreateAndWait());
  ASSERT_NO_FATAL_FAILURE(LoadAndWait(L"http://game/flash.html"));
  HWND browser = nullptr;
  HWND flash = nullptr;
  html_.RunThere([&] {
    browser = html_.Site().GetBrowserWindow();
    flash = FindFlashWindow(browser);
  });
  ASSERT_TRUE(browser);
  ASSERT_TRUE(flash);

  // WM_SIZE on the browser thread.
  MoveWindow(html_.GetHwnd(), 0, 0, 800, 600, TRUE);
  testsupport::PumpFor(50);
  EXPECT_EQ(WindowSize(browser).cx, 800);
  // At login the browser window is 4 pixels taller than the 600-pixel control, while Flash keeps
  // the control's size.
  EXPECT_EQ(WindowSize(browser).cy, 604);
  EXPECT_EQ(WindowSize(flash).cx, 800);
  EXPECT_EQ(WindowSize(flash).cy, 600);

  // The frame's direct call from its own thread, after the switch.
  html_.SetGameMode();
  // Called directly from the test thread after the mode switch; the browser now matches the
  // control's height.
  html_.OnSize(0, 0, 0);
  EXPECT_EQ(WindowSize(browser).cy, 600);
  EXPECT_EQ(WindowSize(flash).cy, 600);
  EXPECT_EQ(WindowSize(flash).cx, 800);
}

TEST_F(MyHtmlTest, Message5577With100NavigatesToTheLandingPage) {
  html_.SetLandingUrl(L"http://game/wd/index.html?runcount=3");
  ASSERT_NO_FATAL_FAILURE(CreateAndWait());
  // A wrong wParam on the right message, and the right wParam on the neighbouring message, must
  // both be ignored.
  SendMessageW(html_.GetHwnd(), kNavigateLandingMessage, 99, 0);
  SendMessageW(html_.GetHwnd(), kNavigateLandingMessage + 1, kNavigateLandingParam, 0);
  testsupport::PumpFor(50);
  // Nothing navigated after the pause, so both near misses were ignored.
  EXPECT_TRUE(standin_->Navigations().empty());
  SendMessageW(html_.GetHwnd(), kNavigateLandingMessage, kNavigateLandingParam, 0);
  ASSERT_TRUE(testsupport::PumpUntil([&] { return navigated_.Count() > 0; }));
  // The URL set before Create is used as given.
  EXPECT_EQ(navigated_.Values()[0], L"http://game/wd/index.html?runcount=3");
  EXPECT_EQ(standin_
                ->LinesStartingWith(
                    "IWebBrowser2::Navigate2 \"http://game/wd/index.html?runcount=3\" flags=2")
                .size(),
            1u);
}

TEST_F(MyHtmlTest, TheBrowserThreadReleasesTheControlAndNothingCallsItAfterwards) {
  ASSERT_NO_FATAL_FAILURE(CreateAndWait());
  ASSERT_NO_FATAL_FAILURE(LoadAndWait(L"http://game/flash.html"));
  EXPECT_TRUE(standin_->LinesStartingWith("StandinBrowser::~StandinBrowser").empty());
  thread_.Stop();
  EXPECT_EQ(standin_->LinesStartingWith("StandinBrowser::~StandinBrowser").size(), 1u);
  EXPECT_FALSE(IsWindow(html_.GetHwnd()));
  // Log size after the release; any later interface call would add a line.
  const std::size_t calls = standin_->Lines().size();
  // What the frame may still do from its thread reaches no interface.
  html_.OnSize(0, 0, 0);
  html_.Navigate(L"http://game/late.html", kNavNoHistory);
  MSG key = {};
  key.message = WM_KEYDOWN;
  // With no control left, the key is not claimed.
  EXPECT_EQ(html_.PreTranslateMessage(&key), 0);
  EXPECT_EQ(standin_->Lines().size(), calls);
}

}  // namespace
