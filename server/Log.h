#pragma once
// One line per event on stdout: "<UTC time> <event> key=value ...". Values
// with blanks, quotes or control bytes are quoted and escaped.
#include <string>
#include <string_view>

class LogLine {
 public:
  explicit LogLine(std::string_view event);
  LogLine& Add(std::string_view key, std::string_view value);
  LogLine& Add(std::string_view key, long long value);
  ~LogLine();  // writes the line
  LogLine(const LogLine&) = delete;
  LogLine& operator=(const LogLine&) = delete;

 private:
  std::string text_;
};
