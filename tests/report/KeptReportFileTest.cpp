// The kept-reports file when it cannot be read or written: nothing crashes or
// hangs, and the file is replaced as soon as it can be.
#include <winsock2.h>

#include "KeptReportFile.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include "KeptReports.h"
#include "LoopbackSocket.h"

namespace {

// Reads the whole file as raw bytes; a file that cannot be opened gives an empty string.
std::string ReadBytes(const std::wstring& path) {
  std::ifstream in(std::filesystem::path(path), std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// The folder sits under VD_TEST_OUTPUT, or under the current folder when that is unset; any
// leftover folder of this name is removed first, so each run starts empty.
std::wstring FreshFolder(const wchar_t* name) {
  const char* output = std::getenv("VD_TEST_OUTPUT");
  const std::filesystem::path folder = std::filesystem::path(output ? output : ".") / name;
  std::error_code ignored;
  std::filesystem::remove_all(folder, ignored);
  std::filesystem::create_directories(folder);
  return folder.wstring();
}

// The tests expect SendOrKeep to return false for this URL, so every report takes the keeping
// path.
const std::string kUnreachable =
    "http://127.0.0.1:" + std::to_string(testsupport::ClosedLoopbackPort());

TEST(KeptReportFile, AFileInUseIsLeftAloneAndReplacedOnceFree) {
  const std::wstring folder = FreshFolder(L"kept_in_use");
  const std::wstring path = folder + L"\\" + kKeptReportsFileName;
  std::ofstream(std::filesystem::path(path), std::ios::binary) << "not a kept-reports file";
  const CKeptReports kept(folder, kUnreachable);
  {
    // Another program holds it open and shares nothing.
    HANDLE busy = CreateFileW(path.c_str(), GENERIC_READ | GENERIC_WRITE, 0, nullptr, OPEN_EXISTING,
                              FILE_ATTRIBUTE_NORMAL, nullptr);
    // Share mode 0 makes every other open of the file fail while busy is held.
    ASSERT_NE(busy, INVALID_HANDLE_VALUE);
    const auto start = std::chrono::steady_clock::now();
    EXPECT_FALSE(kept.SendOrKeep("game_id=1306&action=close&n=1"));
    kept.SendKept(nullptr, INFINITE);
    // Both calls must give up on the locked file instead of waiting for it.
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(5));
    CloseHandle(busy);
  }
  // The locked file was left as it was, and report 1 is not in it.
  EXPECT_EQ(ReadBytes(path), "not a kept-reports file");
  // Once the file is free, the next keep replaces it with a well-formed file holding only report
  // 2, and no new-file copy is left behind.
  EXPECT_FALSE(kept.SendOrKeep("game_id=1306&action=close&n=2"));
  const ParsedKeptReports parsed = ParseKeptReports(ReadBytes(path));
  EXPECT_TRUE(parsed.wellFormed);
  ASSERT_EQ(parsed.reports.size(), 1u);
  EXPECT_EQ(parsed.reports[0].body, "game_id=1306&action=close&n=2");
  EXPECT_FALSE(std::filesystem::exists(folder + L"\\" + kKeptReportsNewFileName));
}

TEST(KeptReportFile, AFolderInItsPlaceOrNoFolderAtAllKeepsNothingAndStops) {
  const std::wstring folder = FreshFolder(L"kept_folder_in_place");
  const std::wstring path = folder + L"\\" + kKeptReportsFileName;
  // A folder with the kept file's name makes opening it as a file fail.
  ASSERT_TRUE(CreateDirectoryW(path.c_str(), nullptr));
  EXPECT_FALSE(CKeptReports(folder, kUnreachable).SendOrKeep("game_id=1"));
  CKeptReports(folder, kUnreachable).SendKept(nullptr, INFINITE);
  EXPECT_TRUE(std::filesystem::is_directory(path));

  const std::wstring gone = folder + L"\\no such folder";
  // A missing folder is not created to hold the report.
  EXPECT_FALSE(CKeptReports(gone, kUnreachable).SendOrKeep("game_id=1"));
  EXPECT_FALSE(std::filesystem::exists(gone));
}

}  // namespace
