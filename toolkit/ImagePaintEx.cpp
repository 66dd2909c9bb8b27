/*
 * Keeps a list of owned rows stacked from the top, each as tall as its own height, and draws, lays
 * out and hit-tests them all in that same order. Hidden rows take no space. Painting goes through
 * PaintOffscreen into RenderTo, which fills the background and then draws each visible row that
 * lies inside the parent's client area. Mouse messages update mouseX and mouseY and move the hover
 * and selected pointers, which point into items and are cleared whenever the rows go. Click hooks
 * are called from the button release. The brushes that are not already set are made on
 * WM_NCCREATE, and everything is released on WM_DESTROY.
 */
#include "ImagePaintEx.h"

#include <windowsx.h>

#include <algorithm>

#include "DrawingStyle.h"
#include "ListRules.h"
#include "PaintOffscreen.h"

namespace {

// The brush is made only if none exists yet and the colour's alpha byte (the top 8 bits) is
// nonzero. For example, 0x00FFFFFF makes no brush and 0x80FFFFFF makes one.
void MakeBrushIfVisible(SolidBrushPtr& brush, Gdiplus::ARGB color) {
  if (!brush && (color >> 24) != 0) brush.reset(new Gdiplus::SolidBrush(Gdiplus::Color(color)));
}

}  // namespace

CImagePaintEx::~CImagePaintEx() { Clear(); }

// An id that is already present returns its existing row, so no id is ever added twice. A new row
// gets the current itemHeight, and every row is laid out again.
CImageItem* CImagePaintEx::AddItem(int id) {
  for (auto& item : items) {
    if (item->id == id) return item.get();
  }
  items.push_back(std::make_unique<CImageItem>(this, id, itemHeight));
  // The pointer stays valid after later push_backs, because the vector holds unique_ptrs and the
  // rows themselves never move.
  CImageItem* added = items.back().get();
  LayoutItems(nullptr);
  return added;
}

void CImagePaintEx::RemoveAllItems() {
  items.clear();
  LayoutItems(nullptr);
  hover = nullptr;
  selected = nullptr;
}

// The top is the sum of the heights of the visible rows before the match, and a hidden match is
// still returned. For example, two visible rows of height 24 give the second row {0, 24, width,
// 48}. An unknown id gives a zero-height rectangle at the top.
RECT CImagePaintEx::GetItemRect(int id) const {
  RECT client = {};
  if (hwnd) GetClientRect(hwnd, &client);
  int y = 0;
  for (const auto& item : items) {
    if (item->id == id) return {0, y, client.right, y + item->height};
    if (item->visible) y += item->height;
  }
  return {0, 0, client.right, 0};
}

int CImagePaintEx::VisibleHeight() const {
  int height = 0;
  for (const auto& item : items) height += item->visible ? item->height : 0;
  return height;
}

// The row's top is mapped into the parent's client coordinates, and RowOnScreen judges it against
// the parent's client bottom. Without a window or a parent, every row counts as on screen.
bool CImagePaintEx::IsRowOnScreen(int top, int height) const {
  HWND parent = hwnd ? GetParent(hwnd) : nullptr;
  if (!parent) return true;
  POINT p = {0, top};
  MapWindowPoints(hwnd, parent, &p, 1);
  RECT parentClient = {};
  GetClientRect(parent, &parentClient);
  return RowOnScreen(p.y, height, parentClient.bottom);
}

// When given is null, the current client rectangle is used; with no window the area stays empty
// and rows get width 0. Hidden rows keep their old rectangle. SetBounds runs only for rows whose
// rectangle actually changed.
void CImagePaintEx::LayoutItems(const RECT* given) {
  RECT area = {};
  if (given) {
    area = *given;
  } else if (hwnd) {
    GetClientRect(hwnd, &area);
  }
  int y = 0;
  for (auto& item : items) {
    if (!item->visible) continue;
    const RECT r = {0, y, area.right, y + item->height};
    if (!EqualRect(&r, &item->rect)) {
      item->rect = r;
      item->SetBounds(r.left, r.top, r.right, r.bottom);
    }
    y += item->height;
  }
}

// Unlike the WM_NCCREATE path, this always replaces the brush, even for a colour with zero alpha.
void CImagePaintEx::SetBackgroundColor(Gdiplus::ARGB color) {
  backgroundColor = color;
  backgroundBrush.reset(new Gdiplus::SolidBrush(Gdiplus::Color(color)));
  fillBackground = true;
}

void CImagePaintEx::SetHoverColor(Gdiplus::ARGB color) {
  hoverColor = color;
  hoverBrush.reset(new Gdiplus::SolidBrush(Gdiplus::Color(color)));
}

void CImagePaintEx::AttachWindow(HWND window) {
  tracking = false;
  mouseX = -1;
  mouseY = -1;
  hwnd = window;
}

// This runs from the destructor and from WM_DESTROY, and leaves the object detached from any
// window.
void CImagePaintEx::Clear() {
  RemoveAllItems();
  backgroundBrush.reset();
  hoverBrush.reset();
  selectedBrush.reset();
  mouseX = -1;
  mouseY = 0;
  hover = nullptr;
  selected = nullptr;
  tracking = false;
  hwnd = nullptr;
}

// The background fill starts one pixel up and left of the client rectangle. For example, a client
// of {0, 0, 200, 100} fills 201 by 101 pixels from (-1, -1). Rows that are off screen are skipped,
// but y still advances past them, so every row keeps its layout position.
void CImagePaintEx::RenderTo(HDC dc, const RECT& client) {
  SetBkMode(dc, TRANSPARENT);
  Gdiplus::Graphics graphics(dc);
  graphics.SetSmoothingMode(kSmoothing);
  if (fillBackground && backgroundBrush) {
    graphics.FillRectangle(backgroundBrush.get(), static_cast<INT>(client.left - 1),
                           static_cast<INT>(client.top - 1),
                           static_cast<INT>(client.right - client.left + 1),
                           static_cast<INT>(client.bottom - client.top + 1));
  }
  int y = 0;
  for (auto& item : items) {
    if (!item->visible) continue;
    if (IsRowOnScreen(y, item->height)) item->Draw(graphics, 0, y, client.right, y + item->height);
    y += item->height;
  }
}

void CImagePaintEx::Paint() {
  if (!hwnd) return;
  RECT dirty = {};
  // Nothing is drawn when there is no update region. FALSE asks for no erase here.
  if (!GetUpdateRect(hwnd, &dirty, FALSE)) return;
  PaintOffscreen(hwnd, [this](HDC dc, const RECT& client) { RenderTo(dc, client); });
}

void CImagePaintEx::Redraw(const RECT& rect) {
  // TRUE requests an erase, so a WM_ERASEBKGND follows the invalidation.
  if (hwnd) InvalidateRect(hwnd, &rect, TRUE);
}

// Hit-tests visible rows in the same top-down order as the layout. A row outside the parent's
// client area can never be hit.
CImageItem* CImagePaintEx::RowAt(int x, int y) const {
  RECT client = {};
  if (hwnd) GetClientRect(hwnd, &client);
  int top = 0;
  for (const auto& item : items) {
    if (!item->visible) continue;
    const RECT r = {0, top, client.right, top + item->height};
    if (IsRowOnScreen(top, item->height) && PtInRect(&r, POINT{x, y})) return item.get();
    top += item->height;
  }
  return nullptr;
}

// Every message except WM_ERASEBKGND returns false, so the caller's default handling still runs.
bool CImagePaintEx::HandleMessage(UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
    case WM_NCCREATE:
      MakeBrushIfVisible(backgroundBrush, backgroundColor);
      MakeBrushIfVisible(hoverBrush, hoverColor);
      MakeBrushIfVisible(selectedBrush, selectedColor);
      return false;
    case WM_DESTROY:
      Clear();
      return false;
    case WM_SIZE: {
      // The new client width and height come from lParam. onResize may change r before the rows
      // are laid out to it.
      RECT r = {0, 0, GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)};
      if (onResize) onResize(&r);
      LayoutItems(&r);
      return false;
    }
    case WM_PAINT:
      Paint();
      return false;
    // Returning true keeps the system from erasing. The direct paint happens only on the first
    // erase after each change of client size.
    case WM_ERASEBKGND: {
      RECT client = {};
      if (hwnd) GetClientRect(hwnd, &client);
      if (!EqualRect(&client, &eraseRect)) {
        Paint();
        eraseRect = client;
      }
      return true;
    }
    case WM_SHOWWINDOW:
      // Hiding the window (wParam zero) clears each row's hover and selected flags and its
      // hoverPart.
      if (!wParam) {
        mouseX = -1;
        mouseY = 0;
        for (auto& item : items) {
          item->hovered = false;
          item->selected = false;
          item->hoverPart = nullptr;
        }
      }
      return false;
    case WM_MOUSEMOVE:
      mouseX = GET_X_LPARAM(lParam);
      mouseY = GET_Y_LPARAM(lParam);
      OnMouseMove();
      return false;
    case WM_LBUTTONUP:
      mouseX = GET_X_LPARAM(lParam);
      mouseY = GET_Y_LPARAM(lParam);
      OnLeftUp();
      return false;
    case WM_MOUSELEAVE:
      OnMouseLeave();
      return false;
    default:
      return false;
  }
}

void CImagePaintEx::OnMouseMove() {
  // Leave tracking is armed once, and OnMouseLeave clears tracking so that the next move arms it
  // again.
  if (!tracking) {
    TRACKMOUSEEVENT track = {sizeof(track), TME_HOVER | TME_LEAVE, hwnd, 10};
    TrackMouseEvent(&track);
    tracking = true;
  }
  // While the hovered row is on screen, a move either leaves it (redraw and drop hover) or stays
  // inside it (redraw only when TrackMouse reports a change). Either way the method returns, so a
  // newly entered row is picked up on the next move.
  if (hover) {
    const RECT r = GetItemRect(hover->id);
    if (IsRowOnScreen(r.top, r.bottom - r.top)) {
      if (!PtInRect(&r, POINT{mouseX, mouseY})) {
        Redraw(r);
        hover->hovered = false;
        hover->hoverPart = nullptr;
        hover->ResetHover();
        hover = nullptr;
      } else if (hover->TrackMouse(mouseX, mouseY)) {
        Redraw(r);
      }
      return;
    }
  }
  CImageItem* row = RowAt(mouseX, mouseY);
  // A move over no row, or over the row that is already hovered, changes nothing.
  if (!row || row == hover) return;
  hover = row;
  row->hovered = true;
  (void)row->TrackMouse(mouseX, mouseY);
  Redraw(GetItemRect(row->id));
  row->OnHoverEnter();
}

void CImagePaintEx::OnLeftUp() {
  // A first click on a row selects it, fires onItemClick and redraws the whole client area. A
  // later click on the selected row is a double click only when onItemDoubleClick is bound and the
  // gap from the recorded click is at most kDoubleClickMs. For example, clicks at 1000 and 1300 ms
  // give 300, which is a double click. DWORD subtraction keeps the gap right across a tick wrap.
  if (hwnd) SetFocus(hwnd);
  CImageItem* row = RowAt(mouseX, mouseY);
  if (!row) return;
  const DWORD now = GetTickCount();
  (void)row->TrackMouse(mouseX, mouseY);
  const bool wasSelected = row == selected;
  row->SetSelected(true);
  if (!wasSelected) {
    selected = row;
    if (onItemClick) onItemClick(row);
    RECT client = {};
    if (hwnd) GetClientRect(hwnd, &client);
    Redraw(client);
  } else if (now - lastClickTime > kDoubleClickMs || !onItemDoubleClick) {
    if (onItemClick) onItemClick(row);
  } else {
    onItemDoubleClick(row);
  }
  // Clicks are timed only for a bound double-click hook, so a quick second
  // click on a menu row stays an ordinary click.
  if (onItemDoubleClick) lastClickTime = now;
}

void CImagePaintEx::OnMouseLeave() {
  // TrackMouse(0, 0) runs before the hover flags are cleared. The redraw happens only if the row
  // is still on screen.
  mouseX = -1;
  mouseY = 0;
  tracking = false;
  if (!hover) return;
  (void)hover->TrackMouse(0, 0);
  hover->hovered = false;
  hover->hoverPart = nullptr;
  const RECT r = GetItemRect(hover->id);
  if (IsRowOnScreen(r.top, r.bottom - r.top)) Redraw(r);
  hover = nullptr;
}
