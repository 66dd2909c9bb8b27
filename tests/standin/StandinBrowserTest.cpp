#include <gtest/gtest.h>

#include <exdispid.h>
#include <windows.h>

#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "ComOwners.h"
#include "PageCapture.h"
#include "TestHost.h"
#include "TextCodes.h"
#include "WinTestSupport.h"

namespace {

using testsupport::Utf8;

// A null BSTR stands for the empty string, so it maps to an empty wstring instead of constructing
// from a null pointer.
std::wstring Text(BSTR b) { return b ? std::wstring(b) : std::wstring(); }

// Each test gets its own script and log file, named after the test.
class StandinBrowserTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // OLE must be initialised on this thread before the host creates the control; TearDown undoes
    // it.
    ASSERT_TRUE(SUCCEEDED(OleInitialize(nullptr)));
    // Naming files after the test keeps different tests' logs and scripts apart in the shared
    // output folder.
    std::wstring name = Wide(::testing::UnitTest::GetInstance()->current_test_info()->name());
    logPath_ = testsupport::TestOutputDir() + L"\\standin_" + name + L".log";
    scriptPath_ = testsupport::TestOutputDir() + L"\\standin_" + name + L".txt";
    // Removes an earlier run's log so Log() reads only what this test writes.
    DeleteFileW(logPath_.c_str());
    SetEnvironmentVariableW(L"VD_STANDIN_LOG", logPath_.c_str());
    // Clearing the script leaves tests that never call UseScript without one, as
    // WithoutAScriptEveryNavigationCompletesWithAnEmptyDocument needs.
    SetEnvironmentVariableW(L"VD_STANDIN_SCRIPT", nullptr);
  }
  void TearDown() override {
    // The host and its COM objects must be released while OLE is still initialised.
    host_.reset();
    SetEnvironmentVariableW(L"VD_STANDIN_LOG", nullptr);
    SetEnvironmentVariableW(L"VD_STANDIN_SCRIPT", nullptr);
    OleUninitialize();
  }

  // Widens each byte on its own, which keeps ASCII test names intact.
  static std::wstring Wide(const char* s) { return std::wstring(s, s + strlen(s)); }

  void UseScript(const char* text) {
    // Tests write the script before the first Host() call. Binary mode writes its bytes, non-ASCII
    // titles included, unchanged.
    std::ofstream(Utf8(scriptPath_), std::ios::binary) << text;
    SetEnvironmentVariableW(L"VD_STANDIN_SCRIPT", scriptPath_.c_str());
  }

  // A failed Create is reported with EXPECT because the method must return a reference; the host
  // is still handed back and later checks fail.
  TestHost& Host() {
    if (!host_) {
      host_ = std::make_unique<TestHost>();
      HRESULT hr = host_->Create();
      EXPECT_EQ(hr, S_OK);
    }
    return *host_;
  }

  [[nodiscard]] std::string Log() const {
    std::ifstream in(Utf8(logPath_), std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
  }

  std::wstring logPath_;
  std::wstring scriptPath_;
  std::unique_ptr<TestHost> host_;
};

// one.html sets a title, a body and two elements, loads a frame, waits 50 ms, asks for a new
// window with number 6 and navigates on. two.html has its own title and the flash window.
const char kTwoPages[] =
    "page http://127.0.0.1:18080/one.html\n"
    "  title One\n"
    "  body <p>first page</p>\n"
    "  element login_user text alice\n"
    "  element box attr value 42\n"
    "  frame http://127.0.0.1:18080/frame.html\n"
    "  wait 50\n"
    "  newwindow http://127.0.0.1:18082/kf.html 6\n"
    "  navigate http://127.0.0.1:18080/two.html\n"
    "page http://127.0.0.1:18080/two.html\n"
    "  title 第二\n"
    "  flash\n";

TEST_F(StandinBrowserTest, OleCreateLoadsTheStandinAndItsWindowIsInsideTheHost) {
  TestHost& host = Host();
  ASSERT_TRUE(host.Browser());
  EXPECT_NE(GetModuleHandleW(L"browser_standin.dll"), nullptr)
      << "the registered server was not loaded";
  HWND shell = host.ShellBrowserWindow();
  ASSERT_NE(shell, nullptr);
  EXPECT_TRUE(IsChild(host.Window(), shell));
  std::string log = Log();
  for (const char* call :
       {"IOleObject::GetMiscStatus", "IPersistStorage::InitNew", "IOleObject::SetClientSite",
        "IOleObject::DoVerb verb=-5", "IConnectionPoint::Advise"})
    EXPECT_NE(log.find(call), std::string::npos) << call;
  EXPECT_LT(log.find("IPersistStorage::InitNew"), log.find("IOleObject::DoVerb"));
  EXPECT_NE(log.find("IDocHostUIHandler::GetHostInfo answered 0 flags=0xC"), std::string::npos)
      << log;
}

TEST_F(StandinBrowserTest, PlaysTwoPagesInTheControlsOrderWithTheRealArgumentLayouts) {
  UseScript(kTwoPages);
  TestHost& host = Host();
  // COM identity is compared through IUnknown, so event sources are matched against the browser's
  // IUnknown pointer.
  ComPtr<IUnknown> self = ComPtr<IWebBrowser2>::Copy(host.Browser()).As<IUnknown>(IID_IUnknown);
  ASSERT_EQ(host.Navigate(L"http://127.0.0.1:18080/one.html"), S_OK);
  // Three DocumentComplete events, for the frame, one.html and two.html, mean the whole script has
  // played.
  ASSERT_TRUE(host.WaitFor(DISPID_DOCUMENTCOMPLETE, 3));

  struct Expected {
    DISPID id;
    const wchar_t* url;
    bool fromFrame;
  } expected[] = {
      {DISPID_BEFORENAVIGATE2, L"http://127.0.0.1:18080/one.html", false},
      {DISPID_NAVIGATECOMPLETE2, L"http://127.0.0.1:18080/one.html", false},
      {DISPID_TITLECHANGE, L"One", false},
      {DISPID_BEFORENAVIGATE2, L"http://127.0.0.1:18080/frame.html", true},
      {DISPID_NAVIGATECOMPLETE2, L"http://127.0.0.1:18080/frame.html", true},
      {DISPID_DOCUMENTCOMPLETE, L"http://127.0.0.1:18080/frame.html", true},
      {DISPID_DOCUMENTCOMPLETE, L"http://127.0.0.1:18080/one.html", false},
      {DISPID_NEWWINDOW3, L"http://127.0.0.1:18082/kf.html", false},
      {DISPID_BEFORENAVIGATE2, L"http://127.0.0.1:18080/two.html", false},
      {DISPID_NAVIGATECOMPLETE2, L"http://127.0.0.1:18080/two.html", false},
      {DISPID_TITLECHANGE, L"第二", false},
      {DISPID_DOCUMENTCOMPLETE, L"http://127.0.0.1:18080/two.html", false},
  };
  ASSERT_EQ(host.events.size(), std::size(expected));
  // events[3] is the frame's BeforeNavigate2. Its source must be an object separate from the top
  // browser.
  IUnknown* frame = host.events[3].source;
  EXPECT_NE(frame, nullptr);
  EXPECT_NE(frame, self.Get());
  for (size_t i = 0; i < std::size(expected); ++i) {
    const ReceivedEvent& e = host.events[i];
    EXPECT_EQ(e.id, expected[i].id) << i;
    EXPECT_EQ(e.url, expected[i].url) << i;
    // Title and new-window events are not checked for their source.
    if (e.id == DISPID_TITLECHANGE || e.id == DISPID_NEWWINDOW3) continue;
    EXPECT_EQ(e.source, expected[i].fromFrame ? frame : self.Get()) << i;
  }

  // Argument types are listed in DISPPARAMS order, last parameter first. For BeforeNavigate2,
  // index 0 is the by-reference Cancel flag and the last is the navigating object's dispatch.
  // referredTypes gives the type each VT_BYREF|VT_VARIANT points to, so index 5 is the URL string
  // and index 4 the flags.
  const VARTYPE ref = VT_BYREF | VT_VARIANT;
  EXPECT_EQ(host.events[0].types,
            (std::vector<VARTYPE>{VT_BYREF | VT_BOOL, ref, ref, ref, ref, ref, VT_DISPATCH}));
  EXPECT_EQ(host.events[0].referredTypes[5], VT_BSTR);
  EXPECT_EQ(host.events[0].referredTypes[4], VT_I4);
  EXPECT_EQ(host.events[1].types, (std::vector<VARTYPE>{ref, VT_DISPATCH}));
  EXPECT_EQ(host.events[1].referredTypes[0], VT_BSTR);
  EXPECT_EQ(host.events[2].types, std::vector<VARTYPE>{VT_BSTR});
  EXPECT_EQ(host.events[6].types, (std::vector<VARTYPE>{ref, VT_DISPATCH}));
  // NewWindow3 carries the URL and context strings, the script's 6 as flags, a by-reference Cancel
  // and a by-reference dispatch for a new window.
  const ReceivedEvent& popup = host.events[7];
  EXPECT_EQ(popup.types, (std::vector<VARTYPE>{VT_BSTR, VT_BSTR, VT_I4, VT_BYREF | VT_BOOL,
                                               VT_BYREF | VT_DISPATCH}));
  EXPECT_EQ(popup.context, L"http://127.0.0.1:18080/one.html");
  EXPECT_EQ(popup.number, 6);

  BSTR location = nullptr;
  ASSERT_EQ(host.Browser()->get_LocationURL(&location), S_OK);
  // After the script's navigate, the browser reports two.html as its location.
  EXPECT_EQ(Text(location), L"http://127.0.0.1:18080/two.html");
  SysFreeString(location);
  EXPECT_NE(Log().find("cancelled: nothing opened"), std::string::npos);
}

TEST_F(StandinBrowserTest, DocumentsHoldWhatTheScriptGaveAndLogWhatTheHostDid) {
  UseScript(kTwoPages);
  TestHost& host = Host();
  bool checked = false;
  // The callback runs for every recorded event but inspects the document only at one.html's
  // DocumentComplete, before the script moves on to two.html.
  host.onEvent = [&](const ReceivedEvent& e) {
    if (e.id != DISPID_DOCUMENTCOMPLETE || e.url != L"http://127.0.0.1:18080/one.html") return;
    // checked proves the callback ran. An ASSERT inside the lambda returns only from the lambda,
    // not from the test.
    checked = true;
    ComPtr<IHTMLDocument2> doc = host.Document();
    ASSERT_TRUE(doc);
    BSTR s = nullptr;
    ASSERT_EQ(doc->get_title(&s), S_OK);
    EXPECT_EQ(Text(s), L"One");
    SysFreeString(s);
    ComPtr<IHTMLElement> body;
    ASSERT_EQ(doc->get_body(body.Put()), S_OK);
    ASSERT_EQ(body->get_innerHTML(&s), S_OK);
    EXPECT_EQ(Text(s), L"<p>first page</p>");
    SysFreeString(s);
    ComPtr<IHTMLBodyElement> bodyElement = body.As<IHTMLBodyElement>(IID_IHTMLBodyElement);
    ASSERT_TRUE(bodyElement);
    BSTR no = SysAllocString(L"no");
    // put_scroll must succeed, and the call is checked later in the log.
    EXPECT_EQ(bodyElement->put_scroll(no), S_OK);
    SysFreeString(no);

    ComPtr<IHTMLWindow2> window;
    ASSERT_EQ(doc->get_parentWindow(window.Put()), S_OK);
    ComPtr<IDispatch> external;
    ASSERT_EQ(window->get_external(external.Put()), S_OK);
    // window.external must resolve to the host's own IDispatch.
    EXPECT_EQ(external.Get(), static_cast<IDispatch*>(&host));

    ComPtr<IHTMLDocument3> doc3 = doc.As<IHTMLDocument3>(IID_IHTMLDocument3);
    ASSERT_TRUE(doc3);
    BSTR id = SysAllocString(L"login_user");
    ComPtr<IHTMLElement> user;
    ASSERT_EQ(doc3->getElementById(id, user.Put()), S_OK);
    SysFreeString(id);
    ASSERT_TRUE(user);
    ASSERT_EQ(user->get_innerText(&s), S_OK);
    EXPECT_EQ(Text(s), L"alice");
    SysFreeString(s);

    id = SysAllocString(L"box");
    ComPtr<IHTMLElement> box;
    ASSERT_EQ(doc3->getElementById(id, box.Put()), S_OK);
    SysFreeString(id);
    ASSERT_TRUE(box);
    BSTR value = SysAllocString(L"value");
    VARIANT v;
    VariantInit(&v);
    ASSERT_EQ(box->getAttribute(value, 0, &v), S_OK);
    ASSERT_EQ(v.vt, VT_BSTR);
    EXPECT_EQ(Text(v.bstrVal), L"42");
    VariantClear(&v);
    v.vt = VT_BSTR;
    v.bstrVal = SysAllocString(L"bob");
    EXPECT_EQ(box->setAttribute(value, v, 1), S_OK);
    VariantClear(&v);
    ASSERT_EQ(box->getAttribute(value, 0, &v), S_OK);
    EXPECT_EQ(Text(v.bstrVal), L"bob");
    VariantClear(&v);
    SysFreeString(value);
    EXPECT_EQ(box->click(), S_OK);

    id = SysAllocString(L"missing");
    ComPtr<IHTMLElement> missing;
    // An unknown id succeeds with a null element rather than an error.
    EXPECT_EQ(doc3->getElementById(id, missing.Put()), S_OK);
    EXPECT_FALSE(missing);
    SysFreeString(id);
  };
  ASSERT_EQ(host.Navigate(L"http://127.0.0.1:18080/one.html"), S_OK);
  ASSERT_TRUE(host.WaitFor(DISPID_DOCUMENTCOMPLETE, 3));
  EXPECT_TRUE(checked);
  std::string log = Log();
  // Each call made inside the callback must appear in the log with its arguments.
  for (const char* line :
       {"IHTMLBodyElement::put_scroll \"no\"",
        "IHTMLElement::setAttribute id=\"box\" name=\"value\" value=\"bob\" flags=1",
        "IHTMLElement::click id=\"box\""})
    EXPECT_NE(log.find(line), std::string::npos) << line;
}

TEST_F(StandinBrowserTest, FlashWindowFillsTheBrowserWindowOnlyWhereTheScriptAsks) {
  UseScript(kTwoPages);
  TestHost& host = Host();
  HWND shell = host.ShellBrowserWindow();
  // After the first DocumentComplete, the frame's, one.html is still loading and no flash window
  // exists yet.
  ASSERT_TRUE(host.Navigate(L"http://127.0.0.1:18080/one.html") == S_OK &&
              host.WaitFor(DISPID_DOCUMENTCOMPLETE, 1));
  EXPECT_EQ(FindWindowExW(shell, nullptr, L"MacromediaFlashPlayerActiveX", nullptr), nullptr);
  // The third completion is two.html, whose flash line adds the window.
  ASSERT_TRUE(host.WaitFor(DISPID_DOCUMENTCOMPLETE, 3));
  HWND flash = FindWindowExW(shell, nullptr, L"MacromediaFlashPlayerActiveX", nullptr);
  ASSERT_NE(flash, nullptr);
  // The flash window follows the browser window's size: resizing the shell to 300×200 gives it a
  // 300×200 client area.
  MoveWindow(shell, 0, 0, 300, 200, TRUE);
  RECT rc;
  GetClientRect(flash, &rc);
  EXPECT_EQ(rc.right, 300);
  EXPECT_EQ(rc.bottom, 200);
  // elsewhere.html has no page in the script. It completes as the fourth document, and the flash
  // window must be gone.
  ASSERT_TRUE(host.Navigate(L"http://127.0.0.1:18080/elsewhere.html") == S_OK &&
              host.WaitFor(DISPID_DOCUMENTCOMPLETE, 4));
  EXPECT_EQ(FindWindowExW(shell, nullptr, L"MacromediaFlashPlayerActiveX", nullptr), nullptr);
}

TEST_F(StandinBrowserTest, PaintsTheTitleAndAddressOfTheLoadedPage) {
  UseScript("page http://127.0.0.1:18080/one.html\n  title A rather long page title\n");
  TestHost& host = Host();
  HWND page = host.ShellBrowserWindow();
  // A capture before navigating is the baseline for counting dark pixels.
  const testsupport::Pixels blank = testsupport::PrintClient(page);
  ASSERT_GT(blank.width, 0);
  ASSERT_TRUE(host.Navigate(L"http://127.0.0.1:18080/one.html") == S_OK &&
              host.WaitFor(DISPID_DOCUMENTCOMPLETE));
  const testsupport::Pixels loaded = testsupport::PrintClient(page);
  testsupport::SaveBmp(loaded, testsupport::TestOutputDir() + L"\\standin_page.bmp");
  // The title line, then the address line, gain text; the page below stays white.
  EXPECT_GT(DarkPixels(loaded, 8, 28), DarkPixels(blank, 8, 28) + 50);
  // Rows 8 to 27 hold the title and rows 28 to 47 the address, each needing over 50 more dark
  // pixels than the blank capture. From row 60 down, not one dark pixel may appear.
  EXPECT_GT(DarkPixels(loaded, 28, 48), DarkPixels(blank, 28, 48) + 50);
  EXPECT_EQ(DarkPixels(loaded, 60, loaded.height), 0);
}

TEST_F(StandinBrowserTest, CancelledNavigationsStop) {
  struct Case {
    const char* name;
    const wchar_t* cancel;
    int documents;  // DocumentComplete events in all, the page's own navigation included
    std::vector<DISPID> events;  // what one.html fired
  } cases[] = {
      {"top", L"http://127.0.0.1:18080/one.html", 0, {DISPID_BEFORENAVIGATE2}},
      {"frame",
       L"http://127.0.0.1:18080/frame.html",
       2,
       {DISPID_BEFORENAVIGATE2, DISPID_NAVIGATECOMPLETE2, DISPID_TITLECHANGE,
        DISPID_BEFORENAVIGATE2, DISPID_DOCUMENTCOMPLETE}},
  };
  UseScript(
      "page http://127.0.0.1:18080/one.html\n"
      "  frame http://127.0.0.1:18080/frame.html\n"
      "  wait 30\n"
      "  navigate http://127.0.0.1:18080/two.html\n");
  // A fresh host per case keeps one case's events and cancel setting out of the next; the script
  // file stays the same.
  for (const Case& c : cases) {
    host_.reset();
    TestHost& host = Host();
    // cancelNavigationTo names the URL whose BeforeNavigate2 the host cancels.
    host.cancelNavigationTo = c.cancel;
    ASSERT_EQ(host.Navigate(L"http://127.0.0.1:18080/one.html"), S_OK);
    // Cancelling the top page completes no document, so there is nothing to wait for.
    if (c.documents > 0) {
      EXPECT_TRUE(host.WaitFor(DISPID_DOCUMENTCOMPLETE, c.documents)) << c.name;
    }
    // The extra pumping lets any late event arrive before counting.
    testsupport::PumpFor(100);
    std::vector<DISPID> got;
    for (const ReceivedEvent& e : host.events)
      if (e.url != L"http://127.0.0.1:18080/two.html") got.push_back(e.id);
    EXPECT_EQ(got, c.events) << c.name;
    // In the frame case, 2 counts one.html and two.html: cancelling the frame does not stop the
    // page's navigate line. Cancelling the top page completes nothing at all.
    EXPECT_EQ(host.Count(DISPID_DOCUMENTCOMPLETE), c.documents)
        << c.name << ": the page's script still navigates";
  }
}

TEST_F(StandinBrowserTest, NewWindowOpensNothingWhenCancelledAndIsLoggedOtherwise) {
  struct Case {
    bool cancel;
    const char* logged;
  } cases[] = {{true, "cancelled: nothing opened"},
               {false, "not cancelled: a new window would open"}};
  UseScript("page http://127.0.0.1:18080/one.html\n  newwindow http://127.0.0.1:18082/kf.html\n");
  for (const Case& c : cases) {
    // Deleting the log per case makes the searched line come from this case only.
    DeleteFileW(logPath_.c_str());
    host_.reset();
    TestHost& host = Host();
    host.cancelNewWindow = c.cancel;
    ASSERT_EQ(host.Navigate(L"http://127.0.0.1:18080/one.html"), S_OK);
    ASSERT_TRUE(host.WaitFor(DISPID_NEWWINDOW3));
    std::string log = Log();
    EXPECT_NE(log.find(c.logged), std::string::npos) << log;
    // PumpUntil must time out after 100 ms. A second BeforeNavigate2 would mean the new-window
    // request navigated this browser.
    EXPECT_EQ(testsupport::PumpUntil([&] { return host.Count(DISPID_BEFORENAVIGATE2) > 1; }, 100),
              false)
        << "a new window request navigated the browser";
  }
}

TEST_F(StandinBrowserTest, ScriptErrorsAskTheHostWhoDecidesWhetherScriptsGoOn) {
  struct Case {
    VARIANT_BOOL answer;
    int navigations;
  } cases[] = {{VARIANT_TRUE, 2}, {VARIANT_FALSE, 1}};
  UseScript(
      "page http://127.0.0.1:18080/one.html\n"
      "  scripterror 12 5 -2146827850 Object expected\n"
      "  navigate http://127.0.0.1:18080/after.html\n");
  for (const Case& c : cases) {
    host_.reset();
    TestHost& host = Host();
    // scriptErrorAnswer is what the host returns when asked about the error. True lets the script
    // reach its navigate, giving two documents; false stops it at one.
    host.scriptErrorAnswer = c.answer;
    ASSERT_EQ(host.Navigate(L"http://127.0.0.1:18080/one.html"), S_OK);
    // The result is not checked here. The exact count is checked after 100 ms more pumping, so a
    // late extra navigation would show.
    testsupport::PumpUntil([&] { return host.Count(DISPID_DOCUMENTCOMPLETE) == c.navigations; },
                           2000);
    testsupport::PumpFor(100);
    // The host receives the script's line, character, code and message, followed by the page's
    // URL.
    EXPECT_EQ(host.scriptErrorValues,
              (std::vector<std::wstring>{L"12", L"5", L"-2146827850", L"Object expected",
                                         L"http://127.0.0.1:18080/one.html"}));
    EXPECT_EQ(host.Count(DISPID_DOCUMENTCOMPLETE), c.navigations) << c.answer;
  }
}

TEST_F(StandinBrowserTest, NavigationErrorsCarryTheStatusAndNothingCompletes) {
  UseScript("page http://127.0.0.1:18080/gone.html\n  error 404\n");
  TestHost& host = Host();
  ASSERT_EQ(host.Navigate(L"http://127.0.0.1:18080/gone.html"), S_OK);
  ASSERT_TRUE(host.WaitFor(DISPID_NAVIGATEERROR));
  testsupport::PumpFor(50);
  // Only BeforeNavigate2 and NavigateError arrive: an error is followed by neither
  // NavigateComplete2 nor DocumentComplete.
  ASSERT_EQ(host.events.size(), 2u);
  const ReceivedEvent& e = host.events[1];
  const VARTYPE ref = VT_BYREF | VT_VARIANT;
  // NavigateError's types, last parameter first: Cancel by reference, then the status code, frame
  // and URL variants by reference, then the dispatch.
  EXPECT_EQ(e.types, (std::vector<VARTYPE>{VT_BYREF | VT_BOOL, ref, ref, ref, VT_DISPATCH}));
  EXPECT_EQ(e.url, L"http://127.0.0.1:18080/gone.html");
  // number carries the status from the script's error line, here 404.
  EXPECT_EQ(e.number, 404);
}

TEST_F(StandinBrowserTest, WithoutAScriptEveryNavigationCompletesWithAnEmptyDocument) {
  TestHost& host = Host();
  ComPtr<IDispatch> none;
  // Before any navigation there is no document: get_Document returns S_FALSE and a null pointer.
  EXPECT_EQ(host.Browser()->get_Document(none.Put()), S_FALSE);
  EXPECT_FALSE(none);
  // Without a script, any URL, query string included, completes exactly once with an empty title
  // and body.
  ASSERT_EQ(host.Navigate(L"http://127.0.0.1:18080/wd/index.html?runcount=1"), S_OK);
  ASSERT_TRUE(host.WaitFor(DISPID_DOCUMENTCOMPLETE));
  EXPECT_EQ(host.Count(DISPID_NAVIGATECOMPLETE2), 1);
  ComPtr<IHTMLDocument2> doc = host.Document();
  ASSERT_TRUE(doc);
  BSTR s = nullptr;
  ASSERT_EQ(doc->get_title(&s), S_OK);
  EXPECT_EQ(Text(s), L"");
  SysFreeString(s);
  ComPtr<IHTMLElement> body;
  ASSERT_EQ(doc->get_body(body.Put()), S_OK);
  ASSERT_EQ(body->get_innerHTML(&s), S_OK);
  EXPECT_EQ(Text(s), L"");
  SysFreeString(s);
}

}  // namespace
