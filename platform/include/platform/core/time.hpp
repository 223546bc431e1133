// platform/core/time.hpp
//
// UTC times: a `UTCTime` is a calendar day (`Day`, held as its Modified Julian Day number, day 0
// being 1858-11-17) and the time since that day's midnight (`DiffTime`, exact picoseconds; a day
// with a leap second runs one second longer). The conversions to and from `POSIXTime`
// (core/posix_types.hpp) are exact: file times with nanoseconds go both ways unchanged.
//
//   namespace platform = foundry::platform;
//   auto t = platform::posixSecondsToUTCTime(platform::POSIXTime::fromSecondsAndNanoseconds(
//       1700000000, 250000000));
//   platform::show(t);                                  // U"2023-11-14 22:13:20.25 UTC"
//   t.utctDay.toModifiedJulianDay;                      // 60262
//   platform::show(platform::utcTimeToPOSIXSeconds(t));  // U"1700000000.25s"
//
// The values are immutable and may be shared between threads.
#pragma once

#include <compare>

#include <platform/core/base.hpp>
#include <platform/core/posix_types.hpp>
#include <platform/core/show.hpp>

namespace foundry::platform {

// A calendar day by its Modified Julian Day number. Shown as "2023-11-14" (the proleptic
// Gregorian calendar; the year has at least four digits, a year before 1 is 0 or negative).
struct Day {
  Int64 toModifiedJulianDay = 0;
  friend constexpr bool operator==(Day, Day) = default;
  friend constexpr std::strong_ordering operator<=>(Day, Day) = default;
};

// A length of time as an exact count of picoseconds. Shown as `POSIXTime` is ("1.5s").
class DiffTime {
 public:
  constexpr DiffTime() noexcept = default;
  [[nodiscard]] static constexpr DiffTime fromPicoseconds(Int128 p) noexcept {
    DiffTime t;
    t.p_ = p;
    return t;
  }
  [[nodiscard]] constexpr Int128 picoseconds() const noexcept { return p_; }
  friend constexpr bool operator==(DiffTime, DiffTime) = default;
  friend constexpr std::strong_ordering operator<=>(DiffTime, DiffTime) = default;

 private:
  Int128 p_ = 0;
};

// A time in UTC: the day and the time since its midnight (normally below 86400 s). Ordered by
// day, then by time of day. Shown as "2023-11-14 22:13:20.25 UTC" (seconds with the fraction's
// trailing zeros dropped).
struct UTCTime {
  Day utctDay;
  DiffTime utctDayTime;
  friend constexpr bool operator==(const UTCTime&, const UTCTime&) = default;
  friend constexpr std::strong_ordering operator<=>(const UTCTime&, const UTCTime&) = default;
};

// The UTC time of a POSIX time: its day (the floor of the seconds over 86400, counted from MJD
// 40587, 1970-01-01) and the rest of it. Failure: ErrorCall "posixSecondsToUTCTime: time out of
// range" for a time whose day count does not fit 64 bits (beyond some 2.5 x 10^16 years).
[[nodiscard]] UTCTime posixSecondsToUTCTime(POSIXTime t);
// The POSIX time of a UTC time: days since 1970-01-01 times 86400 s, plus the time of day (a
// leap second counts as the first second of the next day). The picoseconds wrap around beyond
// 128 bits.
[[nodiscard]] POSIXTime utcTimeToPOSIXSeconds(const UTCTime& t) noexcept;

template <>
struct Show<Day> {
  static void showsPrec(int d, Day day, String& out);
};
template <>
struct Show<DiffTime> {
  static void showsPrec(int d, DiffTime t, String& out);
};
template <>
struct Show<UTCTime> {
  static void showsPrec(int d, const UTCTime& t, String& out);
};

}  // namespace foundry::platform
