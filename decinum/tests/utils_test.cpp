// Powers of ten in any numeric type (the table, beyond it, wrapping, the refusals) and digit
// rounding half to even.
#include <gtest/gtest.h>

#include <thread>
#include <vector>

#include "Utils.hpp"
#include "expect_throw.hpp"

namespace foundry::utils_test {

using platform::ErrorCall;
using platform::Int;
using platform::Integer;

namespace {
Integer ten(platform::Word64 k) { return platform::pow(Integer(10), k); }
}  // namespace

TEST(Magnitude, ComesFromTheTableAndBeyondIt) {
  EXPECT_EQ(utils::maxExpt, 324);
  for (Int e : {0, 1, 2, 17, 160, 320, 323, 324, 325, 400, 1000}) {
    SCOPED_TRACE(e);
    EXPECT_EQ(utils::magnitude<Integer>(e), ten(static_cast<platform::Word64>(e)));
  }
  EXPECT_EQ(utils::expts10().size(), 324u);
  EXPECT_EQ(utils::expts10()[323], ten(323));
}

TEST(Magnitude, WrapsInAFixedWidthType) {
  // 10^20 mod 2^64, as Int64 arithmetic gives it; the table and the squaring paths agree.
  EXPECT_EQ(utils::magnitude<Int>(20), static_cast<Int>(ten(20).toWord()));
  EXPECT_EQ(utils::magnitude<Int>(400), static_cast<Int>(ten(400).toWord()));
  EXPECT_EQ(utils::magnitude<platform::Int8>(3), static_cast<platform::Int8>(-24));
  EXPECT_EQ(utils::magnitude<platform::Word16>(5), static_cast<platform::Word16>(100000 % 65536));
  EXPECT_EQ(utils::magnitude<double>(22), 1e22);
  // An exponent far beyond the table costs a few multiplications in a fixed width.
  EXPECT_EQ(utils::magnitude<Int>(1000000000000), 0);
}

TEST(Magnitude, RefusesNegativeAndHugeExponents) {
  EXPECT_THROW_TEXT(utils::magnitude<Integer>(-1), ErrorCall, U"magnitude: negative exponent");
  EXPECT_THROW_TEXT(utils::magnitude<Int>(-5), ErrorCall, U"magnitude: negative exponent");
  EXPECT_THROW_TEXT(utils::magnitude<Integer>(100000001), ErrorCall,
                    U"magnitude: exponent above 100000000");
  EXPECT_THROW_TEXT(utils::magnitude<platform::Rational>(1000000000), ErrorCall,
                    U"magnitude: exponent above 100000000");
}

TEST(Magnitude, TableIsBuiltOnceForEveryThread) {
  std::vector<const Integer*> seen(8);
  std::vector<std::thread> threads;
  for (std::size_t i = 0; i < seen.size(); ++i)
    threads.emplace_back([&seen, i] { seen[i] = &utils::expts10()[300]; });
  for (auto& t : threads) t.join();
  for (const Integer* p : seen) EXPECT_EQ(p, seen[0]);
}

TEST(RoundTo, RoundsHalfToEven) {
  using Digits = std::vector<Int>;
  struct Case {
    Int n;
    Digits in;
    Int carry;
    Digits out;
  };
  for (const auto& [n, in, carry, out] : std::vector<Case>{
           {2, {9, 9, 7}, 1, {1, 0, 0}},
           {2, {1, 2, 5}, 0, {1, 2}},
           {2, {1, 3, 5}, 0, {1, 4}},
           {2, {1, 2, 5, 0, 1}, 0, {1, 3}},
           {0, {5}, 0, {}},
           {0, {5, 0, 0}, 0, {}},
           {0, {6}, 1, {1}},
           {0, {4, 9}, 0, {}},
           {0, {5, 0, 1}, 1, {1}},
           {4, {1, 2}, 0, {1, 2, 0, 0}},
           {3, {}, 0, {0, 0, 0}},
           {-1, {1, 2}, 0, {1, 2}},
           {3, {1, 2, 3}, 0, {1, 2, 3}},
           {1, {9, 5}, 1, {1, 0}},
           {1, {8, 5}, 0, {8}},
       }) {
    SCOPED_TRACE(::testing::PrintToString(n) + " " + ::testing::PrintToString(in));
    auto [c, ds] = utils::roundTo(n, in);
    EXPECT_EQ(c, carry);
    EXPECT_EQ(ds, out);
  }
}

TEST(RoundTo, DigitStepTakesTheEvenFlag) {
  // With n = 0 an exact half rounds down only when the digit before is even.
  EXPECT_EQ(utils::roundTo_f(0, true, {5}).first, 0);
  EXPECT_EQ(utils::roundTo_f(0, false, {5}).first, 1);
  EXPECT_EQ(utils::roundTo_f(2, true, {9, 9, 9}), (std::pair<Int, std::vector<Int>>{1, {0, 0}}));
}

TEST(RoundTo, ACarryBeyondOneIsAProgramError) {
  // The digit step gives 0 or 1 only; the last step guards the rest.
  EXPECT_EQ(utils::detail::roundToCarry(1, {0, 0}), (std::pair<Int, std::vector<Int>>{1, {1, 0, 0}}));
  EXPECT_THROW_TEXT((void)utils::detail::roundToCarry(2, {0}), ErrorCall, U"roundTo: bad Value");
  EXPECT_THROW_TEXT((void)utils::detail::roundToCarry(-1, {0}), ErrorCall, U"roundTo: bad Value");
}

TEST(I2d, GivesTheDigitsCharacter) {
  EXPECT_EQ(utils::i2d(0), U'0');
  EXPECT_EQ(utils::i2d(9), U'9');
}

}  // namespace foundry::utils_test
