#pragma once
#include <windows.h>

#include <string>

// GDI+ for the driver's lifetime: the pictures are encoded with it.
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

// Saves what the whole screen shows as a PNG file; false when nothing was written.
[[nodiscard]] bool SaveScreenPng(const std::wstring& path);
