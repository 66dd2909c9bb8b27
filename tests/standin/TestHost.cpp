/*
 * Hosts a WebBrowser control as an OLE embedding inside one shared window and records its
 * DWebBrowserEvents2 calls for tests to inspect. Create builds the storage, creates the control
 * with this object as client site, activates it in place in window_ and advises this IDispatch as
 * the event sink; Navigate, Document and ShellBrowserWindow then go through browser_, so Create
 * must succeed first. Invoke appends each handled event to events and calls onEvent, and WaitFor
 * counts them. Exec answers the script-error command by reading the error's properties into
 * scriptErrorValues and replying with scriptErrorAnswer. activated_ is shared by
 * CanInPlaceActivate and QueryInterface.
 */
#include "TestHost.h"

#include <exdispid.h>
#include <shlguid.h>
#include <shobjidl.h>

#include <chrono>

#include "DocHostCommand.h"
#include "WinTestSupport.h"

namespace {

// COM gives the same IUnknown pointer for every interface of one object, so this lets events from
// one frame be matched by pointer equality; null in gives null out.
IUnknown* Identity(IUnknown* p) {
  if (!p) return nullptr;
  ComPtr<IUnknown> u;
  p->QueryInterface(IID_IUnknown, u.PutVoid());
  return u.Get();  // compared only, never called
}

std::wstring TextAt(const VARIANT& v) {
  // Event arguments may come as VT_BYREF|VT_VARIANT wrapping the real value, so one level is
  // unwrapped first; anything but a non-null BSTR yields an empty string.
  const VARIANT* inner = v.vt == (VT_BYREF | VT_VARIANT) ? v.pvarVal : &v;
  return inner && inner->vt == VT_BSTR && inner->bstrVal ? inner->bstrVal : L"";
}

}  // namespace

// One visible window for every host of the run: Wine waits two seconds for
// the X server whenever a mapped top-level window is destroyed.
HWND SharedHostWindow() {
  // A function-local static, created on the first call and never destroyed, so every TestHost
  // shares the same window.
  static HWND window = CreateWindowExW(
      0, L"STATIC", L"standin host", WS_OVERLAPPEDWINDOW | WS_CLIPCHILDREN | WS_VISIBLE, 0, 0, 640,
      480, nullptr, nullptr, GetModuleHandleW(nullptr), nullptr);
  return window;
}

TestHost::TestHost() : window_(SharedHostWindow()) {}

// Close with OLECLOSE_NOSAVE takes the control out of its running state without saving into
// storage_; the references are then dropped in the reverse of the order Create got them.
TestHost::~TestHost() {
  if (object_) object_->Close(OLECLOSE_NOSAVE);
  browser_.Reset();
  object_.Reset();
  storage_.Reset();
}

// The storage must exist for OleCreate and the object before DoVerb, which places the control in
// window_'s client rectangle. Each failure returns at once, leaving whatever was made for the
// destructor to release.
HRESULT TestHost::Create() {
  HRESULT hr = StgCreateDocfile(nullptr, STGM_READWRITE | STGM_SHARE_EXCLUSIVE | STGM_CREATE, 0,
                                storage_.Put());
  if (FAILED(hr)) return hr;
  hr = OleCreate(CLSID_WebBrowser, IID_IOleObject, OLERENDER_DRAW, nullptr,
                 static_cast<IOleClientSite*>(this), storage_.Get(), object_.PutVoid());
  if (FAILED(hr)) return hr;
  browser_ = object_.As<IWebBrowser2>(IID_IWebBrowser2);
  if (!browser_) return E_NOINTERFACE;
  RECT rc;
  GetClientRect(window_, &rc);
  hr = object_->DoVerb(OLEIVERB_INPLACEACTIVATE, nullptr, static_cast<IOleClientSite*>(this), 0,
                       window_, &rc);
  if (FAILED(hr)) return hr;
  ComPtr<IConnectionPointContainer> container =
      browser_.As<IConnectionPointContainer>(IID_IConnectionPointContainer);
  if (!container) return E_NOINTERFACE;
  ComPtr<IConnectionPoint> point;
  hr = container->FindConnectionPoint(DIID_DWebBrowserEvents2, point.Put());
  if (FAILED(hr)) return hr;
  // The cookie is not kept, so the sink is never unadvised by this class.
  DWORD cookie = 0;
  return point->Advise(static_cast<IDispatch*>(this), &cookie);
}

// navNoHistory keeps the page out of the travel log; only target owns an allocation, so only it is
// cleared.
HRESULT TestHost::Navigate(const wchar_t* url) {
  VARIANT target, flags;
  VariantInit(&target);
  VariantInit(&flags);
  target.vt = VT_BSTR;
  target.bstrVal = SysAllocString(url);
  flags.vt = VT_I4;
  flags.lVal = navNoHistory;
  HRESULT hr = browser_->Navigate2(&target, &flags, nullptr, nullptr, nullptr);
  VariantClear(&target);
  return hr;
}

// Null when Create has not set browser_, the call fails or no document is loaded yet.
ComPtr<IHTMLDocument2> TestHost::Document() const {
  ComPtr<IDispatch> d;
  if (!browser_ || FAILED(browser_->get_Document(d.Put())) || !d) return nullptr;
  return d.As<IHTMLDocument2>(IID_IHTMLDocument2);
}

// Asks the control's service provider for the shell browser's IOleWindow and returns its handle;
// null if any step fails.
HWND TestHost::ShellBrowserWindow() const {
  ComPtr<IServiceProvider> services = browser_.As<IServiceProvider>(IID_IServiceProvider);
  ComPtr<IOleWindow> window;
  HWND hwnd = nullptr;
  if (services &&
      SUCCEEDED(services->QueryService(SID_SShellBrowser, IID_IOleWindow, window.PutVoid())) &&
      window)
    window->GetWindow(&hwnd);
  return hwnd;
}

// Count re-scans every recorded event on each check, so events received before this call count
// toward times too.
bool TestHost::WaitFor(DISPID id, int times, int timeoutMs) {
  return testsupport::PumpUntil([&] { return Count(id) >= times; }, timeoutMs);
}

int TestHost::Count(DISPID id) const {
  int n = 0;
  for (const ReceivedEvent& e : events) n += e.id == id;
  return n;
}

// AddRef and Release return constants, so handing out raw this pointers carries no ownership.
// IID_IUnknown maps to the IDispatch base so the identity pointer never varies. Once
// CanInPlaceActivate has set activated_, the in-place site and frame interfaces are refused.
HRESULT TestHost::QueryInterface(REFIID iid, void** out) {
  *out = nullptr;
  if (iid == IID_IUnknown || iid == IID_IDispatch || iid == DIID_DWebBrowserEvents2)
    *out = static_cast<IDispatch*>(this);
  else if (iid == IID_IOleClientSite)
    *out = static_cast<IOleClientSite*>(this);
  else if (iid == IID_IOleInPlaceSite && !activated_)
    *out = static_cast<IOleInPlaceSite*>(this);
  else if ((iid == IID_IOleInPlaceFrame || iid == IID_IOleInPlaceUIWindow) && !activated_)
    *out = static_cast<IOleInPlaceFrame*>(this);
  else if (iid == IID_IOleCommandTarget)
    *out = static_cast<IOleCommandTarget*>(this);
  else if (iid == IID_IDocHostUIHandler)
    *out = static_cast<IDocHostUIHandler*>(this);
  else
    return E_NOINTERFACE;
  return S_OK;
}

HRESULT TestHost::GetTypeInfoCount(UINT* count) {
  *count = 0;
  return E_NOTIMPL;
}

HRESULT TestHost::Invoke(DISPID id, REFIID riid, LCID, WORD, DISPPARAMS* params, VARIANT*,
                         EXCEPINFO*, UINT*) {
  // IDispatch::Invoke requires riid to be IID_NULL.
  if (riid != IID_NULL) return E_INVALIDARG;
  ReceivedEvent e;
  e.id = id;
  // Argument types are recorded before the switch, so an event with too few arguments is still
  // stored, with types but no values.
  for (UINT i = 0; i < params->cArgs; ++i) {
    const VARIANT& v = params->rgvarg[i];
    e.types.push_back(v.vt);
    e.referredTypes.push_back(v.vt == (VT_BYREF | VT_VARIANT) && v.pvarVal
                                  ? v.pvarVal->vt
                                  : static_cast<VARTYPE>(VT_EMPTY));
  }
  // rgvarg holds arguments in reverse order: BeforeNavigate2 has seven (pDisp, URL, Flags,
  // TargetFrameName, PostData, Headers, Cancel), so a[6] is pDisp, a[5] the URL and a[0] Cancel.
  VARIANT* a = params->rgvarg;
  UINT n = params->cArgs;
  switch (id) {
    case DISPID_BEFORENAVIGATE2:
      if (n < 7) break;
      e.source = Identity(a[6].vt == VT_DISPATCH ? a[6].pdispVal : nullptr);
      e.url = TextAt(a[5]);
      if (e.url == cancelNavigationTo && a[0].vt == (VT_BYREF | VT_BOOL))
        *a[0].pboolVal = VARIANT_TRUE;
      break;
    case DISPID_NAVIGATECOMPLETE2:
    case DISPID_DOCUMENTCOMPLETE:
      if (n < 2) break;
      e.source = Identity(a[1].vt == VT_DISPATCH ? a[1].pdispVal : nullptr);
      e.url = TextAt(a[0]);
      break;
    case DISPID_TITLECHANGE:
      if (n >= 1) e.url = TextAt(a[0]);
      break;
    // NewWindow3 reversed: a[0] the URL, a[1] the context URL, a[2] the flags (-1 when not VT_I4),
    // a[3] Cancel.
    case DISPID_NEWWINDOW3:
      if (n < 5) break;
      e.url = TextAt(a[0]);
      e.context = TextAt(a[1]);
      e.number = a[2].vt == VT_I4 ? a[2].lVal : -1;
      if (cancelNewWindow && a[3].vt == (VT_BYREF | VT_BOOL)) *a[3].pboolVal = VARIANT_TRUE;
      break;
    // NavigateError reversed: a[4] pDisp, a[3] the URL, a[1] the status code behind a byref
    // variant.
    case DISPID_NAVIGATEERROR:
      if (n < 5) break;
      e.source = Identity(a[4].vt == VT_DISPATCH ? a[4].pdispVal : nullptr);
      e.url = TextAt(a[3]);
      if (a[1].vt == (VT_BYREF | VT_VARIANT) && a[1].pvarVal->vt == VT_I4)
        e.number = a[1].pvarVal->lVal;
      break;
    // Other DISPIDs, including calls through window.external, are not recorded.
    default:
      return DISP_E_MEMBERNOTFOUND;
  }
  events.push_back(e);
  // onEvent receives the entry already stored in events.
  if (onEvent) onEvent(events.back());
  return S_OK;
}

HRESULT TestHost::GetMoniker(DWORD, DWORD, IMoniker** m) {
  *m = nullptr;
  return E_NOTIMPL;
}

HRESULT TestHost::GetContainer(IOleContainer** c) {
  *c = nullptr;
  return E_FAIL;
}

HRESULT TestHost::GetWindow(HWND* hwnd) {
  *hwnd = window_;
  return S_OK;
}

// The first call grants activation; later calls get S_FALSE.
HRESULT TestHost::CanInPlaceActivate() {
  if (activated_) return S_FALSE;
  activated_ = true;
  return S_OK;
}

// Position and clip are both the whole client area; hwndFrame is window_'s parent, which
// SharedHostWindow creates without one.
HRESULT TestHost::GetWindowContext(IOleInPlaceFrame** frame, IOleInPlaceUIWindow** doc, LPRECT pos,
                                   LPRECT clip, LPOLEINPLACEFRAMEINFO info) {
  *frame = static_cast<IOleInPlaceFrame*>(this);
  *doc = nullptr;
  GetClientRect(window_, pos);
  GetClientRect(window_, clip);
  info->fMDIApp = FALSE;
  info->hwndFrame = GetParent(window_);
  info->haccel = nullptr;
  info->cAccelEntries = 0;
  return S_OK;
}

HRESULT TestHost::GetBorder(LPRECT r) {
  GetClientRect(window_, r);
  return S_OK;
}

HRESULT TestHost::QueryStatus(const GUID*, ULONG, OLECMD*, OLECMDTEXT*) {
  return OLECMDERR_E_NOTSUPPORTED;
}

// Only OLECMDID_SHOWSCRIPTERROR in the DocHostCommandHandler group is handled; out, when given,
// receives scriptErrorAnswer as a VT_BOOL.
HRESULT TestHost::Exec(const GUID* group, DWORD id, DWORD, VARIANT* in, VARIANT* out) {
  if (!group || *group != kDocHostCommandHandler) return OLECMDERR_E_UNKNOWNGROUP;
  if (id != OLECMDID_SHOWSCRIPTERROR) return OLECMDERR_E_NOTSUPPORTED;
  ReadScriptError(in);
  if (out) {
    out->vt = VT_BOOL;
    out->boolVal = scriptErrorAnswer;
  }
  return S_OK;
}

// As the client does: the error document's window, its event, five properties by name.
void TestHost::ReadScriptError(VARIANT* in) {
  // in must carry the error document as VT_UNKNOWN; any other shape or a failed lookup leaves
  // scriptErrorValues unchanged.
  if (!in || in->vt != VT_UNKNOWN || !in->punkVal) return;
  ComPtr<IHTMLDocument2> doc;
  ComPtr<IHTMLWindow2> window;
  ComPtr<IHTMLEventObj> event;
  if (FAILED(in->punkVal->QueryInterface(IID_IHTMLDocument2, doc.PutVoid())) ||
      FAILED(doc->get_parentWindow(window.Put())) || FAILED(window->get_event(event.Put())) ||
      !event)
    return;
  // The five values are appended in this fixed order, with "?" for any name lookup, read or text
  // conversion that fails, so each index keeps its meaning.
  for (const wchar_t* name :
       {L"errorLine", L"errorCharacter", L"errorCode", L"errorMessage", L"errorUrl"}) {
    DISPID dispid = DISPID_UNKNOWN;
    LPOLESTR names[] = {const_cast<LPOLESTR>(name)};
    VARIANT result;
    VariantInit(&result);
    DISPPARAMS none = {};
    std::wstring text = L"?";
    if (SUCCEEDED(event->GetIDsOfNames(IID_NULL, names, 1, LOCALE_SYSTEM_DEFAULT, &dispid)) &&
        SUCCEEDED(event->Invoke(dispid, IID_NULL, LOCALE_SYSTEM_DEFAULT, DISPATCH_PROPERTYGET,
                                &none, &result, nullptr, nullptr))) {
      VARIANT asText;
      VariantInit(&asText);
      // Converting to VT_BSTR turns numeric properties such as errorLine into text.
      if (SUCCEEDED(VariantChangeType(&asText, &result, 0, VT_BSTR))) text = asText.bstrVal;
      VariantClear(&asText);
    }
    VariantClear(&result);
    scriptErrorValues.push_back(text);
  }
}

HRESULT TestHost::GetHostInfo(DOCHOSTUIINFO* info) {
  // The flags are ORed in so those the control already set are kept.
  info->dwFlags |= DOCHOSTUIFLAG_NO3DBORDER | DOCHOSTUIFLAG_SCROLL_NO;
  info->dwDoubleClick = DOCHOSTUIDBLCLK_DEFAULT;
  return S_OK;
}

HRESULT TestHost::GetOptionKeyPath(LPOLESTR* key, DWORD) {
  *key = nullptr;
  return S_OK;
}

HRESULT TestHost::GetDropTarget(IDropTarget*, IDropTarget** out) {
  *out = nullptr;
  return S_OK;
}

// window.external returns this object, so script calls on it reach Invoke.
HRESULT TestHost::GetExternal(IDispatch** out) {
  *out = static_cast<IDispatch*>(this);
  return S_OK;
}

HRESULT TestHost::TranslateUrl(DWORD, LPWSTR, LPWSTR* out) {
  *out = nullptr;
  return S_OK;
}

HRESULT TestHost::FilterDataObject(IDataObject*, IDataObject** out) {
  *out = nullptr;
  return S_OK;
}
