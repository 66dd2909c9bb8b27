/*
 * Turns kept reports into the file's text and back, and trims a list to the age and count limits.
 * Formatting writes a header line, then for each report its keep time and body length on one line
 * and the raw body on the next. Parsing reads the same layout, stops at the first fault and says
 * so through wellFormed.
 */
#include "KeptReports.h"

#include <charconv>

namespace {

// A content that does not begin with this exact line yields no reports.
constexpr std::string_view kHeader = "vd kept reports 1\n";

// Plain decimal digits only, so that a file has one spelling of each number.
template <typename T>
bool ReadNumber(std::string_view& rest, char end, T* value) {
  const std::size_t stop = rest.find(end);
  if (stop == std::string_view::npos || stop == 0) return false;
  const std::string_view digits = rest.substr(0, stop);
  // "0" is accepted, but "07" is rejected, so each value has only one spelling.
  if (digits.size() > 1 && digits[0] == '0') return false;
  for (char c : digits) {
    if (c < '0' || c > '9') return false;
  }
  // Digits too large for T fail here; rest changes only on success, when the digits and the end
  // character are consumed.
  const auto [ptr, ec] = std::from_chars(digits.data(), digits.data() + digits.size(), *value);
  if (ec != std::errc() || ptr != digits.data() + digits.size()) return false;
  rest.remove_prefix(stop + 1);
  return true;
}

}  // namespace

std::string FormatKeptReports(const std::vector<KeptReport>& reports) {
  std::string out(kHeader);
  for (const KeptReport& r : reports) {
    // std::to_string writes no leading zeros, which matches what ReadNumber accepts.
    out += std::to_string(r.keptAt);
    out += ' ';
    out += std::to_string(r.body.size());
    out += '\n';
    out += r.body;
    out += '\n';
  }
  return out;
}

ParsedKeptReports ParseKeptReports(std::string_view content) {
  ParsedKeptReports parsed;
  if (content.substr(0, kHeader.size()) != kHeader) {
    parsed.wellFormed = false;
    return parsed;
  }
  std::string_view rest = content.substr(kHeader.size());
  while (!rest.empty()) {
    KeptReport report;
    std::size_t length = 0;
    // "17 5\nhello\n" gives keptAt 17, length 5, then "hello" with a newline at index 5; the size
    // check comes before that index is read.
    if (!ReadNumber(rest, ' ', &report.keptAt) || !ReadNumber(rest, '\n', &length) ||
        length > kKeptBodyLimit || rest.size() <= length || rest[length] != '\n') {
      parsed.wellFormed = false;
      return parsed;
    }
    report.body.assign(rest.substr(0, length));
    rest.remove_prefix(length + 1);
    parsed.reports.push_back(std::move(report));
  }
  return parsed;
}

std::vector<KeptReport> BoundKeptReports(std::vector<KeptReport> reports, std::uint64_t now) {
  std::vector<KeptReport> kept;
  for (KeptReport& r : reports) {
    // Only past times can be too old: 30 days and one second back is dropped, exactly 30 days
    // stays, and a future time always stays.
    const bool tooOld = r.keptAt < now && now - r.keptAt > kKeptReportMaxAgeSeconds;
    if (!tooOld && r.body.size() <= kKeptBodyLimit) kept.push_back(std::move(r));
  }
  if (kept.size() > kKeptReportLimit) {
    // The list is oldest first, so erasing from the front keeps the newest 64; with 70, the first
    // 6 go.
    kept.erase(kept.begin(), kept.end() - static_cast<std::ptrdiff_t>(kKeptReportLimit));
  }
  return kept;
}
