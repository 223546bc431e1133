// Data.Idstamp.Internal.Builder
//
// Feeding the bytes of words to a byte consumer. A byte consumer is a callable that takes one
// byte (`Word8`) and gives either the consumer of the remaining bytes or, after its last byte,
// its result; `consumer<N>(f)` makes one that collects N bytes and gives f of them. `ByteSource`
// is the interface of the types whose bytes can be fed, most significant first: `feed(c, x)`
// applies c to the bytes of x and gives what c gives after them (`/-/`). Feeds chain left to
// right: `feed(feed(c, a), b)` hands c the bytes of a, then those of b.
//
//   namespace b = foundry::data_idstamp_internal_builder;
//   using foundry::platform::Int, foundry::platform::Word8, foundry::platform::Word16;
//   auto sum = b::consumer<3>([](std::array<Word8, 3> x) { return x[0] + x[1] + x[2]; });
//   b::feed(b::feed(sum, Word16{0x0102}), Word8{3});                       // 6
//   b::feed(b::consumer<4>([](std::array<Word8, 4> x) { return x; }), Int{-1});   // FF FF FF FF
//
// Feeding a value of `Int` hands over its low 32 bits as four bytes; `ThreeByte`
// (Data.Idstamp.Internal) hands over three.
#pragma once

#include <array>
#include <cstddef>
#include <utility>

#include <platform/core/base.hpp>

namespace foundry::data_idstamp_internal_builder {

// The consumer of N bytes that gives f(bytes) after the last one; bytes holds those received
// so far (the first K).
template <std::size_t N, class F, std::size_t K = 0>
class Consumer {
 public:
  static_assert(N > 0 && K < N, "a consumer takes at least one more byte");
  explicit Consumer(F f, std::array<platform::Word8, N> bytes = {})
      : f_(std::move(f)), bytes_(bytes) {}

  // Receives the next byte: the consumer of the rest, or f's result after the last byte.
  auto operator()(platform::Word8 b) const {
    std::array<platform::Word8, N> next = bytes_;
    next[K] = b;
    if constexpr (K + 1 == N) {
      return f_(next);
    } else {
      return Consumer<N, F, K + 1>(f_, next);
    }
  }

 private:
  F f_;
  std::array<platform::Word8, N> bytes_;
};

// The consumer of N bytes giving f(std::array<Word8, N>).
template <std::size_t N, class F>
[[nodiscard]] Consumer<N, F> consumer(F f) {
  return Consumer<N, F>(std::move(f));
}

// The interface: `static constexpr std::size_t width` bytes of `static Word8 byte(x, i)`, the
// i-th from the most significant.
template <class W>
struct ByteSource;

template <class W>
concept IsByteSource = requires(const W& x) {
  { ByteSource<W>::width } -> std::convertible_to<std::size_t>;
  { ByteSource<W>::byte(x, std::size_t{0}) } -> std::same_as<platform::Word8>;
};

namespace detail {
template <class W, std::size_t I, class C>
auto feedFrom(const C& c, const W& x) {
  if constexpr (I + 1 == ByteSource<W>::width) {
    return c(ByteSource<W>::byte(x, I));
  } else {
    return feedFrom<W, I + 1>(c(ByteSource<W>::byte(x, I)), x);
  }
}

template <class W, std::size_t Width>
struct UnsignedSource {
  static constexpr std::size_t width = Width;
  static constexpr platform::Word8 byte(const W& x, std::size_t i) noexcept {
    return static_cast<platform::Word8>(static_cast<platform::Word64>(x) >> (8 * (Width - 1 - i)));
  }
};
}  // namespace detail

// `/-/`: c applied to the bytes of x, most significant first.
template <IsByteSource W, class C>
[[nodiscard]] auto feed(const C& c, const W& x) {
  return detail::feedFrom<W, 0>(c, x);
}

template <>
struct ByteSource<platform::Word8> : detail::UnsignedSource<platform::Word8, 1> {};
template <>
struct ByteSource<platform::Word16> : detail::UnsignedSource<platform::Word16, 2> {};
template <>
struct ByteSource<platform::Word32> : detail::UnsignedSource<platform::Word32, 4> {};
// `Word` is the same C++ type.
template <>
struct ByteSource<platform::Word64> : detail::UnsignedSource<platform::Word64, 8> {};
// Bits 31..0 as four bytes; the upper half is ignored.
template <>
struct ByteSource<platform::Int> : detail::UnsignedSource<platform::Int, 4> {};

}  // namespace foundry::data_idstamp_internal_builder
