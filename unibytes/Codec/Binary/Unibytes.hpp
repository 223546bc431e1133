// Codec.Binary.Unibytes
//
// UTF-8 over plain lists: characters to bytes (or to characters standing for bytes, U+0000 to
// U+00FF) and back. This module holds the encoding rule of a character that every builder of the
// library follows. Its decoder has rules of its own, which differ from the byte-string decoders'
// on two-byte overlong forms (C0 80 is one U+FFFD here, two there) and on leads F8 to FD (five-
// and six-byte forms are one U+FFFD here, one per byte there). Malformed input never fails: it
// reads as U+FFFD.
//
//   namespace cbu = foundry::codec_binary_unibytes;
//   namespace platform = foundry::platform;
//   cbu::encodeChar(U'\u20AC');                                  // {0xE2, 0x82, 0xAC}
//   auto s = platform::collect<platform::String>(cbu::decode(std::vector<platform::Word8>{
//       0xC3, 0xA9, 0xE2, 0x41}));                               // U"\u00E9\uFFFDA"
//   cbu::isUTF8Encoded(platform::String(U"\u00C3\u00A9"));      // true
//   cbu::utf8Encode(platform::String(U"\u00E9"));               // U"\u00C3\u00A9"
//
// `encode`, `encodeString`, `decode` and `decodeString` give on-demand lists (input views): an
// element is worked out when it is first looked at, reading the argument no further than that
// element needs, so they run over endless inputs. The argument is any input range; an lvalue
// container is read in place (it must outlive the view), an rvalue is moved into the view.
#pragma once

#include <cstddef>
#include <optional>
#include <ranges>
#include <utility>
#include <vector>

#include <platform/bytes/bytestring.hpp>
#include <platform/core/base.hpp>
#include <platform/core/list.hpp>

#include "Codec/Binary/detail/utf8.hpp"

namespace foundry::codec_binary_unibytes {

// The 1 to 4 UTF-8 bytes of c (surrogates as three bytes, like any other value).
[[nodiscard]] std::vector<platform::Word8> encodeChar(platform::Char c);

// The UTF-8 bytes of the characters, in order; a character is encoded when its first byte is
// looked at, and the next one is not read before its own first byte is.
template <std::ranges::input_range R>
[[nodiscard]] auto encode(R&& chars);

// `encode` with each byte as the character of the same value.
template <std::ranges::input_range R>
[[nodiscard]] auto encodeString(R&& chars);

// The characters of a list of bytes, by the list rules; a character examines only the bytes of
// its own sequence, up to the first missing or offending one (an offending byte starts the next
// sequence).
template <std::ranges::input_range R>
[[nodiscard]] auto decode(R&& bytes);

// `decode` of the bytes that the characters stand for. Raises `platform::errorByteOutOfRange`
// (an `ErrorCall` naming the value) when the decoder reaches a character above U+00FF; the
// characters before it have been delivered.
template <std::ranges::input_range R>
[[nodiscard]] auto decodeString(R&& chars);

// Whether the characters, read as bytes, are well-formed UTF-8 by the list rules: false at the
// first sequence that `decode` would read as U+FFFD, or at a character above U+00FF in the
// position of a first byte, looking at nothing after it. In the position of a continuation byte
// any character whose code point masked with 0xC0 is 0x80 passes, so U+00C3 U+01A9 is true.
template <std::ranges::input_range R>
[[nodiscard]] bool isUTF8Encoded(R&& chars);

// The string itself when `isUTF8Encoded` holds for it, else `encodeString` of it: a string that
// may already hold UTF-8 bytes becomes one that surely does, never encoded twice. Reads its
// argument twice, so it takes a forward range.
template <std::ranges::forward_range R>
[[nodiscard]] platform::String utf8Encode(const R& chars);

// ---------------------------------------------------------------------------------------------

namespace detail {

template <class V>
class Encoder {
 public:
  explicit Encoder(V base) : base_(std::move(base)) {}
  std::optional<platform::Word8> operator()() {
    if (i_ < n_) return buf_[i_++];
    if (!it_) it_.emplace(std::ranges::begin(base_));
    if (*it_ == std::ranges::end(base_)) return std::nullopt;
    platform::Char c = static_cast<platform::Char>(**it_);
    ++*it_;
    n_ = encodeCharTo(c, buf_);
    i_ = 1;
    return buf_[0];
  }

 private:
  V base_;
  std::optional<std::ranges::iterator_t<V>> it_;
  platform::Word8 buf_[4] = {};
  int n_ = 0, i_ = 0;
};

template <class V>
class ListDecoder {
 public:
  explicit ListDecoder(V base) : base_(std::move(base)) {}
  std::optional<platform::Char> operator()() {
    if (!it_) it_.emplace(std::ranges::begin(base_));
    auto next = [this]() -> std::optional<platform::Word8> {
      if (*it_ == std::ranges::end(base_)) return std::nullopt;
      platform::Word8 b = static_cast<platform::Word8>(**it_);
      ++*it_;
      return b;
    };
    platform::Word8 b0;
    if (pending_) {
      b0 = *pending_;
      pending_.reset();
    } else {
      std::optional<platform::Word8> b = next();
      if (!b) return std::nullopt;
      b0 = *b;
    }
    ListDecoded<platform::Word8> d = stepList(b0, next);
    pending_ = d.offending;
    return d.c;
  }

 private:
  V base_;
  std::optional<std::ranges::iterator_t<V>> it_;
  std::optional<platform::Word8> pending_;
};

struct ToByte {
  platform::Word8 operator()(platform::Char c) const {
    return platform::toWord8(static_cast<platform::Int64>(c));
  }
};
struct ToChar {
  platform::Char operator()(platform::Word8 b) const { return static_cast<platform::Char>(b); }
};

}  // namespace detail

template <std::ranges::input_range R>
auto encode(R&& chars) {
  using V = std::views::all_t<R>;
  return platform::unfold<platform::Word8>(
      detail::Encoder<V>(std::views::all(std::forward<R>(chars))));
}

template <std::ranges::input_range R>
auto encodeString(R&& chars) {
  return encode(std::forward<R>(chars)) | std::views::transform(detail::ToChar{});
}

template <std::ranges::input_range R>
auto decode(R&& bytes) {
  using V = std::views::all_t<R>;
  return platform::unfold<platform::Char>(
      detail::ListDecoder<V>(std::views::all(std::forward<R>(bytes))));
}

template <std::ranges::input_range R>
auto decodeString(R&& chars) {
  return decode(std::views::all(std::forward<R>(chars)) | std::views::transform(detail::ToByte{}));
}

template <std::ranges::input_range R>
bool isUTF8Encoded(R&& chars) {
  auto it = std::ranges::begin(chars);
  auto end = std::ranges::end(chars);
  auto next = [&]() -> std::optional<platform::Char> {
    if (it == end) return std::nullopt;
    platform::Char c = static_cast<platform::Char>(*it);
    ++it;
    return c;
  };
  while (std::optional<platform::Char> c = next()) {
    if (!detail::stepList(*c, next).valid) return false;
  }
  return true;
}

template <std::ranges::forward_range R>
platform::String utf8Encode(const R& chars) {
  if (isUTF8Encoded(chars)) return platform::collect<platform::String>(chars);
  return platform::collect<platform::String>(encodeString(chars));
}

}  // namespace foundry::codec_binary_unibytes
