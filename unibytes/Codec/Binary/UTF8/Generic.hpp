// Codec.Binary.UTF8.Generic
//
// One set of character operations over any byte container that implements the interface
// `UTF8Bytes`: decoding the first character, folds, splitting, spans, counting, lines and
// building from characters, read by the byte-string rules and written by the encoding rule of
// Codec.Binary.Unibytes. The interface comes for byte lists (`std::vector<Word8>`), strict and
// lazy byte strings; for those three each operation runs the fixed copy of its module (the
// strict one walks one buffer), and any other container runs the algorithms over its interface.
//
//   namespace gen = foundry::codec_binary_utf8_generic;
//   namespace platform = foundry::platform;
//   std::vector<platform::Word8> v{0xC3, 0xA9, 0x21};
//   gen::decode(v);                                    // (U'\u00E9', 2)
//   gen::splitAt(1, v);                                // ({C3 A9}, {21})
//   gen::length(platform::ByteString::pack({0xC0, 0x80}));   // 2
//   gen::fromString<platform::LazyByteString>(platform::String(U"\u00E9"));   // {C3 A9}
//
// Implementing the interface: specialise `UTF8Bytes<B>` with a `count_type` (addition,
// subtraction, construction from integer constants and ordered comparison are all that is used)
// and the eight static operations, in this order:
//   bsplit(n, b) -> std::pair<B, B>    the first n bytes and the rest; n clamped to [0, size]
//   bdrop(n, b) -> B                   b without its first n bytes; n clamped likewise
//   buncons(b) -> std::optional<std::pair<Word8, B>>
//   elemIndex(x, b) -> std::optional<count_type>   position of the first byte equal to x
//   empty() -> B,  null(b) -> bool
//   pack(bytes) -> B                   from any input range of bytes
//   tail(b) -> B                       raises the empty-container error when b is empty
#pragma once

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

#include "Codec/Binary/Unibytes.hpp"
#include "Codec/Binary/detail/foldr.hpp"
#include "Codec/Binary/detail/utf8.hpp"
#include "Data/ByteString/Lazy/UTF8.hpp"
#include "Data/ByteString/UTF8.hpp"

namespace foundry::codec_binary_utf8_generic {

// A byte container for the character operations; specialise it (see above).
template <class B>
struct UTF8Bytes;

template <class B>
concept IsUTF8Bytes = requires { typename UTF8Bytes<B>::count_type; };

template <IsUTF8Bytes B>
using Count = typename UTF8Bytes<B>::count_type;

// U+FFFD, the character of every malformed sequence.
inline constexpr platform::Char replacement_char = U'\uFFFD';

// The call site that the empty-container error of `tail` names: "tail", called in this module.
[[nodiscard]] const platform::CallStack& tailCallStack();

// Byte lists: counts are 64-bit; every part is a new list.
template <>
struct UTF8Bytes<std::vector<platform::Word8>> {
  using Bytes = std::vector<platform::Word8>;
  using count_type = platform::Int64;
  static std::pair<Bytes, Bytes> bsplit(platform::Int64 n, const Bytes& b);
  static Bytes bdrop(platform::Int64 n, const Bytes& b);
  static std::optional<std::pair<platform::Word8, Bytes>> buncons(const Bytes& b);
  static std::optional<platform::Int64> elemIndex(platform::Word8 x, const Bytes& b);
  static Bytes empty() { return {}; }
  static bool null(const Bytes& b) { return b.empty(); }
  template <std::ranges::input_range R>
  static Bytes pack(R&& bytes) {
    return platform::collect<Bytes>(std::forward<R>(bytes));
  }
  // Raises "tail: empty list".
  static Bytes tail(const Bytes& b);
};

// Strict byte strings: every part is a view of the input.
template <>
struct UTF8Bytes<platform::ByteString> {
  using count_type = platform::Int64;
  static std::pair<platform::ByteString, platform::ByteString> bsplit(
      platform::Int64 n, const platform::ByteString& b) {
    return b.splitAt(n);
  }
  static platform::ByteString bdrop(platform::Int64 n, const platform::ByteString& b) {
    return b.drop(n);
  }
  static std::optional<std::pair<platform::Word8, platform::ByteString>> buncons(
      const platform::ByteString& b) {
    if (b.empty()) return std::nullopt;
    return std::pair<platform::Word8, platform::ByteString>{b[0], b.drop(1)};
  }
  static std::optional<platform::Int64> elemIndex(platform::Word8 x,
                                                  const platform::ByteString& b) {
    return b.elemIndex(x);
  }
  static platform::ByteString empty() { return {}; }
  static bool null(const platform::ByteString& b) { return b.empty(); }
  template <std::ranges::input_range R>
  static platform::ByteString pack(R&& bytes) {
    return platform::ByteString::pack(
        platform::collect<std::vector<platform::Word8>>(std::forward<R>(bytes)));
  }
  // Raises "tail: empty ByteString".
  static platform::ByteString tail(const platform::ByteString& b);
};

// Lazy byte strings: the platform's lazy cuts; parts share the input's chunks.
template <>
struct UTF8Bytes<platform::LazyByteString> {
  using count_type = platform::Int64;
  static std::pair<platform::LazyByteString, platform::LazyByteString> bsplit(
      platform::Int64 n, const platform::LazyByteString& b) {
    return b.splitAt(n);
  }
  static platform::LazyByteString bdrop(platform::Int64 n, const platform::LazyByteString& b) {
    return b.drop(n);
  }
  static std::optional<std::pair<platform::Word8, platform::LazyByteString>> buncons(
      const platform::LazyByteString& b);
  static std::optional<platform::Int64> elemIndex(platform::Word8 x,
                                                  const platform::LazyByteString& b) {
    return b.elemIndex(x);
  }
  static platform::LazyByteString empty() { return {}; }
  static bool null(const platform::LazyByteString& b) { return b.null(); }
  template <std::ranges::input_range R>
  static platform::LazyByteString pack(R&& bytes) {
    return platform::LazyByteString::pack(std::forward<R>(bytes));
  }
  // Raises "tail: empty LazyByteString".
  static platform::LazyByteString tail(const platform::LazyByteString& b);
};

// The first character and its byte count, or nothing for an empty container.
template <IsUTF8Bytes B>
[[nodiscard]] std::optional<std::pair<platform::Char, Count<B>>> decode(const B& b);
// The first character and the container after its bytes.
template <IsUTF8Bytes B>
[[nodiscard]] std::optional<std::pair<platform::Char, B>> uncons(const B& b);
// Right fold: with f taking the accumulator as a `platform::Lazy<A>` the rest is decoded only
// if f forces it, once per character, a force nesting on the platform's growing stack; a
// function taking a plain A gets a loop from the right.
template <IsUTF8Bytes B, class F, class A>
[[nodiscard]] A foldr(F&& f, A z, const B& b);
// Left fold, a loop evaluating each accumulator.
template <IsUTF8Bytes B, class F, class A>
[[nodiscard]] A foldl(F&& f, A z, const B& b);
// The characters, an on-demand list that keeps the container (a list is copied into it).
template <IsUTF8Bytes B>
[[nodiscard]] auto toString(const B& b);
// The container of the UTF-8 bytes of the characters (strict: allocated once, exactly; lazy:
// packed on demand).
template <IsUTF8Bytes B, std::ranges::input_range R>
[[nodiscard]] B fromString(R&& chars);
// The bytes of the first n characters and the rest.
template <IsUTF8Bytes B>
[[nodiscard]] std::pair<B, B> splitAt(Count<B> n, const B& b);
template <IsUTF8Bytes B>
[[nodiscard]] B take(Count<B> n, const B& b);
template <IsUTF8Bytes B>
[[nodiscard]] B drop(Count<B> n, const B& b);
// The longest prefix whose characters satisfy p (called once per examined character) and the
// rest; `break_` negates p.
template <IsUTF8Bytes B, class P>
[[nodiscard]] std::pair<B, B> span(P&& p, const B& b);
template <IsUTF8Bytes B, class P>
[[nodiscard]] std::pair<B, B> break_(P&& p, const B& b);
// The number of characters, in the count type.
template <IsUTF8Bytes B>
[[nodiscard]] Count<B> length(const B& b);
// The lines without (`lines`) or with (`linesPrime`) their line feeds, an on-demand list.
template <IsUTF8Bytes B>
[[nodiscard]] auto lines(const B& b);
template <IsUTF8Bytes B>
[[nodiscard]] auto linesPrime(const B& b);

// ---------------------------------------------------------------------------------------------

namespace detail {

using Bytes = std::vector<platform::Word8>;
namespace step = codec_binary_unibytes::detail;
namespace strict = data_bytestring_utf8;
namespace lazy = data_bytestring_lazy_utf8;

template <class B>
inline constexpr bool isList = std::is_same_v<B, Bytes>;
template <class B>
inline constexpr bool isStrict = std::is_same_v<B, platform::ByteString>;
template <class B>
inline constexpr bool isLazy = std::is_same_v<B, platform::LazyByteString>;

// The characters of a list, which the view keeps.
using ListChars = data_bytestring_utf8::detail::CharsOf<std::shared_ptr<const Bytes>>;
inline ListChars listChars(const Bytes& b) {
  auto keep = std::make_shared<const Bytes>(b);
  const platform::Word8* p = keep->data();
  return ListChars(keep, p, p + keep->size());
}

template <bool KeepLineFeed>
struct ListLineStep {
  std::shared_ptr<const Bytes> b;
  std::size_t pos = 0;
  std::optional<Bytes> operator()() {
    std::size_t n = b->size();
    if (pos >= n) return std::nullopt;
    const platform::Word8* p = b->data();
    const void* hit = std::memchr(p + pos, '\n', n - pos);
    std::size_t end =
        hit ? static_cast<std::size_t>(static_cast<const platform::Word8*>(hit) - p) : n;
    Bytes line(p + pos, p + end + (hit && KeepLineFeed ? 1 : 0));
    pos = end + 1;
    return line;
  }
};

// The algorithms over the interface alone, for any other container.
template <class B>
std::optional<step::Decoded> decodeVia(const B& b, B* rest) {
  using T = UTF8Bytes<B>;
  auto first = T::buncons(b);
  if (!first) return std::nullopt;
  B cur = std::move(first->second);
  step::Decoded d = step::stepBytes(first->first, [&]() -> int {
    auto u = T::buncons(cur);
    if (!u) return -1;
    cur = std::move(u->second);
    return u->first;
  });
  if (rest) *rest = T::bdrop(Count<B>(d.n), b);
  return d;
}

template <class B>
struct ViaCharStep {
  B cur;
  std::optional<platform::Char> operator()() {
    B rest;
    auto d = decodeVia(cur, &rest);
    if (!d) return std::nullopt;
    cur = std::move(rest);
    return d->c;
  }
};

template <class B, bool KeepLineFeed>
struct ViaLineStep {
  B cur;
  std::optional<B> operator()() {
    using T = UTF8Bytes<B>;
    if (T::null(cur)) return std::nullopt;
    auto i = T::elemIndex(platform::Word8{'\n'}, cur);
    if (!i) return std::exchange(cur, T::empty());
    if constexpr (KeepLineFeed) {
      auto [line, rest] = T::bsplit(*i + Count<B>(1), cur);
      cur = std::move(rest);
      return std::move(line);
    } else {
      auto [line, rest] = T::bsplit(*i, cur);
      cur = T::tail(rest);
      return std::move(line);
    }
  }
};

// The walk of a right fold over the interface: one decoding step per character.
template <class B>
struct ViaWalk {
  using Pos = B;
  explicit ViaWalk(Pos b) : chars{std::move(b)} {}
  std::optional<platform::Char> next() { return chars(); }
  ViaCharStep<B> chars;
};

}  // namespace detail

template <IsUTF8Bytes B>
std::optional<std::pair<platform::Char, Count<B>>> decode(const B& b) {
  if constexpr (detail::isStrict<B>) {
    return data_bytestring_utf8::decode(b);
  } else if constexpr (detail::isLazy<B>) {
    return data_bytestring_lazy_utf8::decode(b);
  } else if constexpr (detail::isList<B>) {
    if (b.empty()) return std::nullopt;
    auto d = detail::step::stepIn(b.data(), b.size(), 0);
    return std::pair<platform::Char, platform::Int64>{d.c, d.n};
  } else {
    auto d = detail::decodeVia(b, static_cast<B*>(nullptr));
    if (!d) return std::nullopt;
    return std::pair<platform::Char, Count<B>>{d->c, Count<B>(d->n)};
  }
}

template <IsUTF8Bytes B>
std::optional<std::pair<platform::Char, B>> uncons(const B& b) {
  if constexpr (detail::isStrict<B>) {
    return data_bytestring_utf8::uncons(b);
  } else if constexpr (detail::isLazy<B>) {
    return data_bytestring_lazy_utf8::uncons(b);
  } else if constexpr (detail::isList<B>) {
    if (b.empty()) return std::nullopt;
    auto d = detail::step::stepIn(b.data(), b.size(), 0);
    return std::pair<platform::Char, B>{d.c, B(b.begin() + d.n, b.end())};
  } else {
    B rest;
    auto d = detail::decodeVia(b, &rest);
    if (!d) return std::nullopt;
    return std::pair<platform::Char, B>{d->c, std::move(rest)};
  }
}

template <IsUTF8Bytes B, class F, class A>
A foldr(F&& f, A z, const B& b) {
  if constexpr (detail::isStrict<B>) {
    return data_bytestring_utf8::foldr(std::forward<F>(f), std::move(z), b);
  } else if constexpr (detail::isLazy<B>) {
    return data_bytestring_lazy_utf8::foldr(std::forward<F>(f), std::move(z), b);
  } else if constexpr (std::is_invocable_v<F&, platform::Char, A>) {
    std::vector<platform::Char> cs = platform::collect<std::vector<platform::Char>>(toString(b));
    for (auto it = cs.rbegin(); it != cs.rend(); ++it) z = f(*it, std::move(z));
    return z;
  } else if constexpr (detail::isList<B>) {
    using Walk = detail::step::BufferWalk<std::shared_ptr<const B>>;
    auto keep = std::make_shared<const B>(b);
    const platform::Word8* p = keep->data();
    return platform::lazyFoldr(Walk({std::move(keep), p, b.size(), 0}),
                               std::decay_t<F>(std::forward<F>(f)), std::move(z));
  } else {
    return platform::lazyFoldr(detail::ViaWalk<B>(b), std::decay_t<F>(std::forward<F>(f)),
                               std::move(z));
  }
}

template <IsUTF8Bytes B, class F, class A>
A foldl(F&& f, A z, const B& b) {
  if constexpr (detail::isStrict<B>) {
    return data_bytestring_utf8::foldl(std::forward<F>(f), std::move(z), b);
  } else if constexpr (detail::isLazy<B>) {
    return data_bytestring_lazy_utf8::foldl(std::forward<F>(f), std::move(z), b);
  } else if constexpr (detail::isList<B>) {
    std::size_t pos = 0;
    while (pos < b.size()) {
      auto d = detail::step::stepIn(b.data(), b.size(), pos);
      z = f(std::move(z), d.c);
      (void)platform::whnf(z);
      pos += static_cast<std::size_t>(d.n);
    }
    return z;
  } else {
    B cur = b;
    while (true) {
      B rest;
      auto d = detail::decodeVia(cur, &rest);
      if (!d) return z;
      z = f(std::move(z), d->c);
      (void)platform::whnf(z);
      cur = std::move(rest);
    }
  }
}

template <IsUTF8Bytes B>
auto toString(const B& b) {
  if constexpr (detail::isStrict<B>) {
    return data_bytestring_utf8::toString(b);
  } else if constexpr (detail::isLazy<B>) {
    return data_bytestring_lazy_utf8::toString(b);
  } else if constexpr (detail::isList<B>) {
    return detail::listChars(b);
  } else {
    return platform::unfold<platform::Char>(detail::ViaCharStep<B>{b});
  }
}

template <IsUTF8Bytes B, std::ranges::input_range R>
B fromString(R&& chars) {
  if constexpr (detail::isStrict<B>) {
    return data_bytestring_utf8::fromString(std::forward<R>(chars));
  } else {
    return UTF8Bytes<B>::pack(codec_binary_unibytes::encode(std::forward<R>(chars)));
  }
}

template <IsUTF8Bytes B>
std::pair<B, B> splitAt(Count<B> n, const B& b) {
  if constexpr (detail::isStrict<B>) {
    return data_bytestring_utf8::splitAt(n, b);
  } else if constexpr (detail::isLazy<B>) {
    return data_bytestring_lazy_utf8::splitAt(n, b);
  } else if constexpr (detail::isList<B>) {
    if (n <= 0) return {B(), b};
    auto t = detail::step::prefixBytes(n, b.data(), b.size());
    if (!t) return {b, B()};
    return UTF8Bytes<B>::bsplit(static_cast<platform::Int64>(*t), b);
  } else {
    using T = UTF8Bytes<B>;
    Count<B> r = n, t = Count<B>(0);
    B cur = b;
    while (Count<B>(0) < r) {
      B rest;
      auto d = detail::decodeVia(cur, &rest);
      if (!d) return {b, T::empty()};
      cur = std::move(rest);
      r = r - Count<B>(1);
      t = t + Count<B>(d->n);
    }
    return T::bsplit(t, b);
  }
}

template <IsUTF8Bytes B>
B take(Count<B> n, const B& b) {
  if constexpr (detail::isLazy<B>)
    return data_bytestring_lazy_utf8::take(n, b);
  else
    return splitAt(n, b).first;
}

template <IsUTF8Bytes B>
B drop(Count<B> n, const B& b) {
  if constexpr (detail::isLazy<B>)
    return data_bytestring_lazy_utf8::drop(n, b);
  else
    return splitAt(n, b).second;
}

template <IsUTF8Bytes B, class P>
std::pair<B, B> span(P&& p, const B& b) {
  if constexpr (detail::isStrict<B>) {
    return data_bytestring_utf8::span(p, b);
  } else if constexpr (detail::isLazy<B>) {
    return data_bytestring_lazy_utf8::span(p, b);
  } else if constexpr (detail::isList<B>) {
    std::size_t t = detail::step::spanBytes(p, b.data(), b.size());
    return UTF8Bytes<B>::bsplit(static_cast<platform::Int64>(t), b);
  } else {
    Count<B> t = Count<B>(0);
    B cur = b;
    while (true) {
      B rest;
      auto d = detail::decodeVia(cur, &rest);
      if (!d || !p(d->c)) return UTF8Bytes<B>::bsplit(t, b);
      t = t + Count<B>(d->n);
      cur = std::move(rest);
    }
  }
}

template <IsUTF8Bytes B, class P>
std::pair<B, B> break_(P&& p, const B& b) {
  return span<B>([&p](platform::Char c) { return !p(c); }, b);
}

template <IsUTF8Bytes B>
Count<B> length(const B& b) {
  if constexpr (detail::isStrict<B>) {
    return data_bytestring_utf8::length(b);
  } else if constexpr (detail::isLazy<B>) {
    return data_bytestring_lazy_utf8::length(b);
  } else if constexpr (detail::isList<B>) {
    std::size_t pos = 0;
    return detail::step::countRun(b.data(), b.size(), &pos, b.size());
  } else {
    Count<B> k = Count<B>(0);
    B cur = b;
    while (true) {
      B rest;
      if (!detail::decodeVia(cur, &rest)) return k;
      k = k + Count<B>(1);
      cur = std::move(rest);
    }
  }
}

template <IsUTF8Bytes B>
auto lines(const B& b) {
  if constexpr (detail::isStrict<B>) {
    return data_bytestring_utf8::lines(b);
  } else if constexpr (detail::isLazy<B>) {
    return data_bytestring_lazy_utf8::lines(b);
  } else if constexpr (detail::isList<B>) {
    return platform::unfold<B>(detail::ListLineStep<false>{std::make_shared<const B>(b)});
  } else {
    return platform::unfold<B>(detail::ViaLineStep<B, false>{b});
  }
}

template <IsUTF8Bytes B>
auto linesPrime(const B& b) {
  if constexpr (detail::isStrict<B>) {
    return data_bytestring_utf8::linesPrime(b);
  } else if constexpr (detail::isLazy<B>) {
    return data_bytestring_lazy_utf8::linesPrime(b);
  } else if constexpr (detail::isList<B>) {
    return platform::unfold<B>(detail::ListLineStep<true>{std::make_shared<const B>(b)});
  } else {
    return platform::unfold<B>(detail::ViaLineStep<B, true>{b});
  }
}

}  // namespace foundry::codec_binary_utf8_generic
