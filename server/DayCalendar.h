#pragma once
// The operator's days: local midnights of a time zone (an IANA name such as
// "Asia/Shanghai") over a range of days, so that SQL can place a moment on
// its local day without the database knowing time zones.
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

class DayCalendar {
 public:
  // Days are local dates counted from 1970-01-01. Covers firstDay..lastDay
  // exactly; moments outside it use the offset of the nearest covered day.
  // Empty when the zone is not installed.
  static std::optional<DayCalendar> Make(const std::string& zone, std::int64_t firstDay,
                                         std::int64_t lastDay);
  // The local day of a moment (milliseconds since 1970 UTC).
  [[nodiscard]] std::int64_t DayOf(std::int64_t unixMs) const;
  // The moment the local day begins.
  [[nodiscard]] std::int64_t StartMs(std::int64_t day) const;
  [[nodiscard]] const std::string& Zone() const { return zone_; }

 private:
  DayCalendar() = default;
  std::string zone_;
  std::int64_t firstDay_ = 0;
  std::vector<std::int64_t> starts_;  // starts_[i]: begin of firstDay_ + i; one more than the days
};

// Civil date <-> days since 1970-01-01 (proleptic Gregorian).
[[nodiscard]] std::int64_t DaysFromCivil(int year, int month, int day);
void CivilFromDays(std::int64_t days, int* year, int* month, int* day);
// "YYYY-MM-DD" of a day, and back (empty for anything else).
[[nodiscard]] std::string DayText(std::int64_t day);
[[nodiscard]] std::optional<std::int64_t> ParseDayText(const std::string& text);
// Whether the zone's rules are installed (glibc silently falls back to UTC).
[[nodiscard]] bool ZoneKnown(const std::string& zone);
