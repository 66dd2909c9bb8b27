/*
 * Tests the uninstaller's pieces one at a time and the whole run end to end. The pieces are
 * finding and confirming the running client's window, the compatibility registry mark, tree
 * deletion including junctions, the guarded-folder list, the self-deleting batch text, the
 * progress link, the thread-start failure path and the COM apartment guard. The UninstallRun
 * fixture installs a game into the current user's prefix and may start a client in a separate
 * process. It builds an UninstallPlan for the folder and points its statistics URL at a local
 * server that records requests. RunWorker then pumps a message-only wizard window's queue until
 * the finish command, and CheckBatchRemovesTheRest hands the leftovers to the batch file.
 * Case-table tests rebuild this state on each iteration through Prepare.
 */
#include <gtest/gtest.h>
#include <winsock2.h>
#include <windows.h>
#include <shlobj.h>
#include <knownfolders.h>
#include <winioctl.h>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <regex>
#include <thread>
#include <utility>
#include <vector>

#include "BatchText.h"
#include "ComApartment.h"
#include "CompatibilityMarker.h"
#include "DeviceIdentity.h"
#include "DirectoryTree.h"
#include "GameWindow.h"
#include "InstallFolder.h"
#include "InstalledGame.h"
#include "KeptReports.h"
#include "MessageBoxAnswer.h"
#include "PrefixFixtures.h"
#include "vd_config.h"
#include "ProgressLink.h"
#include "SelfDeleteBatch.h"
#include "StatsServer.h"
#include "UninstallNames.h"
#include "UninstallPlan.h"
#include "UninstallWorker.h"
#include "WinTestSupport.h"

namespace {

using fixtures::PathExists;
using fixtures::WriteTextFile;

using fixtures::KeyExists;
using fixtures::kUninstallKey;
using fixtures::MakeNestedTree;

// Each case starts a client window in its own process. Searching by title needs the exact,
// case-sensitive whole title, while a null title matches by window class alone, whether the window
// is hidden or shown.
TEST(FindGameWindow, FindsTheClientByClassAndExactTitle) {
  struct Case {
    const wchar_t* title;
    bool hidden;
    bool foundByTitle;
  } cases[] = {
      {L"Valdris3", false, true},
      {L"Valdris3", true, true},  // hidden by the boss key
      {L"valdris3", false, false},
      {L"Valdris3 - other", false, false},
  };
  for (const auto& c : cases) {
    fixtures::StandInClient client(c.title, c.hidden);
    ASSERT_TRUE(client.Window()) << c.title;
    // "valdris3" fails because of case, and the suffixed title fails because the whole title must
    // match. Only the first two cases give the window.
    EXPECT_EQ(FindGameWindow(L"Valdris3"), c.foundByTitle ? client.Window() : nullptr) << c.title;
    EXPECT_EQ(FindGameWindow(nullptr), client.Window()) << c.title;
  }
  // This runs after the last case's client has gone out of scope, so the class search is expected
  // to find nothing.
  EXPECT_EQ(FindGameWindow(nullptr), nullptr);
}

// With no client window, the confirmation returns true without showing a box. Once a client runs,
// the pressed button decides the result: IDNO gives false and IDYES gives true.
TEST(ConfirmCloseGame, AsksOnlyWhenTheClientRuns) {
  HWND wizard = CreateWindowExW(0, L"STATIC", L"wizard", WS_POPUP | WS_VISIBLE, 0, 0, 50, 50,
                                nullptr, nullptr, nullptr, nullptr);
  ASSERT_TRUE(wizard);
  EXPECT_TRUE(ConfirmCloseGame(wizard));

  fixtures::StandInClient client(L"Valdris3", false);
  ASSERT_TRUE(client.Window());
  struct Case {
    int button;
    bool goOn;
  } cases[] = {{IDNO, false}, {IDYES, true}};
  for (const auto& c : cases) {
    // Built before the call, because ConfirmCloseGame does not return until the box in this
    // process is answered.
    fixtures::MessageBoxAnswer answer(GetCurrentProcessId(), c.button);
    EXPECT_EQ(ConfirmCloseGame(wizard), c.goOn);
    EXPECT_TRUE(answer.Wait());
    EXPECT_EQ(answer.shownText, L"<Valdris3>正在运行,是否关闭<Valdris3>？");
    EXPECT_EQ(answer.shownCaption, L"Valdris3");
    // The box must be owned by the wizard window, so the wizard stays blocked until the user
    // answers.
    EXPECT_EQ(answer.shownOwner, wizard) << "the wizard waits for the answer";
  }
  // Ended(0) only polls; a false result shows that neither answer closed the client.
  EXPECT_FALSE(client.Ended(0)) << "the confirmation itself never ends the client";
  DestroyWindow(wizard);
}

// The key lives under HKCU. When it is missing, the call returns false and must not create it.
// When it exists, a REG_DWORD of 1 is written, named by this process's full module path.
TEST(MarkCompatibilityPersisted, WritesTheOwnPathOnlyIntoAnExistingKey) {
  // Removed first so the missing-key case holds whatever earlier runs left behind.
  RegDeleteTreeW(HKEY_CURRENT_USER, fixtures::kCompatibilityKey);
  EXPECT_FALSE(MarkCompatibilityPersisted());
  EXPECT_FALSE(KeyExists(fixtures::kCompatibilityKey));

  HKEY key = nullptr;
  ASSERT_EQ(RegCreateKeyExW(HKEY_CURRENT_USER, fixtures::kCompatibilityKey, 0, nullptr, 0,
                            KEY_ALL_ACCESS, nullptr, &key, nullptr),
            ERROR_SUCCESS);
  RegCloseKey(key);
  EXPECT_TRUE(MarkCompatibilityPersisted());
  wchar_t self[MAX_PATH] = {};
  // GetModuleFileNameW(nullptr) gives the test executable's path, which is the value name the
  // function is expected to use.
  GetModuleFileNameW(nullptr, self, MAX_PATH);
  DWORD value = 0, size = sizeof value, type = 0;
  EXPECT_EQ(RegGetValueW(HKEY_CURRENT_USER, fixtures::kCompatibilityKey, self, RRF_RT_ANY, &type,
                         &value, &size),
            ERROR_SUCCESS);
  EXPECT_EQ(type, static_cast<DWORD>(REG_DWORD));
  EXPECT_EQ(value, 1u);
}

// MakeNestedTree builds ordinary folders plus a read-only file under locked. Deletion removes what
// it can and leaves the read-only file, so the folders holding it stay. A second call on a root
// that no longer exists must do nothing.
TEST(DeleteDirectoryTree, EmptiesFoldersDepthFirstAndLeavesReadOnlyFiles) {
  const std::wstring root = fixtures::FreshTempFolder(L"tree");
  MakeNestedTree(root);
  DeleteDirectoryTree(root);
  EXPECT_FALSE(PathExists(root + L"\\data"));
  EXPECT_TRUE(PathExists(root + L"\\locked\\readonly.dat"));
  EXPECT_TRUE(PathExists(root)) << "a folder that is not empty stays";
  fixtures::RemoveTree(root);

  DeleteDirectoryTree(root);  // gone already: nothing happens
  EXPECT_FALSE(PathExists(root));
}

// A mount point (junction) from link to target; false where the file system
// cannot make one.
bool MakeJunction(const std::wstring& link, const std::wstring& target) {
  // The link directory must exist and be empty before a mount-point reparse point can be set on
  // it.
  if (!CreateDirectoryW(link.c_str(), nullptr)) return false;
  // FILE_FLAG_BACKUP_SEMANTICS is needed to open a directory handle. FILE_FLAG_OPEN_REPARSE_POINT
  // opens the link itself rather than following it.
  HANDLE dir = CreateFileW(link.c_str(), GENERIC_WRITE, 0, nullptr, OPEN_EXISTING,
                           FILE_FLAG_BACKUP_SEMANTICS | FILE_FLAG_OPEN_REPARSE_POINT, nullptr);
  if (dir == INVALID_HANDLE_VALUE) return false;
  const std::wstring substitute = L"\\??\\" + target;
  const USHORT substituteBytes = static_cast<USHORT>(substitute.size() * sizeof(wchar_t));
  // The buffer is zero-filled, which gives the reserved field, the null after the substitute name
  // and the empty print name without further writes.
  std::vector<BYTE> buffer(64 + substituteBytes * 2, 0);
  auto* header = reinterpret_cast<DWORD*>(buffer.data());
  // This follows the REPARSE_DATA_BUFFER layout: the tag DWORD at 0, the data length USHORT at 4,
  // a reserved USHORT at 6, then four USHORT name offsets and lengths at 8 and the path text at
  // 16.
  header[0] = IO_REPARSE_TAG_MOUNT_POINT;
  auto* words = reinterpret_cast<USHORT*>(buffer.data() + 8);
  words[0] = 0;                                         // substitute offset
  words[1] = substituteBytes;                           // substitute length
  // The print name starts just after the substitute name's two-byte terminator.
  words[2] = static_cast<USHORT>(substituteBytes + 2);  // print offset
  words[3] = 0;                                         // print length
  std::memcpy(buffer.data() + 16, substitute.c_str(), substituteBytes);
  const USHORT dataLength = static_cast<USHORT>(8 + substituteBytes + 4);
  reinterpret_cast<USHORT*>(buffer.data() + 4)[0] = dataLength;
  DWORD returned = 0;
  const BOOL made = DeviceIoControl(dir, FSCTL_SET_REPARSE_POINT, buffer.data(), 8 + dataLength,
                                    nullptr, 0, &returned, nullptr);
  CloseHandle(dir);
  // Success requires the directory to carry the reparse-point attribute afterwards, not just a
  // successful ioctl.
  return made && (GetFileAttributesW(link.c_str()) & FILE_ATTRIBUTE_REPARSE_POINT);
}

// Deleting the root must remove the junction itself without descending into it, so the target's
// keep.dat survives. The test is skipped where junctions cannot be made.
TEST(DeleteDirectoryTree, RemovesAJunctionButNotItsTarget) {
  const std::wstring root = fixtures::FreshTempFolder(L"junction");
  const std::wstring target = fixtures::FreshTempFolder(L"junction_target");
  WriteTextFile(target + L"\\keep.dat", "keep");
  if (!MakeJunction(root + L"\\link", target)) {
    fixtures::RemoveTree(root);
    GTEST_SKIP() << "this file system makes no junctions; the rule is tested natively (TreeEntry)";
  }
  DeleteDirectoryTree(root);
  EXPECT_TRUE(PathExists(target + L"\\keep.dat"));
  EXPECT_FALSE(PathExists(root));
}

// Everything an installation leaves in the current user's prefix.
class UninstallRun : public ::testing::Test {
 protected:
  // Every UninstallRun test needs the recording server, so a failed start stops the test before
  // any work.
  void SetUp() override { ASSERT_TRUE(server_.Start()) << "the statistics server"; }

  // clientTitle null: no client runs.
  void Prepare(const std::wstring& folderName, const wchar_t* clientTitle, bool hidden) {
    // The old game must be destroyed before the new one is built, because its cleanup would
    // otherwise remove the new game's folders at the same paths.
    game_.reset();  // its Start-menu folders are the same paths
    game_ = std::make_unique<fixtures::InstalledGame>(folderName, desktop_.Folder());
    install_ = game_->folder;
    // With no title, client_ keeps whatever it held. Callers reset it between cases.
    if (clientTitle) client_ = std::make_unique<fixtures::StandInClient>(clientTitle, hidden);
    // Planned after the files exist, because the plan's flags, such as installFolderDeletable,
    // depend on what the folder holds.
    plan_ = PlanForFolder(install_);
    // Redirects the reports to the local server so each request can be checked.
    plan_.statsUrl = server_.BaseUrl();
  }

  // Runs the worker as the wizard does; collects the percentages it posts
  // until its finish message.
  std::chrono::milliseconds RunWorker() {
    // A message-only window is never shown. Posts to it land in this thread's queue, which the
    // loop below reads.
    HWND wizard = CreateWindowExW(0, L"STATIC", L"wizard", 0, 0, 0, 10, 10, HWND_MESSAGE, nullptr,
                                  nullptr, nullptr);
    // Shared because the worker keeps its own reference for as long as it runs.
    auto link = std::make_shared<ProgressLink>(wizard);
    const auto start = std::chrono::steady_clock::now();
    EXPECT_TRUE(StartUninstallWorker(plan_, link));
    bool finished = false;
    // The 20-second limit makes a hung worker fail the test instead of blocking it.
    const auto end = start + std::chrono::seconds(20);
    while (!finished && std::chrono::steady_clock::now() < end) {
      MSG msg;
      while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) {
        // Progress commands carry the percentage in lParam. Only a finish command with lParam 0
        // ends the loop.
        if (msg.hwnd == wizard && msg.message == uninstall::kFrameCommandMessage) {
          if (msg.wParam == uninstall::kUninstallProgress)
            progress_.push_back(static_cast<int>(msg.lParam));
          if (msg.wParam == uninstall::kUninstallFinished && msg.lParam == 0) finished = true;
        }
        // Everything is still dispatched, so windows this thread owns keep handling their messages
        // while the worker runs.
        DispatchMessageW(&msg);
      }
      // Sleeps up to 10 ms or until input arrives, so the loop does not spin between posts.
      MsgWaitForMultipleObjects(0, nullptr, FALSE, 10, QS_ALLINPUT);
    }
    const auto took = std::chrono::duration_cast<std::chrono::milliseconds>(
        std::chrono::steady_clock::now() - start);
    EXPECT_TRUE(finished);
    DestroyWindow(wizard);
    return took;
  }

  // The batch file as the wizard leaves it, and what its deletion lines do.
  void CheckBatchRemovesTheRest() {
    // Writes the batch file into the installation folder and starts the interpreter on it.
    HandOverToBatch(plan_);
    // Wine's command interpreter never gets past a zero byte in a batch
    // file (Windows reads it as a line end), so the test runs the same
    // lines without it and ends the interpreter the wizard started.
    fixtures::EndChildInterpreters();
    const auto folderText = BatchFolderText(install_);
    ASSERT_TRUE(folderText);
    const std::wstring batch = install_ + L"\\korvan_uninstall.bat";
    const std::string written = fixtures::ReadFileBytes(batch);
    // The file on disk must match the generated text byte for byte, including the zero byte that
    // RunBatchLines then leaves out.
    EXPECT_EQ(written, *uninstall::BuildSelfDeleteBatchText(*folderText));

    ASSERT_TRUE(fixtures::RunBatchLines(batch));
    EXPECT_FALSE(PathExists(install_))
        << "the batch lines remove the read-only file and the folder";
  }

  // desktop_ holds the shortcut desktop, urls_ records the pages opened, and progress_ collects
  // RunWorker's percentages. Each case clears progress_.
  fixtures::ScopedDesktop desktop_;
  fixtures::UrlRecorder urls_;
  testsupport::StatsServer server_;
  std::unique_ptr<fixtures::StandInClient> client_;
  std::unique_ptr<fixtures::InstalledGame> game_;
  std::wstring install_;
  UninstallPlan plan_;
  std::vector<int> progress_;
};

TEST_F(UninstallRun, RemovesTheInstallationAndReportsOnce) {
  struct Case {
    const wchar_t* folder;
    const wchar_t* clientTitle;
    bool hidden;
  } cases[] = {
      {L"Valdris3 Game", L"Valdris3", false},
      // Found by its class alone, hidden as by the boss key.
      {L"Valdris3 hidden client", L"Valdris3 - other", true},
      {L"Valdris3游戏", nullptr, false},
  };
  // Cases share one fixture, so every count is taken as a difference from its value before the
  // run.
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message()
                 << "client running: " << (c.clientTitle != nullptr) << ", hidden: " << c.hidden);
    const std::size_t requestsBefore = server_.Requests().size();
    const std::size_t urlsBefore = urls_.Urls().size();
    progress_.clear();
    Prepare(c.folder, c.clientTitle, c.hidden);
    // The removal checks below only make sense for a folder the plan may delete.
    ASSERT_TRUE(plan_.installFolderDeletable);
    const unsigned long long clockBefore = fixtures::LocalClockSeconds();

    const auto took = RunWorker();
    // Timing matters only without a client: the expectation is that the 2-second pause comes only
    // after a client was ended.
    if (!c.clientTitle) {
      std::printf("worker start to finish message, no client running: %lld ms\n",
                  static_cast<long long>(took.count()));
      RecordProperty("worker_ms_without_client", static_cast<int>(took.count()));
      EXPECT_LT(took.count(), 1900) << "no client: no 2-second wait";
    }

    // The exact percentages in order. A missing or repeated step changes this list.
    EXPECT_EQ(progress_, (std::vector<int>{10, 15, 20, 40, 50, 60, 70, 80, 100}));
    if (client_) {
      EXPECT_TRUE(client_->Ended(0));
    }
    EXPECT_FALSE(KeyExists(kUninstallKey));
    EXPECT_FALSE(PathExists(game_->shortcut));
    EXPECT_FALSE(PathExists(game_->group + L"\\Valdris3"));
    EXPECT_TRUE(PathExists(game_->group)) << "the maker's group stays, even empty";
    EXPECT_FALSE(PathExists(game_->plain));
    EXPECT_FALSE(PathExists(install_ + L"\\vd.exe"));
    EXPECT_FALSE(PathExists(install_ + L"\\Config.ini"));
    EXPECT_FALSE(PathExists(install_ + L"\\data"));
    EXPECT_TRUE(PathExists(install_ + L"\\locked\\readonly.dat")) << "left for the batch file";

    const auto requests = server_.Requests();
    // Exactly one report per run, so a retried or doubled send fails here.
    ASSERT_EQ(requests.size(), requestsBefore + 1);
    const auto& post = requests.back();
    EXPECT_EQ(post.method, "POST");
    EXPECT_EQ(post.path, "/");
    EXPECT_EQ(post.FieldText("game_id"), "174");
    EXPECT_EQ(post.FieldText("action"), "uninstall");
    EXPECT_EQ(post.FieldText("agent_id"), "12");
    EXPECT_EQ(post.FieldText("site_id"), "7");
    EXPECT_EQ(post.FieldText("user_name"), "abcd1234");
    std::string adapters;
    // The return value is ignored; only the adapter text is used to build the expected pattern.
    static_cast<void>(GetAdapterAddressText(&adapters));
    const std::string uuid = post.FieldText("uuid");
    // The uuid must be the adapter text, with '#' and ':' escaped for the regex, followed by '-'
    // and 32 uppercase hex digits. For example, "AA:BB" becomes the pattern "AA\:BB-[0-9A-F]{32}".
    EXPECT_TRUE(std::regex_match(
        uuid,
        std::regex(std::regex_replace(adapters, std::regex(R"([#:])"), "\\$&") + "-[0-9A-F]{32}")))
        << uuid;
    const unsigned long long reported =
        std::strtoull(post.FieldText("uninstall_time").c_str(), nullptr, 10);
    // The reported time must fall within 60 seconds of the local clock's span around the run: no
    // earlier than clockBefore - 60 and no later than now + 60.
    EXPECT_GE(reported + 60, clockBefore);
    EXPECT_LE(reported, fixtures::LocalClockSeconds() + 60);

    const auto opened = urls_.Urls();
    // The feedback page is opened once per run.
    ASSERT_EQ(opened.size(), urlsBefore + 1);
    EXPECT_EQ(opened.back(), std::string(VD_FEEDBACK_SITE) + "/htmlcode/304.html");

    CheckBatchRemovesTheRest();
    // Cleared so that a later case with no client title finds no client_ at the check above.
    client_.reset();
  }
}

// A client that is back each time it is ended (a watchdog restarting it) is
// ended three times, each attempt followed by a pause in which the new one
// comes up; the fourth is left running and the uninstall goes on.
TEST_F(UninstallRun, EndsARunningClientAtMostThreeTimes) {
  // No client is started through Prepare; the watchdog below owns every client so it can replace
  // each one that ends.
  Prepare(L"Valdris3 restarted client", nullptr, false);
  std::vector<std::unique_ptr<fixtures::StandInClient>> clients;
  clients.push_back(std::make_unique<fixtures::StandInClient>(L"Valdris3", false));
  ASSERT_TRUE(clients.back()->Window());
  std::atomic<bool> stop{false};
  std::thread watchdog([&] {
    // Each time the newest client ends, within a 20 ms wait, a new one is started. Six clients is
    // a hard cap so a runaway loop stops.
    while (!stop && clients.size() < 6) {
      if (clients.back()->Ended(20))
        clients.push_back(std::make_unique<fixtures::StandInClient>(L"Valdris3", false));
    }
  });
  RunWorker();
  // Stopped only after the worker has finished, so no further client is started.
  stop = true;
  watchdog.join();
  // Three were ended and replaced by the watchdog, and the fourth was never ended, so the worker
  // made three attempts.
  ASSERT_EQ(clients.size(), 4u) << "clients started";
  for (std::size_t i = 0; i < 3; ++i) EXPECT_TRUE(clients[i]->Ended(0)) << i;
  EXPECT_FALSE(clients[3]->Ended(0)) << "a fourth attempt";
  EXPECT_EQ(progress_, (std::vector<int>{10, 15, 20, 40, 50, 60, 70, 80, 100}));
  EXPECT_FALSE(PathExists(install_ + L"\\vd.exe"));
}

// An installation whose client never reached the server (offline since it
// was installed) is counted at the latest when it is removed.
TEST_F(UninstallRun, SendsTheClientsKeptReportsBeforeItsOwn) {
  Prepare(L"Valdris3 offline", nullptr, false);
  // The kept reports carry recent timestamps of 60 and 30 seconds ago.
  const auto now = static_cast<std::uint64_t>(std::time(nullptr));
  const std::vector<KeptReport> kept = {
      {now - 60, "game_id=1306&action=install&install_time=1765000000&uuid=&agent_id=12&site_id=7"},
      {now - 30,
       "game_id=1306&action=close&logout_time=1765000100&uuid=&agent_id=12&site_id=7&user_name=p"},
  };
  // The file is written in the format the client keeps, inside the installation folder where the
  // worker looks for it.
  const std::string file = FormatKeptReports(kept);
  HANDLE out = CreateFileW((install_ + L"\\KeptReports.dat").c_str(), GENERIC_WRITE, 0, nullptr,
                           CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
  ASSERT_NE(out, INVALID_HANDLE_VALUE);
  DWORD written = 0;
  WriteFile(out, file.data(), static_cast<DWORD>(file.size()), &written, nullptr);
  CloseHandle(out);
  const std::size_t before = server_.Requests().size();

  RunWorker();
  const auto requests = server_.Requests();
  // The kept bodies are sent unchanged and in file order, then the uninstall report. The file is
  // deleted afterwards.
  ASSERT_EQ(requests.size(), before + 3);
  EXPECT_EQ(requests[before].body, kept[0].body);
  EXPECT_EQ(requests[before + 1].body, kept[1].body);
  EXPECT_EQ(requests[before + 2].FieldText("action"), "uninstall");
  EXPECT_FALSE(PathExists(install_ + L"\\KeptReports.dat"));
}

// Without vd.exe the folder is still the installation while it holds nothing
// but what an installation makes: a second run finishes an uninstall that
// was closed after vd.exe had gone. Anything else makes it somebody's folder.
TEST_F(UninstallRun, AFolderWithoutTheClientIsEmptiedOnlyWhenNothingButTheInstallationIsLeft) {
  struct Case {
    const wchar_t* folder;
    bool userData;
    bool emptied;
  } cases[] = {
      {L"interrupted uninstall", false, true},
      {L"not an installation", true, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << "user data: " << c.userData);
    Prepare(c.folder, nullptr, false);
    // Both cases lose vd.exe; only the other files decide whether the folder still counts as the
    // installation.
    ASSERT_TRUE(DeleteFileW((install_ + L"\\vd.exe").c_str()));
    // For the interrupted case, the user-like data and the read-only file are removed and a
    // leftover batch file is added, so only files an installation makes remain.
    if (!c.userData) {
      fixtures::RemoveTree(install_ + L"\\data");
      fixtures::RemoveTree(install_ + L"\\locked");
      WriteTextFile(install_ + L"\\korvan_uninstall.bat", "@echo off\r\n");
    }
    // Planned again because Prepare planned while vd.exe still existed.
    plan_ = PlanForFolder(install_);
    plan_.statsUrl = server_.BaseUrl();
    EXPECT_EQ(plan_.installFolderDeletable, c.emptied);

    RunWorker();
    EXPECT_FALSE(PathExists(game_->plain)) << "the other steps run either way";
    // Nothing read-only is left in this case, so the worker alone removes the folder.
    if (c.emptied) {
      // Nothing of it is in use here, so the worker removes it all.
      EXPECT_FALSE(PathExists(install_));
      continue;
    }
    EXPECT_TRUE(PathExists(install_ + L"\\Config.ini"));
    EXPECT_TRUE(PathExists(install_ + L"\\vd_uninstall.exe"));
    EXPECT_TRUE(PathExists(install_ + L"\\data\\hidden\\b.dat"));
    // For a folder the plan may not delete, handing over writes no batch file.
    HandOverToBatch(plan_);
    EXPECT_FALSE(PathExists(install_ + L"\\korvan_uninstall.bat"));
  }
}

// Every known folder of the system and the user, and every folder above one,
// as written and as reached through a link in a parent.
TEST(GuardedFolders, HoldEveryKnownFolderAndTheFoldersAboveIt) {
  // Each of these folders must be guarded, as must the folder directly above it, while a subfolder
  // below it stays allowed.
  const KNOWNFOLDERID ids[] = {
      FOLDERID_LocalAppData,    FOLDERID_RoamingAppData, FOLDERID_LocalAppDataLow,
      FOLDERID_ProgramData,     FOLDERID_Pictures,       FOLDERID_Music,
      FOLDERID_Videos,          FOLDERID_SavedGames,     FOLDERID_Public,
      FOLDERID_PublicDocuments, FOLDERID_StartMenu,      FOLDERID_Programs,
      FOLDERID_Profile,         FOLDERID_Desktop,        FOLDERID_Documents,
      FOLDERID_Downloads,       FOLDERID_Windows,        FOLDERID_ProgramFiles,
      FOLDERID_UserProfiles,
  };
  const auto start = std::chrono::steady_clock::now();
  // Computed once and reused. The list is a snapshot, so it is rebuilt after the shell folders
  // change below.
  auto guarded = GuardedFolders();
  std::printf("%zu guarded folders, listed and resolved in %lld ms\n", guarded.size(),
              static_cast<long long>(std::chrono::duration_cast<std::chrono::milliseconds>(
                                         std::chrono::steady_clock::now() - start)
                                         .count()));
  const auto isGuarded = [&](const std::wstring& path) {
    return uninstall::IsGuardedFolder(PathFormsOf(path), guarded);
  };
  for (const auto& id : ids) {
    PWSTR raw = nullptr;
    // KF_FLAG_DONT_VERIFY returns the path even where the folder does not exist in this prefix.
    ASSERT_TRUE(SUCCEEDED(SHGetKnownFolderPath(id, KF_FLAG_DONT_VERIFY, nullptr, &raw)));
    const std::wstring path = raw;
    CoTaskMemFree(raw);
    SCOPED_TRACE(testing::Message() << std::string(path.begin(), path.end()));
    EXPECT_TRUE(isGuarded(path));
    EXPECT_TRUE(isGuarded(path.substr(0, path.rfind(L'\\'))));
    // An installation folder inside a known folder is not guarded, so it can be removed.
    EXPECT_FALSE(isGuarded(path + L"\\Korvan\\Valdris3"));
  }

  // The user's Local AppData moved to a folder of the test's.
  const std::wstring root = fixtures::FreshTempFolder(L"guarded");
  const std::wstring local = root + L"\\local";
  CreateDirectoryW(local.c_str(), nullptr);
  CreateDirectoryW((root + L"\\games").c_str(), nullptr);
  EXPECT_FALSE(isGuarded(local));
  // Points the user's Local AppData at the test folder for this scope. Only the rebuilt list sees
  // the change.
  fixtures::ScopedShellFolder moved(L"Local AppData", local);
  guarded = GuardedFolders();
  EXPECT_TRUE(isGuarded(local));
  // root is guarded because it is the folder above the moved Local AppData.
  EXPECT_TRUE(isGuarded(root));

  // A host-side link makes root reachable as root\alias. The guard must match paths through the
  // link as well as paths as written.
  const std::string aliasHost = fixtures::HostPathOf(root) + "/alias";
  ASSERT_TRUE(fixtures::MakeHostLink(fixtures::HostPathOf(root), aliasHost, root + L"\\alias"));
  EXPECT_TRUE(isGuarded(root + L"\\alias\\local"));
  EXPECT_TRUE(isGuarded(root + L"\\alias"));
  // Through the link, the rules stay the same: a sibling of the guarded folder and a folder below
  // it are not guarded.
  EXPECT_FALSE(isGuarded(root + L"\\alias\\games"));
  EXPECT_FALSE(isGuarded(root + L"\\alias\\local\\Valdris3"));
  EXPECT_TRUE(fixtures::RemoveHostLink(aliasHost, root + L"\\alias"));
  fixtures::RemoveTree(root);
}

// The maker's folder the installer makes around its default installation
// folder goes with the installation when nothing else is left in it.
TEST(SelfDeleteBatch, RemovesTheMakersFolderOnlyWhenItIsLeftEmpty) {
  wchar_t local[MAX_PATH] = {};
  ASSERT_TRUE(SHGetSpecialFolderPathW(nullptr, local, CSIDL_LOCAL_APPDATA, FALSE));
  // inMakerFolder is true only for a folder one level below the maker's folder in Local AppData.
  // The maker's name matches without regard to case.
  EXPECT_TRUE(PlanForFolder(std::wstring(local) + L"\\Korvan\\Valdris3").inMakerFolder);
  EXPECT_TRUE(PlanForFolder(std::wstring(local) + L"\\KORVAN\\Valdris3").inMakerFolder);
  EXPECT_FALSE(PlanForFolder(std::wstring(local) + L"\\Korvan").inMakerFolder);
  // The same names outside Local AppData do not count.
  EXPECT_FALSE(PlanForFolder(fixtures::FreshTempFolder(L"Korvan") + L"\\Valdris3").inMakerFolder);

  for (const bool somethingElse : {false, true}) {
    SCOPED_TRACE(testing::Message() << "something else in the maker's folder: " << somethingElse);
    const std::wstring maker = fixtures::FreshTempFolder(L"maker");
    const std::wstring install = maker + L"\\Valdris3";
    CreateDirectoryW(install.c_str(), nullptr);
    for (const wchar_t* name : {L"\\vd.exe", L"\\vd_uninstall.exe", L"\\Config.ini"})
      WriteTextFile(install + name, "x");
    if (somethingElse) WriteTextFile(maker + L"\\other game.dat", "kept");
    // The three files alone still count as an installation, so the folder may be deleted.
    ASSERT_TRUE(PlanForFolder(install).installFolderDeletable);
    // The text the wizard hands over for a folder below Local AppData, without
    // starting Wine's interpreter on it (it spins on the final zero byte).
    const auto folderText = BatchFolderText(install);
    ASSERT_TRUE(folderText);
    // The temporary maker folder is not under Local AppData, so the maker-folder removal is asked
    // for explicitly through the second argument instead of coming from the plan.
    const auto text = uninstall::BuildSelfDeleteBatchText(*folderText, true);
    ASSERT_TRUE(text);
    WriteTextFile(install + L"\\korvan_uninstall.bat", *text);
    ASSERT_TRUE(fixtures::RunBatchLines(install + L"\\korvan_uninstall.bat"));
    EXPECT_FALSE(PathExists(install));
    // The maker's folder goes only when the installation was the last thing in it; other content
    // keeps it unchanged.
    EXPECT_EQ(PathExists(maker), somethingElse);
    if (somethingElse) {
      EXPECT_EQ(fixtures::ReadFileBytes(maker + L"\\other game.dat"), "kept");
    }
    fixtures::RemoveTree(maker);
  }
}

// The frame commands waiting in this thread's queue for a window.
std::vector<std::pair<WPARAM, LPARAM>> TakeFrameCommands(HWND window) {
  // Takes only frame commands for this window, in the order they were posted, and leaves every
  // other message queued.
  std::vector<std::pair<WPARAM, LPARAM>> commands;
  MSG msg;
  while (PeekMessageW(&msg, window, uninstall::kFrameCommandMessage,
                      uninstall::kFrameCommandMessage, PM_REMOVE))
    commands.emplace_back(msg.wParam, msg.lParam);
  return commands;
}

// Posts made from another thread reach the queue of the thread that created the window, which is
// this one. After Detach, both calls return false and post nothing.
TEST(ProgressLink, PostsFrameCommandsUntilTheWizardDetaches) {
  HWND wizard = CreateWindowExW(0, L"STATIC", L"wizard", 0, 0, 0, 10, 10, HWND_MESSAGE, nullptr,
                                nullptr, nullptr);
  ASSERT_TRUE(wizard);
  ProgressLink link(wizard);
  std::thread worker([&link] {
    EXPECT_TRUE(link.Show(40));
    EXPECT_TRUE(link.Finish());
  });
  worker.join();
  using Commands = std::vector<std::pair<WPARAM, LPARAM>>;
  EXPECT_EQ(TakeFrameCommands(wizard),
            (Commands{{uninstall::kUninstallProgress, 40}, {uninstall::kUninstallFinished, 0}}));

  link.Detach();
  EXPECT_FALSE(link.Show(50));
  EXPECT_FALSE(link.Finish());
  EXPECT_TRUE(TakeFrameCommands(wizard).empty());
  DestroyWindow(wizard);
}

// Stands in for thread creation by failing with ERROR_NOT_ENOUGH_MEMORY set as the last error, so
// the start's failure path runs.
HANDLE RefuseThread(LPTHREAD_START_ROUTINE, LPVOID) {
  SetLastError(ERROR_NOT_ENOUGH_MEMORY);
  return nullptr;
}

TEST(StartUninstallWorker, AThreadThatCannotBeMadeRunsNothingAndKeepsNothing) {
  HWND wizard = CreateWindowExW(0, L"STATIC", L"wizard", 0, 0, 0, 10, 10, HWND_MESSAGE, nullptr,
                                nullptr, nullptr);
  auto link = std::make_shared<ProgressLink>(wizard);
  EXPECT_FALSE(StartUninstallWorker(PlanForFolder(fixtures::FreshTempFolder(L"no thread")), link,
                                    RefuseThread));
  // A use count of 1 means only this test still holds the link, so the start record was released
  // when the thread could not be made.
  EXPECT_EQ(link.use_count(), 1) << "the worker's start record is freed";
  // Waits long enough for a late post to appear before checking that none came.
  Sleep(200);
  EXPECT_TRUE(TakeFrameCommands(wizard).empty());
  DestroyWindow(wizard);
}

enum class Apartment { None, Single, Multi };

// This thread's COM apartment, left as it was.
Apartment ApartmentOfThisThread() {
  // The probe asks for an apartment-threaded apartment. RPC_E_CHANGED_MODE means the thread is
  // already multithreaded. S_OK means no apartment existed, and S_FALSE means an
  // apartment-threaded one did. Either success is balanced by CoUninitialize, so the thread is
  // left as found.
  const HRESULT probe = CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED);
  if (probe == RPC_E_CHANGED_MODE) return Apartment::Multi;
  if (SUCCEEDED(probe)) CoUninitialize();
  return probe == S_OK ? Apartment::None : Apartment::Single;
}

// Each case runs on a fresh thread so that apartment state cannot carry over between cases.
TEST(ScopedComApartment, MakesTheThreadApartmentThreadedAndUndoesOnlyItsOwn) {
  struct Case {
    const char* name;
    DWORD before;  // COINIT_* flags of an earlier initialisation, or ~0u for none
    Apartment inside;
  } cases[] = {
      {"fresh thread", ~0u, Apartment::Single},
      {"apartment-threaded already", COINIT_APARTMENTTHREADED, Apartment::Single},
      {"multithreaded already", COINIT_MULTITHREADED, Apartment::Multi},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::thread([&c] {
      // An earlier initialisation counts only if it was asked for and succeeded, and only then is
      // it balanced at the end.
      const bool earlier = c.before != ~0u && SUCCEEDED(CoInitializeEx(nullptr, c.before));
      const Apartment before = ApartmentOfThisThread();
      {
        // Inside the scope, the thread is apartment-threaded, unless it was already multithreaded,
        // which stays as it was.
        const ScopedComApartment com;
        EXPECT_EQ(ApartmentOfThisThread(), c.inside);
      }
      EXPECT_EQ(ApartmentOfThisThread(), before) << "as it was before";
      if (earlier) CoUninitialize();
    }).join();
  }
}

// The folder name has characters an ANSI code page may not hold. The text must contain no '?' from
// a lossy conversion and must lead back to exactly the same folder once its short form is
// expanded.
TEST(BatchFolderText, IsExactOrAbsent) {
  const std::wstring folder = fixtures::FreshTempFolder(L"游戏 Valdris3");
  const auto text = BatchFolderText(folder);
  ASSERT_TRUE(text) << "the short form converts where the long one does not";
  EXPECT_EQ(text->find('?'), std::string::npos);
  wchar_t wide[MAX_PATH] = {}, longForm[MAX_PATH] = {};
  MultiByteToWideChar(CP_ACP, 0, text->c_str(), -1, wide, MAX_PATH);
  GetLongPathNameW(wide, longForm, MAX_PATH);
  EXPECT_EQ(std::wstring(longForm), folder);
  fixtures::RemoveTree(folder);
}

}  // namespace
