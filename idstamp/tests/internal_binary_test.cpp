// The binary wire form of UUID.
#include <gtest/gtest.h>

#include "Data/Binary/Get.hpp"
#include "Data/Binary/Put.hpp"
#include "Data/Idstamp.hpp"
#include "Data/Idstamp/Internal.hpp"

namespace foundry::internal_binary_test {

namespace u = data_idstamp_internal;
namespace dbc = data_binary_class;
namespace dbg = data_binary_get;
using platform::ByteString;
using platform::LazyByteString;
using platform::Word64;
using platform::Word8;
using u::UUID;

namespace {

// Byte i of its encoding has the value i, so a misplaced byte shows where it came from.
constexpr UUID kCounting(0x0001020304050607ULL, 0x08090a0b0c0d0e0fULL);

// Flattens the output first, so the comparison does not depend on how it was cut into chunks.
std::vector<Word8> encoded(const UUID& x) {
  return data_binary_put::runPut(dbc::put(x)).toStrict().unpack();
}

std::vector<Word8> counting(int n) {
  std::vector<Word8> v(n);
  for (int i = 0; i < n; ++i) v[i] = static_cast<Word8>(i);
  return v;
}

// Decodes the chunks, then the end of input.
dbg::Decoder<UUID> decodeChunks(const std::vector<std::vector<Word8>>& chunks) {
  // Chunks are pushed whatever state the decoder is in, even after it has finished. The closing
  // end of input is what turns a decoder still waiting for bytes into a failure.
  auto d = dbg::runGetIncremental(dbc::get<UUID>());
  for (const auto& c : chunks) d = dbg::pushChunk(d, ByteString::pack(c));
  return dbg::pushEndOfInput(d);
}

TEST(BinaryUUID, WritesBothWordsBigEndian) {
  EXPECT_EQ(encoded(UUID(1, 2)),
            (std::vector<Word8>{0, 0, 0, 0, 0, 0, 0, 1, 0, 0, 0, 0, 0, 0, 0, 2}));
  // Marks both ends of a word: 2^56 + 2 must put 1 in the first byte and 2 in the last, and 2^63
  // must give a leading 0x80.
  EXPECT_EQ(encoded(UUID((Word64{1} << 56) + 2, Word64{1} << 63)),
            (std::vector<Word8>{1, 0, 0, 0, 0, 0, 0, 2, 0x80, 0, 0, 0, 0, 0, 0, 0}));
  EXPECT_EQ(encoded(kCounting), counting(16));
  EXPECT_EQ(encoded(kCounting), u::toList(kCounting));
}

TEST(BinaryUUID, DecodesAcrossAnyChunking) {
  std::vector<Word8> all = counting(16);
  std::vector<std::vector<Word8>> ones;
  for (Word8 b : all) ones.push_back({b});
  // The cuts fall after every byte, inside the high word (after 3), between the words (after 8)
  // and inside the low word (after 10). The empty chunk must not be taken for the end of input.
  const std::vector<std::vector<Word8>> chunkings[] = {
      {all},
      ones,
      {{0, 1, 2}, {}, {3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15}},
      {{0, 1, 2, 3, 4, 5, 6, 7}, {8, 9, 10, 11, 12, 13, 14, 15}},
      {{0, 1, 2, 3, 4, 5, 6, 7, 8, 9}, {10, 11, 12, 13, 14, 15}},
  };
  for (const auto& c : chunkings) {
    auto d = decodeChunks(c);
    ASSERT_TRUE(d.isDone());
    EXPECT_EQ(d.done().value, kCounting);
    EXPECT_TRUE(d.done().input.empty());
    // The offset counts bytes consumed over all chunks, not within the last one.
    EXPECT_EQ(d.done().offset, 16);
  }
  // The top bits stay unsigned.
  auto d = decodeChunks({encoded(UUID(~Word64{0}, Word64{1} << 63))});
  ASSERT_TRUE(d.isDone());
  EXPECT_EQ(d.done().value, UUID(~Word64{0}, Word64{1} << 63));
}

TEST(BinaryUUID, LeavesTheBytesAfterTheValueCurrent) {
  auto d = decodeChunks({counting(20)});
  ASSERT_TRUE(d.isDone());
  EXPECT_EQ(d.done().input.unpack(), (std::vector<Word8>{16, 17, 18, 19}));
  // The completing chunk's bytes after the value stay at the front of the input.
  auto e = dbg::pushChunk(dbg::runGetIncremental(dbc::get<UUID>()), ByteString::pack({0, 1, 2}));
  // The 3 bytes held and the first 13 of this chunk make 16, leaving 99 and 98. The decoder must
  // be done here without being told of the end of input.
  e = dbg::pushChunk(e, ByteString::pack({3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 99, 98}));
  ASSERT_TRUE(e.isDone());
  EXPECT_EQ(e.done().input.unpack(), (std::vector<Word8>{99, 98}));
}

TEST(BinaryUUID, ShortInputLeavesOnlyTheLastWordsBytes) {
  auto d = decodeChunks({counting(15)});
  ASSERT_TRUE(d.isFail());
  EXPECT_EQ(d.fail().message, U"not enough bytes");
  // The two words are read one after the other: of 15 bytes the high word takes 0 to 7, and the 7
  // too few for the low word are handed back.
  EXPECT_EQ(d.fail().input.unpack(), (std::vector<Word8>{8, 9, 10, 11, 12, 13, 14}));
  auto e = decodeChunks({{0, 1, 2}, {3, 4}});
  ASSERT_TRUE(e.isFail());
  // Five bytes do not fill even the high word, so nothing is consumed and both chunks come back
  // joined.
  EXPECT_EQ(e.fail().input.unpack(), (std::vector<Word8>{0, 1, 2, 3, 4}));
  auto f = decodeChunks({});
  ASSERT_TRUE(f.isFail());
  EXPECT_TRUE(f.fail().input.empty());
}

TEST(BinaryUUID, ListsCarryTheirCount) {
  auto bytes = [](const std::vector<UUID>& xs) {
    return data_binary_put::runPut(dbc::putList(xs)).toStrict().unpack();
  };
  // An empty list is still its 8-byte count, here zero.
  EXPECT_EQ(bytes({}), std::vector<Word8>(8, 0));
  std::vector<Word8> two = bytes({kCounting, UUID(1, 2)});
  // 8 bytes of count and 2 times 16 of values.
  ASSERT_EQ(two.size(), 40u);
  EXPECT_EQ(std::vector<Word8>(two.begin(), two.begin() + 8),
            (std::vector<Word8>{0, 0, 0, 0, 0, 0, 0, 2}));
  EXPECT_EQ(std::vector<Word8>(two.begin() + 8, two.begin() + 24), counting(16));
  std::vector<UUID> xs{kCounting, UUID(1, 2), u::nil};
  auto lazy = data_binary_put::runPut(dbc::put(xs));
  EXPECT_EQ(dbg::runGet(dbc::get<std::vector<UUID>>(), lazy), xs);
}

TEST(BinaryUUID, NeverSplitsAValueBetweenBuffers) {
  platform::Builder b = platform::appendBuilders(
      platform::byteStringCopy(ByteString::pack(std::vector<Word8>(10, 0xaa))),
      data_binary_put::execPut(dbc::put(kCounting)));
  // After the 10 filler bytes a 20-byte buffer has 10 left, too few for 16, so the value must move
  // whole to the next one. Split, the chunks would be 20 and 6 bytes long.
  auto chunks = platform::toLazyByteString(b, {20, 20}).toChunks();
  ASSERT_EQ(chunks.size(), 2u);
  EXPECT_EQ(chunks[0].size(), 10u);
  EXPECT_EQ(chunks[1].unpack(), counting(16));
}

}  // namespace

}  // namespace foundry::internal_binary_test
