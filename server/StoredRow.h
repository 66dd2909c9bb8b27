#pragma once
// One report as the service keeps it: the checked fields, the decoded name,
// when and from where it arrived, and the body as received.
#include <cstdint>
#include <optional>
#include <string>

struct StoredRow {
  std::int64_t id = 0;          // the inbox's row id, given by the store
  std::int64_t receivedMs = 0;  // arrival, milliseconds since 1970 UTC
  std::string peer;             // sender's address
  std::string action;
  std::int32_t gameId = 0;
  std::int64_t eventTime = 0;
  std::string uuid;
  std::string adapterText;
  std::int32_t agentId = 0;
  std::int32_t siteId = 0;
  std::optional<std::string> userName;     // UTF-8
  std::optional<std::string> userNameRaw;  // the sender's bytes
  std::string body;
};
