// Round trips of boxed and unboxed arrays of numbers indexed by characters and pairs, over every
// chunking.
#include "class_arrays_fixture.hpp"

namespace foundry::class_arrays_index_test {

namespace {

using namespace arrays;

TEST(Arrays, RoundTripsOfNumbersByOtherIndexTypes) {
  roundTripBoth<Char, double>({U'a', U'e'}, {0.5, -0.0, 1e300, 5e-324, 3.25});
  roundTripBoth<P, Word16>({P{1, 1}, P{2, 3}}, {1, 2, 3, 0xFFFF, 5, 6});
}

}  // namespace

}  // namespace foundry::class_arrays_index_test
