// Digests of fuzz bytes, of both widths. The first byte chooses how the rest is cut into the
// chunks of a lazy byte string. Checks: the lazy digest does not depend on the chunking and is
// the digest of its tag and bytes as a list of words; the strict digest is its tag and bytes as
// a list of words; the integer whose magnitude is the bytes (negative when the first byte is odd)
// hashes as its `Int` when it fits one and otherwise as its sign and its digits found by repeated
// division by 2^32 or 2^64.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <span>
#include <tuple>
#include <vector>

#include <platform/bytes/bytestring.hpp>
#include <platform/numeric/integer.hpp>

#include "Data/Digest/Murmur32.hpp"
#include "Data/Digest/Murmur64.hpp"
#include "round_trip.hpp"

// Stops the run naming the property that failed.
#define FUZZ_CHECK(cond) ::foundry::fuzz::check((cond), #cond, platform::String())

namespace foundry {
namespace m32 = data_digest_murmur32;
namespace m64 = data_digest_murmur64;
using platform::ByteString;
using platform::Integer;
using platform::LazyByteString;
using platform::Word32;
using platform::Word64;

namespace {

template <class W>
std::vector<W> words(std::size_t tag, const std::uint8_t* p, std::size_t n) {
  std::vector<W> out{static_cast<W>(tag)};
  for (std::size_t i = 0; i < n; ++i) out.push_back(p[i]);
  return out;
}

// The base 2^bits digits of |x|, least significant first.
template <class W>
std::vector<W> digits(Integer x, int bits) {
  if (x.sign() < 0) x = -x;
  Integer base = Integer(1) << bits;
  std::vector<W> out;
  while (x.sign() != 0) {
    out.push_back(static_cast<W>(platform::rem(x, base).toWord()));
    x = platform::quot(x, base);
  }
  return out;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size == 0 || size > 4096) return 0;
  unsigned cut = data[0];
  const std::uint8_t* p = data + 1;
  std::size_t n = size - 1;

  ByteString whole = ByteString::copy(p, n);
  std::vector<ByteString> chunks;
  for (std::size_t i = 0, k = 0; i < n; ++k) {
    std::size_t len = 1 + (cut + k * 7) % 13;
    if (len > n - i) len = n - i;
    chunks.push_back(ByteString::copy(p + i, len));
    i += len;
  }
  LazyByteString lazy = LazyByteString::fromChunks(chunks);
  LazyByteString one = LazyByteString::fromStrict(whole);

  FUZZ_CHECK(m32::hash32(lazy) == m32::hash32(one));
  FUZZ_CHECK(m64::hash64(lazy) == m64::hash64(one));
  FUZZ_CHECK(m32::hash32(lazy) == m32::hash32(words<Word32>(9, p, n)));
  FUZZ_CHECK(m64::hash64(lazy) == m64::hash64(words<Word64>(9, p, n)));
  FUZZ_CHECK(m32::hash32(whole) == m32::hash32(words<Word32>(8, p, n)));
  FUZZ_CHECK(m64::hash64(whole) == m64::hash64(words<Word64>(8, p, n)));

  Integer x = Integer::fromMagnitudeLE(std::span<const platform::Word8>(p, n), (cut & 1) != 0);
  if (x.fitsInt()) {
    FUZZ_CHECK(m32::hash32(x) == m32::hash32(x.toInt()));
    FUZZ_CHECK(m64::hash64(x) == m64::hash64(x.toInt()));
  } else {
    bool positive = x.sign() > 0;
    FUZZ_CHECK(m32::hash32(x) == m32::hash32(std::pair{positive, digits<Word32>(x, 32)}));
    FUZZ_CHECK(m64::hash64(x) == m64::hash64(std::pair{positive, digits<Word64>(x, 64)}));
  }
  return 0;
}
}  // namespace foundry
