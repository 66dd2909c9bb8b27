#pragma once
#include <windows.h>

#include <optional>
#include <string>
#include <utility>

namespace testsupport {

// Sets a registry value for the test's lifetime and puts the old one back.
class ScopedRegistryString {
 public:
  ScopedRegistryString(HKEY root, std::wstring subKey, std::wstring name,
                       const std::wstring& value);
  ~ScopedRegistryString();
  ScopedRegistryString(const ScopedRegistryString&) = delete;
  ScopedRegistryString& operator=(const ScopedRegistryString&) = delete;

 private:
  HKEY root_;
  std::wstring subKey_, name_;
  std::optional<std::wstring> old_;
  DWORD oldType_ = REG_SZ;
};

inline ScopedRegistryString::ScopedRegistryString(HKEY root, std::wstring subKey, std::wstring name,
                                                  const std::wstring& value)
    : root_(root), subKey_(std::move(subKey)), name_(std::move(name)) {
  wchar_t old[1024] = {};
  DWORD size = sizeof old - sizeof(wchar_t);
  if (RegGetValueW(root_, subKey_.c_str(), name_.empty() ? nullptr : name_.c_str(),
                   RRF_RT_REG_SZ | RRF_RT_REG_EXPAND_SZ | RRF_NOEXPAND, &oldType_, old,
                   &size) == ERROR_SUCCESS)
    old_ = old;
  RegSetKeyValueW(root_, subKey_.c_str(), name_.empty() ? nullptr : name_.c_str(), REG_SZ,
                  value.c_str(), static_cast<DWORD>((value.size() + 1) * sizeof(wchar_t)));
}

inline ScopedRegistryString::~ScopedRegistryString() {
  const wchar_t* name = name_.empty() ? nullptr : name_.c_str();
  if (old_) {
    RegSetKeyValueW(root_, subKey_.c_str(), name, oldType_, old_->c_str(),
                    static_cast<DWORD>((old_->size() + 1) * sizeof(wchar_t)));
  } else {
    RegDeleteKeyValueW(root_, subKey_.c_str(), name);
  }
}

// Without a window manager on the test display, Wine waits two seconds for
// each managed window a program hides or destroys; test programs need none.
class ScopedUnmanagedWindows {
 public:
  explicit ScopedUnmanagedWindows(const std::wstring& exeName)
      : managed_(HKEY_CURRENT_USER, L"Software\\Wine\\AppDefaults\\" + exeName + L"\\X11 Driver",
                 L"Managed", L"N") {}

 private:
  ScopedRegistryString managed_;
};

}  // namespace testsupport
