// UTC times: the conversions to and from POSIX times and the display form (the rows' texts are
// python's datetime for the same seconds).
#include <gtest/gtest.h>

#include <platform/core/exception.hpp>
#include <platform/core/show.hpp>
#include <platform/core/time.hpp>

namespace foundry::time_test {

using platform::POSIXTime;
using platform::UTCTime;

TEST(UTCTime, FromPOSIXSecondsAndBackExactly) {
  struct Row {
    POSIXTime t;
    // Day 40587 is 1970-01-01, so 951782400 s, which is 11016 whole days, gives 51603.
    platform::Int64 mjd;
    const char32_t* shown;
  };
  // Times before 1970 must round down to a day, not towards zero: -1 s plus 1 ns lies in day
  // 40586, at 86399.000000001 s.
  const Row rows[] = {
      {POSIXTime(), 40587, U"1970-01-01 00:00:00 UTC"},
      {POSIXTime::fromSecondsAndNanoseconds(1700000000, 250000000), 60262,
       U"2023-11-14 22:13:20.25 UTC"},
      {POSIXTime::fromSecondsAndNanoseconds(-1, 1), 40586, U"1969-12-31 23:59:59.000000001 UTC"},
      {POSIXTime::fromSeconds(951782400), 51603, U"2000-02-29 00:00:00 UTC"},
      {POSIXTime::fromSeconds(253402300799), 2973483, U"9999-12-31 23:59:59 UTC"},
      {POSIXTime::fromSeconds(-62135596800), -678575, U"0001-01-01 00:00:00 UTC"},
      {POSIXTime::fromSeconds(-62135596801), -678576, U"0000-12-31 23:59:59 UTC"},
      {POSIXTime::fromPicoseconds(1), 40587, U"1970-01-01 00:00:00.000000000001 UTC"},
  };
  for (const Row& r : rows) {
    UTCTime u = platform::posixSecondsToUTCTime(r.t);
    EXPECT_EQ(u.utctDay.toModifiedJulianDay, r.mjd);
    EXPECT_EQ(platform::show(u), r.shown);
    EXPECT_TRUE(platform::utcTimeToPOSIXSeconds(u) == r.t);
  }
  // The day has to be compared before the time of day: 23:59:59 on day 40586 sorts below midnight
  // on day 40587.
  EXPECT_LT(platform::posixSecondsToUTCTime(POSIXTime::fromSeconds(-1)),
            platform::posixSecondsToUTCTime(POSIXTime()));
}

TEST(UTCTime, LeapSecondShowsAsSecondSixty) {
  // The time of day is a full 86400 s, one second past 23:59:59. Converting back gives (57203 -
  // 40587) * 86400 + 86400 = 1435708800.
  UTCTime leap{platform::Day{57203}, platform::DiffTime::fromPicoseconds(86400'000'000'000'000)};
  EXPECT_EQ(platform::show(leap), U"2015-06-30 23:59:60 UTC");
  // It counts as the first second of the next day.
  EXPECT_TRUE(platform::utcTimeToPOSIXSeconds(leap) == POSIXTime::fromSeconds(1435708800));
}

TEST(UTCTime, TimeBeyondSixtyFourBitDaysFails) {
  // 2^126 ps is about 9.8 * 10^20 days, beyond the 9.2 * 10^18 that a signed 64-bit day count
  // holds.
  POSIXTime huge = POSIXTime::fromPicoseconds(static_cast<platform::Int128>(1) << 126);
  try {
    (void)platform::posixSecondsToUTCTime(huge);
    // Reached only when the conversion returns normally.
    ADD_FAILURE() << "no failure";
  } catch (const platform::ErrorCall& e) {
    EXPECT_EQ(e.message(), U"posixSecondsToUTCTime: time out of range");
  }
}

}  // namespace foundry::time_test
