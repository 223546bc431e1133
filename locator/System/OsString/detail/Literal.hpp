// The compile-time encoding of the `_osstr` and `_pstr` literals: the literal's characters as a
// template argument, their strict UTF-8 or UTF-16LE bytes computed by the compiler into a constant
// array. Not to be included directly: System/OsString/Posix/Hidden.hpp, Windows/Hidden.hpp and
// Internal/Hidden.hpp include it.
#pragma once

#include <array>
#include <cstddef>

#include <platform/core/base.hpp>

namespace foundry::system_osstring_detail {

// The characters of a `U"..."` literal, its terminating NUL left out.
template <std::size_t N>
struct LiteralText {
  char32_t chars[N];
  consteval LiteralText(const char32_t (&s)[N]) {
    for (std::size_t i = 0; i < N; ++i) chars[i] = s[i];
  }
  static constexpr std::size_t size = N - 1;
};

constexpr bool isScalar(char32_t c) { return c <= 0x10FFFF && (c < 0xD800 || c > 0xDFFF); }

template <std::size_t N>
consteval bool allScalars(const LiteralText<N>& t) {
  for (std::size_t i = 0; i < t.size; ++i) {
    if (!isScalar(t.chars[i])) return false;
  }
  return true;
}

template <std::size_t N>
consteval std::size_t utf8Size(const LiteralText<N>& t) {
  std::size_t n = 0;
  for (std::size_t i = 0; i < t.size; ++i) {
    char32_t c = t.chars[i];
    n += c < 0x80 ? 1 : c < 0x800 ? 2 : c < 0x10000 ? 3 : 4;
  }
  return n;
}
template <std::size_t N>
consteval std::size_t utf16Size(const LiteralText<N>& t) {
  std::size_t n = 0;
  for (std::size_t i = 0; i < t.size; ++i) n += t.chars[i] < 0x10000 ? 2 : 4;
  return n;
}

// The bytes of a literal of scalar values.
template <LiteralText T>
struct Utf8Bytes {
  static constexpr std::array<platform::Word8, utf8Size(T)> bytes = [] {
    std::array<platform::Word8, utf8Size(T)> b{};
    std::size_t o = 0;
    for (std::size_t i = 0; i < T.size; ++i) {
      char32_t c = T.chars[i];
      if (c < 0x80) {
        b[o++] = static_cast<platform::Word8>(c);
      } else if (c < 0x800) {
        b[o++] = static_cast<platform::Word8>(0xC0 | (c >> 6));
        b[o++] = static_cast<platform::Word8>(0x80 | (c & 0x3F));
      } else if (c < 0x10000) {
        b[o++] = static_cast<platform::Word8>(0xE0 | (c >> 12));
        b[o++] = static_cast<platform::Word8>(0x80 | ((c >> 6) & 0x3F));
        b[o++] = static_cast<platform::Word8>(0x80 | (c & 0x3F));
      } else {
        b[o++] = static_cast<platform::Word8>(0xF0 | (c >> 18));
        b[o++] = static_cast<platform::Word8>(0x80 | ((c >> 12) & 0x3F));
        b[o++] = static_cast<platform::Word8>(0x80 | ((c >> 6) & 0x3F));
        b[o++] = static_cast<platform::Word8>(0x80 | (c & 0x3F));
      }
    }
    return b;
  }();
};
template <LiteralText T>
struct Utf16leBytes {
  static constexpr std::array<platform::Word8, utf16Size(T)> bytes = [] {
    std::array<platform::Word8, utf16Size(T)> b{};
    std::size_t o = 0;
    auto unit = [&](char32_t u) {
      b[o++] = static_cast<platform::Word8>(u & 0xFF);
      b[o++] = static_cast<platform::Word8>((u >> 8) & 0xFF);
    };
    for (std::size_t i = 0; i < T.size; ++i) {
      char32_t c = T.chars[i];
      if (c < 0x10000) {
        unit(c);
      } else {
        unit(((c - 0x10000) >> 10) + 0xD800);
        unit(((c - 0x10000) & 0x3FF) + 0xDC00);
      }
    }
    return b;
  }();
};

}  // namespace foundry::system_osstring_detail
