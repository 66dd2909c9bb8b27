/*
 * Converts text between UTF-16 and a Windows code page in two calls: the first, given no buffer,
 * returns the needed length, and the second fills a string sized to exactly that length.
 */
#include "TextCodes.h"

namespace testsupport {

std::string Narrow(std::wstring_view text, UINT codePage) {
  // Empty input returns at once, so neither conversion call ever runs with a zero length.
  if (text.empty()) return {};
  const int n = WideCharToMultiByte(codePage, 0, text.data(), static_cast<int>(text.size()),
                                    nullptr, 0, nullptr, nullptr);
  std::string out(static_cast<std::size_t>(n), '\0');
  WideCharToMultiByte(codePage, 0, text.data(), static_cast<int>(text.size()), out.data(), n,
                      nullptr, nullptr);
  return out;
}

std::wstring Widen(std::string_view text, UINT codePage) {
  if (text.empty()) return {};
  const int n =
      MultiByteToWideChar(codePage, 0, text.data(), static_cast<int>(text.size()), nullptr, 0);
  std::wstring out(static_cast<std::size_t>(n), L'\0');
  MultiByteToWideChar(codePage, 0, text.data(), static_cast<int>(text.size()), out.data(), n);
  return out;
}

}  // namespace testsupport
