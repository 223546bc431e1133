// The decoder engine on long chains: constant stack depth, and chains of fixed-width reads
// over every chunking.
#include <gtest/gtest.h>

#include <atomic>
#include <memory>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "Data/Binary/Get/Internal.hpp"
#include "decoder_fixture.hpp"
#include "get_internal_fixture.hpp"
#include "stack_depth.hpp"

namespace foundry::get_chains_test {

namespace gi = data_binary_get_internal;
using engine::byte;
using fixture::feed;
using fixture::hex;
using platform::ByteString;
using platform::Int;
using platform::Word8;

// ---- Stack depth ----

namespace {

gi::Get<platform::Word64> sumWords(Int n, platform::Word64 acc) {
  if (n == 0) return gi::pureG(acc);
  return gi::bindG(byte(), [n, acc](Word8 b) { return sumWords(n - 1, acc + b); });
}

}  // namespace

TEST(StackDepth, LongChainsRunInConstantStack) {
  platform::testing::onSmallStack([] {
    constexpr Int n = 200000;
    ByteString input = fixture::zeros(n, 1);
    // A recursive loop of binds.
    auto d = feed(engine::start(sumWords(n, 0)), {input}, false);
    ASSERT_TRUE(d.isDone());
    platform::Word64 expect = 0;
    for (Word8 b : input) expect += b;
    EXPECT_EQ(d.done().value, expect);
    // A left-nested chain built eagerly.
    gi::Get<int> left = gi::pureG(0);
    for (Int i = 0; i < n; ++i)
      left = gi::bindG(left, [](int x) { return gi::fmapG([x](Word8) { return x + 1; }, byte()); });
    auto dl = feed(engine::start(left), {input}, false);
    ASSERT_TRUE(dl.isDone());
    EXPECT_EQ(dl.done().value, n);
    // many over a long input, fed in small chunks.
    std::vector<ByteString> pieces;
    for (Int i = 0; i < n; i += 7) pieces.push_back(input.drop(i).take(7));
    auto dm = feed(engine::start(gi::manyG(byte())), pieces, true);
    ASSERT_TRUE(dm.isDone());
    EXPECT_EQ(dm.done().value.size(), static_cast<std::size_t>(n));
  });
}

// ---- Chains of fixed-width reads ----
// Binds, thens and fmaps whose left side is a fixed reader take their steps in place while the
// chunk holds enough bytes, and go through the continuations otherwise; both must agree.

namespace {

using platform::Word64;

// A big-endian reader of n bytes.
gi::Get<Word64> beN(Int n) {
  return gi::readN(n, [n](const ByteString& b) {
    Word64 v = 0;
    for (Int i = 0; i < n; ++i) v = v << 8 | b[static_cast<std::size_t>(i)];
    return v;
  });
}

// Reads the widths in turn and collects the values: a width of 0 skips a byte (then), the last
// read goes through fmap, the others through bind.
gi::Get<std::vector<Word64>> readWidths(std::shared_ptr<const std::vector<Int>> widths,
                                        std::size_t i, std::vector<Word64> acc) {
  Int w = (*widths)[i];
  if (i + 1 == widths->size()) {
    return gi::fmapG(
        [acc](Word64 v) {
          auto out = acc;
          out.push_back(v);
          return out;
        },
        beN(w));
  }
  if (w == 0) return gi::thenG(beN(1), readWidths(widths, i + 1, std::move(acc)));
  return gi::bindG(beN(w), [widths, i, acc](Word64 v) {
    auto more = acc;
    more.push_back(v);
    return readWidths(widths, i + 1, std::move(more));
  });
}

struct ChainCase {
  std::vector<Int> widths;
  ByteString input;
  std::vector<Word64> values;  // what the widths read from input
  Int consumed;
};

ChainCase chainCase() {
  ChainCase c{{1, 2, 4, 8, 0, 3, 2, 0, 1, 8, 4}, fixture::zeros(40, 1), {}, 0};
  for (Int w : c.widths) {
    if (w == 0) {
      ++c.consumed;
      continue;
    }
    Word64 v = 0;
    for (Int k = 0; k < w; ++k) v = v << 8 | c.input[static_cast<std::size_t>(c.consumed + k)];
    c.values.push_back(v);
    c.consumed += w;
  }
  return c;
}

gi::Get<std::vector<Word64>> chainOf(const ChainCase& c) {
  return readWidths(std::make_shared<const std::vector<Int>>(c.widths), 0, {});
}

std::vector<ByteString> piecesOf(const ByteString& b, Int size) {
  std::vector<ByteString> out;
  for (Int i = 0; i < b.length(); i += size) out.push_back(b.drop(i).take(size));
  return out;
}

}  // namespace

TEST(ReadChain, EveryChunkingGivesTheSameValuesAndOffset) {
  const ChainCase c = chainCase();
  for (Int size : {1, 2, 3, 5, 7, 8, 13, 36, 40}) {
    SCOPED_TRACE(size);
    auto d = feed(engine::startPublic(chainOf(c)), piecesOf(c.input, size), false);
    ASSERT_TRUE(d.isDone());
    EXPECT_EQ(d.done().value, c.values);
    EXPECT_EQ(d.done().offset, c.consumed);
  }
  // Empty chunks between the pieces change nothing.
  std::vector<ByteString> withEmpty;
  for (const ByteString& p : piecesOf(c.input, 3)) {
    withEmpty.push_back(ByteString());
    withEmpty.push_back(p);
  }
  auto d = feed(engine::startPublic(chainOf(c)), withEmpty, false);
  ASSERT_TRUE(d.isDone());
  EXPECT_EQ(d.done().value, c.values);
}

TEST(ReadChain, RunningShortFailsWithTheCollectedBytes) {
  const ChainCase c = chainCase();
  // The chain stops inside its last 4-byte read: two of its bytes arrived, in two chunks.
  ByteString shortInput = c.input.take(c.consumed - 2);
  auto d = feed(engine::start(chainOf(c)),
                {shortInput.take(c.consumed - 3), shortInput.drop(c.consumed - 3)}, true);
  ASSERT_TRUE(d.isFail());
  EXPECT_EQ(d.fail().message, U"not enough bytes");
  EXPECT_EQ(hex(d.fail().input), hex(shortInput.drop(c.consumed - 4)));
}

TEST(ReadChain, PartialInTheMiddleIsMultiShot) {
  const ChainCase c = chainCase();
  // Stop after 10 bytes, inside the 8-byte read; resume the same state twice, differently.
  auto half = feed(engine::start(chainOf(c)), {c.input.take(10)}, false);
  ASSERT_TRUE(half.isPartial());
  auto a = feed(half, {c.input.drop(10)}, false);
  ByteString other = fixture::zeros(30, 100);
  auto b = feed(half, {other}, false);
  auto again = feed(half, piecesOf(c.input.drop(10), 1), false);
  ASSERT_TRUE(a.isDone());
  ASSERT_TRUE(b.isDone());
  ASSERT_TRUE(again.isDone());
  EXPECT_EQ(a.done().value, c.values);
  EXPECT_EQ(again.done().value, c.values);
  EXPECT_EQ(b.done().value[2], c.values[2]);  // read before the split
  EXPECT_NE(b.done().value[3], c.values[3]);  // its last bytes came from the other chunk
}

TEST(ReadChain, SharedGetsAndStatesRunOnManyThreads) {
  const ChainCase c = chainCase();
  const auto chain = chainOf(c);
  const auto half = feed(engine::start(chain), {c.input.take(10)}, false);
  ASSERT_TRUE(half.isPartial());
  std::atomic<int> wrong{0};
  std::vector<std::thread> threads;
  for (Int t = 1; t <= 4; ++t) {
    threads.emplace_back([&, t] {
      for (int round = 0; round < 200; ++round) {
        auto whole = feed(engine::start(chain), piecesOf(c.input, t), false);
        auto rest = feed(half, piecesOf(c.input.drop(10), t), false);
        if (!whole.isDone() || whole.done().value != c.values) ++wrong;
        if (!rest.isDone() || rest.done().value != c.values) ++wrong;
      }
    });
  }
  for (auto& th : threads) th.join();
  EXPECT_EQ(wrong.load(), 0);
}

TEST(StackDepth, EagerChainsOfThenAndBindRunAndReleaseInConstantStack) {
  platform::testing::onSmallStack([] {
    constexpr Int n = 200000;
    ByteString input = fixture::zeros(n, 1);
    // Right-nested, built before running: each step's right side is the rest of the chain.
    gi::Get<int> thens = gi::pureG(7);
    gi::Get<int> binds = gi::pureG(7);
    for (Int i = 0; i < n; ++i) {
      thens = gi::thenG(byte(), thens);
      binds = gi::bindG(byte(), [binds](Word8) { return binds; });
    }
    for (Int size : {n, Int{7}}) {
      auto dt = feed(engine::start(thens), piecesOf(input, size), false);
      auto db = feed(engine::start(binds), piecesOf(input, size), false);
      ASSERT_TRUE(dt.isDone());
      ASSERT_TRUE(db.isDone());
      EXPECT_EQ(dt.done().value, 7);
      EXPECT_EQ(db.done().value, 7);
    }
    // Both chains are released here, node by node.
  });
}

}  // namespace foundry::get_chains_test
