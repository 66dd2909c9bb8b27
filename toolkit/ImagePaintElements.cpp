/*
 * Adds, finds and removes the painter's buttons, statics and progress bars by id, and moves
 * buttons and statics when the client size changes. Adding with an id that is already present
 * reuses that element instead of making a second one. So ids stay unique as long as elements are
 * added only through these methods. Lookups and removal both act on the first element with a
 * matching id.
 */
#include <algorithm>

#include "ImagePaint.h"
#include "LayoutRules.h"
#include "SkinImage.h"

namespace {

template <typename T>
T* FindById(const std::vector<std::unique_ptr<T>>& list, int id) {
  auto it = std::find_if(list.begin(), list.end(), [id](const auto& e) { return e->id == id; });
  return it == list.end() ? nullptr : it->get();
}

template <typename T>
bool EraseById(std::vector<std::unique_ptr<T>>& list, int id) {
  auto it = std::find_if(list.begin(), list.end(), [id](const auto& e) { return e->id == id; });
  if (it == list.end()) return false;
  list.erase(it);
  return true;
}

Box ToBox(const RECT& r) { return {r.left, r.top, r.right, r.bottom}; }

}  // namespace

CImageButton* CImagePaint::AddButton(int id, int normalId, int hoverId, int pressedId, int fourthId,
                                     const RECT& rect) {
  // A reused button gets the new images and bounds and loses its caption; its other fields stay as
  // they were.
  if (CImageButton* existing = FindButton(id)) {
    existing->SetImages(normalId, hoverId, pressedId, fourthId);
    existing->text[0] = L'\0';
    existing->SetBounds(rect.left, rect.top, rect.right, rect.bottom);
    return existing;
  }
  auto button = std::make_unique<CImageButton>(hwnd, id, rect, L"");
  button->SetImages(normalId, hoverId, pressedId, fourthId);
  buttons.push_back(std::move(button));
  return buttons.back().get();
}

CImageButton* CImagePaint::FindButton(int id) const { return FindById(buttons, id); }

bool CImagePaint::RemoveButton(int id) {
  CImageButton* button = FindButton(id);
  if (!button) return false;
  // Cleared first so hover does not point at the erased button.
  if (hover == button) hover = nullptr;
  return EraseById(buttons, id);
}

CImageStatic* CImagePaint::AddStatic(int imageId, int id, bool edgeSafeStretch, const RECT& rect) {
  // A reused static keeps its other fields, but its rect, id, stretch flag and image are set
  // again, and the image is always reloaded.
  CImageStatic* target = FindStatic(id);
  if (!target) {
    statics.push_back(std::make_unique<CImageStatic>());
    target = statics.back().get();
  }
  target->rect = rect;
  target->id = id;
  target->edgeSafeStretch = edgeSafeStretch;
  target->image = LoadPngImage(imageId);
  return target;
}

CImageStatic* CImagePaint::FindStatic(int id) const { return FindById(statics, id); }

bool CImagePaint::RemoveStatic(int id) { return EraseById(statics, id); }

CImageProgressbar* CImagePaint::AddProgressbar(int id, const RECT& rect, int backgroundId,
                                               int fillId) {
  if (CImageProgressbar* existing = FindById(progressBars, id)) {
    existing->SetImages(backgroundId, fillId);
    existing->SetBounds(rect.left, rect.top, rect.right, rect.bottom);
    return existing;
  }
  progressBars.push_back(std::make_unique<CImageProgressbar>(hwnd, id, rect));
  progressBars.back()->SetImages(backgroundId, fillId);
  return progressBars.back().get();
}

bool CImagePaint::Owns(const CImageButton* button) const {
  return std::any_of(buttons.begin(), buttons.end(),
                     [button](const auto& b) { return b.get() == button; });
}

void CImagePaint::ToggleMaximize() {
  CImageButton* maximize = FindButton(kMaximizeId);
  CImageButton* restore = FindButton(kRestoreId);
  // Does nothing unless both caption buttons exist; their visibility is swapped before the window
  // changes state.
  if (!maximize || !restore) return;
  if (IsZoomed(hwnd)) {
    maximize->visible = true;
    restore->visible = false;
    ShowWindow(hwnd, SW_RESTORE);
  } else {
    restore->visible = true;
    maximize->visible = false;
    ShowWindow(hwnd, SW_SHOWMAXIMIZED);
  }
}

void CImagePaint::LayoutElements(const RECT& client) {
  const int width = client.right - client.left;
  const int height = client.bottom - client.top;
  for (auto& b : buttons) {
    const Box r = AnchorButton(ToBox(b->rect), b->anchorRight, b->anchorBottom, width, height);
    // A button's bounds are set only when anchoring moved it, while statics are assigned in every
    // case.
    if (!(r == ToBox(b->rect))) b->SetBounds(r.left, r.top, r.right, r.bottom);
  }
  for (auto& s : statics) {
    const Box r = AnchorStatic(ToBox(s->rect), s->anchorRight, s->anchorBottom, s->fixedLeft,
                               s->fixedTop, width, height);
    s->rect = {r.left, r.top, r.right, r.bottom};
  }
  // The whole client is redrawn after every layout.
  Redraw(client);
}
