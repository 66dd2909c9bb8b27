#pragma once
#include <ocidl.h>
#include <oleidl.h>
#include <servprov.h>

#include <string>
#include <vector>

#include "ComOwners.h"
#include "DispatchStub.h"
#include "EventConnection.h"
#include "HtmlDocument.h"
#include "Module.h"
#include "NotImplStubs.h"
#include "Playback.h"
#include "Script.h"
#include "StandinWindows.h"

// Creates the stand-in WebBrowser object for the class factory.
[[nodiscard]] HRESULT CreateStandinBrowser(REFIID iid, void** out);

// The WebBrowser control as a host sees it: an in-place OLE object whose
// navigations play the script named by VD_STANDIN_SCRIPT and fire
// DWebBrowserEvents2 from a timer on the thread that created it.
class StandinBrowser final : public IOleObject,
                             public IOleInPlaceObject,
                             public IOleInPlaceActiveObject,
                             public IPersistStorage,
                             public DispatchStub<NotImplWebBrowser2>,
                             public IConnectionPointContainer,
                             public IServiceProvider,
                             public RefCounted {
 public:
  StandinBrowser();
  ~StandinBrowser() override;

  // The script's "refuse create": the class factory fails instead.
  [[nodiscard]] bool RefusesCreation() const { return script_.refuseCreation; }

  HRESULT STDMETHODCALLTYPE QueryInterface(REFIID iid, void** out) override;
  // AddRef and Release from every base interface go to the one count kept by RefCounted, so a
  // reference taken through any interface keeps the whole object alive.
  ULONG STDMETHODCALLTYPE AddRef() override { return AddRefImpl(); }
  ULONG STDMETHODCALLTYPE Release() override { return ReleaseImpl(); }

  // IOleObject
  HRESULT STDMETHODCALLTYPE SetClientSite(IOleClientSite* site) override;
  HRESULT STDMETHODCALLTYPE GetClientSite(IOleClientSite** site) override;
  HRESULT STDMETHODCALLTYPE SetHostNames(LPCOLESTR app, LPCOLESTR object) override;
  HRESULT STDMETHODCALLTYPE Close(DWORD saveOption) override;
  HRESULT STDMETHODCALLTYPE SetMoniker(DWORD which, IMoniker* moniker) override;
  HRESULT STDMETHODCALLTYPE GetMoniker(DWORD assign, DWORD which, IMoniker** moniker) override;
  HRESULT STDMETHODCALLTYPE InitFromData(IDataObject* data, BOOL creation, DWORD reserved) override;
  HRESULT STDMETHODCALLTYPE GetClipboardData(DWORD reserved, IDataObject** data) override;
  HRESULT STDMETHODCALLTYPE DoVerb(LONG verb, LPMSG msg, IOleClientSite* site, LONG index,
                                   HWND parent, LPCRECT rect) override;
  HRESULT STDMETHODCALLTYPE EnumVerbs(IEnumOLEVERB** verbs) override;
  HRESULT STDMETHODCALLTYPE Update() override;
  HRESULT STDMETHODCALLTYPE IsUpToDate() override;
  HRESULT STDMETHODCALLTYPE GetUserClassID(CLSID* clsid) override;
  HRESULT STDMETHODCALLTYPE GetUserType(DWORD form, LPOLESTR* type) override;
  HRESULT STDMETHODCALLTYPE SetExtent(DWORD aspect, SIZEL* size) override;
  HRESULT STDMETHODCALLTYPE GetExtent(DWORD aspect, SIZEL* size) override;
  HRESULT STDMETHODCALLTYPE Advise(IAdviseSink* sink, DWORD* connection) override;
  HRESULT STDMETHODCALLTYPE Unadvise(DWORD connection) override;
  HRESULT STDMETHODCALLTYPE EnumAdvise(IEnumSTATDATA** advise) override;
  HRESULT STDMETHODCALLTYPE GetMiscStatus(DWORD aspect, DWORD* status) override;
  HRESULT STDMETHODCALLTYPE SetColorScheme(LOGPALETTE* palette) override;

  // IOleWindow, for both in-place interfaces and the shell browser service
  HRESULT STDMETHODCALLTYPE GetWindow(HWND* hwnd) override;
  HRESULT STDMETHODCALLTYPE ContextSensitiveHelp(BOOL enter) override;
  // IOleInPlaceObject
  HRESULT STDMETHODCALLTYPE InPlaceDeactivate() override;
  HRESULT STDMETHODCALLTYPE UIDeactivate() override;
  HRESULT STDMETHODCALLTYPE SetObjectRects(LPCRECT pos, LPCRECT clip) override;
  HRESULT STDMETHODCALLTYPE ReactivateAndUndo() override;
  // IOleInPlaceActiveObject
  HRESULT STDMETHODCALLTYPE TranslateAccelerator(LPMSG msg) override;
  HRESULT STDMETHODCALLTYPE OnFrameWindowActivate(BOOL activate) override;
  HRESULT STDMETHODCALLTYPE OnDocWindowActivate(BOOL activate) override;
  HRESULT STDMETHODCALLTYPE ResizeBorder(LPCRECT border, IOleInPlaceUIWindow* window,
                                         BOOL frame) override;
  HRESULT STDMETHODCALLTYPE EnableModeless(BOOL enable) override;

  // IPersistStorage
  HRESULT STDMETHODCALLTYPE GetClassID(CLSID* clsid) override;
  HRESULT STDMETHODCALLTYPE IsDirty() override;
  HRESULT STDMETHODCALLTYPE InitNew(IStorage* storage) override;
  HRESULT STDMETHODCALLTYPE Load(IStorage* storage) override;
  HRESULT STDMETHODCALLTYPE Save(IStorage* storage, BOOL sameAsLoad) override;
  HRESULT STDMETHODCALLTYPE SaveCompleted(IStorage* storage) override;
  HRESULT STDMETHODCALLTYPE HandsOffStorage() override;

  // IWebBrowser2
  HRESULT STDMETHODCALLTYPE Navigate(BSTR url, VARIANT* flags, VARIANT* target, VARIANT* postData,
                                     VARIANT* headers) override;
  HRESULT STDMETHODCALLTYPE Navigate2(VARIANT* url, VARIANT* flags, VARIANT* target,
                                      VARIANT* postData, VARIANT* headers) override;
  HRESULT STDMETHODCALLTYPE Refresh() override;
  HRESULT STDMETHODCALLTYPE Refresh2(VARIANT* level) override;
  HRESULT STDMETHODCALLTYPE Stop() override;
  HRESULT STDMETHODCALLTYPE get_Document(IDispatch** document) override;
  HRESULT STDMETHODCALLTYPE get_LocationURL(BSTR* url) override;
  HRESULT STDMETHODCALLTYPE get_LocationName(BSTR* name) override;
  HRESULT STDMETHODCALLTYPE get_Busy(VARIANT_BOOL* busy) override;
  HRESULT STDMETHODCALLTYPE get_ReadyState(READYSTATE* state) override;
  HRESULT STDMETHODCALLTYPE get_HWND(SHANDLE_PTR* hwnd) override;
  HRESULT STDMETHODCALLTYPE put_Silent(VARIANT_BOOL silent) override;
  HRESULT STDMETHODCALLTYPE get_Silent(VARIANT_BOOL* silent) override;

  // IConnectionPointContainer
  HRESULT STDMETHODCALLTYPE EnumConnectionPoints(IEnumConnectionPoints** points) override;
  HRESULT STDMETHODCALLTYPE FindConnectionPoint(REFIID iid, IConnectionPoint** point) override;

  // IServiceProvider
  HRESULT STDMETHODCALLTYPE QueryService(REFGUID service, REFIID iid, void** out) override;

 private:
  // Takes the IWebBrowser2 path to IDispatch; this is the object that EventSource hands out for
  // the top level and for any frame index the page lacks.
  [[nodiscard]] IDispatch* Self() { return static_cast<IWebBrowser2*>(this); }
  HRESULT InPlaceActivate(IOleClientSite* site, HWND parent, LPCRECT rect, bool uiActivate);
  void AskHostInfo(const ComPtr<IOleClientSite>& host);
  [[nodiscard]] ComPtr<IDispatch> AskExternal();
  // Bumps generation_, rebuilds frames_ and the plan for url, and arms the timer. It is reached
  // from Navigate-style calls and also from FireNext when a scripted action navigates in the
  // middle of a tick.
  void StartNavigation(const std::wstring& url);
  // Runs as timer_'s callback on the creating thread. It fires the due event and every following
  // zero-delay event in one tick, then calls Schedule.
  void OnTimer();
  // Pops one planned event and dispatches it by kind. The pop happens before the event fires, so a
  // handler that navigates again works on the fresh plan.
  void FireNext();
  void Schedule();
  void FireBeforeNavigate(const PlannedEvent& e);
  void FireNavigateComplete(const PlannedEvent& e);
  void FireDocumentComplete(const PlannedEvent& e);
  void FireTitleChange(const PlannedEvent& e);
  void FireNavigateError(const PlannedEvent& e);
  void FireNewWindow(const PlannedEvent& e);
  void FireScriptError(const PlannedEvent& e);
  // Maps an event's frame index to the object the event carries. The result is the browser itself
  // for kTopLevel or an index past frames_, and otherwise that frame's FrameObject.
  [[nodiscard]] IDispatch* EventSource(int frame);

  Script script_;
  // Holds the queue of planned events for the current navigation. When it is empty the browser is
  // idle, and Schedule turns that into a disarmed timer and busy_ false.
  Playback playback_;
  // Its callback runs OnTimer. Arm raises delays shorter than USER_TIMER_MINIMUM to that minimum,
  // so a zero delay still waits one short tick.
  TimerWindow timer_;
  // The in-place window. It gets its title, URL and Flash child from each top-level
  // NavigateComplete2, including silent ones.
  PageWindow page_;
  // Every Fire method except FireScriptError sends through this sink without a null check, so it
  // has to be set before any navigation is started.
  ComPtr<EventConnection> events_;
  ComPtr<IOleClientSite> clientSite_;
  ComPtr<IOleInPlaceSite> inPlaceSite_;
  ComPtr<IOleInPlaceFrame> frame_;
  // Replaced at each top-level NavigateComplete2. FireScriptError needs it and stops the page's
  // scripts when it is still null.
  ComPtr<HtmlDocument> document_;
  std::vector<ComPtr<IDispatch>> frames_;    // the frames of the page being loaded
  const ScriptPage* loadingPage_ = nullptr;  // points into script_
  std::wstring loadingUrl_;
  std::wstring locationUrl_;
  unsigned generation_ = 0;  // counts navigations, so a stale event is not acted on
  // True only while OnTimer is inside its firing loop. A tick that arrives from a modal loop in a
  // handler just re-arms the timer and returns.
  bool firing_ = false;
  // Set by StartNavigation and cleared only by Schedule, once the plan has run out.
  bool busy_ = false;
  bool uiActive_ = false;
  VARIANT_BOOL silent_ = VARIANT_FALSE;
  SIZEL extent_ = {};
};
