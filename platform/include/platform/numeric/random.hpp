// platform/numeric/random.hpp
//
// Random generation. `StdGen` is the platform's pure generator: an immutable value over the
// ChaCha20 block function (RFC 8439) with a 256-bit key, whose 64-bit draws are the keystream's
// words in order (each eight keystream bytes, least significant first). `mkStdGen(seed)` gives a
// reproducible generator, `initStdGen()` one keyed from the operating system (`getrandom(2)`).
//
//   namespace platform = foundry::platform;
//   using platform::Word64;
//   auto g = platform::mkStdGen(42);
//   auto [w, g1] = platform::genWord64(g);            // the first keystream word; g is unchanged
//   auto [w2, g2] = platform::genWord64(g1);          // the second word
//   auto os = platform::initStdGen();                 // 256 bits from the OS
//
// The interfaces: `RandomGen<G>` (a pure generator: `genWord64(g)` gives a word and the generator
// after it); `StatefulGen<H>` (a handle drawing in a computation: `uniformWord64(h)` gives that
// computation of a word); `StateGenM<G, MS>`, the handle that draws from a pure generator G held
// as the state of a computation whose `MonadState` implementation record is MS (any record with
// a static `state(f)`, the platform's state tags included); `Uniform<T>` (`uniformM(h)`, a
// uniformly drawn T in h's computation) and `Random<T>` (`randomR`, `random`, `randomRs`,
// `randoms` over a pure generator). `IOGenM`, the mutable handle for I/O, is in
// control/random_io.hpp.
//
// Thread-safety: generators are immutable values; `initStdGen` may be called from any thread.
#pragma once

#include <array>
#include <concepts>
#include <cstddef>
#include <iterator>
#include <optional>
#include <ranges>
#include <type_traits>
#include <utility>

#include <platform/core/base.hpp>

namespace foundry::platform {

// ---- ChaCha20 ---------------------------------------------------------------------------------

// The ChaCha20 block function of RFC 8439 (section 2.3): the 16 output words of the block with
// the given key, block counter and nonce (the serialised keystream block is these words, each
// least significant byte first).
[[nodiscard]] std::array<Word32, 16> chacha20Block(const std::array<Word32, 8>& key,
                                                   Word32 counter,
                                                   const std::array<Word32, 3>& nonce) noexcept;

// ---- Pure generators ----------------------------------------------------------------------------

// The pure generator interface: `static std::pair<Word64, G> genWord64(const G&)`.
template <class G>
struct RandomGen;
template <class G>
concept IsRandomGen = requires(const G& g) {
  { RandomGen<G>::genWord64(g) } -> std::same_as<std::pair<Word64, G>>;
};

// A uniformly distributed word and the generator that follows it; g itself is unchanged.
template <IsRandomGen G>
[[nodiscard]] std::pair<Word64, G> genWord64(const G& g) {
  return RandomGen<G>::genWord64(g);
}

// The standard generator: the ChaCha20 keystream under one key, read 64 bits at a time. Block b
// of the stream has the counter b mod 2^32 and the nonce (b div 2^32, 0, 0), so the stream holds
// 2^64 blocks before it repeats. The value keeps the current block, so eight draws cost one
// block computation. Equality compares the position in the stream and the key.
class StdGen {
 public:
  // The generator at the start of the stream of key.
  explicit StdGen(const std::array<Word32, 8>& key) noexcept;

  [[nodiscard]] const std::array<Word32, 8>& key() const noexcept { return key_; }
  // The number of 64-bit words drawn so far.
  [[nodiscard]] Word64 position() const noexcept { return pos_; }

  friend bool operator==(const StdGen& a, const StdGen& b) noexcept {
    return a.key_ == b.key_ && a.pos_ == b.pos_;
  }

 private:
  friend struct RandomGen<StdGen>;
  static constexpr Word64 kNoBlock = ~Word64{0};
  std::array<Word32, 8> key_;
  std::array<Word32, 16> words_{};  // the keystream block numbered block_
  Word64 block_ = kNoBlock;         // kNoBlock: none computed yet
  Word64 pos_ = 0;
};

template <>
struct RandomGen<StdGen> {
  static std::pair<Word64, StdGen> genWord64(const StdGen& g) noexcept;
};

// The generator of a seed, for reproducible runs: the key holds the seed's low and high 32 bits
// in its first two words and zeros elsewhere. Not for secrets: 64 bits are guessable.
[[nodiscard]] StdGen mkStdGen(Word64 seed) noexcept;

// A generator keyed with 256 bits from the operating system's random source (`getrandom`, retried
// while interrupted). Failure: IOException with location "initStdGen" and the C library's text.
[[nodiscard]] StdGen initStdGen();

// ---- Stateful generators --------------------------------------------------------------------------

// The stateful generator interface: `static auto uniformWord64(const H&)`, a computation (of the
// handle's own computation type) that draws one word.
template <class H>
struct StatefulGen;
template <class H>
concept IsStatefulGen = requires(const H& h) { StatefulGen<H>::uniformWord64(h); };

template <IsStatefulGen H>
[[nodiscard]] auto uniformWord64(const H& h) {
  return StatefulGen<H>::uniformWord64(h);
}

// The handle of a pure generator G that is the state of a computation with the `MonadState`
// implementation record MS: each draw is one `MS::state` step replacing the generator by the one
// after the draw.
template <class G, class MS>
struct StateGenM {};

template <IsRandomGen G, class MS>
struct StatefulGen<StateGenM<G, MS>> {
  static auto uniformWord64(const StateGenM<G, MS>&) {
    return MS::state([](const G& g) { return RandomGen<G>::genWord64(g); });
  }
};

// ---- Uniform and Random ---------------------------------------------------------------------------

// Values drawn uniformly through a stateful generator: `template <class H> static auto
// uniformM(const H&)`.
template <class T>
struct Uniform;
template <class T>
concept IsUniform = requires { sizeof(Uniform<T>); };

template <IsUniform T, IsStatefulGen H>
[[nodiscard]] auto uniformM(const H& h) {
  return Uniform<T>::uniformM(h);
}

// Values drawn from a pure generator: `randomR(range, g)` and `random(g)` give (value, next
// generator); `randomRs(range, g)` and `randoms(g)` the endless list of draws, each from the
// generator the previous one returned.
template <class T>
struct Random;
template <class T>
concept IsRandom = requires { sizeof(Random<T>); };

template <IsRandom T, IsRandomGen G>
[[nodiscard]] std::pair<T, G> random(const G& g) {
  return Random<T>::random(g);
}
template <IsRandom T, IsRandomGen G>
[[nodiscard]] std::pair<T, G> randomR(const std::pair<T, T>& range, const G& g) {
  return Random<T>::randomR(range, g);
}

// The endless list of step(g), step(g1), ... where each step gives (value, next generator).
// A forward range: each value is computed when its position is reached, and iterating again
// starts from g and gives the same values.
template <class T, class G, class Step>
class DrawsView : public std::ranges::view_interface<DrawsView<T, G, Step>> {
 public:
  DrawsView(G g, Step step) : g_(std::move(g)), step_(std::move(step)) {}

  class iterator {
   public:
    using value_type = T;
    using difference_type = std::ptrdiff_t;
    iterator() = default;
    iterator(const Step& step, const G& g) : step_(step), cur_(step_(g)) {}
    const T& operator*() const { return cur_->first; }
    const T* operator->() const { return &cur_->first; }
    iterator& operator++() {
      cur_.emplace(step_(cur_->second));
      ++n_;
      return *this;
    }
    iterator operator++(int) {
      iterator before = *this;
      ++*this;
      return before;
    }
    // The generator after the current value.
    [[nodiscard]] const G& generator() const { return cur_->second; }
    friend bool operator==(const iterator& a, const iterator& b) { return a.n_ == b.n_; }
    friend bool operator==(const iterator&, std::unreachable_sentinel_t) { return false; }

   private:
    Step step_{};
    std::optional<std::pair<T, G>> cur_;
    std::size_t n_ = 0;
  };

  [[nodiscard]] iterator begin() const { return iterator(step_, g_); }
  [[nodiscard]] std::unreachable_sentinel_t end() const noexcept { return {}; }

 private:
  G g_;
  Step step_;
};

template <IsRandom T, IsRandomGen G>
[[nodiscard]] auto randoms(const G& g) {
  return Random<T>::randoms(g);
}
template <IsRandom T, IsRandomGen G>
[[nodiscard]] auto randomRs(const std::pair<T, T>& range, const G& g) {
  return Random<T>::randomRs(range, g);
}

}  // namespace foundry::platform
