#pragma once
#include <vector>

// Screen rectangles in virtual-screen coordinates (a monitor left of or
// above the primary one has negative coordinates); right and bottom are
// exclusive, as RECT's.
struct ScreenBox {
  int left = 0;
  int top = 0;
  int right = 0;
  int bottom = 0;
  bool operator==(const ScreenBox& o) const {
    return left == o.left && top == o.top && right == o.right && bottom == o.bottom;
  }
};

struct MonitorAreas {
  ScreenBox monitor;  // the whole monitor
  ScreenBox work;     // without the taskbar and other docked bars
};

// The monitor a window belongs to, as the system chooses it: the one its
// rectangle overlaps most (the first of equals), else the nearest one.
// -1 when there is no monitor.
[[nodiscard]] int MonitorOfWindow(const std::vector<MonitorAreas>& monitors,
                                  const ScreenBox& window);

// What a game frame at window fills: its own monitor's work area when
// maximized, the whole of that monitor in full screen. An empty box when
// there is no monitor.
[[nodiscard]] ScreenBox FrameFillArea(const std::vector<MonitorAreas>& monitors,
                                      const ScreenBox& window, bool fullScreen);
