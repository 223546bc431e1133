// Round trips of boxed and unboxed arrays of numbers and truth values, over every chunking.
#include "class_arrays_fixture.hpp"

namespace {

using namespace arrays;

TEST(Arrays, RoundTripsOfNumbers) {
  roundTripBoth<Int, Int>(B{-3, 3}, {1, -2, 3, std::numeric_limits<Int>::min(), 5, 6, 7});
  std::vector<bool> bits;
  for (int k = 0; k < 130; ++k) bits.push_back(k % 3 == 0);
  roundTripBoth<Int, bool>(B{0, 129}, bits);
  roundTripBoth<Char, double>({U'a', U'e'}, {0.5, -0.0, 1e300, 5e-324, 3.25});
  roundTripBoth<P, Word16>({P{1, 1}, P{2, 3}}, {1, 2, 3, 0xFFFF, 5, 6});
  roundTripBoth<Int, Int>(B{1, 0}, {});
}

}  // namespace
