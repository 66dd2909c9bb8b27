#pragma once
#include <cstdlib>
#include <string>
#include <string_view>

#include "vd_config.h"

namespace testsupport {

// The port of the statistics URL this build was configured with.
inline int ConfiguredStatsPort() {
  std::string_view url = VD_STATS_URL;
  std::size_t colon = url.rfind(':');
  if (colon == std::string_view::npos || colon < 6) return 80;
  return std::atoi(std::string(url.substr(colon + 1)).c_str());
}

}  // namespace testsupport
