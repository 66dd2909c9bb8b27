/*
 * Writes a DWORD 1 under the compatibility key of the current user, named by this program's full
 * path. It returns false when the key cannot be opened, the path does not fit, or the write fails.
 */
#include "CompatibilityMarker.h"

#include <windows.h>

#include "UninstallNames.h"
#include "Win32Owners.h"

bool MarkCompatibilityPersisted() {
  HKEY raw = nullptr;
  // The key is opened, never created: when there is no such key, nothing is written.
  if (RegOpenKeyExW(HKEY_CURRENT_USER, uninstall::kCompatibilityKey, 0, KEY_READ | KEY_WRITE,
                    &raw) != ERROR_SUCCESS)
    return false;
  UniqueRegKey key(raw);
  wchar_t self[uninstall::kPathCapacity] = {};
  const DWORD length = GetModuleFileNameW(nullptr, self, uninstall::kPathCapacity);
  if (length == 0 || length >= uninstall::kPathCapacity) return false;
  const DWORD one = 1;
  return RegSetValueExW(key.Get(), self, 0, REG_DWORD, reinterpret_cast<const BYTE*>(&one),
                        sizeof one) == ERROR_SUCCESS;
}
