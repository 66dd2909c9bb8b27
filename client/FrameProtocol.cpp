/*
 * Turns a key pressed in game mode into a frame command posted to the frame's queue.
 */
#include "FrameProtocol.h"

void PostFrameKey(HWND frame, WPARAM key) {
  if (key == VK_ESCAPE) {
    PostMessageW(frame, kFrameCommandMessage, kFrameLeaveFullScreen, 0);
  } else if (key == VK_F10) {
    PostMessageW(frame, kFrameCommandMessage, kFrameToggleFullScreen, 0);
  }
}
