#pragma once
// Paths between the host and the Windows programs under Wine, which maps the
// host's root to drive Z:. The build hands the tests host paths.
#include <string>
#include <string_view>

namespace testsupport {

// A host path as a Windows program opens it: an absolute one on drive Z:,
// others as given (the stand-in's own rule).
[[nodiscard]] std::wstring DrivePath(std::wstring_view hostPath);
[[nodiscard]] std::string DrivePath(const std::string& hostPath);  // UTF-8
// A drive Z: path as the host names it.
[[nodiscard]] std::string HostPath(std::string drivePath);

// An environment variable's text, or fallback when it is unset or empty.
[[nodiscard]] std::string EnvText(const char* name, const char* fallback);
// An environment variable naming a folder, as a Windows path with
// backslashes; empty when unset.
[[nodiscard]] std::wstring EnvPath(const wchar_t* name);
// Folder for files a person may want to look at after the run.
[[nodiscard]] std::wstring TestOutputDir();

}  // namespace testsupport
