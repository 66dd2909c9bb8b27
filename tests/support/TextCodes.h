#pragma once
// Text between UTF-16 and a code page (UTF-8, or the system's ANSI one that
// the programs' reports and settings use).
#include <windows.h>

#include <string>
#include <string_view>

namespace testsupport {

[[nodiscard]] std::string Narrow(std::wstring_view text, UINT codePage);
[[nodiscard]] std::wstring Widen(std::string_view text, UINT codePage);

[[nodiscard]] inline std::string Utf8(std::wstring_view text) { return Narrow(text, CP_UTF8); }
[[nodiscard]] inline std::wstring FromUtf8(std::string_view text) { return Widen(text, CP_UTF8); }

}  // namespace testsupport
