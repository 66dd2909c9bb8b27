#pragma once
#include <windows.h>

// The first top-level window, hidden ones included, of the client's class
// and, when a title is given, with exactly that title; null when none.
[[nodiscard]] HWND FindGameWindow(const wchar_t* title);

// Asks whether to close a running client, in a box owned by the wizard (so
// that the wizard waits for the answer). False when the user says No; the
// worker ends the client later.
[[nodiscard]] bool ConfirmCloseGame(HWND wizard);
