// The wire forms of the arbitrary-precision numbers, the Integer-form helpers and the default
// list writer.
#include <limits>
#include <map>
#include <optional>
#include <string>
#include <tuple>
#include <vector>

#include <gtest/gtest.h>

#include "class_fixture.hpp"

namespace foundry::class_integers_test {

namespace {

using namespace cls::names;

// A number that fits in 32 signed bits is tag 00 and four big-endian bytes. Others are tag 01, a
// sign byte (01 or FF), an eight-byte count and the magnitude, lowest byte first: -2147483649 has
// magnitude 0x80000001, written 01 00 00 80.
TEST(Integers, SmallAndLargeLayouts) {
  struct Case {
    Integer n;
    const char* bytes;
  } cases[] = {
      {Integer(0), "00 00 00 00 00"},
      {Integer(-1), "00 FF FF FF FF"},
      {Integer(2147483647), "00 7F FF FF FF"},
      {Integer(-2147483648LL), "00 80 00 00 00"},
      {Integer(2147483648LL), "01 01 00 00 00 00 00 00 00 04 00 00 00 80"},
      {Integer(-2147483649LL), "01 FF 00 00 00 00 00 00 00 04 01 00 00 80"},
      {Integer(4294967296LL), "01 01 00 00 00 00 00 00 00 05 00 00 00 00 01"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.bytes);
    EXPECT_EQ(hex(enc(c.n)), c.bytes);
    cls::roundTrip(c.n);
  }
  // A magnitude of 397 bytes, far wider than a machine word.
  cls::roundTrip(platform::pow(Integer(3), 2000) * Integer(-1));
  // List elements each carry their own tag, five bytes apiece here.
  EXPECT_EQ(hex(enc(std::vector<Integer>{1, 2})),
            "00 00 00 00 00 00 00 02 00 00 00 00 01 00 00 00 00 02");
}

TEST(Integers, LenientReading) {
  EXPECT_EQ(*dec<Integer>(bytes({0, 0, 0, 0, 0x2A})).value, Integer(42));
  // Tag 5 selects the large form, so the next byte is the sign and only three of the eight count
  // bytes are there.
  EXPECT_EQ(cls::utf8(dec<Integer>(bytes({5, 0, 0, 0, 0x2A})).message), "not enough bytes");
  EXPECT_EQ(*dec<Integer>(bytes({1, 0, 0, 0, 0, 0, 0, 0, 0, 4, 1, 0, 0, 0x80})).value,
            Integer(-2147483649LL));
  // With a count of 0 there are no magnitude bytes, and the result is zero whatever the sign byte.
  EXPECT_EQ(*dec<Integer>(bytes({1, 7, 0, 0, 0, 0, 0, 0, 0, 0})).value, Integer(0));
  EXPECT_EQ(*dec<Integer>(bytes({1, 1, 0, 0, 0, 0, 0, 0, 0, 1, 5})).value, Integer(5));
  // A magnitude cut short: its bytes stay consumed, as single-byte reads leave them.
  for (std::size_t n : {0, 1}) {
    auto cut = dec<Integer>(bytes({1, 1, 0, 0, 0, 0, 0, 0, 0, 4, 1, 2}), n);
    EXPECT_EQ(cls::utf8(cut.message), "not enough bytes");
    // 12 is the tag, the sign, eight count bytes and the two magnitude bytes present.
    EXPECT_EQ(cut.offset, 12);
  }
  // A negative magnitude count consumes everything, then fails.
  auto neg =
      dec<Integer>(bytes({1, 1, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 1, 2, 3}), 2);
  EXPECT_EQ(cls::utf8(neg.message), "not enough bytes");
  EXPECT_EQ(neg.offset, 13);
}

// Naturals have no sign byte, and their small form holds a full 64-bit word. 2^64 is the first
// value to need the large form: a count of 9, then eight zero bytes and a 1, lowest byte first.
TEST(Naturals, Layouts) {
  EXPECT_EQ(hex(enc(Natural(0))), "00 00 00 00 00 00 00 00 00");
  EXPECT_EQ(hex(enc(Natural(std::numeric_limits<Word64>::max()))), "00 FF FF FF FF FF FF FF FF");
  Natural two64 = Natural(1) << 64;
  EXPECT_EQ(hex(enc(two64)), "01 00 00 00 00 00 00 00 09 00 00 00 00 00 00 00 00 01");
  cls::roundTrip(two64);
  EXPECT_EQ(*dec<Natural>(bytes({1, 0, 0, 0, 0, 0, 0, 0, 1, 5})).value, Natural(5));
}

TEST(IntegerHelpers, BytesAndRoll) {
  // Bit 100 lies in byte 12, so the list has 13 bytes, and the 7 comes first because the lowest
  // byte leads.
  Integer big = platform::pow(Integer(2), 100) + Integer(7);
  std::vector<Word8> bs = data_binary_class::integerToBytes(big);
  EXPECT_EQ(bs.size(), 13U);
  EXPECT_EQ(bs.front(), 7);
  EXPECT_EQ(data_binary_class::roll(bs), big);
  // Zero has no bytes, and rolling up an empty list gives zero back, so the two helpers agree at
  // the edge.
  EXPECT_TRUE(data_binary_class::integerToBytes(Integer(0)).empty());
  EXPECT_EQ(data_binary_class::roll({}), data_binary_class::integerZero());
  // The second argument holds the bytes already read, newest first. Reading two more and reversing
  // gives 8, 9, 1, 2; the unread 3 does not make runGet fail.
  auto d = data_binary_get::runGet(data_binary_class::getByteList(2, {9, 8}),
                                   platform::LazyByteString::fromStrict(bytes({1, 2, 3})));
  EXPECT_EQ(d, (std::vector<Word8>{8, 9, 1, 2}));
}

TEST(DefaultPutList, CountThenPuts) {
  auto b = data_binary_put::runPut(data_binary_class::defaultPutList(std::vector<Int8>{1, 2, 3}))
               .toStrict();
  EXPECT_EQ(hex(b), "00 00 00 00 00 00 00 03 01 02 03");
  // The list writer that enc uses for Int8 must give the same bytes as the default one, or lists
  // would differ by the path that wrote them.
  EXPECT_EQ(b, enc(std::vector<Int8>{1, 2, 3}));
}

}  // namespace

}  // namespace foundry::class_integers_test
