// The lazy module on input cut at chosen points equals the strict module on the whole.
#include <cstddef>
#include <cstdint>
#include <vector>

#include "Data/ByteString/Lazy/UTF8.hpp"
#include "Data/ByteString/UTF8.hpp"
#include "fuzz_input.hpp"

namespace foundry {
namespace lu = data_bytestring_lazy_utf8;
namespace bsu = data_bytestring_utf8;
using platform::ByteString;
using platform::Int64;
using platform::LazyByteString;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  // The first byte says how many of the following bytes choose the chunk lengths.
  if (size == 0) return 0;
  std::size_t ncuts = std::min<std::size_t>(data[0] % 32, size - 1);
  const std::uint8_t* cuts = data + 1;
  ByteString whole = ByteString::copy(data + 1 + ncuts, size - 1 - ncuts);
  LazyByteString s = fuzz::chunked(whole, cuts, ncuts);
  FUZZ_CHECK(s.toStrict() == whole);
  FUZZ_CHECK(lu::length(s) == bsu::length(whole));
  FUZZ_CHECK(fuzz::str(lu::toString(s)) == fuzz::str(bsu::toString(whole)));
  FUZZ_CHECK(lu::decode(s) == bsu::decode(whole));
  Int64 total = 0;
  // The step is declared in the body: GCC 12 ends a variable declared in a for condition before
  // the iteration expression runs, which then reads a dead object.
  for (LazyByteString cur = s;;) {
    auto u = lu::uncons(cur);
    if (!u) break;
    total += lu::decode(cur)->second;
    cur = u->second;
  }
  FUZZ_CHECK(total == static_cast<Int64>(whole.size()));
  Int64 chars = bsu::length(whole);
  for (Int64 n : {Int64{0}, Int64{1}, chars / 2, chars, chars + 1}) {
    auto [f, r] = lu::splitAt(n, s);
    FUZZ_CHECK(f.toStrict() == bsu::take(n, whole) && r.toStrict() == bsu::drop(n, whole));
    FUZZ_CHECK((lu::take(n, s) + lu::drop(n, s)).toStrict() == whole);
  }
  auto notLf = [](platform::Char c) { return c != U'\n' && c != U'\uFFFD'; };
  auto [f, r] = lu::span(notLf, s);
  FUZZ_CHECK(f.toStrict() == bsu::span(notLf, whole).first && (f + r).toStrict() == whole);
  std::vector<ByteString> lazyLines, strictLines;
  for (const LazyByteString& l : lu::lines(s)) lazyLines.push_back(l.toStrict());
  for (const ByteString& l : bsu::lines(whole)) strictLines.push_back(l);
  FUZZ_CHECK(lazyLines == strictLines);
  platform::String str = fuzz::scalarString(data, size);
  FUZZ_CHECK(fuzz::str(lu::toString(lu::fromString(str))) == str);
  return 0;
}
}  // namespace foundry
