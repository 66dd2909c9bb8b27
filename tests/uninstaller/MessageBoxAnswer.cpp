/*
 * Answers a process's message box from a worker thread started in the constructor. The thread
 * polls the process's shown dialogs every 20 ms for up to ten seconds and takes the first one
 * whose static text is filled in. It records that box's text, caption and owner, then clicks the
 * control with the given ID. Wait and the destructor join the thread, so the fields are read only
 * after it ends.
 */
#include "MessageBoxAnswer.h"

#include <chrono>
#include <cwchar>

#include "ProcessWindows.h"

namespace fixtures {
namespace {

// The box's text is its longest static text (the icon's static has none).
BOOL CALLBACK CollectStaticText(HWND child, LPARAM param) {
  auto* longest = reinterpret_cast<std::wstring*>(param);
  wchar_t className[16] = {}, text[256] = {};
  GetClassNameW(child, className, 16);
  GetWindowTextW(child, text, 256);
  // Keeps the longest Static text seen, truncated to 255 characters; returning TRUE continues the
  // enumeration.
  if (lstrcmpiW(className, L"Static") == 0 && std::wcslen(text) > longest->size()) *longest = text;
  return TRUE;
}

}  // namespace

std::vector<HWND> ShownMessageBoxes(DWORD processId) {
  return testsupport::ShownDialogs(processId);
}

// thread_ is declared after the other members, so they are already constructed when the thread
// starts writing them.
MessageBoxAnswer::MessageBoxAnswer(DWORD processId, int button)
    : thread_([this, processId, button] { Answer(processId, button); }) {}

MessageBoxAnswer::~MessageBoxAnswer() { Wait(); }

bool MessageBoxAnswer::Wait() {
  if (thread_.joinable()) thread_.join();
  // answered_ stays false when no box with text appeared within ten seconds.
  return answered_;
}

void MessageBoxAnswer::Answer(DWORD processId, int button) {
  const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(10);
  while (std::chrono::steady_clock::now() < end) {
    const std::vector<HWND> boxes = ShownMessageBoxes(processId);
    if (!boxes.empty()) {
      const HWND box = boxes.front();
      // The box may be found before its controls are filled in.
      std::wstring text;
      EnumChildWindows(box, CollectStaticText, reinterpret_cast<LPARAM>(&text));
      if (!text.empty()) {
        wchar_t caption[64] = {};
        GetWindowTextW(box, caption, 64);
        shownText = text;
        shownCaption = caption;
        shownOwner = GetWindow(box, GW_OWNER);
        SendMessageW(GetDlgItem(box, button), BM_CLICK, 0, 0);
        answered_ = true;
        return;
      }
    }
    Sleep(20);
  }
}

}  // namespace fixtures
