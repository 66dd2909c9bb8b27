/*
 * Runs one background thread that decodes the listed PNG ids in order. The object is published
 * through g_preload so that TakePreloadedImage can reach it; only the first preload to register is
 * published.
 */
#include "SkinPreload.h"

#include <mutex>
#include <utility>

#include "SkinImage.h"

namespace {
std::atomic<CSkinPreload*> g_preload{nullptr};
}  // namespace

CSkinPreload::CSkinPreload(std::vector<int> ids) {
  entries_.reserve(ids.size());
  for (int id : ids) entries_.push_back({id, nullptr});
  if (gdiplus_.Started()) thread_.Reset(CreateThread(nullptr, 0, &Decode, this, 0, nullptr));
  CSkinPreload* none = nullptr;
  g_preload.compare_exchange_strong(none, this);
}

CSkinPreload::~CSkinPreload() {
  CSkinPreload* self = this;
  // This unregisters only when this object is the published preload. It joins before clearing, so
  // the thread has ended before entries_ is emptied.
  g_preload.compare_exchange_strong(self, nullptr);
  Join();
  entries_.clear();
}

DWORD WINAPI CSkinPreload::Decode(void* self) {
  for (Entry& entry : static_cast<CSkinPreload*>(self)->entries_) {
    entry.image = DecodePngImage(entry.id);
  }
  return 0;
}

void CSkinPreload::Join() {
  if (!thread_) return;
  WaitForSingleObject(thread_.Get(), INFINITE);
  thread_.Reset();
}

ImagePtr CSkinPreload::Take(int id) {
  std::lock_guard<SlimLock> guard(lock_);
  Join();
  for (Entry& entry : entries_) {
    // The exchange leaves null behind, so a second Take for the same id gets nothing.
    if (entry.id == id && entry.image) return std::exchange(entry.image, nullptr);
  }
  return nullptr;
}

ImagePtr TakePreloadedImage(int id) {
  CSkinPreload* preload = g_preload.load();
  return preload ? preload->Take(id) : nullptr;
}
