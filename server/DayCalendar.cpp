/*
 * Maps between local days, numbered as days since 1970-01-01, and Unix milliseconds for one time
 * zone. Make asks mktime, with TZ switched under a process-wide lock, for the start of each day in
 * a range and stores them in starts_; DayOf and StartMs search that table and extrapolate 24-hour
 * days outside it. DaysFromCivil and CivilFromDays convert between dates and day numbers, DayText
 * and ParseDayText between day numbers and YYYY-MM-DD text.
 */
#include "DayCalendar.h"

#include <sys/stat.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <mutex>

namespace {

constexpr std::int64_t kDayMs = 86400000;

// mktime reads the process's TZ; the service never uses local time
// otherwise, but calendars may be made on several threads.
std::mutex& ZoneLock() {
  static std::mutex lock;
  return lock;
}

// Rounds toward negative infinity, unlike /: FloorDiv(-1, 86400000) is -1, the day before, not 0.
std::int64_t FloorDiv(std::int64_t a, std::int64_t b) {
  return a / b - ((a % b != 0) && ((a < 0) != (b < 0)));
}

}  // namespace

// Counts years from March so the leap day falls last; 2000-03-01 gives 11017.
std::int64_t DaysFromCivil(int year, int month, int day) {
  year -= month <= 2;
  const std::int64_t era = (year >= 0 ? year : year - 399) / 400;
  const unsigned yoe = static_cast<unsigned>(year - era * 400);
  const unsigned doy = (153 * static_cast<unsigned>(month + (month > 2 ? -3 : 9)) + 2) / 5 +
                       static_cast<unsigned>(day) - 1;
  const unsigned doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
  return era * 146097 + static_cast<std::int64_t>(doe) - 719468;
}

void CivilFromDays(std::int64_t z, int* year, int* month, int* day) {
  z += 719468;
  const std::int64_t era = (z >= 0 ? z : z - 146096) / 146097;
  const unsigned doe = static_cast<unsigned>(z - era * 146097);
  const unsigned yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
  const unsigned doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
  const unsigned mp = (5 * doy + 2) / 153;
  *day = static_cast<int>(doy - (153 * mp + 2) / 5 + 1);
  *month = static_cast<int>(mp < 10 ? mp + 3 : mp - 9);
  *year = static_cast<int>(static_cast<std::int64_t>(yoe) + era * 400 + (*month <= 2));
}

std::string DayText(std::int64_t day) {
  int y, m, d;
  CivilFromDays(day, &y, &m, &d);
  // Room for any year, not only four digits: never a cut-off date.
  char text[sizeof "-2147483648-2147483648-2147483648"];
  std::snprintf(text, sizeof(text), "%04d-%02d-%02d", y, m, d);
  return text;
}

// Exactly ten characters; a trailing extra character would make sscanf return 4.
std::optional<std::int64_t> ParseDayText(const std::string& text) {
  int y = 0, m = 0, d = 0;
  char tail = 0;
  if (text.size() != 10 || std::sscanf(text.c_str(), "%4d-%2d-%2d%c", &y, &m, &d, &tail) != 3)
    return std::nullopt;
  if (y < 2000 || y > 2100 || m < 1 || m > 12 || d < 1 || d > 31) return std::nullopt;
  const std::int64_t day = DaysFromCivil(y, m, d);
  // The round trip rejects dates that do not exist, since DaysFromCivil rolls them over into the
  // next month.
  if (DayText(day) != text) return std::nullopt;  // 2021-02-30 and the like
  return day;
}

bool ZoneKnown(const std::string& zone) {
  if (zone == "UTC") return true;
  // A leading slash or ".." could leave the zone directory, so such names are refused; TZDIR, when
  // set, replaces the default directory.
  if (zone.empty() || zone.front() == '/' || zone.find("..") != std::string::npos) return false;
  const char* dir = std::getenv("TZDIR");
  const std::string path = std::string(dir && *dir ? dir : "/usr/share/zoneinfo") + "/" + zone;
  struct stat st {};
  return stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

std::optional<DayCalendar> DayCalendar::Make(const std::string& zone, std::int64_t firstDay,
                                             std::int64_t lastDay) {
  if (!ZoneKnown(zone) || lastDay < firstDay) return std::nullopt;
  DayCalendar c;
  c.zone_ = zone;
  c.firstDay_ = firstDay;
  std::lock_guard<std::mutex> lock(ZoneLock());
  const char* old = std::getenv("TZ");
  const std::string saved = old ? old : "";
  setenv("TZ", zone.c_str(), 1);
  tzset();
  // Runs through lastDay + 1 so that starts_ also holds the end of lastDay: lastDay - firstDay + 2
  // entries.
  for (std::int64_t day = firstDay; day <= lastDay + 1; ++day) {
    int y, m, d;
    CivilFromDays(day, &y, &m, &d);
    std::tm tm{};
    tm.tm_year = y - 1900;
    tm.tm_mon = m - 1;
    tm.tm_mday = d;
    // -1 lets mktime decide whether daylight saving applies on that date.
    tm.tm_isdst = -1;
    // A midnight skipped by a clock change begins the day at the first
    // moment after it; mktime normalises it forward.
    c.starts_.push_back(static_cast<std::int64_t>(mktime(&tm)) * 1000);
  }
  // Restores TZ as it was, or removes it if it was unset, before the lock is released.
  if (old) {
    setenv("TZ", saved.c_str(), 1);
  } else {
    unsetenv("TZ");
  }
  tzset();
  return c;
}

std::int64_t DayCalendar::DayOf(std::int64_t unixMs) const {
  // The first start after unixMs; the entry before it is the day containing unixMs.
  const auto it = std::upper_bound(starts_.begin(), starts_.end(), unixMs);
  if (it == starts_.begin()) return firstDay_ + FloorDiv(unixMs - starts_.front(), kDayMs);
  if (it == starts_.end()) {
    const std::int64_t last = firstDay_ + static_cast<std::int64_t>(starts_.size()) - 1;
    return last + FloorDiv(unixMs - starts_.back(), kDayMs);
  }
  return firstDay_ + (it - starts_.begin()) - 1;
}

std::int64_t DayCalendar::StartMs(std::int64_t day) const {
  const std::int64_t i = day - firstDay_;
  // Outside the table days are taken as 24 hours: with firstDay 100 and three starts, StartMs(103)
  // is the last start plus one day.
  if (i < 0) return starts_.front() + i * kDayMs;
  if (i >= static_cast<std::int64_t>(starts_.size())) {
    return starts_.back() + (i - static_cast<std::int64_t>(starts_.size()) + 1) * kDayMs;
  }
  return starts_[static_cast<std::size_t>(i)];
}
