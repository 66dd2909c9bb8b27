#pragma once
#include <string>
#include <vector>

// Every folder the system names for the system and the current user: the
// known folders, the older special folders and the 64-bit Program Files.
// Each appears once, as the system writes it.
[[nodiscard]] std::vector<std::wstring> KnownFolderPaths();
