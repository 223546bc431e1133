// Data.Digest.Murmur64
//
// 64-bit MurmurHash digests of structured values. A running hash (`Hash64`) starts at a seed;
// each value contributes words through its `Hashable64` implementation (`hash64Add`), each word
// is mixed in by one step with MurmurHash64A's constants, and `hash64`/`hash64WithSeed` finalise
// the result. The step has the 32-bit step's shape, (h * m) ^ k, not MurmurHash64A's
// (h ^ k) * m, so digests differ from that algorithm's on purpose.
//
//   namespace m64 = foundry::data_digest_murmur64;
//   namespace platform = foundry::platform;
//   using platform::Int;
//   m64::hash64(platform::Int{1});                          // Hash64 0xe3033a0823b9205a
//   m64::hash64(std::pair{true, platform::String(U"ab")});  // tuples and lists add no tags
//   m64::combine(m64::hash64Add(true), m64::hash64Add(Int{2}), m64::defaultSeed);
//
// The adding operations take the value first and the running hash second; given only the value
// they return the step as a function object. Lists (`std::vector`, `String`, any input range, read
// once) and tuples of two to four add their elements' words with no tag and no length; `Word8`
// has no implementation, so a vector of bytes is hashed as a `ByteString`. Types are distinct:
// `Char`, `Word64` and `Int` each hash by their own rule.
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
namespace data_digest_murmur64 {

// The running hash and the digest: one unsigned 64-bit word, ordered as that word.
class Hash64 {
 public:
  constexpr explicit Hash64(platform::Word64 w) noexcept : w_(w) {}
  [[nodiscard]] constexpr platform::Word64 word() const noexcept { return w_; }
  friend constexpr bool operator==(Hash64, Hash64) noexcept = default;
  friend constexpr std::strong_ordering operator<=>(Hash64, Hash64) noexcept = default;

 private:
  platform::Word64 w_;
};

[[nodiscard]] constexpr platform::Word64 asWord64(Hash64 h) noexcept { return h.word(); }

// 0xDEADBEEF.
inline constexpr Hash64 defaultSeed{0xDEADBEEFull};

namespace detail {
inline constexpr platform::Word64 m = 0xC6A4A7935BD1E995ull;
}  // namespace detail

// One mixing step: k is scrambled (k * m, k ^ k >> 47, k * m) and combined as (h * m) ^ k.
[[nodiscard]] constexpr Hash64 hash64AddWord64(platform::Word64 k, Hash64 h) noexcept {
  k *= detail::m;
  k ^= k >> 47;
  k *= detail::m;
  return Hash64((h.word() * detail::m) ^ k);
}
// One step with the 64-bit pattern of n.
[[nodiscard]] constexpr Hash64 hash64AddInt(platform::Int n, Hash64 h) noexcept {
  return hash64AddWord64(static_cast<platform::Word64>(n), h);
}

namespace detail {
[[nodiscard]] constexpr Hash64 finalise(Hash64 h) noexcept {
  platform::Word64 w = h.word();
  w ^= w >> 47;
  w *= m;
  w ^= w >> 47;
  return Hash64(w);
}
}  // namespace detail

// The interface: `static Hash64 hash64Add(const T&, Hash64)`, the words of a value mixed into a
// running hash, not finalised.
template <class T>
struct Hashable64;

template <class T>
concept IsHashable64 = requires { sizeof(Hashable64<std::remove_cvref_t<T>>); };

template <IsHashable64 T>
[[nodiscard]] Hash64 hash64Add(T&& x, Hash64 h) {
  return Hashable64<std::remove_cvref_t<T>>::hash64Add(std::forward<T>(x), h);
}
// The step that adds x (held by value).
template <IsHashable64 T>
[[nodiscard]] auto hash64Add(T x) {
  return [x = std::move(x)](Hash64 h) { return hash64Add(x, h); };
}
[[nodiscard]] inline auto hash64AddWord64(platform::Word64 k) {
  return [k](Hash64 h) { return hash64AddWord64(k, h); };
}
[[nodiscard]] inline auto hash64AddInt(platform::Int n) {
  return [n](Hash64 h) { return hash64AddInt(n, h); };
}

// The first step, then the second.
template <class F, class G>
[[nodiscard]] Hash64 combine(F&& f, G&& g, Hash64 h) {
  Hash64 first = std::forward<F>(f)(h);
  return std::forward<G>(g)(first);
}

// The finalised digest of x from the seed, and from `defaultSeed`.
template <IsHashable64 T>
[[nodiscard]] Hash64 hash64WithSeed(Hash64 seed, T&& x) {
  return detail::finalise(hash64Add(std::forward<T>(x), seed));
}
template <IsHashable64 T>
[[nodiscard]] Hash64 hash64(T&& x) {
  return hash64WithSeed(defaultSeed, std::forward<T>(x));
}

// ---- Implementations -----------------------------------------------------------------------------

template <>
struct Hashable64<platform::Word64> {
  static Hash64 hash64Add(platform::Word64 w, Hash64 h) { return hash64AddWord64(w, h); }
};
template <>
struct Hashable64<platform::Int> {
  static Hash64 hash64Add(platform::Int n, Hash64 h) { return hash64AddInt(n, h); }
};
// As the `Int` of the code point.
template <>
struct Hashable64<platform::Char> {
  static Hash64 hash64Add(platform::Char c, Hash64 h) {
    return hash64AddInt(static_cast<platform::Int>(c), h);
  }
};
// 1 for false, 2 for true.
template <>
struct Hashable64<bool> {
  static Hash64 hash64Add(bool b, Hash64 h) { return hash64AddWord64(b ? 2ull : 1ull, h); }
};
template <>
struct Hashable64<platform::Unit> {
  static Hash64 hash64Add(platform::Unit, Hash64 h) { return hash64AddWord64(7ull, h); }
};
// As the `Int` when it fits one; otherwise the sign (as the `Bool` n > 0) and the base 2^64
// digits of |n|, least significant first.
template <>
struct Hashable64<platform::Integer> {
  static Hash64 hash64Add(const platform::Integer& n, Hash64 h);
};
// 8, then each byte as a word.
template <>
struct Hashable64<platform::ByteString> {
  static Hash64 hash64Add(const platform::ByteString& b, Hash64 h);
};
// 9, then the bytes of each chunk in turn.
template <>
struct Hashable64<platform::LazyByteString> {
  static Hash64 hash64Add(const platform::LazyByteString& b, Hash64 h);
};
// Nothing: 3; Just x: 4, then x.
template <IsHashable64 A>
struct Hashable64<std::optional<A>> {
  static Hash64 hash64Add(const std::optional<A>& x, Hash64 h) {
    if (!x) return hash64AddWord64(3ull, h);
    return data_digest_murmur64::hash64Add(*x, hash64AddWord64(4ull, h));
  }
};
// Left x: 5, then x; Right y: 6, then y.
template <IsHashable64 L, IsHashable64 R>
struct Hashable64<platform::Either<L, R>> {
  static Hash64 hash64Add(const platform::Either<L, R>& e, Hash64 h) {
    if (e.isLeft()) return data_digest_murmur64::hash64Add(e.fromLeft(), hash64AddWord64(5ull, h));
    return data_digest_murmur64::hash64Add(e.fromRight(), hash64AddWord64(6ull, h));
  }
};
// The components in order.
template <IsHashable64 A, IsHashable64 B>
struct Hashable64<std::pair<A, B>> {
  static Hash64 hash64Add(const std::pair<A, B>& p, Hash64 h) {
    h = data_digest_murmur64::hash64Add(p.first, h);
    return data_digest_murmur64::hash64Add(p.second, h);
  }
};
template <class... Ts>
  requires(sizeof...(Ts) >= 2 && sizeof...(Ts) <= 4 && (IsHashable64<Ts> && ...))
struct Hashable64<std::tuple<Ts...>> {
  static Hash64 hash64Add(const std::tuple<Ts...>& t, Hash64 h) {
    std::apply([&](const Ts&... xs) { ((h = data_digest_murmur64::hash64Add(xs, h)), ...); }, t);
    return h;
  }
};
// A list: the elements in order, read once, nothing for the empty list.
template <std::ranges::input_range R>
  requires IsHashable64<std::ranges::range_value_t<R>>
struct Hashable64<R> {
  template <class X>
  static Hash64 hash64Add(X&& xs, Hash64 h) {
    for (auto&& x : xs) h = data_digest_murmur64::hash64Add(x, h);
    return h;
  }
};

}  // namespace data_digest_murmur64

namespace platform {

// "Hash64 0x" and the word's lower-case hexadecimal digits, at every precedence.
template <>
struct Show<data_digest_murmur64::Hash64> {
  static void showsPrec(int d, data_digest_murmur64::Hash64 h, String& out);
};
template <>
struct Bounded<data_digest_murmur64::Hash64> {
  static constexpr data_digest_murmur64::Hash64 minBound() {
    return data_digest_murmur64::Hash64(0);
  }
  static constexpr data_digest_murmur64::Hash64 maxBound() {
    return data_digest_murmur64::Hash64(0xFFFFFFFFFFFFFFFFull);
  }
};

}  // namespace platform
}  // namespace foundry
