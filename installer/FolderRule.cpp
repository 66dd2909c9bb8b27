// The installer's view of the uninstaller's folder rule, loaded by the
// installer through its System plug-in: the installer then refuses exactly
// the folders the uninstaller would not empty.
#include <windows.h>

#include <cwchar>

#include "InstallFolder.h"

// Writes the folder to install into for the chosen one into target (capacity
// characters, terminator included); 1 when the installer may use it, else 0.
extern "C" int __stdcall ChooseInstallFolder(const wchar_t* chosen, wchar_t* target, int capacity) {
  if (!chosen || !target || capacity <= 0) return 0;
  target[0] = L'\0';
  const auto folder = ChooseInstallTarget(chosen);
  if (!folder || folder->size() >= static_cast<std::size_t>(capacity)) return 0;
  std::wmemcpy(target, folder->c_str(), folder->size() + 1);
  return 1;
}
