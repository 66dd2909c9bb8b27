#pragma once
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

// A report that could not be sent, with its body exactly as it was built (so
// its event time stays the original) and when it was kept (UTC seconds).
struct KeptReport {
  std::uint64_t keptAt = 0;
  std::string body;

  friend bool operator==(const KeptReport& a, const KeptReport& b) {
    return a.keptAt == b.keptAt && a.body == b.body;
  }
};

// Beside Config.ini; the uninstaller deletes it with the folder, and both the
// installer and the uninstaller count it among an installation's files.
inline constexpr wchar_t kKeptReportsFileName[] = L"KeptReports.dat";
// While the file is rewritten; renamed onto it when complete.
inline constexpr wchar_t kKeptReportsNewFileName[] = L"KeptReports.dat.new";

inline constexpr std::size_t kKeptReportLimit = 64;
inline constexpr std::uint64_t kKeptReportMaxAgeSeconds = 30ULL * 24 * 60 * 60;
// A longer body is not kept; real bodies are a few hundred bytes.
inline constexpr std::size_t kKeptBodyLimit = 4096;
// A larger file is not even read. The client never writes more than 64
// reports (at most about 270 KB); a file of someone else's making may hold
// more, and its newest are kept.
inline constexpr std::size_t kKeptFileLimit = 1024 * 1024;

// The file's content, oldest report first:
//   "vd kept reports 1\n", then per report "<keptAt> <body length>\n<body>\n".
// The length makes any byte of a body safe.
[[nodiscard]] std::string FormatKeptReports(const std::vector<KeptReport>& reports);

struct ParsedKeptReports {
  std::vector<KeptReport> reports;
  // False when anything but well-formed reports was found: the file is then
  // replaced by what was read up to there.
  bool wellFormed = true;
};

// Reads the reports of a file's content up to the first fault; a text that
// is not such a file at all gives none.
[[nodiscard]] ParsedKeptReports ParseKeptReports(std::string_view content);

// Drops reports kept more than 30 days before now, then the oldest beyond 64.
// A report kept "later" than now (the clock was set back) stays.
[[nodiscard]] std::vector<KeptReport> BoundKeptReports(std::vector<KeptReport> reports,
                                                       std::uint64_t now);
