#include "BatchText.h"

#include "UninstallNames.h"

namespace uninstall {
namespace {

// Inside a batch file "%" starts a variable even within quotes: a folder
// named "a%b%c" would otherwise become "ac", a different folder.
std::string EscapePercent(std::string_view folder) {
  std::string out;
  for (char c : folder) {
    out += c;
    if (c == '%') out += '%';
  }
  return out;
}

std::string Quoted(std::string_view folder) { return "\\\\?\\\"" + EscapePercent(folder) + "\""; }

}  // namespace

std::optional<std::string> BatchFilePath(std::string_view folder) {
  std::string path(folder);
  path += '\\';
  path += kBatchFileName;
  if (path.size() >= kPathCapacity) return std::nullopt;
  return path;
}

std::optional<std::string> BuildSelfDeleteBatchText(std::string_view folder,
                                                    bool removeEmptyParent) {
  std::string text = "@echo off\r\nchoice /t 3 /d y /n > nul\r\n";
  text += "@echo off\r\n";
  text += "DEL /F /A /Q " + Quoted(folder) + "\r\n";
  text += "RD /S /Q " + Quoted(folder);
  const auto cut = folder.rfind('\\');
  // A drive root is never removed.
  if (removeEmptyParent && cut != std::string_view::npos &&
      folder.substr(0, cut).find('\\') != std::string_view::npos) {
    // RD /S takes the batch file with the folder, and the command interpreter
    // then reads no further line, but it runs the rest of a line it has read.
    // RD without /S leaves a folder that is not empty.
    text += " & RD " + Quoted(folder.substr(0, cut));
  }
  if (text.size() >= kBatchTextCapacity) return std::nullopt;
  text += '\0';
  return text;
}

}  // namespace uninstall
