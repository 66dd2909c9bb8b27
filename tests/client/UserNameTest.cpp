/*
 * Checks gameApp::SetUserName against a table of names, comparing the stored wide name and the
 * length of its ANSI form.
 */
#include <gtest/gtest.h>

#include <string>

#include "GameApp.h"

namespace {

TEST(SetUserName, DropsControlCharactersKeepsAtMost63UnitsAndConvertsThatWhole) {
  const std::wstring pair = {static_cast<wchar_t>(0xD83D), static_cast<wchar_t>(0xDE00)};
  // With 62 units before a surrogate pair, the 63-unit limit would split it, so the whole pair
  // goes; the 18-unit row embeds a NUL among control characters.
  struct Row {
    std::wstring name;
    std::wstring wide;
    std::size_t ansiLength;
  } rows[] = {
      {L"alice", L"alice", 5},
      {L"", L"", 0},
      {std::wstring(63, L'a'), std::wstring(63, L'a'), 63},
      {std::wstring(200, L'b'), std::wstring(63, L'b'), 63},
      {std::wstring(62, L'c') + pair, std::wstring(62, L'c'), 62},
      {std::wstring(L"\r\n[Install]\r\nX=1\0\x7F", 18), L"[Install]X=1", 12},
  };
  for (const Row& row : rows) {
    gameApp app;
    EXPECT_EQ(ClientApp(), &app);
    app.SetUserName(row.name);
    EXPECT_EQ(app.UserName(), row.wide);
    EXPECT_EQ(app.AnsiUserName().size(), row.ansiLength);
  }
  EXPECT_EQ(ClientApp(), nullptr);
}

}  // namespace
