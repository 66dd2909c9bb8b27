/*
 * Tests a CWebBrowser hosted in a child window of a hidden popup, while a StandinSession named
 * after the running test records what the browser control is asked to do. SetUp builds the parent
 * and host windows and creates the browser in the host. TearDown releases the control before it
 * destroys the windows. The tests check three things: the activation state after creation, the
 * window context the site reports, and that Navigate reaches Navigate2 and raises the
 * before-navigate callback.
 */
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "StandinSupport.h"
#include "WebBrowser.h"
#include "WinTestSupport.h"

namespace {

// Against the WebBrowser class as the test prefix registers it: the stand-in.
class WebBrowserControlTest : public ::testing::Test {
 protected:
  void SetUp() override {
    const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
    std::string name = info->name();
    // Each char of the gtest name is widened one by one, which keeps ASCII test names intact.
    standin_ =
        std::make_unique<testsupport::StandinSession>(std::wstring(name.begin(), name.end()));
    parent_ = CreateWindowExW(0, L"STATIC", L"", WS_POPUP, 0, 0, 500, 400, nullptr, nullptr,
                              nullptr, nullptr);
    // The host sits at 10,20 in the parent, but the site reports rectangles relative to the host,
    // so tests expect 0,0,320,240.
    host_ = CreateWindowExW(0, L"STATIC", L"", WS_CHILD | WS_VISIBLE, 10, 20, 320, 240, parent_,
                            nullptr, nullptr, nullptr);
    ASSERT_TRUE(host_);
    // CreateBrowser succeeds only once per site; the first test shows that a second call returns
    // false.
    ASSERT_TRUE(site_.CreateBrowser(host_));
  }
  void TearDown() override {
    // The control is released while its host window still exists; destroying the parent then
    // destroys the host as its child.
    site_.ReleaseControl();
    DestroyWindow(parent_);
  }

  std::unique_ptr<testsupport::StandinSession> standin_;
  HWND parent_ = nullptr;
  HWND host_ = nullptr;
  CWebBrowser site_;
};

TEST_F(WebBrowserControlTest, CreationActivatesOnceAndClosesTheInPlaceInterfaces) {
  EXPECT_TRUE(site_.IsActivated());
  EXPECT_NE(site_.WebBrowser(), nullptr);
  EXPECT_FALSE(site_.CreateBrowser(host_));
  EXPECT_EQ(site_.CanInPlaceActivate(), S_FALSE);
  void* out = nullptr;
  // After activation the in-place site and frame are refused, while the client site and the UI
  // handler are still handed out.
  EXPECT_EQ(site_.QueryInterface(IID_IOleInPlaceSite, &out), E_NOINTERFACE);
  EXPECT_EQ(site_.QueryInterface(IID_IOleInPlaceFrame, &out), E_NOINTERFACE);
  EXPECT_EQ(site_.QueryInterface(IID_IDocHostUIHandler, &out), S_OK);
  EXPECT_EQ(site_.QueryInterface(IID_IOleClientSite, &out), S_OK);
}

TEST_F(WebBrowserControlTest, WindowContextAndBorderDescribeTheHost) {
  IOleInPlaceFrame* frame = nullptr;
  // doc starts non-null so the test proves that GetWindowContext clears it.
  IOleInPlaceUIWindow* doc = reinterpret_cast<IOleInPlaceUIWindow*>(1);
  RECT position = {}, clip = {};
  OLEINPLACEFRAMEINFO info = {};
  // The reference count is read before the call so the test can check that the frame it hands back
  // is counted exactly once.
  LONG before = site_.RefCount();
  ASSERT_EQ(site_.GetWindowContext(&frame, &doc, &position, &clip, &info), S_OK);
  EXPECT_EQ(frame, static_cast<IOleInPlaceFrame*>(&site_));
  EXPECT_EQ(site_.RefCount(), before + 1);
  EXPECT_EQ(doc, nullptr);
  const RECT client = {0, 0, 320, 240};
  EXPECT_TRUE(EqualRect(&position, &client));
  EXPECT_TRUE(EqualRect(&clip, &client));
  EXPECT_EQ(info.cb, sizeof(OLEINPLACEFRAMEINFO));  // 20 in the 32-bit program
  EXPECT_FALSE(info.fMDIApp);
  EXPECT_EQ(info.hwndFrame, parent_);
  EXPECT_EQ(info.haccel, nullptr);
  EXPECT_EQ(info.cAccelEntries, 0u);
  RECT border = {};
  EXPECT_EQ(static_cast<IOleInPlaceFrame*>(&site_)->GetBorder(&border), S_OK);
  EXPECT_TRUE(EqualRect(&border, &client));
  HWND window = nullptr;
  EXPECT_EQ(static_cast<IOleInPlaceSite*>(&site_)->GetWindow(&window), S_OK);
  EXPECT_EQ(window, host_);
}

TEST_F(WebBrowserControlTest, NavigateCopiesTheUrlAndRaisesBeforeNavigate2) {
  std::vector<std::wstring> before;
  site_.onBeforeNavigate = [&](IDispatch*, const wchar_t* url, VARIANT_BOOL*&) {
    before.push_back(url);
  };
  const std::wstring url = L"http://127.0.0.1:9/wd/index.html?mac=AA%23BB&Version=IE:20181105";
  // A null URL returns 0 before anything is navigated, so only the second call appears in the
  // session's log.
  EXPECT_EQ(site_.Navigate(nullptr, 2), 0);
  EXPECT_EQ(site_.Navigate(url.c_str(), 2), 1);
  // The before-navigate event arrives through the message loop, so messages are pumped until the
  // callback has run.
  ASSERT_TRUE(testsupport::PumpUntil([&] { return !before.empty(); }));
  EXPECT_EQ(before, std::vector<std::wstring>{url});
  // The URL reaches Navigate2 as written, %23 included, with flags 2 passed through unchanged.
  EXPECT_EQ(standin_->LinesStartingWith("IWebBrowser2::Navigate2"),
            std::vector<std::string>{
                "IWebBrowser2::Navigate2 "
                "\"http://127.0.0.1:9/wd/index.html?mac=AA%23BB&Version=IE:20181105\" flags=2"});
}

}  // namespace
