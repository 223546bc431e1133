// Round trips of arrays of options, and of arrays inside other values.
#include "class_arrays_fixture.hpp"

namespace foundry::class_arrays_inside_test {

namespace {

using namespace arrays;

TEST(Arrays, RoundTripsOfOptionsAndOfArraysInsideValues) {
  roundTripBoth<bool, std::optional<Int>>({false, true}, {std::nullopt, 9});
  // Arrays inside other values.
  cls::roundTrip(
      std::vector<UArray<Int, Int>>{build<UArray<Int, Int>>(B{0, 1}, std::vector<Int>{4, 5}),
                                    build<UArray<Int, Int>>(B{3, 2}, std::vector<Int>{})});
}

}  // namespace

}  // namespace foundry::class_arrays_inside_test
