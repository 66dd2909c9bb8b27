/*
 * Helpers for the dashboard's own HTTP handling: finding a header or cookie in the raw request
 * head, splitting a target from its query, decoding form pairs, matching Origin against Host,
 * writing a full answer with fixed protective headers, and escaping text for HTML, CSV and URLs. A
 * lookup that finds nothing gives an empty string, so an absent value and an empty one look the
 * same.
 */
#include "DashboardHttp.h"

#include <cctype>

#include "HeaderText.h"
#include "HttpRequest.h"

std::string HeaderValue(std::string_view head, std::string_view name) {
  // Scanning starts after the first newline, which skips the request line. Names compare without
  // regard to case, and the first match wins.
  std::size_t pos = head.find('\n');
  while (pos != std::string_view::npos && pos + 1 < head.size()) {
    const std::size_t start = pos + 1;
    const std::size_t end = head.find('\n', start);
    const std::string_view line =
        head.substr(start, end == std::string_view::npos ? head.npos : end - start);
    const std::size_t colon = line.find(':');
    if (colon != std::string_view::npos && EqualsNoCase(line.substr(0, colon), name)) {
      return std::string(Trim(line.substr(colon + 1)));
    }
    pos = end;
  }
  return "";
}

std::string CookieValue(std::string_view cookies, std::string_view name) {
  while (!cookies.empty()) {
    const std::size_t semi = cookies.find(';');
    const std::string_view part = Trim(cookies.substr(0, semi));
    const std::size_t eq = part.find('=');
    // Cookie names must match exactly, and the value comes back as it stands, without unquoting or
    // decoding.
    if (eq != std::string_view::npos && part.substr(0, eq) == name)
      return std::string(part.substr(eq + 1));
    if (semi == std::string_view::npos) break;
    cookies.remove_prefix(semi + 1);
  }
  return "";
}

std::pair<std::string, std::string> SplitTarget(std::string_view target) {
  const std::size_t q = target.find('?');
  if (q == std::string_view::npos) return {std::string(target), ""};
  return {std::string(target.substr(0, q)), std::string(target.substr(q + 1))};
}

FormPairs ReadPairs(std::string_view text) {
  if (text.empty()) return {};
  Rejection ignored;
  // A body that does not decode gives no pairs at all, and the reason is dropped.
  std::optional<FormPairs> pairs = DecodeForm(text, &ignored);
  return pairs ? *pairs : FormPairs{};
}

std::string PairValue(const FormPairs& pairs, std::string_view key) {
  for (const auto& [k, v] : pairs) {
    if (k == key) return v;
  }
  return "";
}

bool SameOrigin(std::string_view origin, std::string_view host) {
  if (host.empty() || origin.empty()) return false;
  return origin == "http://" + std::string(host) || origin == "https://" + std::string(host);
}

std::string SerializeAnswer(const HttpAnswer& a) {
  std::string r = "HTTP/1.1 " + std::to_string(a.status) + " " + StatusText(a.status) + "\r\n";
  r += "Content-Type: " + a.contentType + "\r\n";
  r += "Content-Length: " + std::to_string(a.body.size()) + "\r\n";
  r += "Connection: close\r\nCache-Control: no-store\r\nX-Content-Type-Options: nosniff\r\n";
  r += "Referrer-Policy: same-origin\r\nX-Frame-Options: DENY\r\n";
  // Nothing but the page itself: no scripts, no outside requests.
  r += "Content-Security-Policy: default-src 'none'; style-src 'unsafe-inline'; img-src 'self'; "
       "form-action 'self'; frame-ancestors 'none'; base-uri 'none'\r\n";
  for (const auto& [name, value] : a.headers) r += name + ": " + value + "\r\n";
  r += "\r\n";
  r += a.body;
  return r;
}

HttpAnswer Redirect(const std::string& location) {
  HttpAnswer a;
  // A 303 makes the browser follow the Location with a GET, so reloading the next page does not
  // post the form again.
  a.status = 303;
  a.contentType = "text/plain; charset=utf-8";
  a.body = "See " + location + "\n";
  a.headers.emplace_back("Location", location);
  return a;
}

// Both kinds of quote are escaped too, so the result can go inside a quoted attribute value as
// well as into text.
std::string HtmlEscape(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  for (char c : text) {
    switch (c) {
      case '&':
        out += "&amp;";
        break;
      case '<':
        out += "&lt;";
        break;
      case '>':
        out += "&gt;";
        break;
      case '"':
        out += "&quot;";
        break;
      case '\'':
        out += "&#39;";
        break;
      default:
        out += c;
    }
  }
  return out;
}

std::string CsvField(std::string_view text, bool number) {
  std::string value(text);
  // A text field that starts with =, +, -, @, a tab or a CR gets a leading apostrophe so
  // spreadsheets show it as text; numbers skip this step so negative values stay numeric.
  if (!number && !value.empty() &&
      (value[0] == '=' || value[0] == '+' || value[0] == '-' || value[0] == '@' ||
       value[0] == '\t' || value[0] == '\r')) {
    value.insert(value.begin(), '\'');
  }
  // The field is quoted only when it holds a comma, a quote or a line break, and each quote inside
  // is doubled: a"b becomes "a""b".
  if (value.find_first_of(",\"\r\n") == std::string::npos) return value;
  std::string out = "\"";
  for (char c : value) {
    if (c == '"') out += '"';
    out += c;
  }
  return out + "\"";
}

std::string UrlEncode(std::string_view text) {
  static const char kHex[] = "0123456789ABCDEF";
  std::string out;
  for (char ch : text) {
    const auto c = static_cast<unsigned char>(ch);
    // Only letters, digits and -_.~ are kept. Every other byte, including each byte of a
    // multi-byte UTF-8 character, becomes % and two upper-case hex digits, so a space gives %20.
    if (std::isalnum(c) || c == '-' || c == '_' || c == '.' || c == '~') {
      out += ch;
    } else {
      out += '%';
      out += kHex[c >> 4];
      out += kHex[c & 15];
    }
  }
  return out;
}
