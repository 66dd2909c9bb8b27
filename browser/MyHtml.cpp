/*
 * Hosts the web browser control in a child window that belongs to the browser thread. Each public
 * operation checks which thread it is on. On the browser thread it acts directly through site_.
 * Elsewhere it fills an HtmlCommand tagged with this object and posts it to the app manager, and
 * the browser thread then carries it out through the matching Now method. OnCreate builds the
 * control and registers a loop-end task that releases it on that same thread, through a shared
 * slot that the destructor empties so the task skips an object already gone.
 */
#include "MyHtml.h"

#include "BrowserLayout.h"
#include "HtmlAppManager.h"
#include "WindowSearch.h"

CMyHtml::CMyHtml() = default;

// Holding the slot's lock, the destructor waits out a loop-end task that is still inside
// ReleaseControl; after this point the task finds null and does nothing.
CMyHtml::~CMyHtml() {
  std::lock_guard<SlimLock> guard(releaseSlot_->lock);
  releaseSlot_->site = nullptr;
}

bool CMyHtml::OnBrowserThread() const {
  CHtmlAppManager* app = HtmlApp();
  // A thread id of 0 means no browser thread is running yet, so every call counts as off-thread
  // and gets queued.
  return app && app->ThreadId() != 0 && app->ThreadId() == GetCurrentThreadId();
}

void CMyHtml::PostToBrowserThread(HtmlCommand command) const {
  // The target is recorded as the address of its CHtmlCommandTarget base. With no app manager, the
  // command is dropped without notice.
  command.control = reinterpret_cast<std::uintptr_t>(static_cast<const CHtmlCommandTarget*>(this));
  if (CHtmlAppManager* app = HtmlApp()) app->PostCommand(command);
}

HWND CMyHtml::Create(DWORD exStyle, const wchar_t* className, const wchar_t* title, DWORD style,
                     int x, int y, int width, int height, HWND parent) {
  if (OnBrowserThread()) {
    return CWindowCtrl::Create(exStyle, className, title, style, x, y, width, height, parent);
  }
  // The queued command carries only the parent, the size and the position; exStyle, class, title
  // and style are not passed along. The caller gets null, not the window.
  HtmlCommand command;
  command.window = reinterpret_cast<std::uintptr_t>(parent);
  command.kind = kHtmlCreate;
  command.argA = static_cast<std::uintptr_t>(width);
  command.argB = static_cast<std::uintptr_t>(height);
  command.x = static_cast<std::uintptr_t>(x);
  command.y = static_cast<std::uintptr_t>(y);
  PostToBrowserThread(command);
  return nullptr;
}

void CMyHtml::Navigate(const wchar_t* url, int flags) {
  if (OnBrowserThread()) {
    static_cast<void>(site_.Navigate(url, flags));
    return;
  }
  // A null URL is ignored here; on the browser thread, site_.Navigate returns 0 for it.
  if (!url) return;
  // The command carries its own copy of the whole URL: a later navigation
  // cannot overwrite it, and no length limit cuts it.
  HtmlCommand command;
  command.window = reinterpret_cast<std::uintptr_t>(GetHwnd());
  command.kind = kHtmlNavigate;
  command.argB = static_cast<std::uint32_t>(flags);
  command.url = url;
  PostToBrowserThread(std::move(command));
}

void CMyHtml::Refresh() {
  if (OnBrowserThread()) {
    RefreshNow();
    return;
  }
  HtmlCommand command;
  command.window = reinterpret_cast<std::uintptr_t>(GetHwnd());
  command.kind = kHtmlRefresh;
  PostToBrowserThread(command);
}

void CMyHtml::SetSilent(VARIANT_BOOL silent) {
  if (OnBrowserThread()) {
    SetSilentNow(silent != VARIANT_FALSE);
    return;
  }
  HtmlCommand command;
  command.window = reinterpret_cast<std::uintptr_t>(GetHwnd());
  command.kind = kHtmlSetSilent;
  // Any value other than VARIANT_FALSE counts as true and travels as 1.
  command.argA = silent != VARIANT_FALSE ? 1 : 0;
  PostToBrowserThread(command);
}

void CMyHtml::NavigateNow(const std::wstring& url, std::uint32_t flags) {
  static_cast<void>(site_.Navigate(url.c_str(), static_cast<int>(flags)));
}

void CMyHtml::RefreshNow() {
  if (IWebBrowser2* browser = site_.WebBrowser()) browser->Refresh();
}

void CMyHtml::SetSilentNow(bool silent) {
  if (IWebBrowser2* browser = site_.WebBrowser()) {
    browser->put_Silent(silent ? VARIANT_TRUE : VARIANT_FALSE);
  }
}

int CMyHtml::PreTranslateMessage(MSG* msg) {
  // Only in game mode: Escape asks the parent frame to leave full screen and F10 toggles it. Both
  // key-down kinds are checked because F10 arrives as WM_SYSKEYDOWN.
  if ((msg->message == WM_KEYDOWN || msg->message == WM_SYSKEYDOWN) && gameMode_) {
    HWND frame = GetParent(GetHwnd());
    if (msg->wParam == VK_ESCAPE)
      PostMessageW(frame, kFrameCommandMessage, kFrameLeaveFullScreen, 0);
    if (msg->wParam == VK_F10) PostMessageW(frame, kFrameCommandMessage, kFrameToggleFullScreen, 0);
  }
  // Forwarded keys still go to the page unless the browser consumes them.
  return site_.TranslateBrowserKey(msg) == S_OK ? 1 : 0;
}

LRESULT CMyHtml::MessageHook(UINT message, WPARAM wParam, LPARAM) {
  // Other parameters are ignored. Navigate then decides, by thread, whether to act now or to
  // queue.
  if (message == kNavigateLandingMessage && wParam == kNavigateLandingParam) {
    Navigate(landingUrl_.c_str(), kNavNoHistory);
  }
  return 0;
}

void CMyHtml::OnCreate(CREATESTRUCTW*) {
  // No before-navigate hook: every navigation proceeds.
  if (!site_.CreateBrowser(GetHwnd())) return;
  // COM objects go on the thread that made them: the browser thread releases
  // the control as its last act, before this object is destroyed elsewhere.
  if (auto* app = dynamic_cast<CHtmlAppManager*>(GetApp())) {
    // The lambda holds its own shared_ptr copy, so the slot outlives this object even if the task
    // runs later.
    releaseSlot_->site = &site_;
    app->AtLoopEnd([slot = releaseSlot_] {
      std::lock_guard<SlimLock> guard(slot->lock);
      // ReleaseControl runs under the lock, so the destructor cannot clear site_ out from under
      // it.
      if (slot->site) slot->site->ReleaseControl();
      slot->site = nullptr;
    });
  }
}

void CMyHtml::OnDestroy() { site_.ClearActivated(); }

void CMyHtml::OnSize(WPARAM, int, int) {
  RECT client = {};
  // If the window is already gone, client stays all zeros, and the browser is sized to an empty
  // rectangle.
  if (IsWindow(GetHwnd())) GetClientRect(GetHwnd(), &client);
  HWND browser = site_.GetBrowserWindow();
  if (!browser) return;
  const PixelRect area{client.left, client.top, client.right - client.left,
                       client.bottom - client.top};
  // How the browser and plug-in areas are split depends on game mode.
  const BrowserLayout layout = LayoutBrowser(area, gameMode_);
  MoveWindow(browser, layout.browser.left, layout.browser.top, layout.browser.width,
             layout.browser.height, TRUE);
  // The plug-in window is moved only when one is found inside the browser window.
  if (HWND flash = FindFlashWindow(browser)) {
    MoveWindow(flash, layout.flash.left, layout.flash.top, layout.flash.width, layout.flash.height,
               TRUE);
  }
}
