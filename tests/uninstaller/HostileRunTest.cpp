#include <gtest/gtest.h>
#include <winsock2.h>
#include <windows.h>

#include <chrono>
#include <cstdio>
#include <cstring>
#include <memory>
#include <optional>
#include <string>

#include "BatchText.h"
#include "InstalledGame.h"
#include "MessageBoxAnswer.h"
#include "PrefixFixtures.h"
#include "ScreenPixels.h"
#include "SelfDeleteBatch.h"
#include "StatsServer.h"
#include "UninstallerProcess.h"

namespace {

using fixtures::PathExists;

std::wstring Wide(const char* ascii) { return std::wstring(ascii, ascii + std::strlen(ascii)); }

long long MsSince(std::chrono::steady_clock::time_point start) {
  return std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() -
                                                               start)
      .count();
}

// True once no file right in the folder is held open by another process (a
// program that just ended may hold its image a little longer).
bool WaitUntilNothingIsHeld(const std::wstring& folder) {
  const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(5);
  for (;;) {
    bool held = false;
    WIN32_FIND_DATAW entry;
    const HANDLE find = FindFirstFileW((folder + L"\\*").c_str(), &entry);
    if (find != INVALID_HANDLE_VALUE) {
      do {
        if (entry.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) continue;
        const HANDLE file =
            CreateFileW((folder + L"\\" + entry.cFileName).c_str(), DELETE, 0, nullptr,
                        OPEN_EXISTING, FILE_FLAG_OPEN_REPARSE_POINT, nullptr);
        if (file == INVALID_HANDLE_VALUE) {
          held = held || GetLastError() == ERROR_SHARING_VIOLATION;
        } else {
          CloseHandle(file);
        }
      } while (FindNextFileW(find, &entry));
      FindClose(find);
    }
    if (!held) return true;
    if (std::chrono::steady_clock::now() > end) return false;
    Sleep(50);
  }
}

// The real uninstaller in prepared folders, the way the wizard test starts it.
class HostileRun : public ::testing::Test {
 protected:
  // Starts the server on the configured port and the uninstaller in the game's folder.
  void Start(const fixtures::InstalledGame& game, const std::wstring& built,
             const testsupport::StatsServer::Options& serverOptions) {
    server_ = std::make_unique<testsupport::StatsServer>();
    testsupport::StatsServer::Options options = serverOptions;
    options.port = testsupport::ConfiguredStatsPort();
    ASSERT_TRUE(server_->Start(options)) << "port of VD_STATS_URL taken";
    uninstaller_ = std::make_unique<fixtures::UninstallerProcess>();
    ASSERT_TRUE(uninstaller_->Start(built, game.folder)) << "the wizard window appears";
  }

  // Clicks continue; the time until the process has ended.
  long long ContinueUntilEnded() {
    const auto start = std::chrono::steady_clock::now();
    fixtures::Click(uninstaller_->Wizard(), fixtures::kContinue);
    EXPECT_TRUE(uninstaller_->Ended(20000)) << "the uninstaller did not end";
    return MsSince(start);
  }

  testsupport::ScopedUnmanagedWindows unmanaged_{L"vd_uninstall.exe"};
  fixtures::ScopedDesktop desktop_;
  fixtures::UrlRecorder urls_;
  std::unique_ptr<testsupport::StatsServer> server_;
  std::unique_ptr<fixtures::UninstallerProcess> uninstaller_;
};

// The report step against a server that answers badly or not at all costs at
// most one bounded request; the uninstall itself is unchanged.
TEST_F(HostileRun, TheReportStepStaysWithinItsBound) {
  constexpr long long kReportBoundMs = 3000;
  constexpr long long kMarginMs = 2500;
  struct Case {
    const char* name;
    const char* answer;
    int replySize;
    bool recorded;
  } cases[] = {
      {"ok", "", -1, true},  // the baseline
      {"two_megabytes", "", 2 * 1024 * 1024, true},
      {"garbage", "garbage", -1, true},
      {"cut_headers", "cut-headers", -1, true},
      {"cut_body", "cut-body", -1, true},
      {"silent", "silent", -1, false},
  };
  long long baselineMs = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    fixtures::InstalledGame game(L"hostile server " + Wide(c.name), desktop_.Folder());
    testsupport::StatsServer::Options options;
    options.answer = c.answer;
    options.replySize = c.replySize;
    ASSERT_NO_FATAL_FAILURE(Start(game, fixtures::UninstallerProcess::Shipped(), options));
    const long long took = ContinueUntilEnded();
    std::printf("uninstaller against a %s server: continue to exit %lld ms\n", c.name, took);
    RecordProperty(std::string(c.name) + "_continue_to_exit_ms", static_cast<int>(took));
    if (baselineMs == 0) baselineMs = took;
    EXPECT_LE(took, baselineMs + kReportBoundMs + kMarginMs);
    EXPECT_EQ(uninstaller_->ExitCode(), 0u);
    EXPECT_EQ(server_->Requests().size(), c.recorded ? 1u : 0u);
    EXPECT_FALSE(PathExists(game.folder + L"\\vd.exe"));
    EXPECT_FALSE(PathExists(game.shortcut));
    uninstaller_.reset();
  }
}

// The wizard closed while the worker waits for a statistics server that never
// answers: the program ends at once, before the worker gets past the report;
// left alone, the wizard finishes when the report gives up.
TEST_F(HostileRun, ClosingDuringTheReportEndsAtOnce) {
  enum class Close { Button, AltF4, None };
  struct Case {
    const char* name;
    Close close;
  } cases[] = {
      {"close_button", Close::Button}, {"alt_f4", Close::AltF4}, {"left_alone", Close::None}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    fixtures::InstalledGame game(L"closed while reporting " + Wide(c.name), desktop_.Folder());
    testsupport::StatsServer::Options options;
    options.answer = "silent";
    ASSERT_NO_FATAL_FAILURE(Start(game, fixtures::UninstallerProcess::Shipped(), options));
    const HWND wizard = uninstaller_->Wizard();
    fixtures::Click(wizard, fixtures::kContinue);
    // The bar's fill passes x 80 at 15 percent, the last mark before the report.
    constexpr int kBarRow = 281;
    bool reporting = false;
    testsupport::Pixels atReport;
    for (int i = 0; i < 200 && !reporting; ++i) {
      Sleep(20);
      atReport = testsupport::CaptureWindow(wizard);
      reporting = atReport.width > 400 && atReport.At(80, kBarRow) != atReport.At(400, kBarRow);
    }
    ASSERT_TRUE(reporting) << "the bar shows 15 percent";

    const auto start = std::chrono::steady_clock::now();
    if (c.close == Close::Button) fixtures::Click(wizard, fixtures::kClose);
    if (c.close == Close::AltF4) PostMessageW(wizard, WM_SYSKEYDOWN, VK_F4, 1 | (1 << 29));
    if (c.close == Close::None) {
      // The report gives up; the bar then fills to its end, where it stays a
      // second before the wizard closes.
      constexpr int kBarLeft = 32, kBarRight = 403;
      const std::uint32_t track = atReport.At(kBarRight - 1, kBarRow);
      testsupport::Pixels full;
      for (int i = 0; i < 1000 && full.width == 0 && IsWindow(wizard); ++i) {
        Sleep(10);
        const testsupport::Pixels shot = testsupport::CaptureWindow(wizard);
        // A picture of the bar still: its fill's start is where it was.
        if (shot.width > 400 && shot.At(kBarLeft, kBarRow) == atReport.At(kBarLeft, kBarRow) &&
            shot.At(kBarRight - 1, kBarRow) != track)
          full = shot;
      }
      ASSERT_GT(full.width, 0) << "the bar never filled to its end";
      int kept = 0;
      while (kBarLeft + kept < kBarRight &&
             atReport.At(kBarLeft + kept, kBarRow) == full.At(kBarLeft + kept, kBarRow))
        ++kept;
      EXPECT_NEAR(kept, (kBarRight - kBarLeft) * 15 / 100, 2)
          << "the fill at the report, 15 percent of the bar";
      int trackLeft = 0;
      for (int x = kBarLeft; x < kBarRight; ++x) trackLeft += full.At(x, kBarRow) == track;
      EXPECT_EQ(trackLeft, 0) << "the full bar shows no track";
    }
    ASSERT_TRUE(uninstaller_->Ended(20000));
    std::printf("wizard %s while the report waits: %lld ms to the end of the program\n", c.name,
                MsSince(start));
    EXPECT_EQ(uninstaller_->ExitCode(), 0u) << "no crash";
    const bool closed = c.close != Close::None;
    // The steps after the report ran only when nobody closed the wizard.
    EXPECT_EQ(urls_.Urls().size(), closed ? 0u : 1u) << "the feedback page";
    EXPECT_EQ(PathExists(game.shortcut), closed);
    EXPECT_EQ(PathExists(game.folder + L"\\vd.exe"), closed);
    EXPECT_EQ(PathExists(game.folder + L"\\korvan_uninstall.bat"), !closed);
    uninstaller_.reset();
  }
}

// When the worker's thread cannot be made, the wizard says so and goes back
// to its question, which the close button ends as before.
TEST_F(HostileRun, AWorkerThatCannotStartIsReported) {
  fixtures::InstalledGame game(L"Valdris3 no thread", desktop_.Folder());
  ASSERT_NO_FATAL_FAILURE(
      Start(game, fixtures::UninstallerProcess::TestBuild(L"vd_uninstall_nothread.exe"), {}));
  const HWND wizard = uninstaller_->Wizard();
  const testsupport::Pixels question = testsupport::CaptureWindow(wizard);
  {
    fixtures::MessageBoxAnswer answer(uninstaller_->ProcessId(), IDOK);
    fixtures::Click(wizard, fixtures::kContinue);
    ASSERT_TRUE(answer.Wait()) << "a box says that the uninstall could not start";
    EXPECT_EQ(answer.shownText, L"<Valdris3>卸载无法启动,请稍后再试。");
    EXPECT_EQ(answer.shownCaption, L"Valdris3");
    EXPECT_EQ(answer.shownOwner, wizard);
  }
  PostMessageW(wizard, WM_MOUSEMOVE, 0, MAKELPARAM(10, 150));  // off the continue button
  Sleep(300);
  const testsupport::Pixels after = testsupport::CaptureWindow(wizard);
  EXPECT_EQ(after.At(fixtures::kContinue.x, fixtures::kContinue.y),
            question.At(fixtures::kContinue.x, fixtures::kContinue.y))
      << "the question view again";
  fixtures::Click(wizard, fixtures::kClose);
  EXPECT_TRUE(uninstaller_->Ended(10000));
  EXPECT_EQ(uninstaller_->ExitCode(), 0u);
  EXPECT_TRUE(game.Untouched());
  EXPECT_TRUE(server_->Requests().empty());
  EXPECT_TRUE(urls_.Urls().empty());
}

// Built without a single skin image, the wizard still opens and its cancel
// and close buttons still end it without touching the installation.
TEST_F(HostileRun, WithoutSkinsTheWizardOpensAndCloses) {
  const POINT buttons[] = {fixtures::kCancel, fixtures::kClose};
  for (const POINT& at : buttons) {
    SCOPED_TRACE(at.x);
    fixtures::InstalledGame game(L"Valdris3 no skin", desktop_.Folder());
    ASSERT_NO_FATAL_FAILURE(
        Start(game, fixtures::UninstallerProcess::TestBuild(L"vd_uninstall_noskin.exe"), {}));
    RECT window = {};
    GetWindowRect(uninstaller_->Wizard(), &window);
    EXPECT_EQ(window.right - window.left, 435);
    EXPECT_EQ(window.bottom - window.top, 330);
    fixtures::Click(uninstaller_->Wizard(), at);
    EXPECT_TRUE(uninstaller_->Ended(10000));
    EXPECT_EQ(uninstaller_->ExitCode(), 0u);
    EXPECT_TRUE(game.Untouched());
    EXPECT_TRUE(server_->Requests().empty());
    uninstaller_.reset();
  }
}

// The uninstaller started from folders that are no plain installation: it
// never deletes outside the installation and deletes inside what it should.
TEST_F(HostileRun, OddFoldersNeverLoseAnythingOutside) {
  enum class Shape {
    NoClient,
    DriveRoot,
    LinksOutside,
    WideName,
    KnownFolder,        // vd.exe and the rest copied into the user's Local AppData itself
    KnownFolderLinked,  // the same, reached through a link in a parent (as through a junction)
    KnownFolderMapped,  // the same, reached through a mapped drive
    Interrupted,        // what an uninstall closed after deleting vd.exe leaves
  };
  struct Case {
    const char* name;
    Shape shape;
    bool emptied;  // vd.exe and the data go, a batch file is written
  } cases[] = {
      {"no_client", Shape::NoClient, false},
      {"drive_root", Shape::DriveRoot, false},
      {"links_outside", Shape::LinksOutside, true},
      {"wide_name", Shape::WideName, true},
      {"local_appdata", Shape::KnownFolder, false},
      {"local_appdata_through_a_link", Shape::KnownFolderLinked, false},
      {"local_appdata_on_a_mapped_drive", Shape::KnownFolderMapped, false},
      {"interrupted_uninstall", Shape::Interrupted, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const std::wstring root = fixtures::FreshTempFolder(L"odd_" + Wide(c.name));
    const std::wstring beside = root + L"\\beside.dat";
    const std::wstring outside = root + L"\\outside";
    fixtures::WriteTextFile(beside, "beside");
    CreateDirectoryW(outside.c_str(), nullptr);
    fixtures::WriteTextFile(outside + L"\\keep.dat", "keep");

    std::wstring folder = root + L"\\install";
    std::string driveLink;
    std::string parentLink;
    if (c.shape == Shape::WideName) {
      // Cyrillic, an emoji outside the basic plane and Chinese: nothing of it is in the ANSI code
      // page.
      folder = root + L"\\Валдрис \xD83C\xDFAE 游戏";
    }
    CreateDirectoryW(folder.c_str(), nullptr);
    std::optional<fixtures::ScopedShellFolder> knownFolder;
    if (c.shape == Shape::KnownFolder || c.shape == Shape::KnownFolderLinked ||
        c.shape == Shape::KnownFolderMapped) {
      knownFolder.emplace(L"Local AppData", folder);
    }
    if (c.shape == Shape::KnownFolderLinked) {
      parentLink = fixtures::HostPathOf(root) + "/alias";
      ASSERT_TRUE(
          fixtures::MakeHostLink(fixtures::HostPathOf(root), parentLink, root + L"\\alias"));
      folder = root + L"\\alias\\install";
    }
    if (c.shape == Shape::DriveRoot || c.shape == Shape::KnownFolderMapped) {
      const std::string prefix = testsupport::EnvText("WINEPREFIX", "");
      ASSERT_FALSE(prefix.empty()) << "WINEPREFIX names the test prefix";
      wchar_t letter = L'Q';
      while (letter <= L'Y' && (GetLogicalDrives() & (1u << (letter - L'A')))) ++letter;
      ASSERT_LE(letter, L'Y') << "a free drive letter";
      driveLink = prefix + "/dosdevices/" + static_cast<char>(letter - L'A' + 'a') + ":";
      const std::wstring drive = std::wstring(1, letter) + L":";
      const std::wstring mapped = c.shape == Shape::DriveRoot ? folder : root;
      ASSERT_TRUE(fixtures::MakeHostLink(fixtures::HostPathOf(mapped), driveLink, drive + L"\\"));
      folder = c.shape == Shape::DriveRoot ? drive : drive + L"\\install";
    }
    std::optional<fixtures::InstalledGame> game;
    game.emplace(fixtures::InstalledGame::AtFolder{folder}, desktop_.Folder());
    if (c.shape == Shape::NoClient) {
      ASSERT_TRUE(DeleteFileW((folder + L"\\vd.exe").c_str()));
    }
    if (c.shape == Shape::Interrupted) {
      fixtures::RemoveTree(folder + L"\\data");
      fixtures::RemoveTree(folder + L"\\locked");
      ASSERT_TRUE(DeleteFileW((folder + L"\\vd.exe").c_str()));
      fixtures::WriteTextFile(folder + L"\\korvan_uninstall.bat", "@echo off\r\n");
    }
    if (c.shape == Shape::LinksOutside) {
      ASSERT_TRUE(fixtures::MakeHostLink(fixtures::HostPathOf(outside),
                                         fixtures::HostPathOf(folder) + "/folder_link",
                                         folder + L"\\folder_link"));
      ASSERT_TRUE(fixtures::MakeHostLink(fixtures::HostPathOf(beside),
                                         fixtures::HostPathOf(folder) + "/file_link",
                                         folder + L"\\file_link"));
      WIN32_FIND_DATAW entry = {};
      HANDLE find = FindFirstFileW((folder + L"\\folder_link").c_str(), &entry);
      ASSERT_NE(find, INVALID_HANDLE_VALUE);
      FindClose(find);
      std::printf("a Unix link to a folder, as FindFirstFileW reports it: attributes 0x%lX\n",
                  static_cast<unsigned long>(entry.dwFileAttributes));
    }

    ASSERT_NO_FATAL_FAILURE(Start(*game, fixtures::UninstallerProcess::Shipped(), {}));
    const long long took = ContinueUntilEnded();
    std::printf("uninstaller in a %s folder: continue to exit %lld ms\n", c.name, took);
    EXPECT_EQ(uninstaller_->ExitCode(), 0u);
    uninstaller_.reset();

    EXPECT_TRUE(PathExists(beside)) << "beside the installation";
    EXPECT_TRUE(PathExists(outside + L"\\keep.dat")) << "outside, behind the link";
    EXPECT_FALSE(PathExists(game->shortcut)) << "the other steps run either way";
    EXPECT_FALSE(PathExists(game->plain));
    EXPECT_EQ(server_->Requests().size(), 1u);
    EXPECT_EQ(PathExists(folder + L"\\Config.ini"), !c.emptied);
    EXPECT_EQ(PathExists(folder + L"\\data\\hidden\\b.dat"), !c.emptied);
    const std::wstring batch = folder + L"\\korvan_uninstall.bat";
    // Wine removes neither kind of Unix link (deleting a file link deletes
    // its target there, so the walk leaves it); the batch file's DEL and RD
    // would follow what stays, so it is only written when no link is left.
    const bool linkLeft =
        PathExists(folder + L"\\folder_link") || PathExists(folder + L"\\file_link");
    if (c.shape == Shape::LinksOutside) {
      std::printf("links left after the worker: %s\n", linkLeft ? "yes" : "no");
    }
    EXPECT_EQ(PathExists(batch), c.emptied && !linkLeft);
    if (PathExists(batch)) {
      const auto folderText = BatchFolderText(folder);
      ASSERT_TRUE(folderText);
      EXPECT_EQ(fixtures::ReadFileBytes(batch), *uninstall::BuildSelfDeleteBatchText(*folderText));
      // On Windows the batch file's pause lets the uninstaller's process go
      // first; Wine's choice does not wait.
      EXPECT_TRUE(WaitUntilNothingIsHeld(folder));
      ASSERT_TRUE(fixtures::RunBatchLines(batch));
      EXPECT_FALSE(PathExists(folder)) << "the batch lines remove the rest";
      EXPECT_TRUE(PathExists(beside));
      EXPECT_TRUE(PathExists(outside + L"\\keep.dat"));
    }
    if (c.shape == Shape::LinksOutside) {
      for (const char* link : {"/folder_link", "/file_link"}) {
        EXPECT_TRUE(fixtures::RemoveHostLink(fixtures::HostPathOf(folder) + link,
                                             folder + L"\\" + Wide(link + 1)));
      }
    }
    game.reset();
    if (!driveLink.empty()) {
      EXPECT_TRUE(fixtures::RemoveHostLink(driveLink, folder.substr(0, 2) + L"\\"));
    }
    if (!parentLink.empty()) {
      EXPECT_TRUE(fixtures::RemoveHostLink(parentLink, root + L"\\alias"));
    }
    fixtures::RemoveTree(root);
  }
}

}  // namespace
