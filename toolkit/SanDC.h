#pragma once
#include <windows.h>

#include <optional>

#include "Win32Owners.h"

// Off-screen DC for flicker-free painting: drawing goes to MemDC in the
// target's coordinates, and the destructor copies blitRect to the target.
class CSanDC {
 public:
  CSanDC(HDC target, const RECT& full, const RECT* dirty);
  virtual ~CSanDC();
  CSanDC(const CSanDC&) = delete;
  CSanDC& operator=(const CSanDC&) = delete;

  [[nodiscard]] HDC MemDC() const { return memDC_.Get(); }

 private:
  // Declared in the order of making: the bitmap is put out of the DC before
  // either is freed.
  UniqueDc memDC_;
  UniqueBitmap bitmap_;
  std::optional<SelectGuard> selected_;
  RECT blitRect_ = {};
  // Borrowed: the caller's DC, alive for the whole paint.
  HDC targetDC_ = nullptr;
};
