/*
 * Runs an application's thread: Run registers the app, starts GDI+ and, when InitInstance returns
 * true and windows remain, pumps messages until WM_QUIT. Each message is offered along the chain
 * of applications linked by next_; within each, to the window objects from the message's window up
 * through its parents, then to the application itself. Only messages nobody claims are translated
 * and dispatched. The window list maps handles to objects under a lock, so other threads can look
 * them up.
 */
#include "AppManager.h"

#include <algorithm>

#include "AppRegistry.h"
#include "GdiplusOwners.h"
#include "WindowCtrl.h"

void CAppManager::Run() {
  if (!RegisterApp(this)) return;
  SetAppInstance(GetModuleHandleW(nullptr));
  const GdiplusSession gdiplus;
  if (InitInstance() && WindowCount() > 0) {
    RunMessageLoop();
  }
  UnregisterApp(ThreadId());
}

bool CAppManager::RunMessageLoop() {
  // Only the app's own thread may pump, and a nested call returns false rather than start a second
  // loop.
  if (GetCurrentThreadId() != ThreadId() || inLoop_) return false;
  inLoop_ = true;
  MSG msg;
  // -1 is passed on like any message; nothing in it is ours to handle.
  while (GetMessageW(&msg, nullptr, 0, 0) != 0) {
    if (PreTranslate(&msg) == 0) {
      TranslateMessage(&msg);
      DispatchMessageW(&msg);
    }
  }
  inLoop_ = false;
  return true;
}

int CAppManager::PreTranslate(MSG* msg) {
  for (CAppManager* app = this; app != nullptr; app = app->next_) {
    // The first application that claims the message ends the search; later ones in the chain never
    // see it.
    if (app->PreTranslateOwn(msg)) return 1;
  }
  return 0;
}

int CAppManager::PreTranslateOwn(MSG* msg) {
  for (HWND h = msg->hwnd; h != nullptr; h = GetParent(h)) {
    CWindowCtrl* window = FindWindowObject(h);
    if (window && window->PreTranslateMessage(msg)) return 1;
  }
  return PreTranslateMessage(msg) ? 1 : 0;
}

bool CAppManager::AddWindow(HWND hwnd, CWindowCtrl* window) {
  std::lock_guard<SlimLock> guard(windowsLock_);
  auto same = [hwnd](CWindowCtrl* w) { return w->GetHwnd() == hwnd; };
  // A handle already listed is refused, so each handle maps to one object and RemoveWindow's first
  // match is the only one.
  if (std::any_of(windows_.begin(), windows_.end(), same)) return false;
  windows_.push_back(window);
  return true;
}

void CAppManager::RemoveWindow(HWND hwnd) {
  std::lock_guard<SlimLock> guard(windowsLock_);
  auto it = std::find_if(windows_.begin(), windows_.end(),
                         [hwnd](CWindowCtrl* w) { return w->GetHwnd() == hwnd; });
  if (it == windows_.end()) return;
  (*it)->ClearHwnd();
  windows_.erase(it);
}

CWindowCtrl* CAppManager::FindWindowObject(HWND hwnd) const {
  if (!hwnd) return nullptr;
  std::lock_guard<SlimLock> guard(windowsLock_);
  auto it = std::find_if(windows_.begin(), windows_.end(),
                         [hwnd](CWindowCtrl* w) { return w->GetHwnd() == hwnd; });
  return it == windows_.end() ? nullptr : *it;
}

std::size_t CAppManager::WindowCount() const {
  std::lock_guard<SlimLock> guard(windowsLock_);
  return windows_.size();
}

std::vector<HWND> CAppManager::WindowHandles() const {
  std::lock_guard<SlimLock> guard(windowsLock_);
  std::vector<HWND> handles;
  for (CWindowCtrl* w : windows_) handles.push_back(w->GetHwnd());
  return handles;
}
