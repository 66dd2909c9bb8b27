/*
 * Builds one log line per LogLine object and writes it to stdout when the object is destroyed.
 */
#include "Log.h"

#include <cstdio>
#include <ctime>
#include <mutex>

namespace {

std::mutex g_logLock;

// UTC timestamp with milliseconds, e.g. 2000-01-02T03:04:05.678Z.
std::string Now() {
  timespec ts{};
  clock_gettime(CLOCK_REALTIME, &ts);
  tm utc{};
  gmtime_r(&ts.tv_sec, &utc);
  char buf[96];
  std::snprintf(buf, sizeof(buf), "%04d-%02d-%02dT%02d:%02d:%02d.%03ldZ", utc.tm_year + 1900,
                utc.tm_mon + 1, utc.tm_mday, utc.tm_hour, utc.tm_min, utc.tm_sec,
                ts.tv_nsec / 1000000);
  return buf;
}

}  // namespace

LogLine::LogLine(std::string_view event) : text_(Now()) {
  text_ += ' ';
  text_ += event;
}

LogLine& LogLine::Add(std::string_view key, std::string_view value) {
  text_ += ' ';
  text_ += key;
  text_ += '=';
  // An empty value is quoted, giving "". A value is left bare only if every byte is above space
  // and is not a quote, a backslash or DEL. Signed bytes of 0x80 and up also force quoting but are
  // copied as they are. Example: a\nb becomes "a\x0Ab".
  bool plain = !value.empty();
  for (char c : value) plain = plain && c > ' ' && c != '"' && c != '\\' && c != 0x7F;
  if (plain) {
    text_ += value;
    return *this;
  }
  text_ += '"';
  for (char ch : value) {
    const auto c = static_cast<unsigned char>(ch);
    if (c == '"' || c == '\\') {
      text_ += '\\';
      text_ += ch;
    } else if (c < 0x20 || c == 0x7F) {
      char hex[8];
      std::snprintf(hex, sizeof(hex), "\\x%02X", c);
      text_ += hex;
    } else {
      text_ += ch;
    }
  }
  text_ += '"';
  return *this;
}

LogLine& LogLine::Add(std::string_view key, long long value) {
  return Add(key, std::to_string(value));
}

// The lock keeps lines from several threads from interleaving.
LogLine::~LogLine() {
  text_ += '\n';
  std::lock_guard<std::mutex> lock(g_logLock);
  std::fwrite(text_.data(), 1, text_.size(), stdout);
  std::fflush(stdout);
}
