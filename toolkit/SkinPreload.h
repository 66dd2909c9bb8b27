#pragma once
#include <atomic>
#include <vector>

#include "GdiplusOwners.h"
#include "SlimLock.h"
#include "Win32Owners.h"

// Decodes some of the program's skin pictures on a thread of its own while
// the program prepares the rest of its start. LoadPngImage then hands out a
// picture decoded here (each once, after the thread has ended) instead of
// decoding it again; any other picture, or one whose decoding failed here,
// is decoded as before. One at a time for the process; it outlives the
// windows that take its pictures, so GDI+ stays started until they are gone.
class CSkinPreload {
 public:
  explicit CSkinPreload(std::vector<int> ids);
  ~CSkinPreload();
  CSkinPreload(const CSkinPreload&) = delete;
  CSkinPreload& operator=(const CSkinPreload&) = delete;

  // The picture decoded for id, once; null when there is none (any more).
  // Waits for the thread first.
  [[nodiscard]] ImagePtr Take(int id);

 private:
  static DWORD WINAPI Decode(void* self);
  void Join();

  struct Entry {
    int id;
    ImagePtr image;
  };
  // First, so that it ends last, after the pictures decoded here.
  GdiplusSession gdiplus_;
  // Written by the thread only until it ends; read under lock_ after Join.
  std::vector<Entry> entries_;
  SlimLock lock_;
  UniqueKernelHandle thread_;
};

// The running preload's picture for id, if there is one (SkinImage.cpp).
[[nodiscard]] ImagePtr TakePreloadedImage(int id);
