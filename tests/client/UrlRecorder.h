/*
 * Redirects the shell's open command for URL schemes to a cmd echo that appends each opened URL to
 * a file, and reads that file back. UrlRecorder owns one Handler per scheme; each Handler edits
 * the machine's class registration in its constructor and restores it in its destructor, so the
 * redirection lasts exactly as long as the recorder. Urls reads the whole file again on each call.
 */
#pragma once
#include <windows.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "WinTestSupport.h"

namespace gametest {

// Puts a URL recorder in place of the default browser for one test.
class UrlRecorder {
 public:
  // Records what the shell opens for each scheme; a scheme the prefix does
  // not know is registered as a URL protocol for the test's time.
  explicit UrlRecorder(std::vector<std::wstring> schemes = {L"http"}) {
    path_ = testsupport::TestOutputDir() + L"\\opened_urls.txt";
    // Removes a previous run's list, so Urls starts empty.
    DeleteFileW(path_.c_str());
    const std::wstring command =
        L"C:\\windows\\system32\\cmd.exe /c echo \"%1\">>\"" + path_ + L"\"";
    for (const std::wstring& scheme : schemes)
      handlers_.push_back(std::make_unique<Handler>(scheme, command));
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
  // One scheme's open command, put back as it was when the test ends.
  class Handler {
   public:
    Handler(const std::wstring& scheme, const std::wstring& command)
        : schemeKey_(L"Software\\Classes\\" + scheme) {
      DWORD created = 0;
      HKEY root = nullptr;
      RegCreateKeyExW(HKEY_LOCAL_MACHINE, schemeKey_.c_str(), 0, nullptr, 0, KEY_ALL_ACCESS,
                      nullptr, &root, &created);
      if (root) RegCloseKey(root);
      // Only a key this handler created gets the URL protocol values and is deleted again in the
      // destructor; an existing scheme keeps its own values.
      createdScheme_ = created == REG_CREATED_NEW_KEY;
      if (createdScheme_) {
        SetValue(schemeKey_, L"", L"URL:" + scheme);
        SetValue(schemeKey_, L"URL Protocol", L"");
      }
      const std::wstring commandKey = schemeKey_ + L"\\shell\\open\\command";
      RegCreateKeyExW(HKEY_LOCAL_MACHINE, commandKey.c_str(), 0, nullptr, 0, KEY_ALL_ACCESS,
                      nullptr, &key_, nullptr);
      wchar_t old[1024] = {};
      // One wchar_t is held back so the zero-filled buffer stays terminated even when the stored
      // value fills the rest.
      DWORD size = sizeof(old) - sizeof(wchar_t);
      hadOld_ = RegQueryValueExW(key_, nullptr, nullptr, nullptr, reinterpret_cast<BYTE*>(old),
                                 &size) == ERROR_SUCCESS;
      old_ = old;
      Set(command);
    }
    ~Handler() {
      if (hadOld_) {
        Set(old_);
      } else {
        // With no earlier command, the value is removed rather than left set to the recorder's.
        RegDeleteValueW(key_, nullptr);
      }
      RegCloseKey(key_);
      if (createdScheme_) RegDeleteTreeW(HKEY_LOCAL_MACHINE, schemeKey_.c_str());
    }
    Handler(const Handler&) = delete;
    Handler& operator=(const Handler&) = delete;

   private:
    static void SetValue(const std::wstring& keyPath, const wchar_t* name,
                         const std::wstring& value) {
      // An empty name stands for the key's default value; the size counts the terminator, so
      // URL:http takes 18 bytes.
      RegSetKeyValueW(HKEY_LOCAL_MACHINE, keyPath.c_str(), *name ? name : nullptr, REG_SZ,
                      value.c_str(), static_cast<DWORD>((value.size() + 1) * sizeof(wchar_t)));
    }
    void Set(const std::wstring& value) {
      RegSetValueExW(key_, nullptr, 0, REG_SZ, reinterpret_cast<const BYTE*>(value.c_str()),
                     static_cast<DWORD>((value.size() + 1) * sizeof(wchar_t)));
    }
    std::wstring schemeKey_;
    bool createdScheme_ = false;
    HKEY key_ = nullptr;
    bool hadOld_ = false;
    std::wstring old_;
  };

  std::vector<std::unique_ptr<Handler>> handlers_;
  std::wstring path_;
};

}  // namespace gametest
