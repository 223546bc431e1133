// Data.Digest.Murmur32
//
// 32-bit MurmurHash digests of structured values. A running hash (`Hash32`) starts at a seed;
// each value contributes words through its `Hashable32` implementation (`hash32Add`), each word
// is mixed in by one MurmurHash2 block step, and `hash32`/`hash32WithSeed` finalise the result.
//
//   namespace m32 = foundry::data_digest_murmur32;
//   namespace platform = foundry::platform;
//   m32::hash32(platform::Int{1});                          // Hash32 0x597162aa
//   m32::hash32(std::pair{true, platform::String(U"ab")});  // tuples and lists add no tags
//   m32::hash32WithSeed(m32::Hash32(0), platform::Word32{0});     // Hash32 0x0
//
// The adding operations take the value first and the running hash second; given only the value
// they return the step as a function object. Lists (`std::vector`, `String`, any input range, read
// once) and tuples of two to four add their elements' words with no tag and no length; `Word8`
// has no implementation, so a vector of bytes is hashed as a `ByteString`. Types are distinct:
// `Char`, `Word32` and `Int` each hash by their own rule.
//
// Thread-safety: pure functions of immutable values.
#pragma once

#include <compare>
#include <cstdint>
#include <optional>
#include <ranges>
#include <tuple>
#include <type_traits>
#include <utility>

#include <platform/bytes/bytestring.hpp>
#include <platform/core/base.hpp>
#include <platform/core/show.hpp>
#include <platform/numeric/classes.hpp>
#include <platform/numeric/integer.hpp>

namespace foundry {
namespace data_digest_murmur32 {

// The running hash and the digest: one unsigned 32-bit word, ordered as that word.
class Hash32 {
 public:
  constexpr explicit Hash32(platform::Word32 w) noexcept : w_(w) {}
  [[nodiscard]] constexpr platform::Word32 word() const noexcept { return w_; }
  friend constexpr bool operator==(Hash32, Hash32) noexcept = default;
  friend constexpr std::strong_ordering operator<=>(Hash32, Hash32) noexcept = default;

 private:
  platform::Word32 w_;
};

[[nodiscard]] constexpr platform::Word32 asWord32(Hash32 h) noexcept { return h.word(); }

// 0xDEADBEEF.
inline constexpr Hash32 defaultSeed{0xDEADBEEFu};

namespace detail {
inline constexpr platform::Word32 m = 0x5BD1E995u;
}  // namespace detail

// One mixing step: k is scrambled (k * m, k ^ k >> 24, k * m) and combined as (h * m) ^ k.
[[nodiscard]] constexpr Hash32 hash32AddWord32(platform::Word32 k, Hash32 h) noexcept {
  k *= detail::m;
  k ^= k >> 24;
  k *= detail::m;
  return Hash32((h.word() * detail::m) ^ k);
}
// Two steps: the low 32 bits of n, then the high 32 bits.
[[nodiscard]] constexpr Hash32 hash32AddInt(platform::Int n, Hash32 h) noexcept {
  auto u = static_cast<std::uint64_t>(n);
  return hash32AddWord32(static_cast<platform::Word32>(u >> 32),
                         hash32AddWord32(static_cast<platform::Word32>(u), h));
}

namespace detail {
[[nodiscard]] constexpr Hash32 finalise(Hash32 h) noexcept {
  platform::Word32 w = h.word();
  w ^= w >> 13;
  w *= m;
  w ^= w >> 15;
  return Hash32(w);
}
}  // namespace detail

// The interface: `static Hash32 hash32Add(const T&, Hash32)`, the words of a value mixed into a
// running hash, not finalised.
template <class T>
struct Hashable32;

template <class T>
concept IsHashable32 = requires { sizeof(Hashable32<std::remove_cvref_t<T>>); };

template <IsHashable32 T>
[[nodiscard]] Hash32 hash32Add(T&& x, Hash32 h) {
  return Hashable32<std::remove_cvref_t<T>>::hash32Add(std::forward<T>(x), h);
}
// The step that adds x (held by value).
template <IsHashable32 T>
[[nodiscard]] auto hash32Add(T x) {
  return [x = std::move(x)](Hash32 h) { return hash32Add(x, h); };
}
[[nodiscard]] inline auto hash32AddWord32(platform::Word32 k) {
  return [k](Hash32 h) { return hash32AddWord32(k, h); };
}
[[nodiscard]] inline auto hash32AddInt(platform::Int n) {
  return [n](Hash32 h) { return hash32AddInt(n, h); };
}

// The finalised digest of x from the seed, and from `defaultSeed`.
template <IsHashable32 T>
[[nodiscard]] Hash32 hash32WithSeed(Hash32 seed, T&& x) {
  return detail::finalise(hash32Add(std::forward<T>(x), seed));
}
template <IsHashable32 T>
[[nodiscard]] Hash32 hash32(T&& x) {
  return hash32WithSeed(defaultSeed, std::forward<T>(x));
}

// ---- Implementations -----------------------------------------------------------------------------

template <>
struct Hashable32<platform::Word32> {
  static Hash32 hash32Add(platform::Word32 w, Hash32 h) { return hash32AddWord32(w, h); }
};
template <>
struct Hashable32<platform::Int> {
  static Hash32 hash32Add(platform::Int n, Hash32 h) { return hash32AddInt(n, h); }
};
// As the `Int` of the code point.
template <>
struct Hashable32<platform::Char> {
  static Hash32 hash32Add(platform::Char c, Hash32 h) {
    return hash32AddInt(static_cast<platform::Int>(c), h);
  }
};
// 1 for false, 2 for true.
template <>
struct Hashable32<bool> {
  static Hash32 hash32Add(bool b, Hash32 h) { return hash32AddWord32(b ? 2u : 1u, h); }
};
template <>
struct Hashable32<platform::Unit> {
  static Hash32 hash32Add(platform::Unit, Hash32 h) { return hash32AddWord32(7u, h); }
};
// As the `Int` when it fits one; otherwise the sign (as the `Bool` n > 0) and the base 2^32
// digits of |n|, least significant first.
template <>
struct Hashable32<platform::Integer> {
  static Hash32 hash32Add(const platform::Integer& n, Hash32 h);
};
// 8, then each byte as a word.
template <>
struct Hashable32<platform::ByteString> {
  static Hash32 hash32Add(const platform::ByteString& b, Hash32 h);
};
// 9, then the bytes of each chunk in turn.
template <>
struct Hashable32<platform::LazyByteString> {
  static Hash32 hash32Add(const platform::LazyByteString& b, Hash32 h);
};
// Nothing: 3; Just x: 4, then x.
template <IsHashable32 A>
struct Hashable32<std::optional<A>> {
  static Hash32 hash32Add(const std::optional<A>& x, Hash32 h) {
    if (!x) return hash32AddWord32(3u, h);
    return data_digest_murmur32::hash32Add(*x, hash32AddWord32(4u, h));
  }
};
// Left x: 5, then x; Right y: 6, then y.
template <IsHashable32 L, IsHashable32 R>
struct Hashable32<platform::Either<L, R>> {
  static Hash32 hash32Add(const platform::Either<L, R>& e, Hash32 h) {
    if (e.isLeft()) return data_digest_murmur32::hash32Add(e.fromLeft(), hash32AddWord32(5u, h));
    return data_digest_murmur32::hash32Add(e.fromRight(), hash32AddWord32(6u, h));
  }
};
// The components in order.
template <IsHashable32 A, IsHashable32 B>
struct Hashable32<std::pair<A, B>> {
  static Hash32 hash32Add(const std::pair<A, B>& p, Hash32 h) {
    h = data_digest_murmur32::hash32Add(p.first, h);
    return data_digest_murmur32::hash32Add(p.second, h);
  }
};
template <class... Ts>
  requires(sizeof...(Ts) >= 2 && sizeof...(Ts) <= 4 && (IsHashable32<Ts> && ...))
struct Hashable32<std::tuple<Ts...>> {
  static Hash32 hash32Add(const std::tuple<Ts...>& t, Hash32 h) {
    std::apply([&](const Ts&... xs) { ((h = data_digest_murmur32::hash32Add(xs, h)), ...); }, t);
    return h;
  }
};
// A list: the elements in order, read once, nothing for the empty list.
template <std::ranges::input_range R>
  requires IsHashable32<std::ranges::range_value_t<R>>
struct Hashable32<R> {
  template <class X>
  static Hash32 hash32Add(X&& xs, Hash32 h) {
    for (auto&& x : xs) h = data_digest_murmur32::hash32Add(x, h);
    return h;
  }
};

}  // namespace data_digest_murmur32

namespace platform {

// "Hash32 0x" and the word's lower-case hexadecimal digits, at every precedence.
template <>
struct Show<data_digest_murmur32::Hash32> {
  static void showsPrec(int d, data_digest_murmur32::Hash32 h, String& out);
};
template <>
struct Bounded<data_digest_murmur32::Hash32> {
  static constexpr data_digest_murmur32::Hash32 minBound() {
    return data_digest_murmur32::Hash32(0);
  }
  static constexpr data_digest_murmur32::Hash32 maxBound() {
    return data_digest_murmur32::Hash32(0xFFFFFFFFu);
  }
};

}  // namespace platform
}  // namespace foundry
