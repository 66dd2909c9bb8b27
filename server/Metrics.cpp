/*
 * Renders the atomic counters of Metrics as Prometheus text exposition for /metrics. Each read is
 * a separate load, so a rendering is not one snapshot across counters.
 */
#include "Metrics.h"

#include <cstdio>

// Buckets are cumulative: a commit counts in every bucket whose bound it does not exceed. Example:
// 0.003 s increments the buckets from 0.005 through 1.0 (six) but not 0.0005, 0.001 or 0.002.
void Metrics::CommitTook(double seconds, std::size_t reports) {
  for (std::size_t i = 0; i < kBuckets.size(); ++i) {
    if (seconds <= kBuckets[i]) ++commitBuckets_[i];
  }
  ++commits_;
  // Kept in whole microseconds so an integer atomic can hold the sum; fractions of a microsecond
  // are dropped.
  commitMicros_ += static_cast<std::uint64_t>(seconds * 1e6);
  commitReports_ += reports;
}

void Metrics::Forwarded(std::int64_t upToRow, std::size_t rows) {
  forwardedRow_ = upToRow;
  forwarded_ += rows;
}

std::string Metrics::Render() const {
  std::string out;
  auto line = [&out](const std::string& text) {
    out += text;
    out += '\n';
  };
  line("# HELP vd_stats_reports_stored_total Reports stored and answered 200, by action.");
  line("# TYPE vd_stats_reports_stored_total counter");
  for (ReportAction a : {ReportAction::Install, ReportAction::Close, ReportAction::Uninstall}) {
    line(std::string("vd_stats_reports_stored_total{action=\"") + ActionName(a) + "\"} " +
         std::to_string(stored_[static_cast<std::size_t>(a)].load()));
  }
  line(
      "# HELP vd_stats_requests_rejected_total Requests turned away, by reason; nothing of them "
      "was stored.");
  line("# TYPE vd_stats_requests_rejected_total counter");
  // One series for each Rejection value, named through RejectionName.
  for (std::size_t i = 0; i < rejected_.size(); ++i) {
    line(std::string("vd_stats_requests_rejected_total{reason=\"") +
         RejectionName(static_cast<Rejection>(i)) + "\"} " + std::to_string(rejected_[i].load()));
  }
  line("# HELP vd_stats_commit_seconds Time of one group commit (one transaction, one sync).");
  line("# TYPE vd_stats_commit_seconds histogram");
  for (std::size_t i = 0; i < kBuckets.size(); ++i) {
    char le[32];
    std::snprintf(le, sizeof(le), "%g", kBuckets[i]);
    line(std::string("vd_stats_commit_seconds_bucket{le=\"") + le + "\"} " +
         std::to_string(commitBuckets_[i].load()));
  }
  // The +Inf bucket equals the number of commits, as the histogram format requires.
  line("vd_stats_commit_seconds_bucket{le=\"+Inf\"} " + std::to_string(commits_.load()));
  char sum[64];
  std::snprintf(sum, sizeof(sum), "%.6f", static_cast<double>(commitMicros_.load()) / 1e6);
  line(std::string("vd_stats_commit_seconds_sum ") + sum);
  line("vd_stats_commit_seconds_count " + std::to_string(commits_.load()));
  line("# HELP vd_stats_commit_reports_total Reports written by the group commits.");
  line("# TYPE vd_stats_commit_reports_total counter");
  line("vd_stats_commit_reports_total " + std::to_string(commitReports_.load()));
  line(
      "# HELP vd_stats_commit_failures_total Group commits that failed; their senders were "
      "answered 503.");
  line("# TYPE vd_stats_commit_failures_total counter");
  line("vd_stats_commit_failures_total " + std::to_string(commitFailures_.load()));
  line("# HELP vd_stats_connections_open Connections open now.");
  line("# TYPE vd_stats_connections_open gauge");
  line("vd_stats_connections_open " + std::to_string(open_.load()));
  line("# HELP vd_stats_inbox_backlog Rows of the local inbox not yet forwarded to PostgreSQL.");
  line("# TYPE vd_stats_inbox_backlog gauge");
  // The backlog is only reported while forwarding and is clamped at zero. Example: lastRow_ 120
  // and forwardedRow_ 100 give 20.
  const std::int64_t backlog = forwarding_ ? lastRow_.load() - forwardedRow_.load() : 0;
  line("vd_stats_inbox_backlog " + std::to_string(backlog < 0 ? 0 : backlog));
  line("# HELP vd_stats_forwarded_total Rows forwarded to PostgreSQL by this process.");
  line("# TYPE vd_stats_forwarded_total counter");
  line("vd_stats_forwarded_total " + std::to_string(forwarded_.load()));
  line("# HELP vd_stats_forward_up 1 while the PostgreSQL connection works.");
  line("# TYPE vd_stats_forward_up gauge");
  line("vd_stats_forward_up " + std::to_string(forwardUp_.load()));
  line("# HELP vd_stats_dashboard_logins_total Dashboard log-in attempts by result.");
  line("# TYPE vd_stats_dashboard_logins_total counter");
  // Indexed by LoginResult, so this order must match that enum.
  static const char* const kLoginResults[] = {"ok", "wrong_password", "limited", "no_password",
                                              "bad_origin"};
  for (std::size_t i = 0; i < logins_.size(); ++i) {
    line(std::string("vd_stats_dashboard_logins_total{result=\"") + kLoginResults[i] + "\"} " +
         std::to_string(logins_[i].load()));
  }
  return out;
}
