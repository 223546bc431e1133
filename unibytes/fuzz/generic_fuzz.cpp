// The generic operations give one result over byte lists, strict and lazy byte strings.
#include <cstddef>
#include <cstdint>
#include <type_traits>
#include <vector>

#include "Codec/Binary/UTF8/Generic.hpp"
#include "fuzz_input.hpp"

namespace foundry {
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
  // A right fold whose function forces the rest up to a line feed (nesting deeper than where its
  // loop takes over) gives the hand fold of the characters.
  auto hashTo = [](platform::Char c, const platform::Lazy<std::uint64_t>& later) -> std::uint64_t {
    return c == U'\n' ? 1 : later.force() * 31 + c;
  };
  std::uint64_t want = 7;
  for (auto it = chars.rbegin(); it != chars.rend(); ++it)
    want = *it == U'\n' ? 1 : want * 31 + *it;
  FUZZ_CHECK(gen::foldr(hashTo, std::uint64_t{7}, b) == want);
  // The byte counts of the steps add up to the input's length, and each rest is the input less
  // the step's bytes. (Each step of a list copies its rest, so long lists skip this walk.)
  if (std::is_same_v<B, Bytes> && all.size() > 1024) return;
  Int64 total = 0, steps = 0;
  for (B cur = b;;) {
    auto u = gen::uncons(cur);
    if (!u) break;
    auto k = gen::decode(cur);
    FUZZ_CHECK(k && k->first == u->first && k->second >= 1 && k->second <= 4);
    total += k->second;
    ++steps;
    FUZZ_CHECK(bytesOf(u->second) == bytesOf(gen::UTF8Bytes<B>::bdrop(k->second, cur)));
    cur = std::move(u->second);
  }
  FUZZ_CHECK(total == static_cast<Int64>(all.size()));
  FUZZ_CHECK(steps == static_cast<Int64>(chars.size()));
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
  FUZZ_CHECK(fuzz::str(gen::toString(gen::fromString<ByteString>(s))) == s);
  return 0;
}
}  // namespace foundry
