/*
 * Builds a fake installation in the current user's profile for uninstaller tests and takes it down
 * again. The constructor writes the game folder's files and nested tree, an uninstall key holding
 * DisplayName, a desktop shortcut and two Start-menu folders. The shortcuts are plain text files
 * with .lnk names. The destructor removes each piece whether or not the uninstaller already did,
 * and ignores failures. Untouched reports whether every sampled piece is still there.
 */
#include "InstalledGame.h"

#include <shlobj.h>

#include <utility>

#include "PrefixFixtures.h"

namespace fixtures {
namespace {

constexpr char kConfigIni[] =
    "[GameInfo]\r\nVersion=1.16\r\n[Common]\r\nUID=12ab\r\nADV=7\r\nRunCount=3\r\nuser_name="
    "abcd1234\r\n";

// Returns an empty string if the folder lookup fails, since the buffer starts zeroed.
std::wstring ProgramsFolder() {
  wchar_t path[MAX_PATH] = {};
  SHGetSpecialFolderPathW(nullptr, path, CSIDL_PROGRAMS, FALSE);
  return path;
}

}  // namespace

// Opens the key under HKEY_CURRENT_USER with read access only to learn that it exists, and closes
// it at once.
bool KeyExists(const wchar_t* subKey) {
  HKEY key = nullptr;
  if (RegOpenKeyExW(HKEY_CURRENT_USER, subKey, 0, KEY_READ, &key) != ERROR_SUCCESS) return false;
  RegCloseKey(key);
  return true;
}

// Directories are made before their files and attributes are set last. SetFileAttributesW replaces
// the whole set, so the folders end up with archive, hidden or read-only bits besides the
// directory bit.
void MakeNestedTree(const std::wstring& root) {
  CreateDirectoryW((root + L"\\data").c_str(), nullptr);
  CreateDirectoryW((root + L"\\data\\hidden").c_str(), nullptr);
  CreateDirectoryW((root + L"\\locked").c_str(), nullptr);
  WriteTextFile(root + L"\\data\\a.dat", "a");
  WriteTextFile(root + L"\\data\\hidden\\b.dat", "b");
  WriteTextFile(root + L"\\locked\\readonly.dat", "r");
  SetFileAttributesW((root + L"\\locked\\readonly.dat").c_str(), FILE_ATTRIBUTE_READONLY);
  SetFileAttributesW((root + L"\\data").c_str(), FILE_ATTRIBUTE_ARCHIVE);
  SetFileAttributesW((root + L"\\data\\hidden").c_str(),
                     FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_READONLY);
  SetFileAttributesW((root + L"\\locked").c_str(), FILE_ATTRIBUTE_ARCHIVE | FILE_ATTRIBUTE_HIDDEN);
}

// Delegates with a freshly emptied temporary folder, so an earlier run's leftovers of the same
// name are gone.
InstalledGame::InstalledGame(const std::wstring& folderName, const std::wstring& desktopFolder)
    : InstalledGame(AtFolder{FreshTempFolder(folderName)}, desktopFolder) {}

InstalledGame::InstalledGame(AtFolder at, const std::wstring& desktopFolder)
    : folder(std::move(at.path)),
      shortcut(desktopFolder + L"\\Valdris3.lnk"),
      group(ProgramsFolder() + L"\\Korvan游戏"),
      plain(ProgramsFolder() + L"\\Valdris3") {
  WriteTextFile(folder + L"\\vd.exe", "MZ client");
  WriteTextFile(folder + L"\\vd_uninstall.exe", "MZ uninstaller");
  WriteTextFile(folder + L"\\Config.ini", kConfigIni);
  MakeNestedTree(folder);

  HKEY key = nullptr;
  if (RegCreateKeyExW(HKEY_CURRENT_USER, kUninstallKey, 0, nullptr, 0, KEY_ALL_ACCESS, nullptr,
                      &key, nullptr) == ERROR_SUCCESS) {
    // The size is in bytes and counts the terminator: eight wide characters plus the null, at two
    // bytes each, make 18.
    RegSetValueExW(key, L"DisplayName", 0, REG_SZ, reinterpret_cast<const BYTE*>(L"Valdris3"), 18);
    RegCloseKey(key);
  }

  WriteTextFile(shortcut, "shortcut");
  CreateDirectoryW(group.c_str(), nullptr);
  CreateDirectoryW((group + L"\\Valdris3").c_str(), nullptr);
  WriteTextFile(group + L"\\Valdris3\\Valdris3.lnk", "shortcut");
  CreateDirectoryW(plain.c_str(), nullptr);
  WriteTextFile(plain + L"\\Uninstall.lnk", "shortcut");
}

InstalledGame::~InstalledGame() {
  RemoveTree(folder);
  RemoveTree(group);
  RemoveTree(plain);
  DeleteFileW(shortcut.c_str());
  // RegDeleteTreeW removes the key together with any subkeys and values beneath it.
  RegDeleteTreeW(HKEY_CURRENT_USER, kUninstallKey);
}

bool InstalledGame::Untouched() const {
  // Samples leaf files, including those under the hidden and read-only folders, rather than every
  // file written.
  for (const wchar_t* name :
       {L"\\vd.exe", L"\\Config.ini", L"\\data\\hidden\\b.dat", L"\\locked\\readonly.dat"})
    if (!PathExists(folder + name)) return false;
  return KeyExists(kUninstallKey) && PathExists(shortcut) &&
         PathExists(group + L"\\Valdris3\\Valdris3.lnk") && PathExists(plain + L"\\Uninstall.lnk");
}

}  // namespace fixtures
