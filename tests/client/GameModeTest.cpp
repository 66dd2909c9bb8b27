#include <winsock2.h>
#include <windows.h>
#include <wininet.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "AppManager.h"
#include "DrawingStyle.h"
#include "ClientDriver.h"
#include "FrameGame.h"
#include "GameSession.h"
#include "GdiplusSession.h"
#include "ImageTipCtrl.h"
#include "ShadowCtrl.h"
#include "RealPointer.h"
#include "ScreenPixels.h"
#include "UrlRecorder.h"
#include "vd_config.h"

namespace {

using namespace gametest;

// The login road of GameFrameTest's script; later a second login page, with another
// server id and a longer title, arrives while the game is running, and then a
// user page that names nobody.
const char kReloginScript[] =
    "page http://127.0.0.1:18080/wd/index.html*\n"
    "  title Landing\n"
    "  wait 300\n"
    "  navigate http://127.0.0.1:18080/play?act=gamelogin&server_id=27&x=1\n"
    "page http://127.0.0.1:18080/play*\n"
    "  title Game\n"
    "  wait 300\n"
    "  navigate http://127.0.0.1:18080/xf.html\n"
    "page http://127.0.0.1:18080/xf.html\n"
    "  title Player\n"
    "  element login_user text abcd1234\n"
    "  wait 6000\n"
    "  navigate http://localhost:18080/relogin?act=gamelogin&server_id=99\n"
    "page http://localhost:18080/relogin*\n"
    "  title A later login page with a much longer title than before\n"
    "  wait 12000\n"
    "  navigate http://127.0.0.1:18080/later/xf.html\n"
    "page http://127.0.0.1:18080/later/xf.html\n"
    "  title Later\n";

std::wstring SkinFile(const wchar_t* name) {
  return testsupport::EnvPath(L"VD_SOURCE_DIR") + L"\\resources\\client\\png\\" + name;
}

// A skin picture as straight (not premultiplied) ARGB.
struct Skin {
  int width = 0;
  int height = 0;
  std::vector<std::uint32_t> argb;
};

Skin LoadSkin(const wchar_t* name) {
  Skin skin;
  Gdiplus::Bitmap bitmap(SkinFile(name).c_str());
  if (bitmap.GetLastStatus() != Gdiplus::Ok) return skin;
  skin.width = static_cast<int>(bitmap.GetWidth());
  skin.height = static_cast<int>(bitmap.GetHeight());
  Gdiplus::Rect all(0, 0, skin.width, skin.height);
  Gdiplus::BitmapData data = {};
  if (bitmap.LockBits(&all, Gdiplus::ImageLockModeRead, PixelFormat32bppARGB, &data) !=
      Gdiplus::Ok) {
    return skin;
  }
  for (int y = 0; y < skin.height; ++y) {
    const auto* row = reinterpret_cast<const std::uint32_t*>(static_cast<const BYTE*>(data.Scan0) +
                                                             y * data.Stride);
    skin.argb.insert(skin.argb.end(), row, row + skin.width);
  }
  bitmap.UnlockBits(&data);
  return skin;
}

std::uint32_t Over(std::uint32_t argb, std::uint32_t background) {
  const std::uint32_t a = argb >> 24;
  std::uint32_t out = 0;
  for (int shift : {0, 8, 16}) {
    const std::uint32_t f = (argb >> shift) & 0xFF;
    const std::uint32_t b = (background >> shift) & 0xFF;
    out |= ((f * a + b * (255 - a) + 127) / 255) << shift;
  }
  return out;
}

// testsupport::Pixels of the caption strip that differ from the skin picture drawn over
// the caption background (sampled in the same row, far from any element).
int CaptionMismatches(const testsupport::Pixels& caption, int left, int top, const Skin& skin,
                      int width, int backgroundX) {
  int mismatches = 0;
  for (int y = 0; y < skin.height; ++y) {
    for (int x = 0; x < width; ++x) {
      const std::uint32_t expected = Over(skin.argb[static_cast<std::size_t>(y) * skin.width + x],
                                          caption.At(backgroundX, top + y));
      if (!testsupport::Near(caption.At(left + x, top + y), expected, 6)) ++mismatches;
    }
  }
  return mismatches;
}

// A caption column with only background, between the title and the links.
constexpr int kCaptionBackgroundX = 640;

struct CaptionButton {
  int id;
  const wchar_t* skin;
  int width;
  int top;
  int anchorRight;
  const wchar_t* tip;
};

// Right to left, as the restored frame shows them.
constexpr CaptionButton kCaption[] = {
    {10, L"209_caption_close.png", 25, 0, 1, nullptr},
    {30, L"211_caption_max.png", 25, 0, 25, L"最大化"},
    {20, L"213_caption_min.png", 25, 0, 50, L"最小化"},
    {10013, L"153_caption_fullscreen.png", 25, 0, 75, L"全屏(F10)"},
    {10014, L"196_caption_tool.png", 25, 0, 100, L"工具"},
    {10020, L"138_caption_link_service.png", 41, 2, 125, nullptr},
    {10021, L"139_caption_link_forum.png", 41, 2, 170, nullptr},
    {10022, L"140_caption_link_site.png", 41, 2, 215, nullptr},
    {10023, L"141_caption_link_topup.png", 41, 2, 260, nullptr},
    {10024, L"161_caption_link_antiaddiction.png", 64, 2, 305, nullptr},
};

constexpr CaptionButton kRestoreButton = {40, L"215_caption_restore.png", 25, 0, 25, L"还原"};

const CaptionButton& Button(int id) {
  return *std::find_if(std::begin(kCaption), std::end(kCaption),
                       [id](const CaptionButton& b) { return b.id == id; });
}

// The middle of a caption button in screen coordinates.
POINT ButtonCentre(HWND frame, const CaptionButton& b) {
  const RECT r = WindowRectOf(frame);
  return {r.right - b.anchorRight - b.width / 2, r.top + b.top + 11};
}

// The same click in the frame's client coordinates.
void ClickButton(HWND frame, const CaptionButton& b) {
  POINT p = ButtonCentre(frame, b);
  ScreenToClient(frame, &p);
  ClickAt(frame, p.x, p.y);
}

int CountClientWindows(DWORD pid, const wchar_t* className, const wchar_t* title) {
  return static_cast<int>(testsupport::ProcessWindows(pid, {className, title, true}).size());
}

class GameModeTest : public GameSessionTest {
 protected:
  HWND VisibleTip() { return FindClientWindow(client_->ProcessId(), L"ToolTip", true); }

  // Every caption picture stands at its distance from the right edge.
  void CheckCaptionPictures(const RECT& restored) {
    const testsupport::Pixels caption = testsupport::CaptureScreen(
        {restored.left, restored.top, restored.right, restored.top + 25});
    const int width = restored.right - restored.left;
    for (const CaptionButton& b : kCaption) {
      const Skin skin = LoadSkin(b.skin);
      ASSERT_GT(skin.width, 0) << testing::PrintToString(std::wstring(b.skin));
      EXPECT_EQ(CaptionMismatches(caption, width - b.anchorRight - b.width, b.top, skin, b.width,
                                  kCaptionBackgroundX),
                0)
          << "button " << b.id;
    }
  }

  // The border's rim around the frame shows the three grey outlines and
  // nothing else: each pixel the outlines cover is their grey as the screen
  // shows it (unblended: there is no compositor), pixel for pixel as the
  // toolkit's drop shadow draws the same outlines.
  void CheckBorderShowsTheOutlinesOnly(const RECT& restored) {
    RECT expected = restored;
    InflateRect(&expected, 6, 6);
    const RECT border = WindowRectOf(launcher_);
    EXPECT_TRUE(EqualRect(&border, &expected));
    EXPECT_TRUE(IsWindowVisible(launcher_));
    const testsupport::Pixels rim = testsupport::CaptureScreen(border);
    CShadowCtrl reference;
    reference.SetColors(reference.outerColor, reference.middleColor, reference.innerColor);
    DibSurface outlines(nullptr, rim.width, rim.height);
    reference.Render(outlines);
    int differing = 0;
    int drawn = 0;
    for (int y = 0; y < rim.height; ++y) {
      for (int x = 0; x < rim.width; ++x) {
        const bool inRim = x < 6 || y < 6 || x >= rim.width - 6 || y >= rim.height - 6;
        const std::uint32_t want = outlines.Pixel(x, y);
        if (!inRim || (want >> 24) == 0) continue;
        ++drawn;
        if (!testsupport::Near(rim.At(x, y), want & 0xFFFFFFu, 3)) {
          if (differing < 8)
            std::printf("rim %d,%d shows %06x, outline %08x\n", x, y, rim.At(x, y), want);
          ++differing;
        }
      }
    }
    EXPECT_GT(drawn, 4 * 1000) << "the outlines cover most of the rim";
    EXPECT_EQ(differing, 0) << "rim pixels that are not the outlines";
  }

  // The tip of each button shows its text beside the pointer; moving off the
  // buttons or off the caption bar hides it; over the tool button it stays away
  // while the tool menu is open.
  void CheckTips(const RECT& restored) {
    CAppManager tipApp;
    testsupport::ScopedApp scopedApp(tipApp);
    CImageTipCtrl reference;
    ASSERT_TRUE(reference.Create(0, nullptr, L"", WS_POPUP, 0, 0, 0, 0, nullptr));
    const POINT offButtons = {restored.left + 400, restored.top + 12};
    const auto moveOffButtons = [&] {
      // The tip goes with the first move that starts off every button.
      ASSERT_TRUE(MovePointer(offButtons));
      ASSERT_TRUE(MovePointer({offButtons.x + 5, offButtons.y}));
      EXPECT_TRUE(testsupport::PumpUntil([&] { return VisibleTip() == nullptr; }, 3000))
          << "the tip stayed off the buttons";
    };
    ASSERT_NO_FATAL_FAILURE(moveOffButtons());
    for (const CaptionButton& b : kCaption) {
      if (!b.tip) continue;
      const POINT at = ButtonCentre(frame_, b);
      ASSERT_TRUE(MovePointer(at));
      wcscpy_s(reference.text, b.tip);
      const SIZE size = reference.MeasureTip();
      const RECT wanted = {at.x + 15, at.y + 15, at.x + 15 + size.cx, at.y + 15 + size.cy};
      HWND tip = nullptr;
      EXPECT_TRUE(testsupport::PumpUntil(
          [&] {
            if (!(tip = VisibleTip())) return false;
            const RECT r = WindowRectOf(tip);
            return EqualRect(&r, &wanted) != FALSE;
          },
          kWaitMs))
          << "no tip of the size of its text beside the pointer, button " << b.id;
      testsupport::PumpFor(100);
      EXPECT_EQ(TipPixelsDiffering(reference, wanted), 0) << "tip pixels of button " << b.id;
      ASSERT_NO_FATAL_FAILURE(moveOffButtons());
    }

    // Leaving the caption bar in one jump, the frame sees no move off the
    // buttons: only its WM_MOUSELEAVE can take the tip away.
    const struct {
      const char* where;
      POINT to;
    } offCaption[] = {{"on the page", {restored.left + 400, restored.top + 300}},
                      {"above the window", {restored.left + 400, restored.top - 30}}};
    for (const auto& off : offCaption) {
      ASSERT_TRUE(MovePointer(ButtonCentre(frame_, Button(10013))));
      ASSERT_TRUE(testsupport::PumpUntil([&] { return VisibleTip() != nullptr; }, kWaitMs))
          << "no tip before leaving " << off.where;
      ASSERT_TRUE(MovePointer(off.to));
      EXPECT_TRUE(testsupport::PumpUntil([&] { return VisibleTip() == nullptr; }, 3000))
          << "the tip stayed with the pointer " << off.where;
    }

    HWND menu = OpenToolMenu();
    ASSERT_NE(menu, nullptr);
    ASSERT_NO_FATAL_FAILURE(moveOffButtons());
    ASSERT_TRUE(MovePointer(ButtonCentre(frame_, Button(10014))));
    testsupport::PumpFor(1200);
    EXPECT_EQ(VisibleTip(), nullptr) << "a tip over the tool button while its menu is open";
    // The boss key row only closes the menu.
    ClickAt(menu, 40, 60);
    EXPECT_TRUE(testsupport::PumpUntil([&] { return !IsWindow(menu); }, kWaitMs));
    EXPECT_TRUE(IsWindowVisible(frame_));
  }

  // testsupport::Pixels of the shown tip that differ from the toolkit's own tip picture.
  static int TipPixelsDiffering(CImageTipCtrl& reference, const RECT& shownAt) {
    const int w = shownAt.right - shownAt.left;
    const int h = shownAt.bottom - shownAt.top;
    HDC screen = GetDC(nullptr);
    HDC memory = CreateCompatibleDC(screen);
    HBITMAP bitmap = CreateCompatibleBitmap(screen, w, h);
    HGDIOBJ old = SelectObject(memory, bitmap);
    reference.RenderTo(memory, {0, 0, w, h});
    const testsupport::Pixels expected = testsupport::CopyPixels(memory, 0, 0, w, h);
    SelectObject(memory, old);
    DeleteObject(bitmap);
    DeleteDC(memory);
    ReleaseDC(nullptr, screen);
    const testsupport::Pixels shown = testsupport::CaptureScreen(shownAt);
    int differing = 0;
    for (int y = 0; y < h; ++y) {
      for (int x = 0; x < w; ++x) {
        if (!testsupport::Near(shown.At(x, y), expected.At(x, y), 8)) ++differing;
      }
    }
    return differing;
  }

  // Each caption link opens its address; the top-up link names the user and
  // the server of the first login, not of the later login page.
  void CheckCaptionLinks(const UrlRecorder& recorder) {
    const std::string portal = VD_PORTAL_SITE;
    const struct {
      int id;
      std::string url;
    } links[] = {
        {10020, portal + "/kf.html"},
        {10021, std::string(VD_FORUM_SITE) + "/"},
        {10022, std::string(VD_GAME_SITE) + "/"},
        {10023, std::string(VD_PAY_SITE) + "/?game_id=1306&user_name=abcd1234&server_id=27"},
        {10024, portal + "/my.php?act=fcm"},
    };
    std::size_t opened = recorder.Urls().size();
    for (const auto& link : links) {
      ClickButton(frame_, Button(link.id));
      ASSERT_TRUE(testsupport::PumpUntil([&] { return recorder.Urls().size() > opened; }, kWaitMs))
          << "link " << link.id << " opened nothing";
      EXPECT_EQ(recorder.Urls().back(), link.url) << "link " << link.id;
      opened = recorder.Urls().size();
    }
  }

  // A second close click while the confirmation is open opens no second
  // one and closes nothing.
  void CheckSecondCloseAsk() {
    ClickButton(frame_, Button(10));
    HWND box = WaitForConfirmation();
    ASSERT_NE(box, nullptr);
    ClickButton(frame_, Button(10));
    testsupport::PumpFor(800);
    EXPECT_EQ(CountClientWindows(client_->ProcessId(), L"korvanbrasko", nullptr), 1);
    EXPECT_TRUE(IsWindowVisible(box));
    EXPECT_TRUE(IsWindow(frame_));
    ASSERT_TRUE(ClickUntilClosed(box, 212, 117));
    testsupport::PumpFor(300);
    EXPECT_TRUE(IsWindowVisible(frame_));
    EXPECT_EQ(client_->ExitCode(), static_cast<DWORD>(STILL_ACTIVE));
  }

  // The refresh row reloads the page.
  void CheckToolMenu() {
    ASSERT_NO_FATAL_FAILURE(ChooseToolRow(1));
    EXPECT_TRUE(testsupport::PumpUntil(
        [&] { return !standin_->LinesStartingWith("IWebBrowser2::Refresh").empty(); }, kWaitMs))
        << "the refresh row did not reload the page";
  }

  // The tray menu's bottom edge stands at the cursor, its left edge 30
  // pixels left of it (no side taskbar here); a double click or the menu's
  // first row brings the game back.
  void CheckTrayMenuPlacement() {
    const struct {
      POINT cursor;
      bool byRow;
    } cases[] = {{{1000, 700}, false}, {{1500, GetSystemMetrics(SM_CYSCREEN) - 1}, true}};
    for (const auto& c : cases) {
      const POINT& cursor = c.cursor;
      PostMessageW(frame_, WM_HOTKEY, kBossKeyId, MAKELPARAM(MOD_ALT, 'D'));
      ASSERT_TRUE(testsupport::PumpUntil([&] { return !IsWindowVisible(frame_); }, kWaitMs));
      ASSERT_TRUE(MovePointer(cursor));
      // Wine answers GetCursorPos from the position it last stored for up
      // to 100 ms: let the client's view of the pointer follow first.
      testsupport::PumpFor(300);
      PostMessageW(frame_, kTrayCallbackMessage, kTrayIconId, WM_RBUTTONUP);
      HWND menu = WaitForVisible(L"korvan_menu");
      ASSERT_NE(menu, nullptr);
      const RECT r = WindowRectOf(menu);
      const RECT wanted = {cursor.x - 30, cursor.y - 48, cursor.x - 30 + 96, cursor.y};
      EXPECT_TRUE(EqualRect(&r, &wanted)) << "menu at " << r.left << "," << r.top
                                          << " for the cursor at " << cursor.x << "," << cursor.y;
      if (c.byRow) {
        ClickAt(menu, 40, 12);
      } else {
        PostMessageW(frame_, kTrayCallbackMessage, kTrayIconId, WM_LBUTTONDBLCLK);
      }
      EXPECT_TRUE(testsupport::PumpUntil([&] { return IsWindowVisible(frame_) != FALSE; }, kWaitMs))
          << (c.byRow ? "the tray menu's first row" : "the tray double click")
          << " did not restore";
      if (c.byRow) {
        EXPECT_TRUE(testsupport::PumpUntil([&] { return !IsWindow(menu); }, kWaitMs));
      }
    }
  }

  // The tool menu opens 10 pixels left of the pointer and 30 below the frame's top.
  void CheckToolMenuPlacement() {
    const POINT at = ButtonCentre(frame_, Button(10014));
    ASSERT_TRUE(MovePointer(at));
    // Let the client's view of the pointer follow, as for the tray menu.
    testsupport::PumpFor(300);
    HWND menu = OpenToolMenu();
    ASSERT_NE(menu, nullptr);
    const RECT r = WindowRectOf(menu);
    const RECT frame = WindowRectOf(frame_);
    EXPECT_EQ(r.left, at.x - 10);
    EXPECT_EQ(r.top, frame.top + 30);
    EXPECT_EQ(r.bottom - r.top, 3 * 24);
    ClickAt(menu, 40, 60);
    EXPECT_TRUE(testsupport::PumpUntil([&] { return !IsWindow(menu); }, kWaitMs));
  }

  // Sizes below the game's minimum are raised to it; larger ones are kept.
  void CheckMinimumSize(const RECT& restored) {
    const struct {
      int width, height, wantedWidth, wantedHeight;
    } sizes[] = {{800, 500, 1020, 704},
                 {1000, 900, 1020, 900},
                 {1100, 600, 1100, 704},
                 {1020, 704, 1020, 704}};
    for (const auto& size : sizes) {
      MoveWindow(frame_, restored.left, restored.top, size.width, size.height, TRUE);
      testsupport::PumpFor(200);
      const RECT r = WindowRectOf(frame_);
      EXPECT_EQ(r.right - r.left, size.wantedWidth) << size.width << "x" << size.height;
      EXPECT_EQ(r.bottom - r.top, size.wantedHeight) << size.width << "x" << size.height;
    }
  }

  testsupport::GdiplusSession gdiplus_;
};

TEST_F(GameModeTest, TheCaptionBarItsTipsToolsTrayAndBorderInGameMode) {
  UrlRecorder recorder;
  ASSERT_NO_FATAL_FAILURE(Start(L"game_mode", kReloginScript));
  ASSERT_NO_FATAL_FAILURE(WaitForGameMode());
  const RECT maximized = WindowRectOf(frame_);

  // Maximized, the page fills the frame below the caption bar.
  HWND page = FindChild(frame_, L"VdStandinBrowser");
  ASSERT_NE(page, nullptr);
  EXPECT_TRUE(testsupport::PumpUntil(
      [&] {
        const RECT p = WindowRectOf(page);
        const RECT below = {maximized.left, maximized.top + 25, maximized.right, maximized.bottom};
        return EqualRect(&p, &below) != FALSE;
      },
      kWaitMs));

  // Restored (Wine keeps a maximized window's X size without a window
  // manager, so the screen shows the truth only now): centred at the game size.
  // The real pointer on the button first: Wine's TrackMouseEvent succeeds
  // without tracking anything while the pointer is over another window (the
  // page), where Windows would post WM_MOUSELEAVE at once, and the frame would
  // then wait for a leave that never comes.
  ASSERT_TRUE(MovePointer(ButtonCentre(frame_, kRestoreButton)));
  ClickButton(frame_, kRestoreButton);
  ASSERT_TRUE(testsupport::PumpUntil(
      [&] {
        return !IsZoomed(frame_) && WindowRectOf(frame_).right - WindowRectOf(frame_).left == 1020;
      },
      kWaitMs))
      << "the restore button did not restore the frame";
  const RECT restored = WindowRectOf(frame_);
  EXPECT_EQ(restored.left, (maximized.right - maximized.left - 1020) / 2);
  EXPECT_EQ(restored.top, (maximized.bottom - maximized.top - 704) / 2);
  EXPECT_EQ(restored.right - restored.left, 1020);
  EXPECT_EQ(restored.bottom - restored.top, 704);
  EXPECT_TRUE(testsupport::PumpUntil(
      [&] {
        const RECT p = WindowRectOf(page);
        const RECT inset = {restored.left + 1, restored.top + 25, restored.right - 1,
                            restored.bottom - 1};
        return EqualRect(&p, &inset) != FALSE;
      },
      kWaitMs));
  testsupport::PumpFor(500);
  testsupport::SaveScreenShot(L"game_restored");
  ASSERT_NO_FATAL_FAILURE(CheckCaptionPictures(restored));
  ASSERT_NO_FATAL_FAILURE(CheckBorderShowsTheOutlinesOnly(restored));
  ASSERT_NO_FATAL_FAILURE(CheckTips(restored));

  // The later login page, with another server id, changes nothing here.
  ASSERT_TRUE(testsupport::PumpUntil(
      [&] {
        return !standin_
                    ->LinesStartingWith(
                        "fire DocumentComplete frame=-1 \"http://localhost:18080/relogin")
                    .empty();
      },
      kWaitMs))
      << "the later login page never completed";
  // Its title reaches the caption, well right of where "Player" ended.
  const RECT titleTail = {restored.left + 120, restored.top + 4, restored.left + 320,
                          restored.top + 24};
  EXPECT_TRUE(testsupport::PumpUntil(
      [&] { return testsupport::CountNearWhite(testsupport::CaptureScreen(titleTail)) > 10; },
      3000))
      << "the later login page's title is not in the caption";
  testsupport::PumpFor(500);
  {
    const RECT now = WindowRectOf(frame_);
    EXPECT_TRUE(EqualRect(&now, &restored));
    EXPECT_TRUE(IsWindowVisible(frame_));
  }
  ASSERT_NO_FATAL_FAILURE(CheckSecondCloseAsk());
  ASSERT_NO_FATAL_FAILURE(CheckToolMenu());
  ASSERT_NO_FATAL_FAILURE(CheckToolMenuPlacement());
  ASSERT_NO_FATAL_FAILURE(CheckMinimumSize(restored));
  // A user page without the name, well after the login page, keeps the name
  // learned before (the top-up link shows it).
  ASSERT_TRUE(testsupport::PumpUntil(
      [&] {
        return !standin_
                    ->LinesStartingWith(
                        "fire DocumentComplete frame=-1 \"http://127.0.0.1:18080/later/xf.html")
                    .empty();
      },
      kWaitMs))
      << "the later user page never completed";
  ASSERT_NO_FATAL_FAILURE(CheckCaptionLinks(recorder));
  ASSERT_NO_FATAL_FAILURE(CheckTrayMenuPlacement());

  ClickButton(frame_, Button(10));
  HWND box = WaitForConfirmation();
  ASSERT_NE(box, nullptr);
  ClickAt(box, 84, 117);
  ASSERT_TRUE(WaitForExit(*client_, kWaitMs));
  EXPECT_EQ(client_->ExitCode(), 0u);
}

}  // namespace
