#include "Network/Pctescape.hpp"

#include "Data/ByteString/UTF8.hpp"

namespace foundry::network_pctescape {

using platform::ByteString;
using platform::Char;
using platform::String;
using platform::Text;

namespace {

constexpr char hexDigits[] = "0123456789ABCDEF";

// Escapes and packs in one walk: the ASCII bytes by a table, the rest as their UTF-8 bytes.
struct AsciiTable {
  bool keep[128];
  constexpr AsciiTable() : keep() {
    for (int c = 0; c < 128; ++c) keep[c] = isAllowed(static_cast<Char>(c));
  }
};
constexpr AsciiTable ascii;

struct HexTable {
  int v[256];
  constexpr HexTable() : v() {
    for (int b = 0; b < 256; ++b)
      v[b] = b >= '0' && b <= '9'   ? b - '0'
             : b >= 'a' && b <= 'f' ? b - 'a' + 10
             : b >= 'A' && b <= 'F' ? b - 'A' + 10
                                    : -1;
  }
  constexpr int operator[](std::size_t b) const { return v[b]; }
};
constexpr HexTable hexValue;

// The number of escapes at p that form a well-formed sequence of the kind `plainSequence`
// accepts, its lead v already read, or 0.
std::size_t plainEscapes(const platform::Word8* p, std::size_t n, int v) {
  std::size_t k = (v >= 0xC2 && v <= 0xDF)                  ? 2
                  : ((v >= 0xE1 && v <= 0xEC) || v == 0xEE) ? 3
                  : (v >= 0xF1 && v <= 0xF3)                ? 4
                                                            : 0;
  if (k == 0 || 3 * k > n) return 0;
  for (std::size_t m = 1; m < k; ++m) {
    const platform::Word8* e = p + 3 * m;
    if (e[0] != '%') return 0;
    int h = hexValue[e[1]], l = hexValue[e[2]];
    if ((h | l) < 0 || ((h * 16 + l) & 0xC0) != 0x80) return 0;
  }
  return k;
}

// The length of a well-formed sequence at p whose lead is one of C2 to DF, E1 to EC, EE, F1 to
// F3 (each continuation byte may be any of 80 to BF), or 0.
std::size_t plainSequence(const platform::Word8* p, std::size_t n) {
  unsigned b0 = p[0];
  std::size_t k = (b0 >= 0xC2 && b0 <= 0xDF)                   ? 2
                  : ((b0 >= 0xE1 && b0 <= 0xEC) || b0 == 0xEE) ? 3
                  : (b0 >= 0xF1 && b0 <= 0xF3)                 ? 4
                                                               : 0;
  if (k == 0 || k > n) return 0;
  for (std::size_t m = 1; m < k; ++m)
    if ((p[m] & 0xC0) != 0x80) return 0;
  return k;
}

void escapeByte(unsigned char b, std::string& out) {
  char e[3] = {'%', hexDigits[b >> 4], hexDigits[b & 0xF]};
  out.append(e, 3);
}

}  // namespace

String encode(std::u32string_view s) { return platform::uriEscape(isAllowed, s); }

String decode(std::u32string_view s) { return platform::uriUnescape(s); }

ByteString encodeByteString(const ByteString& b) {
  std::string out;
  out.reserve(b.size() + b.size() / 2);
  const platform::Word8* base = b.data();
  std::size_t n = b.size(), i = 0;
  while (i < n) {
    if (base[i] < 0x80) {
      // ASCII bytes are the characters themselves.
      for (; i < n && base[i] < 0x80; ++i) {
        if (ascii.keep[base[i]]) {
          out += static_cast<char>(base[i]);
        } else {
          escapeByte(base[i], out);
        }
      }
      continue;
    }
    // A plain well-formed sequence (leads C2 to DF, E1 to EC, EE, F1 to F3 with continuation
    // bytes 80 to BF, which the strict rules read as the same bytes) is escaped as it stands.
    if (std::size_t k = plainSequence(base + i, n - i); k > 0) {
      for (std::size_t m = 0; m < k; ++m) escapeByte(base[i + m], out);
      i += k;
      continue;
    }
    // Otherwise the run of bytes of 0x80 and above is decoded by the strict UTF-8 rules (a
    // malformed sequence is U+FFFD; no sequence takes an ASCII byte, so the run decodes alone)
    // and escaped as the UTF-8 bytes of its characters.
    std::size_t j = i;
    while (j < n && base[j] >= 0x80) ++j;
    ByteString run = b.drop(static_cast<platform::Int>(i)).take(static_cast<platform::Int>(j - i));
    (void)data_bytestring_utf8::foldl(
        [](std::string* acc, Char c) {
          std::uint8_t bytes[4];
          int k = platform::uriUtf8Bytes(c, bytes);
          for (int m = 0; m < k; ++m) escapeByte(bytes[m], *acc);
          return acc;
        },
        &out, run);
    i = j;
  }
  return ByteString::copy(out.data(), out.size());
}

namespace {

// Writes characters as UTF-8 at o.
struct Utf8Writer {
  platform::Word8* o;
  void operator()(Char c) {
    if (c < 0x80) {
      *o++ = static_cast<platform::Word8>(c);
      return;
    }
    o += platform::uriUtf8Bytes(c, o);
  }
};

// The unescape over bytes, written as UTF-8: escaped runs are decoded as UTF-8 text; a raw byte
// of 0x80 or more is the character of its code (two bytes out) when latin1 is set, and is copied
// as it stands otherwise (the input is then well-formed UTF-8, whose non-ASCII bytes never meet
// an escape: "%" and hexadecimal digits are ASCII).
ByteString unescapeBytes(const platform::Word8* p, std::size_t n, bool latin1) {
  // At most one byte out per byte in, but two for a raw byte of 0x80 or more read as Latin-1
  // (an escape gives at most three bytes for its three).
  std::size_t room = n;
  if (latin1)
    for (std::size_t i = 0; i < n; ++i) room += p[i] >> 7;
  auto escaped = [p, n](std::size_t k) -> int {
    if (k + 2 >= n || p[k] != '%') return -1;
    int h = hexValue[p[k + 1]], l = hexValue[p[k + 2]];
    return (h | l) < 0 ? -1 : h * 16 + l;
  };
  // The output pointer stays a local of the loop (no lambda holds its address), so that the
  // byte stores need not reload it.
  auto fill = [&](platform::Word8* const start) {
    platform::Word8* o = start;
    std::size_t i = 0;
    while (i < n) {
      int v = escaped(i);
      if (v < 0) {
        platform::Word8 c = p[i++];
        if (c < 0x80 || !latin1) {
          *o++ = c;
        } else {
          *o++ = static_cast<platform::Word8>(0xC0 | (c >> 6));
          *o++ = static_cast<platform::Word8>(0x80 | (c & 0x3F));
        }
      } else if (v < 0x80) {
        // An escaped ASCII byte is a character of its own and ends any sequence before it.
        *o++ = static_cast<platform::Word8>(v);
        i += 3;
      } else if (std::size_t k = plainEscapes(p + i, n - i, v); k > 0) {
        // A plain well-formed sequence of escapes: its bytes.
        for (std::size_t m = 0; m < k; ++m)
          *o++ = static_cast<platform::Word8>(hexValue[p[i + 3 * m + 1]] * 16 +
                                              hexValue[p[i + 3 * m + 2]]);
        i += 3 * k;
      } else {
        // A run of escaped bytes of 0x80 and above: one UTF-8 text.
        std::size_t j = i;
        while ((v = escaped(j)) >= 0x80) j += 3;
        Utf8Writer w{o};
        platform::uriUnescapeTo(std::span<const platform::Word8>(p + i, j - i), w);
        o = w.o;
        i = j;
      }
    }
    return static_cast<std::size_t>(o - start);
  };
  ByteString out = ByteString::createAndTrim(room, fill);
  // Storage much larger than its contents (input mostly escapes) is given back by a copy.
  if (out.size() < room / 2) return ByteString::copy(out.data(), out.size());
  return out;
}

// The escape of well-formed UTF-8 by isAllowed: the ASCII bytes by the table, every other byte
// escaped as it stands (those bytes are the UTF-8 of their characters).
std::string escapeUtf8(const platform::Word8* p, std::size_t n) {
  std::string out;
  out.reserve(n + n / 2);
  for (std::size_t i = 0; i < n; ++i) {
    if (p[i] < 0x80 && ascii.keep[p[i]]) {
      out += static_cast<char>(p[i]);
    } else {
      escapeByte(p[i], out);
    }
  }
  return out;
}

}  // namespace

ByteString decodeByteString(const ByteString& b) { return unescapeBytes(b.data(), b.size(), true); }

// The text's characters are scalar values, and so are the unescape's: packing replaces nothing.
Text decodeText(const Text& t) {
  return Text::unsafeFromUtf8(unescapeBytes(t.utf8().data(), t.utf8().size(), false));
}

// One character per byte and the unescape give scalar values, whose UTF-8 is what
// `decodeByteString` writes.
Text decodeBSToText(const ByteString& b) { return Text::unsafeFromUtf8(decodeByteString(b)); }

Text encodeText(const Text& t) {
  return Text::unsafeFromUtf8(detail::packBytes(escapeUtf8(t.utf8().data(), t.utf8().size())));
}

ByteString encodeTextToBS(const Text& t) {
  return detail::packBytes(escapeUtf8(t.utf8().data(), t.utf8().size()));
}

namespace detail {

void appendEscapes(std::string& out, const platform::Word8* p, std::size_t n) {
  for (std::size_t i = 0; i < n; ++i) escapeByte(p[i], out);
}

ByteString packBytes(const std::string& out) { return ByteString::copy(out.data(), out.size()); }

}  // namespace detail

}  // namespace foundry::network_pctescape
