/*
 * Tests how CWebBrowser routes DWebBrowserEvents2 calls to its callback members and how its Exec
 * answers command groups. It also tests the CImpIDispatch external object's name lookup and
 * reference counting. EventArgs builds DISPPARAMS in the reversed order that IDispatch::Invoke
 * uses, and Recorder binds the callbacks to log each call and set the cancel flags. Fire invokes
 * the site and checks that the result, exception and argument-error outputs keep their sentinel
 * values. The cases cover well-formed events, several frames, NewWindow3's out slot, short or
 * mistyped argument lists, unknown DISPIDs, an IID other than IID_NULL and a throwing callback.
 */
#include <gtest/gtest.h>

#include <exdispid.h>

#include <stdexcept>
#include <string>
#include <vector>

#include "ComOwners.h"
#include "WebBrowser.h"

namespace {

// Builds an event's DISPPARAMS the way the control does: parameters given
// first to last, stored last to first.
class EventArgs {
 public:
  // Pushed by value; the BSTR is freed by VariantClear in the destructor.
  EventArgs& Text(const wchar_t* text) {
    VARIANT v;
    VariantInit(&v);
    v.vt = VT_BSTR;
    v.bstrVal = SysAllocString(text);
    return Push(v);
  }
  // A URL passed by reference, as BeforeNavigate2, NavigateComplete2 and
  // DocumentComplete carry it.
  EventArgs& TextByRef(const wchar_t* text) {
    // The inner VARIANT sits behind a unique_ptr so its address stays fixed while the vectors
    // grow. The outer VT_BYREF entry owns nothing, so ScopedVariant frees the BSTR.
    inner_.push_back(std::make_unique<ScopedVariant>());
    ScopedVariant& target = *inner_.back();
    target->vt = VT_BSTR;
    target->bstrVal = SysAllocString(text);
    VARIANT v;
    VariantInit(&v);
    v.vt = VT_BYREF | VT_VARIANT;
    v.pvarVal = target.Get();
    return Push(v);
  }
  EventArgs& Dispatch(IDispatch* object) {
    VARIANT v;
    VariantInit(&v);
    v.vt = VT_DISPATCH;
    v.pdispVal = object;
    // Takes a reference because VariantClear in the destructor releases one.
    if (object) object->AddRef();
    return Push(v);
  }
  EventArgs& Number(LONG n) {
    VARIANT v;
    VariantInit(&v);
    v.vt = VT_I4;
    v.lVal = n;
    return Push(v);
  }
  // Points at the caller's variable, so a handler's write lands there. VariantClear frees nothing
  // behind a byref.
  EventArgs& BoolOut(VARIANT_BOOL* target) {
    VARIANT v;
    VariantInit(&v);
    v.vt = VT_BYREF | VT_BOOL;
    v.pboolVal = target;
    return Push(v);
  }
  EventArgs& DispatchOut(IDispatch** slot) {
    VARIANT v;
    VariantInit(&v);
    v.vt = VT_BYREF | VT_DISPATCH;
    v.ppdispVal = slot;
    return Push(v);
  }
  ~EventArgs() {
    for (VARIANT& v : args_) VariantClear(&v);
  }
  // Example: Text(a).Number(1) gives rgvarg[0] = 1 and rgvarg[1] = a, so the first parameter ends
  // up last. reversed_ holds shallow copies and is never cleared itself.
  DISPPARAMS* Params() {
    reversed_.assign(args_.rbegin(), args_.rend());
    params_.rgvarg = reversed_.empty() ? nullptr : reversed_.data();
    params_.cArgs = static_cast<UINT>(reversed_.size());
    return &params_;
  }

 private:
  EventArgs& Push(const VARIANT& v) {
    args_.push_back(v);
    return *this;
  }
  std::vector<VARIANT> args_;
  std::vector<VARIANT> reversed_;
  std::vector<std::unique_ptr<ScopedVariant>> inner_;
  DISPPARAMS params_ = {};
};

class Recorder {
 public:
  // The lambdas capture this, so the Recorder has to stay alive for as long as events are fired at
  // site.
  explicit Recorder(CWebBrowser& site) {
    site.onTitleChange = [this](const wchar_t* title) { Add(L"title " + std::wstring(title)); };
    site.onDocumentComplete = [this](IDispatch* frame, const wchar_t* url) {
      frames.push_back(frame);
      Add(L"document " + std::wstring(url));
    };
    site.onNavigateComplete = [this](const wchar_t* url) { Add(L"navigate " + std::wstring(url)); };
    // Setting cancel lets a test see the handler's write reach the caller's variable through the
    // by-ref argument.
    site.onBeforeNavigate = [this](IDispatch* frame, const wchar_t* url, VARIANT_BOOL*& cancel) {
      frames.push_back(frame);
      Add(L"before " + std::wstring(url));
      *cancel = VARIANT_TRUE;
    };
    site.onNewWindow = [this](IDispatch** slot, VARIANT_BOOL*& cancel, DWORD flags,
                              const wchar_t* context, const wchar_t* url) {
      Add(L"new " + std::to_wstring(flags) + L" " + context + L" " + url);
      // The slot pointer is kept so a test can compare it with the caller's own variable.
      newWindowSlot = slot;
      *cancel = VARIANT_TRUE;
    };
    site.onQuit = [this] { Add(L"quit"); };
  }
  void Add(std::wstring call) { calls.push_back(std::move(call)); }

  std::vector<std::wstring> calls;
  std::vector<IDispatch*> frames;
  IDispatch** newWindowSlot = nullptr;
};

// The sentinels 77, 99 and 55 show whether Invoke wrote to any of its output parameters.
HRESULT Fire(CWebBrowser& site, DISPID id, EventArgs& args, REFIID riid = IID_NULL) {
  VARIANT result;
  VariantInit(&result);
  result.vt = VT_I4;
  result.lVal = 77;
  EXCEPINFO exception = {};
  exception.scode = 99;
  UINT argError = 55;
  HRESULT hr = site.Invoke(id, riid, LOCALE_USER_DEFAULT, DISPATCH_METHOD, args.Params(), &result,
                           &exception, &argError);
  // The outputs belong to the caller and are never written.
  EXPECT_EQ(result.vt, VT_I4);
  EXPECT_EQ(result.lVal, 77);
  EXPECT_EQ(exception.scode, 99);
  EXPECT_EQ(argError, 55u);
  return hr;
}

// Even with well-formed arguments, every listed DISPID is refused with E_INVALIDARG before any
// callback runs.
TEST(EventDispatch, AnIidOtherThanNullIsRefusedForEveryEvent) {
  CWebBrowser site;
  Recorder recorder(site);
  const DISPID ids[] = {DISPID_QUIT, DISPID_TITLECHANGE, DISPID_NAVIGATECOMPLETE2,
                        DISPID_DOCUMENTCOMPLETE};
  for (DISPID id : ids) {
    EventArgs args;
    args.Dispatch(nullptr).TextByRef(L"http://a/");
    EXPECT_EQ(Fire(site, id, args, IID_IDispatch), E_INVALIDARG) << id;
  }
  EXPECT_TRUE(recorder.calls.empty());
}

// The DocumentComplete callback gets the frame, while the NavigateComplete2 callback gets only the
// URL. That is why frames ends up holding just two entries, from BeforeNavigate2 and
// DocumentComplete.
TEST(EventDispatch, EventsReachTheirCallbacksWithTheirArgumentsInPlace) {
  CWebBrowser site;
  Recorder recorder(site);
  CImpIDispatch frame;
  VARIANT_BOOL cancel = VARIANT_FALSE;
  {
    EventArgs args;
    args.Text(L"Valdris");
    EXPECT_EQ(Fire(site, DISPID_TITLECHANGE, args), S_OK);
  }
  {
    EventArgs args;  // pDisp, URL, Flags, TargetFrameName, PostData, Headers, Cancel
    args.Dispatch(&frame)
        .TextByRef(L"http://game/a")
        .Number(0)
        .Text(L"")
        .Number(0)
        .Text(L"")
        .BoolOut(&cancel);
    EXPECT_EQ(Fire(site, DISPID_BEFORENAVIGATE2, args), S_OK);
  }
  {
    EventArgs args;
    args.Dispatch(&frame).TextByRef(L"http://game/b");
    EXPECT_EQ(Fire(site, DISPID_NAVIGATECOMPLETE2, args), S_OK);
    EXPECT_EQ(Fire(site, DISPID_DOCUMENTCOMPLETE, args), S_OK);
  }
  EXPECT_EQ(recorder.calls,
            (std::vector<std::wstring>{L"title Valdris", L"before http://game/a",
                                       L"navigate http://game/b", L"document http://game/b"}));
  EXPECT_EQ(cancel, VARIANT_TRUE);
  EXPECT_EQ(recorder.frames, (std::vector<IDispatch*>{&frame, &frame}));
}

// The frames fire child first and top last. Calls and frames come out in exactly that firing
// order, and nothing is reordered by frame.
TEST(EventDispatch, EachFrameOfAPageReachesTheCallbacks) {
  CWebBrowser site;
  Recorder recorder(site);
  CImpIDispatch top, left, right;
  for (CImpIDispatch* frame : {&left, &right, &top}) {
    EventArgs args;
    args.Dispatch(frame).TextByRef(frame == &top ? L"top" : frame == &left ? L"left" : L"right");
    EXPECT_EQ(Fire(site, DISPID_NAVIGATECOMPLETE2, args), S_OK);
    EXPECT_EQ(Fire(site, DISPID_DOCUMENTCOMPLETE, args), S_OK);
  }
  EXPECT_EQ(recorder.calls,
            (std::vector<std::wstring>{L"navigate left", L"document left", L"navigate right",
                                       L"document right", L"navigate top", L"document top"}));
  EXPECT_EQ(recorder.frames, (std::vector<IDispatch*>{&left, &right, &top}));
}

// newWindowSlot equal to &newBrowser shows that the callback gets the caller's own pointer slot
// rather than a copy.
TEST(EventDispatch, NewWindow3HandsOverSlotCancelFlagsAndBothUrls) {
  CWebBrowser site;
  Recorder recorder(site);
  IDispatch* newBrowser = nullptr;
  VARIANT_BOOL cancel = VARIANT_FALSE;
  EventArgs args;  // ppDisp, Cancel, dwFlags, bstrUrlContext, bstrUrl
  args.DispatchOut(&newBrowser)
      .BoolOut(&cancel)
      .Number(6)
      .Text(L"http://game/ctx")
      .Text(L"http://pay/");
  EXPECT_EQ(Fire(site, DISPID_NEWWINDOW3, args), S_OK);
  EXPECT_EQ(recorder.calls, (std::vector<std::wstring>{L"new 6 http://game/ctx http://pay/"}));
  EXPECT_EQ(recorder.newWindowSlot, &newBrowser);
  EXPECT_EQ(cancel, VARIANT_TRUE);
}

// Each row gives one argument fewer than its event takes: 7 for BeforeNavigate2, 2 for
// NavigateComplete2 and DocumentComplete, 5 for NewWindow3. The site answers S_OK and calls no
// callback.
TEST(EventDispatch, ShortOrMistypedEventsDoNothingAndSucceed) {
  CWebBrowser site;
  Recorder recorder(site);
  struct Row {
    const char* name;
    DISPID id;
    int argumentCount;
  } rows[] = {
      {"TitleChange without argument", DISPID_TITLECHANGE, 0},
      {"BeforeNavigate2 with 5", DISPID_BEFORENAVIGATE2, 5},
      {"BeforeNavigate2 with 6", DISPID_BEFORENAVIGATE2, 6},
      {"NavigateComplete2 with 1", DISPID_NAVIGATECOMPLETE2, 1},
      {"DocumentComplete with 1", DISPID_DOCUMENTCOMPLETE, 1},
      {"NewWindow3 with 4", DISPID_NEWWINDOW3, 4},
  };
  for (const Row& row : rows) {
    EventArgs args;
    for (int i = 0; i < row.argumentCount; ++i) args.TextByRef(L"http://x/");
    EXPECT_EQ(Fire(site, row.id, args), S_OK) << row.name;
  }
  // A number where TitleChange expects text is ignored in the same way.
  EventArgs number;
  number.Number(5);
  EXPECT_EQ(Fire(site, DISPID_TITLECHANGE, number), S_OK);
  EXPECT_TRUE(recorder.calls.empty());
}

// Quit, CommandStateChange and NavigateError succeed even with no arguments, but only Quit reaches
// a callback. Every other listed DISPID gives DISP_E_MEMBERNOTFOUND.
TEST(EventDispatch, OnlyTheHandledEventsAreKnown) {
  CWebBrowser site;
  Recorder recorder(site);
  struct Row {
    DISPID id;
    HRESULT expected;
  } rows[] = {
      {DISPID_QUIT, S_OK},
      {DISPID_COMMANDSTATECHANGE, S_OK},
      {DISPID_NAVIGATEERROR, S_OK},
      {DISPID_NEWWINDOW2, DISP_E_MEMBERNOTFOUND},
      {DISPID_DOWNLOADBEGIN, DISP_E_MEMBERNOTFOUND},
      {DISPID_DOWNLOADCOMPLETE, DISP_E_MEMBERNOTFOUND},
      {DISPID_PROGRESSCHANGE, DISP_E_MEMBERNOTFOUND},
      {DISPID_STATUSTEXTCHANGE, DISP_E_MEMBERNOTFOUND},
  };
  for (const Row& row : rows) {
    EventArgs args;
    EXPECT_EQ(Fire(site, row.id, args), row.expected) << row.id;
  }
  EXPECT_EQ(recorder.calls, (std::vector<std::wstring>{L"quit"}));
}

// With no callback bound the event still succeeds. A callback that throws becomes DISP_E_EXCEPTION
// instead of leaving Invoke.
TEST(EventDispatch, UnboundCallbacksAndThrowingCallbacksAreSafe) {
  CWebBrowser site;
  EventArgs args;
  args.Dispatch(nullptr).TextByRef(L"http://a/");
  EXPECT_EQ(Fire(site, DISPID_DOCUMENTCOMPLETE, args), S_OK);
  site.onNavigateComplete = [](const wchar_t*) { throw std::runtime_error("handler failed"); };
  EXPECT_EQ(Fire(site, DISPID_NAVIGATECOMPLETE2, args), DISP_E_EXCEPTION);
}

// Only command 40 in the docHost group is answered, with VT_BOOL true even when no document
// exists. A null or other group gives OLECMDERR_E_UNKNOWNGROUP, and QueryStatus reports no support
// and sets no flags.
TEST(ScriptErrorCommand, AnswersOnlyTheScriptErrorOfTheDocHostGroup) {
  const GUID docHost = {
      0xf38bc242, 0xb950, 0x11d1, {0x89, 0x18, 0x00, 0xc0, 0x4f, 0xc2, 0xc8, 0x36}};
  const GUID other = {0x12345678, 0x1, 0x2, {3, 4, 5, 6, 7, 8, 9, 10}};
  struct Row {
    const char* name;
    const GUID* group;
    DWORD command;
    HRESULT expected;
    bool answered;
  } rows[] = {
      {"null group", nullptr, 40, OLECMDERR_E_UNKNOWNGROUP, false},
      {"other group", &other, 40, OLECMDERR_E_UNKNOWNGROUP, false},
      {"command 41", &docHost, 41, OLECMDERR_E_NOTSUPPORTED, false},
      {"script error without document", &docHost, 40, S_OK, true},
  };
  CWebBrowser site;
  for (const Row& row : rows) {
    VARIANT output;
    VariantInit(&output);
    EXPECT_EQ(site.Exec(row.group, row.command, 0, nullptr, &output), row.expected) << row.name;
    EXPECT_EQ(output.vt, row.answered ? VT_BOOL : VT_EMPTY) << row.name;
    if (row.answered) {
      EXPECT_EQ(output.boolVal, VARIANT_TRUE) << row.name;
    }
  }
  OLECMD command = {40, 0};
  EXPECT_EQ(site.QueryStatus(&docHost, 1, &command, nullptr), OLECMDERR_E_NOTSUPPORTED);
  EXPECT_EQ(command.cmdf, 0u);
}

// With no names added, each requested id becomes DISPID_UNKNOWN. Asking for zero names succeeds.
TEST(ExternalObject, EveryNameIsUnknownWhileTheTableIsEmpty) {
  CImpIDispatch external;
  LPOLESTR names[] = {const_cast<LPOLESTR>(L"anything"), const_cast<LPOLESTR>(L"other")};
  DISPID ids[2] = {5, 6};
  EXPECT_EQ(external.GetIDsOfNames(IID_NULL, names, 2, 0, ids), DISP_E_UNKNOWNNAME);
  EXPECT_EQ(ids[0], DISPID_UNKNOWN);
  EXPECT_EQ(ids[1], DISPID_UNKNOWN);
  EXPECT_EQ(external.GetIDsOfNames(IID_NULL, names, 0, 0, ids), S_OK);
}

// For the duplicate play, the lower id 4 wins. Stop fails because matching is exact, and that one
// miss makes the whole call DISP_E_UNKNOWNNAME while the other names still get their ids.
TEST(ExternalObject, LooksNamesUpExactlyInAscendingIdOrder) {
  CImpIDispatch external;
  external.AddName(9, L"play");
  external.AddName(4, L"play");
  external.AddName(2, L"stop");
  LPOLESTR names[] = {const_cast<LPOLESTR>(L"play"), const_cast<LPOLESTR>(L"Stop"),
                      const_cast<LPOLESTR>(L"stop")};
  DISPID ids[3] = {};
  EXPECT_EQ(external.GetIDsOfNames(IID_NULL, names, 3, 0, ids), DISP_E_UNKNOWNNAME);
  EXPECT_EQ(ids[0], 4);
  EXPECT_EQ(ids[1], DISPID_UNKNOWN);
  EXPECT_EQ(ids[2], 2);
}

TEST(ExternalObject, AnswersOnlyIUnknownAndIDispatchAndCountsWithoutFreeing) {
  // IID_IDispatchEx; the MinGW import libraries do not carry it.
  const IID IID_IDispatchEx = {
      0xa6ef9860, 0xc720, 0x11d0, {0x93, 0x37, 0x00, 0xa0, 0xc9, 0x0d, 0xca, 0xa9}};
  // Two successful QueryInterface calls leave RefCount at 0, so QueryInterface adds no reference.
  // AddRef and Release then count from zero, and reaching zero does not delete the stack object.
  CImpIDispatch external;
  void* out = reinterpret_cast<void*>(1);
  EXPECT_EQ(external.QueryInterface(IID_IDispatchEx, &out), E_FAIL);
  EXPECT_EQ(out, nullptr);
  EXPECT_EQ(external.QueryInterface(IID_IDispatch, &out), S_OK);
  EXPECT_EQ(out, static_cast<IDispatch*>(&external));
  EXPECT_EQ(external.QueryInterface(IID_IUnknown, &out), S_OK);
  EXPECT_EQ(external.RefCount(), 0);
  EXPECT_EQ(external.AddRef(), 1u);
  EXPECT_EQ(external.AddRef(), 2u);
  EXPECT_EQ(external.Release(), 1u);
  EXPECT_EQ(external.Release(), 0u);
  EXPECT_EQ(external.GetTypeInfoCount(nullptr), E_FAIL);
  EXPECT_EQ(external.GetTypeInfo(0, 0, nullptr), E_FAIL);
  VARIANT result;
  VariantInit(&result);
  DISPPARAMS none = {};
  // Invoke succeeds for any id here and leaves the result empty.
  EXPECT_EQ(external.Invoke(1, IID_NULL, 0, DISPATCH_METHOD, &none, &result, nullptr, nullptr),
            S_OK);
  EXPECT_EQ(result.vt, VT_EMPTY);
}

}  // namespace
