/*
 * Checks the bytes that builders produce and, where it matters, how those bytes are split into
 * chunks. Content tests flatten a builder's lazy output into one strict string and compare its hex
 * text, so chunk boundaries cannot affect them. The two tests about buffering look at the chunk
 * list instead, since a flattened result would hide when a buffer was closed or a string was
 * shared. The tests keep no common state and can run in any order.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Data/Binary/Builder.hpp"
#include "Data/Binary/Put.hpp"
#include "decoder_fixture.hpp"

namespace foundry::builder_test {

namespace bb = data_binary_builder;
using fixture::hex;
using platform::Builder;
using platform::ByteString;

namespace {

std::string bytesOf(const Builder& b) { return hex(platform::toLazyByteString(b).toStrict()); }

}  // namespace

TEST(BuilderSingleton, AndAppend) {
  EXPECT_EQ(bytesOf(bb::singleton(0xFF)), "FF");
  EXPECT_EQ(bytesOf(bb::append(bb::singleton(1), bb::singleton(2))), "01 02");
  // Empty has to be neutral on both sides, hence the same check with the operands swapped.
  EXPECT_EQ(bytesOf(bb::append(bb::empty(), bb::singleton(3))), "03");
  EXPECT_EQ(bytesOf(bb::append(bb::singleton(3), bb::empty())), "03");
  EXPECT_TRUE(platform::toLazyByteString(bb::empty()).null());
}

TEST(BuilderFixedWidth, WritesTheSameBytesAsTheEncoder) {
  namespace dbp = data_binary_put;
  // One row pairs a builder and a Put made from the same argument with the single text both must
  // give, so the two agree by way of that literal. The host rows expect the low byte first and
  // eight bytes for putWordhost and putInthost, so they hold only on a little-endian 64-bit
  // platform.
  struct Case {
    const char* name;
    Builder builder;
    dbp::Put put;
    const char* bytes;
  };
  const Case cases[] = {
      {"putWord16be", bb::putWord16be(258), dbp::putWord16be(258), "01 02"},
      {"putWord16le", bb::putWord16le(258), dbp::putWord16le(258), "02 01"},
      {"putWord16host", bb::putWord16host(258), dbp::putWord16host(258), "02 01"},
      {"putWord32be", bb::putWord32be(1), dbp::putWord32be(1), "00 00 00 01"},
      {"putWord32le", bb::putWord32le(1), dbp::putWord32le(1), "01 00 00 00"},
      {"putWord32host", bb::putWord32host(1), dbp::putWord32host(1), "01 00 00 00"},
      {"putWord64be", bb::putWord64be(1), dbp::putWord64be(1), "00 00 00 00 00 00 00 01"},
      {"putWord64le", bb::putWord64le(1), dbp::putWord64le(1), "01 00 00 00 00 00 00 00"},
      {"putWord64host", bb::putWord64host(1), dbp::putWord64host(1), "01 00 00 00 00 00 00 00"},
      {"putInt16be", bb::putInt16be(-2), dbp::putInt16be(-2), "FF FE"},
      {"putInt16le", bb::putInt16le(-2), dbp::putInt16le(-2), "FE FF"},
      {"putInt16host", bb::putInt16host(-2), dbp::putInt16host(-2), "FE FF"},
      {"putInt32be", bb::putInt32be(-3), dbp::putInt32be(-3), "FF FF FF FD"},
      {"putInt32le", bb::putInt32le(-3), dbp::putInt32le(-3), "FD FF FF FF"},
      {"putInt32host", bb::putInt32host(-3), dbp::putInt32host(-3), "FD FF FF FF"},
      {"putInt64be", bb::putInt64be(-4), dbp::putInt64be(-4), "FF FF FF FF FF FF FF FC"},
      {"putInt64le", bb::putInt64le(-4), dbp::putInt64le(-4), "FC FF FF FF FF FF FF FF"},
      {"putInt64host", bb::putInt64host(-4), dbp::putInt64host(-4), "FC FF FF FF FF FF FF FF"},
      {"putWordhost", bb::putWordhost(0x0102), dbp::putWordhost(0x0102), "02 01 00 00 00 00 00 00"},
      {"putInthost", bb::putInthost(-1), dbp::putInthost(-1), "FF FF FF FF FF FF FF FF"},
      {"putCharUtf8", bb::putCharUtf8(0x20AC), dbp::putCharUtf8(0x20AC), "E2 82 AC"},
      {"putStringUtf8", bb::putStringUtf8(U"a\u00E9"), dbp::putStringUtf8(U"a\u00E9"), "61 C3 A9"},
  };
  for (const Case& c : cases) {
    // The expectations below are shared by all rows; the trace tells which row failed.
    SCOPED_TRACE(c.name);
    EXPECT_EQ(bytesOf(c.builder), c.bytes);
    EXPECT_EQ(hex(dbp::runPut(c.put).toStrict()), c.bytes);
  }
}

// With buffers of 4 bytes, the single byte leaves 3 free, too few for the 4-byte word. The chunk
// is closed at "01" and the word goes whole into the next one, which it fills, so the last 2 bytes
// need a third. A fixed-width value is never split here.
TEST(BuilderFixedWidth, AsksForItsWidthWhenTheBufferIsShort) {
  Builder b = bb::append(bb::append(bb::singleton(1), bb::putWord32le(0x05040302)),
                         bb::putWord16be(0x0607));
  std::vector<std::string> cs;
  for (const ByteString& c : platform::toLazyByteString(b, {4, 4}).toChunks()) cs.push_back(hex(c));
  EXPECT_EQ(cs, (std::vector<std::string>{"01", "02 03 04 05", "06 07"}));
}

TEST(BuilderFromByteString, CopiesUpToTheThresholdAndInsertsBeyond) {
  ByteString copied = fixture::zeros(8160), inserted = fixture::zeros(8161);
  // The 16384-byte buffer has room for 1 + 8160 bytes, so a copied string must end up in one chunk
  // with the byte before it.
  auto small = platform::toLazyByteString(bb::append(bb::singleton(0), bb::fromByteString(copied)),
                                          {16384, 16384})
                   .toChunks();
  ASSERT_EQ(small.size(), 1u);
  EXPECT_FALSE(small[0].sameStorage(copied));
  auto big = platform::toLazyByteString(bb::append(bb::singleton(0), bb::fromByteString(inserted)))
                 .toChunks();
  ASSERT_EQ(big.size(), 2u);
  EXPECT_EQ(hex(big[0]), "00");
  // One byte past the threshold, the string becomes a chunk of its own that shares the caller's
  // storage.
  EXPECT_TRUE(big[1].sameStorage(inserted));
}

TEST(BuilderFromLazyAndShort, WriteTheirBytes) {
  auto lbs = platform::LazyByteString::fromChunks({fixture::bytes({1, 2}), fixture::bytes({3})});
  EXPECT_EQ(bytesOf(bb::fromLazyByteString(lbs)), "01 02 03");
  EXPECT_EQ(bytesOf(bb::fromShortByteString(platform::ShortByteString::pack({4, 5}))), "04 05");
}

}  // namespace foundry::builder_test
