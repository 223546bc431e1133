/*
 * Checks the ChaCha20 block function against a published vector, then uses that function as the
 * reference for the words StdGen draws. The pure genWord64 in turn gives the expected words for
 * the two stateful handles: StateGenM, which threads the generator through a state computation,
 * and IOGenM, which holds a current generator that each draw advances. Seeds are fixed except in
 * the initStdGen test, so the other results repeat from run to run.
 */
#include <gtest/gtest.h>

#include <array>
#include <set>
#include <thread>
#include <vector>

#include <platform/control/identity.hpp>
#include <platform/control/random_io.hpp>
#include <platform/control/transformers/state.hpp>
#include <platform/numeric/random.hpp>

namespace foundry::random_test {

using namespace platform;

namespace {

// RFC 8439, section 2.3.2: key 00 01 ... 1f, counter 1, nonce 00 00 00 09 00 00 00 4a 00 00 00 00.
TEST(ChaCha20Block, MatchesTheRfc8439TestVector) {
  std::array<Word32, 8> key{};
  for (int i = 0; i < 8; ++i) {
    auto b = static_cast<Word32>(4 * i);
    // Packs four consecutive key bytes little-endian: for i = 1, b = 4 and bytes 04 05 06 07 give
    // 0x07060504.
    key[i] = b | (b + 1) << 8 | (b + 2) << 16 | (b + 3) << 24;
  }
  std::array<Word32, 16> want{0xe4e7f110, 0x15593bd1, 0x1fdd0f50, 0xc47120a3,
                              0xc7f4d1c7, 0x0368c033, 0x9aaa2204, 0x4e6cd4c3,
                              0x466482d2, 0x09aa9f07, 0x05d7c214, 0xa2028bd9,
                              0xd19c12b5, 0xb94e16de, 0xe883d0cb, 0x4e3c50a2};
  EXPECT_EQ(chacha20Block(key, 1, {0x09000000, 0x4a000000, 0}), want);
}

// The draws are the keystream's 64-bit words in order, block after block: word k of block b is
// output words 2k (low half) and 2k + 1 (high half) of the block with counter b.
TEST(StdGen, DrawsTheKeystreamWordsInOrder) {
  StdGen g = mkStdGen(0x0123456789abcdefULL);
  // The seed's low half is key word 0 and its high half word 1.
  std::array<Word32, 8> key{0x89abcdef, 0x01234567, 0, 0, 0, 0, 0, 0};
  EXPECT_EQ(g.key(), key);
  std::vector<Word64> want;
  for (Word32 b = 0; b < 3; ++b) {
    auto block = chacha20Block(key, b, {0, 0, 0});
    for (int k = 0; k < 8; ++k)
      want.push_back(Word64{block[2 * k]} | Word64{block[2 * k + 1]} << 32);
  }
  std::vector<Word64> got;
  StdGen cur = g;
  for (std::size_t i = 0; i < want.size(); ++i) {
    auto [w, next] = genWord64(cur);
    got.push_back(w);
    cur = next;
  }
  EXPECT_EQ(got, want);
  // Position counts 64-bit words, not blocks: 3 blocks of 8 words make 24.
  EXPECT_EQ(cur.position(), 24u);
}

TEST(StdGen, IsAPureValue) {
  StdGen g = mkStdGen(7);
  auto [a, g1] = genWord64(g);
  auto [b, g2] = genWord64(g);
  EXPECT_EQ(a, b);
  EXPECT_EQ(g1, g2);
  EXPECT_EQ(g.position(), 0u);
  // Both have the same key, so it is the position, 0 against 1, that tells them apart.
  EXPECT_FALSE(g == g1);
  EXPECT_NE(genWord64(mkStdGen(1)).first, genWord64(mkStdGen(2)).first);
}

TEST(InitStdGen, KeysFromTheSystem) {
  StdGen a = initStdGen();
  StdGen b = initStdGen();
  EXPECT_NE(a.key(), b.key());
  EXPECT_EQ(a.position(), 0u);
}

// A pure generator threaded through a strict state computation: each draw replaces the state.
TEST(StateGenM, DrawsThroughTheStateStep) {
  using K = StrictStateTK<StdGen, IdentityK>;
  StateGenM<StdGen, K> h;
  auto m = platform::bind(uniformWord64(h), [h](Word64 a) {
    return platform::fmap([a](Word64 b) { return std::pair<Word64, Word64>(a, b); },
                          uniformWord64(h));
  });
  StdGen g = mkStdGen(3);
  auto [ab, end] = runIdentity(runStateT(m, g));
  auto [x1, g1] = genWord64(g);
  auto [x2, g2] = genWord64(g1);
  EXPECT_EQ(ab.first, x1);
  EXPECT_EQ(ab.second, x2);
  EXPECT_EQ(end, g2);
}

TEST(IOGenM, EachRunDrawsTheNextWord) {
  StdGen g = mkStdGen(11);
  auto h = newIOGenM(g);
  // Built once and run twice below: the draw happens when the action is called, not here.
  IO<Word64> draw = uniformWord64(h);
  auto [x1, g1] = genWord64(g);
  auto [x2, g2] = genWord64(g1);
  EXPECT_EQ(draw(), x1);
  EXPECT_EQ(draw(), x2);
  EXPECT_EQ(h.current(), g2);
}

TEST(IOGenM, ThreadsNeverShareADraw) {
  auto h = newIOGenM(mkStdGen(5));
  std::vector<std::vector<Word64>> seen(4);
  std::vector<std::thread> ts;
  // Each thread appends only to its own vector, and `seen` is never resized, so the references
  // stay valid without a lock.
  for (auto& s : seen)
    ts.emplace_back([&h, &s] {
      for (int i = 0; i < 1000; ++i) s.push_back(h.draw());
    });
  for (auto& t : ts) t.join();
  std::set<Word64> all;
  for (auto& s : seen) all.insert(s.begin(), s.end());
  // The set drops duplicates, so a word handed to two threads would leave fewer than 4 * 1000.
  EXPECT_EQ(all.size(), 4000u);
  EXPECT_EQ(h.current().position(), 4000u);
}

}  // namespace

}  // namespace foundry::random_test
