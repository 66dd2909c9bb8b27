/*
 * Feeds raw bytes to ReadReport and to the HTTP head parser. An accepted report must have a uuid
 * that starts with its adapter text, a time inside the accepted window, and it must read back the
 * same after being rebuilt with the body builders. A rejection must give a reason ordered before
 * BodyTooLarge. Complete heads must end on '\n' within the header limit, and a report route
 * requires a POST to "/" with a bounded length and no chunking.
 */
#include <cstdint>
#include <string>
#include <string_view>

#include "FuzzInput.h"
#include "HttpRequest.h"
#include "ReportBody.h"
#include "ReportForm.h"

namespace {

constexpr std::uint64_t kNow = 1800000000;

// An accepted report, built again the way the programs build it, reads back
// the same: the reader and the programs' encoder agree.
void CheckRoundTrip(const Report& r) {
  FUZZ_CHECK(r.uuid.compare(0, r.adapterText.size(), r.adapterText) == 0);
  // The extra 33 characters fit a dash plus 32 hex digits, the shape FormatUninstallerDeviceId
  // builds.
  FUZZ_CHECK(r.uuid.size() == r.adapterText.size() || r.uuid.size() == r.adapterText.size() + 33);
  FUZZ_CHECK(r.eventTime >= kEarliestReportTime && r.eventTime <= kNow + kLatestAheadSeconds);
  ReportFields f;
  f.gameId = r.gameId;
  f.time = r.eventTime;
  f.uuid = r.uuid;
  f.agentId = r.agentId;
  f.siteId = r.siteId;
  // An absent name is built as empty, yet the read-back must give the same optional as before.
  f.userName = r.userName.value_or("");
  std::string body;
  switch (r.action) {
    case ReportAction::Install:
      body = BuildInstallBody(f);
      break;
    case ReportAction::Close:
      body = BuildCloseBody(f);
      break;
    case ReportAction::Uninstall:
      body = BuildUninstallBody(f);
      break;
  }
  const ReportResult again = ReadReport(body, kNow);
  FUZZ_CHECK(again.report);
  FUZZ_CHECK(again.report->action == r.action && again.report->gameId == r.gameId &&
             again.report->eventTime == r.eventTime && again.report->uuid == r.uuid &&
             again.report->adapterText == r.adapterText && again.report->agentId == r.agentId &&
             again.report->siteId == r.siteId && again.report->userName == r.userName);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view bytes(reinterpret_cast<const char*>(data), size);

  const ReportResult r = ReadReport(bytes, kNow);
  if (r.report) {
    CheckRoundTrip(*r.report);
  } else {
    FUZZ_CHECK(r.reason < Rejection::BodyTooLarge);
  }

  FuzzInput in(data, size);
  // The same bytes also set the header limit, taken from the first eight bytes.
  const std::size_t maxHeader = static_cast<std::size_t>(in.Int(16, 600));
  const HeadParse p = ParseRequestHead(bytes, maxHeader);
  if (p.state == HeadState::Complete) {
    FUZZ_CHECK(p.length <= size && p.length <= maxHeader);
    FUZZ_CHECK(bytes[p.length - 1] == '\n');
    const RouteDecision d = RouteRequest(p.head, 4096);
    if (d.route && *d.route == Route::Report) {
      FUZZ_CHECK(p.head.method == "POST" && p.head.target == "/" && p.head.contentLength &&
                 *p.head.contentLength <= 4096 && !p.head.chunked);
    }
    if (!d.route) FUZZ_CHECK(StatusOf(d.reason) >= 400);
  } else if (p.state == HeadState::Incomplete) {
    // Incomplete is allowed only while the input is shorter than the header limit.
    FUZZ_CHECK(size < maxHeader);
  }
  return 0;
}
