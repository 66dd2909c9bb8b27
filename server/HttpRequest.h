#pragma once
// Reading one HTTP/1.x request head and deciding what it asks for, without
// any socket: the listener feeds it the bytes received so far.
#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

#include "ReportForm.h"

struct RequestHead {
  std::string method;
  std::string target;
  std::optional<std::size_t> contentLength;
  std::string contentType;
  bool chunked = false;
  bool expectContinue = false;
};

enum class HeadState { Incomplete, Complete, Error };

struct HeadParse {
  HeadState state = HeadState::Incomplete;
  std::size_t length = 0;  // bytes of the head, its blank line included
  RequestHead head;
  Rejection reason = Rejection::BadRequest;
};

// buffer holds what arrived so far; a head longer than maxHeader is an error
// even before its end has arrived.
[[nodiscard]] HeadParse ParseRequestHead(std::string_view buffer, std::size_t maxHeader);

enum class Route { Report, Health, Metrics };

struct RouteDecision {
  std::optional<Route> route;
  Rejection reason = Rejection::NotFound;
};

// POST / with a form body of at most maxBody bytes; GET /healthz and /metrics.
[[nodiscard]] RouteDecision RouteRequest(const RequestHead& head, std::size_t maxBody);

[[nodiscard]] int StatusOf(Rejection reason);
[[nodiscard]] const char* StatusText(int status);
// A whole answer that closes the connection.
[[nodiscard]] std::string BuildResponse(int status, std::string_view contentType,
                                        std::string_view body);
