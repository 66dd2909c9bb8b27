/*
 * Builds the tool menu and the tray menu, handles their rows, and hides the frame to the tray with
 * the boss key. Both menus get their style in `SetUpMenus` and their rows when they are popped up
 * without a window. Each row click arrives through `onItemClick`, and the menu is then hidden and
 * closed by a posted message. The boss key toggles between the tray and the screen, sharing
 * `hiddenToTray_` and `trayData_` with the destructor and `Close`.
 */
#include "FrameGame.h"

#include "CacheClearing.h"
#include "FrameGeometry.h"
#include "SystemImports.h"

namespace {

constexpr int kClearCacheRow = 10015;
constexpr int kRefreshRow = 10016;
constexpr int kBossKeyRow = 10017;
constexpr int kOpenGameRow = 10018;
constexpr int kCloseRow = 10019;
constexpr Gdiplus::ARGB kMenuHover = 0xFF9CD0FE;
constexpr Gdiplus::ARGB kRowText = 0xFF0C0C0C;

struct MenuRow {
  int id;
  const wchar_t* text;
};

constexpr MenuRow kToolRows[] = {
    {kClearCacheRow, L"清除缓存"}, {kRefreshRow, L"刷新"}, {kBossKeyRow, L"老板键(Alt+D)"}};
constexpr MenuRow kTrayRows[] = {{kOpenGameRow, L"打开游戏"}, {kCloseRow, L"关闭"}};

// One item per row, each holding a single text button of the same id with dark text in every
// state.
template <std::size_t N>
void AddRows(CImageMenu& menu, const MenuRow (&rows)[N]) {
  for (const MenuRow& row : rows) {
    CImageItem* item = menu.paint.AddItem(row.id);
    if (!item) continue;
    if (CImageButton* b = item->AddButton(row.id, {1, 1, 94, 94}, row.text, 0, 0, 0, 0)) {
      b->SetTextColors(kRowText, kRowText, kRowText);
    }
  }
}

// True only when the handle is set and still names a window.
bool HasWindow(const CWindowCtrl& w) { return w.GetHwnd() && IsWindow(w.GetHwnd()); }

void CloseMenuWindow(CImageMenu& menu) {
  if (!HasWindow(menu)) return;
  ShowWindow(menu.GetHwnd(), SW_HIDE);
  // The click arrives inside the menu's own window procedure, so the
  // window goes once that has returned; its rows stay for the next time.
  PostMessageW(menu.GetHwnd(), WM_CLOSE, 0, 0);
}

}  // namespace

// Both menus share a class name, a 24-pixel row height and a hover colour. Only their click
// handlers differ.
void CFrameGame::SetUpMenus() {
  for (CImageMenu* menu : {&toolMenu_, &trayMenu_}) {
    menu->SetClassName(L"korvan_menu");
    menu->paint.itemHeight = 24;
    menu->paint.SetHoverColor(kMenuHover);
  }
  toolMenu_.paint.onItemClick = [this](CImageItem* item) { OnToolMenuItem(item); };
  trayMenu_.paint.onItemClick = [this](CImageItem* item) { OnTrayMenuItem(item); };
}

void CFrameGame::ShowToolMenu() {
  // Rows are added only when the menu has no window.
  if (!HasWindow(toolMenu_)) AddRows(toolMenu_, kToolRows);
  POINT p = {};
  GetCursorPos(&p);
  RECT w = {};
  GetWindowRect(GetHwnd(), &w);
  // Opens 10 pixels left of the cursor and 30 below the frame's top, under the caption bar.
  toolMenu_.Popup(p.x - 10, w.top + 30);
}

void CFrameGame::OnToolMenuItem(CImageItem* item) {
  const int id = item ? item->id : 0;
  if (id == kClearCacheRow) {
    // Only the handle is let go: the worker runs on by itself.
    UniqueKernelHandle worker(CreateThread(nullptr, 0, ClearCacheWorker, GetHwnd(), 0, nullptr));
  } else if (id == kRefreshRow) {
    html_.Refresh();
  }
  CloseMenuWindow(toolMenu_);
}

void CFrameGame::OnBossKey(int id) {
  if (id != kBossKeyId) return;
  HWND hwnd = GetHwnd();
  // A second press while in the tray brings the frame back.
  if (hiddenToTray_) {
    RestoreFromTray();
    return;
  }
  // A minimized frame counts as visible and goes to the tray as well.
  if (!IsWindowVisible(hwnd)) return;
  // Copies at most one less than the buffer size into the zeroed buffer, so the tip keeps its
  // terminating zero.
  wcsncpy(trayData_.szTip, L"Valdris3", ARRAYSIZE(trayData_.szTip) - 1);
  shell::Shell_NotifyIconW(NIM_ADD, &trayData_);
  ShowWindow(hwnd, SW_HIDE);
  hiddenToTray_ = true;
}

void CFrameGame::RestoreFromTray() {
  hiddenToTray_ = false;
  ShowWindow(GetHwnd(), SW_SHOW);
  shell::Shell_NotifyIconW(NIM_DELETE, &trayData_);
  InvalidateRect(GetHwnd(), nullptr, TRUE);
}

void CFrameGame::OnTrayNotify(WPARAM wParam, LPARAM lParam) {
  if (wParam != kTrayIconId) return;
  const UINT mouse = static_cast<UINT>(lParam);
  // Double-clicking the icon restores the frame. Right-clicking pops up the tray menu.
  if (mouse == WM_LBUTTONDBLCLK) {
    RestoreFromTray();
  } else if (mouse == WM_RBUTTONUP) {
    if (!HasWindow(trayMenu_)) AddRows(trayMenu_, kTrayRows);
    POINT p = {};
    GetCursorPos(&p);
    const RECT work = [] {
      RECT r = {};
      SystemParametersInfoW(SPI_GETWORKAREA, 0, &r, 0);
      return r;
    }();
    // The position comes from the cursor, the work area's size, the screen width and the menu's
    // visible height.
    const FramePoint at =
        TrayMenuOrigin({p.x, p.y}, work.right - work.left, work.bottom - work.top,
                       GetSystemMetrics(SM_CXSCREEN), trayMenu_.paint.VisibleHeight());
    trayMenu_.Popup(at.x, at.y);
  }
}

void CFrameGame::OnTrayMenuItem(CImageItem* item) {
  const int id = item ? item->id : 0;
  if (id == kCloseRow) {
    // The icon is removed and the flag cleared first, so neither the destructor nor
    // `RestoreFromTray` deals with it again.
    shell::Shell_NotifyIconW(NIM_DELETE, &trayData_);
    hiddenToTray_ = false;
    if (HasWindow(trayMenu_)) ShowWindow(trayMenu_.GetHwnd(), SW_HIDE);
    result = kResultOk;
    Close();
    return;
  }
  if (id == kOpenGameRow) RestoreFromTray();
  CloseMenuWindow(trayMenu_);
}
