/*
 * Exercises the conversions between immutable and mutable arrays, in both the ST and the IO forms.
 * The usual pattern is to convert, write through one side and read the other, which shows whether
 * the two share storage. Plain freeze and thaw must copy, while the forms named unsafe and the
 * casts must keep the same buffer. Further tests check buffer sizes, the results of the runners
 * and the errors for undefined elements and negative sizes.
 */
#include <gtest/gtest.h>

#include <utility>
#include <vector>

#include "Data/Array/Base.hpp"
#include "Data/Array/IO/Internals.hpp"
#include "Data/Array/ST.hpp"
#include "array_fixture.hpp"
#include "expect_throw.hpp"

namespace foundry::convert_test {

using namespace data_array_base;
using namespace fixture;
using data_array_io_internals::castIOUArray;
using data_array_io_internals::IOUArray;
using data_array_io_internals::thawIOUArray;
using data_array_io_internals::unsafeFreezeIOUArray;
using data_array_io_internals::unsafeThawIOUArray;
using platform::StateOf;

namespace {
constexpr auto io = platform::ioContext;
}  // namespace

TEST(ByteCopies, CopyTheRecordedLength) {
  // 65 bits occupy two 64-bit words, so each copy must have 16 bytes. The three Int8 elements
  // below take exactly 3, without rounding up to a word.
  auto bits = listArray<UArray<Int, bool>>(B{0, 64}, std::vector<bool>(65, true));
  auto bytes =
      listArray<UArray<Int, platform::Int8>>(B{0, 2}, std::vector<platform::Int8>{1, 2, 3});
  auto empty = listArray<UArray<Int, Int>>(B{1, 0}, std::vector<Int>{});
  platform::runST([&](auto st) {
    auto t = thawSTUArray(st, bits);
    EXPECT_EQ(t.contents.size(), 16);
    EXPECT_EQ(freezeSTUArray(st, t).contents.size(), 16);
    EXPECT_EQ(thawSTUArray(st, bytes).contents.size(), 3);
    EXPECT_EQ(freezeSTUArray(st, thawSTUArray(st, empty)).contents.size(), 0);
    return 0;
  });
  EXPECT_EQ(thawIOUArray(bits).stArray.contents.size(), 16);
}

TEST(ByteCopies, CopiesAreIndependentInPlaceFormsShare) {
  auto a = listArray<UArray<Int, Int>>(B{0, 1}, std::vector<Int>{1, 2});
  platform::runST([&](auto st) {
    auto copy = thawSTUArray(st, a);
    writeArray(st, copy, 0, Int{9});
    EXPECT_EQ(at(a, 0), 1);
    auto frozen = freezeSTUArray(st, copy);
    // Written after the freeze, so frozen must still hold 2 at index 1.
    writeArray(st, copy, 1, Int{8});
    EXPECT_EQ(elems(frozen), (std::vector<Int>{9, 2}));
    // No copy is made here, so the write below changes the immutable a as well. After such a thaw,
    // a can no longer be relied on as constant.
    auto shared = unsafeThawSTUArray(st, a);
    writeArray(st, shared, 1, Int{7});
    EXPECT_EQ(at(a, 1), 7);
    return 0;
  });
}

TEST(CastSTUArray, KeepsBoundsCountAndBuffer) {
  platform::runST([](auto st) {
    auto w = newListArray<STUArray<StateOf<decltype(st)>, Int, platform::Word32>>(
        st, B{0, 1}, std::vector<platform::Word32>{0x11223344, 0x55667788});
    // The cast keeps the count of 2 and does not rescale it to the 8 bytes present, so only the
    // first two bytes are reachable through b. On a little-endian machine, 0x11223344 is stored as
    // 44 33 22 11, which gives the 0x44 and 0x33 expected below.
    auto b = castSTUArray<Word8>(st, w);
    EXPECT_EQ(getBounds(st, b), (B{0, 1}));
    EXPECT_EQ(getNumElements(st, b), 2);
    EXPECT_TRUE(platform::sameMutableByteArray(b.contents, w.contents));
    EXPECT_EQ(readArray(st, b, 0), 0x44);
    EXPECT_EQ(readArray(st, b, 1), 0x33);
    // The generic freeze of the cast array copies its two elements, not the whole buffer.
    auto f = freeze<UArray<Int, Word8>>(st, b);
    EXPECT_EQ(f.contents.size(), 2);
    EXPECT_EQ(elems(f), (std::vector<Word8>{0x44, 0x33}));
    return 0;
  });
}

TEST(GenericFreezeThaw, UnboxedCopiesMatchElementCopies) {
  // 70 elements span two words, and offset 69 lies in the second, so a copy that stopped after the
  // first word would lose it.
  auto a = unsafeArray<UArray<Int, bool>>(B{0, 69},
                                          std::vector<std::pair<Int, bool>>{{0, true}, {69, true}});
  auto r = platform::runST([&](auto st) {
    auto m = thaw<STUArray<StateOf<decltype(st)>, Int, bool>>(st, a);
    writeArray(st, m, 1, true);
    return freeze<UArray<Int, bool>>(st, m);
  });
  EXPECT_TRUE(at(r, 0));
  EXPECT_TRUE(at(r, 1));
  EXPECT_TRUE(at(r, 69));
  EXPECT_FALSE(at(a, 1));
}

TEST(Runners, GiveTheArrayOverTheSameStorage) {
  UArray<Int, Int> u = data_array_st::runSTUArray([](auto st) {
    auto m = newArray<STUArray<StateOf<decltype(st)>, Int, Int>>(st, B{0, 1}, Int{0});
    writeArray(st, m, 0, Int{1});
    writeArray(st, m, 0, Int{2});
    return m;
  });
  EXPECT_EQ(elems(u), (std::vector<Int>{2, 0}));
  Array<Int, platform::String> a = data_array_st::runSTArray([](auto st) {
    // Slots of a boxed array that were not written hold an error, which is raised when the element
    // is read. Running and returning the array is therefore fine, and only at(a, 0) fails.
    auto m = newArray_<STArray<StateOf<decltype(st)>, Int, platform::String>>(st, B{0, 1});
    writeArray(st, m, 1, platform::String(U"b"));
    return m;
  });
  EXPECT_EQ(at(a, 1), U"b");
  EXPECT_THROW_TEXT(at(a, 0), platform::ErrorCall, bottomText);
}

TEST(IOArrayConversions, CopyOrShareTheSlots) {
  auto a = listArray<Array<Int, Int>>(B{0, 1}, std::vector<Int>{1, 2});
  auto copy = thawIOArray(a);
  // shared uses a's own slots, so its write of 6 appears in a, while the 5 written to copy does
  // not.
  auto shared = unsafeThawIOArray(a);
  writeArray(io, copy, 0, Int{5});
  writeArray(io, shared, 1, Int{6});
  EXPECT_EQ(elems(a), (std::vector<Int>{1, 6}));
  auto f = freezeIOArray(copy);
  auto g = unsafeFreezeIOArray(copy);
  // f was copied before this write and keeps 2; g shares the slots of copy and sees 7.
  writeArray(io, copy, 1, Int{7});
  EXPECT_EQ(elems(f), (std::vector<Int>{5, 2}));
  EXPECT_EQ(elems(g), (std::vector<Int>{5, 7}));
}

TEST(IOUArray, NewArrayUnderscoreDoesNotFill) {
  // The elements are unspecified at this point, so the test checks sizes and bounds and reads no
  // element.
  auto a = newArray_<IOUArray<Int, Int>>(io, B{0, 9});
  auto b = unsafeNewArray_<IOUArray<Int, Int>>(io, B{0, 9});
  EXPECT_EQ(a.stArray.contents.size(), b.stArray.contents.size());
  EXPECT_EQ(getNumElements(io, a), 10);
  EXPECT_EQ(getBounds(io, a), (B{0, 9}));
  // The range size of -4 comes from the lower bound of skewed. The extra parentheses keep the
  // commas of the template arguments from splitting the macro argument.
  EXPECT_THROW_TEXT((newArray_<IOUArray<Skewed, Int>>(io, skewed(-4))), platform::ErrorCall,
                    negRangeText);
}

TEST(IOUArray, InPlaceConversionsShareCopiesDoNot) {
  auto u = listArray<UArray<Int, Int>>(B{0, 1}, std::vector<Int>{1, 2});
  auto s1 = unsafeThawIOUArray(u);
  auto s2 = unsafeThawIOUArray(u);
  EXPECT_TRUE(s1 == s2);
  writeArray(io, s1, 0, Int{9});
  EXPECT_EQ(readArray(io, s2, 0), 9);
  EXPECT_EQ(at(u, 0), 9);
  auto c = thawIOUArray(u);
  // At this point c and s1 both hold 9 and 2, so their being unequal shows that == on these arrays
  // compares storage, not elements.
  EXPECT_FALSE(c == s1);
  writeArray(io, c, 1, Int{0});
  EXPECT_EQ(at(u, 1), 2);
  auto m = newArray<IOUArray<Int, Int>>(io, B{0, 0}, Int{1});
  auto frozen = unsafeFreezeIOUArray(m);
  // Because frozen shares m's buffer, it reads 4 although it was frozen while the element was 1.
  writeArray(io, m, 0, Int{4});
  EXPECT_EQ(at(frozen, 0), 4);
  auto w = newListArray<IOUArray<Int, platform::Word32>>(io, B{0, 1},
                                                         std::vector<platform::Word32>{0xAABB, 0});
  // The low bytes of 0xAABB come first in memory, so the two elements in reach are 0xBB and 0xAA.
  auto bytes = castIOUArray<Word8>(w);
  EXPECT_EQ(getNumElements(io, bytes), 2);
  EXPECT_EQ(readArray(io, bytes, 0), 0xBB);
  EXPECT_EQ(readArray(io, bytes, 1), 0xAA);
  EXPECT_FALSE((newArray<IOUArray<Int, Int>>(io, B{0, 0}, Int{1}) == m));
}

}  // namespace foundry::convert_test
