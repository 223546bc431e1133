// Decoders that nest one walker (label, <|>, lookAhead, lookAheadM, lookAheadE, isolate) per
// input byte: they run in constant stack and end as the same decoder with no walker would, for
// every chunking. (How their time grows with the depth is measured by bench/get_bench.cpp.)
#include <gtest/gtest.h>

#include <optional>
#include <span>
#include <string>
#include <vector>

#include "Data/Binary/Get.hpp"
#include "decoder_fixture.hpp"
#include "stack_depth.hpp"

namespace foundry::get_nesting_test {

namespace g = data_binary_get;
using fixture::feed;
using platform::ByteString;
using platform::Int;
using platform::Word8;

namespace {

enum class Walker { Label, Alt, LookAhead, LookAheadM, LookAheadE, Isolate };

// Level d of depth, the walker w around inner; a label's line is text.
g::Get<Int> wrap(Walker w, Int depth, Int d, const g::Get<Int>& inner,
                 const platform::String& text = U"level") {
  switch (w) {
    case Walker::Label:
      return g::label(text, inner);
    case Walker::Alt:
      return g::altG(inner, g::emptyG<Int>());
    case Walker::LookAhead:
      return g::lookAhead(inner);
    case Walker::LookAheadM: {
      auto just = g::fmapG([](Int x) { return std::optional<Int>(x); }, inner);
      return g::fmapG([](std::optional<Int> m) { return *m; }, g::lookAheadM(just));
    }
    case Walker::LookAheadE: {
      auto right = g::fmapG([](Int x) { return platform::Either<Int, Int>(platform::Right(x)); },
                            inner);
      return g::fmapG([](platform::Either<Int, Int> e) { return e.fromRight(); },
                      g::lookAheadE(right));
    }
    case Walker::Isolate:
      return g::isolate(depth - d, inner);
  }
  return inner;
}

// Level d reads byte d and adds it to the sum of the levels below, which run inside the walker.
// With fail, the deepest level fails instead of succeeding; with mixed, the walkers take turns.
g::Get<Int> nested(Walker w, Int depth, Int d, bool fail, bool mixed = false) {
  if (d == depth) return fail ? g::failG<Int>(U"deepest") : g::pureG(Int{0});
  g::Get<Int> inner = g::bindG(g::getWord8(), [w, depth, d, fail, mixed](Word8 b) {
    return g::fmapG([b](Int s) { return s + b; }, nested(w, depth, d + 1, fail, mixed));
  });
  if (mixed) {
    // A lookAhead gives its input back, which no isolate around it would accept: one at the top.
    constexpr Walker turns[] = {Walker::Label, Walker::Alt, Walker::LookAheadM, Walker::LookAheadE,
                                Walker::Isolate};
    w = d == 0 ? Walker::LookAhead : turns[d % 5];
  }
  return wrap(w, depth, d, inner);
}

// Walkers that pass a failure on, taking turns around a deepest level that fails; label d's line
// is "L" and d.
constexpr Walker kPassing[] = {Walker::Label, Walker::Isolate, Walker::LookAheadE, Walker::Label,
                               Walker::LookAhead, Walker::LookAheadM};
constexpr Walker kLabelsAndIsolates[] = {Walker::Label, Walker::Isolate};
constexpr Walker kLabelsAndRecorders[] = {Walker::Label, Walker::LookAheadE, Walker::LookAhead,
                                          Walker::Label, Walker::LookAheadM};

g::Get<Int> failingThrough(std::span<const Walker> turns, Int depth, Int d) {
  if (d == depth) return g::failG<Int>(U"deepest");
  g::Get<Int> inner = g::bindG(g::getWord8(), [turns, depth, d](Word8) {
    return failingThrough(turns, depth, d + 1);
  });
  platform::String text = U"L";
  platform::showDecimal(d, text);
  return wrap(turns[static_cast<std::size_t>(d) % turns.size()], depth, d, inner, text);
}

std::vector<ByteString> piecesOf(const ByteString& b, Int size) {
  std::vector<ByteString> out;
  for (Int i = 0; i < b.length(); i += size) out.push_back(b.drop(i).take(size));
  return out;
}

struct Case {
  Walker walker;
  const char* name;
};

const Case kCases[] = {{Walker::Label, "label"},           {Walker::Alt, "<|>"},
                       {Walker::LookAhead, "lookAhead"},   {Walker::LookAheadM, "lookAheadM"},
                       {Walker::LookAheadE, "lookAheadE"}, {Walker::Isolate, "isolate"}};

}  // namespace

TEST(NestedWalkers, DeepNestingRunsInConstantStackForEveryChunking) {
  platform::testing::onSmallStack([] {
    for (const Case& c : kCases) {
      // One chunk goes deep; small chunks make every level wait for input.
      for (auto [depth, size] : {std::pair<Int, Int>{100000, 0}, {5000, 7}}) {
        SCOPED_TRACE(std::string(c.name) + " " + std::to_string(depth) + " " +
                     std::to_string(size));
        ByteString input = fixture::zeros(static_cast<std::size_t>(depth), 1);
        Int sum = 0;
        for (Word8 b : input) sum += b;
        auto d = feed(g::runGetIncremental(nested(c.walker, depth, 0, false)),
                      piecesOf(input, size == 0 ? depth : size), true);
        ASSERT_TRUE(d.isDone());
        EXPECT_EQ(d.done().value, sum);
        // lookAhead gives back every byte; the others consume them all.
        Int consumed = c.walker == Walker::LookAhead ? 0 : depth;
        EXPECT_EQ(d.done().offset, consumed);
        EXPECT_EQ(d.done().input.length(), depth - consumed);
      }
    }
  });
}

TEST(NestedWalkers, FailuresReachTheTopThroughEveryLevel) {
  // The deepest level fails: labels add one line per level, isolates give back their input, the
  // others pass the failure on (<|> tries its empty right side, whose failure is the result).
  platform::testing::onSmallStack([] {
    constexpr Int depth = 3000;
    ByteString input = fixture::zeros(depth, 1);
    for (const Case& c : kCases) {
      SCOPED_TRACE(c.name);
      std::vector<g::Decoder<Int>> ends;
      for (Int size : {depth, Int{7}, Int{1}})
        ends.push_back(feed(g::runGetIncremental(nested(c.walker, depth, 0, true)),
                            piecesOf(input, size), true));
      for (const auto& d : ends) {
        ASSERT_TRUE(d.isFail());
        EXPECT_EQ(d.fail().message, ends[0].fail().message);
        EXPECT_EQ(d.fail().offset, ends[0].fail().offset);
      }
      const auto& f = ends[0].fail();
      switch (c.walker) {
        case Walker::Label: {
          platform::String expect = U"deepest";
          for (Int i = 0; i < depth; ++i) expect += U"\nlevel";
          EXPECT_EQ(f.message, expect);
          EXPECT_EQ(f.offset, depth);
          break;
        }
        case Walker::Alt:
          EXPECT_EQ(f.message, U"Data.Binary.Get(Alternative).empty");
          EXPECT_EQ(f.offset, 0);
          break;
        case Walker::Isolate:
          EXPECT_EQ(f.message, U"deepest");
          EXPECT_EQ(f.offset, depth);
          break;
        default:
          EXPECT_EQ(f.message, U"deepest");
          EXPECT_EQ(f.offset, depth);
          EXPECT_TRUE(f.input.empty());
      }
    }
  });
}

TEST(NestedWalkers, AFailureThroughAMillionLevelsBuildsItsMessageOnce) {
  // Each label adds a line to the message as the failure passes it, the inner one first; the
  // other walkers pass the message on. Copying it at each level took minutes at this depth.
  platform::testing::onSmallStack([] {
#if defined(__SANITIZE_ADDRESS__)
    constexpr Int depth = 100000;
#else
    constexpr Int depth = 1000000;
#endif
    constexpr Walker labels[] = {Walker::Label};
    struct Case {
      std::span<const Walker> turns;
      Int levels;
      Int chunk;
    } cases[] = {
        {labels, depth, depth},
        {kPassing, depth / 4, depth / 4},
        // Every level waits for input.
        {labels, depth / 10, 7},
        {kLabelsAndIsolates, depth / 10, 7},
        {kLabelsAndRecorders, depth / 10, 7},
    };
    for (const Case& c : cases) {
      SCOPED_TRACE(std::to_string(c.turns.size()) + " walkers in turn, " +
                   std::to_string(c.levels) + " levels, chunks of " + std::to_string(c.chunk));
      platform::String expect = U"deepest";
      for (Int d = c.levels - 1; d >= 0; --d) {
        if (c.turns[static_cast<std::size_t>(d) % c.turns.size()] != Walker::Label) continue;
        expect += U"\nL";
        platform::showDecimal(d, expect);
      }
      ByteString input = fixture::zeros(static_cast<std::size_t>(c.levels), 1);
      auto d = feed(g::runGetIncremental(failingThrough(c.turns, c.levels, 0)),
                    piecesOf(input, c.chunk), true);
      ASSERT_TRUE(d.isFail());
      // Compared whole, not printed: it takes megabytes.
      EXPECT_TRUE(d.fail().message == expect) << d.fail().message.size() << " characters";
      EXPECT_EQ(d.fail().offset, c.levels);
      EXPECT_TRUE(d.fail().input.empty());
    }
  });
}

TEST(NestedWalkers, MixedNestingResumesIndependently) {
  // Every walker in turn, stopped after 20 bytes in 3-byte chunks: the same state resumed with two
  // different rests, in 7-byte chunks, ends as each whole input does in one chunk.
  constexpr Int depth = 60;
  auto dec = nested(Walker::Label, depth, 0, false, true);
  ByteString a = fixture::zeros(depth, 1);
  ByteString b = ByteString::concat({a.take(20), fixture::zeros(depth - 20, 100)});
  auto half = feed(g::runGetIncremental(dec), piecesOf(a.take(20), 3), false);
  ASSERT_TRUE(half.isPartial());
  for (const ByteString& whole : {a, b, a}) {
    auto once = feed(g::runGetIncremental(dec), {whole}, true);
    auto resumed = feed(half, piecesOf(whole.drop(20), 7), true);
    ASSERT_TRUE(once.isDone());
    ASSERT_TRUE(resumed.isDone());
    EXPECT_EQ(resumed.done().value, once.done().value);
    EXPECT_EQ(resumed.done().offset, once.done().offset);
    EXPECT_EQ(fixture::hex(resumed.done().input), fixture::hex(once.done().input));
  }
}

TEST(NestedWalkers, NestedLookAheadsInSmallChunksCopyLinearly) {
  // Every level waits for input, so each gives back all it saw when the levels end innermost
  // first: the bytes copied to give the input back grow with the depth, not with its square.
  for (Int depth : {Int{2000}, Int{20000}}) {
    SCOPED_TRACE(depth);
    ByteString input = fixture::zeros(static_cast<std::size_t>(depth), 1);
    platform::Int64 before = data_binary_get_internal::detail::restoredBytesCopied();
    auto d = feed(g::runGetIncremental(nested(Walker::LookAhead, depth, 0, false)),
                  piecesOf(input, 7), true);
    platform::Int64 copied = data_binary_get_internal::detail::restoredBytesCopied() - before;
    ASSERT_TRUE(d.isDone());
    EXPECT_EQ(d.done().offset, 0);
    EXPECT_EQ(d.done().input, input);
    EXPECT_LE(copied, 8 * depth);
  }
}

TEST(NestedWalkers, NestedLookAheadsResumedWithDifferentRestsGiveBackTheirOwn) {
  // The levels' restores share a buffer of the input: a state resumed with one rest must not
  // change what the same state resumed with another gives back.
  constexpr Int depth = 60;
  auto dec = nested(Walker::LookAhead, depth, 0, false);
  ByteString a = fixture::zeros(depth, 1);
  ByteString b = ByteString::concat({a.take(20), fixture::zeros(depth - 20, 100)});
  auto half = feed(g::runGetIncremental(dec), piecesOf(a.take(20), 3), false);
  ASSERT_TRUE(half.isPartial());
  for (const ByteString& whole : {a, b, a, b}) {
    auto once = feed(g::runGetIncremental(dec), {whole}, true);
    auto resumed = feed(half, piecesOf(whole.drop(20), 7), true);
    ASSERT_TRUE(resumed.isDone());
    EXPECT_EQ(resumed.done().value, once.done().value);
    EXPECT_EQ(fixture::hex(resumed.done().input), fixture::hex(whole));
  }
}

}  // namespace foundry::get_nesting_test
