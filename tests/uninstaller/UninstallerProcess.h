#pragma once
#include <windows.h>

#include <string>

#include "Win32Owners.h"

namespace fixtures {

// Client coordinates of the wizard's buttons.
inline constexpr POINT kContinue = {287, 297};
inline constexpr POINT kCancel = {372, 297};
inline constexpr POINT kClose = {422, 12};
inline constexpr POINT kCheckBox = {31, 299};

// A click as the wizard's queue receives it.
void Click(HWND window, POINT at);

// A built uninstaller (its file name in the build's uninstaller or test
// folder) copied into folder as vd_uninstall.exe and started there as a user
// would start it. Ending the test ends the program and the command
// interpreter its batch file started.
class UninstallerProcess {
 public:
  UninstallerProcess() = default;
  ~UninstallerProcess();
  UninstallerProcess(const UninstallerProcess&) = delete;
  UninstallerProcess& operator=(const UninstallerProcess&) = delete;

  // The shipped program, or a test build of it beside the test executable.
  [[nodiscard]] static std::wstring Shipped();
  [[nodiscard]] static std::wstring TestBuild(const wchar_t* fileName);

  // Copies and starts; true once the wizard window shows.
  [[nodiscard]] bool Start(const std::wstring& built, const std::wstring& folder);
  [[nodiscard]] HWND Wizard() const { return wizard_; }
  [[nodiscard]] const std::wstring& Program() const { return program_; }
  [[nodiscard]] DWORD ProcessId() const { return processId_; }
  [[nodiscard]] bool Ended(DWORD waitMs) const;
  [[nodiscard]] DWORD ExitCode() const;

 private:
  std::wstring program_;
  UniqueKernelHandle process_;
  DWORD processId_ = 0;
  HWND wizard_ = nullptr;
};

}  // namespace fixtures
