#pragma once
#include <windows.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "WinTestSupport.h"

namespace gametest {

// Puts a URL recorder in place of the default browser for one test.
class UrlRecorder {
 public:
  UrlRecorder() {
    path_ = testsupport::TestOutputDir() + L"\\opened_urls.txt";
    DeleteFileW(path_.c_str());
    RegCreateKeyExW(HKEY_LOCAL_MACHINE, kKey, 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &key_,
                    nullptr);
    wchar_t old[1024] = {};
    DWORD size = sizeof(old) - sizeof(wchar_t);
    hadOld_ = RegQueryValueExW(key_, nullptr, nullptr, nullptr, reinterpret_cast<BYTE*>(old),
                               &size) == ERROR_SUCCESS;
    old_ = old;
    Set(L"C:\\windows\\system32\\cmd.exe /c echo \"%1\">>\"" + path_ + L"\"");
  }
  ~UrlRecorder() {
    if (hadOld_) {
      Set(old_);
    } else {
      RegDeleteValueW(key_, nullptr);
    }
    RegCloseKey(key_);
  }
  UrlRecorder(const UrlRecorder&) = delete;
  UrlRecorder& operator=(const UrlRecorder&) = delete;

  // The URLs opened so far, in order.
  [[nodiscard]] std::vector<std::string> Urls() const {
    std::vector<std::string> urls;
    std::ifstream in{std::filesystem::path(path_)};
    std::string line;
    while (std::getline(in, line)) {
      while (!line.empty() && (line.back() == '\r' || line.back() == ' ')) line.pop_back();
      if (line.size() >= 2 && line.front() == '"' && line.back() == '"') {
        line = line.substr(1, line.size() - 2);
      }
      if (!line.empty()) urls.push_back(line);
    }
    return urls;
  }

 private:
  static constexpr wchar_t kKey[] = L"Software\\Classes\\http\\shell\\open\\command";
  void Set(const std::wstring& value) {
    RegSetValueExW(key_, nullptr, 0, REG_SZ, reinterpret_cast<const BYTE*>(value.c_str()),
                   static_cast<DWORD>((value.size() + 1) * sizeof(wchar_t)));
  }
  HKEY key_ = nullptr;
  bool hadOld_ = false;
  std::wstring old_;
  std::wstring path_;
};

}  // namespace gametest
