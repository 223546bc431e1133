// Lenient (non-canonical) forms read inside composites: a list element or a pair's second field
// in one chunk is read by the type's in-place reader, in 1-byte chunks by its general reader; both
// must read every lenient form as the value alone does.
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include "class_fixture.hpp"

namespace class_lenient_test {

namespace {

using namespace cls::names;

// b, a lenient form of v, read alone, as both elements of a list and after a one-byte field, in
// one chunk and in 1-byte chunks.
template <class T>
void readsEverywhere(const ByteString& b, const T& v) {
  SCOPED_TRACE(hex(b));
  const auto len = static_cast<platform::Int64>(b.length());
  for (std::size_t n : {0, 1}) {
    SCOPED_TRACE(n == 0 ? "one chunk" : "1-byte chunks");
    auto alone = dec<T>(b, n);
    ASSERT_TRUE(alone.ok) << cls::utf8(alone.message);
    EXPECT_TRUE(*alone.value == v);
    EXPECT_EQ(alone.offset, len);
    auto list = dec<std::vector<T>>(enc(Int{2}) + b + b, n);
    ASSERT_TRUE(list.ok) << cls::utf8(list.message);
    EXPECT_TRUE(*list.value == (std::vector<T>{v, v}));
    EXPECT_EQ(list.offset, 8 + 2 * len);
    auto pair = dec<std::pair<Word8, T>>(bytes({7}) + b, n);
    ASSERT_TRUE(pair.ok) << cls::utf8(pair.message);
    EXPECT_EQ(pair.value->first, 7);
    EXPECT_TRUE(pair.value->second == v);
    EXPECT_EQ(pair.offset, 1 + len);
  }
}

// The large form of an Integer (and of a Double's mantissa): any tag but 00, a sign byte, the
// magnitude's count and bytes, least significant first.
ByteString large(int tag, int sign, std::initializer_list<int> magnitude) {
  return bytes({tag, sign}) + enc(static_cast<Int>(magnitude.size())) + bytes(magnitude);
}

TEST(Lenient, IntegersInListsAndPairs) {
  struct Case {
    ByteString b;
    Integer v;
  } cases[] = {
      // Any sign byte but 01 is negative.
      {large(1, 0x00, {1, 0, 0, 0x80}), Integer(-2147483649LL)},
      {large(1, 0x02, {5}), Integer(-5)},
      {large(1, 0xFE, {0, 1}), Integer(-256)},
      // Any tag but 00 is the large form.
      {large(5, 1, {0x2A}), Integer(42)},
      {large(0xFF, 0xFF, {7}), Integer(-7)},
      // Small values in the large form, zero bytes at the top, no bytes at all.
      {large(1, 1, {5, 0, 0}), Integer(5)},
      {large(1, 0xFF, {}), Integer(0)},
  };
  for (const Case& c : cases) readsEverywhere(c.b, c.v);
}

TEST(Lenient, NaturalsInListsAndPairs) {
  ByteString count1 = enc(Int{1});
  readsEverywhere(bytes({7}) + count1 + bytes({5}), Natural(5));
  readsEverywhere(bytes({1}) + enc(Int{3}) + bytes({0, 1, 0}), Natural(256));
}

TEST(Lenient, FloatingPointInListsAndPairs) {
  // The mantissa in the large form with a sign byte of 00 (negative) or a tag of 09, then the
  // exponent.
  readsEverywhere(large(1, 0x00, {3}) + enc(Int{0}), -3.0);
  readsEverywhere(large(9, 1, {6}) + enc(Int{-1}), 3.0);
  readsEverywhere(large(1, 0x7F, {1, 0}) + enc(Int{2}), -4.0F);
}

TEST(Lenient, CharactersInListsAndPairs) {
  readsEverywhere(bytes({0xC1, 0x81}), U'A');  // an overlong form
  readsEverywhere(bytes({0x80, 0x80}), static_cast<Char>(0x1000));
  readsEverywhere(bytes({0xC3, 0x41}), static_cast<Char>(0xC1));
  readsEverywhere(enc(Int{2}) + bytes({0xC1, 0x81, 0x62}), String(U"Ab"));
}

TEST(Lenient, TagsInListsAndPairs) {
  // Any tag but 00 is `Just` and `Right`.
  readsEverywhere(bytes({0xFF, 7}), std::optional<Int8>(7));
  readsEverywhere(bytes({7, 1}), platform::Either<Int8, bool>::right(true));
  readsEverywhere(bytes({2}) + large(3, 0, {9}), std::optional<Integer>(Integer(-9)));
}

}  // namespace

}  // namespace class_lenient_test
