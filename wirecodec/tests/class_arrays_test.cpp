// The wire form of arrays: the byte layout of boxed and unboxed arrays.
#include "class_arrays_fixture.hpp"

namespace foundry::class_arrays_test {

namespace {

using namespace arrays;

TEST(Arrays, ByteLayout) {
  // The bounds, the count, then the elements in index order.
  ByteString three = ints({0, 2, 3, 10, 20, 30});
  EXPECT_EQ(three.length(), 48u);
  EXPECT_EQ(enc(build<UArray<Int, Int>>(B{0, 2}, std::vector<Int>{10, 20, 30})), three);
  EXPECT_EQ(enc(build<Array<Int, Int>>(B{0, 2}, std::vector<Int>{10, 20, 30})), three);
  // Pairs of indices: the bounds as two pairs, then the elements in row order.
  EXPECT_EQ(enc(build<UArray<P, Word16>>(std::pair<P, P>{P{0, 0}, P{1, 2}},
                                         std::vector<Word16>{1, 2, 3, 4, 5, 0x0102})),
            ints({0, 0, 1, 2, 6}) + bytes({0, 1, 0, 2, 0, 3, 0, 4, 0, 5, 1, 2}));
  // An empty array: its bounds and a count of 0.
  auto empty = build<UArray<Int, Int>>(B{1, 0}, std::vector<Int>{});
  EXPECT_EQ(enc(empty), ints({1, 0, 0}));
  auto back = dec<UArray<Int, Int>>(ints({1, 0, 0}));
  ASSERT_TRUE(back.ok);
  EXPECT_EQ(data_array_base::bounds(*back.value), (B{1, 0}));
  EXPECT_EQ(data_array_base::numElements(*back.value), 0);
  // Unboxed `bool` elements are one byte each on the wire, whatever their packing.
  EXPECT_EQ(enc(build<UArray<Int, bool>>(B{5, 7}, std::vector<bool>{true, false, true})),
            ints({5, 7, 3}) + bytes({1, 0, 1}));
  // A list of arrays: the count of arrays, then each array.
  std::vector<UArray<Int, Int>> two{build<UArray<Int, Int>>(B{0, 0}, std::vector<Int>{7}), empty};
  EXPECT_EQ(enc(two), ints({2, 0, 0, 1, 7, 1, 0, 0}));
}

}  // namespace

}  // namespace foundry::class_arrays_test
