/*
 * Supplies the load, free and lookup steps for system libraries, and declares wininet and shell32
 * functions as imports that are resolved on first call. Load first asks for a search limited to
 * the system folder. ERROR_INVALID_PARAMETER means the flag is not understood, so the full path is
 * built by hand instead. Each import is named by its exported symbol and typed from the SDK
 * declaration, so calls type-check like the real function.
 */
#include "SystemImports.h"

#include <cwchar>

HMODULE SystemLibraryTraits::Load(const wchar_t* name) {
  HMODULE module = LoadLibraryExW(name, nullptr, LOAD_LIBRARY_SEARCH_SYSTEM32);
  // Any other failure, such as a missing file, returns null without trying the fallback.
  if (module || GetLastError() != ERROR_INVALID_PARAMETER) return module;
  // A system without the search flags (Windows 7 before its 2011 update):
  // the full path into the system folder.
  wchar_t path[MAX_PATH];
  const UINT length = GetSystemDirectoryW(path, MAX_PATH);
  // The length excludes the terminator, so the test reserves room for the backslash, the name and
  // the terminator. For example, 19 + 1 + 11 = 31, which is below MAX_PATH. A zero length, or a
  // length too large for the buffer, stops here.
  if (length == 0 || length + 1 + wcslen(name) >= MAX_PATH) return nullptr;
  path[length] = L'\\';
  wcscpy(path + length + 1, name);
  return LoadLibraryW(path);
}

// Used when another thread loaded the same library first, and its reference is the one kept.
void SystemLibraryTraits::Free(HMODULE module) { FreeLibrary(module); }

// GetProcAddress gives null for a missing export, and that null passes through unchanged.
void* SystemLibraryTraits::Find(HMODULE module, const char* function) {
  return reinterpret_cast<void*>(GetProcAddress(module, function));
}

namespace {
// Only names are stored here. Nothing is loaded until the first call through one of these imports.
SystemLibrary g_wininet(L"wininet.dll");
SystemLibrary g_shell(L"shell32.dll");
}  // namespace

namespace wininet {
// These are the ANSI forms of the request functions, chosen by the export names given here.
const SystemImport<decltype(&::InternetOpenA)> InternetOpenA(g_wininet, "InternetOpenA");
const SystemImport<decltype(&::InternetConnectA)> InternetConnectA(g_wininet, "InternetConnectA");
const SystemImport<decltype(&::InternetCrackUrlA)> InternetCrackUrlA(g_wininet,
                                                                     "InternetCrackUrlA");
const SystemImport<decltype(&::InternetSetOptionA)> InternetSetOptionA(g_wininet,
                                                                       "InternetSetOptionA");
const SystemImport<decltype(&::InternetWriteFile)> InternetWriteFile(g_wininet,
                                                                     "InternetWriteFile");
const SystemImport<decltype(&::InternetReadFile)> InternetReadFile(g_wininet, "InternetReadFile");
const SystemImport<decltype(&::InternetCloseHandle)> InternetCloseHandle(g_wininet,
                                                                         "InternetCloseHandle");
const SystemImport<decltype(&::HttpOpenRequestA)> HttpOpenRequestA(g_wininet, "HttpOpenRequestA");
const SystemImport<decltype(&::HttpAddRequestHeadersA)> HttpAddRequestHeadersA(
    g_wininet, "HttpAddRequestHeadersA");
const SystemImport<decltype(&::HttpSendRequestExA)> HttpSendRequestExA(g_wininet,
                                                                       "HttpSendRequestExA");
const SystemImport<decltype(&::HttpEndRequestA)> HttpEndRequestA(g_wininet, "HttpEndRequestA");
const SystemImport<decltype(&::HttpQueryInfoA)> HttpQueryInfoA(g_wininet, "HttpQueryInfoA");
const SystemImport<decltype(&::FindFirstUrlCacheEntryW)> FindFirstUrlCacheEntryW(
    g_wininet, "FindFirstUrlCacheEntryW");
const SystemImport<decltype(&::FindNextUrlCacheEntryW)> FindNextUrlCacheEntryW(
    g_wininet, "FindNextUrlCacheEntryW");
const SystemImport<decltype(&::DeleteUrlCacheEntryW)> DeleteUrlCacheEntryW(g_wininet,
                                                                           "DeleteUrlCacheEntryW");
const SystemImport<decltype(&::FindCloseUrlCache)> FindCloseUrlCache(g_wininet,
                                                                     "FindCloseUrlCache");
}  // namespace wininet

namespace shell {
const SystemImport<decltype(&::ShellExecuteW)> ShellExecuteW(g_shell, "ShellExecuteW");
const SystemImport<decltype(&::Shell_NotifyIconW)> Shell_NotifyIconW(g_shell, "Shell_NotifyIconW");
}  // namespace shell

// These wrappers give callers a plain function for the imported close calls.
BOOL CloseInternetHandle(HINTERNET handle) { return wininet::InternetCloseHandle(handle); }

BOOL CloseUrlCacheFind(HANDLE handle) { return wininet::FindCloseUrlCache(handle); }
