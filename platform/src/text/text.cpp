/*
 * Holds the operations on text stored as UTF-8 bytes. Input is made well-formed on entry: pack
 * replaces non-scalar values, decodeUtf8 validates and decodeLatin1 re-encodes. Everything after
 * that relies on it, so iteration and length do no checks, and searches can compare raw bytes and
 * still match whole characters.
 */
#include <platform/text/text.hpp>

#include <cstring>

namespace foundry::platform {

namespace {

constexpr Char kReplacement = 0xFFFD;

constexpr bool isScalar(Char c) noexcept { return c < 0xD800 || (c > 0xDFFF && c <= 0x10FFFF); }

// Writes the UTF-8 form of the scalar value c at p.
inline Word8* putScalar(Char c, Word8* p) noexcept {
  auto x = static_cast<std::uint32_t>(c);
  if (x < 0x80) {
    *p++ = static_cast<Word8>(x);
  } else if (x < 0x800) {
    *p++ = static_cast<Word8>(0xC0 | (x >> 6));
    *p++ = static_cast<Word8>(0x80 | (x & 0x3F));
  } else if (x < 0x10000) {
    *p++ = static_cast<Word8>(0xE0 | (x >> 12));
    *p++ = static_cast<Word8>(0x80 | ((x >> 6) & 0x3F));
    *p++ = static_cast<Word8>(0x80 | (x & 0x3F));
  } else {
    *p++ = static_cast<Word8>(0xF0 | (x >> 18));
    *p++ = static_cast<Word8>(0x80 | ((x >> 12) & 0x3F));
    *p++ = static_cast<Word8>(0x80 | ((x >> 6) & 0x3F));
    *p++ = static_cast<Word8>(0x80 | (x & 0x3F));
  }
  return p;
}

inline bool allAscii8(const Word8* p) noexcept {
  std::uint64_t w;
  std::memcpy(&w, p, 8);
  return (w & 0x8080808080808080ULL) == 0;
}

constexpr bool isCont(Word8 b) noexcept { return (b & 0xC0) == 0x80; }

}  // namespace

void UnicodeException::showsPrec(int, String& out) const {
  static constexpr char kHex[] = "0123456789abcdef";
  out += U"Cannot decode byte '\\x";
  out += static_cast<Char>(kHex[byte_ >> 4]);
  out += static_cast<Char>(kHex[byte_ & 15]);
  out += U"' at offset ";
  showDecimal(offset_, out);
  out += U": ";
  out += description_;
}

// Returns the offset of the first byte of the first malformed or cut sequence, or n when all is
// well-formed. decodeUtf8 uses this offset both as its verdict and in its error.
std::size_t validUtf8Prefix(const Word8* p, std::size_t n) noexcept {
  std::size_t i = 0;
  while (i < n) {
    // Retried at every character start, so the fast path resumes after each non-ASCII stretch; i +
    // 8 must stay within n for the load.
    if (i + 8 <= n && allAscii8(p + i)) {
      i += 8;
      continue;
    }
    Word8 b = p[i];
    if (b < 0x80) {
      ++i;
      continue;
    }
    // The ranges of well-formed sequences: the second byte's range depends on the lead.
    std::size_t len;
    Word8 lo = 0x80, hi = 0xBF;
    if (b >= 0xC2 && b <= 0xDF) {
      len = 2;
    } else if (b >= 0xE0 && b <= 0xEF) {
      len = 3;
      if (b == 0xE0) lo = 0xA0;
      if (b == 0xED) hi = 0x9F;
    } else if (b >= 0xF0 && b <= 0xF4) {
      len = 4;
      if (b == 0xF0) lo = 0x90;
      if (b == 0xF4) hi = 0x8F;
    } else {
      return i;
    }
    // The length is checked first, as the tests below read up to p[i + len - 1].
    if (i + len > n) return i;
    if (p[i + 1] < lo || p[i + 1] > hi) return i;
    for (std::size_t k = 2; k < len; ++k) {
      if (!isCont(p[i + k])) return i;
    }
    i += len;
  }
  return n;
}

// Two passes: the first sums the exact byte count to allocate, the second writes. Both must
// replace the same characters, or the writes would not match the size.
Text Text::pack(std::u32string_view s) {
  std::size_t n = 0;
  for (Char c : s) {
    Char d = isScalar(c) ? c : kReplacement;
    n += d < 0x80 ? 1 : d < 0x800 ? 2 : d < 0x10000 ? 3 : 4;
  }
  return Text(ByteString::create(n, [&](Word8* p) {
    for (Char c : s) p = putScalar(isScalar(c) ? c : kReplacement, p);
  }));
}

// Goes through pack, so a surrogate becomes U+FFFD here too.
Text Text::singleton(Char c) { return pack(std::u32string_view(&c, 1)); }

String Text::unpack() const {
  String out;
  out.reserve(bytes_.size());
  for (Char c : *this) out += c;
  return out;
}

// Counts characters, not bytes, by skipping continuation bytes, so it takes time linear in the
// size.
Int Text::length() const noexcept {
  Int n = 0;
  for (Word8 b : bytes_) n += isCont(b) ? 0 : 1;
  return n;
}

// The lead byte alone decides how many bytes are read, which stays in bounds only on well-formed
// text and before the end.
Char Text::const_iterator::operator*() const noexcept {
  Word8 b = p_[0];
  if (b < 0x80) return b;
  if (b < 0xE0) return static_cast<Char>((b & 0x1F) << 6 | (p_[1] & 0x3F));
  if (b < 0xF0) return static_cast<Char>((b & 0x0F) << 12 | (p_[1] & 0x3F) << 6 | (p_[2] & 0x3F));
  return static_cast<Char>((b & 0x07) << 18 | (p_[1] & 0x3F) << 12 | (p_[2] & 0x3F) << 6 |
                           (p_[3] & 0x3F));
}

Text decodeUtf8(const ByteString& bytes) {
  std::size_t ok = validUtf8Prefix(bytes.data(), bytes.size());
  if (ok != bytes.size()) {
    throw UnicodeException(U"decodeUtf8: invalid UTF-8 stream", bytes[ok], static_cast<Int64>(ok));
  }
  return Text::unsafeFromUtf8(bytes);
}

Text decodeLatin1(const ByteString& bytes) {
  std::size_t high = 0;
  // Each byte from 0x80 up needs one extra byte in UTF-8, so this sum is the growth. When it is
  // zero the bytes are already valid as they are. Byte E9 becomes C3 A9.
  for (Word8 b : bytes) high += b >> 7;
  if (high == 0) return Text::unsafeFromUtf8(bytes);
  return Text::unsafeFromUtf8(ByteString::create(bytes.size() + high, [&](Word8* p) {
    for (Word8 b : bytes) {
      if (b < 0x80) {
        *p++ = b;
      } else {
        *p++ = static_cast<Word8>(0xC0 | (b >> 6));
        *p++ = static_cast<Word8>(0x80 | (b & 0x3F));
      }
    }
  }));
}

bool isPrefixOf(const Text& prefix, const Text& t) noexcept {
  return t.view().substr(0, prefix.view().size()) == prefix.view();
}

// The size test comes first because the unsigned subtraction would wrap for a longer suffix.
bool isSuffixOf(const Text& suffix, const Text& t) noexcept {
  std::string_view v = t.view(), s = suffix.view();
  return v.size() >= s.size() && v.substr(v.size() - s.size()) == s;
}

bool isInfixOf(const Text& needle, const Text& t) noexcept {
  return t.view().find(needle.view()) != std::string_view::npos;
}

// Splits before the first match, so the second part begins with the needle. Without a match the
// whole text comes first and the second part is empty; an empty needle matches at 0, leaving the
// first part empty.
std::pair<Text, Text> breakOn(const Text& needle, const Text& t) {
  std::size_t at = t.view().find(needle.view());
  if (at == std::string_view::npos) return {t, Text()};
  // The match offset is a character boundary, since a well-formed needle starts with a lead byte,
  // so both halves stay valid.
  auto [before, after] = t.utf8().splitAt(static_cast<Int>(at));
  return {Text::unsafeFromUtf8(before), Text::unsafeFromUtf8(after)};
}

}  // namespace foundry::platform
