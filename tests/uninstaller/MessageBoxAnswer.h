#pragma once
#include <windows.h>

#include <string>
#include <thread>
#include <vector>

namespace fixtures {

// The message boxes a process shows now.
[[nodiscard]] std::vector<HWND> ShownMessageBoxes(DWORD processId);

// Answers the next message box of a process by clicking one of its buttons,
// from a thread of its own; remembers the box's text, caption and owner.
class MessageBoxAnswer {
 public:
  MessageBoxAnswer(DWORD processId, int button);
  ~MessageBoxAnswer();
  MessageBoxAnswer(const MessageBoxAnswer&) = delete;
  MessageBoxAnswer& operator=(const MessageBoxAnswer&) = delete;

  // Waits for the answer; true when a box was answered.
  bool Wait();

  std::wstring shownText, shownCaption;
  HWND shownOwner = nullptr;

 private:
  void Answer(DWORD processId, int button);

  bool answered_ = false;
  std::thread thread_;
};

}  // namespace fixtures
