#pragma once
// Turns the user name's bytes, in the sender's ANSI code page, into UTF-8.
// One decoder per thread: iconv's state is not shared.
#include <iconv.h>

#include <string>
#include <string_view>

class CodePageDecoder {
 public:
  explicit CodePageDecoder(int codePage);
  ~CodePageDecoder();
  CodePageDecoder(const CodePageDecoder&) = delete;
  CodePageDecoder& operator=(const CodePageDecoder&) = delete;

  [[nodiscard]] bool Valid() const { return cd_ != reinterpret_cast<iconv_t>(-1); }
  // Always valid UTF-8: a byte that starts no character becomes U+FFFD.
  [[nodiscard]] std::string ToUtf8(std::string_view bytes);

 private:
  iconv_t cd_;
};
