// An array of pair indices and Bool elements reads back from its text form. Each type read costs
// much compile time, so the parse tests stand in several files.
#include <gtest/gtest.h>

#include <utility>
#include <vector>

#include "Data/Array/Base.hpp"
#include "array_fixture.hpp"
#include "expect_throw.hpp"

namespace foundry::text_roundtrip_test {

using namespace data_array_base;
using namespace fixture;

TEST(ReadIArray, WrittenArraysReadBack) {
  using P = std::pair<Int, Char>;
  auto two = listArray<UArray<P, bool>>({{0, U'a'}, {1, U'b'}},
                                        std::vector<bool>{true, false, false, true});
  EXPECT_EQ((platform::read<UArray<P, bool>>(platform::show(two))), two);
}

}  // namespace foundry::text_roundtrip_test
