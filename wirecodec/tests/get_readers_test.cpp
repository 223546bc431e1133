// The fixed-width readers of the public decoder, and its interfaces through the front doors.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <vector>

#include "Data/Binary/FloatCast.hpp"
#include "Data/Binary/Get.hpp"
#include "Data/Binary/Put.hpp"
#include "decoder_fixture.hpp"

namespace foundry::get_readers_test {

namespace g = data_binary_get;
using fixture::bytes;
using fixture::feed;
using fixture::hex;
using platform::ByteString;
using platform::LazyByteString;
using platform::Int;
using platform::Word8;

namespace {

// Wraps strict pieces as the lazy input that `runGet` takes.
LazyByteString lazy(std::vector<ByteString> chunks) { return LazyByteString::fromChunks(chunks); }

}  // namespace

// ---- Fixed-width readers ----

TEST(FixedWidthReaders, ByteOrdersAndSigns) {
  // Generic in the reader, so each result keeps its own type and signedness in the comparisons
  // below.
  auto run = [](const auto& r, std::initializer_list<int> b) {
    return g::runGet(r, lazy({bytes(b)}));
  };
  EXPECT_EQ(run(g::getWord16be(), {1, 2}), 0x0102);
  EXPECT_EQ(run(g::getWord16le(), {1, 2}), 0x0201);
  // The host-order expectations in this test are the little-endian ones, so they hold only on a
  // little-endian machine.
  EXPECT_EQ(run(g::getWord16host(), {1, 2}), 0x0201);
  // The same two bytes are read signed and then unsigned: 0xFFFE is 65534, and 65534 - 65536 = -2.
  EXPECT_EQ(run(g::getInt16be(), {0xFF, 0xFE}), -2);
  EXPECT_EQ(run(g::getWord16be(), {0xFF, 0xFE}), 65534);
  EXPECT_EQ(run(g::getInt8(), {0xFF}), -1);
  EXPECT_EQ(run(g::getInt8(), {0x80}), -128);
  EXPECT_EQ(run(g::getWord32be(), {0, 0, 0, 1}), 1u);
  EXPECT_EQ(run(g::getWord32le(), {1, 0, 0, 0}), 1u);
  // The lowest byte comes first, so these bytes form 0xFFFFFFFE, which is -2 in 32 bits.
  EXPECT_EQ(run(g::getInt32le(), {0xFE, 0xFF, 0xFF, 0xFF}), -2);
  EXPECT_EQ(run(g::getWord64be(), {1, 2, 3, 4, 5, 6, 7, 8}), 0x0102030405060708u);
  EXPECT_EQ(run(g::getWord64le(), {1, 2, 3, 4, 5, 6, 7, 8}), 0x0807060504030201u);
  EXPECT_EQ(run(g::getInt64be(), {0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFE}), -2);
  EXPECT_EQ(run(g::getWordhost(), {1, 0, 0, 0, 0, 0, 0, 0}), 1u);
  EXPECT_EQ(run(g::getInthost(), {0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF}), -1);
  // 0x3F800000 has sign 0, biased exponent 127 and an empty fraction, which is 1.0; the doubles
  // below use biased exponent 1023 in the same way.
  EXPECT_EQ(run(g::getFloatbe(), {0x3F, 0x80, 0, 0}), 1.0f);
  EXPECT_EQ(run(g::getDoublele(), {0, 0, 0, 0, 0, 0, 0xF0, 0x3F}), 1.0);
  EXPECT_EQ(run(g::getDoublehost(), {0, 0, 0, 0, 0, 0, 0xF0, 0x3F}), 1.0);
}

// An exponent of all ones with a nonzero fraction is a NaN, here with payload 0x2A. A NaN compares
// unequal even to itself, so the bits are copied out and compared as an integer.
TEST(FixedWidthReaders, NanPayloadSurvives) {
  double x = g::runGet(g::getDoublebe(), lazy({bytes({0x7F, 0xF0, 0, 0, 0, 0, 0, 0x2A})}));
  EXPECT_TRUE(std::isnan(x));
  platform::Word64 bits;
  std::memcpy(&bits, &x, 8);
  EXPECT_EQ(bits, 0x7FF000000000002Au);
}

TEST(FixedWidthReaders, SignallingNaNFloatsKeepEveryBit) {
  // Signalling NaNs (quiet bit clear) would come back quiet through a conversion to double; read
  // and written in each byte order they keep their bits, in one chunk and split.
  namespace dbp = data_binary_put;
  // All three have the exponent full and bit 22, the quiet bit, clear. They differ in the sign and
  // in which payload bits are set.
  for (platform::Word32 w : {0x7FA00001u, 0xFF800001u, 0x7F8000FFu}) {
    SCOPED_TRACE(w);
    float f = data_binary_floatcast::wordToFloat(w);
    ASSERT_TRUE(std::isnan(f));
    struct Order {
      dbp::Put put;
      const g::Get<platform::Float>* get;
      bool bigEndian;
    };
    // Host order is listed as not big-endian, so this table too expects a little-endian machine.
    const Order orders[] = {{dbp::putFloatbe(f), &g::getFloatbe(), true},
                            {dbp::putFloatle(f), &g::getFloatle(), false},
                            {dbp::putFloathost(f), &g::getFloathost(), false}};
    for (const auto& [put, get, bigEndian] : orders) {
      ByteString written = dbp::runPut(put).toStrict();
      ASSERT_EQ(written.size(), 4u);
      // The bytes are widened before shifting, since a byte of 0x80 or more shifted left by 24
      // would not fit in an `int`. For the little-endian orders the result is swapped back: 01 00
      // A0 7F gives 0x0100A07F, then 0x7FA00001.
      platform::Word32 be = static_cast<platform::Word32>(written[0]) << 24 |
                            static_cast<platform::Word32>(written[1]) << 16 |
                            static_cast<platform::Word32>(written[2]) << 8 | written[3];
      EXPECT_EQ(bigEndian ? be : __builtin_bswap32(be), w) << hex(written);
      // Size 4 feeds one whole chunk; size 1 feeds four chunks of one byte, so the reader has to
      // gather its input.
      for (Int size : {Int{4}, Int{1}}) {
        std::vector<ByteString> pieces;
        for (Int i = 0; i < 4; i += size) pieces.push_back(written.drop(i).take(size));
        auto d = feed(g::runGetIncremental(*get), pieces, false);
        ASSERT_TRUE(d.isDone());
        EXPECT_EQ(data_binary_floatcast::floatToWord(d.done().value), w);
      }
    }
  }
}

// Chunks of 1, 2 and 1 bytes must join to the same word as one chunk of 4.
TEST(FixedWidthReaders, SplitInputGivesTheSameValue) {
  auto whole = feed(g::runGetIncremental(g::getWord32be()), {bytes({1, 2, 3, 4})}, false);
  auto split =
      feed(g::runGetIncremental(g::getWord32be()), {bytes({1}), bytes({2, 3}), bytes({4})}, false);
  EXPECT_EQ(whole.done().value, split.done().value);
  EXPECT_TRUE(whole.done().input.empty());
  // Seven bytes are one short of a 64-bit word, and only the end of input turns the wait into a
  // failure.
  auto seven = feed(g::runGetIncremental(g::getWord64be()), {fixture::zeros(7)}, true);
  ASSERT_TRUE(seven.isFail());
  EXPECT_EQ(seven.fail().message, U"not enough bytes");
}

// The first byte read is the high one: 1 * 256 + 2 = 258.
TEST(GetInterfaces, MonadAndAlternativeThroughTheFrontDoors) {
  auto two = platform::bind(g::getWord8(), [](Word8 a) {
    return platform::fmap([a](Word8 b) { return a * 256 + b; }, g::getWord8());
  });
  EXPECT_EQ(g::runGet(two, lazy({bytes({1, 2})})), 258);
  // The left side fails without reading, so the right side gives 5 even on empty input.
  auto either = platform::alt(platform::fail<g::GetK, int>(U"no"), platform::pure<g::GetK>(5));
  EXPECT_EQ(g::runGet(either, LazyByteString()), 5);
  auto both =
      platform::liftA2([](Word8 a, Word8 b) { return a + b; }, g::getWord8(), g::getWord8());
  EXPECT_EQ(g::runGet(both, lazy({bytes({1, 2})})), 3);
  auto m = platform::many(g::getWord8());
  EXPECT_EQ(g::runGet(m, lazy({bytes({1, 2, 3})})).size(), 3u);
  // Both bytes are read in order, but only the first one's value, 7, is kept.
  EXPECT_EQ(g::runGet(platform::thenLeft(g::getWord8(), g::getWord8()), lazy({bytes({7, 8})})), 7);
}

}  // namespace foundry::get_readers_test
