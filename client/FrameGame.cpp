/*
 * Runs the client's main window in two phases: a login panel owned by the launcher window `back_`,
 * then a maximized game window with a caption bar and a grey outline drawn by `back_`. `RunFrame`
 * creates `back_`, then the frame, then runs the modal loop until `Close` or `OnDestroy` ends it.
 * The browser thread never touches the frame's windows directly. It posts `kFrameCommandMessage`,
 * `kArmSwitchTimerMessage`, `kShowFrameMessage` and `kTitleChangedMessage`, which `MessageHook`
 * handles on the main thread. The switch to game mode then chains three one-shot timers: switch,
 * show-maximized and refit. Size and move handlers keep `back_` fitted around the frame.
 */
#include "FrameGame.h"

#include <vector>

#include "DrawingStyle.h"
#include "FrameGeometry.h"
#include "HtmlAppManager.h"
#include "LinkTable.h"
#include "MonitorRules.h"
#include "OpenLink.h"
#include "ProfileValues.h"
#include "client_resources.h"

namespace {

// The launcher is created visible, but the frame style has no `WS_VISIBLE`, so the frame stays
// hidden until `kShowFrameMessage` or the show-maximized timer shows it.
constexpr DWORD kLauncherStyle = WS_POPUP | WS_VISIBLE;
constexpr DWORD kFrameStyle = WS_POPUP | WS_CLIPCHILDREN | WS_MINIMIZEBOX | WS_MAXIMIZEBOX;
constexpr DWORD kTooltipStyle = WS_POPUP | WS_CLIPCHILDREN;
// After `SwitchToGameMode` the frame is shown maximized 700 ms later, and its area is re-applied
// 500 ms after that.
constexpr UINT kShowMaximizedDelayMs = 700;
constexpr UINT kRefitDelayMs = 500;
// These ids share the `switch` in `OnButtonClick` with `CImagePaint`'s ids and the link ids, so
// every value there must differ.
constexpr int kFullScreenId = 10013;
constexpr int kToolMenuId = 10014;
// Tips are cut to 63 characters before they are compared with the last tip.
constexpr std::size_t kTipCapacity = 63;

// Strip buttons take only `images[0]`, through `SetStripImage`, and are 22 high instead of 25. The
// initial left edge is the client's right edge minus `firstLeftFromRight`. For a client 1000 wide,
// close gets {975,0,1000,25} and the service link gets {846,2,887,24}.
struct CaptionButton {
  int id;
  int images[4];
  int width;
  int top;
  int anchorRight;
  int firstLeftFromRight;
  const wchar_t* tip;
  bool strip;
};

// In the order they are added; the first left edges put them in place
// before the first resize moves them to their anchors.
constexpr CaptionButton kCaptionButtons[] = {
    {CImagePaint::kCloseId,
     {IDP_CAPTION_CLOSE, IDP_CAPTION_CLOSE_HOVER, IDP_CAPTION_CLOSE_PRESSED, IDP_CAPTION_CLOSE},
     25,
     0,
     1,
     25,
     nullptr,
     false},
    {CImagePaint::kMaximizeId,
     {IDP_CAPTION_MAX, IDP_CAPTION_MAX_HOVER, IDP_CAPTION_MAX_PRESSED, IDP_CAPTION_MAX},
     25,
     0,
     25,
     50,
     L"最大化",
     false},
    {CImagePaint::kRestoreId,
     {IDP_CAPTION_RESTORE, IDP_CAPTION_RESTORE_HOVER, IDP_CAPTION_RESTORE_PRESSED,
      IDP_CAPTION_RESTORE},
     25,
     0,
     25,
     50,
     L"还原",
     false},
    {CImagePaint::kMinimizeId,
     {IDP_CAPTION_MIN, IDP_CAPTION_MIN_HOVER, IDP_CAPTION_MIN_PRESSED, IDP_CAPTION_MIN},
     25,
     0,
     50,
     75,
     L"最小化",
     false},
    {kFullScreenId,
     {IDP_CAPTION_FULLSCREEN, IDP_CAPTION_FULLSCREEN_HOVER, IDP_CAPTION_FULLSCREEN_PRESSED,
      IDP_CAPTION_FULLSCREEN},
     25,
     0,
     75,
     100,
     L"全屏(F10)",
     false},
    {kToolMenuId,
     {IDP_CAPTION_TOOL, IDP_CAPTION_TOOL_HOVER, IDP_CAPTION_TOOL_PRESSED, IDP_CAPTION_TOOL},
     25,
     0,
     100,
     125,
     L"工具",
     false},
    {kCaptionServiceLink, {IDP_CAPTION_LINK_SERVICE}, 41, 2, 125, 154, nullptr, true},
    {kCaptionForumLink, {IDP_CAPTION_LINK_FORUM}, 41, 2, 170, 199, nullptr, true},
    {kCaptionSiteLink, {IDP_CAPTION_LINK_SITE}, 41, 2, 215, 244, nullptr, true},
    {kCaptionTopUpLink, {IDP_CAPTION_LINK_TOPUP}, 41, 2, 260, 289, nullptr, true},
    {kCaptionAntiAddictionLink, {IDP_CAPTION_LINK_ANTIADDICTION}, 64, 2, 305, 334, nullptr, true},
};

// Stays all zero if the call fails. It is used only for its width and height when centring.
RECT WorkArea() {
  RECT work = {};
  SystemParametersInfoW(SPI_GETWORKAREA, 0, &work, 0);
  return work;
}

// Copies the fields in left, top, right, bottom order.
ScreenBox ToBox(const RECT& r) { return {r.left, r.top, r.right, r.bottom}; }

// A named callback: a lambda would not have the stdcall convention on i686.
BOOL CALLBACK AddMonitor(HMONITOR monitor, HDC, LPRECT, LPARAM list) {
  // `cbSize` must be set or `GetMonitorInfoW` fails. A monitor it cannot read is skipped, and
  // returning `TRUE` keeps the enumeration going.
  MONITORINFO info = {};
  info.cbSize = sizeof(info);
  if (!GetMonitorInfoW(monitor, &info)) return TRUE;
  // `list` carries the address of the vector that `FillArea` passes in.
  auto* monitors = reinterpret_cast<std::vector<MonitorAreas>*>(list);
  const MonitorAreas areas{ToBox(info.rcMonitor), ToBox(info.rcWork)};
  // The primary monitor first: it wins a tie, as with the system's choice.
  if (info.dwFlags & MONITORINFOF_PRIMARY) {
    monitors->insert(monitors->begin(), areas);
  } else {
    monitors->push_back(areas);
  }
  return TRUE;
}

// The work area (maximized) or the whole (full screen) of the window's own monitor.
RECT FillArea(HWND hwnd, bool fullScreen) {
  // Gathers both the full and the work area of every monitor, then lets `FrameFillArea` choose one
  // by the window's current rectangle.
  std::vector<MonitorAreas> monitors;
  EnumDisplayMonitors(nullptr, nullptr, &AddMonitor, reinterpret_cast<LPARAM>(&monitors));
  RECT window = {};
  GetWindowRect(hwnd, &window);
  const ScreenBox area = FrameFillArea(monitors, ToBox(window), fullScreen);
  return {area.left, area.top, area.right, area.bottom};
}

}  // namespace

// `userName_` is only a reference, so the object it names must outlive the frame.
CFrameGame::CFrameGame(std::wstring landingUrl, CLearnedUserName& userName)
    : landingUrl_(std::move(landingUrl)), userName_(userName) {
  SetClassName(L"valdris");
  tooltip_.SetClassName(L"ToolTip");
}

CFrameGame::~CFrameGame() {
  // Without this, a frame destroyed while hidden to the tray would leave its icon behind.
  if (hiddenToTray_) shell::Shell_NotifyIconW(NIM_DELETE, &trayData_);
}

std::wstring CFrameGame::ServerId() const {
  // Takes a copy under the lock, because the browser thread writes these strings.
  std::lock_guard<SlimLock> guard(learnedLock_);
  return serverId_;
}

std::wstring CFrameGame::PageTitle() const {
  std::lock_guard<SlimLock> guard(learnedLock_);
  return pageTitle_;
}

// The launcher is centred on the work area's size. The frame is created inside it at the panel
// offset, owned by `back_`, so it stays above the picture.
void CFrameGame::RunFrame() {
  const RECT work = WorkArea();
  const FramePoint launcher = CentreInArea(work.right - work.left, work.bottom - work.top,
                                           {kLauncherWidth, kLauncherHeight});
  static_cast<void>(back_.Create(0, nullptr, L"", kLauncherStyle, launcher.x, launcher.y,
                                 kLauncherWidth, kLauncherHeight, nullptr));
  const FrameSize minimum =
      MinimumTrackSize(GetSystemMetrics(SM_CXSCREEN), GetSystemMetrics(SM_CYSCREEN), false);
  minTrackWidth = minimum.width;
  minTrackHeight = minimum.height;
  // Hidden until the first ordinary page has loaded: the launcher shows alone first.
  if (!Create(WS_EX_APPWINDOW, nullptr, L"", kFrameStyle, launcher.x + kPanelOffsetX,
              launcher.y + kPanelOffsetY, kPanelWidth, kPanelHeight, back_.GetHwnd())) {
    return;
  }
  back_.SetOwnerFrame(this);
  if (onLauncherShown) onLauncherShown();
  // Returns either after destruction or after `Close` clears `modalRunning` when the browser
  // thread will not stop.
  static_cast<void>(RunModalLoop());
  // A quit ended the loop with the frame still there: it closes as a confirmed close does.
  if (HWND hwnd = GetHwnd(); hwnd && IsWindow(hwnd)) Close();
}

// Both windows are hidden first, so the client looks closed even if stopping the browser stalls.
// With no `stopBrowser` set, the frame goes straight to `DestroyWindow`.
void CFrameGame::Close() {
  HWND hwnd = GetHwnd();
  if (!hwnd || !IsWindow(hwnd)) return;
  ShowWindow(hwnd, SW_HIDE);
  back_.ShowIfWindow(SW_HIDE);
  if (stopBrowser && !stopBrowser()) {
    modalRunning = false;
    // Wakes the loop, which may be waiting in GetMessageW.
    PostMessageW(hwnd, WM_NULL, 0, 0);
    return;
  }
  // Leads to `OnDestroy`, which closes `back_`, wakes the loop and asks the browser thread to
  // quit.
  DestroyWindow(hwnd);
}

void CFrameGame::OnCreate(CREATESTRUCTW*) {
  HWND hwnd = GetHwnd();
  // GDI+'s own generic family can be missing too (Wine without its usual
  // fonts): the elements' choice of face then draws the title.
  titleFont_ = MakeFaceFont(L"Tahoma", 9.0f);
  // `OnPaintOverlay` checks both the font and the brush, so if either is missing only the title is
  // skipped.
  titleBrush_ = std::make_unique<Gdiplus::SolidBrush>(Gdiplus::Color(0xFFFFFFFF));
  // Large 48-pixel and small 32-pixel icons. Failures are ignored.
  static_cast<void>(LoadIconResource(true, 48));
  static_cast<void>(LoadIconResource(false, 32));
  SetWindowTextW(hwnd, L"Valdris3");

  // These callbacks capture `this` and run on the browser thread, so they may only post to the
  // frame or write under `learnedLock_`.
  CWebBrowser& site = html_.Site();
  site.onNavigateComplete = [this](const wchar_t* url) { OnNavigateComplete(url); };
  site.onNewWindow = [this](IDispatch** newBrowser, VARIANT_BOOL*& cancel, DWORD flags,
                            const wchar_t* contextUrl, const wchar_t* url) {
    OnNewWindow(newBrowser, cancel, flags, contextUrl, url);
  };
  site.onDocumentComplete = [this](IDispatch* frame, const wchar_t* url) {
    OnDocumentComplete(frame, url);
  };
  html_.SetLandingUrl(landingUrl_);
  // Runs on the browser thread: the page's keys reach the frame only as posted commands.
  html_.onGameModeKey = [hwnd](WPARAM key) { PostFrameKey(hwnd, key); };
  RECT client = {};
  GetClientRect(hwnd, &client);
  // The control's window belongs to the browser thread: these become commands.
  static_cast<void>(html_.Create(0, nullptr, L"", WS_CHILD | WS_VISIBLE, client.left, client.top,
                                 client.right - client.left, client.bottom - client.top, hwnd));
  // The landing page is opened with `kNavNoHistory`.
  html_.Navigate(landingUrl_.c_str(), kNavNoHistory);
  html_.SetSilent(VARIANT_TRUE);

  SetUpMenus();
  // The tray data is prepared here, but the icon is added only when the boss key hides the frame.
  // `szTip` is filled then.
  trayData_.cbSize = NOTIFYICONDATAW_V3_SIZE;
  trayData_.hWnd = hwnd;
  trayData_.uID = kTrayIconId;
  trayData_.uFlags = NIF_MESSAGE | NIF_ICON | NIF_TIP;
  trayData_.uCallbackMessage = kTrayCallbackMessage;
  trayData_.hIcon = LoadIconW(GetModuleHandleW(nullptr), MAKEINTRESOURCEW(IDI_MAIN));
}

// Builds the caption in client coordinates at the current width. The background strip is fixed at
// the left and anchored to the right.
void CFrameGame::AddCaptionBar() {
  RECT client = {};
  GetClientRect(GetHwnd(), &client);
  const int right = client.right;
  if (CImageStatic* back = paint.AddStatic(IDP_CAPTION_BACK, 10011, true, {0, 0, 1366, 25})) {
    back->anchorRight = 0;
    back->fixedLeft = 0;
  }
  // A 16×16 icon at (5,5). The title text in `OnPaintOverlay` starts just right of it, at x=22.
  paint.AddStatic(IDP_CAPTION_ICON, 10012, false, {5, 5, 21, 21});
  for (const CaptionButton& b : kCaptionButtons) {
    const int left = right - b.firstLeftFromRight;
    const RECT rect = {left, b.top, left + b.width, b.top + (b.strip ? 22 : 25)};
    CImageButton* button =
        b.strip ? paint.AddButton(b.id, 0, 0, 0, 0, rect)
                : paint.AddButton(b.id, b.images[0], b.images[1], b.images[2], b.images[3], rect);
    if (!button) continue;
    if (b.strip) button->SetStripImage(b.images[0]);
    button->anchorRight = b.anchorRight;
    if (b.tip) {
      CopyCaption(button->text, b.tip);
      button->showText = false;
    }
    // Maximize and restore share the same slot (50 from the right, anchor 25). Only restore shows
    // at first, because the frame is about to be shown maximized.
    if (b.id == CImagePaint::kMaximizeId) button->visible = false;
  }
}

void CFrameGame::SwitchToGameMode() {
  // Both the switch timer and `OnDocumentComplete` can post `kFrameSwitchToGame`. `exchange` lets
  // only the first call proceed, and the atomic is also read on the browser thread.
  if (gameMode_.exchange(true)) return;
  HWND hwnd = GetHwnd();
  back_.SwitchToBorderMode();
  html_.SetGameMode();
  // Kept hidden while it is restyled and resized. The show-maximized timer shows it.
  ShowWindow(hwnd, SW_HIDE);
  paint.captionDrag = true;
  paint.fillBackground = true;
  roundCorners = true;
  resizable = true;
  paint.SetBackgroundColor(0x0023373C);
  AddCaptionBar();
  // A zero-sized popup owned by the frame. Before this, `SetTipText` only records the text.
  static_cast<void>(tooltip_.Create(0, nullptr, L"", kTooltipStyle, 0, 0, 0, 0, hwnd));
  // Taken by another program, the boss key is simply unavailable.
  RegisterHotKey(hwnd, kBossKeyId, MOD_ALT, 'D');
  const FrameSize minimum =
      MinimumTrackSize(GetSystemMetrics(SM_CXSCREEN), GetSystemMetrics(SM_CYSCREEN), true);
  minTrackWidth = minimum.width;
  minTrackHeight = minimum.height;
  const RECT work = WorkArea();
  // Placing the frame centred at its minimum size first means restoring from maximized returns it
  // to this rectangle.
  const FramePoint at = CentreInArea(work.right - work.left, work.bottom - work.top, minimum);
  MoveWindow(hwnd, at.x, at.y, minimum.width, minimum.height, TRUE);
  SetTimer(hwnd, kShowMaximizedTimer, kShowMaximizedDelayMs, nullptr);
}

void CFrameGame::OnTimer(UINT_PTR id) {
  HWND hwnd = GetHwnd();
  switch (id) {
    // Armed by `kArmSwitchTimerMessage` after a login navigation. If `OnDocumentComplete` has
    // already switched, nothing is posted. The timer always kills itself, so it fires once.
    case kSwitchTimer:
      if (!gameMode_) PostMessageW(hwnd, kFrameCommandMessage, kFrameSwitchToGame, 0);
      KillTimer(hwnd, kSwitchTimer);
      break;
    case kShowMaximizedTimer:
      ShowWindow(hwnd, SW_SHOWMAXIMIZED);
      // SW_SHOWMAXIMIZED sends no WM_SHOWWINDOW, so the border would stay hidden.
      back_.ShowIfWindow(SW_SHOW);
      SetForegroundWindow(hwnd);
      KillTimer(hwnd, kShowMaximizedTimer);
      // Chains to the refit timer, which runs 500 ms after the frame was shown.
      SetTimer(hwnd, kRefitTimer, kRefitDelayMs, nullptr);
      break;
    case kRefitTimer:
      // Re-applies the monitor area in case the earlier size came back, then lets the page fit the
      // final client size.
      KeepMaximizedSize();
      html_.OnSize(0, 0, 0);
      KillTimer(hwnd, kRefitTimer);
      break;
    default:
      break;
  }
}

// Acts only when the frame is zoomed or full screen. For example, zoomed on a monitor whose work
// area is {1920,0,3840,1040} with a different window rectangle, the frame is moved back to exactly
// that area.
void CFrameGame::KeepMaximizedSize() {
  HWND hwnd = GetHwnd();
  if (!fullScreen_ && !IsZoomed(hwnd)) return;
  const RECT wanted = FillArea(hwnd, fullScreen_);
  // An empty rectangle means no monitor area was found, so the window is left alone.
  if (IsRectEmpty(&wanted)) return;
  // Shown maximized straight from hidden, Wine's X11 driver may later take
  // back the size the window had before; a zoomed or full-screen frame keeps its area.
  RECT now = {};
  GetWindowRect(hwnd, &now);
  // The `WM_SIZE` that `SetWindowPos` sends re-enters `OnSize` and this method. There the
  // rectangles are equal, so it stops.
  if (EqualRect(&now, &wanted)) return;
  SetWindowPos(hwnd, nullptr, wanted.left, wanted.top, wanted.right - wanted.left,
               wanted.bottom - wanted.top, SWP_NOZORDER | SWP_NOACTIVATE);
}

void CFrameGame::OnSize(WPARAM, int, int) {
  HWND hwnd = GetHwnd();
  RECT r = {};
  GetClientRect(hwnd, &r);
  // In login mode the page simply fills the whole client area.
  if (!gameMode_) {
    html_.MoveToRect(r);
    return;
  }
  KeepMaximizedSize();
  // Read again because `KeepMaximizedSize` may have changed the size.
  GetClientRect(hwnd, &r);
  // A restored frame keeps a one-pixel margin on the left, right and bottom. For a client of
  // 1366×768 the page gets {1,kCaptionHeight,1365,767}.
  if (!IsZoomed(hwnd)) {
    r.left += 1;
    r.right -= 1;
    r.bottom -= 1;
  }
  // In full screen `ToggleFullScreen` has already given the page the whole client area, without
  // the caption.
  if (fullScreen_) return;
  r.top += kCaptionHeight;
  html_.MoveToRect(r);
  html_.OnSize(0, 0, 0);
  FitBorderWindow(true);
}

// `back_` covers the frame plus `borderSize` on every side. A frame at {100,100,1466,868} gives
// {94,94,1472,874} with the default 6.
void CFrameGame::FitBorderWindow(bool redraw) {
  RECT w = {};
  GetWindowRect(GetHwnd(), &w);
  // A zero-width rectangle is passed on without inflating.
  if (w.right - w.left != 0) InflateRect(&w, back_.borderSize, back_.borderSize);
  back_.MoveToRect(w);
  // Only a size change repaints the layered outline. A move reuses the same picture.
  if (redraw) back_.paint.UpdateLayered();
}

void CFrameGame::OnMove(int, int) {
  if (gameMode_) FitBorderWindow(false);
}

void CFrameGame::OnShowWindow(WPARAM shown, LPARAM) {
  // Keeps `back_` shown or hidden together with the frame.
  back_.ShowIfWindow(shown ? SW_SHOW : SW_HIDE);
}

LRESULT CFrameGame::MessageHook(UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
    case WM_CLOSE:
      // Every close request goes through `Close`. Returning 1 here skips the base handler.
      Close();
      return 1;
    case WM_MOUSEMOVE:
      // Clears the tip when the pointer is over no button.
      if (!paint.hover) SetTipText(L"");
      break;
    case WM_MOUSELEAVE:
      SetTipText(L"");
      break;
    case WM_SYSCOMMAND:
      // In login mode, minimizing or restoring the frame also hides or shows the launcher picture.
      // Masking with 0xFFF0 drops the low four bits, which the system uses itself.
      if (!gameMode_) {
        const WPARAM command = wParam & 0xFFF0;
        if (command == SC_MINIMIZE) back_.ShowIfWindow(SW_HIDE);
        if (command == SC_RESTORE) back_.ShowIfWindow(SW_SHOW);
      }
      break;
    case WM_HOTKEY:
      OnBossKey(static_cast<int>(wParam));
      break;
    case kFrameCommandMessage:
      OnFrameCommand(wParam);
      break;
    case kArmSwitchTimerMessage:
      SetTimer(GetHwnd(), kSwitchTimer, kSwitchDelayMs, nullptr);
      break;
    case kShowFrameMessage:
      ShowWindow(GetHwnd(), SW_SHOW);
      break;
    case kTitleChangedMessage:
      InvalidateRect(GetHwnd(), nullptr, FALSE);
      break;
    case kTrayCallbackMessage:
      // Notifications for another icon id stop here without reaching the base handler.
      if (wParam != kTrayIconId) return 1;
      OnTrayNotify(wParam, lParam);
      break;
    default:
      break;
  }
  return CImageDialog::MessageHook(message, wParam, lParam);
}

void CFrameGame::OnFrameCommand(WPARAM command) {
  switch (command) {
    case kFrameSwitchToGame:
      SwitchToGameMode();
      break;
    case kFrameDestroy:
      Close();
      break;
    case kFrameToggleFullScreen:
      ToggleFullScreen();
      break;
    case kFrameLeaveFullScreen:
      // Only leaves full screen, so a repeated request does nothing, whereas the toggle flips
      // every time.
      if (fullScreen_) ToggleFullScreen();
      break;
    default:
      break;
  }
}

void CFrameGame::ToggleFullScreen() {
  HWND hwnd = GetHwnd();
  // Ignored while the frame is hidden, for example while it is in the tray.
  if (!IsWindowVisible(hwnd)) return;
  fullScreen_ = !fullScreen_;
  // A full-screen frame cannot be dragged by its caption.
  paint.captionDrag = !fullScreen_;
  if (fullScreen_) {
    SetForegroundWindow(hwnd);
    SwitchToThisWindow(hwnd, TRUE);
    // Gives the page the keyboard focus.
    if (HWND page = html_.GetHwnd()) SetFocus(page);
    // The current rectangle is saved so that leaving full screen can return to it.
    GetWindowRect(hwnd, &savedRect_);
    // The whole of the frame's own monitor.
    const RECT monitor = FillArea(hwnd, true);
    SetWindowPos(hwnd, HWND_TOPMOST, monitor.left, monitor.top, monitor.right - monitor.left,
                 monitor.bottom - monitor.top, SWP_SHOWWINDOW);
    RECT client = {};
    GetClientRect(hwnd, &client);
    html_.MoveToRect(client);
    // The outline would lie beyond the monitor, so it is hidden while in full screen.
    back_.ShowIfWindow(SW_HIDE);
  } else {
    SetWindowPos(hwnd, HWND_NOTOPMOST, savedRect_.left, savedRect_.top,
                 savedRect_.right - savedRect_.left, savedRect_.bottom - savedRect_.top,
                 SWP_SHOWWINDOW);
    back_.ShowIfWindow(SW_SHOW);
    // A saved rectangle of the screen's size (a maximized frame where the work
    // area is the whole screen) brings no WM_SIZE: the page would keep covering the caption.
    OnSize(0, 0, 0);
  }
}

bool CFrameGame::OnButtonClick(CImageButton* button) {
  switch (button->id) {
    case CImagePaint::kCloseId:
      // Closes only when the user confirms in the dialog.
      if (confirm_.AskClose(GetHwnd()) == kResultOk) Close();
      return false;
    case kFullScreenId:
      // Posted rather than called, so the toggle runs after the button's click handling has
      // returned.
      PostMessageW(GetHwnd(), kFrameCommandMessage, kFrameToggleFullScreen, 0);
      return true;
    case kToolMenuId:
      ShowToolMenu();
      return true;
    case kCaptionServiceLink:
    case kCaptionForumLink:
    case kCaptionSiteLink:
    case kCaptionTopUpLink:
    case kCaptionAntiAddictionLink:
      // Each link is opened with the learned user name and the server id taken from the login URL.
      OpenLink(button->id, {userName_.Get(), ServerId()});
      return true;
    default:
      return true;
  }
}

bool CFrameGame::OnButtonHover(CImageButton* button) {
  const auto visible = [](const CWindowCtrl& w) {
    return w.GetHwnd() && IsWindowVisible(w.GetHwnd());
  };
  // While either menu is shown, the tool button keeps whatever tip is already there.
  if (button->id == kToolMenuId && (visible(toolMenu_) || visible(trayMenu_))) return true;
  // A `tipText` wins over `text`. Caption buttons get their tip in `text`, with `showText` off.
  SetTipText(button->tipText[0] ? button->tipText : button->text);
  return true;
}

void CFrameGame::SetTipText(const wchar_t* text) {
  // A null pointer counts as empty. An unchanged tip never reaches the tooltip window.
  const std::wstring wanted = TruncateAtCharacter(text ? text : L"", kTipCapacity);
  if (wanted == lastTip_) return;
  lastTip_ = wanted;
  if (tooltip_.GetHwnd()) tooltip_.SetText(lastTip_.c_str());
}

void CFrameGame::OnPaintOverlay(Gdiplus::Graphics& graphics) {
  // The title is drawn only in game mode.
  if (!gameMode_ || !titleFont_ || !titleBrush_) return;
  RECT client = {};
  GetClientRect(GetHwnd(), &client);
  const std::wstring title = PageTitle();
  Gdiplus::StringFormat format;
  format.SetAlignment(Gdiplus::StringAlignmentNear);
  format.SetLineAlignment(Gdiplus::StringAlignmentCenter);
  format.SetTrimming(Gdiplus::StringTrimmingEllipsisWord);
  // Starts right of the caption icon. For example, a client 1366 wide gives a box 1056 wide.
  const Gdiplus::RectF box(22.0f, 4.0f, static_cast<Gdiplus::REAL>(client.right - 310), 20.0f);
  graphics.DrawString(title.c_str(), -1, titleFont_.get(), box, &format, titleBrush_.get());
}

void CFrameGame::OnDestroy() {
  // The GDI+ objects are released while the window still exists.
  titleFont_.reset();
  titleBrush_.reset();
  back_.ShowIfWindow(SW_HIDE);
  // Posted, so `back_` closes after this handler has returned.
  if (HWND back = back_.GetHwnd()) PostMessageW(back, WM_CLOSE, 0, 0);
  // Wakes the loop also when the destruction came as a sent message, which
  // GetMessageW handles without returning.
  PostMessageW(nullptr, WM_NULL, 0, 0);
  if (CHtmlAppManager* htmlApp = HtmlApp()) {
    // Asks the browser thread's own message loop to end.
    PostThreadMessageW(htmlApp->ThreadId(), WM_QUIT, 0, 0);
  }
}
