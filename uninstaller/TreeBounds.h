#pragma once
#include <windows.h>

#include <optional>
#include <string>

// The path a file or folder really names, links resolved; none when it
// cannot be opened. Wine shows a Unix link to a file as a plain file, and
// deleting it there deletes the link's target, so only this tells them apart.
[[nodiscard]] std::optional<std::wstring> ResolvedPath(const std::wstring& path);
// The same for a file already open.
[[nodiscard]] std::optional<std::wstring> FinalPath(HANDLE file);

// True when no entry of the tree resolves to a place outside it. The batch
// file's DEL and RD follow links under Wine, so a link that stayed behind
// keeps the batch file from being written.
[[nodiscard]] bool TreeStaysWithin(const std::wstring& folder);
