#pragma once
#include <windows.h>

// The game frame's private window messages. The frame's own thread, the
// browser thread and the client application post them; the frame acts on
// them on its own thread.

// Frame command message; wParam is the command.
inline constexpr UINT kFrameCommandMessage = 2277;
inline constexpr WPARAM kFrameSwitchToGame = 1001;
inline constexpr WPARAM kFrameDestroy = 5557;
inline constexpr WPARAM kFrameToggleFullScreen = 5563;
inline constexpr WPARAM kFrameLeaveFullScreen = 5564;

// Posted by the browser thread, which never calls the frame's window
// functions: arm the delayed switch, show the frame, redraw the caption title.
inline constexpr UINT kArmSwitchTimerMessage = WM_APP + 58;
inline constexpr UINT kShowFrameMessage = WM_APP + 59;
inline constexpr UINT kTitleChangedMessage = WM_APP + 60;

inline constexpr UINT kTrayCallbackMessage = 5556;
inline constexpr UINT kTrayIconId = 128;
inline constexpr int kBossKeyId = 5562;

// A key pressed in game mode, in the page or in another window of the client:
// Esc leaves full screen, F10 toggles it; other keys send nothing. Only posts,
// so the browser thread may call it too.
void PostFrameKey(HWND frame, WPARAM key);
