/*
 * Drives the installer's interactive wizard by posting button clicks to its windows. It checks
 * that a folder already holding someone else's file is refused with a message box naming that
 * folder, and that the wizard stays open afterwards. After the wizard is cancelled, the test
 * checks that the file is unchanged, no game executable was written and no uninstall entry exists.
 * Windows are found by polling the process's shown dialogs.
 */
#include <windows.h>

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <string>
#include <thread>

#include "ProcessRunner.h"
#include "ProcessWindows.h"
#include "RegistryValues.h"
#include "SetupFixture.h"
#include "Win32Owners.h"

namespace installertest {
namespace {

namespace fs = std::filesystem;

// A visible dialog of the process other than skip: the installer's own
// window, or a message box above it.
HWND FindDialogOf(DWORD processId, HWND skip) {
  for (HWND dialog : testsupport::ShownDialogs(processId)) {
    if (dialog != skip) return dialog;
  }
  return nullptr;
}

HWND WaitForDialogOf(DWORD processId, HWND skip) {
  // Polls every 50 ms for up to 15 s and returns nullptr if no dialog appears.
  const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(15);
  while (std::chrono::steady_clock::now() < end) {
    if (HWND found = FindDialogOf(processId, skip)) return found;
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
  }
  return nullptr;
}

void Press(HWND dialog, int id) {
  // A posted click returns at once, so the test thread does not wait while the installer handles
  // the click or shows a modal box.
  PostMessageW(dialog, WM_COMMAND, MAKEWPARAM(id, BN_CLICKED),
               reinterpret_cast<LPARAM>(GetDlgItem(dialog, id)));
}

std::wstring TextOf(HWND window) {
  wchar_t text[512] = {};
  GetWindowTextW(window, text, 512);
  return text;
}

TEST_F(SetupTest, TheWizardRefusesAForeignFolderAndStaysOnItsPage) {
  // Named like the game, so that the installer would use it as it is.
  const std::wstring folder = Scratch(L"photos\\Valdris3");
  fs::create_directories(folder);
  ASSERT_TRUE(WriteFileBytes(folder + L"\\holiday.jpg", "kept"));

  // No /S is passed, so the wizard is shown, with its folder preset by /D=.
  UniqueKernelHandle setup(
      StartProcess(L"\"" + BuildPath(L"installer\\vd_setup.exe") + L"\" /D=" + folder));
  ASSERT_TRUE(setup);
  const DWORD id = GetProcessId(setup.Get());
  HWND wizard = WaitForDialogOf(id, nullptr);
  ASSERT_NE(wizard, nullptr);
  Press(wizard, IDOK);  // welcome page: next
  // The pause lets the folder page replace the welcome page before the same button is pressed
  // again.
  std::this_thread::sleep_for(std::chrono::milliseconds(500));
  Press(wizard, IDOK);  // folder page: install

  HWND box = WaitForDialogOf(id, wizard);
  ASSERT_NE(box, nullptr) << "no refusal";
  // The text of the box's item 0xFFFF must contain the full folder path.
  EXPECT_NE(TextOf(GetDlgItem(box, 0xFFFF)).find(folder), std::wstring::npos);
  Press(box, IDOK);
  std::this_thread::sleep_for(std::chrono::milliseconds(500));
  // A zero timeout that reports WAIT_TIMEOUT means the installer is still running after the
  // refusal.
  EXPECT_EQ(WaitForSingleObject(setup.Get(), 0), static_cast<DWORD>(WAIT_TIMEOUT));

  Press(wizard, IDCANCEL);
  // Cancelling may ask for confirmation; Yes is pressed only if such a box appears within 15 s.
  if (HWND confirm = WaitForDialogOf(id, wizard)) Press(confirm, IDYES);
  EXPECT_EQ(WaitForSingleObject(setup.Get(), 15000), static_cast<DWORD>(WAIT_OBJECT_0));
  // Ends an installer that did not exit, so it does not outlive the test.
  if (WaitForSingleObject(setup.Get(), 0) != WAIT_OBJECT_0) TerminateProcess(setup.Get(), 1);

  EXPECT_EQ(ReadFileBytes(folder + L"\\holiday.jpg"), "kept");
  EXPECT_FALSE(fs::exists(folder + L"\\vd.exe"));
  EXPECT_FALSE(RegistryKeyExists(HKEY_CURRENT_USER, kUninstallKey));
}

}  // namespace
}  // namespace installertest
