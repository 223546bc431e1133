// platform/text/text.hpp
//
// Text: an immutable string of Unicode scalar values, held as UTF-8 in a byte string's shared
// storage, so that encoding it to UTF-8 is free and cutting it copies nothing. `decodeUtf8`
// makes a text of well-formed UTF-8 and raises `UnicodeException` on anything else;
// `decodeLatin1` reads every byte as the character of that code.
//
//   namespace platform = foundry::platform;
//   auto t = platform::Text::pack(U"caf\u00e9 <b>");
//   t.length();                                      // 8 characters
//   t.lengthBytes();                                 // 9 bytes
//   platform::encodeUtf8(t).sameStorage(t.utf8());   // true: no copy
//   platform::isInfixOf(platform::Text::pack(U"<b"), t);            // true
//   platform::decodeUtf8(platform::ByteString::pack({0x61, 0xFF}));  // throws UnicodeException:
//       // "Cannot decode byte '\xff' at offset 1: decodeUtf8: invalid UTF-8 stream"
//
// Thread-safety: values are immutable and may be shared.
#pragma once

#include <compare>
#include <cstddef>
#include <iterator>
#include <string_view>
#include <utility>

#include <platform/bytes/bytestring.hpp>
#include <platform/core/base.hpp>
#include <platform/core/exception.hpp>
#include <platform/core/monoid.hpp>
#include <platform/core/show.hpp>

namespace foundry::platform {

// The failure of strict UTF-8 decoding: the first byte of the ill-formed (or cut-off) sequence
// and its offset in the input. Displayed as
// "Cannot decode byte '\xff' at offset 1: decodeUtf8: invalid UTF-8 stream".
class UnicodeException : public Exception {
 public:
  UnicodeException(String description, Word8 byte, Int64 offset)
      : description_(std::move(description)), byte_(byte), offset_(offset) {}
  [[nodiscard]] const String& description() const noexcept { return description_; }
  [[nodiscard]] Word8 byte() const noexcept { return byte_; }
  [[nodiscard]] Int64 offset() const noexcept { return offset_; }
  void showsPrec(int d, String& out) const override;

 private:
  String description_;
  Word8 byte_;
  Int64 offset_;
};

class Text {
 public:
  class const_iterator;
  using iterator = const_iterator;
  using value_type = Char;

  // The empty text.
  Text() noexcept = default;

  // The characters of s; a surrogate code point (U+D800 to U+DFFF), or a value above U+10FFFF,
  // becomes U+FFFD.
  static Text pack(std::u32string_view s);
  // The text of one character, replaced like `pack`.
  static Text singleton(Char c);
  // A text over bytes that the caller knows to be well-formed UTF-8; shares their storage.
  static Text unsafeFromUtf8(ByteString bytes) noexcept { return Text(std::move(bytes)); }

  // The characters, decoded.
  [[nodiscard]] String unpack() const;
  // The UTF-8 bytes (the storage itself).
  [[nodiscard]] const ByteString& utf8() const noexcept { return bytes_; }
  [[nodiscard]] std::string_view view() const noexcept { return bytes_.view(); }

  [[nodiscard]] bool null() const noexcept { return bytes_.empty(); }
  [[nodiscard]] bool empty() const noexcept { return bytes_.empty(); }
  // The number of characters (a count over the bytes).
  [[nodiscard]] Int length() const noexcept;
  // The number of UTF-8 bytes.
  [[nodiscard]] Int lengthBytes() const noexcept { return bytes_.length(); }

  // The characters in order, decoded as the walk reaches them.
  [[nodiscard]] const_iterator begin() const noexcept;
  [[nodiscard]] const_iterator end() const noexcept;

  friend bool operator==(const Text& a, const Text& b) noexcept { return a.bytes_ == b.bytes_; }
  // By code points, which is the order of the UTF-8 bytes.
  friend std::strong_ordering operator<=>(const Text& a, const Text& b) noexcept {
    return a.bytes_ <=> b.bytes_;
  }
  friend Text operator+(const Text& a, const Text& b) { return Text(a.bytes_ + b.bytes_); }

 private:
  explicit Text(ByteString bytes) noexcept : bytes_(std::move(bytes)) {}
  ByteString bytes_;
};

// A forward walk over the characters of a text; valid while the text's storage lives.
class Text::const_iterator {
 public:
  using value_type = Char;
  using difference_type = std::ptrdiff_t;
  using iterator_category = std::forward_iterator_tag;

  const_iterator() noexcept = default;
  explicit const_iterator(const Word8* p) noexcept : p_(p) {}

  Char operator*() const noexcept;
  const_iterator& operator++() noexcept {
    p_ += sequenceLength(*p_);
    return *this;
  }
  const_iterator operator++(int) noexcept {
    const_iterator old = *this;
    ++*this;
    return old;
  }
  friend bool operator==(const_iterator a, const_iterator b) noexcept { return a.p_ == b.p_; }
  // The position in the UTF-8 bytes.
  [[nodiscard]] const Word8* position() const noexcept { return p_; }

  // The number of bytes of the well-formed sequence led by b.
  static constexpr int sequenceLength(Word8 b) noexcept {
    return b < 0x80 ? 1 : b < 0xE0 ? 2 : b < 0xF0 ? 3 : 4;
  }

 private:
  const Word8* p_ = nullptr;
};

inline Text::const_iterator Text::begin() const noexcept { return const_iterator(bytes_.begin()); }
inline Text::const_iterator Text::end() const noexcept { return const_iterator(bytes_.end()); }

// The text of well-formed UTF-8 bytes, sharing their storage. Failure: any ill-formed or
// cut-off sequence (an overlong form, a surrogate, a value above U+10FFFF, a stray
// continuation byte) raises `UnicodeException` naming its first byte and that byte's offset.
[[nodiscard]] Text decodeUtf8(const ByteString& bytes);
// The text whose characters are the bytes, each taken as the character of that code (U+0000 to
// U+00FF); an all-ASCII input shares its storage.
[[nodiscard]] Text decodeLatin1(const ByteString& bytes);
// The UTF-8 bytes of t, without a copy.
[[nodiscard]] inline const ByteString& encodeUtf8(const Text& t) noexcept { return t.utf8(); }

// The length of the longest well-formed UTF-8 prefix of [p, p + n), so that a whole input is
// well-formed exactly when the result is n.
[[nodiscard]] std::size_t validUtf8Prefix(const Word8* p, std::size_t n) noexcept;

// Substring search over the characters (and so over the UTF-8 bytes).
[[nodiscard]] bool isPrefixOf(const Text& prefix, const Text& t) noexcept;
[[nodiscard]] bool isSuffixOf(const Text& suffix, const Text& t) noexcept;
[[nodiscard]] bool isInfixOf(const Text& needle, const Text& t) noexcept;
// The text before the first occurrence of needle, and the rest from there (views of t); the
// whole text and an empty rest when needle does not occur. An empty needle occurs at the start.
[[nodiscard]] std::pair<Text, Text> breakOn(const Text& needle, const Text& t);

// Shown as a string literal of its characters.
template <>
struct Show<Text> {
  static void showsPrec(int, const Text& t, String& out) { showStringLiteral(t.unpack(), out); }
};

template <>
struct Semigroup<Text> {
  static Text append(const Text& a, const Text& b) { return a + b; }
};
template <>
struct Monoid<Text> {
  static Text mempty() { return {}; }
};

}  // namespace foundry::platform
