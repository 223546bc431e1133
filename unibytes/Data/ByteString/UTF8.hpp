// Data.ByteString.UTF8
//
// UTF-8 text in strict byte strings: the first character with its byte count, splitting, taking
// and dropping by characters, spans, folds, counting, lines, and building from characters. No
// operation fails on bad input: a malformed or cut-off sequence reads as U+FFFD with a fixed
// byte count (the byte-string rules, which the generic and lazy modules follow too), so every
// byte belongs to exactly one character. Every part returned is a view of the input.
//
//   namespace bsu = foundry::data_bytestring_utf8;
//   namespace platform = foundry::platform;
//   auto b = platform::ByteString::pack({0xC3, 0xA9, 0x21});
//   bsu::decode(b);                        // (U'\u00E9', 2)
//   bsu::splitAt(1, b);                    // ({C3 A9}, {21}), views of b
//   bsu::length(platform::ByteString::pack({0xC0, 0x80}));   // 2: two U+FFFD
//   bsu::fromString(platform::String(U"\u00E9"));            // {C3 A9}
//
// `toString`, `lines` and `linesPrime` give views over the byte string (they keep its storage
// alive); their elements are worked out as they are reached.
#pragma once

#include <cstddef>
#include <cstring>
#include <iterator>
#include <optional>
#include <ranges>
#include <type_traits>
#include <utility>
#include <vector>

#include <platform/bytes/bytestring.hpp>
#include <platform/core/base.hpp>
#include <platform/core/lazy.hpp>
#include <platform/core/list.hpp>

#include "Codec/Binary/detail/foldr.hpp"
#include "Codec/Binary/detail/utf8.hpp"

namespace foundry::data_bytestring_utf8 {

// U+FFFD, the character of every malformed sequence.
inline constexpr platform::Char replacement_char = U'\uFFFD';

namespace detail {
template <bool KeepLineFeed>
class Lines;
class Chars;
}  // namespace detail

// The first character and the number of bytes it took (1 to 4), or nothing for an empty input.
[[nodiscard]] std::optional<std::pair<platform::Char, platform::Int64>> decode(
    const platform::ByteString& bs);
// The first character and the bytes after it, or nothing for an empty input.
[[nodiscard]] std::optional<std::pair<platform::Char, platform::ByteString>> uncons(
    const platform::ByteString& bs);
// The bytes of the first n characters and the rest: (empty, bs) for n <= 0, (bs, empty) when bs
// holds n characters or fewer.
[[nodiscard]] std::pair<platform::ByteString, platform::ByteString> splitAt(
    platform::Int64 n, const platform::ByteString& bs);
[[nodiscard]] platform::ByteString take(platform::Int64 n, const platform::ByteString& bs);
[[nodiscard]] platform::ByteString drop(platform::Int64 n, const platform::ByteString& bs);
// The longest prefix whose characters satisfy p, and the rest. p is called once per character
// up to and including the first that fails it, and never after.
template <class P>
[[nodiscard]] std::pair<platform::ByteString, platform::ByteString> span(
    P&& p, const platform::ByteString& bs);
// `span` with p negated (`break` is a C++ keyword).
template <class P>
[[nodiscard]] std::pair<platform::ByteString, platform::ByteString> break_(
    P&& p, const platform::ByteString& bs);
// f(c1, f(c2, ... f(cn, z))). When f takes the accumulator as a `platform::Lazy<B>`, the fold of
// the rest is computed only if f forces it (a function that never does ends the walk after one
// character), f called once per character and a force nesting on the platform's growing stack
// (see detail/foldr.hpp); a function taking a plain B gets a loop from the right.
template <class F, class B>
[[nodiscard]] B foldr(F&& f, B z, const platform::ByteString& bs);
// f(... f(f(z, c1), c2) ..., cn), a loop; each accumulator is evaluated (`platform::whnf`)
// before the next character is decoded.
template <class F, class B>
[[nodiscard]] B foldl(F&& f, B z, const platform::ByteString& bs);
// The characters, as a forward view; `platform::collect<String>(toString(bs))` makes a string.
[[nodiscard]] detail::Chars toString(const platform::ByteString& bs);
// The number of characters; `length_loop` adds it to k.
[[nodiscard]] platform::Int64 length(const platform::ByteString& bs);
[[nodiscard]] platform::Int64 length_loop(platform::Int64 k, const platform::ByteString& bs);
// The lines, without (`lines`) or with (`linesPrime`) their line feeds, found by a byte search
// (no decoding); a final line feed adds no empty line.
[[nodiscard]] detail::Lines<false> lines(const platform::ByteString& bs);
[[nodiscard]] detail::Lines<true> linesPrime(const platform::ByteString& bs);
// A new byte string of the UTF-8 bytes of c.
[[nodiscard]] platform::ByteString fromChar(platform::Char c);
// A new byte string of the UTF-8 bytes of the characters, allocated once at its exact length (a
// forward range is read twice; a single-pass range is first gathered into a string).
template <std::ranges::input_range R>
[[nodiscard]] platform::ByteString fromString(R&& chars);

// ---------------------------------------------------------------------------------------------

namespace detail {

using codec_binary_unibytes::detail::Decoded;
using codec_binary_unibytes::detail::stepAt;

// The characters of the bytes [p, e), kept alive by a value of type Keep.
template <class Keep>
class CharsOf : public std::ranges::view_interface<CharsOf<Keep>> {
 public:
  CharsOf() = default;
  CharsOf(Keep keep, const platform::Word8* p, const platform::Word8* e)
      : keep_(std::move(keep)), p_(p), e_(e) {}

  class iterator {
   public:
    using value_type = platform::Char;
    using difference_type = std::ptrdiff_t;
    using iterator_concept = std::forward_iterator_tag;
    using iterator_category = std::input_iterator_tag;
    iterator() = default;
    iterator(const platform::Word8* p, const platform::Word8* e) : p_(p), e_(e) { load(); }
    platform::Char operator*() const { return d_.c; }
    iterator& operator++() {
      p_ += d_.n;
      load();
      return *this;
    }
    iterator operator++(int) {
      iterator t = *this;
      ++*this;
      return t;
    }
    friend bool operator==(const iterator& a, const iterator& b) { return a.p_ == b.p_; }

   private:
    void load() {
      if (p_ == e_) return;
      if (*p_ < 0x80) {
        d_ = {*p_, 1};
      } else {
        d_ = stepAt(p_, static_cast<std::size_t>(e_ - p_));
      }
    }
    const platform::Word8* p_ = nullptr;
    const platform::Word8* e_ = nullptr;
    Decoded d_{0, 0};
  };

  iterator begin() const { return iterator(p_, e_); }
  iterator end() const { return iterator(e_, e_); }
  // At most one character per byte.
  [[nodiscard]] std::size_t reserve_hint() const { return static_cast<std::size_t>(e_ - p_); }

 private:
  Keep keep_{};
  const platform::Word8* p_ = nullptr;
  const platform::Word8* e_ = nullptr;
};

class Chars : public CharsOf<platform::ByteString> {
 public:
  using CharsOf<platform::ByteString>::CharsOf;
};

// The lines of a byte string, as views of it.
template <bool KeepLineFeed>
class Lines : public std::ranges::view_interface<Lines<KeepLineFeed>> {
 public:
  Lines() = default;
  explicit Lines(platform::ByteString bs) : bs_(std::move(bs)) {}

  class iterator {
   public:
    using value_type = platform::ByteString;
    using difference_type = std::ptrdiff_t;
    using iterator_concept = std::forward_iterator_tag;
    using iterator_category = std::input_iterator_tag;
    iterator() = default;
    iterator(const platform::ByteString* bs, std::size_t pos) : bs_(bs), pos_(pos) { find(); }
    platform::ByteString operator*() const {
      return platform::ByteString(bs_->owner(), bs_->data() + pos_, len_);
    }
    iterator& operator++() {
      pos_ = next_;
      find();
      return *this;
    }
    iterator operator++(int) {
      iterator t = *this;
      ++*this;
      return t;
    }
    friend bool operator==(const iterator& a, const iterator& b) { return a.pos_ == b.pos_; }

   private:
    void find() {
      std::size_t n = bs_->size();
      if (pos_ >= n) return;
      const platform::Word8* p = bs_->data();
      const void* hit = std::memchr(p + pos_, '\n', n - pos_);
      if (!hit) {
        len_ = n - pos_;
        next_ = n;
      } else {
        std::size_t i = static_cast<std::size_t>(static_cast<const platform::Word8*>(hit) - p);
        len_ = i - pos_ + (KeepLineFeed ? 1 : 0);
        next_ = i + 1;
      }
    }
    const platform::ByteString* bs_ = nullptr;
    std::size_t pos_ = 0, len_ = 0, next_ = 0;
  };

  iterator begin() const { return iterator(&bs_, 0); }
  iterator end() const { return iterator(&bs_, bs_.size()); }

 private:
  platform::ByteString bs_;
};

[[nodiscard]] inline Decoded stepOf(const platform::ByteString& bs, std::size_t pos) {
  return codec_binary_unibytes::detail::stepIn(bs.data(), bs.size(), pos);
}

}  // namespace detail

inline std::optional<std::pair<platform::Char, platform::Int64>> decode(
    const platform::ByteString& bs) {
  if (bs.empty()) return std::nullopt;
  detail::Decoded d = detail::stepOf(bs, 0);
  return std::pair<platform::Char, platform::Int64>{d.c, d.n};
}

template <class P>
std::pair<platform::ByteString, platform::ByteString> span(P&& p, const platform::ByteString& bs) {
  std::size_t pos = codec_binary_unibytes::detail::spanBytes(p, bs.data(), bs.size());
  return bs.splitAt(static_cast<platform::Int64>(pos));
}

template <class P>
std::pair<platform::ByteString, platform::ByteString> break_(P&& p,
                                                             const platform::ByteString& bs) {
  return span([&p](platform::Char c) { return !p(c); }, bs);
}

template <class F, class B>
B foldr(F&& f, B z, const platform::ByteString& bs) {
  if constexpr (std::is_invocable_v<F&, platform::Char, B>) {
    std::vector<platform::Char> cs = platform::collect<std::vector<platform::Char>>(toString(bs));
    for (auto it = cs.rbegin(); it != cs.rend(); ++it) z = f(*it, std::move(z));
    return z;
  } else {
    using Walk = codec_binary_unibytes::detail::BufferWalk<platform::ByteString>;
    return platform::lazyFoldr(Walk({bs, bs.data(), bs.size(), 0}),
                               std::decay_t<F>(std::forward<F>(f)), std::move(z));
  }
}

template <class F, class B>
B foldl(F&& f, B z, const platform::ByteString& bs) {
  std::size_t pos = 0, n = bs.size();
  while (pos < n) {
    detail::Decoded d = detail::stepOf(bs, pos);
    z = f(std::move(z), d.c);
    (void)platform::whnf(z);
    pos += static_cast<std::size_t>(d.n);
  }
  return z;
}

template <std::ranges::input_range R>
platform::ByteString fromString(R&& chars) {
  using codec_binary_unibytes::detail::encodeCharTo;
  using codec_binary_unibytes::detail::encodedLength;
  if constexpr (std::ranges::forward_range<R>) {
    std::size_t n = 0;
    for (auto&& c : chars)
      n += static_cast<std::size_t>(encodedLength(static_cast<platform::Char>(c)));
    return platform::ByteString::create(n, [&](platform::Word8* p) {
      for (auto&& c : chars) p += encodeCharTo(static_cast<platform::Char>(c), p);
    });
  } else {
    return fromString(platform::collect<platform::String>(std::forward<R>(chars)));
  }
}

}  // namespace foundry::data_bytestring_utf8
