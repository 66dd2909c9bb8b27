/*
 * Parses a request head from a buffer that may be partial, picks a route from its method, target
 * and headers, and turns rejections into status codes and whole responses. ParseRequestHead
 * reports Incomplete until a blank line arrives within maxHeader bytes. It then checks the request
 * line and records only the headers RouteRequest needs. RouteRequest tests them in a fixed order,
 * so each request gets exactly one decision. StatusOf, StatusText and BuildResponse produce bytes
 * that close the connection.
 */
#include "HttpRequest.h"

#include <cctype>

#include "HeaderText.h"

namespace {

// Rejects spaces, control characters, colons and any byte at or above 127, whether char is signed
// or not.
bool IsToken(std::string_view s) {
  if (s.empty()) return false;
  for (char c : s) {
    if (c <= 32 || c >= 127 || c == ':') return false;
  }
  return true;
}

// Allowing at most nine digits keeps the value below 10^9, so it cannot overflow. Empty text,
// signs and blanks are rejected.
std::optional<std::size_t> ReadLength(std::string_view s) {
  if (s.empty() || s.size() > 9) return std::nullopt;
  std::size_t v = 0;
  for (char c : s) {
    if (c < '0' || c > '9') return std::nullopt;
    v = v * 10 + static_cast<std::size_t>(c - '0');
  }
  return v;
}

HeadParse Fail(Rejection reason) {
  HeadParse p;
  p.state = HeadState::Error;
  p.reason = reason;
  return p;
}

}  // namespace

HeadParse ParseRequestHead(std::string_view buffer, std::size_t maxHeader) {
  // A head ends at the first empty line; bare LF line ends are accepted too.
  std::size_t end = std::string_view::npos;
  std::size_t lineStart = 0;
  // Scanning stops at maxHeader, so a head must end within that many bytes.
  for (std::size_t i = 0; i < buffer.size() && i < maxHeader; ++i) {
    if (buffer[i] != '\n') continue;
    std::string_view line = buffer.substr(lineStart, i - lineStart);
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    // A blank line at the very start does not end the head; at least one line must come before it.
    if (line.empty() && lineStart > 0) {
      end = i + 1;
      break;
    }
    lineStart = i + 1;
  }
  if (end == std::string_view::npos) {
    // Until the end arrives, the result is Incomplete, or an error once maxHeader bytes are
    // buffered.
    if (buffer.size() >= maxHeader) return Fail(Rejection::HeaderTooLarge);
    return HeadParse{};
  }

  HeadParse p;
  p.state = HeadState::Complete;
  // The length includes the blank line, so the body starts at buffer[length].
  p.length = end;
  std::string_view rest = buffer.substr(0, end);
  auto nextLine = [&rest]() {
    const std::size_t nl = rest.find('\n');
    std::string_view line = rest.substr(0, nl);
    rest.remove_prefix(nl + 1);
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    return line;
  };

  const std::string_view requestLine = nextLine();
  const std::size_t sp1 = requestLine.find(' ');
  // The request line needs two spaces: "GET / HTTP/1.1" splits into "GET", "/" and "HTTP/1.1". Any
  // extra space lands in the version and fails its check.
  const std::size_t sp2 = sp1 == std::string_view::npos ? sp1 : requestLine.find(' ', sp1 + 1);
  if (sp2 == std::string_view::npos) return Fail(Rejection::BadRequest);
  const std::string_view method = requestLine.substr(0, sp1);
  const std::string_view target = requestLine.substr(sp1 + 1, sp2 - sp1 - 1);
  const std::string_view version = requestLine.substr(sp2 + 1);
  if (!IsToken(method) || target.empty() || target.find(' ') != std::string_view::npos ||
      (version != "HTTP/1.1" && version != "HTTP/1.0")) {
    return Fail(Rejection::BadRequest);
  }
  p.head.method = std::string(method);
  p.head.target = std::string(target);

  while (!rest.empty()) {
    const std::string_view line = nextLine();
    if (line.empty()) break;
    const std::size_t colon = line.find(':');
    if (colon == std::string_view::npos || !IsToken(line.substr(0, colon)))
      return Fail(Rejection::BadRequest);
    const std::string_view name = line.substr(0, colon);
    const std::string_view value = Trim(line.substr(colon + 1));
    if (EqualsNoCase(name, "Content-Length")) {
      const std::optional<std::size_t> length = ReadLength(value);
      // A value longer than nine characters is answered as too large (413), not as bad (400).
      if (!length) return Fail(value.size() > 9 ? Rejection::BodyTooLarge : Rejection::BadRequest);
      // A repeated Content-Length is accepted only with the same value.
      if (p.head.contentLength && *p.head.contentLength != *length)
        return Fail(Rejection::BadRequest);
      p.head.contentLength = length;
    } else if (EqualsNoCase(name, "Content-Type")) {
      // The programs name the type twice (once added, once with the send);
      // a repetition of the same type is one type.
      if (!p.head.contentType.empty() && !EqualsNoCase(p.head.contentType, value)) {
        // "multiple" never matches the form type, so RouteRequest rejects it as an unsupported
        // type.
        p.head.contentType = "multiple";
      } else {
        p.head.contentType = std::string(value);
      }
    } else if (EqualsNoCase(name, "Transfer-Encoding")) {
      // Any Transfer-Encoding value counts, and RouteRequest then answers 411.
      p.head.chunked = true;
    } else if (EqualsNoCase(name, "Expect")) {
      p.head.expectContinue = EqualsNoCase(value, "100-continue");
    }
  }
  return p;
}

// Checks run in this order: target, method, type, length presence, then size. The target must be
// exactly "/", so "/?x" gets NotFound.
RouteDecision RouteRequest(const RequestHead& head, std::size_t maxBody) {
  RouteDecision d;
  const bool get = head.method == "GET";
  if (head.target == "/healthz" || head.target == "/metrics") {
    if (!get) {
      d.reason = Rejection::MethodNotAllowed;
      return d;
    }
    d.route = head.target == "/healthz" ? Route::Health : Route::Metrics;
    return d;
  }
  if (head.target != "/") {
    d.reason = Rejection::NotFound;
    return d;
  }
  if (head.method != "POST") {
    d.reason = Rejection::MethodNotAllowed;
    return d;
  }
  std::string_view type = head.contentType;
  // Parameters after ';' are ignored, so "application/x-www-form-urlencoded; charset=UTF-8" is
  // accepted.
  type = type.substr(0, type.find(';'));
  type = Trim(type);
  if (!EqualsNoCase(type, "application/x-www-form-urlencoded")) {
    d.reason = Rejection::UnsupportedMediaType;
    return d;
  }
  if (head.chunked || !head.contentLength) {
    d.reason = Rejection::LengthRequired;
    return d;
  }
  if (*head.contentLength > maxBody) {
    d.reason = Rejection::BodyTooLarge;
    return d;
  }
  d.route = Route::Report;
  return d;
}

// Any reason not listed, BadRequest included, maps to 400.
int StatusOf(Rejection reason) {
  switch (reason) {
    case Rejection::BodyTooLarge:
      return 413;
    case Rejection::MethodNotAllowed:
      return 405;
    case Rejection::NotFound:
      return 404;
    case Rejection::UnsupportedMediaType:
      return 415;
    case Rejection::LengthRequired:
      return 411;
    case Rejection::HeaderTooLarge:
      return 431;
    case Rejection::Timeout:
      return 408;
    case Rejection::TooManyConnections:
    case Rejection::AddressBusy:
      return 503;
    default:
      return 400;
  }
}

const char* StatusText(int status) {
  switch (status) {
    case 100:
      return "Continue";
    case 200:
      return "OK";
    case 303:
      return "See Other";
    case 400:
      return "Bad Request";
    case 401:
      return "Unauthorized";
    case 403:
      return "Forbidden";
    case 404:
      return "Not Found";
    case 405:
      return "Method Not Allowed";
    case 408:
      return "Request Timeout";
    case 411:
      return "Length Required";
    case 413:
      return "Payload Too Large";
    case 415:
      return "Unsupported Media Type";
    case 429:
      return "Too Many Requests";
    case 431:
      return "Request Header Fields Too Large";
    case 500:
      return "Internal Server Error";
    case 503:
      return "Service Unavailable";
    default:
      return "Error";
  }
}

std::string BuildResponse(int status, std::string_view contentType, std::string_view body) {
  std::string r = "HTTP/1.1 " + std::to_string(status) + " " + StatusText(status) + "\r\n";
  r += "Content-Type: ";
  r += contentType;
  r += "\r\nContent-Length: " + std::to_string(body.size()) + "\r\nConnection: close\r\n";
  // Every 405 names POST as the allowed method.
  if (status == 405) r += "Allow: POST\r\n";
  r += "\r\n";
  r += body;
  return r;
}
