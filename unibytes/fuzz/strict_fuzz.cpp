// The strict module: walks, cuts, spans and lines on any bytes.
#include <cstddef>
#include <cstdint>

#include "Data/ByteString/UTF8.hpp"
#include "fuzz_input.hpp"

namespace foundry {
namespace bsu = data_bytestring_utf8;
using platform::ByteString;
using platform::Int64;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  ByteString b = ByteString::copy(data, size);
  // The byte counts of the steps add up to the input's length.
  Int64 steps = 0, total = 0;
  platform::String chars;
  // The step is declared in the body: GCC 12 ends a variable declared in a for condition before
  // the iteration expression runs, which then reads a dead object.
  for (ByteString cur = b;;) {
    auto u = bsu::uncons(cur);
    if (!u) break;
    auto d = bsu::decode(cur);
    FUZZ_CHECK(d && d->second >= 1 && d->second <= 4 && d->first == u->first);
    total += d->second;
    ++steps;
    chars += u->first;
    cur = u->second;
  }
  FUZZ_CHECK(total == static_cast<Int64>(size));
  FUZZ_CHECK(bsu::length(b) == steps);
  FUZZ_CHECK(fuzz::str(bsu::toString(b)) == chars);
  for (Int64 n : {Int64{0}, Int64{1}, steps / 2, steps, steps + 1}) {
    auto [f, r] = bsu::splitAt(n, b);
    FUZZ_CHECK(f + r == b && bsu::take(n, b) == f && bsu::drop(n, b) == r);
    FUZZ_CHECK(bsu::length(f) == std::min(std::max<Int64>(n, 0), steps));
  }
  auto [f, r] = bsu::span([](platform::Char c) { return c != U'\uFFFD'; }, b);
  FUZZ_CHECK(f + r == b && bsu::length(f) + bsu::length(r) <= steps + 1);
  ByteString joined;
  for (const ByteString& l : bsu::linesPrime(b)) joined = joined + l;
  FUZZ_CHECK(joined == b);
  platform::String s = fuzz::scalarString(data, size);
  FUZZ_CHECK(fuzz::str(bsu::toString(bsu::fromString(s))) == s);
  return 0;
}
}  // namespace foundry
