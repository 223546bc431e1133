/*
 * Checks how values are written to and read from raw bytes through `Ptr`, for built-in types and
 * for two user types. `Point` inherits its `Storable` implementation from `BitwiseStorable`, while
 * `Packed` supplies only a size, an alignment and byte-offset access, from which element access
 * has to follow. The tests write through the typed calls and then look at single bytes of the
 * buffer, so their expectations hold on a little-endian host.
 */
#include <gtest/gtest.h>

#include <cstring>

#include <platform/bytes/storable.hpp>

namespace foundry {
namespace storable_test {

using namespace platform;

// A type that gives only `peekByteOff` and `pokeByteOff`: 3 bytes, a tag and a 16-bit value.
struct Packed {
  Word8 tag;
  Word16 value;
  friend bool operator==(const Packed&, const Packed&) = default;
};

// A plain struct that takes its whole implementation from BitwiseStorable.
struct Point {
  Int32 x, y;
  friend bool operator==(const Point&, const Point&) = default;
};

}  // namespace storable_test

// The test namespace is closed above because a specialization must be declared in a namespace that
// encloses the template. Both specializations also have to precede their first use in the tests.
template <>
struct platform::Storable<storable_test::Point> : BitwiseStorable<storable_test::Point> {};

template <>
struct platform::Storable<storable_test::Packed> {
  using Packed = storable_test::Packed;
  // Smaller than the C++ `sizeof`, which pads the struct to align `value`. Elements are therefore
  // 3 bytes apart, and element 2 starts at byte 6.
  static constexpr Int sizeOf() { return 3; }
  static constexpr Int alignment() { return 1; }
  static Packed peekByteOff(Ptr<void> p, Int off) {
    return {platform::peekByteOff<Word8>(p, off), platform::peekByteOff<Word16>(p, off + 1)};
  }
  static void pokeByteOff(Ptr<void> p, Int off, const Packed& x) {
    platform::pokeByteOff(p, off, x.tag);
    platform::pokeByteOff(p, off + 1, x.value);
  }
};

namespace storable_test {

TEST(Storable, ElementsAndByteOffsetsInHostOrder) {
  Word8 buf[24] = {};
  Ptr<Word32> p(reinterpret_cast<Word32*>(buf));
  pokeElemOff(p, 1, Word32{0x01020304});
  EXPECT_EQ(buf[4], 0x04);
  EXPECT_EQ(buf[7], 0x01);
  EXPECT_EQ(peekElemOff(p, 1), 0x01020304u);
  pokeByteOff(p, 9, Double{2.5});  // unaligned
  EXPECT_EQ(peekByteOff<Double>(p, 9), 2.5);
  poke(Ptr<Char>(reinterpret_cast<Char*>(buf)), Char{0x10FFFF});
  EXPECT_EQ(peek(Ptr<Char>(reinterpret_cast<Char*>(buf))), Char{0x10FFFF});
  EXPECT_EQ(sizeOf<Int>(), 8);
  EXPECT_EQ(sizeOf<Ptr<void>>(), 8);
  EXPECT_EQ(alignment<Word16>(), 2);
}

TEST(Storable, BoolIsAFourByteFlag) {
  Word8 buf[8];
  // The non-zero fill shows that writing element 1 clears the rest of its word (byte 5 becomes 0),
  // and leaves element 0 as a non-zero word.
  std::memset(buf, 0xAA, sizeof buf);
  Ptr<bool> p(reinterpret_cast<bool*>(buf));
  pokeElemOff(p, 1, true);
  EXPECT_EQ(sizeOf<bool>(), 4);
  EXPECT_EQ(buf[4], 1);
  EXPECT_EQ(buf[5], 0);
  EXPECT_TRUE(peekElemOff(p, 1));
  EXPECT_TRUE(peekElemOff(p, 0));  // any non-zero word
}

TEST(Storable, UserTypeGetsElementAccessFromByteOffsets) {
  Word8 buf[9] = {};
  Ptr<Packed> p(reinterpret_cast<Packed*>(buf));
  pokeElemOff(p, 2, Packed{7, 0x0102});
  EXPECT_EQ(buf[6], 7);
  EXPECT_EQ(buf[7], 0x02);
  EXPECT_EQ(peekElemOff(p, 2), (Packed{7, 0x0102}));
  poke(p, Packed{1, 2});
  EXPECT_EQ(peek(p), (Packed{1, 2}));
}

TEST(BitwiseStorable, AUserStructIsItsOwnBytes) {
  static_assert(IsStorable<Point>);
  EXPECT_EQ(sizeOf<Point>(), 8);
  EXPECT_EQ(alignment<Point>(), 4);
  Word8 buf[20] = {};
  Ptr<Point> p(reinterpret_cast<Point*>(buf + 1));  // unaligned
  pokeElemOff(p, 1, Point{-1, 7});
  EXPECT_EQ(peekElemOff(p, 1), (Point{-1, 7}));
  // Element 1 starts at 1 + 8 = 9, so `x` fills bytes 9 to 12 and the low byte of `y` is at 13.
  EXPECT_EQ(buf[9], 0xFF);
  EXPECT_EQ(buf[13], 7);
  EXPECT_EQ(peek(p), (Point{0, 0}));
}

}  // namespace storable_test
}  // namespace foundry
