/*
 * Handles the browser thread's navigation events, turning them into what the frame learns and
 * which messages it posts. A user page fills in the login name from one element of the page. A
 * login URL gives the server id and starts the switch to game mode: a navigation arms the delayed
 * switch timer, and a finished document posts the switch directly. `SwitchToGameMode` lets only
 * the first of these proceed. Document titles are stored under `learnedLock_` for the caption, and
 * new browser windows are always cancelled.
 */
#include "FrameGame.h"

#include "LoginRules.h"
#include "OpenLink.h"
#include "ProfileValues.h"
#include "vd_config.h"

namespace {

// A login URL is judged against the configured gate host.
bool IsLogin(const wchar_t* url) { return IsLoginUrl(url, VD_LOGIN_GATE_HOST_W); }

}  // namespace

void CFrameGame::TakeServerId(const wchar_t* url) {
  std::wstring id;
  // When no id can be extracted, the previous server id is kept.
  if (!ExtractServerId(url, &id)) return;
  std::lock_guard<SlimLock> guard(learnedLock_);
  serverId_ = id;
}

// Any failure along the way leaves the learned name unchanged.
void CFrameGame::ReadLoginUser() {
  ComPtr<IHTMLDocument3> document = html_.Site().GetHtmlDocument3();
  if (!document) return;
  ComPtr<IHTMLElement> element;
  UniqueBstr id = CopyBstr(kLoginUserElement);
  if (FAILED(document->getElementById(id.Get(), element.Put())) || !element) return;
  UniqueBstr text;
  if (FAILED(element->get_innerText(text.Put())) || !text.Get()) return;
  // Measured, not read to the first zero: a U+0000 inside the name is dropped, not an end.
  userName_.Set({text.Get(), SysStringLen(text.Get())});
}

void CFrameGame::OnNavigateComplete(const wchar_t* url) {
  if (!url) return;
  // Once in game mode, navigations only make the page fit its area again.
  if (gameMode_) {
    html_.OnSize(0, 0, 0);
    return;
  }
  if (IsUserPageUrl(url)) ReadLoginUser();
  if (IsLogin(url)) {
    TakeServerId(url);
    // The timer belongs to the frame's thread; it is armed there.
    PostMessageW(GetHwnd(), kArmSwitchTimerMessage, 0, 0);
  }
}

void CFrameGame::OnDocumentComplete(IDispatch*, const wchar_t* url) {
  if (!url) return;
  ComPtr<IHTMLDocument2> document = html_.Site().GetHtmlDocument2();
  if (!document) return;
  const bool userPage = IsUserPageUrl(url);
  if (userPage) ReadLoginUser();
  UniqueBstr title;
  if (SUCCEEDED(document->get_title(title.Put())) && title.Get()) {
    {
      std::lock_guard<SlimLock> guard(learnedLock_);
      pageTitle_ = TruncateAtCharacter(title.Get(), kPageTitleCapacity);
    }
    // Only in game mode does the caption show the title, so only then is a repaint requested.
    if (gameMode_) PostMessageW(GetHwnd(), kTitleChangedMessage, 0, 0);
  }
  if (gameMode_) {
    html_.OnSize(0, 0, 0);
    return;
  }
  // In login mode, any finished page other than a login page shows the frame, which `RunFrame`
  // created hidden.
  if (!IsLogin(url)) {
    PostMessageW(GetHwnd(), kShowFrameMessage, 0, 0);
    if (userPage) ReadLoginUser();
    return;
  }
  TakeServerId(url);
  PostMessageW(GetHwnd(), kFrameCommandMessage, kFrameSwitchToGame, 0);
}

void CFrameGame::OnNewWindow(IDispatch**, VARIANT_BOOL*& cancel, DWORD, const wchar_t*,
                             const wchar_t* url) {
  // The browser opens no window in any case; the shell gets only web addresses.
  if (cancel) *cancel = VARIANT_TRUE;
  if (url && IsWebAddress(url)) OpenInDefaultBrowser(url);
}
