// The POSIX system types: the descriptor and the exact time value.
#include <gtest/gtest.h>

#include <platform/core/posix_types.hpp>
#include <platform/core/show.hpp>

namespace foundry::posix_types_test {

using platform::POSIXTime;

TEST(POSIXTime, ExactPicosecondsAndTheirDisplay) {
  struct Row {
    POSIXTime t;
    const char32_t* shown;
  };
  // Seconds and nanoseconds are added, so -2 s and half a second make -1.5 s, and nanoseconds
  // above one second carry over. The rows at the limits of 64-bit seconds need more than 64 bits
  // once counted in picoseconds.
  const Row rows[] = {
      {POSIXTime(), U"0s"},
      {POSIXTime::fromSeconds(-2), U"-2s"},
      {POSIXTime::fromSecondsAndNanoseconds(-2, 500'000'000), U"-1.5s"},
      {POSIXTime::fromSecondsAndNanoseconds(1, 1'500'000'000), U"2.5s"},
      {POSIXTime::fromSecondsAndNanoseconds(0, 1), U"0.000000001s"},
      {POSIXTime::fromPicoseconds(1), U"0.000000000001s"},
      {POSIXTime::fromSecondsAndNanoseconds(INT64_MAX, 999'999'999), U"9223372036854775807.999999999s"},
      {POSIXTime::fromSeconds(INT64_MIN), U"-9223372036854775808s"},
  };
  for (const Row& r : rows) EXPECT_EQ(platform::show(r.t), r.shown);
  // One nanosecond is 1000 picoseconds.
  EXPECT_TRUE(POSIXTime::fromSecondsAndNanoseconds(0, 1).picoseconds() == 1000);
  EXPECT_LT(POSIXTime::fromSeconds(-1), POSIXTime());
  platform::String arg;
  // Precedence 11 is that of a function's argument, where a negative time needs parentheses.
  platform::showsPrec(11, POSIXTime::fromSeconds(-1), arg);
  EXPECT_EQ(arg, U"(-1s)");
}

TEST(Fd, ComparesAndShowsAsItsNumber) {
  // The descriptor shows as a bare number, -1 included, without a constructor name.
  EXPECT_EQ(platform::show(platform::Fd{3}), U"3");
  EXPECT_EQ(platform::show(platform::Fd{-1}), U"-1");
  EXPECT_LT(platform::Fd{0}, platform::Fd{1});
}

}  // namespace foundry::posix_types_test
