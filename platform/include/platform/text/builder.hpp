// platform/text/builder.hpp
//
// The text builder: a description of text output, built by O(1) appends of characters,
// character strings and texts, and run into lazy text. It is a byte builder (bytes/builder.hpp)
// whose output is well-formed UTF-8 that never splits a character between two buffers, so every
// buffer it fills is a chunk of whole characters.
//
//   namespace platform = foundry::platform;
//   using platform::TextBuilder;
//   TextBuilder b = platform::append(TextBuilder::fromText(platform::Text::pack(U"caf")),
//                                    TextBuilder::singleton(U'\u00e9'));
//   platform::toLazyText(b).toStrict().unpack();      // U"caf\u00e9"
//   platform::toLazyTextWith(4, b).toChunks().size(); // 2: "caf" and "\u00e9"
//
// Builders are immutable values; each run writes the output anew, in constant stack however
// deeply appends nest, and may share the builder with other threads.
#pragma once

#include <cstddef>
#include <utility>

#include <platform/bytes/builder.hpp>
#include <platform/core/base.hpp>
#include <platform/core/monoid.hpp>
#include <platform/text/lazytext.hpp>
#include <platform/text/text.hpp>

namespace foundry::platform {

class TextBuilder {
 public:
  // The empty builder.
  TextBuilder() noexcept = default;
  // The character c; a surrogate code point (or a value above U+10FFFF) is written as U+FFFD.
  static TextBuilder singleton(Char c);
  // The characters of s, replaced like `singleton`.
  static TextBuilder fromString(String s);
  // The characters of t, copied into the buffers as they come.
  static TextBuilder fromText(const Text& t);
  // The text builder of a byte builder that the caller knows to write well-formed UTF-8 and to
  // end a buffer only between characters.
  static TextBuilder unsafeFromBuilder(Builder b) noexcept { return TextBuilder(std::move(b)); }

  // The byte builder of the UTF-8 output.
  [[nodiscard]] const Builder& builder() const noexcept { return b_; }

 private:
  explicit TextBuilder(Builder b) noexcept : b_(std::move(b)) {}
  Builder b_;
};

template <>
struct Semigroup<TextBuilder> {
  static TextBuilder append(const TextBuilder& a, const TextBuilder& b) {
    return TextBuilder::unsafeFromBuilder(appendBuilders(a.builder(), b.builder()));
  }
};
template <>
struct Monoid<TextBuilder> {
  static TextBuilder mempty() { return {}; }
};

// The size of the first buffer of `toLazyText`, in bytes, and of the buffers after it.
inline constexpr std::size_t smallChunkSize = 112;
inline constexpr std::size_t defaultTextChunkSize = 16384;

// The output of b as lazy text, produced chunk by chunk as it is consumed, with a first buffer
// of `smallChunkSize` bytes. A failure raised by the builder is raised when the chunk it falls
// in is demanded, and again on every later demand; the chunks before it stay delivered.
[[nodiscard]] LazyText toLazyText(const TextBuilder& b);
// `toLazyText` with a first buffer of `firstChunkSize` bytes.
[[nodiscard]] LazyText toLazyTextWith(std::size_t firstChunkSize, const TextBuilder& b);

}  // namespace foundry::platform
