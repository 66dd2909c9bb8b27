#pragma once
#include <windows.h>

#include <string>

#include "WinTestSupport.h"

namespace gametest {

// Real pointer and key input on the X display, made by the host's xdotool (Wine
// starts host programs by their Z: path). Neither SetCursorPos nor SendInput
// from this process reaches another process's windows here: the first warps
// the pointer under a grab of our own, the second never leaves the server.
// Returns true when xdotool started.
inline bool StartPointerTool(const std::wstring& arguments) {
  std::wstring command = L"Z:\\usr\\bin\\xdotool " + arguments;
  STARTUPINFOW si = {};
  si.cb = sizeof(si);
  PROCESS_INFORMATION pi = {};
  if (!CreateProcessW(nullptr, command.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr, &si,
                      &pi)) {
    return false;
  }
  // A host program's handle cannot be waited on; callers wait for the pointer.
  CloseHandle(pi.hThread);
  CloseHandle(pi.hProcess);
  return true;
}

inline bool PointerAt(POINT p) {
  POINT now = {};
  return GetCursorPos(&now) && now.x == p.x && now.y == p.y;
}

inline std::wstring At(POINT p) { return std::to_wstring(p.x) + L" " + std::to_wstring(p.y); }

inline bool MovePointer(POINT to) {
  return StartPointerTool(L"mousemove " + At(to)) &&
         testsupport::PumpUntil([&] { return PointerAt(to); }, 5000);
}

// Presses the left button at from, moves in steps to to and releases there.
inline bool DragPointer(POINT from, POINT to, int steps) {
  std::wstring script = L"mousemove " + At(from) + L" mousedown 1 sleep 0.2";
  for (int i = 1; i <= steps; ++i) {
    const POINT p = {from.x + (to.x - from.x) * i / steps, from.y + (to.y - from.y) * i / steps};
    script += L" mousemove " + At(p) + L" sleep 0.05";
  }
  // One pixel further after the release tells that the release is done.
  const POINT after = {to.x + 1, to.y};
  script += L" sleep 0.2 mouseup 1 sleep 0.1 mousemove " + At(after);
  return StartPointerTool(script) &&
         testsupport::PumpUntil([&] { return PointerAt(after); }, 10000);
}

// Presses keys (xdotool names, such as alt+d or F10) with the pointer at at;
// the pointer's step aside afterwards tells that the keys are done.
inline bool PressKeysAt(POINT at, const std::wstring& keys) {
  if (!MovePointer(at)) return false;
  const POINT after = {at.x + 1, at.y};
  return StartPointerTool(L"key " + keys + L" sleep 0.1 mousemove " + At(after)) &&
         testsupport::PumpUntil([&] { return PointerAt(after); }, 10000);
}

}  // namespace gametest
