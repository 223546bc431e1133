// platform/core/uri.hpp
//
// URI percent-encoding over UTF-8. `isUnreserved` is the unreserved test (ASCII letters, digits,
// "-", ".", "_", "~"); `uriEscape` copies the characters a predicate keeps and writes every other
// one as the "%XX" escapes of its UTF-8 bytes (upper-case hexadecimal); `uriUnescape` reads each
// run of "%XX" escapes (either case) as UTF-8, each ill-formed part of it (a maximal subpart)
// becoming U+FFFD, and copies every other character, a "%" without two hexadecimal digits
// included. "+" means nothing special on either side.
//
//   namespace platform = foundry::platform;
//   platform::uriEscape(platform::isUnreserved, U"a b/\u00e9");   // U"a%20b%2F%C3%A9"
//   platform::uriUnescape(U"a%20b%C3%A9%FF%");                    // U"a b\u00e9\uFFFD%"
//
// The `...To` forms read any contiguous run of code units (characters, or bytes as the characters
// of the same codes) and hand the output to a callable, one character at a time.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <string_view>

#include <platform/core/base.hpp>

namespace foundry::platform {

[[nodiscard]] constexpr bool isUnreserved(Char c) noexcept {
  return (c >= U'A' && c <= U'Z') || (c >= U'a' && c <= U'z') || (c >= U'0' && c <= U'9') ||
         c == U'-' || c == U'.' || c == U'_' || c == U'~';
}

namespace detail {

inline constexpr char hexDigits[] = "0123456789ABCDEF";

// The value of a hexadecimal digit, or -1.
[[nodiscard]] constexpr int hexValue(std::uint32_t c) noexcept {
  if (c >= '0' && c <= '9') return static_cast<int>(c - '0');
  if (c >= 'a' && c <= 'f') return static_cast<int>(c - 'a' + 10);
  if (c >= 'A' && c <= 'F') return static_cast<int>(c - 'A' + 10);
  return -1;
}

// Writes the UTF-8 bytes of c (surrogates as three bytes) and returns their number.
[[nodiscard]] constexpr int utf8Of(Char c, std::uint8_t* out) noexcept {
  std::uint32_t v = c;
  if (v < 0x80) {
    out[0] = static_cast<std::uint8_t>(v);
    return 1;
  }
  if (v < 0x800) {
    out[0] = static_cast<std::uint8_t>(0xC0 | (v >> 6));
    out[1] = static_cast<std::uint8_t>(0x80 | (v & 0x3F));
    return 2;
  }
  if (v < 0x10000) {
    out[0] = static_cast<std::uint8_t>(0xE0 | (v >> 12));
    out[1] = static_cast<std::uint8_t>(0x80 | ((v >> 6) & 0x3F));
    out[2] = static_cast<std::uint8_t>(0x80 | (v & 0x3F));
    return 3;
  }
  out[0] = static_cast<std::uint8_t>(0xF0 | (v >> 18));
  out[1] = static_cast<std::uint8_t>(0x80 | ((v >> 12) & 0x3F));
  out[2] = static_cast<std::uint8_t>(0x80 | ((v >> 6) & 0x3F));
  out[3] = static_cast<std::uint8_t>(0x80 | (v & 0x3F));
  return 4;
}

// Decodes the bytes as UTF-8, handing out each character; each maximal subpart of an ill-formed
// sequence gives one U+FFFD.
template <class Out>
void decodeUtf8(const std::uint8_t* b, std::size_t n, Out& out) {
  std::size_t i = 0;
  while (i < n) {
    std::uint32_t b0 = b[i];
    if (b0 < 0x80) {
      out(static_cast<Char>(b0));
      ++i;
      continue;
    }
    int need;
    std::uint32_t v, lo = 0x80, hi = 0xBF;
    if (b0 >= 0xC2 && b0 <= 0xDF) {
      need = 1;
      v = b0 & 0x1F;
    } else if (b0 >= 0xE0 && b0 <= 0xEF) {
      need = 2;
      v = b0 & 0x0F;
      if (b0 == 0xE0) lo = 0xA0;
      if (b0 == 0xED) hi = 0x9F;
    } else if (b0 >= 0xF0 && b0 <= 0xF4) {
      need = 3;
      v = b0 & 0x07;
      if (b0 == 0xF0) lo = 0x90;
      if (b0 == 0xF4) hi = 0x8F;
    } else {
      out(U'\uFFFD');
      ++i;
      continue;
    }
    std::size_t j = i + 1;
    bool ok = true;
    for (int k = 0; k < need; ++k, ++j) {
      std::uint32_t c = j < n ? b[j] : 0x100;
      if (c < lo || c > hi) {
        ok = false;
        break;
      }
      v = (v << 6) | (c & 0x3F);
      lo = 0x80;
      hi = 0xBF;
    }
    out(ok ? static_cast<Char>(v) : U'\uFFFD');
    i = j;
  }
}

}  // namespace detail

// Hands out the escaped form of the code units: each kept one itself, every other one as '%' and
// two upper-case hexadecimal digits per UTF-8 byte.
template <class T, class Keep, class Out>
void uriEscapeTo(std::span<const T> s, Keep&& keep, Out&& out) {
  for (T codeUnit : s) {
    auto c = static_cast<Char>(codeUnit);
    if (keep(c)) {
      out(c);
      continue;
    }
    std::uint8_t bytes[4];
    int n = detail::utf8Of(c, bytes);
    for (int k = 0; k < n; ++k) {
      out(U'%');
      out(static_cast<Char>(detail::hexDigits[bytes[k] >> 4]));
      out(static_cast<Char>(detail::hexDigits[bytes[k] & 0xF]));
    }
  }
}

// Hands out the unescaped form of the code units.
template <class T, class Out>
void uriUnescapeTo(std::span<const T> s, Out&& out) {
  std::size_t n = s.size();
  constexpr std::size_t room = 64;
  std::uint8_t run[room];
  auto escapeAt = [&](std::size_t k) -> int {
    if (k + 2 >= n || static_cast<std::uint32_t>(s[k]) != '%') return -1;
    int h = detail::hexValue(static_cast<std::uint32_t>(s[k + 1]));
    int l = detail::hexValue(static_cast<std::uint32_t>(s[k + 2]));
    return h < 0 || l < 0 ? -1 : h * 16 + l;
  };
  std::size_t i = 0;
  while (i < n) {
    int v = escapeAt(i);
    if (v < 0) {
      out(static_cast<Char>(s[i]));
      ++i;
      continue;
    }
    // A run of escapes is one UTF-8 text. It is decoded in pieces cut before a byte that starts
    // a sequence (no sequence takes such a byte after its first), keeping an unfinished one.
    std::size_t len = 0;
    for (; v >= 0; v = escapeAt(i)) {
      if (len == room) {
        std::size_t p = len;
        while (p > 0 && (run[p - 1] & 0xC0) == 0x80) --p;
        std::size_t keep = (p > 0 && len - (p - 1) <= 3) ? len - (p - 1) : 0;
        detail::decodeUtf8(run, len - keep, out);
        for (std::size_t k = 0; k < keep; ++k) run[k] = run[len - keep + k];
        len = keep;
      }
      run[len++] = static_cast<std::uint8_t>(v);
      i += 3;
    }
    detail::decodeUtf8(run, len, out);
  }
}

// Writes the UTF-8 bytes of c (room for 4; surrogates as three bytes) and returns their number.
[[nodiscard]] constexpr int uriUtf8Bytes(Char c, std::uint8_t* out) noexcept { return detail::utf8Of(c, out); }

[[nodiscard]] String uriUnescape(std::u32string_view s);
template <class Keep>
[[nodiscard]] String uriEscape(Keep&& keep, std::u32string_view s) {
  String out;
  out.reserve(s.size());
  uriEscapeTo(std::span<const Char>(s.data(), s.size()), keep, [&](Char c) { out += c; });
  return out;
}

}  // namespace foundry::platform
