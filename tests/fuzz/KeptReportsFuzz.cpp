#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "FuzzInput.h"
#include "KeptReports.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  FuzzInput in(data, size);
  const std::uint64_t now = in.Bits(8);
  const std::string_view content = in.Rest();

  const ParsedKeptReports parsed = ParseKeptReports(content);
  for (const KeptReport& r : parsed.reports) FUZZ_CHECK(r.body.size() <= kKeptBodyLimit);
  // What was read writes back as a well-formed file that reads the same; a
  // well-formed file has exactly one spelling.
  const std::string rewritten = FormatKeptReports(parsed.reports);
  const ParsedKeptReports again = ParseKeptReports(rewritten);
  FUZZ_CHECK(again.wellFormed);
  FUZZ_CHECK(again.reports == parsed.reports);
  if (parsed.wellFormed) FUZZ_CHECK(rewritten == content);

  const std::vector<KeptReport> bounded = BoundKeptReports(parsed.reports, now);
  FUZZ_CHECK(bounded.size() <= kKeptReportLimit);
  // The newest survive, in their order.
  std::size_t from = 0;
  for (const KeptReport& r : bounded) {
    FUZZ_CHECK(r.keptAt >= now || now - r.keptAt <= kKeptReportMaxAgeSeconds);
    while (from < parsed.reports.size() && !(parsed.reports[from] == r)) ++from;
    FUZZ_CHECK(from < parsed.reports.size());
    ++from;
  }
  FUZZ_CHECK(BoundKeptReports(bounded, now) == bounded);
  return 0;
}
