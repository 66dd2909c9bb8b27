// The border window after the switch to game mode, in this process: the soft
// outlines it draws around the frame, which the drop shadow of the toolkit
// draws alike, and a border that no longer drags.
#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "AppManager.h"
#include "DibSurface.h"
#include "FrameBack.h"
#include "ShadowCtrl.h"
#include "WinTestSupport.h"

namespace {

constexpr int kWidth = 212;  // a 200 by 100 frame and 6 pixels on each side
constexpr int kHeight = 112;

class BorderFrameTest : public ::testing::Test {
 protected:
  void SetUp() override {
    Gdiplus::GdiplusStartupInput input;
    Gdiplus::GdiplusStartup(&gdiplus_, &input, nullptr);
  }
  void TearDown() override { Gdiplus::GdiplusShutdown(gdiplus_); }

  // Whether the window asked the system to drag it.
  static bool DragPosted(HWND hwnd) {
    MSG msg;
    bool posted = false;
    while (PeekMessageW(&msg, hwnd, WM_NCLBUTTONDOWN, WM_NCLBUTTONDOWN, PM_REMOVE))
      posted = posted || msg.wParam == HTCAPTION;
    return posted;
  }

  ULONG_PTR gdiplus_ = 0;
  CAppManager app_;
  testsupport::ScopedApp scope_{app_};
};

// Expected from the outline geometry alone: grey 138 at alpha 15, 50 and 100
// in pens 2, 2 and 4 pixels wide, centred 1, 3 and 6 pixels inside the left
// and top edges, radii 4, 4 and 2; the right and bottom lines lie one pixel
// further in (their rectangles end at W + 4 - 6 and so on).
struct Sample {
  const char* where;
  int x, y;
  int alpha;
};

std::vector<Sample> Samples() {
  std::vector<Sample> samples;
  const int fromLeft[] = {15, 15, 50, 50, 100, 100, 100, 100, 0, 0};
  const int fromRight[] = {0, 15, 15, 50, 50, 100, 100, 100, 100, 0};
  for (int i = 0; i < 10; ++i) {
    samples.push_back({"left edge", i, kHeight / 2, fromLeft[i]});
    samples.push_back({"top edge", kWidth / 2, i, fromLeft[i]});
    samples.push_back({"right edge", kWidth - 1 - i, kHeight / 2, fromRight[i]});
    samples.push_back({"bottom edge", kWidth / 2, kHeight - 1 - i, fromRight[i]});
  }
  samples.push_back({"inside", kWidth / 2, kHeight / 2, 0});
  return samples;
}

// The top-left corner: each outline's straight lines begin its radius after
// the corner of its rectangle (the outer one at 1 + 4, the middle one at
// 3 + 4, the inner top line at 6 + 2) and the arcs round the corner off.
const Sample kCorner[] = {
    {"corner", 0, 0, 0},
    {"outer arc", 1, 1, 15},
    {"outer left line, before it", 0, 4, 0},
    {"outer left line", 0, 5, 15},
    {"outer top line, before it", 4, 0, 0},
    {"outer top line", 5, 0, 15},
    {"middle arc", 3, 3, 50},
    {"middle left line, before it", 2, 6, 0},
    {"middle left line", 2, 7, 50},
    {"middle top line, before it", 6, 2, 0},
    {"middle top line", 7, 2, 50},
    {"inner top line, before it", 7, 4, 0},
    {"inner top line", 8, 4, 100},
    {"inner arc", 5, 5, 100},
    {"under the window", 9, 9, 0},
};

// Straight (not premultiplied) alpha and grey of a stored pixel.
void ExpectOutline(const DibSurface& picture, const Sample& s, const char* drawer) {
  const std::uint32_t p = picture.Pixel(s.x, s.y);
  const int alpha = static_cast<int>(p >> 24);
  EXPECT_NEAR(alpha, s.alpha, 6) << drawer << ", " << s.where << " (" << s.x << "," << s.y << ")";
  if (alpha < 8) return;
  const int r = static_cast<int>((p >> 16) & 0xFF);
  const int g = static_cast<int>((p >> 8) & 0xFF);
  const int b = static_cast<int>(p & 0xFF);
  EXPECT_TRUE(r == g && g == b) << drawer << ", " << s.where << ": not grey " << std::hex << p;
  EXPECT_NEAR(r * 255 / alpha, 138, 8) << drawer << ", " << s.where << std::hex << " " << p;
}

TEST_F(BorderFrameTest, TheOutlinesOfTheBorderAndTheShadowLieAtOneThreeAndSixPixels) {
  CFrameBack border;
  HWND hwnd = border.Create(0, nullptr, nullptr, WS_POPUP, 100, 100, kWidth, kHeight, nullptr);
  ASSERT_TRUE(hwnd);
  border.SwitchToBorderMode();
  DibSurface fromBorder(nullptr, kWidth, kHeight);
  border.paint.RenderLayered(fromBorder);

  CShadowCtrl shadow;
  shadow.SetColors(shadow.outerColor, shadow.middleColor, shadow.innerColor);
  DibSurface fromShadow(nullptr, kWidth, kHeight);
  shadow.Render(fromShadow);

  for (const DibSurface* picture : {&fromBorder, &fromShadow}) {
    const char* drawer = picture == &fromBorder ? "border" : "shadow";
    for (const Sample& s : Samples()) ExpectOutline(*picture, s, drawer);
    for (const Sample& s : kCorner) ExpectOutline(*picture, s, drawer);
  }
  DestroyWindow(hwnd);
}

// The launcher drags from any free spot; the border it becomes never does.
TEST_F(BorderFrameTest, OnlyTheLauncherDrags) {
  for (const bool switched : {false, true}) {
    CFrameBack border;
    HWND hwnd = border.Create(0, nullptr, nullptr, WS_POPUP, 100, 100, 1207, 670, nullptr);
    ASSERT_TRUE(hwnd);
    if (switched) border.SwitchToBorderMode();
    for (const POINT at : {POINT{3, 300}, POINT{300, 3}, POINT{600, 400}}) {
      SendMessageW(hwnd, WM_MOUSEMOVE, 0, MAKELPARAM(at.x, at.y));
      SendMessageW(hwnd, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(at.x, at.y));
      EXPECT_EQ(DragPosted(hwnd), !switched)
          << (switched ? "border" : "launcher") << " at " << at.x << "," << at.y;
      SendMessageW(hwnd, WM_LBUTTONUP, 0, MAKELPARAM(at.x, at.y));
    }
    DestroyWindow(hwnd);
  }
}

}  // namespace
