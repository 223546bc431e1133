// platform/text/html_utf8.hpp
//
// UTF-8 output for markup: byte-builder writers of characters, character strings and texts that
// replace the five markup-special characters by entity references and encode every other
// character as UTF-8, and the runner that hands each filled buffer of a builder, in order, to an
// output action.
//
//   | character | written as |      the apostrophe takes the numeric entity
//   | "  &  '   | &quot; &amp; &#39; |
//   | <  >      | &lt; &gt;          |
//
//   namespace platform = foundry::platform;
//   platform::Builder b = platform::fromHtmlEscapedText(platform::Text::pack(U"a<b & \u00e9"));
//   platform::toLazyByteString(b).toStrict().toString();    // "a&lt;b &amp; \xc3\xa9"
//   std::vector<platform::ByteString> out;
//   platform::toByteStringIO([&](const platform::ByteString& c) { out.push_back(c); }, b);
//   out.size();                                              // 1: the bytes above, in one buffer
//
// The writers are immutable builders like any other; the runner calls its action on the calling
// thread.
#pragma once

#include <cstddef>
#include <cstring>
#include <functional>

#include <platform/bytes/builder.hpp>
#include <platform/bytes/bytestring.hpp>
#include <platform/core/base.hpp>
#include <platform/text/text.hpp>

namespace foundry::platform {

// Stores the UTF-8 form of the code point c at p (1 to 4 bytes; a surrogate takes the
// three-byte form like any other code point below U+10000) and returns the position after it.
inline Word8* storeCharUtf8(Word64 c, Word8* p) noexcept;
// Stores c at p with the five markup-special characters replaced by their entity texts, every
// other code point as `storeCharUtf8` does (1 to 6 bytes).
inline Word8* storeCharUtf8HtmlEscaped(Word64 c, Word8* p) noexcept;

// The bounded writes of the two stores: 4 and 6 free bytes.
inline constexpr BoundedWrite charUtf8{4, storeCharUtf8};
inline constexpr BoundedWrite charUtf8HtmlEscaped{6, storeCharUtf8HtmlEscaped};

// The character c, escaped.
[[nodiscard]] inline Builder fromHtmlEscapedChar(Char c) noexcept {
  return primBounded(charUtf8HtmlEscaped, c);
}
// The characters of s, each escaped with a room check of 6 bytes.
[[nodiscard]] Builder fromHtmlEscapedString(String s);
// The characters of t, escaped, a whole character at a time.
[[nodiscard]] Builder fromHtmlEscapedText(const Text& t);

// Where an escaping copy stopped in its input and its output.
struct HtmlEscapeProgress {
  const Word8* src;
  Word8* dst;
};
// Writes the escaped form of the well-formed UTF-8 bytes [src, srcEnd) into [dst, dstEnd), a
// whole character at a time while at least 6 bytes are free before it; `src` must stand at the
// start of a character. Returns where it stopped: `src == srcEnd` when all is written.
[[nodiscard]] HtmlEscapeProgress escapeUtf8Html(const Word8* src, const Word8* srcEnd, Word8* dst,
                                                Word8* dstEnd) noexcept;

// The size of the runner's buffers.
inline constexpr std::size_t defaultBufferSize = 32768;

// Runs b and hands its output to `io` as a sequence of non-empty strict byte strings, in order:
// each buffer when it is filled (or the builder ends), and a chunk the builder inserts as it
// stands. Returns after the last call. A failure of `io` or of the builder ends the run and
// reaches the caller; what was handed over before it stays delivered. A buffer that `io` did
// not keep a reference to is reused.
void toByteStringIO(const std::function<void(const ByteString&)>& io, const Builder& b);
// `toByteStringIO` with buffers of `bufferSize` bytes (larger where a write asks for more).
void toByteStringIOWith(std::size_t bufferSize, const std::function<void(const ByteString&)>& io,
                        const Builder& b);

// ===============================================================================================
// Implementation

inline Word8* storeCharUtf8(Word64 c, Word8* p) noexcept {
  return encodeCharUtf8(
      [p](Word8 a) {
        p[0] = a;
        return p + 1;
      },
      [p](Word8 a, Word8 b) {
        p[0] = a;
        p[1] = b;
        return p + 2;
      },
      [p](Word8 a, Word8 b, Word8 c3) {
        p[0] = a;
        p[1] = b;
        p[2] = c3;
        return p + 3;
      },
      [p](Word8 a, Word8 b, Word8 c3, Word8 d) {
        p[0] = a;
        p[1] = b;
        p[2] = c3;
        p[3] = d;
        return p + 4;
      },
      static_cast<Char>(c));
}

inline Word8* storeCharUtf8HtmlEscaped(Word64 c, Word8* p) noexcept {
  auto put = [p](const char* e, std::size_t n) {
    std::memcpy(p, e, n);
    return p + n;
  };
  switch (c) {
    case '"':
      return put("&quot;", 6);
    case '&':
      return put("&amp;", 5);
    case '\'':
      return put("&#39;", 5);
    case '<':
      return put("&lt;", 4);
    case '>':
      return put("&gt;", 4);
    default:
      return storeCharUtf8(c, p);
  }
}

}  // namespace foundry::platform
