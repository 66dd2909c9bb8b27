/*
 * Turns one navigation into an ordered, timed list of events, and keeps the remaining ones in a
 * queue that the browser pops as each delay elapses. PlanNavigation builds the list from the
 * matched page, or from none. Playback holds the list, and its cancel and stop methods remove
 * events while carrying their delays forward onto the next kept event.
 */
#include "Playback.h"

#include <climits>
#include <utility>

namespace {

PlannedEvent Event(EventKind kind, int delayMs, int frame, std::wstring url) {
  PlannedEvent e;
  e.kind = kind;
  e.delayMs = delayMs;
  e.frame = frame;
  e.url = std::move(url);
  return e;
}

// Delays of dropped events pile up; past the largest delay they all mean "never".
int AddDelays(int a, int b) { return a > INT_MAX - b ? INT_MAX : a + b; }

// Actions come from the page's script, not from a navigation itself.
bool IsAction(EventKind k) {
  return k == EventKind::NewWindow || k == EventKind::ScriptError || k == EventKind::Navigate;
}

}  // namespace

std::vector<PlannedEvent> PlanNavigation(const ScriptPage* page, const std::wstring& url) {
  std::vector<PlannedEvent> plan;
  plan.push_back(Event(EventKind::BeforeNavigate, 0, kTopLevel, url));
  int loadMs = page ? page->loadMs : 0;
  if (page && page->errorStatus) {
    // A failing page fires only BeforeNavigate and, after loadMs, NavigateError; no title, frames,
    // document or script follow.
    PlannedEvent e = Event(EventKind::NavigateError, loadMs, kTopLevel, url);
    e.status = *page->errorStatus;
    plan.push_back(std::move(e));
    return plan;
  }
  plan.push_back(Event(EventKind::NavigateComplete, loadMs, kTopLevel, url));
  plan.back().silent = page && page->silentNavigateComplete;
  // A page without a title shows its address, as the control does.
  plan.push_back(Event(EventKind::TitleChange, 0, kTopLevel,
                       page && !page->title.empty() ? page->title : url));
  if (page) {
    for (size_t i = 0; i < page->frames.size(); ++i) {
      int frame = static_cast<int>(i);
      for (EventKind k :
           {EventKind::BeforeNavigate, EventKind::NavigateComplete, EventKind::DocumentComplete})
        plan.push_back(Event(k, 0, frame, page->frames[i]));
    }
  }
  plan.push_back(Event(EventKind::DocumentComplete, 0, kTopLevel, url));
  plan.back().silent = page && page->silentDocumentComplete;
  if (page) {
    for (const ScriptAction& a : page->actions) {
      EventKind kind = a.kind == ActionKind::NewWindow     ? EventKind::NewWindow
                       : a.kind == ActionKind::ScriptError ? EventKind::ScriptError
                                                           : EventKind::Navigate;
      // Actions without a URL, such as script errors, carry the page's URL.
      PlannedEvent e = Event(kind, a.delayMs, kTopLevel, a.url.empty() ? url : a.url);
      e.action = a;
      plan.push_back(std::move(e));
    }
  }
  return plan;
}

void Playback::Start(std::vector<PlannedEvent> events) {
  pending_.assign(std::make_move_iterator(events.begin()), std::make_move_iterator(events.end()));
}

PlannedEvent Playback::Pop() {
  // Must not be called on an empty queue, since front() has nothing to return then.
  PlannedEvent e = std::move(pending_.front());
  pending_.pop_front();
  return e;
}

template <typename Pred>
void Playback::DropIf(Pred drop) {
  std::deque<PlannedEvent> kept;
  int carried = 0;
  for (PlannedEvent& e : pending_) {
    if (drop(e)) {
      carried = AddDelays(carried, e.delayMs);
      continue;
    }
    // Example: pending delays 0, 100, 50 with the middle one dropped leave 0 and 150, so the third
    // event still fires 150 ms after the first. Delays of dropped events at the end are lost.
    e.delayMs = AddDelays(e.delayMs, std::exchange(carried, 0));
    kept.push_back(std::move(e));
  }
  pending_ = std::move(kept);
}

void Playback::CancelNavigation(int frame) {
  if (frame == kTopLevel) {
    pending_.clear();
    return;
  }
  DropIf([frame](const PlannedEvent& e) { return e.frame == frame && !IsAction(e.kind); });
}

void Playback::StopScripts() {
  DropIf([](const PlannedEvent& e) { return IsAction(e.kind); });
}
