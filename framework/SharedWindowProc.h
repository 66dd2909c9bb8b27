#pragma once
#include <windows.h>

// The window procedure of every class the framework registers: routes each
// message to the window object bound at WM_NCCREATE.
LRESULT CALLBACK SharedWindowProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam);

// The dialog procedure of DoModal: binds the window object passed as the
// creation parameter at WM_INITDIALOG and routes later messages to it. What
// the object leaves unhandled is answered FALSE, so the dialog manager's own
// handling (focus, default button, Esc and close as IDCANCEL) still runs.
INT_PTR CALLBACK SharedDialogProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam);
