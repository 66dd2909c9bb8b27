#include "KnownFolders.h"

#include <windows.h>
#include <objbase.h>
#include <shlobj.h>
#include <shobjidl.h>

#include <algorithm>

#include "ComOwners.h"

namespace {

// Spelt out: the import library keeps its identifiers in one 35 KB table
// that would all come along with them.
constexpr CLSID kKnownFolderManager = {
    0x4df0c730, 0xdf9d, 0x4ae3, {0x91, 0x53, 0xaa, 0x6b, 0x82, 0xe9, 0x79, 0x5a}};
constexpr IID kKnownFolderManagerInterface = {
    0x8be2d872, 0x86aa, 0x4d47, {0xb7, 0x76, 0x32, 0xcc, 0xa4, 0x0c, 0x70, 0x18}};

// COM for this call only, when the thread had none.
class ScopedComApartment {
 public:
  ScopedComApartment()
      : initialized_(SUCCEEDED(CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED))) {}
  ~ScopedComApartment() {
    if (initialized_) CoUninitialize();
  }
  ScopedComApartment(const ScopedComApartment&) = delete;
  ScopedComApartment& operator=(const ScopedComApartment&) = delete;

 private:
  bool initialized_;
};

void Add(std::wstring path, std::vector<std::wstring>* folders) {
  if (path.empty() || std::find(folders->begin(), folders->end(), path) != folders->end()) return;
  folders->push_back(std::move(path));
}

// Every known folder registered on the system, the user's and the public
// ones, and those of other programs. Systems before Vista have none.
void AddKnownFolders(std::vector<std::wstring>* folders) {
  ScopedComApartment apartment;
  ComPtr<IKnownFolderManager> manager;
  if (FAILED(CoCreateInstance(kKnownFolderManager, nullptr, CLSCTX_INPROC_SERVER,
                              kKnownFolderManagerInterface, manager.PutVoid())))
    return;
  UniqueCoTaskMem<KNOWNFOLDERID> ids;
  UINT count = 0;
  if (FAILED(manager->GetFolderIds(ids.Put(), &count)) || !ids) return;
  for (UINT i = 0; i < count; ++i) {
    ComPtr<IKnownFolder> folder;
    if (FAILED(manager->GetFolder(ids.Get()[i], folder.Put()))) continue;
    // Virtual folders have no path; a folder not made yet is guarded all the same.
    UniqueCoTaskMem<wchar_t> path;
    if (SUCCEEDED(folder->GetPath(KF_FLAG_DONT_VERIFY, path.Put())) && path) {
      Add(path.Get(), folders);
    }
  }
}

// The special folders by number cover the systems without known folders;
// their numbers stay below 0x40 (the user profiles' parent is 0x3e).
void AddSpecialFolders(std::vector<std::wstring>* folders) {
  for (int csidl = 0; csidl < 0x40; ++csidl) {
    wchar_t path[MAX_PATH] = {};
    if (SHGetSpecialFolderPathW(nullptr, path, csidl, FALSE)) Add(path, folders);
  }
}

void AddEnvironmentFolder(const wchar_t* name, std::vector<std::wstring>* folders) {
  wchar_t path[MAX_PATH] = {};
  const DWORD length = GetEnvironmentVariableW(name, path, MAX_PATH);
  if (length > 0 && length < MAX_PATH) Add(path, folders);
}

}  // namespace

std::vector<std::wstring> KnownFolderPaths() {
  std::vector<std::wstring> folders;
  AddSpecialFolders(&folders);
  AddKnownFolders(&folders);
  // A 32-bit program sees the x86 folder as Program Files.
  AddEnvironmentFolder(L"ProgramW6432", &folders);
  return folders;
}
