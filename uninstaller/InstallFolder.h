#pragma once
#include <optional>
#include <string>
#include <vector>

#include "InstallFolderRules.h"

// The folder that holds the running uninstaller.
[[nodiscard]] std::wstring GetInstallFolder();

// True when the folder is an installation of the client that may be deleted:
// it holds vd.exe, or nothing but the files an installation makes, and it is
// no drive root, known folder of the system or the user, nor a folder above
// one, as written or as resolved.
[[nodiscard]] bool IsClientInstallation(const std::wstring& folder);

// A path as written and as resolved; a folder not made yet resolves through
// its nearest existing parent, where a link decides where it will be made.
[[nodiscard]] uninstall::PathForms PathFormsOf(const std::wstring& path);

// Every known folder of the system and the user, in both forms.
[[nodiscard]] std::vector<uninstall::PathForms> GuardedFolders();

// The folder the installer puts an installation into when the user chose
// chosen (a folder of the game's name inside it, as a rule); none when the
// uninstaller could not remove an installation there.
[[nodiscard]] std::optional<std::wstring> ChooseInstallTarget(const std::wstring& chosen);

// True when the folder lies directly in the maker's folder that the installer
// makes around its default installation folder.
[[nodiscard]] bool LiesInMakerFolder(const std::wstring& folder);
