#include "StandinBrowser.h"

#include <docobj.h>
#include <exdisp.h>
#include <mshtmhst.h>
#include <olectl.h>
#include <shlguid.h>
#include <shobjidl.h>

#include <cwchar>

#include "CallLog.h"
#include "ComText.h"
#include "ScriptFile.h"

namespace {

// What the control reports: activate when visible, inside-out, set the client site first.
constexpr DWORD kMiscStatus = OLEMISC_SETCLIENTSITEFIRST | OLEMISC_ACTIVATEWHENVISIBLE |
                              OLEMISC_INSIDEOUT | OLEMISC_CANTLINKINSIDE |
                              OLEMISC_RECOMPOSEONRESIZE;

// Formats a rectangle as left,top,right,bottom, such as 0,0,640,480, or as null.
std::wstring RectText(LPCRECT r) {
  if (!r) return L"null";
  return std::to_wstring(r->left) + L"," + std::to_wstring(r->top) + L"," +
         std::to_wstring(r->right) + L"," + std::to_wstring(r->bottom);
}

}  // namespace

HRESULT CreateStandinBrowser(REFIID iid, void** out) {
  // A nothrow new yields null on failure, which becomes E_OUTOFMEMORY instead of an exception
  // escaping through COM.
  ComPtr<StandinBrowser> browser =
      ComPtr<StandinBrowser>::Attach(new (std::nothrow) StandinBrowser());
  if (!browser) return E_OUTOFMEMORY;
  // The script is read in the constructor, so the refusal is known only after the object exists;
  // it is released with the ComPtr on return.
  if (browser->RefusesCreation()) {
    LogCall("IClassFactory::CreateInstance", L"refused by the script");
    return E_FAIL;
  }
  return browser->QueryInterface(iid, out);
}

StandinBrowser::StandinBrowser() : script_(LoadScriptFromEnvironment()) {
  events_ = ComPtr<EventConnection>::Attach(new EventConnection(this));
  // Without the timer window the browser still works as a COM object, but no planned event ever
  // fires.
  if (!timer_.Create([this] { OnTimer(); }))
    LogCall("StandinBrowser", L"no timer window: no events will fire");
}

StandinBrowser::~StandinBrowser() {
  LogCall("StandinBrowser::~StandinBrowser");
  // events_ was given this pointer at construction; detaching it and disarming the timer come
  // first, so neither is left pointing at a browser being destroyed.
  events_->Detach();
  timer_.Disarm();
  page_.Destroy();
}

HRESULT StandinBrowser::QueryInterface(REFIID iid, void** out) {
  if (!out) return E_POINTER;
  *out = nullptr;
  // IUnknown resolves through IOleObject, so every query for IUnknown returns the same pointer, as
  // COM identity requires; with refuseActiveObject set, IOleInPlaceActiveObject is withheld.
  if (iid == IID_IUnknown || iid == IID_IOleObject)
    *out = static_cast<IOleObject*>(this);
  else if (iid == IID_IOleWindow || iid == IID_IOleInPlaceObject)
    *out = static_cast<IOleInPlaceObject*>(this);
  else if (iid == IID_IOleInPlaceActiveObject && !script_.refuseActiveObject)
    *out = static_cast<IOleInPlaceActiveObject*>(this);
  else if (iid == IID_IPersist || iid == IID_IPersistStorage)
    *out = static_cast<IPersistStorage*>(this);
  else if (iid == IID_IDispatch || iid == IID_IWebBrowser || iid == IID_IWebBrowserApp ||
           iid == IID_IWebBrowser2)
    *out = static_cast<IWebBrowser2*>(this);
  else if (iid == IID_IConnectionPointContainer)
    *out = static_cast<IConnectionPointContainer*>(this);
  else if (iid == IID_IServiceProvider)
    *out = static_cast<IServiceProvider*>(this);
  if (!*out) {
    wchar_t name[40] = L"";
    // 40 characters hold the braced GUID form and its terminating null.
    StringFromGUID2(iid, name, 40);
    LogCall("IUnknown::QueryInterface", std::wstring(name) + L" not supported");
    return E_NOINTERFACE;
  }
  AddRef();
  return S_OK;
}

// --- IOleObject ---

HRESULT StandinBrowser::SetClientSite(IOleClientSite* site) {
  LogCall("IOleObject::SetClientSite", Hex(site));
  // Copy takes a reference; passing null clears the stored site.
  clientSite_ = ComPtr<IOleClientSite>::Copy(site);
  return S_OK;
}

HRESULT StandinBrowser::GetClientSite(IOleClientSite** site) {
  LogCall("IOleObject::GetClientSite");
  // A temporary copy adds the caller's reference, which Detach hands over; with no site the caller
  // gets null and S_OK.
  if (!site) return E_POINTER;
  *site = ComPtr<IOleClientSite>(clientSite_).Detach();
  return S_OK;
}

HRESULT StandinBrowser::SetHostNames(LPCOLESTR app, LPCOLESTR object) {
  LogCall("IOleObject::SetHostNames", Quoted(app) + L" " + Quoted(object));
  return S_OK;
}

HRESULT StandinBrowser::Close(DWORD saveOption) {
  LogCall("IOleObject::Close", std::to_wstring(saveOption));
  // Deactivation comes first, then pending events are dropped and the timer disarmed, so nothing
  // fires at a host that closed the control; saveOption is only logged.
  InPlaceDeactivate();
  playback_.Clear();
  timer_.Disarm();
  return S_OK;
}

HRESULT StandinBrowser::SetMoniker(DWORD, IMoniker*) { return StubCall("IOleObject::SetMoniker"); }

HRESULT StandinBrowser::GetMoniker(DWORD, DWORD, IMoniker** moniker) {
  if (moniker) *moniker = nullptr;
  return StubCall("IOleObject::GetMoniker");
}

HRESULT StandinBrowser::InitFromData(IDataObject*, BOOL, DWORD) {
  return StubCall("IOleObject::InitFromData");
}

HRESULT StandinBrowser::GetClipboardData(DWORD, IDataObject** data) {
  if (data) *data = nullptr;
  return StubCall("IOleObject::GetClipboardData");
}

HRESULT StandinBrowser::DoVerb(LONG verb, LPMSG, IOleClientSite* site, LONG index, HWND parent,
                               LPCRECT rect) {
  LogCall("IOleObject::DoVerb", L"verb=" + std::to_wstring(verb) + L" index=" +
                                    std::to_wstring(index) + L" parent=" + Hex(parent) + L" rect=" +
                                    RectText(rect));
  // Primary, show and UI-activate verbs activate with UI, in-place activate without; hide only
  // hides the window and keeps the in-place state.
  switch (verb) {
    case OLEIVERB_INPLACEACTIVATE:
      return InPlaceActivate(site, parent, rect, false);
    case OLEIVERB_PRIMARY:
    case OLEIVERB_SHOW:
    case OLEIVERB_UIACTIVATE:
      return InPlaceActivate(site, parent, rect, true);
    case OLEIVERB_HIDE:
      if (page_.Handle()) ShowWindow(page_.Handle(), SW_HIDE);
      return S_OK;
    default:
      return OLEOBJ_S_INVALIDVERB;
  }
}

HRESULT StandinBrowser::InPlaceActivate(IOleClientSite* site, HWND parent, LPCRECT rect,
                                        bool uiActivate) {
  // inPlaceSite_ is set only after every step below succeeds, so it marks whether the browser is
  // in place; later calls only resize and show.
  if (!inPlaceSite_) {
    // The site passed to DoVerb wins over the one from SetClientSite; with neither, activation
    // fails with E_INVALIDARG.
    ComPtr<IOleClientSite> host = ComPtr<IOleClientSite>::Copy(site ? site : clientSite_.Get());
    if (!host) return E_INVALIDARG;
    ComPtr<IOleInPlaceSite> inPlace = host.As<IOleInPlaceSite>(IID_IOleInPlaceSite);
    if (!inPlace) return E_NOINTERFACE;
    HRESULT can = inPlace->CanInPlaceActivate();
    LogCall("IOleInPlaceSite::CanInPlaceActivate", L"answered " + std::to_wstring(can));
    // Only S_OK allows activation; S_FALSE and errors both refuse it.
    if (can != S_OK) return E_FAIL;
    inPlace->OnInPlaceActivate();
    HWND siteWindow = nullptr;
    // The site's window parents the page window; the parent passed to DoVerb is the fallback.
    if (FAILED(inPlace->GetWindow(&siteWindow)) || !siteWindow) siteWindow = parent;
    ComPtr<IOleInPlaceFrame> frame;
    ComPtr<IOleInPlaceUIWindow> uiWindow;
    RECT pos = {}, clip = {};
    OLEINPLACEFRAMEINFO info = {};
    info.cb = sizeof(info);
    // The caller's rectangle wins; otherwise the site's position from GetWindowContext is used,
    // and if that call fails too, an empty rectangle.
    if (SUCCEEDED(inPlace->GetWindowContext(frame.Put(), uiWindow.Put(), &pos, &clip, &info)) &&
        !rect)
      rect = &pos;
    RECT none = {};
    if (!page_.Create(siteWindow, rect ? *rect : none)) {
      // OnInPlaceActivate was already sent, so a failed window creation is balanced with
      // OnInPlaceDeactivate.
      inPlace->OnInPlaceDeactivate();
      return E_FAIL;
    }
    // A document loaded before activation is shown at once with its URL and title.
    page_.Show(locationUrl_, document_ ? document_->Title() : std::wstring());
    inPlaceSite_ = std::move(inPlace);
    frame_ = std::move(frame);
    AskHostInfo(host);
    LogCall("StandinBrowser",
            L"in place in " + Hex(siteWindow) + L" window=" + Hex(page_.Handle()));
  } else if (rect) {
    SetObjectRects(rect, rect);
  }
  // UI activation happens once until UIDeactivate; the frame, if the site gave one, is told which
  // object is active.
  if (uiActivate && !uiActive_) {
    uiActive_ = true;
    inPlaceSite_->OnUIActivate();
    if (frame_) frame_->SetActiveObject(static_cast<IOleInPlaceActiveObject*>(this), nullptr);
  }
  ShowWindow(page_.Handle(), SW_SHOW);
  return S_OK;
}

// The control asks its host how to show documents; the answer is only logged.
void StandinBrowser::AskHostInfo(const ComPtr<IOleClientSite>& host) {
  ComPtr<IDocHostUIHandler> ui = host.As<IDocHostUIHandler>(IID_IDocHostUIHandler);
  if (!ui) {
    LogCall("IDocHostUIHandler", L"none on the client site");
    return;
  }
  DOCHOSTUIINFO info = {};
  info.cbSize = sizeof(info);
  HRESULT hr = ui->GetHostInfo(&info);
  // Per DOCHOSTUIINFO the host allocates these strings with the COM task allocator; the owners
  // free them even though they are never read.
  const UniqueCoTaskMem<OLECHAR> css(info.pchHostCss);
  const UniqueCoTaskMem<OLECHAR> ns(info.pchHostNS);
  wchar_t flags[16];
  // 16 characters fit 0x, the eight hex digits of a 32-bit DWORD and the null.
  swprintf(flags, 16, L"0x%lX", static_cast<unsigned long>(info.dwFlags));
  LogCall("IDocHostUIHandler::GetHostInfo",
          L"answered " + std::to_wstring(hr) + L" flags=" + flags);
}

ComPtr<IDispatch> StandinBrowser::AskExternal() {
  // External is asked of the site from SetClientSite; a failed call or a null result returns null.
  ComPtr<IDocHostUIHandler> ui = clientSite_.As<IDocHostUIHandler>(IID_IDocHostUIHandler);
  ComPtr<IDispatch> external;
  if (ui && SUCCEEDED(ui->GetExternal(external.Put())) && external)
    LogCall("IDocHostUIHandler::GetExternal", L"an object");
  return external;
}

HRESULT StandinBrowser::EnumVerbs(IEnumOLEVERB** verbs) {
  if (verbs) *verbs = nullptr;
  return StubCall("IOleObject::EnumVerbs");
}

HRESULT StandinBrowser::Update() {
  LogCall("IOleObject::Update");
  return S_OK;
}

HRESULT StandinBrowser::IsUpToDate() {
  LogCall("IOleObject::IsUpToDate");
  return S_OK;
}

HRESULT StandinBrowser::GetUserClassID(CLSID* clsid) {
  LogCall("IOleObject::GetUserClassID");
  if (!clsid) return E_POINTER;
  *clsid = CLSID_WebBrowser;
  return S_OK;
}

HRESULT StandinBrowser::GetUserType(DWORD, LPOLESTR* type) {
  LogCall("IOleObject::GetUserType");
  if (type) *type = nullptr;
  // OLE_S_USEREG tells the caller to take the user type name from the registry.
  return OLE_S_USEREG;
}

HRESULT StandinBrowser::SetExtent(DWORD aspect, SIZEL* size) {
  LogCall("IOleObject::SetExtent", L"aspect=" + std::to_wstring(aspect));
  if (!size) return E_POINTER;
  // The extent is only stored for GetExtent; it does not resize the page window.
  extent_ = *size;
  return S_OK;
}

HRESULT StandinBrowser::GetExtent(DWORD aspect, SIZEL* size) {
  LogCall("IOleObject::GetExtent", L"aspect=" + std::to_wstring(aspect));
  if (!size) return E_POINTER;
  *size = extent_;
  return S_OK;
}

HRESULT StandinBrowser::Advise(IAdviseSink*, DWORD* connection) {
  if (connection) *connection = 0;
  return StubCall("IOleObject::Advise");
}

HRESULT StandinBrowser::Unadvise(DWORD) { return StubCall("IOleObject::Unadvise"); }

HRESULT StandinBrowser::EnumAdvise(IEnumSTATDATA** advise) {
  if (advise) *advise = nullptr;
  return StubCall("IOleObject::EnumAdvise");
}

HRESULT StandinBrowser::GetMiscStatus(DWORD aspect, DWORD* status) {
  LogCall("IOleObject::GetMiscStatus", L"aspect=" + std::to_wstring(aspect));
  if (!status) return E_POINTER;
  *status = kMiscStatus;
  return S_OK;
}

HRESULT StandinBrowser::SetColorScheme(LOGPALETTE*) {
  return StubCall("IOleObject::SetColorScheme");
}

// --- IOleWindow, IOleInPlaceObject, IOleInPlaceActiveObject ---

HRESULT StandinBrowser::GetWindow(HWND* hwnd) {
  LogCall("IOleWindow::GetWindow", Hex(page_.Handle()));
  if (!hwnd) return E_POINTER;
  *hwnd = page_.Handle();
  // Before in-place activation there is no window, so the call fails with a null handle.
  return *hwnd ? S_OK : E_FAIL;
}

HRESULT StandinBrowser::ContextSensitiveHelp(BOOL) {
  return StubCall("IOleWindow::ContextSensitiveHelp");
}

HRESULT StandinBrowser::InPlaceDeactivate() {
  LogCall("IOleInPlaceObject::InPlaceDeactivate");
  // When not in place there is nothing to undo, so repeated calls succeed.
  if (!inPlaceSite_) return S_OK;
  UIDeactivate();
  page_.Destroy();
  // UI deactivation runs while the site and frame are still held; the site is moved out before
  // OnInPlaceDeactivate, so a re-entrant InPlaceDeactivate from the host finds nothing to do.
  ComPtr<IOleInPlaceSite> site = std::move(inPlaceSite_);
  frame_.Reset();
  site->OnInPlaceDeactivate();
  return S_OK;
}

HRESULT StandinBrowser::UIDeactivate() {
  LogCall("IOleInPlaceObject::UIDeactivate");
  if (!uiActive_) return S_OK;
  // The flag is cleared first, so a nested call returns early.
  uiActive_ = false;
  if (frame_) frame_->SetActiveObject(nullptr, nullptr);
  if (inPlaceSite_) inPlaceSite_->OnUIDeactivate(FALSE);
  return S_OK;
}

HRESULT StandinBrowser::SetObjectRects(LPCRECT pos, LPCRECT clip) {
  LogCall("IOleInPlaceObject::SetObjectRects", RectText(pos) + L" clip=" + RectText(clip));
  if (!pos) return E_POINTER;
  // Only the position is used, while the clip is just logged: 10,20,110,70 moves the window to
  // 10,20 at 100 by 50.
  if (page_.Handle())
    MoveWindow(page_.Handle(), pos->left, pos->top, pos->right - pos->left, pos->bottom - pos->top,
               TRUE);
  return S_OK;
}

HRESULT StandinBrowser::ReactivateAndUndo() {
  return StubCall("IOleInPlaceObject::ReactivateAndUndo");
}

HRESULT StandinBrowser::TranslateAccelerator(LPMSG msg) {
  LogCall(
      "IOleInPlaceActiveObject::TranslateAccelerator",
      msg ? L"message=" + std::to_wstring(msg->message) + L" key=" + std::to_wstring(msg->wParam)
          : L"null");
  // S_FALSE tells the host no accelerator was handled, so it processes the message itself.
  return S_FALSE;
}

HRESULT StandinBrowser::OnFrameWindowActivate(BOOL activate) {
  LogCall("IOleInPlaceActiveObject::OnFrameWindowActivate", std::to_wstring(activate));
  return S_OK;
}

HRESULT StandinBrowser::OnDocWindowActivate(BOOL activate) {
  LogCall("IOleInPlaceActiveObject::OnDocWindowActivate", std::to_wstring(activate));
  return S_OK;
}

HRESULT StandinBrowser::ResizeBorder(LPCRECT border, IOleInPlaceUIWindow*, BOOL) {
  LogCall("IOleInPlaceActiveObject::ResizeBorder", RectText(border));
  return S_OK;
}

HRESULT StandinBrowser::EnableModeless(BOOL enable) {
  LogCall("IOleInPlaceActiveObject::EnableModeless", std::to_wstring(enable));
  return S_OK;
}

// --- IPersistStorage ---

HRESULT StandinBrowser::GetClassID(CLSID* clsid) {
  LogCall("IPersist::GetClassID");
  if (!clsid) return E_POINTER;
  *clsid = CLSID_WebBrowser;
  return S_OK;
}

HRESULT StandinBrowser::IsDirty() {
  LogCall("IPersistStorage::IsDirty");
  // S_FALSE: nothing changed, so the host has nothing to save.
  return S_FALSE;
}

HRESULT StandinBrowser::InitNew(IStorage* storage) {
  LogCall("IPersistStorage::InitNew", Hex(storage));
  return S_OK;
}

HRESULT StandinBrowser::Load(IStorage* storage) {
  LogCall("IPersistStorage::Load", Hex(storage));
  return S_OK;
}

HRESULT StandinBrowser::Save(IStorage* storage, BOOL) {
  LogCall("IPersistStorage::Save", Hex(storage));
  return S_OK;
}

HRESULT StandinBrowser::SaveCompleted(IStorage*) {
  LogCall("IPersistStorage::SaveCompleted");
  return S_OK;
}

HRESULT StandinBrowser::HandsOffStorage() {
  LogCall("IPersistStorage::HandsOffStorage");
  return S_OK;
}

// --- IWebBrowser2 ---

HRESULT StandinBrowser::Navigate(BSTR url, VARIANT* flags, VARIANT*, VARIANT*, VARIANT*) {
  std::wstring flagText = flags ? VariantText(*flags) : std::wstring();
  LogCall("IWebBrowser2::Navigate", Quoted(url) + L" flags=" + flagText);
  // The call is logged before this check, so refused navigations still appear in the log; flags
  // are only logged and the other arguments are ignored.
  if (!url) return E_INVALIDARG;
  StartNavigation(FromBstr(url));
  return S_OK;
}

HRESULT StandinBrowser::Navigate2(VARIANT* url, VARIANT* flags, VARIANT*, VARIANT*, VARIANT*) {
  std::wstring text = url ? VariantText(*url) : std::wstring();
  std::wstring flagText = flags ? VariantText(*flags) : std::wstring();
  LogCall("IWebBrowser2::Navigate2", Quoted(text.c_str()) + L" flags=" + flagText);
  // Any URL variant that yields no text, including a missing one, is refused.
  if (text.empty()) return E_INVALIDARG;
  StartNavigation(text);
  return S_OK;
}

// The page is looked up again, so the new document follows the current script entry; pending
// events and the busy state are untouched.
HRESULT StandinBrowser::Refresh() {
  LogCall("IWebBrowser2::Refresh");
  // The control reloads the document without navigation events.
  if (!locationUrl_.empty())
    document_ = HtmlDocument::Make(FindPage(script_, locationUrl_), locationUrl_);
  return S_OK;
}

HRESULT StandinBrowser::Refresh2(VARIANT*) { return Refresh(); }

HRESULT StandinBrowser::Stop() {
  LogCall("IWebBrowser2::Stop");
  // Every pending event is dropped, including the page's script actions, and ReadyState reports
  // complete afterwards.
  playback_.Clear();
  busy_ = false;
  return S_OK;
}

HRESULT StandinBrowser::get_Document(IDispatch** document) {
  LogCall("IWebBrowser2::get_Document", document_ ? Quoted(locationUrl_.c_str()) : L"none");
  if (!document) return E_POINTER;
  *document = nullptr;
  // Before the first navigation there is no document: out is null and the result is S_FALSE.
  if (!document_) return S_FALSE;
  *document = ComPtr<IDispatch>::Copy(static_cast<IHTMLDocument2*>(document_.Get())).Detach();
  return S_OK;
}

HRESULT StandinBrowser::get_LocationURL(BSTR* url) {
  LogCall("IWebBrowser2::get_LocationURL");
  return OutBstr(locationUrl_, url);
}

HRESULT StandinBrowser::get_LocationName(BSTR* name) {
  LogCall("IWebBrowser2::get_LocationName");
  // The title, or the URL when there is no document or its title is empty.
  return OutBstr(document_ && !document_->Title().empty() ? document_->Title() : locationUrl_,
                 name);
}

HRESULT StandinBrowser::get_Busy(VARIANT_BOOL* busy) {
  LogCall("IWebBrowser2::get_Busy");
  if (!busy) return E_POINTER;
  *busy = busy_ ? VARIANT_TRUE : VARIANT_FALSE;
  return S_OK;
}

// Busy maps to LOADING and idle to COMPLETE; no intermediate state is reported.
HRESULT StandinBrowser::get_ReadyState(READYSTATE* state) {
  LogCall("IWebBrowser2::get_ReadyState");
  if (!state) return E_POINTER;
  *state = busy_ ? READYSTATE_LOADING : READYSTATE_COMPLETE;
  return S_OK;
}

HRESULT StandinBrowser::get_HWND(SHANDLE_PTR* hwnd) {
  LogCall("IWebBrowser2::get_HWND");
  if (!hwnd) return E_POINTER;
  *hwnd = reinterpret_cast<SHANDLE_PTR>(page_.Handle());
  // The handle is written even when null, so callers see zero with E_FAIL before activation.
  return page_.Handle() ? S_OK : E_FAIL;
}

HRESULT StandinBrowser::put_Silent(VARIANT_BOOL silent) {
  LogCall("IWebBrowser2::put_Silent", std::to_wstring(silent));
  silent_ = silent;
  return S_OK;
}

HRESULT StandinBrowser::get_Silent(VARIANT_BOOL* silent) {
  LogCall("IWebBrowser2::get_Silent");
  if (!silent) return E_POINTER;
  *silent = silent_;
  return S_OK;
}

// --- IConnectionPointContainer, IServiceProvider ---

HRESULT StandinBrowser::EnumConnectionPoints(IEnumConnectionPoints** points) {
  if (points) *points = nullptr;
  return StubCall("IConnectionPointContainer::EnumConnectionPoints");
}

HRESULT StandinBrowser::FindConnectionPoint(REFIID iid, IConnectionPoint** point) {
  bool events = iid == DIID_DWebBrowserEvents2;
  LogCall("IConnectionPointContainer::FindConnectionPoint",
          events ? L"DWebBrowserEvents2" : L"other");
  if (!point) return E_POINTER;
  *point = nullptr;
  // Only DWebBrowserEvents2 has a connection point; the caller gets its own reference to events_.
  if (!events) return CONNECT_E_NOCONNECTION;
  *point = ComPtr<IConnectionPoint>::Copy(events_.Get()).Detach();
  return S_OK;
}

HRESULT StandinBrowser::QueryService(REFGUID service, REFIID iid, void** out) {
  bool shell = service == SID_SShellBrowser;
  LogCall("IServiceProvider::QueryService", shell ? L"SID_SShellBrowser" : L"other");
  if (!out) return E_POINTER;
  *out = nullptr;
  // The shell browser is the in-place window itself: the one the host moves.
  if (!shell || (iid != IID_IOleWindow && iid != IID_IUnknown)) return E_NOINTERFACE;
  *out = static_cast<IOleInPlaceObject*>(this);
  // The reference belongs to the caller, as with QueryInterface.
  AddRef();
  return S_OK;
}
