/*
 * Turns character positions into byte counts by decoding steps, then cuts the input at those
 * counts, so the parts share its storage; only encoding a character makes new bytes.
 */
#include "Data/ByteString/UTF8.hpp"

namespace foundry::data_bytestring_utf8 {

using platform::ByteString;
using platform::Char;
using platform::Int64;
using platform::Word8;

std::optional<std::pair<Char, ByteString>> uncons(const ByteString& bs) {
  if (bs.empty()) return std::nullopt;
  detail::Decoded d = detail::stepOf(bs, 0);
  return std::pair<Char, ByteString>{d.c, bs.drop(d.n)};
}

std::pair<ByteString, ByteString> splitAt(Int64 n, const ByteString& bs) {
  if (n <= 0) return {ByteString(), bs};
  std::optional<std::size_t> t =
      codec_binary_unibytes::detail::prefixBytes(n, bs.data(), bs.size());
  // No count means the input ran out first, so even a huge n yields the whole input. For C3 A9 21,
  // n = 1 gives count 2 and parts C3 A9 and 21.
  if (!t) return {bs, ByteString()};
  return bs.splitAt(static_cast<Int64>(*t));
}

ByteString take(Int64 n, const ByteString& bs) { return splitAt(n, bs).first; }
ByteString drop(Int64 n, const ByteString& bs) { return splitAt(n, bs).second; }

detail::Chars toString(const ByteString& bs) {
  return detail::Chars(bs, bs.data(), bs.data() + bs.size());
}

Int64 length_loop(Int64 k, const ByteString& bs) {
  std::size_t pos = 0;
  // The stop is the full size, as no later chunk can complete a sequence; the lazy version stops 3
  // bytes short.
  return k + codec_binary_unibytes::detail::countRun(bs.data(), bs.size(), &pos, bs.size());
}

Int64 length(const ByteString& bs) { return length_loop(0, bs); }

detail::Lines<false> lines(const ByteString& bs) { return detail::Lines<false>(bs); }
detail::Lines<true> linesPrime(const ByteString& bs) { return detail::Lines<true>(bs); }

ByteString fromChar(Char c) {
  Word8 buf[4];
  int n = codec_binary_unibytes::detail::encodeCharTo(c, buf);
  // Copied because buf ends with this call.
  return ByteString::copy(buf, static_cast<std::size_t>(n));
}

}  // namespace foundry::data_bytestring_utf8
