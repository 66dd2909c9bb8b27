#include "PathRules.h"

#include "UninstallNames.h"

namespace uninstall {

std::wstring FolderOfModulePath(std::wstring_view modulePath) {
  const auto cut = modulePath.rfind(L'\\');
  if (cut == std::wstring_view::npos) return {};
  return std::wstring(modulePath.substr(0, cut));
}

std::optional<std::wstring> JoinPath(std::wstring_view folder, std::wstring_view name) {
  std::wstring path(folder);
  path += L'\\';
  path += name;
  if (path.size() >= kPathCapacity) return std::nullopt;
  return path;
}

bool UsesTaskbarUnpin(unsigned long major, unsigned long minor) {
  // The version text "major.minor" has always been compared as a decimal
  // number with 6.1: "6.1" and "5.1" unpin, "6.2" and "10.0" do not, and
  // "6.10" reads as 6.1. Trailing zeros of the minor part do not count.
  if (major != 6) return major < 6;
  while (minor != 0 && minor % 10 == 0) minor /= 10;
  return minor <= 1;
}

}  // namespace uninstall
