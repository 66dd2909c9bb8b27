#pragma once
// The three reports the programs post, read from their form body and checked
// field by field. Platform-free: the service, its tests and its fuzz target
// share it.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

enum class ReportAction { Install, Close, Uninstall };

[[nodiscard]] const char* ActionName(ReportAction action);

// Why a request was turned away; each has a metrics label (RejectionName).
enum class Rejection {
  MalformedForm,         // a pair without "=", an empty pair
  BadEscape,             // "%" not followed by two hex digits
  UnknownField,          // a key the action does not have
  MissingField,          // a key the action needs is absent
  RepeatedField,         // a key given twice
  BadAction,             // an action other than install, close, uninstall
  BadNumber,             // game_id, agent_id or site_id not a 32-bit decimal
  BadTime,               // not a decimal, before 2000 or more than a day ahead
  BadUuid,               // neither an adapter text nor the uninstaller's form
  BadUserName,           // holds a NUL byte
  BodyTooLarge,          // 413
  MethodNotAllowed,      // 405
  NotFound,              // 404
  UnsupportedMediaType,  // 415
  LengthRequired,        // 411
  BadRequest,            // malformed HTTP
  HeaderTooLarge,        // 431
  Timeout,               // 408: the request did not arrive in time
  TooManyConnections,    // 503: the service is full
  AddressBusy,           // 503: the sender's address holds its share
  kCount
};

[[nodiscard]] const char* RejectionName(Rejection reason);

struct Report {
  ReportAction action = ReportAction::Install;
  std::int32_t gameId = 0;
  std::uint64_t eventTime = 0;
  std::string uuid;
  std::string adapterText;  // the uuid's adapter part, shared by a machine's reports
  std::int32_t agentId = 0;
  std::int32_t siteId = 0;
  std::optional<std::string> userName;  // raw bytes in the sender's code page
};

struct ReportResult {
  std::optional<Report> report;
  Rejection reason = Rejection::MalformedForm;
  std::string detail;  // the field concerned, for the answer and the log
};

using FormPairs = std::vector<std::pair<std::string, std::string>>;

// application/x-www-form-urlencoded: pairs split on "&" and the first "=",
// "+" read as a blank and %XX as a byte. nullopt with the reason otherwise.
[[nodiscard]] std::optional<FormPairs> DecodeForm(std::string_view body, Rejection* reason);

// nowSeconds bounds the times: from 2000-01-01 to a day after it.
[[nodiscard]] ReportResult ReadReport(std::string_view body, std::uint64_t nowSeconds);

// The adapter text of a uuid: the client's uuid itself, the uninstaller's
// without its "-" and 32 hex digits; nullopt for anything else.
[[nodiscard]] std::optional<std::string> AdapterTextOfUuid(std::string_view uuid);

constexpr std::uint64_t kEarliestReportTime = 946684800;  // 2000-01-01 00:00 UTC
constexpr std::uint64_t kLatestAheadSeconds = 86400;
