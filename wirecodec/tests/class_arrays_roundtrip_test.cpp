// Round trips of boxed and unboxed arrays of numbers and truth values indexed by `Int`, over
// every chunking.
#include "class_arrays_fixture.hpp"

namespace foundry::class_arrays_roundtrip_test {

namespace {

using namespace arrays;

TEST(Arrays, RoundTripsOfNumbers) {
  roundTripBoth<Int, Int>(B{-3, 3}, {1, -2, 3, std::numeric_limits<Int>::min(), 5, 6, 7});
  std::vector<bool> bits;
  for (int k = 0; k < 130; ++k) bits.push_back(k % 3 == 0);
  roundTripBoth<Int, bool>(B{0, 129}, bits);
  roundTripBoth<Int, Int>(B{1, 0}, {});
}

}  // namespace

}  // namespace foundry::class_arrays_roundtrip_test
