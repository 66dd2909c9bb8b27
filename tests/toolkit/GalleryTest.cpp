/*
 * Builds picture galleries of the toolkit's elements and popups, saves them as PNG files for
 * people to inspect, and checks selected pixels. The first test lays out every element kind in a
 * visible window and renders it once with no mouse over anything. It then drives each look with
 * real mouse messages and copies only that element's cell over the first picture. The second test
 * alpha-blends the confirm dialog and a popup menu, each with its shadow, over a neutral ground,
 * then checks the menu row fills and the shadow bands.
 */
#include <gtest/gtest.h>

#include <functional>

#include "DrawingStyle.h"
#include "ImageDialog.h"
#include "ImageMenu.h"
#include "SkinImage.h"
#include "ToolkitTestSupport.h"
#include "client_resources.h"

using namespace toolkittest;

namespace {

constexpr int kWidth = 560;
constexpr int kHeight = 330;

class GalleryTest : public WindowTest {
 protected:
  // Renders the window as it is now and keeps the cell's pixels in the gallery.
  void Keep(CImagePaint& paint, const RECT& cell) {
    // Render redraws the whole window into frame_, but only the cell is copied, so the rest of the
    // gallery keeps pictures taken earlier.
    Render(paint, frame_);
    BitBlt(gallery_.Dc(), cell.left, cell.top, cell.right - cell.left, cell.bottom - cell.top,
           frame_.Dc(), cell.left, cell.top, SRCCOPY);
  }

  static void Label(CImagePaint& paint, int id, const RECT& r, const wchar_t* text) {
    CImageStatic* s = paint.AddStatic(0, id, false, r);
    CopyCaption(s->text, text);
  }

  // b must be at least as large as a; comparison stops at the first differing pixel.
  bool SameCell(const RECT& a, const RECT& b) const {
    for (int y = 0; y < a.bottom - a.top; ++y) {
      for (int x = 0; x < a.right - a.left; ++x) {
        if (gallery_.Pixel(a.left + x, a.top + y) != gallery_.Pixel(b.left + x, b.top + y)) {
          return false;
        }
      }
    }
    return true;
  }

  // frame_ is scratch for each render; gallery_ collects the kept cells.
  DibSurface frame_{nullptr, kWidth, kHeight};
  DibSurface gallery_{nullptr, kWidth, kHeight};
};

TEST_F(GalleryTest, EveryElementKindAndLook) {
  RecordingWindow w;
  HWND hwnd = Open(w, kWidth, kHeight, 40, 40, WS_POPUP | WS_VISIBLE);
  ASSERT_TRUE(hwnd);
  CImagePaint& p = w.paint;
  p.SetBackgroundColor(0xFFF4F1EA);

  // Title strip and caption band.
  CImageStatic* title = p.AddStatic(0, 500, false, Rect(0, 0, kWidth, 25));
  title->backgroundBrush.reset(new Gdiplus::SolidBrush(Gdiplus::Color(0xFFFEBD3C)));
  title->textBrush.reset(new Gdiplus::SolidBrush(Gdiplus::Color(0xFFFFFFFF)));
  title->textAlign = 0;
  title->textLeftInset = 7;
  CopyCaption(title->text, L"元件一览 elements");
  p.AddStatic(IDP_CAPTION_BACK, 501, true, Rect(0, 290, kWidth, 315));
  p.AddStatic(IDP_CAPTION_ICON, 502, false, Rect(5, 294, 21, 310));

  // Row of looks: the same caption button in each look.
  const wchar_t* looks[] = {L"normal", L"hover", L"pressed", L"checked", L"toggled", L"disabled"};
  RECT cells[6];
  for (int i = 0; i < 6; ++i) {
    // Cells are 25 x 25 and 85 pixels apart: cell i spans x 20 + 85i to 45 + 85i and y 40 to 65,
    // and its button id is i + 1.
    cells[i] = Rect(20 + i * 85, 40, 20 + i * 85 + 25, 65);
    CImageButton* b = p.AddButton(1 + i, IDP_CAPTION_CLOSE, IDP_CAPTION_CLOSE_HOVER,
                                  IDP_CAPTION_CLOSE_PRESSED, 0, cells[i]);
    // The toggled cell gets four colour images, so its fourth image shows as yellow once toggled.
    if (i == 4) b->SetImages(kRed, kGreen, kBlue, kYellow);
    Label(p, 510 + i, Rect(cells[i].left - 20, 68, cells[i].left + 45, 84), looks[i]);
  }
  // Ids 4, 5 and 6 are the checked, toggled and disabled cells.
  p.FindButton(4)->checked = true;
  p.FindButton(5)->SetToggled(true);
  p.FindButton(6)->disabled = true;

  // Strips, link, captioned button with border and fill, icon button.
  p.AddButton(11, 0, 0, 0, 0, Rect(20, 100, 65, 148))->SetStripImage(IDP_LAUNCHER_CLOSE);
  p.AddButton(12, 0, 0, 0, 0, Rect(75, 100, 120, 148))->SetStripImage(IDP_LAUNCHER_CLOSE);
  p.AddButton(13, 0, 0, 0, 0, Rect(130, 110, 201, 131))->SetStripImage(IDP_LAUNCHER_LINK_SITE);
  CImageButton* link = p.AddButton(14, 0, 0, 0, 0, Rect(215, 110, 300, 131));
  CopyCaption(link->text, L"客服中心");
  link->kind = 2;
  link->SetTextColors(0xFF1F4E9E, 0xFFD2401C, 0xFF8A1F0A);
  CImageButton* framed = p.AddButton(15, 0, 0, 0, 0, Rect(315, 105, 415, 135));
  CopyCaption(framed->text, L"确定 OK");
  framed->borderPens[0].reset(new Gdiplus::Pen(Gdiplus::Color(0xFF7A5C2E), 1.0f));
  framed->backgroundBrushes[0].reset(new Gdiplus::SolidBrush(Gdiplus::Color(0xFFFFE7B0)));
  framed->backgroundBrushes[1].reset(new Gdiplus::SolidBrush(Gdiplus::Color(0xFFFFD27A)));
  CImageButton* iconic =
      p.AddButton(16, IDP_CONFIRM_NO, IDP_CONFIRM_NO_HOVER, 0, 0, Rect(430, 102, 498, 137));
  iconic->iconEnabled = true;
  iconic->icon = LoadPngImage(IDP_CAPTION_ICON);
  iconic->iconRect = Rect(4, 9, 20, 25);
  // Cells that get a hover picture: the second strip, the link and the framed button.
  const RECT hoverCells[] = {Rect(75, 100, 120, 148), Rect(215, 110, 300, 131),
                             Rect(315, 105, 415, 135)};
  Label(p, 520, Rect(0, 150, 140, 166), L"strip: normal / hover");
  Label(p, 521, Rect(130, 150, 420, 166), L"link, caption with border and fill");

  // Progress at 0, 50 and 100 %.
  const int positions[] = {0, 50, 100};
  for (int i = 0; i < 3; ++i) {
    CImageProgressbar* bar =
        p.AddProgressbar(2285 + i, Rect(20 + i * 180, 190, 180 + i * 180, 200), kGroove, kFill);
    bar->position = positions[i];
    const wchar_t* names[] = {L"0 %", L"50 %", L"100 %"};
    Label(p, 530 + i, Rect(20 + i * 180, 205, 180 + i * 180, 221), names[i]);
  }
  p.AddStatic(IDP_CONFIRM_YES, 540, false, Rect(20, 235, 88, 270));
  Label(p, 541, Rect(100, 235, 300, 270), L"静态图片 static");

  // Normal picture, then each look driven through real mouse messages.
  Keep(p, Rect(0, 0, kWidth, kHeight));
  auto at = [](const RECT& r) { return Point((r.left + r.right) / 2, (r.top + r.bottom) / 2); };
  // Hover over cell 1 only; the Keep after it copies just that cell.
  SendMessageW(hwnd, WM_MOUSEMOVE, 0, at(cells[1]));
  Keep(p, cells[1]);
  SendMessageW(hwnd, WM_MOUSEMOVE, 0, at(cells[2]));
  // Pressing in cell 2 after moving there gives its pressed look.
  SendMessageW(hwnd, WM_LBUTTONDOWN, 0, at(cells[2]));
  Keep(p, cells[2]);
  // Released away from every button, so no click reaches button 3.
  SendMessageW(hwnd, WM_LBUTTONUP, 0, Point(5, 300));
  for (const RECT& r : hoverCells) {
    SendMessageW(hwnd, WM_MOUSEMOVE, 0, at(r));
    Keep(p, r);
  }
  SavePng(gallery_, L"toolkit_gallery.png");

  EXPECT_FALSE(SameCell(cells[0], cells[1])) << "hover differs from normal";
  EXPECT_FALSE(SameCell(cells[1], cells[2])) << "pressed differs from hover";
  EXPECT_TRUE(SameCell(cells[2], cells[3])) << "checked is the pressed look";
  EXPECT_TRUE(SameCell(cells[0], cells[5])) << "disabled keeps its looks";
  // x = 20 + 4 * 85 + 12 = 372 is inside the toggled button in cell 4.
  EXPECT_EQ(gallery_.Pixel(20 + 4 * 85 + 12, 52), kOpaqueYellow)
      << "toggled shows its fourth image";
  // Row 195 of the middle bar, which spans x 200..360: at position 50 its fill covers 80 of those
  // pixels.
  EXPECT_EQ(CountInRow(gallery_, 195, 200, 360, kOpaqueRed), 80) << "50 % of 160 pixels";
  DestroyWindow(hwnd);
}

// The popups are pictured over a neutral ground: their shadows are the alpha
// the system would blend over whatever lies below.
constexpr int kPopupsWidth = 650;
constexpr int kPopupsHeight = 250;
constexpr std::uint32_t kGround = 0xFFF2F2F2;
constexpr std::uint32_t kMenuBackground = 0xFFEDF3FA;
constexpr std::uint32_t kMenuHover = 0xFF9CD0FE;
constexpr std::uint32_t kMenuSelected = 0xFF5FA8EE;
constexpr UINT kCapture = WM_APP + 11;

// The close confirmation's look, captured from inside its own modal loop.
class ConfirmDialog : public CImageDialog {
 public:
  ConfirmDialog() { SetClassName(L"GalleryConfirm"); }
  void OnCreate(CREATESTRUCTW*) override {
    // The back image fills the whole 295 x 190 window; each button's pressed image repeats its
    // hover image.
    paint.AddStatic(IDP_CONFIRM_BACK, 1011, false, Rect(0, 0, 295, 190));
    paint.AddButton(1001, IDP_CONFIRM_YES, IDP_CONFIRM_YES_HOVER, IDP_CONFIRM_YES_HOVER,
                    IDP_CONFIRM_YES, Rect(50, 100, 118, 135));
    paint.AddButton(1002, IDP_CONFIRM_NO, IDP_CONFIRM_NO_HOVER, IDP_CONFIRM_NO_HOVER,
                    IDP_CONFIRM_NO, Rect(178, 100, 246, 135));
    // Posted during creation, so onCapture runs inside ShowModal's loop, once the window and its
    // shadow exist.
    PostMessageW(GetHwnd(), kCapture, 0, 0);
  }
  LRESULT MessageHook(UINT message, WPARAM wParam, LPARAM lParam) override {
    if (message == kCapture && onCapture) {
      onCapture(*this);
      return 1;
    }
    return CImageDialog::MessageHook(message, wParam, lParam);
  }
  std::function<void(ConfirmDialog&)> onCapture;
};

RECT WindowRect(HWND hwnd) {
  RECT r = {};
  GetWindowRect(hwnd, &r);
  return r;
}

// Blends a premultiplied layer over the canvas at (x, y); clip, in the
// layer's coordinates, cuts it as a window region would.
void Over(DibSurface& canvas, const DibSurface& layer, int x, int y, HRGN clip = nullptr) {
  // The region is moved into canvas coordinates only while it is selected; SelectClipRgn takes a
  // copy, so moving it back leaves the caller's region as it was.
  if (clip) {
    OffsetRgn(clip, x, y);
    SelectClipRgn(canvas.Dc(), clip);
    OffsetRgn(clip, -x, -y);
  }
  // With constant alpha 255 and AC_SRC_ALPHA, only the layer's own premultiplied per-pixel alpha
  // is used.
  const BLENDFUNCTION blend = {AC_SRC_OVER, 0, 255, AC_SRC_ALPHA};
  AlphaBlend(canvas.Dc(), x, y, layer.Width(), layer.Height(), layer.Dc(), 0, 0, layer.Width(),
             layer.Height(), blend);
  // Clears the clip so later draws on the canvas are not cut.
  SelectClipRgn(canvas.Dc(), nullptr);
}

// A popup and its shadow as the screen would show them, the shadow's top-left
// corner at (x, y) of the canvas.
void Compose(DibSurface& canvas, int x, int y, CShadowCtrl& shadow, const RECT& popupWindow,
             const DibSurface& popup, HRGN clip) {
  // The shadow window's rect sets the shade's size, and the popup goes at its offset from the
  // shadow's top-left; a dialog 6 pixels inside its shadow lands at (x + 6, y + 6).
  const RECT s = WindowRect(shadow.GetHwnd());
  DibSurface shade(nullptr, s.right - s.left, s.bottom - s.top);
  // Cleared to transparent first, so only the shadow's own alpha reaches the canvas.
  shade.Fill(0);
  shadow.Render(shade);
  Over(canvas, shade, x, y);
  Over(canvas, popup, x + popupWindow.left - s.left, y + popupWindow.top - s.top, clip);
}

void Caption(DibSurface& canvas, int x, int y, const wchar_t* text) {
  Gdiplus::Graphics graphics(canvas.Dc());
  graphics.SetTextRenderingHint(Gdiplus::TextRenderingHintAntiAliasGridFit);
  FontPtr font = MakeDefaultFont();
  Gdiplus::SolidBrush brush(Gdiplus::Color(0xFF404040));
  graphics.DrawString(text, -1, font.get(),
                      Gdiplus::PointF(static_cast<float>(x), static_cast<float>(y)), &brush);
}

// Green channel: the shadows are grey, so it orders their bands by darkness.
int Light(std::uint32_t pixel) { return static_cast<int>((pixel >> 8) & 0xFF); }

TEST_F(GalleryTest, DialogAndMenuWithTheirShadows) {
  DibSurface canvas(nullptr, kPopupsWidth, kPopupsHeight);
  canvas.Fill(kGround);
  Caption(canvas, 24, 12, L"CImageDialog + CShadowCtrl, 确定 hovered");
  Caption(canvas, 360, 12, L"CImageMenu: 2 selected, 3 hovered");
  Caption(canvas, 510, 160, L"dialog corner x4");

  const POINT dialogAt = {24, 40};
  ConfirmDialog dialog;
  dialog.minTrackWidth = 295;
  dialog.minTrackHeight = 190;
  RECT dialogWindow = {};
  dialog.onCapture = [&](ConfirmDialog& self) {
    HWND hwnd = self.GetHwnd();
    // (84, 117) lies inside button 1001's rect (50, 100)-(118, 135), so the picture shows that
    // button hovered.
    SendMessageW(hwnd, WM_MOUSEMOVE, 0, Point(84, 117));
    DibSurface picture(nullptr, 295, 190);
    Render(self.paint, picture);
    UniqueRegion region(CreateRectRgn(0, 0, 0, 0));
    // GetWindowRgn returns ERROR when the window has no region; the popup is then blended uncut.
    const bool cut = GetWindowRgn(hwnd, region.Get()) != ERROR;
    dialogWindow = WindowRect(hwnd);
    Compose(canvas, dialogAt.x, dialogAt.y, *self.shadow, dialogWindow, picture,
            cut ? region.Get() : nullptr);
    // Destroying the window ends the modal loop; no button set a result, so ShowModal returns the
    // cancel code.
    DestroyWindow(hwnd);
  };
  EXPECT_EQ(dialog.ShowModal(), 2) << "cancelled";
  ASSERT_EQ(dialogWindow.right - dialogWindow.left, 295) << "captured inside the loop";
  // Enlarges the dialog's 30 x 30 top-left corner four times, shadow included, into the 120 x 120
  // box at (510, 40).
  StretchBlt(canvas.Dc(), 510, 40, 120, 120, canvas.Dc(), dialogAt.x, dialogAt.y, 30, 30, SRCCOPY);

  const POINT menuAt = {360, 40};
  CImageMenu menu;
  menu.paint.selectedColor = kMenuSelected;
  const wchar_t* rows[] = {L"清除缓存", L"刷新", L"老板键(Alt+D)", L"打开游戏"};
  for (int i = 0; i < 4; ++i) {
    CImageButton* b =
        menu.paint.AddItem(1 + i)->AddButton(1 + i, Rect(1, 1, 94, 23), rows[i], 0, 0, 0, 0);
    b->SetTextColors(0xFF0C0C0C, 0xFF0C0C0C, 0xFF0C0C0C);
  }
  // The menu opens at screen point (700, 300); the messages below use its client coordinates.
  menu.Popup(700, 300);
  ASSERT_TRUE(menu.GetHwnd());
  menu.paint.SetHoverColor(kMenuHover);
  HWND hwnd = menu.GetHwnd();
  // A move and release on row 2 select it before row 3 is hovered.
  SendMessageW(hwnd, WM_MOUSEMOVE, 0, Point(48, 36));
  SendMessageW(hwnd, WM_LBUTTONUP, 0, Point(48, 36));
  // Leaving a row and entering the next are two moves.
  SendMessageW(hwnd, WM_MOUSEMOVE, 0, Point(48, 60));
  SendMessageW(hwnd, WM_MOUSEMOVE, 0, Point(48, 61));
  const RECT menuWindow = WindowRect(hwnd);
  // List width comes from CImageMenu::kWidth, its height from the menu window.
  DibSurface list(nullptr, CImageMenu::kWidth, menuWindow.bottom - menuWindow.top);
  list.Fill(0);
  menu.paint.RenderTo(list.Dc(), Rect(0, 0, list.Width(), list.Height()));
  Compose(canvas, menuAt.x, menuAt.y, *menu.shadow, menuWindow, list, nullptr);
  DestroyWindow(hwnd);
  SavePng(canvas, L"toolkit_gallery_popups.png");

  // Compose placed the menu 6 pixels inside its shadow.
  const int menuLeft = menuAt.x + 6;
  const int menuTop = menuAt.y + 6;
  const std::uint32_t rowFills[] = {kMenuBackground, kMenuSelected, kMenuHover, kMenuBackground};
  for (int i = 0; i < 4; ++i) {
    // Each 24-pixel row is sampled at its middle, menuTop + 12 + 24i, two pixels in from the left.
    EXPECT_EQ(canvas.Pixel(menuLeft + 2, menuTop + 12 + 24 * i), rowFills[i]) << "row " << i + 1;
  }
  // Across each shadow's left edge at mid height: ground, then darker bands inwards.
  const POINT edges[] = {{dialogAt.x, dialogAt.y + 101}, {menuAt.x, menuTop + 48}};
  for (const POINT& e : edges) {
    EXPECT_EQ(canvas.Pixel(e.x - 1, e.y), kGround) << e.x;
    EXPECT_LT(Light(canvas.Pixel(e.x, e.y)), Light(kGround)) << e.x;
    EXPECT_LT(Light(canvas.Pixel(e.x + 2, e.y)), Light(canvas.Pixel(e.x, e.y))) << e.x;
    EXPECT_LT(Light(canvas.Pixel(e.x + 4, e.y)), Light(canvas.Pixel(e.x + 2, e.y))) << e.x;
  }
}

}  // namespace
