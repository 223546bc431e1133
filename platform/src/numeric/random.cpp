/*
 * Pseudo-random Word64 values from the ChaCha20 block function, run as a counter-based generator.
 * A StdGen holds a key and a position; genWord64 returns the value at that position together with
 * a generator moved one place on, and leaves its argument unchanged. The generator also carries
 * the last block computed, so neighbouring draws share it. mkStdGen gives a repeatable sequence
 * from a seed, while initStdGen takes its key from the kernel.
 */
#include <platform/numeric/random.hpp>

#include <sys/random.h>

#include <cerrno>
#include <cstring>

#include <platform/core/exception.hpp>

namespace foundry::platform {

namespace {

constexpr Word32 rotl(Word32 x, int n) noexcept { return (x << n) | (x >> (32 - n)); }

constexpr void quarterRound(std::array<Word32, 16>& s, int a, int b, int c, int d) noexcept {
  s[a] += s[b];
  s[d] = rotl(s[d] ^ s[a], 16);
  s[c] += s[d];
  s[b] = rotl(s[b] ^ s[c], 12);
  s[a] += s[b];
  s[d] = rotl(s[d] ^ s[a], 8);
  s[c] += s[d];
  s[b] = rotl(s[b] ^ s[c], 7);
}

}  // namespace

std::array<Word32, 16> chacha20Block(const std::array<Word32, 8>& key, Word32 counter,
                                     const std::array<Word32, 3>& nonce) noexcept {
  // "expand 32-byte k", then the key, the counter and the nonce.
  std::array<Word32, 16> init{0x61707865, 0x3320646e, 0x79622d32, 0x6b206574};
  for (int i = 0; i < 8; ++i) init[4 + i] = key[i];
  init[12] = counter;
  for (int i = 0; i < 3; ++i) init[13 + i] = nonce[i];
  std::array<Word32, 16> s = init;
  for (int round = 0; round < 10; ++round) {
    quarterRound(s, 0, 4, 8, 12);
    quarterRound(s, 1, 5, 9, 13);
    quarterRound(s, 2, 6, 10, 14);
    quarterRound(s, 3, 7, 11, 15);
    quarterRound(s, 0, 5, 10, 15);
    quarterRound(s, 1, 6, 11, 12);
    quarterRound(s, 2, 7, 8, 13);
    quarterRound(s, 3, 4, 9, 14);
  }
  // The rounds alone can be run backwards; adding the starting state stops the block from being
  // turned back into the key.
  for (int i = 0; i < 16; ++i) s[i] += init[i];
  return s;
}

StdGen::StdGen(const std::array<Word32, 8>& key) noexcept : key_(key) {}

std::pair<Word64, StdGen> RandomGen<StdGen>::genWord64(const StdGen& g) noexcept {
  StdGen next = g;
  // A block of sixteen 32-bit words yields 8 results: pos_ 19 gives block 2 and i = 3, read from
  // words_[6] and words_[7], low half first.
  Word64 block = g.pos_ / 8;
  if (next.block_ != block) {
    next.words_ = chacha20Block(next.key_, static_cast<Word32>(block),
                                {static_cast<Word32>(block >> 32), 0, 0});
    next.block_ = block;
  }
  auto i = static_cast<std::size_t>(g.pos_ % 8);
  Word64 w = static_cast<Word64>(next.words_[2 * i]) |
             (static_cast<Word64>(next.words_[2 * i + 1]) << 32);
  ++next.pos_;
  return {w, next};
}

StdGen mkStdGen(Word64 seed) noexcept {
  return StdGen({static_cast<Word32>(seed), static_cast<Word32>(seed >> 32), 0, 0, 0, 0, 0, 0});
}

StdGen initStdGen() {
  std::array<Word32, 8> key{};
  auto* p = reinterpret_cast<unsigned char*>(key.data());
  std::size_t want = sizeof key;
  // getrandom may return fewer bytes than asked or be interrupted by a signal, so the loop runs
  // until all 32 are filled.
  while (want > 0) {
    ssize_t got = ::getrandom(p, want, 0);
    if (got < 0) {
      if (errno == EINTR) continue;
      throwErrno(U"initStdGen");
    }
    p += got;
    want -= static_cast<std::size_t>(got);
  }
  return StdGen(key);
}

}  // namespace foundry::platform
