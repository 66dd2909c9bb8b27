#pragma once
#include <windows.h>

namespace testsupport {

// GDI+ for the owner's lifetime (a program's own application object starts
// it in Run; tests and tools without one use this).
class GdiplusSession {
 public:
  GdiplusSession();
  ~GdiplusSession();
  GdiplusSession(const GdiplusSession&) = delete;
  GdiplusSession& operator=(const GdiplusSession&) = delete;
  [[nodiscard]] bool Started() const { return token_ != 0; }

 private:
  ULONG_PTR token_ = 0;
};

}  // namespace testsupport
