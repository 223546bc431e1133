/*
 * Converts between a picosecond count since 1970 and a pair of day number and time within the day,
 * and writes days, durations and times as text. The way in splits the count by floor division, so
 * instants before 1970 still get a non-negative time of day; the way back multiplies out and adds.
 * Showing a time writes its date through the day's own instance, then the clock part.
 */
#include <platform/core/time.hpp>

#include <limits>

#include <platform/core/exception.hpp>

namespace foundry::platform {

namespace {
__extension__ using Word128 = unsigned __int128;
constexpr Int128 kPerSecond = 1'000'000'000'000;
constexpr Int128 kPerDay = 86400 * kPerSecond;
constexpr Int64 kEpochDay = 40587;  // 1970-01-01

// Floor division and its non-negative remainder.
Int128 floorDiv(Int128 a, Int128 b) {
  Int128 q = a / b;
  // C++ division truncates toward zero, so with a positive b a negative remainder means q is one
  // too high: -1 by 10 gives 0, corrected to -1, which leaves remainder 9.
  if (a % b < 0) --q;
  return q;
}

void showPadded(Int64 v, int width, String& out) {
  String digits;
  // Negating in unsigned arithmetic also works for the smallest Int64, whose magnitude no Int64
  // can hold.
  Word64 m = v < 0 ? Word64(0) - static_cast<Word64>(v) : static_cast<Word64>(v);
  do {
    digits += static_cast<Char>(U'0' + m % 10);
    m /= 10;
  } while (m != 0);
  // The sign does not count toward the width: -5 at width 4 gives -0005.
  if (v < 0) out += U'-';
  for (int k = static_cast<int>(digits.size()); k < width; ++k) out += U'0';
  out.append(digits.rbegin(), digits.rend());
}
}  // namespace

UTCTime posixSecondsToUTCTime(POSIXTime t) {
  Int128 p = t.picoseconds();
  Int128 days = floorDiv(p, kPerDay);
  // Checked while still 128 bits wide, since the narrowing and the epoch shift below could
  // overflow.
  if (days > std::numeric_limits<Int64>::max() - kEpochDay ||
      days < std::numeric_limits<Int64>::min() + kEpochDay)
    error(U"posixSecondsToUTCTime: time out of range");
  return UTCTime{Day{static_cast<Int64>(days) + kEpochDay},
                 DiffTime::fromPicoseconds(p - days * kPerDay)};
}

POSIXTime utcTimeToPOSIXSeconds(const UTCTime& t) noexcept {
  Int128 days = static_cast<Int128>(t.utctDay.toModifiedJulianDay) - kEpochDay;
  Word128 p = static_cast<Word128>(days) * static_cast<Word128>(kPerDay) +
              static_cast<Word128>(t.utctDayTime.picoseconds());
  return POSIXTime::fromPicoseconds(static_cast<Int128>(p));
}

void Show<Day>::showsPrec(int, Day day, String& out) {
  // Days since 0000-03-01 in the proleptic Gregorian calendar, cut into 400-year eras.
  Int128 z = static_cast<Int128>(day.toModifiedJulianDay) + 678881;
  // Day 40587 gives z = 719468, era 4, doe 135080, yoe 369, doy 306, mp 10, and so 1970-01-01.
  Int128 era = floorDiv(z, 146097);
  Int128 doe = z - era * 146097;
  Int128 yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
  Int128 doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
  Int128 mp = (5 * doy + 2) / 153;
  Int128 dd = doy - (153 * mp + 2) / 5 + 1;
  // Months count from March, which puts the leap day at the year's end; January and February (mp
  // 10 and 11) belong to the next calendar year.
  Int128 mm = mp < 10 ? mp + 3 : mp - 9;
  Int128 yy = yoe + era * 400 + (mm <= 2 ? 1 : 0);
  showPadded(static_cast<Int64>(yy), 4, out);
  out += U'-';
  showPadded(static_cast<Int64>(mm), 2, out);
  out += U'-';
  showPadded(static_cast<Int64>(dd), 2, out);
}

void Show<DiffTime>::showsPrec(int d, DiffTime t, String& out) {
  Show<POSIXTime>::showsPrec(d, POSIXTime::fromPicoseconds(t.picoseconds()), out);
}

void Show<UTCTime>::showsPrec(int, const UTCTime& t, String& out) {
  Show<Day>::showsPrec(0, t.utctDay, out);
  out += U' ';
  Int128 p = t.utctDayTime.picoseconds();
  if (p < 0) p = 0;
  Int128 secs = p / kPerSecond;
  Word64 fraction = static_cast<Word64>(p % kPerSecond);
  // A leap second shows as second 60 of the day's last minute.
  Int128 hours = secs / 3600 < 23 ? secs / 3600 : 23;
  // The caps turn second 86400 into 23:59:60 instead of 24:00:00.
  Int128 minutes = (secs - hours * 3600) / 60 < 59 ? (secs - hours * 3600) / 60 : 59;
  Int128 seconds = secs - hours * 3600 - minutes * 60;
  showPadded(static_cast<Int64>(hours), 2, out);
  out += U':';
  showPadded(static_cast<Int64>(minutes), 2, out);
  out += U':';
  showPadded(static_cast<Int64>(seconds), 2, out);
  if (fraction != 0) {
    out += U'.';
    Char f[12];
    for (int k = 11; k >= 0; --k) {
      f[k] = static_cast<Char>(U'0' + fraction % 10);
      fraction /= 10;
    }
    // A nonzero digit is sure to exist here, so the scan stops: half a second is cut from
    // 500000000000 to .5.
    int last = 11;
    while (f[last] == U'0') --last;
    out.append(f, static_cast<std::size_t>(last + 1));
  }
  out += U" UTC";
}

}  // namespace foundry::platform
