/*
 * Decodes and validates an urlencoded report body. DecodeForm splits the body into decoded pairs.
 * ReadReport then rejects repeated, unknown and missing fields, in that order. Next it parses the
 * numbers, the time window, the uuid and the user name, and it returns the first Rejection with
 * the field at fault as detail. kActions ties each action to its time field and whether user_name
 * is allowed. The names here supply the rejection labels used in answers and metrics.
 */
#include "ReportForm.h"

#include <array>

namespace {

// Escapes accept either case, while IsUpperHex only allows uppercase for adapter text.
int HexValue(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  return -1;
}

bool IsUpperHex(char c) { return (c >= '0' && c <= '9') || (c >= 'A' && c <= 'F'); }

// '+' becomes a space and %XX a byte; a truncated or non-hex escape fails. Example: a%2Bb+c
// decodes to "a+b c".
std::optional<std::string> DecodeComponent(std::string_view s) {
  std::string out;
  out.reserve(s.size());
  for (std::size_t i = 0; i < s.size(); ++i) {
    const char c = s[i];
    if (c == '+') {
      out += ' ';
    } else if (c == '%') {
      if (i + 2 >= s.size()) return std::nullopt;
      const int hi = HexValue(s[i + 1]);
      const int lo = HexValue(s[i + 2]);
      if (hi < 0 || lo < 0) return std::nullopt;
      out += static_cast<char>(hi * 16 + lo);
      i += 2;
    } else {
      out += c;
    }
  }
  return out;
}

// Hex pairs joined by ":" within an adapter and "#" between adapters.
bool IsAdapterText(std::string_view s) {
  // Example: "0A:1B#2C:3D" is two adapters. Lowercase hex and a trailing separator fail.
  if (s.empty()) return true;
  std::size_t i = 0;
  while (true) {
    if (i + 2 > s.size() || !IsUpperHex(s[i]) || !IsUpperHex(s[i + 1])) return false;
    i += 2;
    if (i == s.size()) return true;
    if (s[i] != ':' && s[i] != '#') return false;
    ++i;
  }
}

// Ten digits at most keeps the int64 accumulator from overflowing; the range check then rejects,
// for example, 2147483648, while -2147483648 is accepted.
std::optional<std::int32_t> ReadInt32(std::string_view s) {
  bool negative = false;
  if (!s.empty() && s[0] == '-') {
    negative = true;
    s.remove_prefix(1);
  }
  if (s.empty() || s.size() > 10) return std::nullopt;
  std::int64_t v = 0;
  for (char c : s) {
    if (c < '0' || c > '9') return std::nullopt;
    v = v * 10 + (c - '0');
  }
  if (negative) v = -v;
  if (v < INT32_MIN || v > INT32_MAX) return std::nullopt;
  return static_cast<std::int32_t>(v);
}

// At most 19 digits, so the value stays below 2^64 and cannot wrap.
std::optional<std::uint64_t> ReadSeconds(std::string_view s) {
  if (s.empty() || s.size() > 19) return std::nullopt;
  std::uint64_t v = 0;
  for (char c : s) {
    if (c < '0' || c > '9') return std::nullopt;
    v = v * 10 + static_cast<std::uint64_t>(c - '0');
  }
  return v;
}

// Per action: the field holding its time, and whether user_name is required and allowed.
struct ActionFields {
  ReportAction action;
  const char* name;
  const char* timeKey;
  bool userName;
};

constexpr std::array<ActionFields, 3> kActions = {{
    {ReportAction::Install, "install", "install_time", false},
    {ReportAction::Close, "close", "logout_time", true},
    {ReportAction::Uninstall, "uninstall", "uninstall_time", true},
}};

ReportResult Reject(Rejection reason, std::string detail) {
  ReportResult r;
  r.reason = reason;
  r.detail = std::move(detail);
  return r;
}

}  // namespace

const char* ActionName(ReportAction action) {
  for (const auto& a : kActions) {
    if (a.action == action) return a.name;
  }
  return "";
}

// Indexed by Rejection, so this order must match that enum.
const char* RejectionName(Rejection reason) {
  static constexpr std::array<const char*, static_cast<std::size_t>(Rejection::kCount)> kNames = {
      "malformed_form",   "bad_escape",       "unknown_field",        "missing_field",
      "repeated_field",   "bad_action",       "bad_number",           "bad_time",
      "bad_uuid",         "bad_user_name",    "body_too_large",       "bad_method",
      "not_found",        "bad_content_type", "length_required",      "bad_request",
      "header_too_large", "timeout",          "too_many_connections", "address_busy"};
  const auto i = static_cast<std::size_t>(reason);
  return i < kNames.size() ? kNames[i] : "unknown";
}

// Empty pairs and missing or empty keys are MalformedForm, e.g. an empty body or "a=1&&b=2"; empty
// values are allowed. A bad escape in either part is BadEscape.
std::optional<FormPairs> DecodeForm(std::string_view body, Rejection* reason) {
  FormPairs pairs;
  std::size_t start = 0;
  while (true) {
    const std::size_t end = body.find('&', start);
    const std::string_view pair =
        body.substr(start, end == std::string_view::npos ? body.npos : end - start);
    const std::size_t eq = pair.find('=');
    if (eq == std::string_view::npos || eq == 0) {
      *reason = Rejection::MalformedForm;
      return std::nullopt;
    }
    std::optional<std::string> key = DecodeComponent(pair.substr(0, eq));
    std::optional<std::string> value = DecodeComponent(pair.substr(eq + 1));
    if (!key || !value) {
      *reason = Rejection::BadEscape;
      return std::nullopt;
    }
    pairs.emplace_back(std::move(*key), std::move(*value));
    if (end == std::string_view::npos) break;
    start = end + 1;
  }
  return pairs;
}

// Accepts bare adapter text, or adapter text followed by a dash and exactly 32 uppercase hex
// digits, which are dropped. Example: "0A:1B-" plus 32 hex digits yields "0A:1B".
std::optional<std::string> AdapterTextOfUuid(std::string_view uuid) {
  if (IsAdapterText(uuid)) return std::string(uuid);
  const std::size_t dash = uuid.rfind('-');
  if (dash == std::string_view::npos || uuid.size() - dash - 1 != 32) return std::nullopt;
  for (char c : uuid.substr(dash + 1)) {
    if (!IsUpperHex(c)) return std::nullopt;
  }
  const std::string_view adapters = uuid.substr(0, dash);
  if (!IsAdapterText(adapters)) return std::nullopt;
  return std::string(adapters);
}

ReportResult ReadReport(std::string_view body, std::uint64_t nowSeconds) {
  Rejection formReason = Rejection::MalformedForm;
  std::optional<FormPairs> pairs = DecodeForm(body, &formReason);
  if (!pairs) return Reject(formReason, "");

  // Pairwise check, quadratic in the number of fields, naming the first key that repeats.
  for (std::size_t i = 0; i < pairs->size(); ++i) {
    for (std::size_t j = 0; j < i; ++j) {
      if ((*pairs)[i].first == (*pairs)[j].first)
        return Reject(Rejection::RepeatedField, (*pairs)[i].first);
    }
  }
  auto find = [&pairs](std::string_view key) -> const std::string* {
    for (const auto& [k, v] : *pairs) {
      if (k == key) return &v;
    }
    return nullptr;
  };

  const std::string* actionText = find("action");
  if (!actionText) return Reject(Rejection::MissingField, "action");
  const ActionFields* fields = nullptr;
  for (const auto& a : kActions) {
    if (*actionText == a.name) fields = &a;
  }
  if (!fields) return Reject(Rejection::BadAction, "action");

  // The user_name slot is null for actions that do not take one, so it counts as neither known nor
  // required.
  const std::array<const char*, 7> keys = {"game_id",
                                           "action",
                                           fields->timeKey,
                                           "uuid",
                                           "agent_id",
                                           "site_id",
                                           fields->userName ? "user_name" : nullptr};
  for (const auto& [k, v] : *pairs) {
    bool known = false;
    for (const char* key : keys) known = known || (key && k == key);
    if (!known) return Reject(Rejection::UnknownField, k);
  }
  for (const char* key : keys) {
    if (key && !find(key)) return Reject(Rejection::MissingField, key);
  }

  Report report;
  report.action = fields->action;
  const std::optional<std::int32_t> gameId = ReadInt32(*find("game_id"));
  if (!gameId) return Reject(Rejection::BadNumber, "game_id");
  report.gameId = *gameId;
  const std::optional<std::int32_t> agentId = ReadInt32(*find("agent_id"));
  if (!agentId) return Reject(Rejection::BadNumber, "agent_id");
  report.agentId = *agentId;
  const std::optional<std::int32_t> siteId = ReadInt32(*find("site_id"));
  if (!siteId) return Reject(Rejection::BadNumber, "site_id");
  report.siteId = *siteId;

  // The time must lie between kEarliestReportTime and kLatestAheadSeconds past now.
  const std::optional<std::uint64_t> time = ReadSeconds(*find(fields->timeKey));
  if (!time || *time < kEarliestReportTime || *time > nowSeconds + kLatestAheadSeconds) {
    return Reject(Rejection::BadTime, fields->timeKey);
  }
  report.eventTime = *time;

  report.uuid = *find("uuid");
  std::optional<std::string> adapters = AdapterTextOfUuid(report.uuid);
  if (!adapters) return Reject(Rejection::BadUuid, "uuid");
  report.adapterText = std::move(*adapters);

  if (fields->userName) {
    const std::string& name = *find("user_name");
    // An embedded NUL byte, e.g. from %00, is rejected.
    if (name.find('\0') != std::string::npos) return Reject(Rejection::BadUserName, "user_name");
    report.userName = name;
  }
  ReportResult result;
  result.report = std::move(report);
  return result;
}
