// The encoding rule of a character and the two sets of decoding rules, one step each, shared by
// every module of the library. Not to be included directly by users of the library.
//
// A step takes the first byte (or unit) and a callable that yields the unit at the next
// position; it asks for continuation positions in order, only up to the first missing or bad
// one, so a caller that reads on demand examines exactly what the rules examine.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <optional>

#include <platform/core/base.hpp>

namespace foundry::codec_binary_unibytes::detail {

using platform::Char;
using platform::Word32;
using platform::Word8;

inline constexpr Char kReplacement = U'\uFFFD';

// The number of UTF-8 bytes of c: 1 up to 0x7F, 2 up to 0x7FF, 3 up to 0xFFFF, else 4.
[[nodiscard]] constexpr int encodedLength(Char c) noexcept {
  Word32 v = c;
  return v < 0x80 ? 1 : v < 0x800 ? 2 : v < 0x10000 ? 3 : 4;
}

// Writes the UTF-8 bytes of c at out (room for 4) and returns their number. Surrogates are
// encoded like any other three-byte value.
inline int encodeCharTo(Char c, Word8* out) noexcept {
  Word32 v = c;
  if (v < 0x80) {
    out[0] = static_cast<Word8>(v);
    return 1;
  }
  if (v < 0x800) {
    out[0] = static_cast<Word8>(0xC0 + (v >> 6));
    out[1] = static_cast<Word8>(0x80 + (v & 0x3F));
    return 2;
  }
  if (v < 0x10000) {
    out[0] = static_cast<Word8>(0xE0 + (v >> 12));
    out[1] = static_cast<Word8>(0x80 + ((v >> 6) & 0x3F));
    out[2] = static_cast<Word8>(0x80 + (v & 0x3F));
    return 3;
  }
  out[0] = static_cast<Word8>(0xF0 + (v >> 18));
  out[1] = static_cast<Word8>(0x80 + ((v >> 12) & 0x3F));
  out[2] = static_cast<Word8>(0x80 + ((v >> 6) & 0x3F));
  out[3] = static_cast<Word8>(0x80 + (v & 0x3F));
  return 4;
}

[[nodiscard]] constexpr bool isContinuation(Word32 u) noexcept { return (u & 0xC0) == 0x80; }

// ---------------------------------------------------------------------------------------------
// The byte-string rules: a character and the number of bytes it takes, 1 to 4. `next()` gives
// the byte at the next position, or -1 where the input ends.

struct Decoded {
  Char c;
  int n;
};

template <class Next>
[[nodiscard]] inline Decoded stepBytes(Word8 b0, Next&& next) {
  if (b0 < 0x80) return {b0, 1};
  if (b0 < 0xC0) return {kReplacement, 1};
  int n;
  Word32 v;
  if (b0 < 0xE0) {
    n = 2;
    v = b0 & 0x1F;
  } else if (b0 < 0xF0) {
    n = 3;
    v = b0 & 0x0F;
  } else if (b0 < 0xF8) {
    n = 4;
    v = b0 & 0x07;
  } else {
    return {kReplacement, 1};
  }
  for (int i = 1; i < n; ++i) {
    int b = next();
    if (b < 0 || !isContinuation(static_cast<Word32>(b))) return {kReplacement, i};
    v = (v << 6) | (static_cast<Word32>(b) & 0x3F);
  }
  if (n == 2) return v >= 0x80 ? Decoded{v, 2} : Decoded{kReplacement, 1};
  if (n == 3) {
    bool ok = v >= 0x800 && (v < 0xD800 || v > 0xDFFF) && v < 0xFFFE;
    return {ok ? v : kReplacement, 3};
  }
  return {v >= 0x10000 && v < 0x110000 ? v : kReplacement, 4};
}

// The byte count alone. Past a two-byte lead only the lead decides the value check (C0 and C1
// give overlong forms); a complete longer form takes all its bytes whatever its value.
template <class Next>
[[nodiscard]] inline int countBytes(Word8 b0, Next&& next) {
  if (b0 < 0xC0 || b0 >= 0xF8) return 1;
  int n = b0 < 0xE0 ? 2 : b0 < 0xF0 ? 3 : 4;
  for (int i = 1; i < n; ++i) {
    int b = next();
    if (b < 0 || !isContinuation(static_cast<Word32>(b))) return i;
  }
  return n == 2 && b0 < 0xC2 ? 1 : n;
}

// A step over the contiguous bytes at p, `left` (>= 1) of them.
[[nodiscard]] inline Decoded stepAt(const Word8* p, std::size_t left) {
  std::size_t i = 1;
  return stepBytes(p[0], [&]() -> int { return i < left ? p[i++] : -1; });
}
[[nodiscard]] inline int countAt(const Word8* p, std::size_t left) {
  std::size_t i = 1;
  return countBytes(p[0], [&]() -> int { return i < left ? p[i++] : -1; });
}

// Counts the characters of [p, p + n) that start before `stop`, from position *pos, and leaves
// *pos after the last one counted. Each step reads at most to p + n; runs of eight ASCII bytes
// are counted at once.
[[nodiscard]] inline std::int64_t countRun(const Word8* p, std::size_t n, std::size_t* pos,
                                           std::size_t stop) {
  std::int64_t count = 0;
  std::size_t i = *pos;
  while (i < stop) {
    if (i + 8 <= n) {
      std::uint64_t w;
      std::memcpy(&w, p + i, 8);
      if ((w & 0x8080808080808080ULL) == 0) {
        i += 8;
        count += 8;
        continue;
      }
    }
    i += p[i] < 0x80 ? 1 : static_cast<std::size_t>(countAt(p + i, n - i));
    ++count;
  }
  *pos = i;
  return count;
}

// A step at position pos of the bytes [p, p + size), pos < size.
[[nodiscard]] inline Decoded stepIn(const Word8* p, std::size_t size, std::size_t pos) {
  if (p[pos] < 0x80) return {p[pos], 1};
  return stepAt(p + pos, size - pos);
}

// The byte count of the first n characters (n > 0) of [p, p + size), or nothing when they hold
// n characters or fewer.
[[nodiscard]] inline std::optional<std::size_t> prefixBytes(std::int64_t n, const Word8* p,
                                                            std::size_t size) {
  std::size_t pos = 0;
  for (; n > 0; --n) {
    if (pos >= size) return std::nullopt;
    pos += p[pos] < 0x80 ? 1 : static_cast<std::size_t>(countAt(p + pos, size - pos));
  }
  if (pos >= size) return std::nullopt;
  return pos;
}

// The byte count of the longest prefix of [p, p + size) whose characters satisfy pred, which is
// called once per character up to the first that fails it.
template <class P>
[[nodiscard]] std::size_t spanBytes(P& pred, const Word8* p, std::size_t size) {
  std::size_t pos = 0;
  while (pos < size) {
    Decoded d = stepIn(p, size, pos);
    if (!pred(d.c)) break;
    pos += static_cast<std::size_t>(d.n);
  }
  return pos;
}

// ---------------------------------------------------------------------------------------------
// The list rules, over units U (bytes, or characters standing for bytes). `next()` gives the
// unit at the next position as a `std::optional<U>`, empty where the input ends. A first unit
// above 0xFF (a character) is malformed at once; in a continuation position a unit passes when
// it masked with 0xC0 is 0x80, and only its low six bits enter the value.

template <class U>
struct ListDecoded {
  Char c;
  bool valid;
  std::optional<U> offending;  // the unit that broke the sequence, to be read again
};

template <class U, class Next>
[[nodiscard]] inline ListDecoded<U> stepList(U u0, Next&& next) {
  Word32 b0 = static_cast<Word32>(u0);
  if (b0 < 0x80) return {static_cast<Char>(b0), true, std::nullopt};
  int n;
  Word32 v, least;
  if (b0 < 0xC0 || b0 > 0xFD) {
    return {kReplacement, false, std::nullopt};
  } else if (b0 < 0xE0) {
    n = 2, v = b0 & 0x1F, least = 0x80;
  } else if (b0 < 0xF0) {
    n = 3, v = b0 & 0x0F, least = 0x800;
  } else if (b0 < 0xF8) {
    n = 4, v = b0 & 0x07, least = 0x10000;
  } else if (b0 < 0xFC) {
    n = 5, v = b0 & 0x03, least = 0x200000;
  } else {
    n = 6, v = b0 & 0x01, least = 0x4000000;
  }
  for (int i = 1; i < n; ++i) {
    std::optional<U> u = next();
    if (!u) return {kReplacement, false, std::nullopt};
    if (!isContinuation(static_cast<Word32>(*u))) return {kReplacement, false, u};
    v = (v << 6) | (static_cast<Word32>(*u) & 0x3F);
  }
  bool ok = v >= least &&
            (n == 2 || (v <= 0x10FFFF && (v < 0xD800 || v > 0xDFFF) && v != 0xFFFE && v != 0xFFFF));
  return {ok ? static_cast<Char>(v) : kReplacement, ok, std::nullopt};
}

}  // namespace foundry::codec_binary_unibytes::detail
