/*
 * Wraps one iconv conversion from a Windows code page to UTF-8: the constructor opens it, ToUtf8
 * converts a byte string through a 256-byte output buffer and replaces each byte iconv rejects,
 * and the destructor closes it only when the open succeeded.
 */
#include "CodePage.h"

#include <cerrno>

namespace {

std::string IconvName(int codePage) {
  if (codePage == 65001) return "UTF-8";
  if (codePage == 20127) return "ASCII";
  if (codePage == 28591) return "ISO-8859-1";
  // Any other page becomes CP plus its number, so 1252 gives CP1252; a name iconv does not know
  // leaves the decoder invalid.
  return "CP" + std::to_string(codePage);
}

}  // namespace

CodePageDecoder::CodePageDecoder(int codePage)
    : cd_(iconv_open("UTF-8", IconvName(codePage).c_str())) {}

CodePageDecoder::~CodePageDecoder() {
  if (Valid()) iconv_close(cd_);
}

std::string CodePageDecoder::ToUtf8(std::string_view bytes) {
  std::string out;
  if (!Valid()) return out;
  iconv(cd_, nullptr, nullptr, nullptr, nullptr);
  char buffer[256];
  char* in = const_cast<char*>(bytes.data());
  std::size_t inLeft = bytes.size();
  while (inLeft > 0) {
    char* o = buffer;
    std::size_t outLeft = sizeof(buffer);
    const std::size_t r = iconv(cd_, &in, &inLeft, &o, &outLeft);
    out.append(buffer, static_cast<std::size_t>(o - buffer));
    if (r != static_cast<std::size_t>(-1)) continue;
    // E2BIG only means the buffer filled up; it was just flushed, so conversion goes on.
    if (errno == E2BIG) continue;
    // EILSEQ or a sequence cut short at the end: skip one byte.
    out += "\xEF\xBF\xBD";
    ++in;
    --inLeft;
    iconv(cd_, nullptr, nullptr, nullptr, nullptr);
  }
  char* o = buffer;
  std::size_t outLeft = sizeof(buffer);
  iconv(cd_, nullptr, nullptr, &o, &outLeft);
  out.append(buffer, static_cast<std::size_t>(o - buffer));
  return out;
}
