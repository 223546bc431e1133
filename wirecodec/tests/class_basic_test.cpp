// The wire forms of fixed-width numbers, characters, strings and enumerations.
#include <limits>
#include <map>
#include <optional>
#include <string>
#include <tuple>
#include <vector>

#include <gtest/gtest.h>

#include "class_fixture.hpp"

namespace foundry::class_basic_test {

namespace {

using namespace cls::names;

// Each fixed-width type takes exactly its own size on the wire, most significant byte first, with
// negatives in two's complement.
TEST(FixedWidth, BytesAreBigEndian) {
  EXPECT_EQ(hex(enc(Int{-1})), "FF FF FF FF FF FF FF FF");
  EXPECT_EQ(hex(enc(Int16{-2})), "FF FE");
  EXPECT_EQ(hex(enc(Word16{0x1234})), "12 34");
  EXPECT_EQ(hex(enc(Int8{-128})), "80");
  EXPECT_EQ(hex(enc(std::numeric_limits<Word64>::max())), "FF FF FF FF FF FF FF FF");
  // The bytes carry no type, so eight FF bytes written from a Word64 read back as -1.
  EXPECT_EQ(*dec<platform::Int64>(enc(std::numeric_limits<Word64>::max())).value, -1);
}

TEST(FixedWidth, ListsAreCountThenElements) {
  EXPECT_EQ(hex(enc(std::vector<Word16>{1, 2})), "00 00 00 00 00 00 00 02 00 01 00 02");
  EXPECT_EQ(hex(enc(std::vector<Word16>{})), "00 00 00 00 00 00 00 00");
  std::vector<Int32> big;
  // The values run from -1000000 up past zero. At four bytes each, they straddle the 7-byte chunks
  // of the round trip.
  for (int i = 0; i < 20000; ++i) big.push_back(i * 7919 - 1000000);
  cls::roundTrip(big);
}

TEST(FixedWidth, ShortInputFails) {
  auto o = dec<Word32>(bytes({1, 2, 3}));
  EXPECT_FALSE(o.ok);
  EXPECT_EQ(cls::utf8(o.message), "not enough bytes");
  // A fixed-width read that comes up short takes nothing: all three bytes are still in the rest.
  EXPECT_EQ(hex(o.rest), "01 02 03");
  EXPECT_EQ(*dec<Int32>(bytes({0x80, 0, 0, 1}), 1).value, -2147483647);
}

TEST(Chars, WriterTable) {
  // One to four bytes by code point size. The lone surrogate D800 is written as a plain three-byte
  // form, not replaced or refused, and must read back unchanged.
  struct Case {
    Char c;
    const char* bytes;
  } cases[] = {{U'A', "41"},
               {U'\u00E9', "C3 A9"},
               {U'\u20AC', "E2 82 AC"},
               {U'\U0001F600', "F0 9F 98 80"},
               {U'\U0010FFFF', "F4 8F BF BF"},
               {static_cast<Char>(0xD800), "ED A0 80"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.bytes);
    EXPECT_EQ(hex(enc(c.c)), c.bytes);
    cls::roundTrip(c.c);
  }
}

TEST(Chars, ReaderIsLenient) {
  // The reader picks the length from the lead byte and strips the markers by xor, without checking
  // continuation bytes. C1 81 gives 1 << 6 | 1 = 0x41; 80 80 gives 0x40 << 6 = 0x1000; C3 41 gives
  // 3 << 6 | 0xC1 = 0xC1.
  EXPECT_EQ(*dec<Char>(bytes({0xC1, 0x81})).value, U'A');
  EXPECT_EQ(*dec<Char>(bytes({0x80, 0x80})).value, static_cast<Char>(0x1000));
  EXPECT_EQ(*dec<Char>(bytes({0xC3, 0x41})).value, static_cast<Char>(0xC1));
  // Only the final value is range-checked: F4 90 80 80 gives 0x110000, one past the last code
  // point. All four bytes are consumed before the failure, hence the offset of 4.
  for (auto in : {bytes({0xF4, 0x90, 0x80, 0x80}), bytes({0xF8, 0x80, 0x80, 0x80}),
                  bytes({0xFF, 0x80, 0x80, 0x80})}) {
    for (std::size_t n : {0, 1}) {
      auto o = dec<Char>(in, n);
      EXPECT_EQ(cls::utf8(o.message), "Not a valid Unicode code point!");
      EXPECT_EQ(o.offset, 4);
    }
  }
  auto cut = dec<Char>(bytes({0xE2, 0x82}));
  EXPECT_EQ(cls::utf8(cut.message), "not enough bytes");
  // Unlike a short fixed-width read, a cut character keeps the bytes it has read as consumed.
  EXPECT_EQ(cut.offset, 2);
  EXPECT_TRUE(cut.rest.empty());
  auto d = fixture::feed(data_binary_get::runGetIncremental(data_binary_class::get<Char>()),
                         {bytes({0xE2, 0x82}), bytes({0xAC})}, true);
  EXPECT_EQ(d.done().value, U'\u20AC');
}

TEST(Strings, CountOfCharactersThenUtf8) {
  EXPECT_EQ(hex(enc(String(U"h\u00E9"))), "00 00 00 00 00 00 00 02 68 C3 A9");
  EXPECT_EQ(hex(enc(String())), "00 00 00 00 00 00 00 00");
  String s;
  // Steps of 7 up to 0x3000 mix one-, two- and three-byte characters; the lines after add
  // four-byte ones and a lone surrogate.
  for (Char c = 0; c < 0x3000; c += 7) s += c;
  s += U"\U0001F600\U0010FFFF";
  s += static_cast<Char>(0xDFFF);
  cls::roundTrip(s);
}

TEST(Enumerations, BytesAndFailures) {
  EXPECT_EQ(hex(enc(true)), "01");
  EXPECT_EQ(hex(enc(false)), "00");
  EXPECT_EQ(hex(enc(platform::Ordering::GT)), "02");
  EXPECT_EQ(cls::utf8(dec<bool>(bytes({2})).message), "Could not map value 2 to Bool");
  // The byte is consumed before its value is rejected.
  EXPECT_EQ(dec<bool>(bytes({2})).offset, 1);
  EXPECT_EQ(cls::utf8(dec<platform::Ordering>(bytes({0xFF})).message),
            "Could not map value 255 to Ordering");
  // Unit has an empty form, so three of them are just the count, and one decodes from no input.
  EXPECT_EQ(hex(enc(std::vector<Unit>(3))), "00 00 00 00 00 00 00 03");
  EXPECT_TRUE(dec<Unit>(ByteString()).ok);
  auto v = dec<platform::Void>(bytes({1, 2}));
  EXPECT_EQ(cls::utf8(v.message), "Data.Binary.Get(Alternative).empty");
  // Void has no values, so its reader fails without consuming input, yet an empty list of them
  // still has a wire form.
  EXPECT_EQ(v.offset, 0);
  EXPECT_EQ(hex(enc(std::vector<platform::Void>{})), "00 00 00 00 00 00 00 00");
  cls::roundTrip(std::vector<bool>{true, false, true});
}

}  // namespace

}  // namespace foundry::class_basic_test
