/*
 * Shared setup for the installer tests: paths below the build folder, the current Unix time,
 * whole-file reads and writes, and a fixture that runs the installer. SetUp empties a scratch
 * folder under the temp path. It points the user's Desktop and Programs shell folders into that
 * folder through registry_, which puts them back when the fixture is destroyed, after TearDown.
 * SetUp and TearDown both delete the uninstall key and the default installation folder.
 * RunInstaller launches the built setup executable with a 30 s limit.
 */
#include "SetupFixture.h"

#include <shlobj.h>

#include <filesystem>
#include <fstream>
#include <iterator>

#include "ProcessRunner.h"
#include "WinePaths.h"

namespace installertest {
namespace {

constexpr wchar_t kShellFolders[] =
    L"Software\\Microsoft\\Windows\\CurrentVersion\\Explorer\\User Shell Folders";

// Errors are ignored, so a tree that is already gone is not a failure.
void RemoveTree(const std::wstring& path) {
  std::error_code ignored;
  std::filesystem::remove_all(path, ignored);
}

}  // namespace

std::wstring BuildPath(const std::wstring& relative) {
  // The build folder comes from VD_BINARY_DIR. Forward slashes are then turned into backslashes,
  // so "installer/vd_setup.exe" becomes "...\installer\vd_setup.exe".
  std::wstring path = testsupport::EnvPath(L"VD_BINARY_DIR") + L"\\" + relative;
  for (auto& c : path) {
    if (c == L'/') c = L'\\';
  }
  return path;
}

std::uint64_t UnixTimeNow() {
  FILETIME ft;
  GetSystemTimeAsFileTime(&ft);
  const std::uint64_t ticks = (std::uint64_t{ft.dwHighDateTime} << 32) | ft.dwLowDateTime;
  // FILETIME counts 100 ns ticks since 1601. Subtracting the 1601-to-1970 offset and dividing by
  // 10^7 gives whole seconds since 1970.
  return (ticks - 116444736000000000ULL) / 10000000ULL;
}

std::string ReadFileBytes(const std::wstring& path) {
  std::ifstream in(std::filesystem::path(path), std::ios::binary);
  // A file that cannot be opened reads as an empty string.
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

bool WriteFileBytes(const std::wstring& path, const std::string& bytes) {
  std::ofstream out(std::filesystem::path(path), std::ios::binary | std::ios::trunc);
  out << bytes;
  return static_cast<bool>(out);
}

void SetupTest::SetUp() {
  // A failed initialization leaves comReady_ false, so TearDown does not call CoUninitialize for a
  // call that did not succeed.
  comReady_ = SUCCEEDED(CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED));
  wchar_t temp[MAX_PATH] = {};
  // GetTempPathW returns a path that ends in a backslash, so the folder name is appended directly.
  GetTempPathW(MAX_PATH, temp);
  scratch_ = std::wstring(temp) + L"vd_setup_tests";
  // Clears anything left over from an earlier run before the new folders are created.
  RemoveTree(scratch_);
  desktop_ = Scratch(L"desktop");
  programs_ = Scratch(L"programs");
  std::filesystem::create_directories(desktop_);
  std::filesystem::create_directories(programs_);
  // Under Wine the desktop is the Unix home folder, shared by every prefix,
  // and shortcuts also become Unix menu entries and icons there unless the
  // menu builder is off.
  ASSERT_TRUE(registry_.Set(kShellFolders, L"Desktop", REG_EXPAND_SZ, desktop_));
  ASSERT_TRUE(registry_.Set(kShellFolders, L"Programs", REG_EXPAND_SZ, programs_));
  ASSERT_TRUE(registry_.Set(L"Software\\Wine\\DllOverrides", L"winemenubuilder.exe", REG_SZ, L""));
  // The result is ignored, so a missing key is fine.
  RegDeleteTreeW(HKEY_CURRENT_USER, kUninstallKey);
  RemoveDefaultInstallation();
}

// The Personal value being replaced is recorded by registry, which restores it when it is
// destroyed.
bool PointDocumentsAt(ScopedUserRegistry& registry, const std::wstring& folder) {
  return registry.Set(kShellFolders, L"Personal", REG_EXPAND_SZ, folder);
}

void SetupTest::TearDown() {
  RegDeleteTreeW(HKEY_CURRENT_USER, kUninstallKey);
  RemoveDefaultInstallation();
  // The scratch folder is deleted here, but the shell folder values still point into it until
  // registry_ is destroyed along with the fixture.
  RemoveTree(scratch_);
  if (comReady_) CoUninitialize();
}

// With an empty folder only "/S" is passed, and the installer chooses its own folder.
std::optional<DWORD> SetupTest::InstallSilently(const std::wstring& folder) const {
  // /D= takes the rest of the command line, spaces included, unquoted.
  return RunInstaller(folder.empty() ? L"/S" : L"/S /D=" + folder);
}

std::optional<DWORD> SetupTest::RunInstaller(const std::wstring& arguments) const {
  // The executable path is quoted because the build folder may contain spaces. A run longer than
  // 30 s is ended and yields nullopt.
  return RunAndWait(L"\"" + BuildPath(L"installer\\vd_setup.exe") + L"\" " + arguments, 30000);
}

std::wstring SetupTest::Scratch(const std::wstring& name) const { return scratch_ + L"\\" + name; }

std::wstring SetupTest::DefaultInstallFolder() {
  wchar_t local[MAX_PATH] = {};
  SHGetFolderPathW(nullptr, CSIDL_LOCAL_APPDATA, nullptr, SHGFP_TYPE_CURRENT, local);
  return std::wstring(local) + L"\\Korvan\\Valdris3";
}

void SetupTest::RemoveDefaultInstallation() {
  const std::wstring folder = DefaultInstallFolder();
  // The tree goes first; RemoveDirectoryW removes only an empty directory, so the parent folder
  // below stays if anything else is in it.
  RemoveTree(folder);
  // The maker's folder around it, when nothing else is in it.
  RemoveDirectoryW(folder.substr(0, folder.rfind(L'\\')).c_str());
}

// The group name includes non-ASCII characters, so lookups must use wide paths.
std::wstring SetupTest::StartMenuGroup() const { return programs_ + L"\\Korvan游戏"; }

}  // namespace installertest
