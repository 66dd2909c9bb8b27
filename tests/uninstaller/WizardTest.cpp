/*
 * Drives the shipped uninstaller through its wizard window by posting clicks at fixed client
 * coordinates, then checks its pixels, the registry, the installation's files, the reports the
 * statistics service receives and the pages opened through the URL recorder. Each test starts from
 * the Wizard fixture, whose SetUp makes the compatibility key, starts the service and only then
 * starts the uninstaller in the prepared game folder. The parameterised suites reuse that fixture
 * with one click each: one suite clicks on the question view, the other clicks while the box about
 * a running client is up.
 */
#include <gtest/gtest.h>
#include <winsock2.h>
#include <windows.h>

#include <chrono>
#include <cstdio>
#include <set>
#include <string>
#include <vector>

#include "ProcessWindows.h"
#include "BatchText.h"
#include "ClientProcess.h"
#include "InstalledGame.h"
#include "MessageBoxAnswer.h"
#include "PrefixFixtures.h"
#include "ScreenPixels.h"
#include "StatsService.h"
#include "UninstallNames.h"
#include "UninstallerProcess.h"
#include "WinTestSupport.h"
#include "vd_config.h"

namespace {

using fixtures::PathExists;

using fixtures::Click;
using fixtures::kCancel;
using fixtures::kCheckBox;
using fixtures::kClose;
using fixtures::kContinue;

// True only when a DWORD value named by the full program path exists under the compatibility key
// and holds 1; a missing value, another type or any other number gives false.
bool CompatibilityMarked(const std::wstring& program) {
  DWORD value = 0, size = sizeof value;
  return RegGetValueW(HKEY_CURRENT_USER, fixtures::kCompatibilityKey, program.c_str(),
                      RRF_RT_REG_DWORD, nullptr, &value, &size) == ERROR_SUCCESS &&
         value == 1;
}

// The real vd_uninstall.exe, copied into a prepared installation and started
// as a user would start it.
class Wizard : public ::testing::Test {
 protected:
  void SetUp() override {
    HKEY key = nullptr;
    // Creates the key, or opens it when it already exists, and closes it at once: only the key's
    // existence matters to the uninstaller started next.
    RegCreateKeyExW(HKEY_CURRENT_USER, fixtures::kCompatibilityKey, 0, nullptr, 0, KEY_ALL_ACCESS,
                    nullptr, &key, nullptr);
    RegCloseKey(key);
    // An assertion failing in SetUp skips the test body, so no test runs against a wizard that
    // never showed.
    ASSERT_TRUE(service_.Start(testsupport::ConfiguredStatsPort()))
        << "the statistics service on the port of VD_STATS_URL";
    ASSERT_TRUE(uninstaller_.Start(fixtures::UninstallerProcess::Shipped(), game_.folder))
        << "the wizard window of the built uninstaller appears";
    // Copied out so the tests and the helpers below need not go through uninstaller_ each time.
    program_ = uninstaller_.Program();
    processId_ = uninstaller_.ProcessId();
    wizard_ = uninstaller_.Wizard();
  }

  [[nodiscard]] bool Ended(DWORD waitMs) const { return uninstaller_.Ended(waitMs); }

  // Members are built in this order and torn down in reverse. desktop_ must precede game_, whose
  // constructor takes desktop_.Folder(). uninstaller_ comes last, so it ends the program before
  // the installation, the service and the recorder go.
  testsupport::ScopedUnmanagedWindows unmanaged_{L"vd_uninstall.exe"};
  fixtures::ScopedDesktop desktop_;
  fixtures::UrlRecorder urls_;
  testsupport::StatsService service_;
  fixtures::InstalledGame game_{L"Valdris3 wizard", desktop_.Folder()};
  fixtures::UninstallerProcess uninstaller_;
  std::wstring program_;
  DWORD processId_ = 0;
  HWND wizard_ = nullptr;
};

TEST_F(Wizard, ContinueUninstallsAndHandsTheRestToTheBatchFile) {
  RECT window = {};
  GetWindowRect(wizard_, &window);
  EXPECT_EQ(window.right - window.left, 435);
  EXPECT_EQ(window.bottom - window.top, 330);
  RECT work = {};
  SystemParametersInfoW(SPI_GETWORKAREA, 0, &work, 0);
  // Centred in the work area by integer division: a 1920×1040 work area gives left (1920 − 435) /
  // 2 = 742 and top (1040 − 330) / 2 = 355.
  EXPECT_EQ(window.left, (work.right - work.left - 435) / 2);
  EXPECT_EQ(window.top, (work.bottom - work.top - 330) / 2);
  wchar_t title[64] = {};
  GetWindowTextW(wizard_, title, 64);
  EXPECT_STREQ(title, L"Valdris3卸载向导");
  const testsupport::Pixels question = testsupport::CaptureWindow(wizard_);
  testsupport::SaveBmp(question, testsupport::TestOutputDir() + L"\\uninstall_question_view.bmp");
  EXPECT_EQ(question.At(300, 5), 0xFEBD3Cu) << "the orange title strip";
  // Counts white pixels in the 73 × 19 block at x 7–79, y 3–21; more than 20 of them shows the
  // text was drawn.
  int whiteInTitle = 0;
  for (int y = 3; y < 22; ++y)
    for (int x = 7; x < 80; ++x) whiteInTitle += question.At(x, y) == 0xFFFFFFu;
  EXPECT_GT(whiteInTitle, 20) << "the white title text from 7 pixels on";

  // The check box opens ticked; each click flips it. Its looks inside, as
  // 143_check_ticked.png and 135_check_box.png draw them: a dark fill under a
  // yellow mark, or white.
  const auto expectLook = [](const testsupport::Pixels& shot, bool ticked) {
    EXPECT_EQ(shot.At(29, 297), ticked ? 0x2A3076u : 0xFFFFFFu) << (ticked ? "ticked" : "unticked");
    EXPECT_EQ(shot.At(31, 299), ticked ? 0xFBE09Bu : 0xFFFFFFu) << (ticked ? "ticked" : "unticked");
  };
  expectLook(question, true);
  // The box starts ticked, so the first click must show it unticked and the second ticked again.
  for (bool ticked : {false, true}) {
    Click(wizard_, kCheckBox);
    Click(wizard_, {200, 200});  // the mouse leaves the box
    // Gives the wizard time to repaint before the capture.
    Sleep(300);
    expectLook(testsupport::CaptureWindow(wizard_), ticked);
  }

  // Timing starts just before the click, so both figures below include the 400 ms wait and the 15
  // s polling loop.
  const auto start = std::chrono::steady_clock::now();
  Click(wizard_, kContinue);
  Sleep(400);
  const testsupport::Pixels progress = testsupport::CaptureWindow(wizard_);
  testsupport::SaveBmp(progress, testsupport::TestOutputDir() + L"\\uninstall_progress_view.bmp");
  // The progress view: the buttons, the check box and its label give way to
  // the background; the bar's track (or its fill) stands where they were.
  const auto differingFromBackground = [&progress](RECT r) {
    int n = 0;
    for (int y = r.top; y < r.bottom; ++y)
      for (int x = r.left; x < r.right; ++x) n += progress.At(x, y) != progress.At(15, y);
    return n;
  };
  EXPECT_EQ(differingFromBackground({25, 293, 37, 305}), 0) << "the check box is hidden";
  EXPECT_EQ(differingFromBackground({40, 290, 240, 310}), 0) << "the label is hidden";
  EXPECT_EQ(differingFromBackground({250, 287, 324, 308}), 0) << "the continue button is hidden";
  EXPECT_EQ(differingFromBackground({335, 287, 409, 308}), 0) << "the cancel button is hidden";
  // A one-pixel row from x 32 to 402: all 371 of its pixels must differ from the background, so
  // the bar spans the whole row.
  EXPECT_EQ(differingFromBackground({32, 281, 403, 282}), 403 - 32) << "the bar shows";

  // Polls for up to 15 s until the wizard window is destroyed; the process may outlive its window,
  // so Ended is checked separately after this.
  while (IsWindow(wizard_) && std::chrono::steady_clock::now() - start < std::chrono::seconds(15))
    Sleep(10);
  const auto untilClosed = std::chrono::duration_cast<std::chrono::milliseconds>(
      std::chrono::steady_clock::now() - start);
  std::printf("continue click to the wizard window closing, no client running: %lld ms\n",
              static_cast<long long>(untilClosed.count()));
  RecordProperty("continue_to_close_ms", static_cast<int>(untilClosed.count()));
  ASSERT_TRUE(Ended(15000));
  const auto took = std::chrono::duration_cast<std::chrono::milliseconds>(
      std::chrono::steady_clock::now() - start);
  std::printf("continue click to the end of the uninstaller, no client running: %lld ms\n",
              static_cast<long long>(took.count()));
  RecordProperty("continue_to_exit_ms", static_cast<int>(took.count()));

  // With no client running, Continue uninstalls without asking. The program stays marked, and the
  // uninstall key, shortcuts, program group and vd.exe are gone. The service gets exactly one
  // "uninstall" report, and the feedback page is the only URL opened.
  EXPECT_TRUE(CompatibilityMarked(program_));
  EXPECT_FALSE(fixtures::KeyExists(fixtures::kUninstallKey));
  EXPECT_FALSE(PathExists(game_.shortcut));
  EXPECT_FALSE(PathExists(game_.plain));
  EXPECT_FALSE(PathExists(game_.group + L"\\Valdris3"));
  EXPECT_FALSE(PathExists(game_.folder + L"\\vd.exe"));
  const auto reports = service_.Reports();
  ASSERT_EQ(reports.size(), 1u);
  EXPECT_EQ(reports[0].action, "uninstall");
  EXPECT_EQ(urls_.Urls(),
            std::vector<std::string>{std::string(VD_FEEDBACK_SITE) + "/htmlcode/304.html"});
  // Narrows each wchar_t to a char one by one, which keeps the text only while the folder path is
  // ASCII.
  const std::string folder(game_.folder.begin(), game_.folder.end());  // ASCII
  // The batch file left in the folder must match byte for byte the text the shared builder makes
  // for that folder.
  EXPECT_EQ(fixtures::ReadFileBytes(game_.folder + L"\\korvan_uninstall.bat"),
            *uninstall::BuildSelfDeleteBatchText(folder));
}

TEST_F(Wizard, AnsweringNoKeepsTheQuestionView) {
  fixtures::StandInClient client(L"Valdris3", false);
  ASSERT_TRUE(client.Window());
  const testsupport::Pixels before = testsupport::CaptureWindow(wizard_);
  {
    // The answer object acts only while it lives; the block ends it once the box has been
    // answered.
    fixtures::MessageBoxAnswer answer(processId_, IDNO);
    Click(wizard_, kContinue);
    EXPECT_TRUE(answer.Wait());
  }
  // Off the button, so that its hover look does not count.
  PostMessageW(wizard_, WM_MOUSEMOVE, 0, MAKELPARAM(10, 150));
  Sleep(300);
  const testsupport::Pixels after = testsupport::CaptureWindow(wizard_);
  // The continue button's centre pixel must match its look before the click; on the progress view
  // the button is hidden and that pixel would be background.
  EXPECT_EQ(after.At(kContinue.x, kContinue.y), before.At(kContinue.x, kContinue.y))
      << "still the question view";
  // Still running after 1.5 s: the No answer did not start the uninstall.
  EXPECT_FALSE(Ended(1500));
  EXPECT_FALSE(client.Ended(0));
  EXPECT_TRUE(game_.Untouched());

  Click(wizard_, kClose);
  EXPECT_TRUE(Ended(10000));
  EXPECT_TRUE(game_.Untouched());
}

// The real client, started from the installation as a player starts it:
// "Yes" ends it hard (it sends no report of its own end) before the files go.
TEST_F(Wizard, AnsweringYesEndsTheRealRunningClient) {
  // Copies the built client over the installation's vd.exe so that the real client runs from the
  // folder being uninstalled.
  ASSERT_TRUE(CopyFileW(BuiltClient().c_str(), (game_.folder + L"\\vd.exe").c_str(), FALSE));
  ClientProcess client;
  ASSERT_TRUE(client.Start(game_.folder + L"\\vd.exe", game_.folder));
  ASSERT_NE(client.WaitForFrame(20000), nullptr) << "the client's frame";
  {
    fixtures::MessageBoxAnswer answer(processId_, IDYES);
    Click(wizard_, kContinue);
    ASSERT_TRUE(answer.Wait());
    EXPECT_EQ(answer.shownCaption, L"Valdris3");
  }
  ASSERT_TRUE(Ended(20000));
  // A handle with SYNCHRONIZE alone is enough to wait on; a zero-millisecond wait returns
  // WAIT_OBJECT_0 only if the client has already ended.
  UniqueKernelHandle process(OpenProcess(SYNCHRONIZE, FALSE, client.ProcessId()));
  ASSERT_TRUE(process);
  EXPECT_EQ(WaitForSingleObject(process.Get(), 0), WAIT_OBJECT_0) << "the client still runs";
  EXPECT_EQ(client.ExitCode(), 0u);
  const auto reports = service_.Reports();
  // The client was ended without sending a close report of its own, so the uninstall report must
  // be the only one.
  ASSERT_EQ(reports.size(), 1u) << "the uninstall only, no close report of the client";
  EXPECT_EQ(reports[0].action, "uninstall");
  EXPECT_FALSE(PathExists(game_.folder + L"\\vd.exe"));
}

// name becomes the test's suffix through the name generator below, such as
// LeavesTheInstallationAlone/Cancel.
struct LeaveCase {
  const char* name;
  POINT at;
};

class WizardLeave : public Wizard, public ::testing::WithParamInterface<LeaveCase> {};

// Cancel or Close on the question view ends the program without an uninstall. The compatibility
// mark is already written, but no report is sent and no page is opened.
TEST_P(WizardLeave, LeavesTheInstallationAlone) {
  Click(wizard_, GetParam().at);
  ASSERT_TRUE(Ended(10000));
  EXPECT_TRUE(game_.Untouched());
  EXPECT_TRUE(CompatibilityMarked(program_)) << "written when the wizard opened";
  EXPECT_TRUE(service_.Reports().empty());
  EXPECT_TRUE(urls_.Urls().empty());
}

INSTANTIATE_TEST_SUITE_P(Buttons, WizardLeave,
                         ::testing::Values(LeaveCase{"Cancel", kCancel},
                                           LeaveCase{"Close", kClose}),
                         [](const ::testing::TestParamInfo<LeaveCase>& test) {
                           return std::string(test.param.name);
                         });

// What reaches the wizard while the box about the running client asks: the
// box belongs to the wizard, one uninstall runs at most, and none once the
// wizard is gone.
struct WhileAskingCase {
  const char* name;
  POINT click;  // posted to the wizard while the box is up
  bool uninstalls;
};

class WizardWhileAsking : public Wizard, public ::testing::WithParamInterface<WhileAskingCase> {};

TEST_P(WizardWhileAsking, StartsOneUninstallAtMost) {
  fixtures::StandInClient client(L"Valdris3", false);
  ASSERT_TRUE(client.Window());
  Click(wizard_, kContinue);
  std::vector<HWND> boxes;
  // Waits up to 500 × 20 ms = 10 s for the confirmation box to appear.
  for (int i = 0; i < 500 && boxes.empty(); ++i) {
    Sleep(20);
    boxes = fixtures::ShownMessageBoxes(processId_);
  }
  ASSERT_EQ(boxes.size(), 1u) << "the confirmation";
  // The box is owned by the wizard, and the wizard is disabled until it is answered.
  EXPECT_EQ(GetWindow(boxes[0], GW_OWNER), wizard_);
  EXPECT_FALSE(IsWindowEnabled(wizard_)) << "the wizard waits for the answer";

  // Posted clicks reach even a disabled wizard, as every click did while the
  // box had no owner.
  Click(wizard_, GetParam().click);
  Sleep(500);
  EXPECT_LE(fixtures::ShownMessageBoxes(processId_).size(), 1u) << "never a second box";
  // Yes to every box still or newly up.
  std::set<HWND> answered;
  const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(2);
  while (std::chrono::steady_clock::now() < end) {
    for (HWND box : fixtures::ShownMessageBoxes(processId_))
      if (answered.insert(box).second) SendMessageW(GetDlgItem(box, IDYES), BM_CLICK, 0, 0);
    Sleep(50);
  }
  EXPECT_LE(answered.size(), 1u);

  ASSERT_TRUE(Ended(20000));
  EXPECT_EQ(uninstaller_.ExitCode(), 0u) << "no crash";
  // ContinueAgain expects exactly one uninstall after Yes. Cancel and Close expect the posted
  // click to have ended the wizard, so the Yes that may follow starts nothing.
  if (GetParam().uninstalls) {
    EXPECT_TRUE(client.Ended(0));
    EXPECT_EQ(service_.Reports().size(), 1u) << "one uninstall report";
    EXPECT_EQ(urls_.Urls().size(), 1u) << "one feedback page";
    EXPECT_FALSE(PathExists(game_.folder + L"\\vd.exe"));
  } else {
    EXPECT_FALSE(client.Ended(0)) << "no worker started";
    EXPECT_TRUE(game_.Untouched());
    EXPECT_TRUE(service_.Reports().empty());
    EXPECT_TRUE(urls_.Urls().empty());
  }
}

INSTANTIATE_TEST_SUITE_P(Clicks, WizardWhileAsking,
                         ::testing::Values(WhileAskingCase{"ContinueAgain", kContinue, true},
                                           WhileAskingCase{"Cancel", kCancel, false},
                                           WhileAskingCase{"Close", kClose, false}),
                         [](const ::testing::TestParamInfo<WhileAskingCase>& test) {
                           return std::string(test.param.name);
                         });

}  // namespace
