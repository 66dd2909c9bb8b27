/*
 * Tests the browser thread's command queue. HtmlCommand values are posted to a CHtmlAppManager and
 * run on its thread against a FakeControl, which records each call and marks any call made off the
 * thread stored in browserThread. The fixture starts a CBrowserThread and points the fake at its
 * thread id before any command is posted. Commands that need a browser wait for a create command
 * that makes the control window, whose OnCreate can set the browser flag. Tests wait by pumping
 * messages until the queue drains or the recorded calls reach a count.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <mutex>
#include <thread>
#include <vector>

#include "BrowserThread.h"
#include "HtmlCommandTarget.h"
#include "WindowCtrl.h"
#include "WinTestSupport.h"

namespace {

class ControlWindowProbe : public CWindowCtrl {
 public:
  ControlWindowProbe() { SetClassName(L"HtmlProbe"); }
  void OnCreate(CREATESTRUCTW*) override {
    ++creates;
    // Setting the flag inside OnCreate makes the browser appear exactly when the window is
    // created, on the thread that creates it.
    if (makesBrowser) *makesBrowser = true;
  }
  std::atomic<int> creates{0};
  // Where the window's creation makes the browser, as the HTML control's does.
  std::atomic<bool>* makesBrowser = nullptr;
};

class FakeControl : public CHtmlCommandTarget {
 public:
  CWindowCtrl& ControlWindow() override { return window; }
  // browser is atomic because the test thread sets it while the browser thread reads it.
  bool HasBrowser() const override { return browser.load(); }
  void NavigateNow(const std::wstring& url, std::uint32_t flags) override {
    // Each recorder takes the lock, since the browser thread appends while the test thread reads
    // through Calls.
    std::lock_guard<std::mutex> g(lock);
    calls.push_back(L"navigate " + url + L" " + std::to_wstring(flags) + OnWhichThread());
  }
  void RefreshNow() override {
    std::lock_guard<std::mutex> g(lock);
    calls.push_back(L"refresh" + OnWhichThread());
  }
  void SetSilentNow(bool silent) override {
    std::lock_guard<std::mutex> g(lock);
    calls.push_back(std::wstring(L"silent ") + (silent ? L"1" : L"0") + OnWhichThread());
  }
  // Returns a copy taken under the lock, so callers can inspect it while recording goes on.
  std::vector<std::wstring> Calls() {
    std::lock_guard<std::mutex> g(lock);
    return calls;
  }
  std::size_t CallCount() { return Calls().size(); }

  ControlWindowProbe window;
  std::atomic<bool> browser{false};
  std::atomic<DWORD> browserThread{0};

 private:
  std::wstring OnWhichThread() const {
    // The suffix is empty on the right thread, so expected call strings leave it out and any call
    // on another thread fails the comparison.
    return GetCurrentThreadId() == browserThread.load() ? L"" : L" (wrong thread)";
  }
  std::mutex lock;
  std::vector<std::wstring> calls;
};

HtmlCommand Command(FakeControl& control, std::uintptr_t kind) {
  HtmlCommand c;
  c.kind = kind;
  c.control = reinterpret_cast<std::uintptr_t>(&control);
  return c;
}

HtmlCommand Navigate(FakeControl& control, const std::wstring& url, std::uint32_t flags = 0) {
  HtmlCommand c = Command(control, kHtmlNavigate);
  c.url = url;
  // Flags travel in argB and are printed in the record, so flags 4 with url u gives "navigate u
  // 4".
  c.argB = flags;
  return c;
}

class BrowserThreadTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // Both must succeed before any command is posted, and browserThread is set from the started
    // thread's id.
    ASSERT_TRUE(scope_.Registered());
    ASSERT_TRUE(thread_.Start());
    control_.browserThread = thread_.ThreadId();
  }
  void TearDown() override {
    // The control's window lives on the browser thread: it goes with it.
    thread_.Stop();
  }
  bool WaitFor(const std::function<bool()>& done, int ms = 5000) {
    return testsupport::PumpUntil(done, ms);
  }

  CAppManager mainApp_;
  testsupport::ScopedApp scope_{mainApp_};
  CBrowserThread thread_;
  FakeControl control_;
};

TEST_F(BrowserThreadTest, CreateMakesTheControlWindowOnceAtTheGivenPlace) {
  HWND parent = CreateWindowExW(0, L"STATIC", L"", WS_POPUP, 0, 0, 300, 200, nullptr, nullptr,
                                nullptr, nullptr);
  HtmlCommand create = Command(control_, kHtmlCreate);
  create.window = reinterpret_cast<std::uintptr_t>(parent);
  create.x = 7;
  create.y = 9;
  create.argA = 120;
  create.argB = 80;
  thread_.App()->PostCommand(create);
  // The second create command is identical except for x = 50. Only the first may make the window,
  // so the checks below expect x = 7.
  create.x = 50;
  thread_.App()->PostCommand(create);
  ASSERT_TRUE(
      WaitFor([&] { return thread_.App()->CommandCount() == 0 && control_.window.creates > 0; }));
  // Extra pumping gives a second create time to run, so creates == 1 shows it was ignored rather
  // than still waiting.
  testsupport::PumpFor(100);
  EXPECT_EQ(control_.window.creates, 1);
  HWND child = control_.window.GetHwnd();
  ASSERT_TRUE(IsWindow(child));
  EXPECT_EQ(GetParent(child), parent);
  EXPECT_EQ(GetWindowThreadProcessId(child, nullptr), thread_.ThreadId());
  RECT r;
  GetWindowRect(child, &r);
  // Maps the screen rectangle into the parent's client area: left 7 and top 9 from x and y, width
  // 120 and height 80 from argA and argB.
  MapWindowPoints(nullptr, parent, reinterpret_cast<POINT*>(&r), 2);
  EXPECT_EQ(r.left, 7);
  EXPECT_EQ(r.top, 9);
  EXPECT_EQ(r.right - r.left, 120);
  EXPECT_EQ(r.bottom - r.top, 80);
  EXPECT_EQ(GetWindowLongW(child, GWL_STYLE) & (WS_CHILD | WS_VISIBLE), WS_CHILD | WS_VISIBLE);
  // Stops the thread before the parent goes, since the child window belongs to the browser thread.
  thread_.Stop();
  DestroyWindow(parent);
}

// A create command for the control's window, under parent.
HtmlCommand CreateIn(FakeControl& control, HWND parent) {
  HtmlCommand c = Command(control, kHtmlCreate);
  c.window = reinterpret_cast<std::uintptr_t>(parent);
  c.argA = 100;
  c.argB = 50;
  return c;
}

// Whether the queue stayed empty all along: a command waiting for a browser
// that is re-posted keeps it busy (and the browser thread spinning).
bool QueueStaysEmpty(CHtmlAppManager& app, int ms) {
  bool empty = true;
  testsupport::PumpUntil(
      [&] {
        // Once any poll sees a command, empty stays false. Returning false keeps pumping for the
        // full ms.
        empty = empty && app.CommandCount() == 0;
        return false;
      },
      ms);
  return empty;
}

TEST_F(BrowserThreadTest, NavigateAndSilentBeforeTheBrowserWaitForItsCreationAndRunOnce) {
  HWND parent = CreateWindowExW(0, L"STATIC", L"", WS_POPUP, 0, 0, 300, 200, nullptr, nullptr,
                                nullptr, nullptr);
  HtmlCommand silent = Command(control_, kHtmlSetSilent);
  silent.argA = 1;
  thread_.App()->PostCommand(Navigate(control_, L"http://127.0.0.1/a", 4));
  thread_.App()->PostCommand(Command(control_, kHtmlRefresh));
  thread_.App()->PostCommand(silent);
  EXPECT_TRUE(WaitFor([&] { return thread_.App()->CommandCount() == 0; }));
  // After draining, the queue must stay empty while no browser exists: the waiting commands are
  // held aside rather than posted again.
  EXPECT_TRUE(QueueStaysEmpty(*thread_.App(), 300)) << "waiting commands were posted again";
  EXPECT_EQ(control_.CallCount(), 0u);

  // From here on, creating the control window also makes the browser.
  control_.window.makesBrowser = &control_.browser;
  thread_.App()->PostCommand(CreateIn(control_, parent));
  // Three commands were waiting, but only two calls are expected, because the refresh is dropped.
  ASSERT_TRUE(WaitFor([&] { return control_.CallCount() == 2; }));
  testsupport::PumpFor(100);
  // The refresh found no browser and is gone; the others ran in their order.
  EXPECT_EQ(control_.Calls(),
            (std::vector<std::wstring>{L"navigate http://127.0.0.1/a 4", L"silent 1"}));
  thread_.Stop();
  DestroyWindow(parent);
}

// The control's parent is gone, or its window comes without a browser: the
// waiting commands and all later ones are dropped, and the thread stays idle
// and answers.
TEST_F(BrowserThreadTest, ABrowserThatCannotBeCreatedDropsItsCommandsAndLeavesTheThreadIdle) {
  // In the first pass the parent is destroyed before the create runs. In the second the parent
  // survives but the window never sets a browser.
  for (bool parentGone : {true, false}) {
    SCOPED_TRACE(parentGone ? "parent gone" : "no browser in the window");
    // Each pass uses its own thread rather than the fixture's, so each starts with a fresh queue.
    CBrowserThread thread;
    ASSERT_TRUE(thread.Start());
    FakeControl control;
    control.browserThread = thread.ThreadId();
    HWND parent = CreateWindowExW(0, L"STATIC", L"", WS_POPUP, 0, 0, 300, 200, nullptr, nullptr,
                                  nullptr, nullptr);
    if (parentGone) DestroyWindow(parent);
    thread.App()->PostCommand(Navigate(control, L"http://127.0.0.1/early"));
    thread.App()->PostCommand(CreateIn(control, parent));
    thread.App()->PostCommand(Navigate(control, L"http://127.0.0.1/late"));
    HtmlCommand silent = Command(control, kHtmlSetSilent);
    silent.argA = 1;
    thread.App()->PostCommand(silent);
    EXPECT_TRUE(WaitFor([&] { return thread.App()->CommandCount() == 0; }));
    EXPECT_TRUE(QueueStaysEmpty(*thread.App(), 500)) << "the thread keeps re-posting";
    // The control window exists only when its parent survived.
    EXPECT_EQ(IsWindow(control.window.GetHwnd()) != FALSE, !parentGone);

    // A browser that turns up later does not bring the dropped commands back.
    control.browser = true;
    // With browser set, a new refresh runs at once. The single recorded call shows that early,
    // late and silent stayed dropped.
    thread.App()->PostCommand(Command(control, kHtmlRefresh));
    ASSERT_TRUE(WaitFor([&] { return control.CallCount() == 1; }));
    testsupport::PumpFor(100);
    EXPECT_EQ(control.Calls(), std::vector<std::wstring>{L"refresh"});
    thread.Stop();
    if (!parentGone) DestroyWindow(parent);
  }
}

TEST_F(BrowserThreadTest, NoneAndUnknownKindsAreRemovedAndIgnored) {
  control_.browser = true;
  // kHtmlNone, 7777 and 0 must be removed without any call, and the refresh after them shows the
  // queue moved past them.
  thread_.App()->PostCommand(Command(control_, kHtmlNone));
  thread_.App()->PostCommand(Command(control_, 7777));
  thread_.App()->PostCommand(Command(control_, 0));
  thread_.App()->PostCommand(Command(control_, kHtmlRefresh));
  ASSERT_TRUE(WaitFor([&] { return control_.CallCount() == 1; }));
  EXPECT_EQ(control_.Calls(), std::vector<std::wstring>{L"refresh"});
  EXPECT_EQ(thread_.App()->CommandCount(), 0u);
}

// Posting before the thread exists, and while it starts, from several
// threads: every command runs once, each thread's commands in its order.
TEST(BrowserThreadStart, CommandsPostedBeforeReadinessAllRunInOrderOnce) {
  FakeControl control;
  control.browser = true;
  // The manager is used without a CBrowserThread, and the thread is made by hand with
  // BrowserThreadProc.
  CHtmlAppManager app;
  constexpr int kPosters = 4;
  constexpr int kEach = 300;
  auto post = [&](int poster, int from, int to) {
    for (int i = from; i < to; ++i) {
      app.PostCommand(Navigate(control, std::to_wstring(poster) + L"/" + std::to_wstring(i)));
    }
  };
  std::vector<std::thread> posters;
  // Each of the 4 posters sends its first 150 of 300 commands, and all are joined before the
  // thread exists.
  for (int p = 0; p < kPosters; ++p) posters.emplace_back(post, p, 0, kEach / 2);
  for (auto& t : posters) t.join();
  posters.clear();

  DWORD threadId = 0;
  UniqueKernelHandle thread(CreateThread(nullptr, 0, &BrowserThreadProc, &app, 0, &threadId));
  ASSERT_TRUE(thread);
  control.browserThread = threadId;
  // The other halves are posted while the thread may still be starting.
  for (int p = 0; p < kPosters; ++p) posters.emplace_back(post, p, kEach / 2, kEach);
  for (auto& t : posters) t.join();

  ASSERT_EQ(WaitForSingleObject(app.ReadyEvent(), 5000), WAIT_OBJECT_0);
  const std::size_t total = kPosters * kEach;
  // Waits up to 500 polls of 10 ms for all 4 × 300 = 1200 calls.
  for (int i = 0; i < 500 && control.CallCount() < total; ++i) Sleep(10);
  // The extra pause lets any repeated run show up as a count above total.
  Sleep(100);
  std::vector<std::wstring> calls = control.Calls();
  ASSERT_EQ(calls.size(), total);

  std::vector<int> next(kPosters, 0);
  for (const std::wstring& call : calls) {
    int poster = 0, index = 0;
    ASSERT_EQ(swscanf(call.c_str(), L"navigate %d/%d 0", &poster, &index), 2) << call;
    ASSERT_EQ(call.find(L"wrong thread"), std::wstring::npos);
    // Within each poster, indexes must run 0, 1, 2 and so on with no gap or repeat. Interleaving
    // across posters is free.
    EXPECT_EQ(index, next[poster]) << "poster " << poster;
    next[poster] = index + 1;
  }
  // WM_QUIT ends the thread's message loop, so its handle should then become signaled.
  PostThreadMessageW(threadId, WM_QUIT, 0, 0);
  EXPECT_EQ(WaitForSingleObject(thread.Get(), 5000), WAIT_OBJECT_0);
}

TEST(BrowserThreadStop, LoopEndActionsRunOnTheBrowserThreadBeforeItEnds) {
  CBrowserThread thread;
  ASSERT_TRUE(thread.Start());
  std::atomic<DWORD> ranOn{0};
  HtmlCommand c;  // a create command whose control registers the action
  struct Registrar : CHtmlCommandTarget {
    CHtmlAppManager* app = nullptr;
    std::atomic<DWORD>* ranOn = nullptr;
    ControlWindowProbe window;
    CWindowCtrl& ControlWindow() override {
      // The action is registered while the create command is handled, so it is queued from the
      // browser thread during the loop.
      app->AtLoopEnd([r = ranOn] { *r = GetCurrentThreadId(); });
      return window;
    }
    bool HasBrowser() const override { return false; }
    void NavigateNow(const std::wstring&, std::uint32_t) override {}
    void RefreshNow() override {}
    void SetSilentNow(bool) override {}
  } registrar;
  registrar.app = thread.App();
  registrar.ranOn = &ranOn;
  c.kind = kHtmlCreate;
  c.control = reinterpret_cast<std::uintptr_t>(&registrar);
  thread.App()->PostCommand(c);
  for (int i = 0; i < 200 && thread.App()->CommandCount() > 0; ++i) Sleep(10);
  Sleep(50);
  // The action must not run while the loop is still going.
  EXPECT_EQ(ranOn.load(), 0u);
  DWORD browserThread = thread.ThreadId();
  thread.Stop();
  // After Stop it must have run on the browser thread.
  EXPECT_EQ(ranOn.load(), browserThread);
}

}  // namespace
