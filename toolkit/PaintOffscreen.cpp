#include "PaintOffscreen.h"

#include "SanDC.h"

namespace {

// One BeginPaint/EndPaint pair: EndPaint runs however the drawing ends.
class PaintScope {
 public:
  explicit PaintScope(HWND hwnd) : hwnd_(hwnd), dc_(BeginPaint(hwnd, &ps_)) {}
  ~PaintScope() { EndPaint(hwnd_, &ps_); }
  PaintScope(const PaintScope&) = delete;
  PaintScope& operator=(const PaintScope&) = delete;
  [[nodiscard]] HDC Dc() const { return dc_; }

 private:
  HWND hwnd_;
  PAINTSTRUCT ps_ = {};
  HDC dc_;
};

}  // namespace

void PaintOffscreen(HWND hwnd, const std::function<void(HDC dc, const RECT& client)>& render,
                    const RECT* dirty) {
  PaintScope paint(hwnd);
  RECT client = {};
  GetClientRect(hwnd, &client);
  if (!paint.Dc()) return;
  CSanDC offscreen(paint.Dc(), client, dirty);
  render(offscreen.MemDC(), client);
}
