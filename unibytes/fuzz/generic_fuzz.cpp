// The generic operations give one result over byte lists, strict and lazy byte strings.
#include <cstddef>
#include <cstdint>
#include <vector>

#include "Codec/Binary/UTF8/Generic.hpp"
#include "fuzz_input.hpp"

namespace gen = codec_binary_utf8_generic;
using platform::ByteString;
using platform::Int64;
using platform::LazyByteString;
using Bytes = std::vector<platform::Word8>;

namespace {
Bytes bytesOf(const Bytes& b) { return b; }
Bytes bytesOf(const ByteString& b) { return b.unpack(); }
Bytes bytesOf(const LazyByteString& b) { return b.toStrict().unpack(); }

template <class B>
std::vector<Bytes> linesOf(const B& b) {
  std::vector<Bytes> out;
  for (auto&& l : gen::lines(b)) out.push_back(bytesOf(l));
  return out;
}

template <class B>
void check(const B& b, const Bytes& all, const platform::String& chars, Int64 n) {
  FUZZ_CHECK(fuzz::str(gen::toString(b)) == chars);
  FUZZ_CHECK(gen::length(b) == static_cast<Int64>(chars.size()));
  auto [f, r] = gen::splitAt<B>(n, b);
  Bytes joined = bytesOf(f);
  Bytes rest = bytesOf(r);
  joined.insert(joined.end(), rest.begin(), rest.end());
  FUZZ_CHECK(joined == all);
  FUZZ_CHECK(bytesOf(gen::take<B>(n, b)) == bytesOf(f));
  FUZZ_CHECK(gen::length(f) == std::min(std::max<Int64>(n, 0), static_cast<Int64>(chars.size())));
  FUZZ_CHECK(linesOf(b) == linesOf(ByteString::pack(all)));
  auto d = gen::decode(b);
  FUZZ_CHECK(d.has_value() == !all.empty());
}
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size == 0) return 0;
  Int64 n = data[0] % 16;
  Bytes all(data + 1, data + size);
  ByteString strict = ByteString::pack(all);
  platform::String chars = fuzz::str(gen::toString(strict));
  check(all, all, chars, n);
  check(strict, all, chars, n);
  check(fuzz::chunked(strict, data, size), all, chars, n);
  platform::String s = fuzz::scalarString(data, size);
  FUZZ_CHECK(fuzz::str(gen::toString(gen::fromString<LazyByteString>(s))) == s);
  FUZZ_CHECK(fuzz::str(gen::toString(gen::fromString<Bytes>(s))) == s);
  return 0;
}
