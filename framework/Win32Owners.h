#pragma once
#include <windows.h>
#include <wininet.h>

#include <cstdio>

#include "SystemImports.h"
#include "UniqueOwner.h"

// For APIs that report failure as INVALID_HANDLE_VALUE (CreateFile, FindFirstFile).
template <auto Close>
struct InvalidIsNone {
  using Handle = HANDLE;
  static Handle None() { return INVALID_HANDLE_VALUE; }
  static void Free(Handle h) { Close(h); }
};

// Kernel objects, files, searches, registry, memory blocks.
using UniqueKernelHandle = UniqueOwner<NullIsNone<HANDLE, &CloseHandle>>;
using UniqueFile = UniqueOwner<InvalidIsNone<&CloseHandle>>;
using UniqueFind = UniqueOwner<InvalidIsNone<&FindClose>>;
using UniqueRegKey = UniqueOwner<NullIsNone<HKEY, &RegCloseKey>>;
using UniqueHGlobal = UniqueOwner<NullIsNone<HGLOBAL, &GlobalFree>>;
using UniqueCFile = UniqueOwner<NullIsNone<std::FILE*, &std::fclose>>;

// WinINet sessions, connections and requests; searches of the URL cache.
using UniqueInternet = UniqueOwner<NullIsNone<HINTERNET, &CloseInternetHandle>>;
using UniqueUrlCacheFind = UniqueOwner<NullIsNone<HANDLE, &CloseUrlCacheFind>>;

// GDI: each kind typed, so a handle cannot be handed to the wrong call.
using UniqueBitmap = UniqueOwner<NullIsNone<HBITMAP, &DeleteObject>>;
using UniqueRegion = UniqueOwner<NullIsNone<HRGN, &DeleteObject>>;
using UniqueBrush = UniqueOwner<NullIsNone<HBRUSH, &DeleteObject>>;
using UniqueFont = UniqueOwner<NullIsNone<HFONT, &DeleteObject>>;
using UniqueDc = UniqueOwner<NullIsNone<HDC, &DeleteDC>>;
using UniqueIcon = UniqueOwner<NullIsNone<HICON, &DestroyIcon>>;

// Restores the object that was selected into a DC before.
class SelectGuard {
 public:
  SelectGuard(HDC dc, HGDIOBJ object) : dc_(dc), old_(SelectObject(dc, object)) {}
  ~SelectGuard() { SelectObject(dc_, old_); }
  SelectGuard(const SelectGuard&) = delete;
  SelectGuard& operator=(const SelectGuard&) = delete;

 private:
  HDC dc_;
  HGDIOBJ old_;
};

// A window DC borrowed with GetDC (null window: the screen) and released once.
class WindowDc {
 public:
  explicit WindowDc(HWND hwnd) : hwnd_(hwnd), dc_(GetDC(hwnd)) {}
  ~WindowDc() {
    if (dc_) ReleaseDC(hwnd_, dc_);
  }
  WindowDc(const WindowDc&) = delete;
  WindowDc& operator=(const WindowDc&) = delete;
  [[nodiscard]] HDC Get() const { return dc_; }

 private:
  HWND hwnd_;
  HDC dc_;
};

// One WM_PAINT: BeginPaint on construction, EndPaint once on destruction.
class PaintDc {
 public:
  explicit PaintDc(HWND hwnd) : hwnd_(hwnd), dc_(BeginPaint(hwnd, &paint_)) {}
  ~PaintDc() { EndPaint(hwnd_, &paint_); }
  PaintDc(const PaintDc&) = delete;
  PaintDc& operator=(const PaintDc&) = delete;
  [[nodiscard]] HDC Get() const { return dc_; }
  // The part to repaint, in client coordinates.
  [[nodiscard]] const RECT& Dirty() const { return paint_.rcPaint; }
  [[nodiscard]] bool Erase() const { return paint_.fErase != FALSE; }

 private:
  HWND hwnd_;
  PAINTSTRUCT paint_ = {};
  HDC dc_;
};
