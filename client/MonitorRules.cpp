/*
 * Picks the monitor a window belongs to from a list of monitor rectangles and gives the area a
 * frame there fills. Areas and squared distances are kept in 64 bits.
 */
#include "MonitorRules.h"

#include <algorithm>
#include <cstdint>

namespace {

std::int64_t Overlap(const ScreenBox& a, const ScreenBox& b) {
  const std::int64_t w = std::min(a.right, b.right) - std::max(a.left, b.left);
  const std::int64_t h = std::min(a.bottom, b.bottom) - std::max(a.top, b.top);
  return w > 0 && h > 0 ? w * h : 0;
}

// Squared distance between the nearest points of the two boxes.
std::int64_t Distance(const ScreenBox& a, const ScreenBox& b) {
  // Gaps count from the last pixel inside a box: a.right 100 and b.left 110 give dx 11, the step
  // from pixel 99 to pixel 110; overlapping spans give 0.
  const std::int64_t dx = std::max<std::int64_t>(
      {0, std::int64_t{b.left} - a.right + 1, std::int64_t{a.left} - b.right + 1});
  const std::int64_t dy = std::max<std::int64_t>(
      {0, std::int64_t{b.top} - a.bottom + 1, std::int64_t{a.top} - b.bottom + 1});
  return dx * dx + dy * dy;
}

}  // namespace

int MonitorOfWindow(const std::vector<MonitorAreas>& monitors, const ScreenBox& window) {
  int best = -1;
  std::int64_t bestOverlap = 0;
  for (std::size_t i = 0; i < monitors.size(); ++i) {
    const std::int64_t overlap = Overlap(monitors[i].monitor, window);
    // Strict greater keeps the first of equal overlaps, and a zero overlap never selects, so a
    // window off every monitor falls through to the distance pass.
    if (overlap > bestOverlap) {
      bestOverlap = overlap;
      best = static_cast<int>(i);
    }
  }
  if (best >= 0) return best;
  std::int64_t bestDistance = 0;
  for (std::size_t i = 0; i < monitors.size(); ++i) {
    const std::int64_t distance = Distance(monitors[i].monitor, window);
    // best < 0 takes the first monitor, then strict less keeps the first of equals; with no
    // monitors best stays -1.
    if (best < 0 || distance < bestDistance) {
      bestDistance = distance;
      best = static_cast<int>(i);
    }
  }
  return best;
}

ScreenBox FrameFillArea(const std::vector<MonitorAreas>& monitors, const ScreenBox& window,
                        bool fullScreen) {
  const int at = MonitorOfWindow(monitors, window);
  if (at < 0) return {};
  const MonitorAreas& m = monitors[static_cast<std::size_t>(at)];
  return fullScreen ? m.monitor : m.work;
}
