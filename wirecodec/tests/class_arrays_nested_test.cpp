// Round trips of arrays of characters and strings.
#include "class_arrays_fixture.hpp"

namespace foundry::class_arrays_nested_test {

namespace {

using namespace arrays;

TEST(Arrays, RoundTripsOfCompositeElements) {
  roundTripBoth<Int, Char>(B{0, 3}, {U'x', U'\u00E9', U'\U0001F600', U'\0'});
  roundTripBoth<Int, String>(B{10, 12}, {U"one", U"", U"\u00E9t\u00E9"});
}

}  // namespace

}  // namespace foundry::class_arrays_nested_test
