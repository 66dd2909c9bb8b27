/*
 * Runs a borderless skinned top-level window over the embedded painter. MessageHook handles
 * sizing, hit-testing, the shadow and the icons first, then passes every message except
 * WM_NCHITTEST on to paint.HandleMessage. On WM_NCCREATE the painter is attached to the window and
 * its hooks are bound to the virtual On* methods, so a subclass reacts to its elements by
 * overriding them. The optional shadow window is moved after each move and resize of this window,
 * and shown or hidden with it.
 */
#include "ImageCtrl.h"

#include <windowsx.h>

#include <array>

#include "Geometry.h"
#include "HitTest.h"
#include "WindowStyles.h"

CImageCtrl::CImageCtrl() { SetClassName(L"ImageCtrl"); }

// The shadow window is destroyed here only if it still exists after the WM_CLOSE posted on
// WM_DESTROY.
CImageCtrl::~CImageCtrl() {
  if (shadow) {
    if (HWND shadowWindow = shadow->GetHwnd(); shadowWindow && IsWindow(shadowWindow)) {
      DestroyWindow(shadowWindow);
    }
    shadow.reset();
  }
}

// Each hook calls through this, so a subclass's overrides are reached; the lambdas capture this
// and must not outlive the object.
void CImageCtrl::BindHooks() {
  paint.onButtonDown = [this](CImageButton* b) { return OnButtonDown(b); };
  paint.onButtonClick = [this](CImageButton* b) { return OnButtonClick(b); };
  paint.onButtonHover = [this](CImageButton* b) { return OnButtonHover(b); };
  paint.onButtonRightDown = [this](CImageButton* b) { return OnButtonRightDown(b); };
  paint.onButtonRightClick = [this](CImageButton* b) { return OnButtonRightClick(b); };
  paint.onPaintBackground = [this](Gdiplus::Graphics& g) { OnPaintBackground(g); };
  paint.onPaintOverlay = [this](Gdiplus::Graphics& g) { OnPaintOverlay(g); };
}

// By default every button event lets the container go on with its own action.
bool CImageCtrl::OnButtonDown(CImageButton*) { return true; }
bool CImageCtrl::OnButtonClick(CImageButton*) { return true; }
bool CImageCtrl::OnButtonHover(CImageButton*) { return true; }
bool CImageCtrl::OnButtonRightDown(CImageButton*) { return true; }
bool CImageCtrl::OnButtonRightClick(CImageButton*) { return true; }
void CImageCtrl::OnPaintBackground(Gdiplus::Graphics&) {}
void CImageCtrl::OnPaintOverlay(Gdiplus::Graphics&) {}

LRESULT CImageCtrl::MessageHook(UINT message, WPARAM wParam, LPARAM lParam) {
  HWND hwnd = GetHwnd();
  switch (message) {
    // Attaching before the painter sees any other message clears mouse state left over from an
    // earlier window.
    case WM_NCCREATE:
      paint.AttachWindow(hwnd);
      BindHooks();
      ApplySkinnedStyle(hwnd);
      break;
    case WM_DESTROY:
      // The shadow is hidden at once and closed by a posted message, so it goes away after this
      // window's own destruction has run.
      if (shadow && shadow->GetHwnd()) {
        ShowWindow(shadow->GetHwnd(), SW_HIDE);
        PostMessageW(shadow->GetHwnd(), WM_CLOSE, 0, 0);
      }
      break;
    case WM_NCDESTROY:
      smallIcon_.Reset();
      bigIcon_.Reset();
      break;
    case WM_MOVE:
      // A move keeps the window's size, so the shadow is only repositioned, not redrawn.
      FollowWithShadow(false);
      break;
    case WM_SIZE:
      // The corner-cut outline depends on the client size, so it is rebuilt on each resize.
      if (roundCorners) ApplyRegion();
      FollowWithShadow(true);
      break;
    case WM_GETMINMAXINFO:
      FillMinMaxInfo(reinterpret_cast<MINMAXINFO*>(lParam));
      break;
    case WM_WINDOWPOSCHANGING:
      LimitSize(reinterpret_cast<WINDOWPOS*>(lParam));
      break;
    case WM_NCHITTEST:
      // Returned directly, so the painter never sees WM_NCHITTEST.
      return HitTest(lParam);
    default:
      break;
  }
  return paint.HandleMessage(message, wParam, lParam) ? 1 : 0;
}

// Places the shadow over the window rect grown by shadowSize through GrowUnlessEmpty, without
// changing z-order or activation.
void CImageCtrl::FollowWithShadow(bool redraw) {
  if (!shadow || !shadow->GetHwnd()) return;
  RECT window = {};
  GetWindowRect(GetHwnd(), &window);
  const Box grown =
      GrowUnlessEmpty({window.left, window.top, window.right, window.bottom}, shadow->shadowSize);
  SetWindowPos(shadow->GetHwnd(), nullptr, grown.left, grown.top, grown.Width(), grown.Height(),
               SWP_NOZORDER | SWP_NOACTIVATE);
  if (redraw) shadow->Update(255);
}

void CImageCtrl::ApplyRegion() {
  HWND hwnd = GetHwnd();
  RECT client = {};
  GetClientRect(hwnd, &client);
  UniqueRegion region;
  // A maximized window gets a plain client-sized rectangle; otherwise the region follows the
  // CornerCutPolygon outline of the client size.
  if (IsZoomed(hwnd)) {
    region.Reset(CreateRectRgn(0, 0, client.right, client.bottom));
  } else {
    const auto corners = CornerCutPolygon(client.right, client.bottom);
    std::array<POINT, corners.size()> points;
    for (std::size_t i = 0; i < corners.size(); ++i) points[i] = {corners[i].x, corners[i].y};
    region.Reset(CreatePolygonRgn(points.data(), static_cast<int>(points.size()), WINDING));
  }
  // On success the region belongs to the system.
  if (region && SetWindowRgn(hwnd, region.Get(), TRUE)) (void)region.Release();
}

void CImageCtrl::FillMinMaxInfo(MINMAXINFO* info) const {
  HMONITOR monitor = MonitorFromWindow(GetHwnd(), MONITOR_DEFAULTTONEAREST);
  MONITORINFO mi = {};
  mi.cbSize = sizeof(mi);
  // The maximized size and position follow the work area only on the primary monitor; on other
  // monitors the system's values stay. The minimum track size is set in every case, even when it
  // is 0 by 0.
  if (monitor && GetMonitorInfoW(monitor, &mi) && (mi.dwFlags & MONITORINFOF_PRIMARY)) {
    info->ptMaxSize = {mi.rcWork.right - mi.rcWork.left, mi.rcWork.bottom - mi.rcWork.top};
    info->ptMaxPosition = {mi.rcWork.left, mi.rcWork.top};
  }
  info->ptMinTrackSize = {minTrackWidth, minTrackHeight};
}

// The fixed size is applied first and the minimum second, so the minimum wins: fixed 400 by 300
// with minimum 500 by 200 gives 500 by 300. Each pair counts only when both of its values are
// nonzero.
void CImageCtrl::LimitSize(WINDOWPOS* pos) const {
  if (fixedWidth != 0 && fixedHeight != 0) {
    pos->cx = fixedWidth;
    pos->cy = fixedHeight;
  }
  if (minTrackWidth != 0 && minTrackHeight != 0) {
    if (pos->cx < minTrackWidth) pos->cx = minTrackWidth;
    if (pos->cy < minTrackHeight) pos->cy = minTrackHeight;
  }
}

// Without resizable the whole window is client area; otherwise the screen point is made
// client-relative and ResizeHitTest decides from the client size and the grip sizes.
LRESULT CImageCtrl::HitTest(LPARAM lParam) const {
  if (!resizable) return HTCLIENT;
  POINT p = {GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)};
  ScreenToClient(GetHwnd(), &p);
  RECT client = {};
  GetClientRect(GetHwnd(), &client);
  return ResizeHitTest(p.x, p.y, client.right, client.bottom, gripWidth, gripHeight);
}

void CImageCtrl::OnShowWindow(WPARAM shown, LPARAM) {
  if (!shadow || !shadow->GetHwnd()) return;
  if (shown) {
    ShowWindow(shadow->GetHwnd(), SW_SHOW);
  } else {
    // Hiding the window also hides its shadow and brings the shadow's parent, if any, to the
    // foreground.
    ShowWindow(shadow->GetHwnd(), SW_HIDE);
    if (HWND parent = GetParent(shadow->GetHwnd())) SetForegroundWindow(parent);
  }
}

// Each step stops at the first failure and returns false, leaving the window's current icon as it
// was.
bool CImageCtrl::LoadIconResource(bool big, int size) {
  // The module and its resources stay loaded for the process: nothing to free.
  HMODULE module = GetModuleHandleW(nullptr);
  HRSRC group = FindResourceW(module, MAKEINTRESOURCEW(128), RT_GROUP_ICON);
  HGLOBAL groupData = group ? LoadResource(module, group) : nullptr;
  auto* directory = groupData ? static_cast<PBYTE>(LockResource(groupData)) : nullptr;
  if (!directory) return false;
  const int iconId = LookupIconIdFromDirectoryEx(directory, TRUE, size, size, 0);
  HRSRC image = iconId ? FindResourceW(module, MAKEINTRESOURCEW(iconId), RT_ICON) : nullptr;
  HGLOBAL imageData = image ? LoadResource(module, image) : nullptr;
  auto* bits = imageData ? static_cast<PBYTE>(LockResource(imageData)) : nullptr;
  if (!bits) return false;
  UniqueIcon icon(CreateIconFromResourceEx(bits, SizeofResource(module, image), TRUE, 0x00030000,
                                           size, size, 0));
  if (!icon) return false;
  // SetIcon stores its own copy, so the icon made here is freed when this function returns.
  SetIcon(icon.Get(), big);
  return true;
}

void CImageCtrl::SetIcon(HICON icon, bool big) {
  // The window shows the copy until it is replaced or the window is gone;
  // only then is the old copy freed, and icons of others are never freed.
  UniqueIcon copy(icon ? CopyIcon(icon) : nullptr);
  // A null icon clears the slot; a failed copy returns before anything changes.
  if (icon && !copy) return;
  UniqueIcon& slot = big ? bigIcon_ : smallIcon_;
  SendMessageW(GetHwnd(), WM_SETICON, big ? ICON_BIG : ICON_SMALL,
               reinterpret_cast<LPARAM>(copy.Get()));
  slot = std::move(copy);
}
