#pragma once
#include <windows.h>

#include <functional>
#include <string>

#include "Win32Owners.h"

// A window can only be destroyed by its own thread. A host that releases the
// browser on another thread gets the window unbound from its object, which is
// going away, and closed by its own thread later.
struct WindowHandleTraits {
  using Handle = HWND;
  static Handle None() { return nullptr; }
  static void Free(Handle h) {
    if (GetWindowThreadProcessId(h, nullptr) == GetCurrentThreadId()) {
      DestroyWindow(h);
      return;
    }
    SetWindowLongPtrW(h, GWLP_USERDATA, 0);
    PostMessageW(h, WM_CLOSE, 0, 0);
  }
};
using UniqueWindow = UniqueOwner<WindowHandleTraits>;

inline constexpr wchar_t kFlashClassName[] = L"MacromediaFlashPlayerActiveX";

// The in-place window of the stand-in: a plain page that shows where the
// browser is, and the Flash player window when the page has one.
class PageWindow {
 public:
  [[nodiscard]] bool Create(HWND parent, const RECT& rect);
  void Destroy();
  [[nodiscard]] HWND Handle() const { return window_.Get(); }
  [[nodiscard]] HWND Flash() const { return flash_.Get(); }
  void Show(const std::wstring& url, const std::wstring& title);
  void ShowFlash(bool show);

 private:
  static LRESULT CALLBACK Proc(HWND hwnd, UINT msg, WPARAM wp, LPARAM lp);
  void Paint(HDC dc) const;
  void FitFlash();

  UniqueWindow window_;
  UniqueWindow flash_;  // a child of window_, so destroyed first
  std::wstring url_;
  std::wstring title_;
};

// A message-only window whose timer drives the events, so that they arrive
// on the thread that created the browser.
class TimerWindow {
 public:
  [[nodiscard]] bool Create(std::function<void()> onTimer);
  void Arm(int ms);
  void Disarm();

 private:
  static LRESULT CALLBACK Proc(HWND hwnd, UINT msg, WPARAM wp, LPARAM lp);
  UniqueWindow window_;
  std::function<void()> onTimer_;
};

void UnregisterStandinWindowClasses();
