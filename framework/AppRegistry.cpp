/*
 * Keeps one process-wide registry, behind a single lock, of application objects keyed by the
 * thread that registered them, plus a list of window class names and the module instance.
 * RegisterApp stamps the calling thread's id into the application, so each thread has at most one.
 * The sole pointer is set only when a registration makes the count exactly one, which lets
 * CurrentApp skip the thread search; while it is set, every thread gets that application.
 */
#include "AppRegistry.h"

#include <algorithm>
#include <mutex>
#include <string>
#include <vector>

#include "AppManager.h"
#include "SlimLock.h"

namespace {

struct Registry {
  SlimLock lock;
  std::vector<CAppManager*> apps;
  CAppManager* sole = nullptr;
  std::vector<std::wstring> classNames;
  HINSTANCE instance = nullptr;
};

// A function-local static, built on first use, so callers from any thread and from static
// initialisers get the same constructed object.
Registry& TheRegistry() {
  static Registry registry;
  return registry;
}

// The caller must already hold r.lock; this is a linear search that returns the first match.
CAppManager* FindLocked(Registry& r, DWORD threadId) {
  auto it = std::find_if(r.apps.begin(), r.apps.end(),
                         [threadId](CAppManager* a) { return a->ThreadId() == threadId; });
  return it == r.apps.end() ? nullptr : *it;
}

}  // namespace

bool RegisterApp(CAppManager* app) {
  Registry& r = TheRegistry();
  std::lock_guard<SlimLock> guard(r.lock);
  const DWORD threadId = GetCurrentThreadId();
  // A second registration from the same thread is refused and leaves the application's thread id
  // untouched.
  if (FindLocked(r, threadId)) return false;
  app->SetThreadId(threadId);
  r.apps.push_back(app);
  // Example: the first registration sets sole to that application, and a second clears it.
  // Unregistering back down to one does not set it again.
  r.sole = r.apps.size() == 1 ? app : nullptr;
  return true;
}

void UnregisterApp(DWORD threadId) {
  Registry& r = TheRegistry();
  std::lock_guard<SlimLock> guard(r.lock);
  auto it = std::find_if(r.apps.begin(), r.apps.end(),
                         [threadId](CAppManager* a) { return a->ThreadId() == threadId; });
  if (it != r.apps.end()) r.apps.erase(it);
  // Sole is cleared only when no application remains.
  if (r.apps.empty()) r.sole = nullptr;
}

CAppManager* FindApp(DWORD threadId) {
  Registry& r = TheRegistry();
  std::lock_guard<SlimLock> guard(r.lock);
  return FindLocked(r, threadId);
}

CAppManager* SoleApp() {
  Registry& r = TheRegistry();
  std::lock_guard<SlimLock> guard(r.lock);
  return r.sole;
}

CAppManager* CurrentApp() {
  Registry& r = TheRegistry();
  std::lock_guard<SlimLock> guard(r.lock);
  return r.sole ? r.sole : FindLocked(r, GetCurrentThreadId());
}

bool IsClassNameListed(const wchar_t* className) {
  Registry& r = TheRegistry();
  std::lock_guard<SlimLock> guard(r.lock);
  // An exact, case-sensitive comparison of the whole name. ListClassName adds duplicates as given.
  return std::find(r.classNames.begin(), r.classNames.end(), className) != r.classNames.end();
}

void ListClassName(const wchar_t* className) {
  Registry& r = TheRegistry();
  std::lock_guard<SlimLock> guard(r.lock);
  r.classNames.emplace_back(className);
}

void SetAppInstance(HINSTANCE instance) {
  Registry& r = TheRegistry();
  std::lock_guard<SlimLock> guard(r.lock);
  r.instance = instance;
}

HINSTANCE AppInstance() {
  Registry& r = TheRegistry();
  std::lock_guard<SlimLock> guard(r.lock);
  // Falls back to the executable's own module handle until an instance is set.
  return r.instance ? r.instance : GetModuleHandleW(nullptr);
}
