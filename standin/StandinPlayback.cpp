/*
 * Carries out a navigation's plan. StartNavigation looks the url up in the script, makes one
 * FrameObject per scripted frame, hands the planned events to playback_, and Schedule arms the
 * timer for the first delay. Each OnTimer tick runs FireNext for the due event and any that follow
 * with no delay. FireNext picks a Fire method by kind, which packs DWebBrowserEvents2 arguments
 * into EventArgs and sends them through events_. Handlers may cancel, navigate again or run modal
 * loops, and a captured generation_ keeps a cancel or script stop from touching a plan that a
 * newer navigation replaced.
 */
#include "StandinBrowser.h"

#include <docobj.h>
#include <exdispid.h>

#include "CallLog.h"
#include "DocHostCommand.h"

// Playing the script: each navigation becomes a plan of events, fired one
// timer tick at a time on the thread that created the browser.

namespace {

// A frame of a page: the object its events carry.
class FrameObject final : public DispatchStub<IDispatch>, public RefCounted {
 public:
  // Answers only IUnknown and IDispatch. For any other iid, *out is left null and E_NOINTERFACE is
  // returned.
  HRESULT STDMETHODCALLTYPE QueryInterface(REFIID iid, void** out) override {
    if (!out) return E_POINTER;
    *out = nullptr;
    if (iid != IID_IUnknown && iid != IID_IDispatch) return E_NOINTERFACE;
    *out = static_cast<IDispatch*>(this);
    AddRef();
    return S_OK;
  }
  ULONG STDMETHODCALLTYPE AddRef() override { return AddRefImpl(); }
  ULONG STDMETHODCALLTYPE Release() override { return ReleaseImpl(); }
};

}  // namespace

void StandinBrowser::StartNavigation(const std::wstring& url) {
  // Bumped first, so a handler further up the stack that captured the old value can tell its
  // navigation was replaced.
  ++generation_;
  loadingPage_ = FindPage(script_, url);
  if (loadingPage_ && loadingPage_->hangMs > 0) {
    // A control stuck inside a navigation: its thread answers nothing meanwhile.
    LogCall("hang", std::to_wstring(loadingPage_->hangMs) + L" ms in " + Quoted(url.c_str()));
    Sleep(static_cast<DWORD>(loadingPage_->hangMs));
    LogCall("hang over", Quoted(url.c_str()));
  }
  loadingUrl_ = url;
  // The previous page's frames are dropped here. A url the script does not name gets no frames, so
  // all of its events carry the browser itself.
  frames_.clear();
  if (loadingPage_)
    for (size_t i = 0; i < loadingPage_->frames.size(); ++i)
      frames_.push_back(ComPtr<IDispatch>::Attach(new FrameObject()));
  // loadingPage_ may be null here, for a url the script does not name; the plan is still built
  // from the url.
  playback_.Start(PlanNavigation(loadingPage_, url));
  // Set before Schedule, which clears it again at once if the plan came out empty.
  busy_ = true;
  Schedule();
}

void StandinBrowser::Schedule() {
  // The only place in this file where busy_ goes false: after the last event, or straight away for
  // an empty plan.
  if (playback_.Empty()) {
    timer_.Disarm();
    busy_ = false;
    return;
  }
  timer_.Arm(playback_.NextDelayMs());
}

void StandinBrowser::OnTimer() {
  // Disarmed first because a SetTimer timer repeats. Schedule re-arms it with the next event's own
  // delay.
  timer_.Disarm();
  // A host may run a modal loop inside an event; the next event waits for it.
  if (firing_) {
    // Retries at the minimum period until the handler that is still running returns.
    timer_.Arm(USER_TIMER_MINIMUM);
    return;
  }
  // A handler may release the host's last reference to the browser. This copy keeps the object
  // alive until Schedule has run.
  ComPtr<IUnknown> keepAlive = ComPtr<IUnknown>::Copy(static_cast<IOleObject*>(this));
  try {
    firing_ = true;
    // Example: with plan delays 100, 0, 0, 50, one tick fires the first three events, then
    // Schedule arms 50 ms for the fourth.
    do {
      FireNext();
    } while (!playback_.Empty() && playback_.NextDelayMs() == 0);
  } catch (...) {
    LogCall("StandinBrowser", L"an event failed");
  }
  firing_ = false;
  Schedule();
}

IDispatch* StandinBrowser::EventSource(int frame) {
  // Example: with two frames, index 1 gives the second FrameObject and index 5 gives the browser,
  // so a plan naming a frame the page lacks still fires.
  if (frame == kTopLevel || frame >= static_cast<int>(frames_.size())) return Self();
  return frames_[frame].Get();
}

void StandinBrowser::FireNext() {
  PlannedEvent e = playback_.Pop();
  switch (e.kind) {
    case EventKind::BeforeNavigate:
      return FireBeforeNavigate(e);
    case EventKind::NavigateError:
      return FireNavigateError(e);
    case EventKind::NavigateComplete:
      return FireNavigateComplete(e);
    case EventKind::TitleChange:
      return FireTitleChange(e);
    case EventKind::DocumentComplete:
      return FireDocumentComplete(e);
    case EventKind::NewWindow:
      return FireNewWindow(e);
    case EventKind::ScriptError:
      return FireScriptError(e);
    case EventKind::Navigate:
      LogCall("script", L"navigate " + Quoted(e.url.c_str()));
      // Restarts the plan from inside the tick. The do-while in OnTimer then goes on with the new
      // plan's zero-delay events.
      return StartNavigation(e.url);
  }
}

void StandinBrowser::FireBeforeNavigate(const PlannedEvent& e) {
  // Example: if the handler calls Navigate, generation_ moves from 3 to 4, so the captured 3 no
  // longer matches and the cancel leaves the newer plan alone.
  unsigned generation = generation_;
  VARIANT_BOOL cancel = VARIANT_FALSE;
  EventArgs args;
  // Arguments are in event order: frame, URL, Flags 0, empty target frame, empty post data, empty
  // headers, then the cancel flag that the handler writes back.
  args.Dispatch(EventSource(e.frame));
  args.RefText(e.url);
  args.RefLong(0);
  args.RefText(L"");
  args.RefEmpty();
  args.RefText(L"");
  args.RefBool(&cancel);
  events_->Fire(DISPID_BEFORENAVIGATE2, args.Params());
  LogCall("fire BeforeNavigate2", L"frame=" + std::to_wstring(e.frame) + L" " +
                                      Quoted(e.url.c_str()) + L" cancel=" +
                                      std::to_wstring(cancel != VARIANT_FALSE));
  // A navigation started by the handler has replaced this one already.
  if (cancel != VARIANT_FALSE && generation == generation_) playback_.CancelNavigation(e.frame);
}

void StandinBrowser::FireNavigateComplete(const PlannedEvent& e) {
  // Only a top-level completion replaces the document, location and page window, and this runs
  // before the silent check, so a silent completion still moves the browser. Frame completions
  // only fire.
  if (e.frame == kTopLevel) {
    // Gets a null page for a url the script does not name.
    document_ = HtmlDocument::Make(loadingPage_, e.url);
    document_->Window().SetExternal(AskExternal());
    locationUrl_ = e.url;
    page_.Show(locationUrl_, document_->Title());
    // Passing false removes the Flash child left by an earlier page.
    page_.ShowFlash(loadingPage_ && loadingPage_->flash);
  }
  if (e.silent) {
    LogCall("silent NavigateComplete2", Quoted(e.url.c_str()));
    return;
  }
  EventArgs args;
  args.Dispatch(EventSource(e.frame));
  args.RefText(e.url);
  LogCall("fire NavigateComplete2",
          L"frame=" + std::to_wstring(e.frame) + L" " + Quoted(e.url.c_str()));
  events_->Fire(DISPID_NAVIGATECOMPLETE2, args.Params());
}

void StandinBrowser::FireTitleChange(const PlannedEvent& e) {
  EventArgs args;
  // The title travels in the planned event's url field. It is passed by value, unlike the
  // by-reference URLs of the navigation events.
  args.Text(e.url);
  LogCall("fire TitleChange", Quoted(e.url.c_str()));
  events_->Fire(DISPID_TITLECHANGE, args.Params());
}

void StandinBrowser::FireDocumentComplete(const PlannedEvent& e) {
  if (e.silent) {
    LogCall("silent DocumentComplete", Quoted(e.url.c_str()));
    return;
  }
  EventArgs args;
  args.Dispatch(EventSource(e.frame));
  args.RefText(e.url);
  LogCall("fire DocumentComplete",
          L"frame=" + std::to_wstring(e.frame) + L" " + Quoted(e.url.c_str()));
  events_->Fire(DISPID_DOCUMENTCOMPLETE, args.Params());
}

void StandinBrowser::FireNavigateError(const PlannedEvent& e) {
  VARIANT_BOOL cancel = VARIANT_FALSE;
  EventArgs args;
  args.Dispatch(EventSource(e.frame));
  args.RefText(e.url);
  args.RefText(L"");
  args.RefLong(e.status);
  args.RefBool(&cancel);
  // The handler's cancel is only logged. Unlike BeforeNavigate2, this event never changes the
  // plan.
  events_->Fire(DISPID_NAVIGATEERROR, args.Params());
  LogCall("fire NavigateError", Quoted(e.url.c_str()) + L" status=" + std::to_wstring(e.status) +
                                    L" cancel=" + std::to_wstring(cancel != VARIANT_FALSE));
}

void StandinBrowser::FireNewWindow(const PlannedEvent& e) {
  VARIANT_BOOL cancel = VARIANT_FALSE;
  // A browser that the handler stores here comes with a reference under the out-parameter rule.
  // Attach takes over that reference and releases it when given leaves scope.
  IDispatch* newBrowser = nullptr;
  EventArgs args;
  args.RefDispatch(&newBrowser);
  args.RefBool(&cancel);
  // After the slot and cancel come the flags, then the current location as the context url, then
  // the url asked for.
  args.Long(static_cast<long>(e.action.flags));
  args.Text(locationUrl_);
  args.Text(e.url);
  events_->Fire(DISPID_NEWWINDOW3, args.Params());
  ComPtr<IDispatch> given = ComPtr<IDispatch>::Attach(newBrowser);
  if (cancel != VARIANT_FALSE)
    LogCall("fire NewWindow3", Quoted(e.url.c_str()) + L" cancelled: nothing opened");
  else
    LogCall("fire NewWindow3", Quoted(e.url.c_str()) + L" not cancelled: a new window would open" +
                                   (given ? L" in the host's browser" : L""));
}

void StandinBrowser::FireScriptError(const PlannedEvent& e) {
  // The client site must answer IOleCommandTarget and a document must exist. Otherwise the page's
  // scripts stop without the host being asked.
  ComPtr<IOleCommandTarget> host = clientSite_.As<IOleCommandTarget>(IID_IOleCommandTarget);
  if (!host || !document_) {
    LogCall("script error", L"no command target on the client site: the page's scripts stop");
    playback_.StopScripts();
    return;
  }
  const ScriptAction& a = e.action;
  HtmlWindow& window = document_->Window();
  // The error is set on the window only for the length of Exec, so a host that reads the window's
  // event from inside Exec sees these details. It is cleared right after.
  window.SetEvent(
      ScriptErrorEvent::Make(a.errorLine, a.errorCharacter, a.errorCode, a.message, locationUrl_));
  ScopedVariant in;
  ScopedVariant out;
  in->vt = VT_UNKNOWN;
  // The document goes in as IUnknown with a reference of its own, which ScopedVariant releases.
  in->punkVal = ComPtr<IUnknown>::Copy(static_cast<IHTMLDocument2*>(document_.Get())).Detach();
  unsigned generation = generation_;
  HRESULT hr = host->Exec(&kDocHostCommandHandler, OLECMDID_SHOWSCRIPTERROR,
                          OLECMDEXECOPT_DODEFAULT, in.Get(), out.Get());
  // Scripts continue only if the host writes a VT_BOOL true. An out value left empty or set to
  // false stops them.
  bool keepRunning = out->vt == VT_BOOL && out->boolVal != VARIANT_FALSE;
  window.SetEvent(nullptr);
  LogCall("fire ScriptError", L"line=" + std::to_wstring(a.errorLine) + L" " +
                                  Quoted(a.message.c_str()) + L" exec=" + std::to_wstring(hr) +
                                  (keepRunning ? L" scripts continue" : L" scripts stop"));
  // Skipped when the host navigated during Exec, so the new page's scripts keep running.
  if (!keepRunning && generation == generation_) playback_.StopScripts();
}
