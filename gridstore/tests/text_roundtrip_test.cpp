// Arrays of other index and element types read back from their text form. Each type read costs
// much compile time, so these stand apart from the other parse tests.
#include <gtest/gtest.h>

#include <utility>
#include <vector>

#include "Data/Array/Base.hpp"
#include "array_fixture.hpp"
#include "expect_throw.hpp"

using namespace data_array_base;
using namespace fixture;

TEST(ReadIArray, WrittenArraysReadBack) {
  using P = std::pair<Int, Char>;
  auto two = listArray<UArray<P, bool>>({{0, U'a'}, {1, U'b'}},
                                        std::vector<bool>{true, false, false, true});
  EXPECT_EQ((platform::read<UArray<P, bool>>(platform::show(two))), two);
  auto ds =
      listArray<UArray<Int, platform::Double>>(B{0, 1}, std::vector<platform::Double>{-1.5, 2e10});
  EXPECT_EQ((platform::read<UArray<Int, platform::Double>>(platform::show(ds))), ds);
}
