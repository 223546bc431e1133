// Hostile values against every operation: each gives its documented answer or the power-of-ten
// guard's failure, at once and without a large allocation (GMP's allocations are watched); the
// guarded operations (ordering, hashing, fixed-width rounding, bounded and floating conversions)
// never fail.
#include <gtest/gtest.h>

#include <gmp.h>

#include <chrono>
#include <cmath>
#include <cstdlib>
#include <functional>
#include <limits>
#include <string>
#include <vector>

#include <platform/core/exception.hpp>
#include <platform/numeric/arith.hpp>
#include <platform/numeric/hashable.hpp>

#include "sci.hpp"

namespace foundry::scientific_hostile_test {

namespace ds = data_scientific;
using platform::Int;
using platform::Integer;
using platform::Rational;
using sci::S;

namespace {

// The largest single block GMP has asked for since the last reset.
std::size_t largest = 0;
// Notes the size before handing the request to malloc. Only the largest single block is kept, not
// a sum, so many small requests don't add up against the limit.
void* watchedAlloc(std::size_t n) {
  if (n > largest) largest = n;
  return std::malloc(n);
}
// GMP also passes the old size, which realloc doesn't need. The new size is what counts, since a
// number that grows in place would otherwise go unnoticed.
void* watchedRealloc(void* p, std::size_t, std::size_t n) {
  if (n > largest) largest = n;
  return std::realloc(p, n);
}
void watchedFree(void* p, std::size_t) { std::free(p); }

// 16 MiB leaves ample room for the million-digit values, about 415 KB each, while writing out
// 10^1000000000 would take about 415 MB and be caught.
constexpr std::size_t allocationLimit = 16 << 20;
constexpr Int lo = std::numeric_limits<Int>::min(), hi = std::numeric_limits<Int>::max();

// The name is for the failure trace only; the value is what the operations receive.
struct Hostile {
  std::string name;
  ds::Scientific value;
};

std::vector<Hostile> hostileValues() {
  Integer zeros = sci::ten(1000000) * Integer(7);  // a million trailing zeros
  // The values are large in two ways: short coefficients with extreme exponents, including both
  // ends of Int, and a coefficient that itself has a million zeros. Zero with a huge exponent is a
  // separate case because its answer is simple. The coefficient with exponent -1000000 is plain 7
  // once its zeros are stripped.
  return {{"1e1000000000", S(1, 1000000000)},
          {"-3e1000000000", S(-3, 1000000000)},
          {"1e-1000000000", S(1, -1000000000)},
          {"-1e-1000000000", S(-1, -1000000000)},
          {"0e1000000000", S(0, 1000000000)},
          {"0e-1000000000", S(0, -1000000000)},
          {"1e(max)", S(1, hi)},
          {"-9e(max)", S(-9, hi)},
          {"1e(min)", S(1, lo)},
          {"12e(min)", S(12, lo)},
          {"7e1000000 zeros", ds::Scientific(zeros, 0)},
          {"7e1000000 zeros e-1000000", ds::Scientific(zeros, -1000000)},
          {"7e1000000 zeros e(min)", ds::Scientific(zeros, lo)}};
}

// A Guarded operation must return a value for each hostile input. An Unguarded one may also fail,
// but only with one of the messages listed in the test.
enum class Kind { Guarded, Unguarded };

struct Op {
  std::string name;
  Kind kind;
  std::function<void(const ds::Scientific&)> run;
};

std::vector<Op> operations() {
  const ds::Scientific one = S(1, 0);
  // Results are thrown away, since this table asks only whether an operation ends, how fast and
  // with how much memory. The lambdas that use one capture it by copy because they outlive this
  // function. The same operation can appear under both kinds: truncate<Int> has a bounded result,
  // while truncate<Integer> might have to hold a thousand million digits.
  std::vector<Op> ops = {
      {"compare", Kind::Guarded, [=](const auto& s) { (void)ds::compare(s, one); }},
      {"compare self", Kind::Guarded, [](const auto& s) { (void)ds::compare(s, s); }},
      {"compare neg", Kind::Guarded, [](const auto& s) { (void)ds::compare(-s, s); }},
      {"==", Kind::Guarded, [=](const auto& s) { (void)(s == one); }},
      {"max", Kind::Guarded, [=](const auto& s) { (void)ds::max(s, one); }},
      {"hash", Kind::Guarded, [](const auto& s) { (void)platform::hash(s); }},
      {"normalize", Kind::Guarded, [](const auto& s) { (void)ds::normalize(s); }},
      {"isInteger", Kind::Guarded, [](const auto& s) { (void)ds::isInteger(s); }},
      {"*", Kind::Guarded, [](const auto& s) { (void)(s * s); }},
      {"negate abs signum", Kind::Guarded,
       [](const auto& s) { (void)ds::signum(ds::abs(-s)); }},
      {"truncate<Int>", Kind::Guarded, [](const auto& s) { (void)platform::truncate<Int>(s); }},
      {"round<Int>", Kind::Guarded, [](const auto& s) { (void)platform::round<Int>(s); }},
      {"ceiling<Int8>", Kind::Guarded,
       [](const auto& s) { (void)platform::ceiling<platform::Int8>(s); }},
      {"floor<Word>", Kind::Guarded,
       [](const auto& s) { (void)platform::floor<platform::Word>(s); }},
      {"properFraction<Int>", Kind::Guarded,
       [](const auto& s) { (void)platform::properFraction<Int>(s); }},
      {"toBoundedInteger<Int>", Kind::Guarded,
       [](const auto& s) { (void)ds::toBoundedInteger<Int>(s); }},
      {"toBoundedInteger<Word8>", Kind::Guarded,
       [](const auto& s) { (void)ds::toBoundedInteger<platform::Word8>(s); }},
      {"toRealFloat<double>", Kind::Guarded,
       [](const auto& s) { (void)ds::toRealFloat<double>(s); }},
      {"toRealFloat<float>", Kind::Guarded,
       [](const auto& s) { (void)ds::toRealFloat<float>(s); }},
      {"floatingOrInteger<double, Int>", Kind::Guarded,
       [](const auto& s) { (void)ds::floatingOrInteger<double, Int>(s); }},
      {"+", Kind::Unguarded, [=](const auto& s) { (void)(s + one); }},
      {"-", Kind::Unguarded, [=](const auto& s) { (void)(one - s); }},
      {"toRational", Kind::Unguarded, [](const auto& s) { (void)ds::toRational(s); }},
      {"/", Kind::Unguarded, [](const auto& s) { (void)(s / S(4, 0)); }},
      {"recip", Kind::Unguarded, [](const auto& s) { (void)ds::recip(s); }},
      {"truncate<Integer>", Kind::Unguarded,
       [](const auto& s) { (void)platform::truncate<Integer>(s); }},
      {"round<Integer>", Kind::Unguarded,
       [](const auto& s) { (void)platform::round<Integer>(s); }},
      {"ceiling<Integer>", Kind::Unguarded,
       [](const auto& s) { (void)platform::ceiling<Integer>(s); }},
      {"floor<Integer>", Kind::Unguarded,
       [](const auto& s) { (void)platform::floor<Integer>(s); }},
      {"floatingOrInteger<double, Integer>", Kind::Unguarded,
       [](const auto& s) { (void)ds::floatingOrInteger<double, Integer>(s); }},
      {"toRationalRepetend 0", Kind::Unguarded,
       [](const auto& s) { (void)ds::toRationalRepetend(s, 0); }},
  };
  return ops;
}

// Runs op on s and tells what happened: "" for a value, else the failure.
std::string outcome(const Op& op, const ds::Scientific& s) {
  // Only these two exception types become text. Any other leaves the function and fails the test,
  // so an unexpected kind of error can't pass as a guard failure.
  try {
    op.run(s);
    return "";
  } catch (const platform::ErrorCall& e) {
    return platform::utf8(e.message());
  } catch (const platform::ArithException& e) {
    return platform::utf8(platform::show(e));
  }
}

}  // namespace

TEST(Hostile, EveryOperationAnswersAtOnceOrFailsByTheGuard) {
  // Swapping the functions while GMP numbers may already exist works because GMP's defaults also
  // use malloc, realloc and free, so either set can release the other's blocks.
  mp_set_memory_functions(watchedAlloc, watchedRealloc, watchedFree);
  const std::vector<Hostile> values = hostileValues();
  for (const Op& op : operations()) {
    for (const Hostile& h : values) {
      SCOPED_TRACE(op.name + " of " + h.name);
      // Reset for each pair, so that neither building the million-digit values nor an earlier
      // operation is charged to this one.
      largest = 0;
      auto t0 = std::chrono::steady_clock::now();
      std::string failure = outcome(op, h.value);
      double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
      // The memory and time limits hold for both kinds, and also when the operation ended in a
      // failure.
      EXPECT_LT(largest, allocationLimit);
      EXPECT_LT(seconds, 5.0);  // a hang check: every case takes milliseconds
      if (op.kind == Kind::Guarded) {
        EXPECT_EQ(failure, "");
      } else if (!failure.empty()) {
        // Apart from the guard's own message, an operation may report a repeating expansion, a
        // zero denominator (the zeros in the table reach recip) or a repetend index out of range.
        // An Unguarded operation that returns a value passes too.
        EXPECT_TRUE(failure == "magnitude: exponent above 100000000" ||
                    failure == platform::utf8(platform::String(sci::repeatingText)) ||
                    failure == "Ratio has zero denominator" ||
                    failure ==
                        "toRationalRepetend: Repetend index >= than number of digits in the "
                        "fractional part!")
            << failure;
      }
    }
  }
  // Null pointers bring back GMP's default functions, so tests that run later in this process are
  // not watched.
  mp_set_memory_functions(nullptr, nullptr, nullptr);
}

TEST(Hostile, AnswersOfTheGuardedOperations) {
  const ds::Scientific big = S(1, 1000000000), tiny = S(1, -1000000000);
  EXPECT_EQ(ds::compare(big, S(1, 0)), platform::Ordering::GT);
  // A comparison must see that 1e-1000000000 is above zero, even though its conversion to double
  // below gives 0.0; comparing through floating point would lose this.
  EXPECT_EQ(ds::compare(tiny, S(0, 0)), platform::Ordering::GT);
  EXPECT_EQ(ds::toBoundedInteger<Int>(big), std::nullopt);
  // This is nullopt because the value is not an integer, whereas the large one above is an integer
  // out of range.
  EXPECT_EQ(ds::toBoundedInteger<Int>(tiny), std::nullopt);
  EXPECT_EQ(ds::toBoundedInteger<Int>(S(0, 1000000000)), 0);
  EXPECT_EQ(ds::toRealFloat<double>(big), std::numeric_limits<double>::infinity());
  EXPECT_EQ(ds::toRealFloat<double>(tiny), 0.0);
  // The result type is unbounded, yet the answer needs no power of ten: a value strictly between 0
  // and 1 has ceiling 1, and its negative has floor -1.
  EXPECT_EQ(platform::ceiling<Integer>(tiny), Integer(1));
  EXPECT_EQ(platform::floor<Integer>(-tiny), Integer(-1));
  EXPECT_EQ(platform::round<Integer>(tiny), Integer(0));
  EXPECT_EQ(platform::truncate<Integer>(S(0, 1000000000)), Integer(0));
  // A zero must not pull the sum to its own exponent: the result keeps coefficient 1 and exponent
  // 0.
  EXPECT_TRUE(sci::sameRep(S(0, 1000000000) + S(1, 0), S(1, 0)));
  EXPECT_EQ(ds::toRational(S(0, -1000000000)), Rational(Integer(0)));
  EXPECT_FALSE(ds::isInteger(tiny));
  EXPECT_TRUE(ds::isInteger(big));
  // Equal values must hash alike however they are stored: the million zeros and the exponent
  // -1000000 cancel to 7.
  EXPECT_EQ(platform::hash(ds::Scientific(sci::ten(1000000) * Integer(7), -1000000)),
            platform::hash(S(7, 0)));
}

TEST(Hostile, ConversionsOfARepeatingRationalFailAtOnce) {
  // 1/p for a 40-digit prime: its period has up to p - 1 digits.
  Integer p = Integer::fromString("1000000000000000000000000000000000000003");
  Rational r = platform::ratio(Integer(1), p);
  // True only for an ErrorCall with exactly the repeating text. A normal return or another message
  // gives false, and a different exception type escapes and fails the test.
  auto repeating = [](const std::function<void()>& f) {
    try {
      f();
    } catch (const platform::ErrorCall& e) {
      return e.message() == sci::repeatingText;
    }
    return false;
  };
  EXPECT_TRUE(repeating([&] { (void)ds::fromRational(r); }));
  EXPECT_TRUE(repeating([&] { (void)(S(1, 0) / ds::Scientific(p, 0)); }));
  // The reciprocal is 10^5 / p, which repeats as well, because p shares no factor with 10 and the
  // power of ten only moves the point.
  EXPECT_TRUE(repeating([&] { (void)ds::recip(ds::Scientific(p, -5)); }));
  EXPECT_THROW((void)ds::unsafeFromRational(r), platform::ErrorCall);
  auto limited = ds::fromRationalRepetendLimited(50, r);
  ASSERT_TRUE(limited.isLeft());
  // Stopping at the limit loses nothing: the digits found so far plus the remainder handed back
  // add up to exactly 1/p.
  EXPECT_EQ(ds::toRational(limited.fromLeft().first) + limited.fromLeft().second, r);
}

}  // namespace foundry::scientific_hostile_test
