#pragma once
#include <cstddef>

#include "KeptReports.h"

// Names shared with the client, the installer and the shell.
namespace uninstall {

inline constexpr wchar_t kGameTitle[] = L"Valdris3";
inline constexpr wchar_t kClientWindowClass[] = L"valdris";
inline constexpr wchar_t kMakerGroup[] = L"Korvan游戏";
inline constexpr wchar_t kSettingsFileName[] = L"Config.ini";
inline constexpr wchar_t kClientExeName[] = L"vd.exe";
inline constexpr wchar_t kUninstallerExeName[] = L"vd_uninstall.exe";
inline constexpr char kBatchFileName[] = "korvan_uninstall.bat";
// Everything an installation makes in its folder. The installer takes a
// folder holding one of the programs and nothing else but these for an
// earlier installation, and the uninstaller for its own installation.
inline constexpr const wchar_t* kProgramFileNames[] = {kClientExeName, kUninstallerExeName};
inline constexpr const wchar_t* kInstallationFileNames[] = {
    kClientExeName,          kUninstallerExeName,  kSettingsFileName,
    L"korvan_uninstall.bat", kKeptReportsFileName, kKeptReportsNewFileName};
// The folder the installer makes around its default installation folder,
// below the user's local application data.
inline constexpr wchar_t kMakerFolderName[] = L"Korvan";
inline constexpr wchar_t kFeedbackPath[] = L"/htmlcode/304.html";
inline constexpr wchar_t kUninstallKeyParent[] =
    L"SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\Uninstall";
inline constexpr wchar_t kCompatibilityKey[] =
    L"Software\\Microsoft\\Windows NT\\CurrentVersion\\AppCompatFlags\\Compatibility "
    L"Assistant\\Persisted";

// The worker's frame commands to the wizard, message 2277: wParam 2278 when
// it is done; wParam 2286 with the percentage in lParam for the progress bar.
inline constexpr unsigned kFrameCommandMessage = 2277;
inline constexpr unsigned kUninstallFinished = 2278;
inline constexpr unsigned kUninstallProgress = 2286;

// Capacities of the fixed buffers, terminator included.
inline constexpr std::size_t kPathCapacity = 260;
inline constexpr std::size_t kBatchTextCapacity = 1024;

}  // namespace uninstall
