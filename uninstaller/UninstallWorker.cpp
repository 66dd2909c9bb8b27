/*
 * Runs the uninstall on a worker thread and reports to the wizard through a ProgressLink.
 * StartUninstallWorker gives the thread a WorkerStart on the heap, and UninstallWorker takes
 * ownership of it and runs RunUninstallSteps. That closes the client, deletes the uninstall key,
 * sends the reports, opens the feedback page, unpins and deletes the shortcut and Start menu
 * folders, then deletes the installation folder. It posts percentages from 10 to 100 and ends with
 * the finish message.
 */
#include "UninstallWorker.h"

#include <shellapi.h>

#include <optional>

#include "ComApartment.h"
#include "DirectoryTree.h"
#include "GameWindow.h"
#include "KeptReportFile.h"
#include "PathRules.h"
#include "UninstallNames.h"
#include "UninstallReport.h"
#include "Win32Owners.h"

namespace {

using uninstall::JoinPath;
using uninstall::kGameTitle;

constexpr int kCloseAttempts = 3;
constexpr DWORD kAfterCloseAttemptMs = 2000;
constexpr DWORD kBeforeFinishMs = 1000;
constexpr DWORD kKeptReportsBudgetMs = 10000;

void CloseRunningClient() {
  // At most three tries with two seconds of waiting after each, about six seconds in all; the loop
  // stops early once no client window is found.
  for (int attempt = 0; attempt < kCloseAttempts; ++attempt) {
    HWND client = FindGameWindow(nullptr);
    if (!client) break;
    DWORD processId = 0;
    GetWindowThreadProcessId(client, &processId);
    // When the process cannot be opened, the attempt still waits before looking again.
    UniqueKernelHandle process(OpenProcess(PROCESS_ALL_ACCESS, FALSE, processId));
    if (process) TerminateProcess(process.Get(), 0);
    Sleep(kAfterCloseAttemptMs);
  }
}

void DeleteUninstallKey() {
  HKEY raw = nullptr;
  if (RegOpenKeyExW(HKEY_CURRENT_USER, uninstall::kUninstallKeyParent, 0,
                    KEY_QUERY_VALUE | KEY_SET_VALUE | KEY_ENUMERATE_SUB_KEYS,
                    &raw) != ERROR_SUCCESS)
    return;
  UniqueRegKey key(raw);
  // Only the game's own subkey under the current user is removed; RegDeleteKeyW does not remove a
  // key that still has subkeys.
  RegDeleteKeyW(key.Get(), kGameTitle);
}

bool Exists(const std::wstring& path) {
  WIN32_FIND_DATAW data;
  UniqueFind find(FindFirstFileW(path.c_str(), &data));
  return static_cast<bool>(find);
}

// A path under a special folder, or none when the system named no folder:
// an empty one would put the path at the root of the current drive.
std::optional<std::wstring> Under(const std::wstring& folder, const std::wstring& name) {
  if (folder.empty()) return std::nullopt;
  return JoinPath(folder, name);
}

bool RunsOnWindows7OrOlder() {
  OSVERSIONINFOW version = {};
  version.dwOSVersionInfoSize = sizeof version;
  // When the version cannot be read, the system is treated as newer and nothing is unpinned.
  if (!GetVersionExW(&version)) return false;
  return uninstall::UsesTaskbarUnpin(version.dwMajorVersion, version.dwMinorVersion);
}

}  // namespace

void RunUninstallSteps(const UninstallPlan& plan, ProgressLink& link) {
  CloseRunningClient();
  link.Show(10);

  DeleteUninstallKey();
  link.Show(15);

  // Empty when there is no folder or the joined path would not fit 260 characters; the report
  // below then gets an empty path.
  const auto settings = plan.installFolder.empty()
                            ? std::nullopt
                            : JoinPath(plan.installFolder, uninstall::kSettingsFileName);
  // The client's reports that never went out (an offline installation) are
  // counted now at the latest, before the folder and its file go.
  if (plan.installFolderDeletable) {
    // Sent only for an installation that will be deleted, with a ten-second budget.
    CKeptReports(plan.installFolder, plan.statsUrl).SendKept(nullptr, kKeptReportsBudgetMs);
  }
  SendUninstallReport(settings.value_or(std::wstring()), plan.statsUrl);
  link.Show(20);

  ShellExecuteW(nullptr, L"open", plan.feedbackUrl.c_str(), nullptr, nullptr, SW_SHOW);
  link.Show(40);

  const auto shortcut = Under(plan.desktopFolder, std::wstring(kGameTitle) + L".lnk");
  const auto groupedFolder =
      Under(plan.programsFolder, std::wstring(uninstall::kMakerGroup) + L"\\" + kGameTitle);
  // The Start menu folder may sit inside the maker's group or directly under Programs, so both
  // places are tried.
  const auto plainFolder = Under(plan.programsFolder, kGameTitle);
  // The pin goes through the shortcut, so it is removed first.
  if (shortcut && RunsOnWindows7OrOlder())
    ShellExecuteW(nullptr, L"taskbarunpin", shortcut->c_str(), nullptr, nullptr, SW_HIDE);
  link.Show(50);

  if (shortcut && Exists(*shortcut)) DeleteFileW(shortcut->c_str());
  link.Show(60);

  if (groupedFolder && Exists(*groupedFolder)) DeleteDirectoryTree(*groupedFolder);
  link.Show(70);

  if (plainFolder && Exists(*plainFolder)) DeleteDirectoryTree(*plainFolder);
  link.Show(80);

  // Deleted only when the plan judged the folder to be the client's installation.
  if (plan.installFolderDeletable) DeleteDirectoryTree(plan.installFolder);
  link.Show(100);

  // One second passes between the 100% post and the finish message.
  Sleep(kBeforeFinishMs);
  link.Finish();
}

DWORD WINAPI UninstallWorker(LPVOID start) {
  // Owning the WorkerStart here frees it when the routine returns, and the link it shares keeps
  // the ProgressLink alive for the posts.
  std::unique_ptr<WorkerStart> owned(static_cast<WorkerStart*>(start));
  const ScopedComApartment com;  // the feedback page and the unpin verb go through the shell
  RunUninstallSteps(owned->plan, *owned->link);
  return 0;
}

HANDLE CreateWorkerThread(LPTHREAD_START_ROUTINE routine, LPVOID parameter) {
  return CreateThread(nullptr, 0, routine, parameter, 0, nullptr);
}

bool StartUninstallWorker(UninstallPlan plan, std::shared_ptr<ProgressLink> link,
                          ThreadFactory makeThread) {
  auto start = std::make_unique<WorkerStart>(WorkerStart{std::move(plan), std::move(link)});
  UniqueKernelHandle thread(makeThread(UninstallWorker, start.get()));
  // When no thread started, start still owns the WorkerStart and frees it.
  if (!thread) return false;
  // Ownership is released only once the thread exists; from then on the thread frees it.
  static_cast<void>(start.release());
  return true;
}
