#pragma once
#include <windows.h>

#include <string>

// Saves what the whole screen shows as a PNG file; false when nothing was written.
[[nodiscard]] bool SaveScreenPng(const std::wstring& path);
