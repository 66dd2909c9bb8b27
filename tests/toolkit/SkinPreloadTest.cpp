/*
 * Tests CSkinPreload, which decodes the listed PNG ids ahead of time and hands each decoded
 * picture out to the first LoadPngImage or Take for that id only. Pictures handed out are compared
 * pixel by pixel with fresh decodes. The second test checks that a taken picture outlives the
 * preload and that loading falls back to decoding after it is gone. Both tests run inside their
 * own GDI+ session.
 */
#include <gtest/gtest.h>

#include "SkinImage.h"
#include "SkinPreload.h"
#include "ToolkitTestSupport.h"

using namespace toolkittest;

namespace {

// Every pixel of the two pictures, compared.
bool SamePixels(Gdiplus::Image* a, Gdiplus::Image* b) {
  // Null pictures or different sizes give false before any pixel is read.
  if (!a || !b || a->GetWidth() != b->GetWidth() || a->GetHeight() != b->GetHeight()) return false;
  for (UINT y = 0; y < a->GetHeight(); ++y) {
    for (UINT x = 0; x < a->GetWidth(); ++x) {
      const int px = static_cast<int>(x);
      const int py = static_cast<int>(y);
      if (ImagePixel(a, px, py) != ImagePixel(b, px, py)) return false;
    }
  }
  return true;
}

TEST(SkinPreloadTest, DecodesAheadAndHandsEachPictureOutOnce) {
  GdiplusScope gdiplus;
  // kMissing is listed but cannot be decoded, so Take returns nothing for it. kBlue below was
  // never listed and also returns nothing.
  CSkinPreload preload({kHalfAlpha, kGreen, kEdge, kMissing});

  // LoadPngImage takes the preloaded picture: the preload has none left after.
  ImagePtr loaded = LoadPngImage(kHalfAlpha);
  ASSERT_TRUE(loaded);
  EXPECT_FALSE(preload.Take(kHalfAlpha)) << "handed out once";
  ImagePtr again = LoadPngImage(kHalfAlpha);
  EXPECT_TRUE(SamePixels(loaded.get(), again.get())) << "decoded afresh after";

  struct Case {
    int id;
    bool preloaded;
  } cases[] = {{kGreen, true}, {kEdge, true}, {kMissing, false}, {kBlue, false}};
  for (const Case& c : cases) {
    ImagePtr taken = preload.Take(c.id);
    EXPECT_EQ(static_cast<bool>(taken), c.preloaded) << c.id;
    if (taken) {
      ImagePtr decoded = DecodePngImage(c.id);
      EXPECT_TRUE(SamePixels(taken.get(), decoded.get())) << c.id;
    }
    // Once an id has been asked for, every later Take of it returns null.
    EXPECT_FALSE(preload.Take(c.id)) << c.id;
  }
}

TEST(SkinPreloadTest, PicturesOutliveThePreloadAndLoadingGoesOnWithoutIt) {
  // The program's own GDI+ session outlives the preload's, as here.
  GdiplusScope gdiplus;
  ImagePtr kept;
  {
    // The preload lives only inside this block, while the picture taken from it is kept outside.
    CSkinPreload preload({kHalfAlpha});
    kept = LoadPngImage(kHalfAlpha);
  }
  ASSERT_TRUE(kept);
  // These values come from kHalfAlpha's halves: (0, 0) is opaque red and (60, 10) is blue at alpha
  // 128.
  EXPECT_EQ(ImagePixel(kept.get(), 0, 0), 0xFFFF0000u);
  EXPECT_EQ(ImagePixel(kept.get(), 60, 10), 0x800000FFu);
  ImagePtr later = LoadPngImage(kHalfAlpha);
  EXPECT_TRUE(SamePixels(kept.get(), later.get()));
}

}  // namespace
