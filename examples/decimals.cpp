// Exact decimal numbers: sums that are exact, fractions with and without a finite expansion,
// rounding half to even, and conversions that decide far-out values without building them.
#include <cstdio>
#include <string>

#include <platform/core/exception.hpp>

#include "Data/Scientific.hpp"

namespace ds = data_scientific;
using platform::Int;
using platform::Integer;

namespace {

std::string show(const ds::Scientific& s) {
  return "(" + s.coefficient().toString() + ", " + std::to_string(s.base10Exponent()) + ")";
}

}  // namespace

int main() {
  // 0.1 + 0.2 == 0.3 exactly, unlike binary floating point.
  ds::Scientific tenth = ds::scientific(1, -1), fifth = ds::scientific(2, -1);
  ds::Scientific sum = tenth + fifth;
  std::printf("0.1 + 0.2 = %s, equal to 0.3: %s (doubles: %s)\n", show(sum).c_str(),
              sum == ds::scientific(3, -1) ? "yes" : "no", 0.1 + 0.2 == 0.3 ? "yes" : "no");

  // 1/8 has a finite expansion; 1/3 has none and is refused.
  std::printf("1/8 = %s\n", show(ds::fromRational(platform::ratio(Integer(1), Integer(8)))).c_str());
  try {
    (void)(ds::scientific(1, 0) / ds::scientific(3, 0));
  } catch (const platform::ErrorCall& e) {
    std::printf("1/3 refused: %.60s...\n", platform::utf8(e.message()).c_str());
  }
  auto [third, start] = ds::fromRationalRepetendUnlimited(platform::ratio(Integer(1), Integer(3)));
  std::printf("1/3 by long division: %s, repeating from fractional digit %lld\n", show(third).c_str(),
              static_cast<long long>(*start));

  // Rounding to an integer sends exact halves to the even neighbour.
  for (Int c : {25, 35, -25, 26}) {
    ds::Scientific x = ds::scientific(c, -1);
    std::printf("round %s = %s\n", show(x).c_str(), platform::round<Integer>(x).toString().c_str());
  }

  // Conversions to floating point and to bounded integers.
  std::printf("toRealFloat (15, -1) = %g\n", ds::toRealFloat<double>(ds::scientific(15, -1)));
  std::printf("toRealFloat (1, 1000000000) = %g\n",
              ds::toRealFloat<double>(ds::scientific(1, 1000000000)));
  std::optional<Int> big = ds::toBoundedInteger<Int>(ds::scientific(1, 1000000000));
  std::printf("toBoundedInteger<Int> (1, 1000000000) = %s, decided from the exponent\n",
              big ? std::to_string(*big).c_str() : "nothing");
  std::printf("toBoundedInteger<Int> (1200, -2) = %lld\n",
              static_cast<long long>(*ds::toBoundedInteger<Int>(ds::scientific(1200, -2))));
  std::printf("fromFloatDigits 0.1 = %s\n", show(ds::fromFloatDigits(0.1)).c_str());
  return 0;
}
