// Round trips of arrays of characters, strings and options, and of arrays inside other values.
#include "class_arrays_fixture.hpp"

namespace {

using namespace arrays;

TEST(Arrays, RoundTripsOfCompositeElements) {
  roundTripBoth<Int, Char>(B{0, 3}, {U'x', U'\u00E9', U'\U0001F600', U'\0'});
  roundTripBoth<Int, String>(B{10, 12}, {U"one", U"", U"\u00E9t\u00E9"});
  roundTripBoth<bool, std::optional<Int>>({false, true}, {std::nullopt, 9});
  // Arrays inside other values.
  cls::roundTrip(
      std::vector<UArray<Int, Int>>{build<UArray<Int, Int>>(B{0, 1}, std::vector<Int>{4, 5}),
                                    build<UArray<Int, Int>>(B{3, 2}, std::vector<Int>{})});
}

}  // namespace
