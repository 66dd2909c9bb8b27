// The shared helpers the other tests lean on: a wrong path, a picture read
// upside down or a window search that finds the wrong window would make them
// pass or fail for the wrong reason.
#include <windows.h>

#include <gtest/gtest.h>

#include <fstream>
#include <string>

#include "GdiplusOwners.h"
#include "Win32Owners.h"
#include "GdiplusSession.h"
#include "PngEncoder.h"
#include "ProcessWindows.h"
#include "ScreenPixels.h"
#include "WinePaths.h"

namespace {

// Absolute host paths are expected on drive Z with backslashes, while relative paths and paths
// already on a drive come back unchanged. Only the absolute ones are checked for the round trip.
TEST(WinePathsTest, HostPathsLandOnDriveZAndBack) {
  struct Case {
    const char* host;
    const char* drive;
  };
  const Case cases[] = {
      {"/tmp/a b/c.log", "Z:\\tmp\\a b\\c.log"},
      {"/", "Z:\\"},
      {"relative/name", "relative/name"},
      {"C:\\kept", "C:\\kept"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(testsupport::DrivePath(std::string(c.host)), c.drive) << c.host;
    if (c.host[0] == '/') {
      EXPECT_EQ(testsupport::HostPath(c.drive), c.host) << c.drive;
    }
  }
  // HostPath also accepts a lowercase drive letter with forward slashes.
  EXPECT_EQ(testsupport::HostPath("z:/tmp/x"), "/tmp/x");

  // EnvPath should give the same drive path whether the variable holds a drive path or a host
  // path, and an empty string once the variable is unset.
  SetEnvironmentVariableW(L"VD_SUPPORT_PATH", L"Z:/srv/game/build");
  EXPECT_EQ(testsupport::EnvPath(L"VD_SUPPORT_PATH"), L"Z:\\srv\\game\\build");
  SetEnvironmentVariableW(L"VD_SUPPORT_PATH", L"/srv/game/build");
  EXPECT_EQ(testsupport::EnvPath(L"VD_SUPPORT_PATH"), L"Z:\\srv\\game\\build");
  SetEnvironmentVariableW(L"VD_SUPPORT_PATH", nullptr);
  EXPECT_EQ(testsupport::EnvPath(L"VD_SUPPORT_PATH"), L"");
}

// A window painted in three horizontal bands: red on top, green, blue below,
// and a white pixel at its top left.
LRESULT CALLBACK BandsProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
  if (message != WM_PAINT && message != WM_PRINTCLIENT)
    return DefWindowProcW(hwnd, message, wParam, lParam);
  PAINTSTRUCT ps = {};
  // For WM_PRINTCLIENT the target DC arrives in wParam, so the same drawing serves both the screen
  // and PrintClient.
  HDC dc = message == WM_PAINT ? BeginPaint(hwnd, &ps) : reinterpret_cast<HDC>(wParam);
  RECT r = {};
  GetClientRect(hwnd, &r);
  const COLORREF bands[] = {RGB(255, 0, 0), RGB(0, 255, 0), RGB(0, 0, 255)};
  for (int i = 0; i < 3; ++i) {
    // For a 30-pixel-high client area the bands cover rows 0 to 9, 10 to 19 and 20 to 29.
    const RECT band = {0, r.bottom * i / 3, r.right, r.bottom * (i + 1) / 3};
    UniqueBrush brush(CreateSolidBrush(bands[i]));
    FillRect(dc, &band, brush.Get());
  }
  // The white pixel marks the top left corner, so a picture read bottom row first would not have
  // it at At(0, 0).
  SetPixel(dc, 0, 0, RGB(255, 255, 255));
  if (message == WM_PAINT) EndPaint(hwnd, &ps);
  return 0;
}

class BandsWindow : public ::testing::Test {
 protected:
  void SetUp() override {
    WNDCLASSW wc = {};
    wc.lpfnWndProc = &BandsProc;
    wc.hInstance = GetModuleHandleW(nullptr);
    wc.lpszClassName = L"SupportBands";
    RegisterClassW(&wc);
    // A topmost borderless popup is not covered on the screen, and its window rectangle equals its
    // client area. So CaptureWindow and PrintClient should both give the same 60 by 30 picture.
    window_ = CreateWindowExW(WS_EX_TOPMOST, L"SupportBands", L"bands", WS_POPUP, 40, 40, 60, 30,
                              nullptr, nullptr, GetModuleHandleW(nullptr), nullptr);
    ASSERT_NE(window_, nullptr);
  }
  void TearDown() override { DestroyWindow(window_); }

  HWND window_ = nullptr;
};

TEST_F(BandsWindow, PixelsAreReadTopRowFirstWhereverTheyComeFrom) {
  ShowWindow(window_, SW_SHOWNOACTIVATE);
  UpdateWindow(window_);
  struct Case {
    const char* source;
    testsupport::Pixels pixels;
  };
  const Case cases[] = {
      {"screen", testsupport::CaptureWindow(window_)},
      {"printed client", testsupport::PrintClient(window_)},
  };
  for (const Case& c : cases) {
    ASSERT_EQ(c.pixels.width, 60) << c.source;
    ASSERT_EQ(c.pixels.height, 30) << c.source;
    EXPECT_EQ(c.pixels.At(0, 0), 0xFFFFFFu) << c.source;
    // RGB(255, 0, 0) reads back as 0xFF0000 because a 32-bit DIB stores blue in the lowest byte,
    // which is the 0x00RRGGBB order Pixels uses.
    EXPECT_EQ(c.pixels.At(30, 5), 0xFF0000u) << c.source;
    EXPECT_EQ(c.pixels.At(30, 15), 0x00FF00u) << c.source;
    EXPECT_EQ(c.pixels.At(59, 29), 0x0000FFu) << c.source;
    // Only the single white pixel counts, since each saturated band has at least one channel at 0.
    EXPECT_EQ(testsupport::CountNearWhite(c.pixels), 1) << c.source;
  }
  EXPECT_EQ(cases[0].pixels, cases[1].pixels);
  testsupport::Pixels moved = cases[0].pixels;
  // Flipping the low bit of pixel 5 (top row, x = 5) must make the two pictures compare unequal.
  moved.rgb[5] ^= 1;
  EXPECT_NE(moved, cases[0].pixels);
  EXPECT_TRUE(testsupport::Near(0x102030u, 0x0F2231u, 2));
  // Blue differs by 3 here, which is more than the tolerance of 2.
  EXPECT_FALSE(testsupport::Near(0x102030u, 0x102033u, 2));
}

TEST_F(BandsWindow, WindowSearchesMatchClassTitleAndVisibility) {
  const DWORD self = GetCurrentProcessId();
  struct Case {
    testsupport::WindowQuery query;
    bool shown;
    std::size_t found;
  };
  // The window is shown or hidden before each query. A hidden window is found only without
  // visibleOnly, and class and title must match in full.
  const Case cases[] = {
      {{L"SupportBands", nullptr, false}, false, 1}, {{L"SupportBands", nullptr, true}, false, 0},
      {{L"SupportBands", nullptr, true}, true, 1},   {{L"SupportBands", L"bands", true}, true, 1},
      {{L"SupportBands", L"band", false}, true, 0},  {{L"SupportBand", nullptr, false}, true, 0},
  };
  for (const Case& c : cases) {
    ShowWindow(window_, c.shown ? SW_SHOWNOACTIVATE : SW_HIDE);
    const std::vector<HWND> found = testsupport::ProcessWindows(self, c.query);
    EXPECT_EQ(found.size(), c.found) << (c.query.title ? "titled" : "any title") << c.shown;
    if (!found.empty()) {
      EXPECT_EQ(found.front(), window_);
    }
  }
  EXPECT_EQ(testsupport::FindProcessWindow(self, L"SupportBands"), window_);
  // A process id other than this one's must find nothing.
  EXPECT_EQ(testsupport::FindProcessWindow(self + 4, L"SupportBands"), nullptr);
}

TEST(PngEncoderTest, PicturesSavedThroughItArePng) {
  const std::wstring path = testsupport::TestOutputDir() + L"\\support_encoder.png";
  {
    const testsupport::GdiplusSession gdiplus;
    ASSERT_TRUE(gdiplus.Started());
    CLSID png = {};
    ASSERT_TRUE(testsupport::FindPngEncoder(&png));
    Gdiplus::Bitmap picture(2, 2, PixelFormat32bppARGB);
    EXPECT_EQ(picture.Save(path.c_str(), &png, nullptr), Gdiplus::Ok);
  }
  std::ifstream in(path.c_str(), std::ios::binary);
  std::string signature(8, '\0');
  in.read(signature.data(), 8);
  // A PNG file starts with this fixed eight-byte signature.
  EXPECT_EQ(signature, std::string("\x89PNG\r\n\x1a\n", 8));
}

}  // namespace
