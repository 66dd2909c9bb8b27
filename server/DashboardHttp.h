#pragma once
// The dashboard's HTTP pieces that need no socket: headers and cookies of a
// request, the query, the origin check, answers with their security headers,
// and escaping for HTML and CSV.
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "ReportForm.h"

// The value of the first header of that name in a request head; empty if none.
[[nodiscard]] std::string HeaderValue(std::string_view head, std::string_view name);
[[nodiscard]] std::string CookieValue(std::string_view cookieHeader, std::string_view name);
// Path and query of a request target ("/a?b=c").
[[nodiscard]] std::pair<std::string, std::string> SplitTarget(std::string_view target);
// The pairs of a query or form; empty on malformed input.
[[nodiscard]] FormPairs ReadPairs(std::string_view text);
[[nodiscard]] std::string PairValue(const FormPairs& pairs, std::string_view key);
// A state-changing request must come from a page of this dashboard: its
// Origin names the host the request was sent to.
[[nodiscard]] bool SameOrigin(std::string_view origin, std::string_view host);

struct HttpAnswer {
  int status = 200;
  std::string contentType = "text/html; charset=utf-8";
  std::string body;
  std::vector<std::pair<std::string, std::string>> headers;
};
[[nodiscard]] std::string SerializeAnswer(const HttpAnswer& answer);
[[nodiscard]] HttpAnswer Redirect(const std::string& location);

[[nodiscard]] std::string HtmlEscape(std::string_view text);
// One CSV field: quoted when needed; text that a spreadsheet would read as a
// formula is prefixed with an apostrophe.
[[nodiscard]] std::string CsvField(std::string_view text, bool number);
[[nodiscard]] std::string UrlEncode(std::string_view text);
