#pragma once
#include <windows.h>
#include <shellapi.h>
#include <wininet.h>

#include "LazyImport.h"

// System libraries found in the system folder only, never beside the program.
struct SystemLibraryTraits {
  using Name = wchar_t;
  using Module = HMODULE;
  static Module Load(const wchar_t* name);
  static void Free(Module module);
  static void* Find(Module module, const char* function);
};
using SystemLibrary = LazyLibrary<SystemLibraryTraits>;
template <typename Fn>
using SystemImport = LazyImport<Fn, SystemLibrary>;

// WinINet: only the reports and the cache clearing use it, so the client
// starts without it (and the sockets and network-drive libraries it pulls).
namespace wininet {
extern const SystemImport<decltype(&::InternetOpenA)> InternetOpenA;
extern const SystemImport<decltype(&::InternetConnectA)> InternetConnectA;
extern const SystemImport<decltype(&::InternetCrackUrlA)> InternetCrackUrlA;
extern const SystemImport<decltype(&::InternetSetOptionA)> InternetSetOptionA;
extern const SystemImport<decltype(&::InternetWriteFile)> InternetWriteFile;
extern const SystemImport<decltype(&::InternetReadFile)> InternetReadFile;
extern const SystemImport<decltype(&::InternetCloseHandle)> InternetCloseHandle;
extern const SystemImport<decltype(&::HttpOpenRequestA)> HttpOpenRequestA;
extern const SystemImport<decltype(&::HttpAddRequestHeadersA)> HttpAddRequestHeadersA;
extern const SystemImport<decltype(&::HttpSendRequestExA)> HttpSendRequestExA;
extern const SystemImport<decltype(&::HttpEndRequestA)> HttpEndRequestA;
extern const SystemImport<decltype(&::HttpQueryInfoA)> HttpQueryInfoA;
extern const SystemImport<decltype(&::FindFirstUrlCacheEntryW)> FindFirstUrlCacheEntryW;
extern const SystemImport<decltype(&::FindNextUrlCacheEntryW)> FindNextUrlCacheEntryW;
extern const SystemImport<decltype(&::DeleteUrlCacheEntryW)> DeleteUrlCacheEntryW;
extern const SystemImport<decltype(&::FindCloseUrlCache)> FindCloseUrlCache;
}  // namespace wininet

// The shell: links and the tray icon, both used only once the launcher is up.
namespace shell {
extern const SystemImport<decltype(&::ShellExecuteW)> ShellExecuteW;
extern const SystemImport<decltype(&::Shell_NotifyIconW)> Shell_NotifyIconW;
}  // namespace shell

// For the owners of WinINet handles (Win32Owners.h).
BOOL CloseInternetHandle(HINTERNET handle);
BOOL CloseUrlCacheFind(HANDLE handle);
