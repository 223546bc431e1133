// Every fixed-width writer and its reader are exact inverses, across chunk boundaries too.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>

#include "Data/Binary/Get.hpp"
#include "Data/Binary/Put.hpp"
#include "decoder_fixture.hpp"

namespace foundry::roundtrip_test {

namespace g = data_binary_get;
namespace p = data_binary_put;
using platform::ByteString;
using platform::LazyByteString;

namespace {

// Writes each value, reads them back from the output fed in 3-byte chunks, and compares bits.
template <class T>
void roundTrip(p::Put (*put)(T), const g::Get<T>& get, std::initializer_list<T> values) {
  // Joins the writers into one Put, so the values lie back to back with nothing between them and
  // each read must stop exactly where the next value starts.
  std::vector<p::Put> puts;
  for (T v : values) puts.push_back(put(v));
  ByteString bytes = p::runPut(platform::mconcat(puts)).toStrict();
  EXPECT_EQ(bytes.size(), values.size() * sizeof(T));
  std::vector<ByteString> pieces;
  // Three divides none of the wider sizes 2, 4 and 8, so values straddle pieces: a second two-byte
  // value takes bytes 2 and 3, the end of one piece and the start of the next.
  for (std::size_t i = 0; i < bytes.size(); i += 3)
    pieces.push_back(bytes.drop(static_cast<platform::Int>(i)).take(3));
  auto all = fixture::runGet(platform::many(get), LazyByteString::fromChunks(pieces));
  // This check has to be fatal: the loop below indexes all by position in values, so a short
  // result would be read past its end.
  ASSERT_EQ(all.size(), values.size());
  std::size_t i = 0;
  for (T v : values) {
    // Bits are compared because == would reject a NaN that came back intact and accept 0.0 in
    // place of -0.0.
    EXPECT_EQ(std::memcmp(&all[i], &v, sizeof(T)), 0) << "value " << i;
    ++i;
  }
}

}  // namespace

TEST(RoundTrip, FixedWidthForms) {
  using L = std::numeric_limits<platform::Int64>;
  roundTrip<platform::Word8>(p::putWord8, g::getWord8(), {0, 1, 0x7F, 0xFF});
  roundTrip<platform::Int8>(p::putInt8, g::getInt8(), {0, -1, -128, 127});
  // 258 is 0x0102, so a writer and reader that disagreed on byte order would give back 0x0201, or
  // 513; 0 and 0xFFFF read the same in either order.
  roundTrip<platform::Word16>(p::putWord16be, g::getWord16be(), {0, 258, 0xFFFF});
  roundTrip<platform::Word16>(p::putWord16le, g::getWord16le(), {0, 258, 0xFFFF});
  roundTrip<platform::Word16>(p::putWord16host, g::getWord16host(), {0, 258, 0xFFFF});
  roundTrip<platform::Int16>(p::putInt16be, g::getInt16be(), {-2, 0x7FFF, -0x8000});
  roundTrip<platform::Int16>(p::putInt16le, g::getInt16le(), {-2, 0x7FFF, -0x8000});
  roundTrip<platform::Int16>(p::putInt16host, g::getInt16host(), {-2, 1});
  roundTrip<platform::Word32>(p::putWord32be, g::getWord32be(), {1, 0xDEADBEEF});
  roundTrip<platform::Word32>(p::putWord32le, g::getWord32le(), {1, 0xDEADBEEF});
  roundTrip<platform::Word32>(p::putWord32host, g::getWord32host(), {1, 0xDEADBEEF});
  roundTrip<platform::Int32>(p::putInt32be, g::getInt32be(), {-2, 1 << 30});
  roundTrip<platform::Int32>(p::putInt32le, g::getInt32le(), {-2, 1 << 30});
  roundTrip<platform::Int32>(p::putInt32host, g::getInt32host(), {-2, 1 << 30});
  roundTrip<platform::Word64>(p::putWord64be, g::getWord64be(), {1, 0x0102030405060708});
  roundTrip<platform::Word64>(p::putWord64le, g::getWord64le(), {1, 0x0102030405060708});
  roundTrip<platform::Word64>(p::putWord64host, g::getWord64host(), {1, 0x0102030405060708});
  // The minimum sets only the sign bit and the maximum sets every other bit, so a lost or
  // misplaced sign shows up.
  roundTrip<platform::Int64>(p::putInt64be, g::getInt64be(), {-2, L::min(), L::max()});
  roundTrip<platform::Int64>(p::putInt64le, g::getInt64le(), {-2, L::min(), L::max()});
  roundTrip<platform::Int64>(p::putInt64host, g::getInt64host(), {-2, L::min(), L::max()});
  roundTrip<platform::Word>(p::putWordhost, g::getWordhost(), {0, 42});
  roundTrip<platform::Int>(p::putInthost, g::getInthost(), {-1, 42});
}

TEST(RoundTrip, FloatsKeepTheirBits) {
  float fnan;
  // A quiet NaN with extra payload bits, copied in through memcpy to fix its exact pattern; a
  // codec that swapped in a default NaN would fail the bit comparison.
  std::uint32_t fbits = 0x7FC0BEEF;
  std::memcpy(&fnan, &fbits, 4);
  double dnan;
  std::uint64_t dbits = 0x7FF800000000BEEF;
  std::memcpy(&dnan, &dbits, 8);
  roundTrip<platform::Float>(p::putFloatbe, g::getFloatbe(),
                             {1.0f, -0.0f, fnan, std::numeric_limits<float>::infinity()});
  roundTrip<platform::Float>(p::putFloatle, g::getFloatle(), {1.0f, -0.0f, fnan});
  roundTrip<platform::Float>(p::putFloathost, g::getFloathost(), {1.0f, fnan});
  // 1e-310 lies below the smallest normal double, about 2.2e-308, so it is subnormal and would be
  // lost if flushed to zero.
  roundTrip<platform::Double>(p::putDoublebe, g::getDoublebe(), {1.0, -0.0, dnan, 1e-310});
  roundTrip<platform::Double>(p::putDoublele, g::getDoublele(), {1.0, -0.0, dnan});
  roundTrip<platform::Double>(p::putDoublehost, g::getDoublehost(), {1.0, dnan});
}

TEST(RoundTrip, ByteStringsAndUtf8) {
  ByteString big = fixture::zeros(9000, 3);
  // The four characters take 1, 2, 3 and 4 bytes in UTF-8, so ten bytes follow the 9000-byte
  // block.
  auto out = p::runPut(platform::then(
      p::putByteString(big), p::putStringUtf8(platform::String(U"a\u00e9\u20ac\U0001F600"))));
  auto back = g::runGet(g::thenG(g::getByteString(9000), g::getRemainingLazyByteString()), out);
  EXPECT_EQ(back.toStrict().toString(), "a\xc3\xa9\xe2\x82\xac\xf0\x9f\x98\x80");
  // Reads the same output again from its start; the ten text bytes left unread are not an error to
  // runGet.
  auto first = g::runGet(g::getByteString(9000), out);
  EXPECT_EQ(first, big);
}

}  // namespace foundry::roundtrip_test
