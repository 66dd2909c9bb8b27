/*
 * A skinned, layered launcher window that draws the launcher picture with its minimise, close and
 * link buttons, and in launcher mode drags the game frame along at a fixed offset. MessageHook
 * attaches the painter at WM_NCCREATE and passes every message to it; OnCreate then builds the
 * buttons and pens, and clicks go to OnLauncherButton. SwitchToBorderMode strips the picture and
 * buttons, after which PaintBorder draws three rounded outlines.
 */
#include "FrameBack.h"

#include "FrameGame.h"
#include "FrameGeometry.h"
#include "LinkTable.h"
#include "OpenLink.h"
#include "RoundRectPath.h"
#include "WindowStyles.h"
#include "client_resources.h"

namespace {

constexpr int kLauncherCloseId = 1002;
constexpr int kLauncherPictureId = 1007;

struct LauncherButton {
  int id;
  int image;
  RECT rect;
};

// Each image is a strip given to its button in OnCreate; LauncherPictureIds lists them in this
// order and adds the background last.
constexpr LauncherButton kLauncherButtons[] = {
    {CImagePaint::kMinimizeId, IDP_LAUNCHER_MIN, {1011, 71, 1056, 119}},
    {kLauncherCloseId, IDP_LAUNCHER_CLOSE, {1062, 70, 1107, 118}},
    {kLauncherSiteLink, IDP_LAUNCHER_LINK_SITE, {577, 134, 648, 155}},
    {kLauncherTopUpLink, IDP_LAUNCHER_LINK_TOPUP, {676, 134, 747, 155}},
    {kLauncherForumLink, IDP_LAUNCHER_LINK_FORUM, {985, 134, 1056, 155}},
    {kLauncherServiceLink, IDP_LAUNCHER_LINK_SERVICE, {884, 134, 955, 155}},
};

}  // namespace

std::vector<int> LauncherPictureIds() {
  std::vector<int> ids;
  for (const LauncherButton& b : kLauncherButtons) ids.push_back(b.image);
  ids.push_back(IDP_LAUNCHER_BACK);
  return ids;
}

CFrameBack::CFrameBack() { SetClassName(L"korvan_back"); }

LRESULT CFrameBack::MessageHook(UINT message, WPARAM wParam, LPARAM lParam) {
  // Wired at WM_NCCREATE, ahead of WM_CREATE, so the painter already has the window when OnCreate
  // runs.
  if (message == WM_NCCREATE) {
    HWND hwnd = GetHwnd();
    paint.AttachWindow(hwnd);
    paint.onButtonClick = [this](CImageButton* b) { return OnLauncherButton(b); };
    paint.onPaintOverlay = [this](Gdiplus::Graphics& g) { PaintBorder(g); };
    ApplySkinnedStyle(hwnd);
  }
  return paint.HandleMessage(message, wParam, lParam) ? 1 : 0;
}

void CFrameBack::OnCreate(CREATESTRUCTW*) {
  HWND hwnd = GetHwnd();
  // WS_CLIPCHILDREN keeps this window's painting off its children; swapping WS_EX_APPWINDOW for
  // WS_EX_TOOLWINDOW keeps it off the taskbar.
  SetWindowLongPtrW(hwnd, GWL_STYLE, GetWindowLongPtrW(hwnd, GWL_STYLE) | WS_CLIPCHILDREN);
  const LONG_PTR ex = GetWindowLongPtrW(hwnd, GWL_EXSTYLE);
  SetWindowLongPtrW(hwnd, GWL_EXSTYLE,
                    (ex & ~static_cast<LONG_PTR>(WS_EX_APPWINDOW)) | WS_EX_TOOLWINDOW);
  RECT client = {};
  GetClientRect(hwnd, &client);
  paint.captionDrag = true;
  paint.captionRect = client;
  // Outline i uses colors_[i] at widths[i], so the innermost outline gets the widest pen.
  const float widths[3] = {2.0f, 2.0f, 4.0f};
  for (int i = 0; i < 3; ++i)
    pens_[i] = std::make_unique<Gdiplus::Pen>(Gdiplus::Color(colors_[i]), widths[i]);
  for (const LauncherButton& b : kLauncherButtons) {
    if (CImageButton* button = paint.AddButton(b.id, 0, 0, 0, 0, b.rect)) {
      button->SetStripImage(b.image);
    }
  }
  paint.AddStatic(IDP_LAUNCHER_BACK, kLauncherPictureId, false, client);
  // Hands the first picture over; the container hands it over again when the
  // window is shown, so nothing here draws it a third time.
  paint.EnableLayered();
}

void CFrameBack::OnDestroy() {
  // PaintBorder skips null pens, so nothing is drawn with a released pen.
  for (PenPtr& pen : pens_) pen.reset();
}

void CFrameBack::OnMove(int, int) {
  // In launcher mode the frame follows: with this window at (100, 50), the frame moves to (100 +
  // kPanelOffsetX, 50 + kPanelOffsetY) at its fixed size.
  if (borderMode_ || !ownerFrame_ || !ownerFrame_->GetHwnd()) return;
  RECT r = {};
  GetWindowRect(GetHwnd(), &r);
  MoveWindow(ownerFrame_->GetHwnd(), r.left + kPanelOffsetX, r.top + kPanelOffsetY, kPanelWidth,
             kPanelHeight, TRUE);
}

bool CFrameBack::OnLauncherButton(CImageButton* button) {
  HWND frame = ownerFrame_ ? ownerFrame_->GetHwnd() : nullptr;
  switch (button->id) {
    case CImagePaint::kMinimizeId:
      if (frame && IsWindow(frame)) ShowWindow(frame, SW_MINIMIZE);
      ShowWindow(GetHwnd(), SW_HIDE);
      return false;
    case kLauncherCloseId:
      // A declined or already-open confirmation leaves both windows as they are; yes hides this
      // window and asks the frame to close.
      if (confirm_.AskClose(GetHwnd()) != CImageDialog::kResultOk) return true;
      ShowWindow(GetHwnd(), SW_HIDE);
      if (frame) PostMessageW(frame, WM_CLOSE, 0, 0);
      return false;
    case kLauncherSiteLink:
    case kLauncherForumLink:
    case kLauncherServiceLink:
    case kLauncherTopUpLink:
      OpenLink(button->id,
               {ownerFrame_ ? ownerFrame_->UserName() : std::wstring(), std::wstring()});
      return true;
    default:
      return true;
  }
}

void CFrameBack::SwitchToBorderMode() {
  // Once this is set, OnMove stops moving the frame and PaintBorder starts drawing.
  borderMode_ = true;
  paint.captionDrag = false;
  paint.RemoveStatic(kLauncherPictureId);
  for (int id : {kLauncherTopUpLink, kLauncherSiteLink, kLauncherForumLink, kLauncherServiceLink,
                 kLauncherCloseId, static_cast<int>(CImagePaint::kMinimizeId)}) {
    paint.RemoveButton(id);
  }
}

void CFrameBack::PaintBorder(Gdiplus::Graphics& graphics) {
  if (!borderMode_) return;
  RECT client = {};
  GetClientRect(GetHwnd(), &client);
  const int w = client.right;
  const int h = client.bottom;
  const int b = borderSize;
  const int c = cornerRadius;
  // The three outlines lie 5, 3 and 0 pixels outside the inset b on every side: with b = 10 and w
  // = 200 they span x from 5 to 194, 7 to 192 and 10 to 189.
  const struct {
    RECT rect;
    int radius;
  } outlines[3] = {
      {{b - 5, b - 5, w + 4 - b, h + 4 - b}, c + 1},
      {{b - 3, b - 3, w + 2 - b, h + 2 - b}, c + 1},
      {{b, b, w - 1 - b, h - 1 - b}, c - 1},
  };
  for (int i = 0; i < 3; ++i) {
    if (!pens_[i]) continue;
    Gdiplus::GraphicsPath path(Gdiplus::FillModeAlternate);
    AddRoundRectPath(path, outlines[i].rect, outlines[i].radius, outlines[i].radius);
    graphics.DrawPath(pens_[i].get(), &path);
  }
}
