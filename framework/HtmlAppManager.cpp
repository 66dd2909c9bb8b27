/*
 * The browser thread's application publishes itself in a global when it is constructed. Other
 * threads queue commands through PostCommand, and each command is announced by one thread message;
 * PreTranslateMessage pops and runs one command per message. InitInstance spans the whole life of
 * the thread: it makes the queue, announces early commands, signals ready, pumps messages, then
 * runs the end actions and destroys the thread's windows. Commands that need a browser wait in
 * parked_ until a create command for their control settles, and controls whose create made no
 * browser are remembered so that their later commands are dropped.
 */
#include "HtmlAppManager.h"

#include <algorithm>
#include <atomic>

#include "HtmlCommandTarget.h"
#include "WindowCtrl.h"

namespace {
std::atomic<CHtmlAppManager*> g_htmlApp{nullptr};
}

CHtmlAppManager* HtmlApp() { return g_htmlApp.load(); }

CHtmlAppManager::CHtmlAppManager() : ready_(CreateEventW(nullptr, TRUE, FALSE, nullptr)) {
  g_htmlApp.store(this);
}

// The global is cleared only while it still points at this object, so a newer object's publication
// survives.
CHtmlAppManager::~CHtmlAppManager() {
  CHtmlAppManager* self = this;
  g_htmlApp.compare_exchange_strong(self, nullptr);
}

bool CHtmlAppManager::InitInstance() {
  // Make the thread's message queue before anyone can post to it.
  MSG msg;
  PeekMessageW(&msg, nullptr, WM_USER, WM_USER, PM_NOREMOVE);
  // One announcement for each command pushed before the thread was ready. For example, three
  // queued commands give three messages, and each message runs one command.
  for (std::size_t waiting = queue_.MarkReady(); waiting > 0; --waiting) Announce();
  SetEvent(ready_.Get());
  RunMessageLoop();
  for (auto& action : atLoopEnd_) action();
  atLoopEnd_.clear();
  // Windows of this thread outlive it otherwise, and their objects, owned on
  // other threads, would keep handles to them; destroying them here unbinds them.
  for (HWND hwnd : WindowHandles()) DestroyWindow(hwnd);
  // False stops Run from starting a second loop, because the loop has already run and ended here.
  return false;
}

int CHtmlAppManager::PreTranslateMessage(MSG* msg) {
  // Any other message returns 0 so that it continues down the pre-translation chain.
  if (msg->message != kHtmlCommandMessage) return 0;
  ExecuteOneCommand();
  return 1;
}

void CHtmlAppManager::Announce() { PostThreadMessageW(ThreadId(), kHtmlCommandMessage, 0, 0); }

BOOL CHtmlAppManager::PostCommand(const HtmlCommand& command) {
  // Push returned false, so MarkReady will count this command and announce it from InitInstance.
  if (!queue_.Push(command)) return TRUE;  // announced when the thread is ready
  return PostThreadMessageW(ThreadId(), kHtmlCommandMessage, 0, 0);
}

void CHtmlAppManager::AtLoopEnd(std::function<void()> action) {
  atLoopEnd_.push_back(std::move(action));
}

void CHtmlAppManager::ExecuteOneCommand() {
  std::optional<HtmlCommand> next = queue_.PopFront();
  // An empty queue or a zero kind does nothing, though the message is still consumed.
  if (!next || next->kind == 0) return;
  const HtmlCommand& c = *next;
  // The control field carries the command target's address.
  auto* target = reinterpret_cast<CHtmlCommandTarget*>(c.control);
  if (!target) return;
  switch (c.kind) {
    case kHtmlCreate: {
      CWindowCtrl& window = target->ControlWindow();
      // An existing window is not created again, but the creation is still settled so that parked
      // commands run.
      if (!IsWindow(window.GetHwnd())) {
        window.Create(0, nullptr, L"", WS_CHILD | WS_VISIBLE, static_cast<int>(c.x),
                      static_cast<int>(c.y), static_cast<int>(c.argA), static_cast<int>(c.argB),
                      reinterpret_cast<HWND>(c.window));
      }
      // Runs after Create has returned, so HasBrowser reflects the result of creation.
      SettleCreation(target);
      break;
    }
    case kHtmlNavigate:
    case kHtmlSetSilent:
      RunWithBrowser(c);
      break;
    case kHtmlRefresh:
      if (target->HasBrowser()) target->RefreshNow();
      break;
    default:
      break;
  }
}

void CHtmlAppManager::RunWithBrowser(const HtmlCommand& command) {
  auto* target = reinterpret_cast<CHtmlCommandTarget*>(command.control);
  if (target->HasBrowser()) {
    RunNow(command);
    return;
  }
  // Commands for a control whose create failed are dropped rather than parked.
  const bool failed = std::find(failedControls_.begin(), failedControls_.end(), command.control) !=
                      failedControls_.end();
  // Re-posting instead would spin this thread for as long as no browser comes.
  if (!failed) parked_.push_back(command);
}

void CHtmlAppManager::RunNow(const HtmlCommand& command) {
  auto* target = reinterpret_cast<CHtmlCommandTarget*>(command.control);
  if (command.kind == kHtmlNavigate) {
    target->NavigateNow(command.url, static_cast<std::uint32_t>(command.argB));
  } else if (command.kind == kHtmlSetSilent) {
    target->SetSilentNow(command.argA != 0);
  }
}

void CHtmlAppManager::SettleCreation(CHtmlCommandTarget* target) {
  const auto control = reinterpret_cast<std::uintptr_t>(target);
  const bool made = target->HasBrowser();
  // A control with no browser is listed once. A later create that does make a browser removes it
  // again.
  if (!made &&
      std::find(failedControls_.begin(), failedControls_.end(), control) == failedControls_.end()) {
    failedControls_.push_back(control);
  }
  if (made) {
    failedControls_.erase(std::remove(failedControls_.begin(), failedControls_.end(), control),
                          failedControls_.end());
  }
  std::vector<HtmlCommand> waiting;
  // Parked commands for this control are taken out in their original order whether or not the
  // browser exists.
  for (auto it = parked_.begin(); it != parked_.end();) {
    if (it->control == control) {
      waiting.push_back(std::move(*it));
      it = parked_.erase(it);
    } else {
      ++it;
    }
  }
  // Without a browser, the commands taken out are discarded.
  if (!made) return;
  for (const HtmlCommand& command : waiting) RunNow(command);
}
