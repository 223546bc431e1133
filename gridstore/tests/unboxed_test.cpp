/*
 * Pins down the memory layout of unboxed arrays: how many bytes a count of elements takes, how
 * Bool is packed into bits of 64-bit words, and which sizes are refused. The byte-size functions
 * are tested at their limits first. The EveryElement tests then run one body for each type in
 * Elements, with widthOf, sample and overflowOneAbove supplying the width, value and failure text
 * to expect. The last tests look at raw bytes, casts and shared buffers; their multi-byte
 * expectations hold on a little-endian machine.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>
#include <utility>
#include <vector>

#include "Data/Array/Base.hpp"
#include "array_fixture.hpp"
#include "expect_throw.hpp"
#include "type_list.hpp"

namespace foundry::unboxed_test {

using namespace data_array_base;
using namespace fixture;
using platform::ErrorCall;
using platform::StateOf;

namespace {

using platform::Double;
using platform::Float;
using platform::FunPtr;
using platform::Int16;
using platform::Int32;
using platform::Int8;
using platform::Ptr;
using platform::StablePtr;
using platform::Word16;
using platform::Word32;

// Gives the bytes per element, with 0 standing for bool, whose elements are packed as bits.
// Callers have to treat 0 apart: it selects the word-sized expectations in one test and skips the
// size limit in another.
template <class E>
Int widthOf() {
  if constexpr (std::is_same_v<E, bool>) {
    return 0;
  } else {
    return static_cast<Int>(sizeof(E));
  }
}

// The overflow failure for one element more than the limit of element width w.
const char32_t* overflowOneAbove(Int w) {
  // Each n is the largest Int divided by w, plus one: for w = 4 that is 2^61 =
  // 2305843009213693952. Width 8 is the default branch, so widths 0 and 1, which have no such
  // limit, must not be passed.
  switch (w) {
    case 2:
      return U"Data.Array.Base.safe_scale: Overflow; scale: 2, n: 4611686018427387904\nCallStack "
             U"(from HasCallStack):\n"
             U"  error, called at Data/Array/Base:1418:20 in gridstore:Data.Array.Base";
    case 4:
      return U"Data.Array.Base.safe_scale: Overflow; scale: 4, n: 2305843009213693952\nCallStack "
             U"(from HasCallStack):\n"
             U"  error, called at Data/Array/Base:1418:20 in gridstore:Data.Array.Base";
    default:
      return U"Data.Array.Base.safe_scale: Overflow; scale: 8, n: 1152921504606846976\nCallStack "
             U"(from HasCallStack):\n"
             U"  error, called at Data/Array/Base:1418:20 in gridstore:Data.Array.Base";
  }
}

// Gives a value to store: true or 1 where the type is arithmetic, so that it differs from a
// cleared element, and the default value for the pointer-like types.
template <class E>
E sample() {
  if constexpr (std::is_same_v<E, bool>) {
    return true;
  } else if constexpr (std::is_arithmetic_v<E>) {
    return E(1);
  } else {
    return E();
  }
}

}  // namespace

// ---- Byte sizes and bit addressing --------------------------------------------------------------

TEST(ByteSizes, ScaledFormsAcceptTheirLimitAndFailOneAbove) {
  struct Case {
    Int scale;
    Int (*size)(Int);
    Int limit;
  };
  for (Case c :
       {Case{2, &scale2, 0x3FFFFFFFFFFFFFFF}, Case{4, &fLOAT_SCALE, 0x1FFFFFFFFFFFFFFF},
        Case{8, &dOUBLE_SCALE, 0x0FFFFFFFFFFFFFFF}, Case{8, &wORD_SCALE, 0x0FFFFFFFFFFFFFFF}}) {
    SCOPED_TRACE(c.scale);
    EXPECT_EQ(c.size(0), 0);
    EXPECT_EQ(c.size(3), 3 * c.scale);
    // The limit is the largest Int divided by the scale, so the product still fits: for scale 4,
    // (2^61 - 1) * 4 = 2^63 - 4.
    EXPECT_EQ(c.size(c.limit), c.limit * c.scale);
    EXPECT_THROW_TEXT(c.size(c.limit + 1), ErrorCall, overflowOneAbove(c.scale));
    EXPECT_EQ(safe_scale(c.scale, c.limit), c.limit * c.scale);
    EXPECT_THROW_TEXT(safe_scale(c.scale, c.limit + 1), ErrorCall, overflowOneAbove(c.scale));
  }
  // Only the upper limit is checked here: a negative count is scaled as it stands. Array makers
  // refuse a negative range with a failure of their own.
  EXPECT_EQ(safe_scale(8, -3), -24);
  EXPECT_EQ(safe_scale(3, -1), -3);
  EXPECT_THROW_TEXT(safe_scale(12, std::numeric_limits<Int>::max() / 12 + 1), ErrorCall,
                    U"Data.Array.Base.safe_scale: Overflow; scale: 12, n: "
                    U"768614336404564651\nCallStack (from HasCallStack):\n"
                    U"  error, called at Data/Array/Base:1418:20 in gridstore:Data.Array.Base");
}

TEST(ByteSizes, BoolPacksWholeWords) {
  EXPECT_EQ(bOOL_SCALE(0), 0);
  // Bits round up to whole 64-bit words, so 1 to 64 elements take 8 bytes and the 65th starts a
  // second word.
  EXPECT_EQ(bOOL_SCALE(1), 8);
  EXPECT_EQ(bOOL_SCALE(64), 8);
  EXPECT_EQ(bOOL_SCALE(65), 16);
  // 2^63 - 1 bits round up to 2^57 words, which is 2^60 bytes. Adding 63 to the count before
  // dividing would overflow Int here.
  EXPECT_EQ(bOOL_SCALE(std::numeric_limits<Int>::max()), Int{1} << 60);
  // Element n lives in word n / 64 at bit n mod 64: element 63 is the top bit of word 0, and
  // element 64 is bit 0 of word 1.
  EXPECT_EQ(bOOL_INDEX(63), 0);
  EXPECT_EQ(bOOL_INDEX(64), 1);
  EXPECT_EQ(bOOL_BIT(64), 1u);
  EXPECT_EQ(bOOL_BIT(63), 0x8000000000000000u);
  // The complement has every bit set but one, so an AND with it clears a single element and keeps
  // its neighbours.
  EXPECT_EQ(bOOL_NOT_BIT(0), ~Word{1});
}

// ---- Every element type -------------------------------------------------------------------------

using Elements = TypeList<bool, Char, Int, Word, Ptr<void>, FunPtr<void()>, Float, Double,
                          StablePtr<int>, Int8, Int16, Int32, Word8, Word16, Word32>;

TEST(EveryElement, SizesFollowTheWidth) {
  Elements::each([]<class E>() {
    Int w = widthOf<E>();
    auto sizes = platform::runST([](auto st) {
      using S = StateOf<decltype(st)>;
      std::vector<Int> out;
      // n = 0 makes the bounds (0,-1), an empty range that takes no bytes. 64 and 65 lie on either
      // side of a word boundary for bool.
      for (Int n : {0, 1, 64, 65}) {
        auto a = newArray_<STUArray<S, Int, E>>(st, B{0, n - 1});
        out.push_back(a.contents.size());
        EXPECT_EQ(getNumElements(st, a), n);
      }
      return out;
    });
    if (w == 0) {
      EXPECT_EQ(sizes, (std::vector<Int>{0, 8, 8, 16}));
    } else {
      EXPECT_EQ(sizes, (std::vector<Int>{0, w, 64 * w, 65 * w}));
    }
  });
}

TEST(EveryElement, NegativeRangeSizeFailsForEveryMakerAndAllocatesNothing) {
  Elements::each([]<class E>() {
    // The expected text is the same for each width, bool included, and differs from the overflow
    // text, so the two failures cannot be mistaken for each other.
    std::pair<Skewed, Skewed> b = skewed(-100);
    platform::runST([&](auto st) {
      using A = STUArray<StateOf<decltype(st)>, Skewed, E>;
      EXPECT_THROW_TEXT(newArray<A>(st, b, sample<E>()), ErrorCall, negRangeText);
      EXPECT_THROW_TEXT(newArray_<A>(st, b), ErrorCall, negRangeText);
      EXPECT_THROW_TEXT(unsafeNewArray_<A>(st, b), ErrorCall, negRangeText);
      return 0;
    });
    EXPECT_THROW_TEXT((unsafeArray<UArray<Skewed, E>>(b, std::vector<std::pair<Int, E>>{})),
                      ErrorCall, negRangeText);
  });
}

TEST(EveryElement, TooManyElementsFailBeforeAllocating) {
  Elements::each([]<class E>() {
    Int w = widthOf<E>();
    // This return also keeps the division below from meeting the 0 that widthOf gives for bool.
    if (w < 2) return;  // no size limit: Bool, Int8 and Word8
    // The first count past the limit: for w = 8 it is 2^60 = 1152921504606846976, the n in the
    // expected message.
    std::pair<Skewed, Skewed> b = skewed(std::numeric_limits<Int>::max() / w + 1);
    platform::runST([&](auto st) {
      using A = STUArray<StateOf<decltype(st)>, Skewed, E>;
      EXPECT_THROW_TEXT(newArray<A>(st, b, sample<E>()), ErrorCall, overflowOneAbove(w));
      EXPECT_THROW_TEXT(unsafeNewArray_<A>(st, b), ErrorCall, overflowOneAbove(w));
      return 0;
    });
  });
}

TEST(EveryElement, WrittenElementsReadBackAndZeroIsAllBitsClear) {
  Elements::each([]<class E>() {
    auto r = platform::runST([](auto st) {
      using A = STUArray<StateOf<decltype(st)>, Int, E>;
      auto a = newArray_<A>(st, B{0, 2});
      // Taken before the write, so that it shows the bytes as newArray_ left them.
      std::vector<Word8> zero = bytesOf(a.contents);
      writeArray(st, a, 1, sample<E>());
      return std::make_tuple(zero, readArray(st, a, 1), readArray(st, a, 0));
    });
    for (Word8 x : std::get<0>(r)) EXPECT_EQ(x, 0);
    EXPECT_EQ(std::get<1>(r), sample<E>());
    EXPECT_EQ(std::get<2>(r), E());
  });
}

// ---- Particular layouts -------------------------------------------------------------------------

TEST(STUArrayBool, NewArrayFillsWholeBytesAndWritesTouchOneBit) {
  auto r = platform::runST([](auto st) {
    using A = STUArray<StateOf<decltype(st)>, Int, bool>;
    // Three elements take one word, and the fill sets all 64 of its bits, including the 61 that
    // belong to no element. The count is still 3, so it cannot be derived from the buffer size.
    auto t = newArray<A>(st, B{0, 2}, true);
    auto f = newArray_<A>(st, B{0, 64});
    auto g = newArray<A>(st, B{0, 64}, true);
    // Element 64 is bit 0 of the second word, which is byte 8 of the buffer: 0xFF becomes 0xFE
    // there, and element 63 next to it stays true.
    unsafeWrite(st, g, 64, false);
    return std::make_tuple(bytesOf(t.contents), getNumElements(st, t), bytesOf(f.contents),
                           bytesOf(g.contents), readArray(st, g, 63));
  });
  EXPECT_EQ(std::get<0>(r), std::vector<Word8>(8, 0xFF));
  EXPECT_EQ(std::get<1>(r), 3);
  EXPECT_EQ(std::get<2>(r), std::vector<Word8>(16, 0x00));
  std::vector<Word8> g(16, 0xFF);
  g[8] = 0xFE;
  EXPECT_EQ(std::get<3>(r), g);
  EXPECT_TRUE(std::get<4>(r));
}

TEST(STUArrayLayout, CharFloatAndNarrowIntegers) {
  platform::runST([](auto st) {
    using S = StateOf<decltype(st)>;
    auto c = newArray_<STUArray<S, Int, Char>>(st, B{0, 0});
    // The largest code point takes four bytes, lowest first, with the top byte clear.
    writeArray(st, c, 0, Char{0x10FFFF});
    EXPECT_EQ(bytesOf(c.contents), (std::vector<Word8>{0xFF, 0xFF, 0x10, 0x00}));
    EXPECT_EQ(readArray(st, c, 0), Char{0x10FFFF});
    auto d = newArray_<STUArray<S, Int, Double>>(st, B{0, 0});
    // Looks at the sign bit because -0.0 compares equal to 0.0, so an equality check would not
    // tell them apart.
    EXPECT_FALSE(std::signbit(readArray(st, d, 0)));
    auto bytes = newArray<STUArray<S, Int, Word8>>(st, B{0, 0}, Word8{0xFF});
    // The cast reinterprets the bits and converts nothing: the byte 0xFF reads as -1 through Int8
    // and as 255 through Word8.
    auto asInt8 = castSTUArray<Int8>(st, bytes);
    EXPECT_EQ(readArray(st, asInt8, 0), -1);
    EXPECT_EQ(readArray(st, bytes, 0), 255);
    return 0;
  });
}

TEST(STUArrayRecord, EqualityIsSharingTheBuffer) {
  platform::runST([](auto st) {
    using A = STUArray<StateOf<decltype(st)>, Int, Int>;
    auto a = newArray<A>(st, B{0, 1}, Int{0});
    auto b = newArray<A>(st, B{0, 1}, Int{0});
    EXPECT_TRUE(a == a);
    // Bounds and elements agree, but the buffers are separate, so the arrays are not equal.
    EXPECT_FALSE(a == b);
    EXPECT_TRUE(a != b);
    // Describes bounds 5 to 5 and a count of 1 over a buffer that holds two elements. Equality
    // ignores both and looks at the buffer alone.
    A same(5, 5, 1, a.contents);  // built directly, as other libraries do
    EXPECT_TRUE(same == a);
    EXPECT_EQ(getBounds(st, same), (B{5, 5}));
    // A reversed range is kept as given and not turned into some standard empty range.
    EXPECT_EQ(getBounds(st, newArray<A>(st, B{3, 1}, Int{0})), (B{3, 1}));
    return 0;
  });
}

}  // namespace foundry::unboxed_test
