/*
 * Tests the container's pointer handling: hover, clicks by press and release with mouse capture,
 * dragging by the caption band or rect, maximizing by double click in the band, the built-in close
 * and maximize buttons, right clicks, the hand cursor over links, replacing and removing elements,
 * and hooks that answer false. Most tests are tables whose rows each open a fresh RecordingWindow,
 * play messages synchronously with SendMessageW and compare the recorded clicks and hover with the
 * expected ones. The last test sends real input and pumps messages, because the system forms
 * double clicks only from real input.
 */
#include <gtest/gtest.h>

#include <vector>

#include "ToolkitTestSupport.h"

using namespace toolkittest;

namespace {

// One message, with client coordinates that Play packs into lParam with Point.
struct Step {
  UINT message;
  int x;
  int y;
};

constexpr UINT kMove = WM_MOUSEMOVE;
constexpr UINT kDown = WM_LBUTTONDOWN;
constexpr UINT kUp = WM_LBUTTONUP;

class MouseStateTest : public WindowTest {
 protected:
  // Buttons side by side in one row, each 50 by 30.
  void AddRow(RecordingWindow& w) {
    // Five 50-pixel buttons spaced 60 apart, on y 60-90: ids 1, 2, 150, 99 and 251 start at x 10,
    // 70, 130, 190 and 250.
    int left = 10;
    for (int id : {1, 2, 150, 99, 251}) {
      w.paint.AddButton(id, kRed, kGreen, kBlue, 0, Rect(left, 60, left + 50, 90));
      left += 60;
    }
  }

  static void Play(HWND hwnd, const std::vector<Step>& steps) {
    // SendMessageW returns only after the message is handled, so state can be checked right after
    // Play.
    for (const Step& s : steps) SendMessageW(hwnd, s.message, 0, Point(s.x, s.y));
  }

  // Whether the container asked the system to drag the window.
  static bool DragPosted(HWND hwnd) {
    // Removes every WM_NCLBUTTONDOWN waiting in the window's queue, so none is left for a later
    // row or dispatched as a real drag. It answers true if any of them carried HTCAPTION.
    MSG msg;
    bool posted = false;
    while (PeekMessageW(&msg, hwnd, WM_NCLBUTTONDOWN, WM_NCLBUTTONDOWN, PM_REMOVE)) {
      posted = posted || (msg.wParam == HTCAPTION);
    }
    return posted;
  }
};

TEST_F(MouseStateTest, SequencesGiveHoverAndClicks) {
  struct Row {
    const char* name;
    std::vector<Step> steps;
    std::vector<int> clicks;
    int hoverAfter;  // 0: none
  } rows[] = {
      {"hover", {{kMove, 30, 70}}, {}, 1},
      {"press and release on it clicks", {{kMove, 30, 70}, {kDown, 30, 70}, {kUp, 31, 71}}, {1}, 1},
      {"moving off and releasing elsewhere cancels",
       {{kMove, 30, 70}, {kDown, 30, 70}, {kMove, 200, 200}, {kUp, 200, 200}},
       {},
       0},
      {"moving off and back before release clicks",
       {{kMove, 30, 70}, {kDown, 30, 70}, {kMove, 200, 200}, {kMove, 35, 75}, {kUp, 35, 75}},
       {1},
       1},
      {"held button keeps hover over another button",
       {{kMove, 30, 70}, {kDown, 30, 70}, {kMove, 90, 70}},
       {},
       1},
      {"released over another button neither clicks",
       {{kMove, 30, 70}, {kDown, 30, 70}, {kMove, 90, 70}, {kUp, 90, 70}},
       {},
       0},
      {"hover moves between buttons", {{kMove, 30, 70}, {kMove, 90, 70}}, {}, 2},
      {"decoration 150 is never hovered",
       {{kMove, 150, 70}, {kDown, 150, 70}, {kUp, 150, 70}},
       {},
       0},
      {"99 is clickable", {{kMove, 210, 70}, {kDown, 210, 70}, {kUp, 210, 70}}, {99}, 99},
      {"251 is clickable", {{kMove, 270, 70}, {kDown, 270, 70}, {kUp, 270, 70}}, {251}, 251},
      {"press outside any button clicks nothing",
       {{kMove, 5, 200}, {kDown, 5, 200}, {kUp, 5, 200}},
       {},
       0},
  };
  for (const Row& row : rows) {
    // A fresh window per row, so no hover or press carries over between rows.
    RecordingWindow w;
    HWND hwnd = Open(w, 400, 300);
    ASSERT_TRUE(hwnd);
    AddRow(w);
    Play(hwnd, row.steps);
    EXPECT_EQ(w.clicks, row.clicks) << row.name;
    EXPECT_EQ(w.paint.hover ? w.paint.hover->id : 0, row.hoverAfter) << row.name;
    DestroyWindow(hwnd);
  }
}

TEST_F(MouseStateTest, CaptionPressStartsADragInTheBandOrTheRect) {
  struct Row {
    const char* name;
    RECT captionRect;
    bool captionDrag;
    int x, y;
    bool drags;
  } rows[] = {
      {"empty rect, y 40", {}, true, 300, 40, true},
      {"empty rect, y 41", {}, true, 300, 41, false},
      {"empty rect, on a button in the band", {}, true, 30, 20, false},
      {"captionDrag off", {}, false, 300, 10, false},
      {"inside a caption rect", {0, 100, 400, 200}, true, 300, 150, true},
      {"outside a caption rect", {0, 100, 400, 200}, true, 300, 10, false},
  };
  for (const Row& row : rows) {
    RecordingWindow w;
    HWND hwnd = Open(w, 400, 300);
    ASSERT_TRUE(hwnd);
    w.paint.AddButton(1, kRed, 0, 0, 0, Rect(10, 10, 60, 30));
    w.paint.captionRect = row.captionRect;
    w.paint.captionDrag = row.captionDrag;
    Play(hwnd, {{kMove, row.x, row.y}, {kDown, row.x, row.y}});
    EXPECT_EQ(DragPosted(hwnd), row.drags) << row.name;
    // The release ends the press so that the window is destroyed without one pending.
    Play(hwnd, {{kUp, row.x, row.y}});
    DestroyWindow(hwnd);
  }
}

TEST_F(MouseStateTest, DoubleClickInTheBandMaximizesAndRestores) {
  RecordingWindow w;
  HWND hwnd = Open(w, 400, 300);
  ASSERT_TRUE(hwnd);
  // Maximize and restore share one rect; the double click toggles the window and swaps which of
  // the two is visible.
  CImageButton* maximize =
      w.paint.AddButton(CImagePaint::kMaximizeId, kRed, 0, 0, 0, Rect(300, 0, 325, 25));
  CImageButton* restore =
      w.paint.AddButton(CImagePaint::kRestoreId, kRed, 0, 0, 0, Rect(300, 0, 325, 25));
  restore->visible = false;

  w.paint.captionDrag = false;
  SendMessageW(hwnd, WM_LBUTTONDBLCLK, 0, Point(200, 40));
  EXPECT_FALSE(IsZoomed(hwnd)) << "captionDrag off";

  w.paint.captionDrag = true;
  SendMessageW(hwnd, WM_LBUTTONDBLCLK, 0, Point(200, 41));
  EXPECT_FALSE(IsZoomed(hwnd)) << "below the band";
  SendMessageW(hwnd, WM_LBUTTONDBLCLK, 0, Point(200, 40));
  EXPECT_TRUE(IsZoomed(hwnd));
  EXPECT_FALSE(maximize->visible);
  EXPECT_TRUE(restore->visible);
  SendMessageW(hwnd, WM_LBUTTONDBLCLK, 0, Point(200, 40));
  EXPECT_FALSE(IsZoomed(hwnd));
  EXPECT_TRUE(maximize->visible);
  EXPECT_FALSE(restore->visible);
  DestroyWindow(hwnd);
}

TEST_F(MouseStateTest, BuiltInButtonsAndTheClickHook) {
  struct Row {
    const char* name;
    std::vector<int> ids;
    int clicked;
    bool hookAllows;
    bool disabled;
    bool alive;
    bool zoomed;
  } rows[] = {
      {"close destroys", {10}, 10, true, false, false, false},
      {"close vetoed by the hook", {10}, 10, false, false, true, false},
      {"disabled close does nothing", {10}, 10, true, true, true, false},
      {"maximize without restore does nothing", {30}, 30, true, false, true, false},
  };
  for (const Row& row : rows) {
    RecordingWindow w;
    HWND hwnd = Open(w, 400, 300);
    ASSERT_TRUE(hwnd);
    w.allowDefault = row.hookAllows;
    for (int id : row.ids) w.paint.AddButton(id, kRed, 0, 0, 0, Rect(100, 100, 150, 150));
    w.paint.FindButton(row.clicked)->disabled = row.disabled;
    Play(hwnd, {{kMove, 120, 120}, {kDown, 120, 120}, {kUp, 120, 120}});
    EXPECT_EQ(w.clicks, std::vector<int>{row.clicked}) << row.name;
    EXPECT_EQ(IsWindow(hwnd) != FALSE, row.alive) << row.name;
    if (row.alive) {
      EXPECT_EQ(IsZoomed(hwnd) != FALSE, row.zoomed) << row.name;
      EXPECT_FALSE(IsWindowVisible(hwnd)) << row.name;
      DestroyWindow(hwnd);
    }
  }
}

TEST_F(MouseStateTest, RightClickNeedsPressAndReleaseOnTheHoveredButton) {
  struct Row {
    const char* name;
    std::vector<Step> steps;
    std::vector<int> rightClicks;
  } rows[] = {
      {"right click", {{kMove, 30, 70}, {WM_RBUTTONDOWN, 30, 70}, {WM_RBUTTONUP, 30, 70}}, {1}},
      {"released elsewhere",
       {{kMove, 30, 70}, {WM_RBUTTONDOWN, 30, 70}, {WM_RBUTTONUP, 200, 200}},
       {}},
      {"no hover, no click", {{WM_RBUTTONDOWN, 30, 70}, {WM_RBUTTONUP, 30, 70}}, {}},
  };
  for (const Row& row : rows) {
    RecordingWindow w;
    HWND hwnd = Open(w, 400, 300);
    ASSERT_TRUE(hwnd);
    AddRow(w);
    Play(hwnd, row.steps);
    EXPECT_EQ(w.rightClicks, row.rightClicks) << row.name;
    EXPECT_TRUE(w.clicks.empty()) << row.name;
    // A right press must never leave the mouse captured.
    EXPECT_FALSE(w.paint.captured) << row.name;
    DestroyWindow(hwnd);
  }
}

TEST_F(MouseStateTest, LinksShowTheHandCursor) {
  RecordingWindow w;
  HWND hwnd = Open(w, 400, 300, 100, 100, WS_POPUP | WS_VISIBLE);
  ASSERT_TRUE(hwnd);
  // kind 2 makes the button a link.
  CImageButton* link = w.paint.AddButton(5, 0, 0, 0, 0, Rect(10, 10, 110, 30));
  link->kind = 2;
  w.paint.AddButton(6, kRed, 0, 0, 0, Rect(10, 50, 110, 70));
  struct Row {
    int x, y;
    bool hand;
  } rows[] = {{120, 120, true}, {120, 160, false}, {300, 250, false}};
  for (const Row& row : rows) {
    // The handler reads the real cursor position, so each row moves the cursor before sending
    // WM_SETCURSOR.
    SetCursorPos(row.x, row.y);
    SetCursor(nullptr);
    const LRESULT handled = SendMessageW(hwnd, WM_SETCURSOR, reinterpret_cast<WPARAM>(hwnd),
                                         MAKELPARAM(HTCLIENT, WM_MOUSEMOVE));
    // A non-zero result means the handler set the hand cursor itself.
    EXPECT_EQ(handled != 0, row.hand) << row.x << "," << row.y;
    EXPECT_EQ(GetCursor() == LoadCursorW(nullptr, IDC_HAND), row.hand) << row.x << "," << row.y;
  }
  link->visible = false;
  SetCursorPos(120, 120);
  EXPECT_EQ(SendMessageW(hwnd, WM_SETCURSOR, reinterpret_cast<WPARAM>(hwnd), 0), 0)
      << "hidden link";
  DestroyWindow(hwnd);
}

// A hook that ends the window must not leave the container touching freed elements.
TEST_F(MouseStateTest, AHookThatDestroysTheWindowEndsTheClick) {
  // Destroys the window from inside the click hook, while the release is still being handled.
  class Closing : public RecordingWindow {
   public:
    bool OnButtonClick(CImageButton*) override {
      DestroyWindow(GetHwnd());
      return true;
    }
  } w;
  HWND hwnd = Open(w, 400, 300);
  ASSERT_TRUE(hwnd);
  w.paint.AddButton(5, kRed, 0, 0, 0, Rect(100, 100, 150, 150));
  Play(hwnd, {{kMove, 120, 120}, {kDown, 120, 120}, {kUp, 120, 120}});
  EXPECT_FALSE(IsWindow(hwnd));
  // Destroying the window frees the buttons and clears the hover.
  EXPECT_TRUE(w.paint.buttons.empty());
  EXPECT_EQ(w.paint.hover, nullptr);
}

// An element added again under its id is the same element with the new
// looks, no text and the new bounds; a hovered button that goes takes the
// hover with it.
TEST_F(MouseStateTest, AddingAnIdAgainReplacesAndRemovingTheHoveredButtonClearsHover) {
  RecordingWindow w;
  HWND hwnd = Open(w, 400, 300);
  ASSERT_TRUE(hwnd);
  CImageButton* first = w.paint.AddButton(5, kRed, kGreen, 0, 0, Rect(10, 10, 60, 40));
  wcscpy_s(first->text, L"old");
  const auto* oldNormal = first->normalImage.get();
  // Adding the same id again returns the same object with the new looks and rect and with its text
  // cleared.
  CImageButton* again = w.paint.AddButton(5, kBlue, 0, 0, 0, Rect(100, 100, 150, 150));
  EXPECT_EQ(again, first);
  EXPECT_EQ(w.paint.buttons.size(), 1u);
  EXPECT_NE(again->normalImage.get(), oldNormal) << "the new normal look";
  EXPECT_STREQ(again->text, L"");
  EXPECT_EQ(again->rect.left, 100);
  EXPECT_EQ(again->rect.bottom, 150);

  Play(hwnd, {{kMove, 120, 120}});
  ASSERT_EQ(w.paint.hover, again);
  // Returns true because id 5 was found; removing the hovered button clears the hover.
  EXPECT_TRUE(w.paint.RemoveButton(5));
  EXPECT_EQ(w.paint.hover, nullptr);
  // The pointer moving on reaches no freed button.
  Play(hwnd, {{kMove, 125, 125}, {kDown, 125, 125}, {kUp, 125, 125}});
  EXPECT_TRUE(w.clicks.empty());
  DestroyWindow(hwnd);
}

// A hook that answers false stops the container there: the message counts
// as handled, and a press takes no mouse capture, left or right.
TEST_F(MouseStateTest, HooksThatAnswerFalseStopTheDefaultAction) {
  struct Row {
    const char* name;
    // A pointer to a member, so one table can try each of three hooks.
    CImagePaint::ButtonHook CImagePaint::*hook;
    UINT press;  // 0: the pointer only moves onto the button
    bool allow;
  } rows[] = {{"hover, allowed", &CImagePaint::onButtonHover, 0, true},
              {"hover, refused", &CImagePaint::onButtonHover, 0, false},
              {"left, allowed", &CImagePaint::onButtonDown, WM_LBUTTONDOWN, true},
              {"left, refused", &CImagePaint::onButtonDown, WM_LBUTTONDOWN, false},
              {"right, allowed", &CImagePaint::onButtonRightDown, WM_RBUTTONDOWN, true},
              {"right, refused", &CImagePaint::onButtonRightDown, WM_RBUTTONDOWN, false}};
  for (const Row& row : rows) {
    RecordingWindow w;
    HWND hwnd = Open(w, 400, 300);
    ASSERT_TRUE(hwnd);
    w.paint.AddButton(5, kRed, 0, 0, 0, Rect(100, 100, 150, 150));
    int asked = 0;
    w.paint.*row.hook = [&](CImageButton*) {
      ++asked;
      return row.allow;
    };
    const LRESULT moved = SendMessageW(hwnd, kMove, 0, Point(120, 120));
    // Rows without a press check the result of the move itself.
    const LRESULT last = row.press ? SendMessageW(hwnd, row.press, 0, Point(120, 120)) : moved;
    EXPECT_EQ(asked, 1) << row.name;
    // 1 means the message counted as handled because the hook stopped it; 0 means the default
    // action ran.
    EXPECT_EQ(last, row.allow ? 0 : 1) << row.name << ": handled only when stopped";
    EXPECT_EQ(w.paint.captured, row.press && row.allow) << row.name;
    EXPECT_EQ(GetCapture() == hwnd, row.press && row.allow) << row.name;
    // Releases any capture so that the next row starts without one.
    ReleaseCapture();
    DestroyWindow(hwnd);
  }
}

// Typed by the system, not posted: the second press of a double click only
// becomes WM_LBUTTONDBLCLK when the window class asks for it. The caption
// rectangle lies elsewhere, so the first press starts no drag, and the
// double click still counts in the band at the top.
TEST_F(MouseStateTest, ARealDoubleClickInTheBandTogglesMaximize) {
  RecordingWindow w;
  HWND hwnd = Open(w, 400, 300, 100, 100, WS_POPUP | WS_VISIBLE);
  ASSERT_TRUE(hwnd);
  w.paint.AddButton(CImagePaint::kMaximizeId, kRed, 0, 0, 0, Rect(300, 0, 325, 25));
  w.paint.AddButton(CImagePaint::kRestoreId, kRed, 0, 0, 0, Rect(300, 0, 325, 25))->visible = false;
  w.paint.captionDrag = true;
  w.paint.captionRect = Rect(0, 200, 400, 300);
  SetForegroundWindow(hwnd);
  const auto doubleClick = [] {
    // Without MOUSEEVENTF_MOVE these clicks have no position of their own and land where
    // SetCursorPos put the cursor.
    INPUT clicks[4] = {};
    const DWORD flags[4] = {MOUSEEVENTF_LEFTDOWN, MOUSEEVENTF_LEFTUP, MOUSEEVENTF_LEFTDOWN,
                            MOUSEEVENTF_LEFTUP};
    for (int i = 0; i < 4; ++i) {
      clicks[i].type = INPUT_MOUSE;
      clicks[i].mi.dwFlags = flags[i];
    }
    SendInput(4, clicks, sizeof(INPUT));
  };
  SetCursorPos(300, 120);
  // Pumps messages so the move is handled before the clicks arrive.
  testsupport::PumpFor(100);
  doubleClick();
  EXPECT_TRUE(testsupport::PumpUntil([&] { return IsZoomed(hwnd) != FALSE; }, 3000));
  // Maximized, the window's top-left is the screen's.
  SetCursorPos(200, 20);
  testsupport::PumpFor(100);
  doubleClick();
  EXPECT_TRUE(testsupport::PumpUntil([&] { return !IsZoomed(hwnd); }, 3000));
  DestroyWindow(hwnd);
}

}  // namespace
