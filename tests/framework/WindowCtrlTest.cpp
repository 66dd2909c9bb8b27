/*
 * Tests CWindowCtrl with a CAppManager registered for the test thread. It covers creation rules
 * and class names, how MessageHook can pre-empt the typed handlers, and what happens after the
 * window or its object is destroyed. It also checks which messages reach the application before an
 * object is bound. Probe counts each handler call and returns 7 from MessageHook for the one
 * message it is set to hook, so results from the hook and from the handlers can be told apart.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "AppManager.h"
#include "WindowCtrl.h"
#include "WinTestSupport.h"

namespace {

class Probe : public CWindowCtrl {
 public:
  Probe() { SetClassName(L"WindowProbe"); }
  LRESULT MessageHook(UINT message, WPARAM, LPARAM) override {
    // A nonzero result means the hook took the message and its handler must not run. Returning 0
    // lets the handler run.
    if (message == hookedMessage) return 7;
    return 0;
  }
  void OnCreate(CREATESTRUCTW*) override { ++creates; }
  void OnTimer(UINT_PTR id) override { lastTimer = id; }
  LRESULT OnNcHitTest(int, int) override {
    ++hitTests;
    // HTCAPTION tells the handler's answer apart from the hook's 7.
    return HTCAPTION;
  }
  void OnDestroy() override { ++destroys; }

  UINT hookedMessage = 0;
  int creates = 0;
  int hitTests = 0;
  int destroys = 0;
  UINT_PTR lastTimer = 0;
};

class WindowCtrlTest : public ::testing::Test {
 protected:
  CAppManager app_;
  testsupport::ScopedApp scope_{app_};
};

TEST_F(WindowCtrlTest, CreateTwiceReturnsTheSameWindow) {
  Probe p;
  HWND first = p.Create(0, nullptr, L"a", WS_POPUP, 0, 0, 10, 10, nullptr);
  ASSERT_NE(first, nullptr);
  RECT other = {5, 5, 300, 300};
  // A second Create on an object that already has a window returns that window. It ignores the new
  // class, style and rectangle, and does not run OnCreate again.
  EXPECT_EQ(p.Create(WS_EX_TOOLWINDOW, L"OtherName", L"b", WS_POPUP, other, nullptr), first);
  EXPECT_EQ(p.creates, 1);
  // The second call's class name does not replace the stored one.
  EXPECT_STREQ(p.ClassName(), L"WindowProbe");
  DestroyWindow(first);
}

TEST_F(WindowCtrlTest, ClassNameArgumentReplacesTheFieldUnlessNullOrEmpty) {
  struct Row {
    const wchar_t* argument;
    const wchar_t* expected;
  } rows[] = {{nullptr, L"WindowProbe"}, {L"", L"WindowProbe"}, {L"ProbeRenamed", L"ProbeRenamed"}};
  for (const Row& row : rows) {
    Probe p;
    HWND hwnd = p.Create(0, row.argument, L"", WS_POPUP, 0, 0, 10, 10, nullptr);
    ASSERT_NE(hwnd, nullptr);
    wchar_t actual[64] = {};
    ::GetClassNameW(hwnd, actual, 64);
    EXPECT_STREQ(actual, row.expected);
    EXPECT_TRUE(IsClassRegistered(row.expected));
    DestroyWindow(hwnd);
  }
}

TEST_F(WindowCtrlTest, ASystemKnownClassRegistersAgainAndLongNamesAreCut) {
  WNDCLASSEXW wc = {};
  wc.cbSize = sizeof(wc);
  wc.lpfnWndProc = DefWindowProcW;
  wc.hInstance = GetModuleHandleW(nullptr);
  wc.lpszClassName = L"KnownBeforehand";
  ASSERT_TRUE(RegisterClassExW(&wc));
  // A class registered directly with the system is unknown to IsClassRegistered.
  // RegisterWindowClass must still succeed for it, and the name is then reported as registered.
  EXPECT_FALSE(IsClassRegistered(L"KnownBeforehand"));
  EXPECT_TRUE(RegisterWindowClass(L"KnownBeforehand"));
  EXPECT_TRUE(IsClassRegistered(L"KnownBeforehand"));

  Probe p;
  std::wstring longName(100, L'x');
  p.SetClassName(longName.c_str());
  // A 100-character name is cut to 63 characters.
  EXPECT_EQ(std::wstring(p.ClassName()), std::wstring(63, L'x'));
}

TEST_F(WindowCtrlTest, CreateWithoutAnApplicationMakesNothing) {
  // With no application registered for this thread, Create makes nothing. The fixture's
  // application is registered again afterwards.
  UnregisterApp(GetCurrentThreadId());
  Probe p;
  EXPECT_EQ(p.Create(0, nullptr, L"", WS_POPUP, 0, 0, 10, 10, nullptr), nullptr);
  ASSERT_TRUE(RegisterApp(&app_));
}

struct HookCase {
  const char* name;
  UINT message;
};

class MessageHookSuppresses : public WindowCtrlTest,
                              public ::testing::WithParamInterface<HookCase> {};

TEST_P(MessageHookSuppresses, TheHandler) {
  Probe p;
  p.hookedMessage = GetParam().message;
  HWND hwnd = p.Create(0, nullptr, L"", WS_POPUP, 0, 0, 10, 10, nullptr);
  ASSERT_NE(hwnd, nullptr);
  // The WM_TIMER handler path returns 1 and a hooked message returns 7.
  EXPECT_EQ(SendMessageW(hwnd, WM_TIMER, 42, 0), p.hookedMessage == WM_TIMER ? 7 : 1);
  EXPECT_EQ(SendMessageW(hwnd, WM_NCHITTEST, 0, 0),
            p.hookedMessage == WM_NCHITTEST ? 7 : HTCAPTION);
  // With WM_CREATE hooked, OnCreate never runs, although the window is still made.
  EXPECT_EQ(p.creates, p.hookedMessage == WM_CREATE ? 0 : 1);
  EXPECT_EQ(p.lastTimer, p.hookedMessage == WM_TIMER ? 0u : 42u);
  EXPECT_EQ(p.hitTests, p.hookedMessage == WM_NCHITTEST ? 0 : 1);
  DestroyWindow(hwnd);
}

INSTANTIATE_TEST_SUITE_P(Messages, MessageHookSuppresses,
                         ::testing::Values(HookCase{"Create", WM_CREATE},
                                           HookCase{"Timer", WM_TIMER},
                                           HookCase{"NcHitTest", WM_NCHITTEST},
                                           HookCase{"None", 0}),
                         [](const auto& test) { return std::string(test.param.name); });

int g_timerProcCalls = 0;
// Counts calls so a test can show the TIMERPROC passed in lParam never ran.
void CALLBACK CountingTimerProc(HWND, UINT, UINT_PTR, DWORD) { ++g_timerProcCalls; }

// DefWindowProcW would call the TIMERPROC carried in lParam.
TEST_F(WindowCtrlTest, TimerNeverReachesDefWindowProc) {
  Probe p;
  HWND hwnd = p.Create(0, nullptr, L"", WS_POPUP, 0, 0, 10, 10, nullptr);
  g_timerProcCalls = 0;
  // lParam carries a TIMERPROC, but the control handles WM_TIMER itself, returns 1 and only
  // records the id.
  EXPECT_EQ(SendMessageW(hwnd, WM_TIMER, 3, reinterpret_cast<LPARAM>(&CountingTimerProc)), 1);
  EXPECT_EQ(g_timerProcCalls, 0);
  EXPECT_EQ(p.lastTimer, 3u);
  DestroyWindow(hwnd);
}

TEST_F(WindowCtrlTest, AfterDestructionTheHandleIsNullAndTheHelpersDoNothing) {
  Probe p;
  HWND hwnd = p.Create(0, nullptr, L"", WS_POPUP, 0, 0, 10, 10, nullptr);
  DestroyWindow(hwnd);
  EXPECT_EQ(p.destroys, 1);
  // After WM_DESTROY the object is unbound: GetHwnd is null and the application no longer maps the
  // handle to it.
  EXPECT_EQ(p.GetHwnd(), nullptr);
  EXPECT_EQ(app_.FindWindowObject(hwnd), nullptr);
  RECT r = {1, 2, 3, 4};
  // With no window, the helpers leave r unchanged, and the move and show calls do nothing.
  p.GetWindowRectIfWindow(&r);
  EXPECT_EQ(r.left, 1);
  EXPECT_EQ(r.bottom, 4);
  p.MoveToRect(RECT{0, 0, 50, 50});
  p.ShowIfWindow(SW_SHOW);
  // The object can make a new window afterwards.
  HWND again = p.Create(0, nullptr, L"", WS_POPUP, 0, 0, 10, 10, nullptr);
  EXPECT_NE(again, nullptr);
  EXPECT_EQ(p.creates, 2);
  DestroyWindow(again);
}

TEST_F(WindowCtrlTest, DestroyingTheObjectClosesItsWindowLaterThroughTheLoop) {
  auto* p = new Probe;
  HWND hwnd = p->Create(0, nullptr, L"", WS_POPUP, 0, 0, 10, 10, nullptr);
  // Deleting the object unbinds it at once, but the window closes only later, once messages are
  // pumped.
  delete p;
  EXPECT_TRUE(IsWindow(hwnd));
  EXPECT_EQ(app_.FindWindowObject(hwnd), nullptr);
  EXPECT_TRUE(testsupport::PumpUntil([&] { return !IsWindow(hwnd); }, 2000));
}

TEST_F(WindowCtrlTest, HelpersActOnALiveWindow) {
  Probe p;
  p.Create(0, nullptr, L"", WS_POPUP, 0, 0, 10, 10, nullptr);
  p.MoveToRect(RECT{20, 30, 120, 80});
  RECT r = {};
  p.GetWindowRectIfWindow(&r);
  EXPECT_EQ(r.left, 20);
  EXPECT_EQ(r.top, 30);
  EXPECT_EQ(r.right, 120);
  EXPECT_EQ(r.bottom, 80);
  p.ShowIfWindow(SW_SHOWNA);
  EXPECT_TRUE(IsWindowVisible(p.GetHwnd()));
  DestroyWindow(p.GetHwnd());
}

class RecordingApp : public CAppManager {
 public:
  // Records each message that arrives for a window the application cannot tie to an object.
  LRESULT OnUnboundMessage(HWND, UINT message, WPARAM, LPARAM) override {
    unbound.push_back(message);
    return 0;
  }
  std::vector<UINT> unbound;
};

class RecordingProbe : public Probe {
 public:
  LRESULT MessageHook(UINT message, WPARAM, LPARAM) override {
    seen.push_back(message);
    return 0;
  }
  std::vector<UINT> seen;
};

// A framed window is asked for its size limits before WM_NCCREATE names its
// object: that message goes to the application, and the object's first one
// is WM_NCCREATE.
TEST(UnboundMessages, BeforeNcCreateReachTheApplicationNeverTheObject) {
  RecordingApp app;
  testsupport::ScopedApp scope{app};
  RecordingProbe p;
  // A framed style makes the system ask for WM_GETMINMAXINFO before WM_NCCREATE.
  HWND hwnd = p.Create(0, nullptr, L"framed", WS_OVERLAPPEDWINDOW, 0, 0, 200, 150, nullptr);
  ASSERT_NE(hwnd, nullptr);
  EXPECT_NE(std::find(app.unbound.begin(), app.unbound.end(), static_cast<UINT>(WM_GETMINMAXINFO)),
            app.unbound.end());
  ASSERT_FALSE(p.seen.empty());
  // WM_NCCREATE must be the first message the object sees.
  EXPECT_EQ(p.seen.front(), static_cast<UINT>(WM_NCCREATE));
  DestroyWindow(hwnd);
}

}  // namespace
