#pragma once
#include <string>

#include "vd_config.h"

// PostReport's result when the body did not go out (no connection, refused,
// reset or timed out before the whole body was sent): the server cannot have it.
inline constexpr int kNotSent = -1;

// Sends one report body by HTTP POST to the path of baseUrl (an http URL
// without a path, so the target is "/"), synchronously. Returns kNotSent, or
// once the whole body went out, the number of response bytes read by a single
// read of at most 512 bytes (0 for no answer at all), and puts them in
// *response when given. Waiting is bounded: a server that accepts and never
// answers costs a few seconds.
[[nodiscard]] int PostReport(const std::string& body, const char* baseUrl = VD_STATS_URL,
                             std::string* response = nullptr);
