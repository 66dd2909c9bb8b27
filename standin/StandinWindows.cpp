#include "StandinWindows.h"

#include <utility>

#include "Module.h"

namespace {

constexpr wchar_t kPageClass[] = L"VdStandinBrowser";
constexpr wchar_t kTimerClass[] = L"VdStandinTimer";
// Each TimerWindow has one timer. A second SetTimer with this same id replaces the pending one
// rather than adding another.
constexpr UINT_PTR kTimerId = 1;

// Each window keeps the DLL loaded until it is gone: one released on another
// thread closes later, and its window procedure lives in this DLL.
void CountWindow(UINT msg) {
  if (msg == WM_NCCREATE) ModuleAddRef();
  if (msg == WM_NCDESTROY) ModuleRelease();
}

LRESULT CALLBACK FlashProc(HWND hwnd, UINT msg, WPARAM wp, LPARAM lp) {
  CountWindow(msg);
  // A click gives the player the focus, as the real plug-in takes it.
  if (msg == WM_LBUTTONDOWN) SetFocus(hwnd);
  // Every message except WM_PAINT gets default handling.
  if (msg != WM_PAINT) return DefWindowProcW(hwnd, msg, wp, lp);
  const PaintDc paint(hwnd);
  const HDC dc = paint.Get();
  RECT rc;
  GetClientRect(hwnd, &rc);
  HBRUSH dark = static_cast<HBRUSH>(GetStockObject(DKGRAY_BRUSH));
  FillRect(dc, &rc, dark);
  SetBkMode(dc, TRANSPARENT);
  SetTextColor(dc, RGB(255, 255, 255));
  DrawTextW(dc, L"Flash", -1, &rc, DT_CENTER | DT_VCENTER | DT_SINGLELINE);
  return 0;
}

void Register(const wchar_t* name, WNDPROC proc, HBRUSH background) {
  WNDCLASSEXW wc = {};
  wc.cbSize = sizeof(wc);
  // An already registered class is kept as it is, so later windows of the same class reuse the
  // first registration.
  if (GetClassInfoExW(ModuleInstance(), name, &wc)) return;
  wc.cbSize = sizeof(wc);
  wc.lpfnWndProc = proc;
  wc.hInstance = ModuleInstance();
  wc.hCursor = LoadCursorW(nullptr, IDC_ARROW);
  // With no background brush, each window procedure paints everything itself.
  wc.hbrBackground = background;
  wc.lpszClassName = name;
  RegisterClassExW(&wc);
}

template <typename T>
T* Bound(HWND hwnd, UINT msg, LPARAM lp) {
  // The create parameter is only available on WM_NCCREATE. Later messages read the pointer back,
  // and messages that arrive before WM_NCCREATE get null.
  if (msg == WM_NCCREATE) {
    auto* self = static_cast<T*>(reinterpret_cast<CREATESTRUCTW*>(lp)->lpCreateParams);
    SetWindowLongPtrW(hwnd, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(self));
    return self;
  }
  return reinterpret_cast<T*>(GetWindowLongPtrW(hwnd, GWLP_USERDATA));
}

}  // namespace

bool PageWindow::Create(HWND parent, const RECT& rect) {
  Register(kPageClass, Proc, nullptr);
  // this goes in as the create parameter so Bound can tie the HWND to this object. WS_CLIPCHILDREN
  // keeps the page's painting off the Flash child.
  window_.Reset(CreateWindowExW(0, kPageClass, L"", WS_CHILD | WS_VISIBLE | WS_CLIPCHILDREN,
                                rect.left, rect.top, rect.right - rect.left, rect.bottom - rect.top,
                                parent, nullptr, ModuleInstance(), this));
  return static_cast<bool>(window_);
}

void PageWindow::Destroy() {
  flash_.Reset();
  window_.Reset();
}

void PageWindow::Show(const std::wstring& url, const std::wstring& title) {
  url_ = url;
  title_ = title;
  // Before Create only the strings are kept. Afterwards the window redraws them through WM_PAINT.
  if (window_) InvalidateRect(window_.Get(), nullptr, TRUE);
}

void PageWindow::ShowFlash(bool show) {
  if (!show) {
    flash_.Reset();
    return;
  }
  // Nothing to do when the Flash child already exists or there is no page window to host it.
  if (flash_ || !window_) return;
  Register(kFlashClassName, FlashProc, nullptr);
  // Created at zero size; FitFlash sizes it now, and WM_SIZE calls FitFlash again later.
  flash_.Reset(CreateWindowExW(0, kFlashClassName, L"", WS_CHILD | WS_VISIBLE, 0, 0, 0, 0,
                               window_.Get(), nullptr, ModuleInstance(), nullptr));
  FitFlash();
}

void PageWindow::FitFlash() {
  if (!flash_ || !window_) return;
  RECT rc;
  GetClientRect(window_.Get(), &rc);
  MoveWindow(flash_.Get(), 0, 0, rc.right, rc.bottom, TRUE);
}

void PageWindow::Paint(HDC dc) const {
  RECT rc;
  GetClientRect(window_.Get(), &rc);
  FillRect(dc, &rc, static_cast<HBRUSH>(GetStockObject(WHITE_BRUSH)));
  // A stock font: nothing to free, only to put back.
  const SelectGuard font(dc, GetStockObject(DEFAULT_GUI_FONT));
  SetBkMode(dc, TRANSPARENT);
  SetTextColor(dc, RGB(0, 0, 0));
  // Example: for a 400 px wide client, the title line spans x 8 to 392 and y 8 to 28, and the URL
  // line sits 20 px lower.
  RECT line = {rc.left + 8, rc.top + 8, rc.right - 8, rc.top + 28};
  std::wstring text = L"Title: " + title_;
  DrawTextW(dc, text.c_str(), -1, &line, DT_SINGLELINE | DT_END_ELLIPSIS | DT_NOPREFIX);
  OffsetRect(&line, 0, 20);
  text = L"URL: " + url_;
  // DT_PATH_ELLIPSIS shortens a long URL in its middle, and DT_NOPREFIX keeps any & in the text
  // literal.
  DrawTextW(dc, text.c_str(), -1, &line, DT_SINGLELINE | DT_PATH_ELLIPSIS | DT_NOPREFIX);
}

LRESULT CALLBACK PageWindow::Proc(HWND hwnd, UINT msg, WPARAM wp, LPARAM lp) {
  CountWindow(msg);
  if (msg == WM_LBUTTONDOWN) SetFocus(hwnd);
  PageWindow* self = Bound<PageWindow>(hwnd, msg, lp);
  if (self) {
    switch (msg) {
      case WM_PAINT: {
        const PaintDc paint(hwnd);
        self->Paint(paint.Get());
        return 0;
      }
      // WM_PRINTCLIENT hands over the target DC in wParam, with no BeginPaint involved.
      case WM_PRINTCLIENT:
        self->Paint(reinterpret_cast<HDC>(wp));
        return 0;
      // Paint fills the whole client area, so the erase step is skipped.
      case WM_ERASEBKGND:
        return 1;
      case WM_SIZE:
        self->FitFlash();
        return 0;
      case WM_NCDESTROY:
        // Destroyed with the host's window: the handles are gone already.
        (void)self->flash_.Release();
        (void)self->window_.Release();
        // Cleared so that any message after this one gets no object.
        SetWindowLongPtrW(hwnd, GWLP_USERDATA, 0);
        break;
    }
  }
  return DefWindowProcW(hwnd, msg, wp, lp);
}

bool TimerWindow::Create(std::function<void()> onTimer) {
  onTimer_ = std::move(onTimer);
  Register(kTimerClass, Proc, nullptr);
  // HWND_MESSAGE makes it an invisible message-only window, which still receives its WM_TIMER on
  // the creating thread.
  window_.Reset(CreateWindowExW(0, kTimerClass, L"", 0, 0, 0, 0, 0, HWND_MESSAGE, nullptr,
                                ModuleInstance(), this));
  return static_cast<bool>(window_);
}

void TimerWindow::Arm(int ms) {
  // Example: Arm(0) becomes USER_TIMER_MINIMUM, which is 10 ms.
  if (window_)
    SetTimer(window_.Get(), kTimerId,
             ms < static_cast<int>(USER_TIMER_MINIMUM) ? USER_TIMER_MINIMUM : ms, nullptr);
}

void TimerWindow::Disarm() {
  if (window_) KillTimer(window_.Get(), kTimerId);
}

LRESULT CALLBACK TimerWindow::Proc(HWND hwnd, UINT msg, WPARAM wp, LPARAM lp) {
  CountWindow(msg);
  TimerWindow* self = Bound<TimerWindow>(hwnd, msg, lp);
  if (self && msg == WM_TIMER && wp == kTimerId) {
    if (self->onTimer_) self->onTimer_();
    return 0;
  }
  if (self && msg == WM_NCDESTROY) SetWindowLongPtrW(hwnd, GWLP_USERDATA, 0);
  return DefWindowProcW(hwnd, msg, wp, lp);
}

void UnregisterStandinWindowClasses() {
  // UnregisterClassW fails for a class that still has windows, so such a class stays registered.
  for (const wchar_t* name : {kPageClass, kTimerClass, kFlashClassName})
    UnregisterClassW(name, ModuleInstance());
}
