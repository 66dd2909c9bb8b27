/*
 * Locates the client executable and stages copies of it, and runs one client process at a time.
 * PrepareClientFolder gives each run a fresh folder holding a copy named vd.exe.
 * ClientProcess::Start runs that copy with the folder as its working directory. WaitForFrame
 * remembers the frame window so that CloseAndWait can post WM_CLOSE to it, and the destructor
 * terminates a process that is still running.
 */
#include "ClientProcess.h"

#include <chrono>
#include <filesystem>
#include <thread>

#include "ProcessWindows.h"
#include "WinTestSupport.h"

std::wstring BuiltClient() {
  const std::wstring build = testsupport::EnvPath(L"VD_BINARY_DIR");
  // When EnvPath gives an empty string the path becomes relative: .\client\vd.exe.
  return (build.empty() ? L"." : build) + L"\\client\\vd.exe";
}

std::wstring ClientTestBuild(const wchar_t* fileName) {
  wchar_t self[MAX_PATH] = {};
  GetModuleFileNameW(nullptr, self, MAX_PATH);
  const std::wstring path = self;
  // Keeps the test executable's directory with its trailing backslash; C:\t\tests.exe plus x.exe
  // gives C:\t\x.exe.
  return path.substr(0, path.rfind(L'\\') + 1) + fileName;
}

std::wstring PrepareClientFolder(const std::wstring& name, const std::wstring& built) {
  namespace fs = std::filesystem;
  fs::path folder = fs::path(testsupport::TestOutputDir()) / L"client_runs" / name;
  std::error_code ignored;
  // Removal errors are ignored so that a folder that does not exist yet is fine, while the create
  // and copy calls below throw on failure.
  fs::remove_all(folder, ignored);
  fs::create_directories(folder);
  fs::copy_file(built, folder / L"vd.exe", fs::copy_options::overwrite_existing);
  return folder.wstring();
}

std::wstring ClientExeIn(const std::wstring& folder) { return folder + L"\\vd.exe"; }

ClientProcess::~ClientProcess() {
  if (info_.hProcess) {
    // A zero-timeout wait only tests the process state: a process that is still running is
    // terminated with exit code 1.
    if (WaitForSingleObject(info_.hProcess, 0) == WAIT_TIMEOUT) TerminateProcess(info_.hProcess, 1);
    CloseHandle(info_.hProcess);
  }
  if (info_.hThread) CloseHandle(info_.hThread);
}

bool ClientProcess::Start(const std::wstring& exePath, const std::wstring& folder) {
  STARTUPINFOW si = {};
  si.cb = sizeof(si);
  // The quotes keep a path with spaces as a single argument, and the buffer is writable because
  // CreateProcessW may modify it.
  std::wstring commandLine = L"\"" + exePath + L"\"";
  return CreateProcessW(exePath.c_str(), commandLine.data(), nullptr, nullptr, FALSE, 0, nullptr,
                        folder.c_str(), &si, &info_) != FALSE;
}

HWND ClientProcess::WaitForFrame(int timeoutMs) {
  auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
  while (std::chrono::steady_clock::now() < end) {
    const std::vector<HWND> frames =
        testsupport::ProcessWindows(info_.dwProcessId, {L"valdris", L"Valdris3"});
    if (!frames.empty()) return frame_ = frames.front();
    // The 20 ms wait is the poll interval and also ends the search early with nullptr once the
    // process has exited.
    if (WaitForSingleObject(info_.hProcess, 20) == WAIT_OBJECT_0) return nullptr;
  }
  return nullptr;
}

bool ClientProcess::CloseAndWait(int timeoutMs) {
  // Without a frame found by WaitForFrame nothing is posted, and this only waits for the process
  // to exit.
  if (frame_) PostMessageW(frame_, WM_CLOSE, 0, 0);
  return WaitForSingleObject(info_.hProcess, static_cast<DWORD>(timeoutMs)) == WAIT_OBJECT_0;
}

DWORD ClientProcess::ExitCode() const {
  // STILL_ACTIVE is returned while the process still runs or if GetExitCodeProcess fails.
  DWORD code = STILL_ACTIVE;
  GetExitCodeProcess(info_.hProcess, &code);
  return code;
}
