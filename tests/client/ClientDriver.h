#pragma once
// Small steps of driving the real client from a test: its settings file,
// clicks into its windows and the page it landed on.
#include <windows.h>

#include <string>

#include "WinTestSupport.h"
#include "vd_config.h"

namespace gametest {

// A key of Config.ini in the client's folder, or "<missing>".
inline std::wstring ReadIni(const std::wstring& folder, const wchar_t* section,
                            const wchar_t* key) {
  wchar_t value[256] = {};
  GetPrivateProfileStringW(section, key, L"<missing>", value, 256,
                           (folder + L"\\Config.ini").c_str());
  return value;
}

// A click at client coordinates, as the window's own queue receives it.
inline void ClickAt(HWND hwnd, int x, int y) {
  const LPARAM at = MAKELPARAM(x, y);
  PostMessageW(hwnd, WM_MOUSEMOVE, 0, at);
  testsupport::PumpFor(50);
  PostMessageW(hwnd, WM_LBUTTONDOWN, MK_LBUTTON, at);
  testsupport::PumpFor(50);
  PostMessageW(hwnd, WM_LBUTTONUP, 0, at);
  testsupport::PumpFor(100);
}

// Under load Wine can let real pointer motion in between posted mouse
// messages, which moves the hover off the button; click again then.
inline bool ClickUntilClosed(HWND box, int x, int y) {
  for (int attempt = 0; attempt < 3; ++attempt) {
    ClickAt(box, x, y);
    if (testsupport::PumpUntil([&] { return !IsWindow(box); }, 3000)) return true;
  }
  return false;
}

// The query of the landing page the client sent its browser to.
inline std::string LandingQuery(const std::string& url) {
  const std::string prefix = std::string(VD_GAME_SITE) + "/wd/index.html?";
  if (url.rfind(prefix, 0) != 0) return "<not the landing page: " + url.substr(0, 200) + ">";
  return url.substr(prefix.size());
}

}  // namespace gametest
