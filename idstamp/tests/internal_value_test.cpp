// The value, its order, the field record's order and display, and the byte, word and record
// conversions (Data.Idstamp.Internal), with the byte feeding of Data.Idstamp.Internal.Builder.
#include <gtest/gtest.h>

#include <memory>

#include "Data/Idstamp/Internal/detail/core.hpp"
#include "counting.hpp"

namespace foundry::internal_value_test {

namespace u = data_idstamp_internal;
namespace b = data_idstamp_internal_builder;
using platform::Int;
using platform::LazyByteString;
using platform::Word16;
using platform::Word32;
using platform::Word64;
using platform::Word8;
using u::UnpackedUUID;
using u::UUID;

namespace {

constexpr Word64 kMax = ~Word64{0};
// The value whose bytes are 00 01 02 ... 0F.
constexpr UUID kCounting(0x0001020304050607ULL, 0x08090a0b0c0d0e0fULL);

TEST(UUID, WordsRoundTrip) {
  // The pairs include a word of all ones and one with only the top bit set, with different halves,
  // so swapped or sign-changed words would be noticed.
  for (auto [h, l] : {std::pair<Word64, Word64>{0, 0}, {1, 2}, {kMax, 0}, {1ULL << 63, kMax}}) {
    EXPECT_EQ(u::toWords64(u::fromWords64(h, l)), std::make_pair(h, l));
  }
  EXPECT_EQ(u::fromWords64(0, 0), u::nil);
}

TEST(UUID, OrdersHighWordFirstAndUnsigned) {
  struct Row {
    // Each row must be strictly ordered; the loop checks it in both directions and against the
    // byte lists.
    UUID less, greater;
  };
  const Row rows[] = {
      {UUID(0, kMax), UUID(1, 0)},                                // high word decides
      {UUID(0x7fffffffffffffffULL, 5), UUID(1ULL << 63, 5)},      // unsigned high words
      {UUID(5, 0x7fffffffffffffffULL), UUID(5, 1ULL << 63)},      // unsigned low words
      {u::nil, UUID(0, 1)},
      {UUID(kMax, kMax - 1), UUID(kMax, kMax)},
  };
  for (const auto& r : rows) {
    SCOPED_TRACE(testing::Message() << std::hex << r.less.high() << " " << r.less.low());
    EXPECT_EQ(u::compare(r.less, r.greater), platform::Ordering::LT);
    EXPECT_EQ(u::compare(r.greater, r.less), platform::Ordering::GT);
    EXPECT_TRUE(r.less < r.greater && r.less <= r.greater && r.greater > r.less);
    EXPECT_FALSE(r.less >= r.greater || r.less == r.greater);
    // The order of the values is the order of their byte forms.
    EXPECT_LT(u::toList(r.less), u::toList(r.greater));
  }
  // A separately built equal value, so equality and the non-strict comparisons must go by content.
  UUID a(3, 4);
  EXPECT_EQ(u::compare(a, UUID(3, 4)), platform::Ordering::EQ);
  EXPECT_TRUE(a <= UUID(3, 4) && a >= UUID(3, 4) && !(a < UUID(3, 4)) && !(a > UUID(3, 4)));
}

TEST(UUID, IsFullyEvaluatedAsBuilt) {
  // The check is that UUID has this evaluation hook and that calling it returns; there is no
  // result to compare.
  control_fullforce::NFData<UUID>::rnf(kCounting);
  SUCCEED();
}

TEST(Bytes, ListAndLazyFormsHoldTheBytesInOrder) {
  std::vector<Word8> want(16);
  for (int i = 0; i < 16; ++i) want[i] = static_cast<Word8>(i);
  EXPECT_EQ(u::toList(kCounting), want);
  EXPECT_EQ(u::toList(u::nil), std::vector<Word8>(16, 0));
  auto chunks = u::toByteString(kCounting).toChunks();
  // Fatal, because the next line indexes the first chunk.
  ASSERT_EQ(chunks.size(), 1u);
  EXPECT_EQ(chunks[0].unpack(), want);
  EXPECT_EQ(u::toByteString(u::nil).toChunks().at(0).unpack(), std::vector<Word8>(16, 0));
}

TEST(Bytes, FromByteStringTakesExactlySixteenInAnyChunking) {
  // The first vector starts with one empty chunk because the loop appends to one[0]; the other two
  // start with no chunks.
  std::vector<std::vector<Word8>> one{{}}, sixteen, withEmpties;
  for (int i = 0; i < 16; ++i) {
    one[0].push_back(static_cast<Word8>(i));
    sixteen.push_back({static_cast<Word8>(i)});
  }
  // The chunk sizes are 3, 0, 10, 0 and 3, sixteen in all. An empty chunk must neither count as
  // data nor be taken for the end of the input.
  withEmpties = {{0, 1, 2}, {}, {3, 4, 5, 6, 7, 8, 9, 10, 11, 12}, {}, {13, 14, 15}};
  for (const auto& chunks : {one, sixteen, withEmpties}) {
    std::vector<platform::ByteString> cs;
    for (const auto& c : chunks) cs.push_back(platform::ByteString::pack(c));
    EXPECT_EQ(u::fromByteString(LazyByteString::fromChunks(cs)), kCounting);
  }
  // An empty input gives no value; it is not read as nil.
  EXPECT_EQ(u::fromByteString({}), std::nullopt);
  // 15 and 17 bytes are the nearest wrong lengths, so neither padding nor cutting off is accepted.
  EXPECT_EQ(u::fromByteString(LazyByteString::fromStrict(platform::ByteString::pack(
                std::vector<Word8>(15, 1)))),
            std::nullopt);
  EXPECT_EQ(u::fromByteString(LazyByteString::fromStrict(platform::ByteString::pack(
                std::vector<Word8>(17, 1)))),
            std::nullopt);
  // Version and variant bits are taken as they come.
  EXPECT_EQ(u::fromByteString(u::toByteString(UUID(kMax, 0))), UUID(kMax, 0));
}

// An over-long input is rejected at its 17th byte: the chunk after it is never produced.
TEST(Bytes, FromByteStringLooksAtNoByteAfterTheSeventeenth) {
  auto runs = std::make_shared<int>(0);
  // 10 + 7 puts the 17th byte at the end of the second chunk. The third chunk, index 2, throws if
  // it is produced.
  auto s = platform::testing::producedChunks(
      {std::vector<Word8>(10, 0), std::vector<Word8>(7, 0), {1}}, runs, 2);
  EXPECT_EQ(u::fromByteString(s), std::nullopt);
  // 10 + 6 is exactly sixteen, so the reader has to look at the third chunk to learn whether the
  // input ends. The index 3 lies past the last chunk, so no producer throws.
  auto exact = platform::testing::producedChunks(
      {std::vector<Word8>(10, 0), std::vector<Word8>(6, 0), {1}}, runs, 3);
  EXPECT_EQ(u::fromByteString(exact), std::nullopt);  // the 17th byte is in chunk 2
}

TEST(Words, SplitAndJoinTheTwoHalves) {
  EXPECT_EQ(u::toWords(kCounting),
            std::make_tuple(Word32{0x00010203}, Word32{0x04050607}, Word32{0x08090a0b},
                            Word32{0x0c0d0e0f}));
  // The last value sets the top bit of the first and the fourth 32-bit word, the two ends of the
  // split.
  for (UUID x : {kCounting, UUID(kMax, kMax), UUID(1ULL << 63, 1ULL << 31)}) {
    auto [w0, w1, w2, w3] = u::toWords(x);
    EXPECT_EQ(u::fromWords(w0, w1, w2, w3), x);
  }
  // No sign extension of a word with its top bit set into the other half.
  EXPECT_EQ(u::fromWords(0, 0x80000000u, 0, 0x80000000u), UUID(0x80000000u, 0x80000000u));
}

TEST(Record, UnpackGivesTheBytesFieldByField) {
  UnpackedUUID r = u::unpack(kCounting);
  EXPECT_EQ(r, (UnpackedUUID{0x00010203, 0x0405, 0x0607, 0x08, 0x09, 0x0a, 0x0b, 0x0c, 0x0d,
                             0x0e, 0x0f}));
  // Both directions are checked: value to record and back here, then record to value and back
  // below.
  for (UUID x : {kCounting, u::nil, UUID(kMax, kMax), UUID(1ULL << 63, 1)})
    EXPECT_EQ(u::pack(u::unpack(x)), x);
  EXPECT_EQ(u::unpack(u::pack(r)), r);
}

TEST(Record, OrdersFieldByFieldAsTheValues) {
  // Every later field of low is larger than in high, so only a comparison that stops at the first
  // difference puts low first.
  UnpackedUUID low{0, 0xffff, 0xffff, 0xff, 0xff, 0xff, 0xff, 0xff, 0xff, 0xff, 0xff};
  UnpackedUUID high{1, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0};
  EXPECT_EQ(u::compare(low, high), platform::Ordering::LT);
  UnpackedUUID a{7, 7, 7, 7, 7, 7, 7, 7, 7, 7, 1};
  UnpackedUUID b2 = a;
  // Only the last field differs, so the comparison must go through all the fields to find the
  // order.
  b2.node_5 = 2;
  EXPECT_TRUE(a < b2);
  EXPECT_EQ(u::compare(a, a), platform::Ordering::EQ);
  // Packing must preserve the order; the three pairs cover a difference in the first field, and
  // one in the last field taken both ways round.
  for (auto [x, y] : {std::pair{low, high}, std::pair{a, b2}, std::pair{b2, a}})
    EXPECT_EQ(u::compare(x, y), u::compare(u::pack(x), u::pack(y)));
}

TEST(Null, HoldsForNilAlone) {
  EXPECT_TRUE(u::null(u::nil));
  // Tries each of the 128 single-bit values. Bits from 64 up go into the high word with 64
  // subtracted, since shifting a 64-bit word by 64 or more is undefined.
  for (int bit = 0; bit < 128; ++bit) {
    UUID x = bit < 64 ? UUID(0, Word64{1} << bit) : UUID(Word64{1} << (bit - 64), 0);
    EXPECT_FALSE(u::null(x)) << bit;
  }
}

// A consumer that records what it is fed.
template <std::size_t N>
auto recorder() {
  // Returns its bytes unchanged, so the result of the last feed is the array itself and can be
  // compared directly.
  return b::consumer<N>([](std::array<Word8, N> x) { return x; });
}

TEST(ByteSource, FeedsMostSignificantFirst) {
  EXPECT_EQ(b::feed(recorder<2>(), Word16{0x0102}), (std::array<Word8, 2>{1, 2}));
  // An Int supplies just its low 32 bits as four bytes, so -1 gives four 0xff bytes and 2^32 + 5
  // on the next line gives 0, 0, 0, 5.
  EXPECT_EQ(b::feed(recorder<4>(), Int{-1}), (std::array<Word8, 4>{0xff, 0xff, 0xff, 0xff}));
  EXPECT_EQ(b::feed(recorder<4>(), Int{(Int{1} << 32) + 5}), (std::array<Word8, 4>{0, 0, 0, 5}));
  EXPECT_EQ(b::feed(recorder<3>(), u::ThreeByte{0x123456}), (std::array<Word8, 3>{0x12, 0x34, 0x56}));
  // The top byte 0x7f lies outside the three bytes and is dropped.
  EXPECT_EQ(b::feed(recorder<3>(), u::ThreeByte{0x7f123456}),
            (std::array<Word8, 3>{0x12, 0x34, 0x56}));
  EXPECT_EQ(b::feed(recorder<1>(), Word8{9}), (std::array<Word8, 1>{9}));
  // Feeding fewer bytes than are still wanted returns a consumer for the rest: four of five arrive
  // first, and the single byte then completes the array.
  EXPECT_EQ(b::feed(b::feed(recorder<5>(), Word32{0x01020304}), Word8{5}),
            (std::array<Word8, 5>{1, 2, 3, 4, 5}));
}

TEST(ByteSource, TwoWord64sMakeSixteenBytes) {
  // The high word is fed first; the two feeds of eight bytes fill the sixteen exactly.
  auto bytes = b::feed(b::feed(recorder<16>(), Word64{0x0001020304050607ULL}),
                       Word64{0x08090a0b0c0d0e0fULL});
  // The array is copied into a vector because toList returns one; the match ties the feeding order
  // to the byte order of the value.
  EXPECT_EQ(std::vector<Word8>(bytes.begin(), bytes.end()), u::toList(kCounting));
}

}  // namespace

}  // namespace foundry::internal_value_test
