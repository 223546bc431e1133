// Digests of both widths against the published values, the steps' shape, the display, and the
// implementations' words.
#include <gtest/gtest.h>

#include <list>
#include <optional>
#include <ranges>
#include <string>
#include <tuple>
#include <vector>

#include <platform/bytes/bytestring.hpp>
#include <platform/numeric/integer.hpp>

#include "Data/Digest/Murmur32.hpp"
#include "Data/Digest/Murmur64.hpp"
#include "counting.hpp"

namespace foundry {
namespace m32 = data_digest_murmur32;
namespace m64 = data_digest_murmur64;
using platform::ByteString;
using platform::Char;
using platform::Int;
using platform::Integer;
using platform::LazyByteString;
using platform::String;
using platform::Unit;
using platform::Word32;
using platform::Word64;

namespace {

LazyByteString lazyOf(std::initializer_list<const char*> chunks) {
  std::vector<ByteString> cs;
  for (const char* c : chunks) cs.push_back(ByteString::fromString(c));
  return LazyByteString::fromChunks(cs);
}

Integer big(const char* s) { return Integer::fromString(s); }

}  // namespace

// Every digest given for the two widths, from the default seed. 0 marks a value with no
// implementation in that width.
TEST(Murmur, PublishedDigests) {
  struct Row {
    const char* what;
    Word32 d32;
    Word64 d64;
  };
  std::vector<Unit> none;
  std::vector<Row> rows = {
      {"nothing added", m32::hash32(none).word(), m64::hash64(none).word()},
      {"Int 1", m32::hash32(Int{1}).word(), m64::hash64(Int{1}).word()},
      {"Int -1", m32::hash32(Int{-1}).word(), 0},
      {"unit", m32::hash32(Unit{}).word(), m64::hash64(Unit{}).word()},
      {"True", m32::hash32(true).word(), m64::hash64(true).word()},
      {"False", m32::hash32(false).word(), m64::hash64(false).word()},
      {"Nothing", m32::hash32(std::optional<Unit>()).word(),
       m64::hash64(std::optional<Unit>()).word()},
      {"Just unit", m32::hash32(std::optional<Unit>(Unit{})).word(), 0},
      {"Left unit", m32::hash32(platform::Either<Unit, Int>(platform::Left(Unit{}))).word(), 0},
      {"strict abc", m32::hash32(ByteString::fromString("abc")).word(),
       m64::hash64(ByteString::fromString("abc")).word()},
      {"lazy abc", m32::hash32(lazyOf({"abc"})).word(), m64::hash64(lazyOf({"abc"})).word()},
      {"lazy a b c", m32::hash32(lazyOf({"a", "b", "c"})).word(),
       m64::hash64(lazyOf({"a", "b", "c"})).word()},
      {"strict empty", m32::hash32(ByteString()).word(), m64::hash64(ByteString()).word()},
      {"Char a", m32::hash32(Char{U'a'}).word(), m64::hash64(Char{U'a'}).word()},
      {"String abc", m32::hash32(String(U"abc")).word(), m64::hash64(String(U"abc")).word()},
      {"2^63", m32::hash32(big("9223372036854775808")).word(),
       m64::hash64(big("9223372036854775808")).word()},
      {"2^64", m32::hash32(big("18446744073709551616")).word(),
       m64::hash64(big("18446744073709551616")).word()},
      {"-2^64", m32::hash32(big("-18446744073709551616")).word(), 0},
  };
  std::vector<Row> want = {
      {"nothing added", 0x5C8EFDB6u, 0xB04CE6229407C882ull},
      {"Int 1", 0x597162AAu, 0xE3033A0823B9205Aull},
      {"Int -1", 0xA310B839u, 0},
      {"unit", 0xA607F3C1u, 0xC9A26C90C2BD0F37ull},
      {"True", 0x412E440Eu, 0xE9BCE18FD8D2DB9Eull},
      {"False", 0x45B6C268u, 0xE3033A0823B9205Aull},
      {"Nothing", 0x19E5FA43u, 0xC7EF7981B4E056FAull},
      {"Just unit", 0x11FC27C8u, 0},
      {"Left unit", 0xF629DCCAu, 0},
      {"strict abc", 0x02683F73u, 0x864719D336231D83ull},
      {"lazy abc", 0xC130AC51u, 0xA001AF0815B6A128ull},
      {"lazy a b c", 0xC130AC51u, 0xA001AF0815B6A128ull},
      {"strict empty", 0xB337B7DEu, 0x5FB6787379D1D2ADull},
      {"Char a", 0x3D302F85u, 0x27D9A06B89BFF79Bull},
      {"String abc", 0xD58915C4u, 0xAC5EAF3B623A145Bull},
      {"2^63", 0x21A8D86Cu, 0xC9ED23A84DB99061ull},
      {"2^64", 0xFCF8CD6Eu, 0x29C0229B4C64BE72ull},
      {"-2^64", 0xD44F52B2u, 0},
  };
  ASSERT_EQ(rows.size(), want.size());
  for (std::size_t i = 0; i < rows.size(); ++i) {
    EXPECT_EQ(rows[i].d32, want[i].d32) << rows[i].what;
    EXPECT_EQ(rows[i].d64, want[i].d64) << rows[i].what;
  }
}

TEST(Murmur, StepsAndSeeds) {
  // One step with the word 1 from the default seed, running and finalised.
  EXPECT_EQ(m32::hash32AddWord32(1, m32::defaultSeed), m32::Hash32(0x0E213AFDu));
  EXPECT_EQ(m64::hash64AddWord64(1, m64::defaultSeed), m64::Hash64(0xAAFDF88733B45817ull));
  EXPECT_EQ(m32::hash32(Word32{1}), m32::Hash32(0x45B6C268u));
  EXPECT_EQ(m64::hash64(Word64{1}), m64::Hash64(0xE3033A0823B9205Aull));
  EXPECT_EQ(m64::hash64(Int{1}), m64::hash64(Word64{1}));
  // Int in 32 bits: low half, then high half.
  EXPECT_EQ(m32::hash32AddInt(-1, m32::defaultSeed),
            m32::hash32AddWord32(0xFFFFFFFFu, m32::hash32AddWord32(0xFFFFFFFFu, m32::defaultSeed)));
  EXPECT_EQ(m32::hash32WithSeed(m32::Hash32(0), Word32{0}), m32::Hash32(0));
  EXPECT_EQ(m64::hash64WithSeed(m64::Hash64(0), Word64{0}), m64::Hash64(0));
  // Kept as it is: the 64-bit step multiplies the running hash first and combines the scrambled
  // word by xor, the 32-bit step's shape; adding 0 is therefore h * m.
  EXPECT_EQ(m64::hash64AddWord64(0, m64::Hash64(3)), m64::Hash64(3 * 0xC6A4A7935BD1E995ull));
  Word64 k = 5 * 0xC6A4A7935BD1E995ull;
  k ^= k >> 47;
  k *= 0xC6A4A7935BD1E995ull;
  EXPECT_EQ(m64::hash64AddWord64(5, m64::Hash64(3)), m64::Hash64((3 * 0xC6A4A7935BD1E995ull) ^ k));
  // combine runs its steps in argument order.
  auto f = m64::hash64AddWord64(1), g = m64::hash64AddWord64(2);
  EXPECT_EQ(m64::combine(f, g, m64::defaultSeed), g(f(m64::defaultSeed)));
  EXPECT_NE(m64::combine(f, g, m64::defaultSeed), m64::combine(g, f, m64::defaultSeed));
  EXPECT_EQ(m32::hash32Add(true)(m32::defaultSeed), m32::hash32Add(true, m32::defaultSeed));
}

TEST(Murmur, ListsAndTuplesAddNoTags) {
  // Kept as it is: lists and tuples add no tag and no length, so these collide.
  using V = std::vector<Int>;
  EXPECT_EQ(m32::hash32(V{1, 2}), m32::hash32(std::pair{Int{1}, Int{2}}));
  EXPECT_EQ(m64::hash64(V{1, 2}), m64::hash64(std::tuple{Int{1}, Int{2}}));
  EXPECT_EQ(m32::hash32(V{7}), m32::hash32(Int{7}));
  EXPECT_EQ(m32::hash32(std::vector<V>{{1}, {2}}), m32::hash32(std::vector<V>{{1, 2}}));
  EXPECT_EQ(m64::hash64(std::vector<V>{{1}, {2}}), m64::hash64(V{1, 2}));
  EXPECT_EQ(m32::hash32(std::vector<V>{{}, {}}), m32::hash32(V{}));
  // A tuple's components in order: the same as mixing the first two in, then the pair of the rest.
  EXPECT_EQ(m32::hash32(std::tuple{true, Int{1}, Char{U'x'}, Unit{}}),
            m32::hash32WithSeed(m32::hash32Add(Int{1}, m32::hash32Add(true, m32::defaultSeed)),
                                std::pair{Char{U'x'}, Unit{}}));
  EXPECT_EQ(
      m64::hash64(std::tuple{true, Int{1}, Char{U'x'}}),
      m64::hash64WithSeed(m64::hash64Add(true, m64::defaultSeed), std::pair{Int{1}, Char{U'x'}}));
  // Any input range, read once; a String is a list of characters.
  platform::testing::CountingInput<Int> once(std::vector<Int>{1, 2, 3});
  EXPECT_EQ(m32::hash32(once), m32::hash32(V{1, 2, 3}));
  EXPECT_EQ(once.handedOut(), 3u);
  EXPECT_EQ(m64::hash64(std::views::iota(Int{1}, Int{4})), m64::hash64(std::list<Int>{1, 2, 3}));
  EXPECT_EQ(m32::hash32(String(U"ab")), m32::hash32(std::vector<Char>{U'a', U'b'}));
  // Bytes have no word of their own: a byte vector is not a list to hash.
  static_assert(!m32::IsHashable32<std::vector<platform::Word8>>);
  static_assert(!m64::IsHashable64<std::vector<platform::Word8>>);
  static_assert(!m64::IsHashable64<Word32> && !m32::IsHashable32<Word64>);
}

TEST(Murmur, IntegersAndBytes) {
  EXPECT_EQ(m32::hash32(Integer(5)), m32::hash32(Int{5}));
  EXPECT_EQ(m64::hash64(Integer(5)), m64::hash64(Int{5}));
  Integer least = big("-9223372036854775808");
  EXPECT_EQ(m32::hash32(least), m32::hash32(Int{INT64_MIN}));
  EXPECT_EQ(m64::hash64(least), m64::hash64(Int{INT64_MIN}));
  // Outside the Int range: the sign, then the digits least significant first.
  EXPECT_EQ(m64::hash64(big("-18446744073709551616")),
            m64::hash64(std::tuple{false, Word64{0}, Word64{1}}));
  EXPECT_EQ(m32::hash32(big("-9223372036854775809")),
            m32::hash32(std::tuple{false, Word32{1}, Word32{0x80000000u}}));
  // Strict and lazy byte strings differ by their tags; chunking does not matter.
  EXPECT_NE(m32::hash32(ByteString::fromString("ab")), m32::hash32(lazyOf({"ab"})));
  EXPECT_EQ(m64::hash64(lazyOf({"ab", "cd"})), m64::hash64(lazyOf({"a", "bcd"})));
  EXPECT_EQ(m32::hash32(platform::Either<Int, Unit>(platform::Right(Unit{}))),
            m32::hash32(std::pair{Word32{6}, Word32{7}}));
  EXPECT_EQ(m64::hash64(std::optional<Int>(Int{3})), m64::hash64(std::pair{Word64{4}, Int{3}}));
}

TEST(Murmur, DisplayOrderBounds) {
  using platform::show;
  EXPECT_EQ(show(m32::defaultSeed), U"Hash32 0xdeadbeef");
  EXPECT_EQ(show(m32::Hash32(0)), U"Hash32 0x0");
  EXPECT_EQ(show(m64::Hash64(0xB04CE6229407C882ull)), U"Hash64 0xb04ce6229407c882");
  EXPECT_EQ(show(std::optional<m32::Hash32>(m32::Hash32(0x1Fu))), U"Just Hash32 0x1f");
  EXPECT_EQ(show(std::optional<m64::Hash64>(m64::Hash64(1))), U"Just Hash64 0x1");
  EXPECT_EQ(show(std::vector<m32::Hash32>{m32::Hash32(1), m32::Hash32(2)}),
            U"[Hash32 0x1,Hash32 0x2]");
  EXPECT_GT(m32::Hash32(0x80000000u), m32::Hash32(0x7FFFFFFFu));
  EXPECT_GT(m64::Hash64(1ull << 63), m64::Hash64((1ull << 63) - 1));
  EXPECT_EQ(platform::maxBound<m32::Hash32>(), m32::Hash32(0xFFFFFFFFu));
  EXPECT_EQ(platform::minBound<m64::Hash64>(), m64::Hash64(0));
  EXPECT_EQ(m32::asWord32(m32::defaultSeed), 0xDEADBEEFu);
  EXPECT_EQ(m64::asWord64(m64::defaultSeed), 0xDEADBEEFull);
}
}  // namespace foundry
