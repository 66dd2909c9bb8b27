/*
 * Checks the order in which a posted WM_KEYDOWN visits PreTranslateMessage. It starts at the leaf
 * window and goes through each ancestor that has an object, then to the application. A nonzero
 * return stops the chain before dispatch and translation. Every recorder appends to the shared
 * g_order, which each case clears first.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "AppManager.h"
#include "WindowCtrl.h"
#include "WinTestSupport.h"

namespace {

std::vector<std::string> g_order;

class RecordingApp : public CAppManager {
 public:
  int PreTranslateMessage(MSG* msg) override {
    if (msg->message == WM_KEYDOWN) g_order.push_back("app");
    return 0;
  }
};

class RecordingWindow : public CWindowCtrl {
 public:
  RecordingWindow(std::string name, bool consume) : name_(std::move(name)), consume_(consume) {
    SetClassName(L"PreTranslateProbe");
  }
  int PreTranslateMessage(MSG* msg) override {
    if (msg->message != WM_KEYDOWN) return 0;
    g_order.push_back(name_);
    // Returning 1 consumes the key, so later windows, the application, dispatch and translation
    // must not see it.
    return consume_ ? 1 : 0;
  }
  LRESULT MessageHook(UINT message, WPARAM, LPARAM) override {
    if (message == WM_KEYDOWN) g_order.push_back(name_ + ":dispatched");
    // WM_CHAR appearing shows that the key went through TranslateMessage.
    if (message == WM_CHAR) g_order.push_back(name_ + ":translated");
    return 0;
  }

 private:
  std::string name_;
  bool consume_;
};

struct Case {
  const char* consumer;  // "" for none
  std::vector<std::string> expected;
};

class PreTranslateOrder : public ::testing::TestWithParam<Case> {};

TEST_P(PreTranslateOrder, ChildThenEachAncestorThenTheApplication) {
  const Case& c = GetParam();
  g_order.clear();
  RecordingApp app;
  testsupport::ScopedApp scope(app);
  RecordingWindow top("top", c.consumer == std::string("top"));
  RecordingWindow middle("middle", c.consumer == std::string("middle"));
  RecordingWindow leaf("leaf", c.consumer == std::string("leaf"));
  ASSERT_TRUE(top.Create(0, nullptr, L"", WS_POPUP, 0, 0, 100, 100, nullptr));
  ASSERT_TRUE(middle.Create(0, nullptr, L"", WS_CHILD, 0, 0, 50, 50, top.GetHwnd()));
  // A window without an object in between is skipped.
  HWND plain = CreateWindowExW(0, L"STATIC", L"", WS_CHILD, 0, 0, 40, 40, middle.GetHwnd(), nullptr,
                               nullptr, nullptr);
  ASSERT_TRUE(leaf.Create(0, nullptr, L"", WS_CHILD, 0, 0, 20, 20, plain));

  // The key is posted rather than sent, so it goes through the pumping loop and its
  // pre-translation.
  PostMessageW(leaf.GetHwnd(), WM_KEYDOWN, 'A', 0x001E0001);
  testsupport::PumpFor(100, &app);
  EXPECT_EQ(g_order, c.expected);
  DestroyWindow(top.GetHwnd());
}

INSTANTIATE_TEST_SUITE_P(
    Chain, PreTranslateOrder,
    ::testing::Values(Case{"",
                           {"leaf", "middle", "top", "app", "leaf:dispatched", "leaf:translated"}},
                      Case{"leaf", {"leaf"}}, Case{"middle", {"leaf", "middle"}},
                      Case{"top", {"leaf", "middle", "top"}}),
    [](const ::testing::TestParamInfo<Case>& test) {
      // A case with no consumer is named "none", because a parameter name cannot be empty.
      return std::string(test.param.consumer[0] ? test.param.consumer : "none");
    });

}  // namespace
