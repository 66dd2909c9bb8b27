/*
 * Tests layered-window rendering in the image-painting container and the drop-shadow control. Each
 * test swaps the object's updateLayeredWindow pointer for RecordingUpdate, which counts the calls,
 * notes the constant alpha and copies the source picture into g_record before passing everything
 * on to the real UpdateLayeredWindow. The tests then drive the window with messages, redraws,
 * showing, hiding and moves, and read g_record's pixels to check which picture was handed over and
 * how often. g_record is shared by all tests; the fixture clears it before each test, and
 * table-driven tests also clear it before each row. The swap must come after EnableLayered or
 * CreatePopup, because those set the pointer.
 */
#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <functional>
#include <vector>

#include "ShadowCtrl.h"
#include "SkinImage.h"
#include "ToolkitTestSupport.h"
#include "client_resources.h"

using namespace toolkittest;

namespace {

// What the container last handed to the system, and how often.
struct LayeredRecord {
  // Number of RecordingUpdate calls since the last reset; tests compare it before and after a step
  // to tell whether a new picture was handed over.
  int calls = 0;
  int width = 0;
  int height = 0;
  BYTE alpha = 0;
  // Holds width * height 32-bit pixels, row 0 at the top, copied row by row from the bottom-up
  // source.
  std::vector<std::uint32_t> pixels;  // top-down

  // Reads row-major: with width 200, At(30, 30) reads index 30 * 200 + 30 = 6030. pixels.at throws
  // std::out_of_range for a point outside the last picture, or when no picture was recorded, so a
  // bad read fails the test instead of returning garbage.
  [[nodiscard]] std::uint32_t At(int x, int y) const {
    return pixels.at(static_cast<std::size_t>(y) * width + x);
  }
};
// A global, because RecordingUpdate is a plain function pointer with no context of its own.
LayeredRecord g_record;

// Has the same signature as UpdateLayeredWindow, so it can replace the container's pointer. It
// records the call and then forwards it, so the window still shows the picture. Pixels are copied
// only when the bitmap selected into src is a DIB section whose bits can be reached; otherwise
// only calls and alpha change.
BOOL WINAPI RecordingUpdate(HWND hwnd, HDC screen, POINT* dst, SIZE* size, HDC src, POINT* srcPt,
                            COLORREF key, BLENDFUNCTION* blend, DWORD flags) {
  ++g_record.calls;
  g_record.alpha = blend->SourceConstantAlpha;
  DIBSECTION dib = {};
  auto bitmap = static_cast<HBITMAP>(GetCurrentObject(src, OBJ_BITMAP));
  if (GetObjectW(bitmap, sizeof(dib), &dib) == sizeof(dib) && dib.dsBm.bmBits) {
    // Finishes any GDI drawing still queued for the DIB before its bits are read directly.
    GdiFlush();
    g_record.width = dib.dsBm.bmWidth;
    g_record.height = dib.dsBm.bmHeight;
    g_record.pixels.resize(static_cast<std::size_t>(g_record.width) * g_record.height);
    const auto* bits = static_cast<const std::uint32_t*>(dib.dsBm.bmBits);
    // Treats the DIB as bottom-up 32-bit rows: with height 100, top row y = 0 reads source row 99.
    for (int y = 0; y < g_record.height; ++y) {
      for (int x = 0; x < g_record.width; ++x) {
        g_record.pixels[static_cast<std::size_t>(y) * g_record.width + x] =
            bits[static_cast<std::size_t>(g_record.height - 1 - y) * g_record.width + x];
      }
    }
  }
  return UpdateLayeredWindow(hwnd, screen, dst, size, src, srcPt, key, blend, flags);
}

class LayeredTest : public WindowTest {
 protected:
  // Clears the record so each test's call count starts at zero.
  void SetUp() override { g_record = {}; }
};

TEST_F(LayeredTest, EnableLayeredRendersEverythingThroughTheLayeredPath) {
  RecordingWindow w;
  HWND hwnd = Open(w, 200, 100);
  ASSERT_TRUE(hwnd);
  w.paint.SetBackgroundColor(kOpaqueWhite);
  w.paint.AddButton(1, kGreen, kBlue, 0, 0, Rect(10, 10, 60, 60));
  CImageStatic* picture = w.paint.AddStatic(kRed, 2, false, Rect(100, 10, 150, 60));

  // After this call the window must carry WS_EX_LAYERED, with background filling off and full
  // constant alpha.
  w.paint.EnableLayered();
  EXPECT_TRUE(GetWindowLongPtrW(hwnd, GWL_EXSTYLE) & WS_EX_LAYERED);
  EXPECT_TRUE(w.paint.layered);
  EXPECT_FALSE(w.paint.fillBackground);
  EXPECT_EQ(w.paint.alpha, 255);
  ASSERT_NE(w.paint.updateLayeredWindow, nullptr);
  // The swap comes after EnableLayered, which is what resolves the pointer.
  w.paint.updateLayeredWindow = &RecordingUpdate;

  // (30, 30) lies in the button at (10, 10)-(60, 60), so the hover look changes and one picture is
  // handed over.
  SendMessageW(hwnd, WM_MOUSEMOVE, 0, Point(30, 30));
  EXPECT_EQ(g_record.calls, 1) << "entering a button redraws once";
  ASSERT_EQ(g_record.width, 200);
  ASSERT_EQ(g_record.height, 100);
  EXPECT_EQ(g_record.alpha, 255);
  EXPECT_EQ(g_record.At(30, 30), kOpaqueBlue) << "hover look";
  EXPECT_EQ(g_record.At(125, 35), kOpaqueRed) << "the static";
  // With background filling off, a pixel that nothing covers stays fully transparent (0).
  EXPECT_EQ(g_record.At(80, 80), 0u) << "no background fill";

  SendMessageW(hwnd, WM_MOUSEMOVE, 0, Point(80, 80));
  EXPECT_EQ(g_record.calls, 2) << "leaving it redraws the whole window again";
  EXPECT_EQ(g_record.At(30, 30), kOpaqueGreen);
  // Redrawing the whole window with nothing changed, and moving on empty space, must not hand over
  // another picture, so the count stays 2.
  w.paint.Redraw(Rect(0, 0, 200, 100));
  SendMessageW(hwnd, WM_MOUSEMOVE, 0, Point(85, 80));
  EXPECT_EQ(g_record.calls, 2) << "an unchanged picture was handed over again";
  RECT dirty = {};
  // The layered path draws directly and invalidates nothing for a WM_PAINT to pick up.
  EXPECT_FALSE(GetUpdateRect(hwnd, &dirty, FALSE)) << "nothing invalidated";

  // The kept background follows changes made straight to a static.
  picture->visible = false;
  // The static was changed directly, without going through the container; redrawing its rect must
  // rebuild the kept background from it.
  w.paint.Redraw(picture->rect);
  EXPECT_EQ(g_record.At(125, 35), 0u);
  picture->visible = true;
  picture->image = LoadPngImage(kYellow);
  w.paint.Redraw(picture->rect);
  EXPECT_EQ(g_record.At(125, 35), kOpaqueYellow);

  const int before = g_record.calls;
  // Resizing with repaint FALSE still produces a new picture at the new width.
  MoveWindow(hwnd, 0, 0, 300, 120, FALSE);
  EXPECT_GT(g_record.calls, before);
  EXPECT_EQ(g_record.width, 300);
  DestroyWindow(hwnd);
}

// Only the colour's alpha byte decides: alpha 0 gives no brush, even alpha 1 on black gives one,
// and so does the default colour.
TEST_F(LayeredTest, NoBackgroundBrushWhenTheColourIsTransparent) {
  struct Row {
    Gdiplus::ARGB colour;
    bool brush;
  } rows[] = {{0x00FFFFFF, false}, {0x01000000, true}, {CImagePaint::kDefaultBackground, true}};
  for (const Row& row : rows) {
    RecordingWindow w;
    w.paint.backgroundColor = row.colour;
    HWND hwnd = Open(w, 50, 50);
    ASSERT_TRUE(hwnd);
    EXPECT_EQ(w.paint.backgroundBrush != nullptr, row.brush) << std::hex << row.colour;
    DestroyWindow(hwnd);
  }
}

// With no system function, Redraw calls onLayeredFallback exactly once instead.
TEST_F(LayeredTest, WithoutTheSystemFunctionTheFallbackRuns) {
  RecordingWindow w;
  HWND hwnd = Open(w, 50, 50);
  ASSERT_TRUE(hwnd);
  w.paint.EnableLayered();
  int fallbacks = 0;
  w.paint.onLayeredFallback = [&fallbacks] { ++fallbacks; };
  w.paint.updateLayeredWindow = nullptr;
  w.paint.Redraw(Rect(0, 0, 50, 50));
  EXPECT_EQ(fallbacks, 1);
  DestroyWindow(hwnd);
}

// The shadow hands over only a picture that differs from the one it shows.
TEST_F(LayeredTest, TheShadowHandsOverOnlyAChangedPicture) {
  // The popup shadow's Update hands over a picture only when its size, colours or constant alpha
  // differ from the last one; the calls column is cumulative.
  CShadowCtrl shadow;
  HWND hwnd = shadow.CreatePopup(40, 40);
  ASSERT_TRUE(hwnd);
  ASSERT_NE(shadow.updateLayeredWindow, nullptr);
  shadow.updateLayeredWindow = &RecordingUpdate;
  const auto resize = [hwnd](int width, int height) {
    SetWindowPos(hwnd, nullptr, 40, 40, width, height, SWP_NOZORDER | SWP_NOACTIVATE);
  };
  // Sized before the first Update, so the first picture is 120 by 80.
  resize(120, 80);
  struct Row {
    const char* step;
    std::function<void()> change;
    BYTE alpha;
    int calls;
  } rows[] = {
      {"first picture", [] {}, 255, 1},
      {"the same again", [] {}, 255, 1},
      {"new size", [&] { resize(140, 90); }, 255, 2},
      {"new colours", [&] { shadow.SetColors(0x20FF0000, 0x40FF0000, 0x80FF0000); }, 255, 3},
      {"new constant alpha", [] {}, 128, 4},
      {"the same again", [] {}, 128, 4},
  };
  // Each row applies its change, then asks for an update at its alpha.
  for (const Row& row : rows) {
    row.change();
    shadow.Update(row.alpha);
    EXPECT_EQ(g_record.calls, row.calls) << row.step;
  }
  // The last size change, in the "new size" row, was to 140 wide.
  EXPECT_EQ(g_record.width, 140);
  EXPECT_EQ(g_record.alpha, 128);
  DestroyWindow(hwnd);
}

// Besides the picture on screen (the system's), a layered window keeps at most
// its background; a border, which draws over nothing, keeps none.
TEST_F(LayeredTest, KeepsAtMostTheBackgroundBeyondThePictureOnScreen) {
  // kept is how many pictures the container holds besides the one on screen.
  struct Row {
    const char* name;
    bool picture;
    bool fill;
    int kept;
  } rows[] = {
      {"launcher", true, false, 1}, {"filled", false, true, 1}, {"border", false, false, 0}};
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    g_record = {};
    RecordingWindow w;
    HWND hwnd = Open(w, 400, 300);
    ASSERT_TRUE(hwnd);
    // A static covering the whole window plays the launcher's background picture.
    if (row.picture) w.paint.AddStatic(kRed, 2, false, Rect(0, 0, 400, 300));
    // As the client's launcher and border window: no background hook.
    w.paint.onPaintBackground = nullptr;
    w.paint.AddButton(1, kGreen, kBlue, 0, 0, Rect(10, 10, 60, 60));
    // The overlay draws a yellow square at (300, 200)-(320, 220); reading (310, 210) shows it is
    // drawn into every picture.
    w.paint.onPaintOverlay = [](Gdiplus::Graphics& g) {
      Gdiplus::SolidBrush yellow{Gdiplus::Color(kOpaqueYellow)};
      g.FillRectangle(&yellow, 300, 200, 20, 20);
    };
    w.paint.EnableLayered();
    if (row.fill) w.paint.SetBackgroundColor(kOpaqueWhite);
    w.paint.updateLayeredWindow = &RecordingUpdate;
    // Alternates between the button at (30, 30) and empty space at (200, 150), so each of the four
    // moves changes the hover and hands over a picture.
    for (int i = 0; i < 4; ++i)
      SendMessageW(hwnd, WM_MOUSEMOVE, 0, i % 2 ? Point(200, 150) : Point(30, 30));
    EXPECT_EQ(g_record.calls, 4) << "every hover change handed over";
    EXPECT_EQ(g_record.At(310, 210), kOpaqueYellow);
    // Outside the button, (100, 100) shows the picture's red, otherwise the white fill, otherwise
    // transparent.
    EXPECT_EQ(g_record.At(100, 100), row.picture ? kOpaqueRed : row.fill ? kOpaqueWhite : 0u);
    EXPECT_EQ(w.paint.KeptPictures(), row.kept);
    // A resize must not make the container keep more or fewer pictures.
    MoveWindow(hwnd, 0, 0, 500, 320, FALSE);
    EXPECT_EQ(g_record.width, 500);
    EXPECT_EQ(w.paint.KeptPictures(), row.kept) << "after a resize";
    DestroyWindow(hwnd);
  }
}

// The background, its hook and the statics may change in place, unseen by
// the container: each change shows in the next picture.
TEST_F(LayeredTest, EachInputOfTheKeptBackgroundShowsInTheNextPicture) {
  RecordingWindow w;
  HWND hwnd = Open(w, 200, 100);
  ASSERT_TRUE(hwnd);
  // Without a hook, as the launcher: the background is kept between pictures.
  w.paint.onPaintBackground = nullptr;
  // Three statics, each filled in red by a different source: an image, a red-to-red gradient brush
  // and a solid brush. Every row below changes one of them in place.
  CImageStatic* picture = w.paint.AddStatic(kRed, 1, false, Rect(50, 0, 90, 40));
  CImageStatic* panel = w.paint.AddStatic(0, 2, false, Rect(100, 0, 140, 40));
  panel->backgroundBrush = std::make_unique<Gdiplus::LinearGradientBrush>(
      Gdiplus::Point(100, 0), Gdiplus::Point(141, 0), Gdiplus::Color(kOpaqueRed),
      Gdiplus::Color(kOpaqueRed));
  CImageStatic* caption = w.paint.AddStatic(0, 3, false, Rect(150, 0, 200, 40));
  caption->backgroundBrush = std::make_unique<Gdiplus::SolidBrush>(Gdiplus::Color(kOpaqueRed));
  w.paint.EnableLayered();
  ASSERT_NE(w.paint.updateLayeredWindow, nullptr);
  w.paint.updateLayeredWindow = &RecordingUpdate;
  // Set after EnableLayered, so the red background fill shows at (20, 70).
  w.paint.SetBackgroundColor(kOpaqueRed);
  w.paint.Redraw(Rect(0, 0, 200, 100));
  for (int x : {70, 120, 175}) ASSERT_EQ(g_record.At(x, 20), kOpaqueRed) << x;
  ASSERT_EQ(g_record.At(20, 70), kOpaqueRed) << "the background fill";

  // Captured by reference in the hook, so what the hook draws can change without the container
  // seeing any change.
  Gdiplus::ARGB hookColour = kOpaqueRed;
  struct Row {
    const char* input;
    std::function<void()> change;
    POINT at;
    std::uint32_t shows;
  } rows[] = {
      {"a static's solid brush, recoloured in place",
       [&] {
         // Recolours the same brush object; the pointer the static holds stays the same.
         static_cast<Gdiplus::SolidBrush*>(caption->backgroundBrush.get())
             ->SetColor(Gdiplus::Color(kOpaqueGreen));
       },
       {175, 20},
       kOpaqueGreen},
      {"the background brush, recoloured in place",
       [&] { w.paint.backgroundBrush->SetColor(Gdiplus::Color(kOpaqueBlue)); },
       {20, 70},
       kOpaqueBlue},
      {"a static's picture, freed and loaded anew (maybe at the same address)",
       [&] {
         // Reset before reloading so that the new image can reuse the old address; a check by
         // pointer alone would then see no change.
         picture->image.reset();
         picture->image = LoadPngImage(kYellow);
       },
       {70, 20},
       kOpaqueYellow},
      {"a static's gradient brush, recoloured in place",
       [&] {
         static_cast<Gdiplus::LinearGradientBrush*>(panel->backgroundBrush.get())
             ->SetLinearColors(Gdiplus::Color(kOpaqueYellow), Gdiplus::Color(kOpaqueYellow));
       },
       {120, 20},
       kOpaqueYellow},
      {"what a background hook draws",
       [&] {
         // The hook first draws red on this redraw, then hookColour turns green; the loop's next
         // redraw must show green.
         w.paint.onPaintBackground = [&hookColour](Gdiplus::Graphics& g) {
           Gdiplus::SolidBrush brush{Gdiplus::Color(hookColour)};
           g.FillRectangle(&brush, 0, 0, 40, 40);
         };
         w.paint.Redraw(Rect(0, 0, 200, 100));
         hookColour = kOpaqueGreen;
       },
       {20, 20},
       kOpaqueGreen},
  };
  for (const Row& row : rows) {
    row.change();
    // Each change is followed by a full redraw, and the point that change affects is read.
    w.paint.Redraw(Rect(0, 0, 200, 100));
    EXPECT_EQ(g_record.At(row.at.x, row.at.y), row.shows) << row.input;
  }
  DestroyWindow(hwnd);
}

// Hidden, the window forgets where the pointer was; shown, it hands over
// the picture of now (a change made while it was hidden shows at once),
// without the hover look of before.
TEST_F(LayeredTest, ShowingHandsThePictureOverAndHidingForgetsThePointer) {
  RecordingWindow w;
  HWND hwnd = Open(w, 200, 100);
  ASSERT_TRUE(hwnd);
  CImageButton* button = w.paint.AddButton(1, kGreen, kBlue, 0, 0, Rect(10, 10, 60, 60));
  w.paint.EnableLayered();
  w.paint.updateLayeredWindow = &RecordingUpdate;
  w.paint.SetBackgroundColor(kOpaqueWhite);
  // Showing the window hands over the first picture.
  ShowWindow(hwnd, SW_SHOWNOACTIVATE);
  ASSERT_EQ(g_record.calls, 1) << "shown";
  EXPECT_EQ(g_record.At(100, 80), kOpaqueWhite);
  SendMessageW(hwnd, WM_MOUSEMOVE, 0, Point(30, 30));
  ASSERT_EQ(g_record.At(30, 30), kOpaqueBlue);
  ShowWindow(hwnd, SW_HIDE);
  // Hiding resets the remembered pointer position to -1, -1.
  EXPECT_EQ(w.paint.mouseX, -1);
  EXPECT_EQ(w.paint.mouseY, -1);
  // A change made while the window is hidden must appear in the picture handed over when it is
  // shown.
  button->visible = false;
  const int before = g_record.calls;
  ShowWindow(hwnd, SW_SHOWNOACTIVATE);
  EXPECT_EQ(g_record.calls, before + 1) << "shown again";
  EXPECT_EQ(g_record.At(30, 30), kOpaqueWhite) << "the button hidden meanwhile";
  button->visible = true;
  w.paint.Redraw(button->rect);
  // Green is the normal look, so no hover was left over from before hiding.
  EXPECT_EQ(g_record.At(30, 30), kOpaqueGreen) << "no hover look left from before";
  DestroyWindow(hwnd);
}

// The pointer leaving the window takes the hover look with it, except from a
// maximized window whose button is still under the pointer.
TEST_F(LayeredTest, LeavingClearsTheHoverLookUnlessMaximizedOverTheButton) {
  // look green means the leave cleared the hover; blue means it was kept.
  struct Row {
    const char* name;
    bool maximized;
    bool pointerOnButton;
    std::uint32_t look;
  } rows[] = {{"restored, pointer on the button", false, true, kOpaqueGreen},
              {"maximized, pointer elsewhere", true, false, kOpaqueGreen},
              {"maximized, pointer on the button", true, true, kOpaqueBlue}};
  for (const Row& row : rows) {
    g_record = {};
    RecordingWindow w;
    HWND hwnd = Open(w, 200, 100, 300, 300);
    ASSERT_TRUE(hwnd);
    w.paint.AddButton(1, kGreen, kBlue, 0, 0, Rect(10, 10, 60, 60));
    w.paint.EnableLayered();
    w.paint.updateLayeredWindow = &RecordingUpdate;
    if (row.maximized) ShowWindow(hwnd, SW_SHOWMAXIMIZED);
    // WM_MOUSELEAVE carries no coordinates, so the real cursor position decides; the client point
    // is turned into screen coordinates first.
    POINT pointer = row.pointerOnButton ? POINT{30, 30} : POINT{150, 80};
    ClientToScreen(hwnd, &pointer);
    SetCursorPos(pointer.x, pointer.y);
    // Hover is set by the message at (30, 30), wherever the real cursor is.
    SendMessageW(hwnd, WM_MOUSEMOVE, 0, Point(30, 30));
    ASSERT_EQ(g_record.At(30, 30), kOpaqueBlue) << row.name;
    const int before = g_record.calls;
    SendMessageW(hwnd, WM_MOUSELEAVE, 0, 0);
    EXPECT_EQ(w.paint.hover, nullptr) << row.name;
    EXPECT_FALSE(w.paint.tracking) << row.name;
    const bool kept = row.look == kOpaqueBlue;
    // A picture is handed over only when the hover look changed.
    EXPECT_EQ(g_record.calls, before + (kept ? 0 : 1)) << row.name << ": redrawn when it changed";
    EXPECT_EQ(g_record.At(30, 30), row.look) << row.name;
    // When the look is kept, the last move's position stays remembered.
    EXPECT_EQ(w.paint.mouseX, kept ? 30 : -1) << row.name;
    EXPECT_EQ(w.paint.mouseY, kept ? 30 : -1) << row.name;
    DestroyWindow(hwnd);
  }
}

// The drop shadow hands its own outlines over and follows its window: moved
// only when the window moves, moved and drawn anew when it is resized.
TEST_F(LayeredTest, TheShadowFollowsItsWindowAndHandsItsOutlinesOver) {
  RecordingWindow w;
  HWND hwnd = Open(w, 200, 100, 100, 100);
  ASSERT_TRUE(hwnd);
  // Attached to the window, so that moving or resizing the window moves the shadow.
  w.shadow = std::make_unique<CShadowCtrl>();
  HWND shadow = w.shadow->CreatePopup(0, 0);
  ASSERT_TRUE(shadow);
  ASSERT_NE(w.shadow->updateLayeredWindow, nullptr) << "resolved at creation";
  w.shadow->updateLayeredWindow = &RecordingUpdate;
  const auto shadowRect = [shadow] {
    RECT r = {};
    GetWindowRect(shadow, &r);
    return r;
  };
  struct Row {
    const char* name;
    RECT to;  // left, top, width, height
    bool drawn;
  } rows[] = {{"resized", {100, 100, 300, 150}, true},
              {"moved", {150, 120, 300, 150}, false},
              {"resized smaller", {150, 120, 120, 80}, true}};
  for (const Row& row : rows) {
    const int before = g_record.calls;
    MoveWindow(hwnd, row.to.left, row.to.top, row.to.right, row.to.bottom, FALSE);
    const RECT s = shadowRect();
    // The shadow reaches 6 pixels beyond each side: a 300 by 150 window at (100, 100) gives a
    // shadow at (94, 94), 312 by 162.
    EXPECT_EQ(s.left, row.to.left - 6) << row.name;
    EXPECT_EQ(s.top, row.to.top - 6) << row.name;
    EXPECT_EQ(s.right - s.left, row.to.right + 12) << row.name;
    EXPECT_EQ(s.bottom - s.top, row.to.bottom + 12) << row.name;
    // A move alone hands over no picture; the last one, of the same size, is still the one on
    // screen, so the size checks below still hold.
    EXPECT_EQ(g_record.calls > before, row.drawn) << row.name;
    EXPECT_EQ(g_record.width, row.to.right + 12) << row.name;
    EXPECT_EQ(g_record.height, row.to.bottom + 12) << row.name;
    // Across the left edge at mid height: the grey deepens in three steps
    // towards the window, and nothing is drawn under it.
    const int mid = g_record.height / 2;
    const struct {
      int x;
      int alpha;
    } edge[] = {{0, 15}, {2, 50}, {5, 100}, {12, 0}, {g_record.width / 2, 0}};
    for (const auto& e : edge) {
      EXPECT_NEAR(static_cast<int>(g_record.At(e.x, mid) >> 24), e.alpha, 4)
          << row.name << " x " << e.x;
    }
  }
  DestroyWindow(hwnd);
  DestroyWindow(shadow);
}

// What a hover change on the launcher costs against one system update of a
// ready picture. A timing on shared cores, so it is bench/run's measure and
// stays out of the suite.
TEST_F(LayeredTest, DISABLED_LauncherHoverCost) {
  RecordingWindow w;
  // A visible popup at the launcher's size.
  HWND hwnd = Open(w, 1207, 670, 0, 0, WS_POPUP | WS_VISIBLE);
  ASSERT_TRUE(hwnd);
  // The launcher window binds no background hook, so its background is kept.
  w.paint.onPaintBackground = nullptr;
  // The IDP_ resource ids come from client_resources.h; the background image fills the window.
  w.paint.AddStatic(IDP_LAUNCHER_BACK, 1, false, Rect(0, 0, 1207, 670));
  int left = 900;
  // Four link buttons, 71 by 21, starting at x 100 and spaced 80 apart, along y 600-621.
  for (int id : {IDP_LAUNCHER_LINK_SITE, IDP_LAUNCHER_LINK_TOPUP, IDP_LAUNCHER_LINK_FORUM,
                 IDP_LAUNCHER_LINK_SERVICE}) {
    w.paint.AddButton(id, 0, 0, 0, 0, Rect(left - 800, 600, left - 729, 621))->SetStripImage(id);
    left += 80;
  }
  // Minimize and close sit at the top right; the timing loop alternates between their centres,
  // (1122, 24) and (1172, 24), so every move changes the hover.
  w.paint.AddButton(20, 0, 0, 0, 0, Rect(1100, 0, 1145, 48))->SetStripImage(IDP_LAUNCHER_MIN);
  w.paint.AddButton(10, 0, 0, 0, 0, Rect(1150, 0, 1195, 48))->SetStripImage(IDP_LAUNCHER_CLOSE);
  w.paint.EnableLayered();

  // Each round moves the pointer from one button onto the other.
  using Clock = std::chrono::steady_clock;
  constexpr int kRounds = 20;
  auto start = Clock::now();
  for (int i = 0; i < kRounds; ++i) {
    SendMessageW(hwnd, WM_MOUSEMOVE, 0, i % 2 ? Point(1122, 24) : Point(1172, 24));
  }
  const double render = std::chrono::duration<double, std::milli>(Clock::now() - start).count();

  // A ready picture of one colour, pushed at the same size, times the system call with no
  // rendering.
  DibSurface ready(nullptr, 1207, 670);
  ready.Fill(0xFF336699);
  RECT window = {};
  GetWindowRect(hwnd, &window);
  POINT dst = {window.left, window.top};
  SIZE size = {1207, 670};
  POINT src = {0, 0};
  BLENDFUNCTION blend = {AC_SRC_OVER, 0, 255, AC_SRC_ALPHA};
  WindowDc screen(nullptr);
  start = Clock::now();
  for (int i = 0; i < kRounds; ++i) {
    UpdateLayeredWindow(hwnd, screen.Get(), &dst, &size, ready.Dc(), &src, 0, &blend, ULW_ALPHA);
  }
  const double push = std::chrono::duration<double, std::milli>(Clock::now() - start).count();
  // How many times a hover change through the container costs compared with the bare update; it is
  // printed and recorded as a test property.
  const double ratio = render / push;
  std::printf("UpdateLayered %.2f ms, UpdateLayeredWindow alone %.2f ms, ratio %.2f\n",
              render / kRounds, push / kRounds, ratio);
  RecordProperty("layered_ratio", std::to_string(ratio));
  DestroyWindow(hwnd);
}

}  // namespace
