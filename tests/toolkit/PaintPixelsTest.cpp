/*
 * Pixel-level tests of the skin toolkit's drawing. They cover cropped PNG slices, elements whose
 * images are missing, statics drawn under buttons, the width of a progress fill, painting limited
 * to an update rectangle, and the answer to the erase message. Each test opens a hidden
 * RecordingWindow through the WindowTest fixture and adds elements to its paint container. It then
 * either renders into a DibSurface with Render or PaintTo, or drives real window messages, and
 * reads back pixels or counters. Each window is destroyed before its loop iteration or test ends.
 */
#include <gtest/gtest.h>

#include "SkinImage.h"
#include "ToolkitTestSupport.h"

using namespace toolkittest;

namespace {

class PaintPixelsTest : public WindowTest {};

// kHalfAlpha is 80x20, with the left half opaque red and the right half blue at alpha 128.
// Cropping 40x20 at x 0 and at x 40 must give each half whole, as 32bpp ARGB with the 0x80 alpha
// kept.
TEST_F(PaintPixelsTest, CropKeepsTheSliceAndItsAlpha) {
  ImagePtr source = LoadPngImage(kHalfAlpha);
  ASSERT_TRUE(source);
  ASSERT_EQ(source->GetWidth(), 80u);
  struct Row {
    int x;
    std::uint32_t expected;
  } rows[] = {{0, 0xFFFF0000}, {40, 0x800000FF}};
  for (const Row& row : rows) {
    ImagePtr slice = CropImage(source.get(), row.x, 40, 20);
    ASSERT_TRUE(slice);
    EXPECT_EQ(slice->GetWidth(), 40u);
    EXPECT_EQ(slice->GetHeight(), 20u);
    EXPECT_EQ(slice->GetPixelFormat(), PixelFormat32bppARGB);
    // Sampling x 0, 20 and 39 on rows 0 and 19 touches both edges of the 40x20 slice, so a slice
    // shifted by one pixel would show the other half's colour.
    for (int x : {0, 20, 39}) {
      for (int y : {0, 19})
        EXPECT_EQ(ImagePixel(slice.get(), x, y), row.expected) << row.x << "," << x;
    }
  }
}

TEST_F(PaintPixelsTest, MissingImagesAreNullAndTheButtonDrawsItsTextOnly) {
  // Both id 0 and an id that is not linked into the program give a null image.
  EXPECT_FALSE(LoadPngImage(0));
  EXPECT_FALSE(LoadPngImage(kMissing));

  // Each id gets a fresh window, so no button or static from the previous iteration is left in the
  // container.
  for (int missing : {0, static_cast<int>(kMissing)}) {
    RecordingWindow window;
    ASSERT_TRUE(Open(window, 200, 60));
    window.paint.SetBackgroundColor(kOpaqueWhite);
    // Every image slot gets the missing id, so the button has no picture and draws only the white
    // fill and its caption.
    CImageButton* b = window.paint.AddButton(5, missing, missing, missing, 0, Rect(0, 0, 200, 60));
    CImageStatic* s = window.paint.AddStatic(missing, 6, false, Rect(0, 0, 200, 60));
    EXPECT_FALSE(b->normalImage);
    EXPECT_FALSE(s->image);
    DibSurface surface(nullptr, 200, 60);

    wcscpy(b->text, L"文字 Text");
    Render(window.paint, surface);
    // Row 30 crosses the middle of the 60-pixel-high button, where the caption's glyphs lie.
    const int whiteWithText = CountInRow(surface, 30, 0, 200, kOpaqueWhite);
    b->showText = false;
    Render(window.paint, surface);
    // With the text hidden the whole row is white. Any non-white pixel seen before therefore came
    // from the caption, and the bounds below require it to cover some of the row but less than
    // half.
    EXPECT_EQ(CountInRow(surface, 30, 0, 200, kOpaqueWhite), 200) << "only the fill without text";
    EXPECT_LT(whiteWithText, 200) << "the caption is drawn";
    EXPECT_GT(whiteWithText, 100) << "and nothing but the caption";
    DestroyWindow(window.GetHwnd());
  }
}

// A red static and a green button share one rectangle. Whichever is added first, the centre pixel
// must be green.
TEST_F(PaintPixelsTest, StaticsAreDrawnUnderButtonsWhateverTheOrder) {
  for (bool staticFirst : {true, false}) {
    RecordingWindow window;
    ASSERT_TRUE(Open(window, 100, 100));
    const RECT both = Rect(10, 10, 90, 90);
    if (staticFirst) window.paint.AddStatic(kRed, 1, false, both);
    window.paint.AddButton(2, kGreen, 0, 0, 0, both);
    if (!staticFirst) window.paint.AddStatic(kRed, 1, false, both);
    DibSurface surface(nullptr, 100, 100);
    Render(window.paint, surface);
    EXPECT_EQ(surface.Pixel(50, 50), kOpaqueGreen) << "static first: " << staticFirst;
    DestroyWindow(window.GetHwnd());
  }
}

// The bar spans x 20 to 220, so it is 200 pixels wide, and position is a percentage clamped to
// that width. For example, 50 gives 100 red pixels, 150 gives 200, and -20 gives 0. kFill is 300
// wide, so the fill must be cut to the bar.
TEST_F(PaintPixelsTest, ProgressFillShowsPositionPercentOfTheBar) {
  struct Row {
    int position;
    int redPixels;
  } rows[] = {{0, 0}, {50, 100}, {100, 200}, {150, 200}, {-20, 0}};
  RecordingWindow window;
  ASSERT_TRUE(Open(window, 240, 40));
  // With no background fill, pixels outside the bar keep the 0 that Render writes first, and the
  // check at x 10 can see any stray drawing.
  window.paint.fillBackground = false;
  CImageProgressbar* bar = window.paint.AddProgressbar(2285, Rect(20, 10, 220, 20), kGroove, kFill);
  DibSurface surface(nullptr, 240, 40);
  for (const Row& row : rows) {
    bar->position = row.position;
    Render(window.paint, surface);
    EXPECT_EQ(CountInRow(surface, 15, 0, 240, kOpaqueRed), row.redPixels) << row.position;
    // The red pixels counted in [20, 20 + red) must equal the total, so the fill is one run that
    // starts at the bar's left edge.
    EXPECT_EQ(CountInRow(surface, 15, 20, 20 + row.redPixels, kOpaqueRed), row.redPixels)
        << "fill starts at the bar's left edge";
    // Only when the fill stops short does x 200 lie beyond it and show the grey groove.
    if (row.redPixels < 200) {
      EXPECT_EQ(surface.Pixel(200, 15), kOpaqueGrey) << "groove beyond the fill";
    }
    EXPECT_EQ(surface.Pixel(10, 15), 0u) << "nothing outside the bar";
  }
}

// Counts its draws; pushed straight into the container's list.
class CountingButton : public CImageButton {
 public:
  CountingButton(HWND ownerWindow, int buttonId, const RECT& r)
      : CImageButton(ownerWindow, buttonId, r, L"") {}
  // The counter is raised before delegating, so the button still paints exactly as a CImageButton.
  void Draw(Gdiplus::Graphics& g, int x, int y, bool pressed, const RECT& r) override {
    ++draws;
    CImageButton::Draw(g, x, y, pressed, r);
  }
  int draws = 0;
};

// The two buttons lie at x 10..60 and x 110..160. An update limited to the left one must draw only
// that one, both on the real WM_PAINT path and through PaintTo.
TEST_F(PaintPixelsTest, PaintDrawsAndCopiesOnlyWhatMeetsTheUpdateRectangle) {
  RecordingWindow window;
  HWND hwnd = Open(window, 200, 100, 50, 50, WS_POPUP | WS_VISIBLE);
  ASSERT_TRUE(hwnd);
  auto left = std::make_unique<CountingButton>(hwnd, 1, Rect(10, 10, 60, 60));
  auto right = std::make_unique<CountingButton>(hwnd, 2, Rect(110, 10, 160, 60));
  left->SetImages(kGreen, 0, 0, 0);
  right->SetImages(kBlue, 0, 0, 0);
  CountingButton* a = left.get();
  CountingButton* b = right.get();
  window.paint.buttons.push_back(std::move(left));
  window.paint.buttons.push_back(std::move(right));
  UpdateWindow(hwnd);
  // The first UpdateWindow drew both buttons, so the counters are reset before the measured
  // paints.
  a->draws = b->draws = 0;

  // The real WM_PAINT path of the window.
  InvalidateRect(hwnd, &a->rect, TRUE);
  UpdateWindow(hwnd);
  EXPECT_EQ(a->draws, 1);
  EXPECT_EQ(b->draws, 0);

  // The same work on a target whose pixels can be read back.
  DibSurface target(nullptr, 200, 100);
  // Magenta marks every pixel that PaintTo leaves untouched.
  target.Fill(0xFFFF00FF);
  // The dirty rectangle x 0..80 holds the left button (10..60) but not the right one (110..160).
  const RECT dirty = Rect(0, 0, 80, 100);
  window.paint.PaintTo(target.Dc(), Rect(0, 0, 200, 100), dirty);
  EXPECT_EQ(a->draws, 2);
  EXPECT_EQ(b->draws, 0);
  // Only the colour channels of copied pixels are compared. The untouched pixels below are
  // compared whole, alpha included.
  EXPECT_EQ(target.Pixel(30, 30) & 0xFFFFFF, 0x00FF00u) << "inside the update rectangle";
  // Pixel (79, 99) is the last one inside the dirty rectangle and lies outside the button, so it
  // shows the container's background.
  EXPECT_EQ(target.Pixel(79, 99) & 0xFFFFFF, 0xFAFAFAu) << "background inside it";
  EXPECT_EQ(target.Pixel(80, 30), 0xFFFF00FFu) << "outside it nothing is copied";
  EXPECT_EQ(target.Pixel(130, 30), 0xFFFF00FFu);
  DestroyWindow(hwnd);
}

// The system never clears the window between frames: the erase message is
// answered as handled, and the picture is drawn for it only once per size.
TEST_F(PaintPixelsTest, EraseIsHandledAndPaintsOncePerSize) {
  RecordingWindow window;
  HWND hwnd = Open(window, 200, 100);
  ASSERT_TRUE(hwnd);
  int paints = 0;
  // The overlay hook runs once per drawn picture, so counting its calls counts paints.
  window.paint.onPaintOverlay = [&paints](Gdiplus::Graphics&) { ++paints; };
  // Each change of size adds one paint and a repeated size adds none. Going back to 200x100 paints
  // again (4), so only the last size is remembered.
  struct Row {
    const char* name;
    int width, height;
    int paints;
  } rows[] = {{"first erase", 200, 100, 1}, {"same size", 200, 100, 1},
              {"wider", 300, 100, 2},       {"same again", 300, 100, 2},
              {"taller", 300, 120, 3},      {"back to the first size", 200, 100, 4}};
  for (const Row& row : rows) {
    SetWindowPos(hwnd, nullptr, 0, 0, row.width, row.height, SWP_NOMOVE | SWP_NOZORDER);
    HDC dc = GetDC(hwnd);
    // A non-zero return tells the system the background was erased.
    EXPECT_NE(SendMessageW(hwnd, WM_ERASEBKGND, reinterpret_cast<WPARAM>(dc), 0), 0) << row.name;
    ReleaseDC(hwnd, dc);
    EXPECT_EQ(paints, row.paints) << row.name;
  }
  DestroyWindow(hwnd);
}

}  // namespace
