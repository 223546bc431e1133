// Data.ByteString.Lazy.UTF8
//
// UTF-8 text in lazy byte strings, by the byte-string rules of Data.ByteString.UTF8: a sequence
// whose bytes lie in several chunks reads as if they were contiguous. The operations examine
// only the bytes their results need, and produce a chunk only when they reach it: a step looks
// at the lead byte and then each continuation position in turn, up to the first missing or bad
// one. Cuts (`splitAt`, `take`, `drop`, `span`, `lines`) are made on the given input with the
// platform's lazy cuts, so their parts share its chunks.
//
//   namespace lu = foundry::data_bytestring_lazy_utf8;
//   namespace platform = foundry::platform;
//   auto s = platform::LazyByteString::fromChunks({platform::ByteString::pack({0xE2}),
//                                                   platform::ByteString::pack({0x82, 0xAC, 0x78})});
//   lu::decode(s);                         // (U'\u20AC', 3)
//   lu::length(s);                         // 2
//   lu::take(1, s).toStrict();             // {E2 82 AC}
//   lu::fromString(platform::String(U"abc")).toChunks().size();   // 1: 3 bytes
//
// `toString`, `lines` and `linesPrime` give on-demand lists: an element is worked out when it is
// first looked at. A failure raised while a chunk is produced passes through, when that chunk is
// needed.
#pragma once

#include <algorithm>
#include <cstddef>
#include <cstring>
#include <memory>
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

namespace foundry::data_bytestring_lazy_utf8 {

// U+FFFD, the character of every malformed sequence.
inline constexpr platform::Char replacement_char = U'\uFFFD';

namespace detail {
class Cursor;
class Chars;
template <bool KeepLineFeed>
struct LineStep;
template <bool KeepLineFeed>
class Lines;
}  // namespace detail

// The first character and the number of bytes it took (1 to 4), or nothing for an empty input.
// Produces the chunks the step examines.
[[nodiscard]] std::optional<std::pair<platform::Char, platform::Int64>> decode(
    const platform::LazyByteString& s);
// The first character and the input after its bytes (sharing the input's chunks; nothing past
// what the step examined is produced), or nothing for an empty input.
[[nodiscard]] std::optional<std::pair<platform::Char, platform::LazyByteString>> uncons(
    const platform::LazyByteString& s);
// The first n characters and the rest, cut from the input at their byte count: (empty, s) for
// n <= 0, (s, empty) when s holds fewer than n. Counting produces no chunk past the last counted
// character but the one that tells an unfinished sequence.
[[nodiscard]] std::pair<platform::LazyByteString, platform::LazyByteString> splitAt(
    platform::Int64 n, const platform::LazyByteString& s);
[[nodiscard]] platform::LazyByteString take(platform::Int64 n, const platform::LazyByteString& s);
[[nodiscard]] platform::LazyByteString drop(platform::Int64 n, const platform::LazyByteString& s);
// The longest prefix whose characters satisfy p, and the rest; p is called once per examined
// character, in order, up to the first that fails it. No chunk after the bytes examined to
// decide that character is produced.
template <class P>
[[nodiscard]] std::pair<platform::LazyByteString, platform::LazyByteString> span(
    P&& p, const platform::LazyByteString& s);
// `span` with p negated (`break` is a C++ keyword).
template <class P>
[[nodiscard]] std::pair<platform::LazyByteString, platform::LazyByteString> break_(
    P&& p, const platform::LazyByteString& s);
// f(c1, f(c2, ... f(cn, z))). When f takes the accumulator as a `platform::Lazy<B>`, the rest
// is decoded only if f forces it, f called once per character and a force nesting on the
// platform's growing stack; a function taking a plain B gets a loop from the right.
template <class F, class B>
[[nodiscard]] B foldr(F&& f, B z, const platform::LazyByteString& s);
// f(... f(f(z, c1), c2) ..., cn), a loop evaluating each accumulator; produces every chunk.
template <class F, class B>
[[nodiscard]] B foldl(F&& f, B z, const platform::LazyByteString& s);
// The characters, one decoding step per element looked at.
[[nodiscard]] detail::Chars toString(const platform::LazyByteString& s);
// The number of characters (`length_loop`: k plus it); produces every chunk, in constant stack.
[[nodiscard]] platform::Int length(const platform::LazyByteString& s);
[[nodiscard]] platform::Int length_loop(platform::Int k, const platform::LazyByteString& s);
// The lines, without (`lines`) or with (`linesPrime`) their line feeds: one byte search per
// line, from the byte after the previous line feed; a final line feed adds no empty line.
[[nodiscard]] detail::Lines<false> lines(const platform::LazyByteString& s);
[[nodiscard]] detail::Lines<true> linesPrime(const platform::LazyByteString& s);
// The UTF-8 bytes of the characters in chunks of growing size (buffers of 32, 64, ... 4080
// bytes, each chunk up to 3 bytes short of its buffer, no character split between chunks).
// A chunk is encoded when the consumer reaches it, reading the characters no further. An lvalue
// container is read in place and must outlive the result; an rvalue is moved into it.
template <std::ranges::input_range R>
[[nodiscard]] platform::LazyByteString fromString(R&& chars);
// `fromString` with a first buffer of n bytes; a size below 4 is taken as 4, the least that
// holds any character.
template <std::ranges::input_range R>
[[nodiscard]] platform::LazyByteString packChunks(platform::Int64 n, R&& chars);

// ---------------------------------------------------------------------------------------------

namespace detail {

using codec_binary_unibytes::detail::Decoded;

// A position in a lazy byte string: the current chunk, the offset in it and the chunks after
// it. The next chunk is produced only when a byte of it is needed.
class Cursor {
 public:
  explicit Cursor(platform::LazyByteString s) : rest_(std::move(s)) {}
  // Whether no byte is left; produces the next chunk when the current one is used up.
  bool atEnd() {
    if (off_ < chunk_.size()) return false;
    return !load();
  }
  // Decodes at the position (not at the end) and moves past the character's bytes.
  Decoded step() {
    const platform::Word8* p = chunk_.data() + off_;
    std::size_t left = chunk_.size() - off_;
    if (*p < 0x80) {
      ++off_;
      return {*p, 1};
    }
    if (left >= 4) {
      Decoded d = codec_binary_unibytes::detail::stepAt(p, left);
      off_ += static_cast<std::size_t>(d.n);
      return d;
    }
    return stepAcross(false);
  }
  // The byte count of the character at the position (not at the end), moving past it.
  int count() {
    const platform::Word8* p = chunk_.data() + off_;
    std::size_t left = chunk_.size() - off_;
    if (*p < 0x80 || left >= 4) {
      int n = *p < 0x80 ? 1 : codec_binary_unibytes::detail::countAt(p, left);
      off_ += static_cast<std::size_t>(n);
      return n;
    }
    return stepAcross(true).n;
  }
  // The bytes from the position on; the chunks after the current one stay as they are.
  [[nodiscard]] platform::LazyByteString remaining() const {
    if (off_ >= chunk_.size()) return rest_;
    return platform::LazyByteString::chunk(chunk_.drop(static_cast<platform::Int64>(off_)), rest_);
  }
  [[nodiscard]] const platform::ByteString& chunk() const { return chunk_; }
  [[nodiscard]] std::size_t offset() const { return off_; }
  void setOffset(std::size_t off) { off_ = off; }
  // Makes the next chunk current (producing it); false at the end.
  bool load();

 private:
  Decoded stepAcross(bool countOnly);
  platform::ByteString chunk_;
  std::size_t off_ = 0;
  platform::LazyByteString rest_;
};

// The walk of a right fold: the characters from a position, one decoding step each.
struct CursorWalk {
  using Pos = platform::LazyByteString;
  explicit CursorWalk(Pos s) : cur(std::move(s)) {}
  std::optional<platform::Char> next() {
    if (cur.atEnd()) return std::nullopt;
    return cur.step().c;
  }
  Cursor cur;
};

// The characters of a lazy byte string, an on-demand list: a character is decoded when it is
// first looked at (dereferenced, or compared with the end); advancing past one never looked at
// decodes it to move past it.
class Chars : public std::ranges::view_interface<Chars> {
 public:
  explicit Chars(platform::LazyByteString s) : cur_(std::move(s)) {}
  Chars(Chars&&) = default;
  Chars& operator=(Chars&&) = default;

  class iterator {
   public:
    using value_type = platform::Char;
    using difference_type = std::ptrdiff_t;
    using iterator_concept = std::input_iterator_tag;
    iterator() = default;
    explicit iterator(Chars* v) : v_(v) {}
    platform::Char operator*() const { return v_->look(); }
    iterator& operator++() {
      v_->advance();
      return *this;
    }
    void operator++(int) { ++*this; }
    friend bool operator==(const iterator& i, std::default_sentinel_t) { return i.atEnd(); }

   private:
    bool atEnd() const { return v_->atEnd(); }
    Chars* v_ = nullptr;
  };

  iterator begin() { return iterator(this); }
  std::default_sentinel_t end() const { return {}; }

 private:
  bool atEnd() {
    if (looked_) return false;
    if (cur_.atEnd()) return true;
    c_ = cur_.step().c;
    looked_ = true;
    return false;
  }
  platform::Char look() {
    (void)atEnd();
    return c_;
  }
  void advance() {
    (void)atEnd();
    looked_ = false;
  }
  Cursor cur_;
  platform::Char c_ = 0;
  bool looked_ = false;
};

template <bool KeepLineFeed>
struct LineStep {
  Cursor cur;
  // The next line into out, or false at the end. A line that ends in the current chunk is a view
  // of it, found here; any other takes `across`.
  // out is the caller's own: a line of the same chunk as the last one is cut in place, with no
  // change of counts.
  bool next(platform::LazyByteString& out) {
    const platform::ByteString& c = cur.chunk();
    std::size_t off = cur.offset();
    if (off < c.size()) {
      if (const void* hit = std::memchr(c.data() + off, '\n', c.size() - off)) {
        auto i = static_cast<std::size_t>(static_cast<const platform::Word8*>(hit) - c.data());
        cur.setOffset(i + 1);
        std::size_t n = i - off + (KeepLineFeed ? 1 : 0);
        if (!out.unsafeRecut(c, c.data() + off, n))
          out = platform::LazyByteString::fromStrict(platform::ByteString(c.owner(), c.data() + off, n));
        return true;
      }
    }
    return across(out);
  }
  bool across(platform::LazyByteString& out);
};

// The lines of a lazy byte string, an on-demand list: a line is cut when first looked at
// (dereferenced, or compared with the end); advancing past one never looked at cuts it to move
// past it. Each line is held here until the walk moves on.
template <bool KeepLineFeed>
class Lines : public std::ranges::view_interface<Lines<KeepLineFeed>> {
 public:
  explicit Lines(platform::LazyByteString s) : step_{Cursor(std::move(s))} {}
  Lines(Lines&&) = default;
  Lines& operator=(Lines&&) = default;

  class iterator {
   public:
    using value_type = platform::LazyByteString;
    using difference_type = std::ptrdiff_t;
    using iterator_concept = std::input_iterator_tag;
    iterator() = default;
    explicit iterator(Lines* v) : v_(v) {}
    const platform::LazyByteString& operator*() const {
      v_->fill();
      return v_->line_;
    }
    const platform::LazyByteString* operator->() const { return &**this; }
    iterator& operator++() {
      v_->fill();
      v_->ready_ = false;
      return *this;
    }
    void operator++(int) { ++*this; }
    friend bool operator==(const iterator& i, std::default_sentinel_t) { return i.atEnd(); }

   private:
    bool atEnd() const { return !v_->fill(); }
    Lines* v_ = nullptr;
  };

  iterator begin() { return iterator(this); }
  std::default_sentinel_t end() const { return {}; }

 private:
  bool fill() {
    if (!ready_) {
      has_ = step_.next(line_);
      if (!has_) line_ = platform::LazyByteString();
      ready_ = true;
    }
    return has_;
  }
  LineStep<KeepLineFeed> step_;
  platform::LazyByteString line_;
  bool ready_ = false;
  bool has_ = false;
};
extern template struct LineStep<false>;
extern template struct LineStep<true>;

template <class V>
struct PackState {
  V base;
  std::optional<std::ranges::iterator_t<V>> it;
};

template <class V>
struct PackStep {
  std::shared_ptr<PackState<V>> st;
  std::size_t size;
  platform::LazyByteString operator()() const {
    using codec_binary_unibytes::detail::encodeCharTo;
    PackState<V>& s = *st;
    if (!s.it) s.it.emplace(std::ranges::begin(s.base));
    auto end = std::ranges::end(s.base);
    if (*s.it == end) return {};
    platform::ByteString c = platform::ByteString::createAndTrim(size, [&](platform::Word8* p) {
      std::size_t w = 0;
      while (w + 4 <= size && *s.it != end) {
        platform::Char ch = static_cast<platform::Char>(**s.it);
        ++*s.it;
        w += static_cast<std::size_t>(encodeCharTo(ch, p + w));
      }
      return w;
    });
    if (*s.it == end) return platform::LazyByteString::chunk(std::move(c), {});
    return platform::LazyByteString::chunk(
        std::move(c),
        platform::LazyByteString::deferred(PackStep{st, std::min<std::size_t>(size * 2, 4080)}));
  }
};

}  // namespace detail

template <class P>
std::pair<platform::LazyByteString, platform::LazyByteString> span(
    P&& p, const platform::LazyByteString& s) {
  detail::Cursor cur(s);
  platform::Int64 b = 0;
  while (!cur.atEnd()) {
    detail::Decoded d = cur.step();
    if (!p(d.c)) break;
    b += d.n;
  }
  if (b == 0) return {platform::LazyByteString(), s};
  return s.splitAt(b);
}

template <class P>
std::pair<platform::LazyByteString, platform::LazyByteString> break_(
    P&& p, const platform::LazyByteString& s) {
  return span([&p](platform::Char c) { return !p(c); }, s);
}

template <class F, class B>
B foldr(F&& f, B z, const platform::LazyByteString& s) {
  if constexpr (std::is_invocable_v<F&, platform::Char, B>) {
    std::vector<platform::Char> cs = platform::collect<std::vector<platform::Char>>(toString(s));
    for (auto it = cs.rbegin(); it != cs.rend(); ++it) z = f(*it, std::move(z));
    return z;
  } else {
    return platform::lazyFoldr(detail::CursorWalk(s), std::decay_t<F>(std::forward<F>(f)),
                               std::move(z));
  }
}

template <class F, class B>
B foldl(F&& f, B z, const platform::LazyByteString& s) {
  detail::Cursor cur(s);
  while (!cur.atEnd()) {
    platform::Char c = cur.step().c;
    z = f(std::move(z), c);
    (void)platform::whnf(z);
  }
  return z;
}

template <std::ranges::input_range R>
platform::LazyByteString packChunks(platform::Int64 n, R&& chars) {
  using V = std::views::all_t<R>;
  std::size_t size = n < 4 ? 4 : static_cast<std::size_t>(n);
  auto st = std::make_shared<detail::PackState<V>>(
      detail::PackState<V>{std::views::all(std::forward<R>(chars)), std::nullopt});
  return platform::LazyByteString::deferred(detail::PackStep<V>{std::move(st), size});
}

template <std::ranges::input_range R>
platform::LazyByteString fromString(R&& chars) {
  return packChunks(32, std::forward<R>(chars));
}

}  // namespace foundry::data_bytestring_lazy_utf8
