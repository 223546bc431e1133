// Reads one operation a line from standard input and writes its result a line, for oracle.py,
// which checks them against Python's decimal and fractions modules. Values are written
// "coefficient exponent"; failures "ERR repeating", "ERR zero", "ERR other".
#include <bit>
#include <cinttypes>
#include <cstdio>
#include <iostream>
#include <sstream>
#include <string>

#include <platform/core/exception.hpp>
#include <platform/numeric/arith.hpp>

#include "Data/Scientific/detail/core.hpp"

namespace foundry {
namespace ds = data_scientific;
using platform::Int;
using platform::Integer;
using platform::Rational;

namespace {

// The coefficient goes through text, so it may have more digits than any machine integer holds;
// the exponent must fit an Int. "-5 3" is -5000.
ds::Scientific readS(std::istream& in) {
  std::string c;
  Int e;
  in >> c >> e;
  return ds::scientific(Integer::fromString(c), e);
}
std::string showS(const ds::Scientific& s) {
  return s.coefficient().toString() + " " + std::to_string(s.base10Exponent());
}
Rational readR(std::istream& in) {
  std::string n, d;
  in >> n >> d;
  return platform::ratio(Integer::fromString(n), Integer::fromString(d));
}

// Runs f inside the try, so callers pass a lambda and leave the computation unevaluated until
// then. An ErrorCall is told apart by its message text, every ArithException becomes "ERR zero"
// whatever its kind, and exceptions of other types pass through.
template <class F>
std::string guarded(F f) {
  try {
    return f();
  } catch (const platform::ErrorCall& e) {
    if (e.message() == ds::repeatingMessage) return "ERR repeating";
    return "ERR other";
  } catch (const platform::ArithException&) {
    return "ERR zero";
  }
}

// Computes the conversion by two routes and answers only if they agree; "-" means that both gave
// no value. For "300 0", Int8 gives "-" and Int16 gives 300.
template <class T>
std::string bounded(const ds::Scientific& s) {
  std::optional<T> fixed = ds::toBoundedInteger<T>(s);
  std::optional<T> generic = ds::detail::toBoundedIntegerGeneric<T>(s);
  if (fixed != generic) return "MISMATCH";
  return fixed ? Integer(*fixed).toString() : "-";
}

// Writes truncate, floor, ceiling and round, in that order. For 25 -1 (2.5) the first three are 2,
// 2 and 3.
template <class B>
std::string rounded(const ds::Scientific& s) {
  auto show = [](const B& x) { return Integer(platform::toInteger(x)).toString(); };
  B t = platform::truncate<B>(s), f = platform::floor<B>(s), c = platform::ceiling<B>(s),
    r = platform::round<B>(s);
  auto [whole, frac] = platform::properFraction<B>(s);
  // properFraction's parts add up to the input.
  bool sums = ds::fromInteger(platform::toInteger(whole)) + frac == s ||
              !std::is_same_v<B, Integer>;
  return show(t) + " " + show(f) + " " + show(c) + " " + show(r) + (sums ? "" : " MISMATCH");
}

std::string run(const std::string& line) {
  std::istringstream in(line);
  std::string op;
  in >> op;
  if (op == "add" || op == "sub" || op == "mul" || op == "cmp" || op == "div") {
    // Declarators in one declaration are initialised left to right, so a takes the first two
    // tokens. As arguments of one call, the two reads would have no fixed order.
    ds::Scientific a = readS(in), b = readS(in);
    if (op == "add") return showS(a + b);
    if (op == "sub") return showS(a - b);
    if (op == "mul") return showS(a * b);
    if (op == "div") return guarded([&] { return showS(a / b); });
    platform::Ordering o = ds::compare(a, b);
    return o == platform::Ordering::LT ? "LT" : o == platform::Ordering::EQ ? "EQ" : "GT";
  }
  if (op == "torat") {
    Rational r = ds::toRational(readS(in));
    return r.numerator().toString() + " " + r.denominator().toString();
  }
  if (op == "recip") {
    ds::Scientific a = readS(in);
    return guarded([&] { return showS(ds::recip(a)); });
  }
  if (op == "fromrat") {
    Rational r = readR(in);
    return guarded([&] { return showS(ds::fromRational(r)); });
  }
  // The last field is the index of the digit where the repetend starts, or "-" for a finite
  // expansion: 1/6 gives "16 -2 1".
  if (op == "repetend") {
    Rational r = readR(in);
    auto [s, index] = ds::fromRationalRepetendUnlimited(r);
    return showS(s) + " " + (index ? std::to_string(*index) : "-");
  }
  if (op == "round") {
    ds::Scientific s = readS(in);
    return rounded<Integer>(s) + " " + rounded<Int>(s);
  }
  if (op == "bounded") {
    ds::Scientific s = readS(in);
    return bounded<platform::Int8>(s) + " " + bounded<platform::Int16>(s) + " " +
           bounded<platform::Int32>(s) + " " + bounded<platform::Int64>(s) + " " +
           bounded<platform::Word8>(s) + " " + bounded<platform::Word16>(s) + " " +
           bounded<platform::Word32>(s) + " " + bounded<platform::Word64>(s);
  }
  if (op == "todouble") {
    ds::Scientific s = readS(in);
    double d = ds::toRealFloat<double>(s);
    platform::Either<double, double> generic = ds::detail::toBoundedRealFloatGeneric<double>(s);
    platform::Either<double, double> fixed = ds::toBoundedRealFloat<double>(s);
    double g = generic.isLeft() ? generic.fromLeft() : generic.fromRight();
    // Both routes must agree on the side of the Either as well as on the value. Comparing bits
    // tells 0.0 from -0.0 and lets a NaN equal itself, which == on doubles would not.
    bool same = generic.isLeft() == fixed.isLeft() &&
                std::bit_cast<std::uint64_t>(g) == std::bit_cast<std::uint64_t>(d);
    char buf[32];
    // Sixteen zero-padded hex digits carry the double exactly, and fromdouble reads the same form:
    // 1.0 is 3ff0000000000000.
    std::snprintf(buf, sizeof buf, "%016" PRIx64, std::bit_cast<std::uint64_t>(d));
    return std::string(buf) + (same ? "" : " MISMATCH");
  }
  if (op == "fromdouble") {
    std::string hex;
    in >> hex;
    auto x = std::bit_cast<double>(static_cast<std::uint64_t>(std::stoull(hex, nullptr, 16)));
    ds::Scientific fixed = ds::fromFloatDigits(x);
    // With an explicit <double> the name can only mean a template, while the plain call above may
    // also pick a non-template overload. The fields are compared one by one because == also holds
    // between different representations of one number.
    ds::Scientific generic = ds::fromFloatDigits<double>(x);
    bool same = fixed.coefficient() == generic.coefficient() &&
                fixed.base10Exponent() == generic.base10Exponent();
    return showS(fixed) + (same ? "" : " MISMATCH");
  }
  return "ERR unknown";
}

}  // namespace
}  // namespace foundry

int main() {
  using namespace foundry;
  std::ios::sync_with_stdio(false);
  std::string line;
  while (std::getline(std::cin, line)) std::cout << run(line) << '\n';
  return 0;
}
