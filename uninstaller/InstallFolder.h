#pragma once
#include <optional>
#include <string>

// The folder that holds the running uninstaller.
[[nodiscard]] std::wstring GetInstallFolder();

// True when the folder is an installation of the client that may be deleted:
// it holds vd.exe, or nothing but the files an installation makes, and it is
// no drive root, known folder of the system or the user, nor a folder above
// one, as written or as resolved.
[[nodiscard]] bool IsClientInstallation(const std::wstring& folder);

// True when the folder, as written or as resolved, is no full path, a drive
// root, a known folder of the system or the user, or a folder above one.
[[nodiscard]] bool IsGuardedInstallFolder(const std::wstring& folder);

// The folder the installer puts an installation into when the user chose
// chosen (a folder of the game's name inside it, as a rule); none when the
// uninstaller could not remove an installation there.
[[nodiscard]] std::optional<std::wstring> ChooseInstallTarget(const std::wstring& chosen);

// True when the folder lies directly in the maker's folder that the installer
// makes around its default installation folder.
[[nodiscard]] bool LiesInMakerFolder(const std::wstring& folder);
