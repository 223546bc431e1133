#include <gtest/gtest.h>

#include <atomic>
#include <memory>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "Data/Binary/Get/Internal.hpp"
#include "decoder_fixture.hpp"
#include "stack_depth.hpp"

namespace gi = data_binary_get_internal;
using fixture::bytes;
using fixture::feed;
using fixture::hex;
using platform::ByteString;
using platform::Int;
using platform::Word8;

namespace {

// Reads n bytes and gives them as one chunk (the first n of what readN hands over).
gi::Get<ByteString> takeN(Int n) {
  return gi::readN(n, [n](const ByteString& b) { return b.take(n); });
}

gi::Get<Word8> byte() {
  return gi::readN(1, [](const ByteString& b) { return b[0]; });
}

}  // namespace

TEST(ReadN, ExactChunkLeavesEmptyInput) {
  auto d = feed(gi::runGetIncremental(takeN(4)), {bytes({1, 2, 3, 4})}, false);
  ASSERT_TRUE(d.isDone());
  EXPECT_EQ(hex(d.done().value), "01 02 03 04");
  EXPECT_TRUE(d.done().input.empty());
}

TEST(ReadN, GathersAcrossChunks) {
  ByteString seen;
  auto g = gi::readN(4, [&seen](const ByteString& b) {
    seen = b;
    return b.take(4);
  });
  auto d = gi::runGetIncremental(g);
  d = feed(d, {bytes({1, 2})}, false);
  ASSERT_TRUE(d.isPartial());
  d = feed(d, {bytes({3, 4, 5})}, false);
  ASSERT_TRUE(d.isDone());
  EXPECT_EQ(hex(seen), "01 02 03 04 05");
  EXPECT_EQ(hex(d.done().input), "05");
}

TEST(ReadN, SingleArrivingChunkIsUsedUncopied) {
  ByteString ten = fixture::zeros(10);
  auto d = feed(gi::runGetIncremental(takeN(4)), {ten}, false);
  ASSERT_TRUE(d.isDone());
  EXPECT_TRUE(d.done().input.sameStorage(ten));
  EXPECT_EQ(d.done().input.offset(), 4u);
  EXPECT_EQ(d.done().input.size(), 6u);
}

TEST(ReadN, EmptyChunkKeepsWaiting) {
  auto d = feed(gi::runGetIncremental(takeN(2)), {bytes({1}), ByteString(), ByteString()}, false);
  ASSERT_TRUE(d.isPartial());
  d = feed(d, {bytes({2})}, false);
  ASSERT_TRUE(d.isDone());
  EXPECT_EQ(hex(d.done().value), "01 02");
}

TEST(ReadN, EndOfInputFailsWithCollectedBytes) {
  auto d = feed(gi::runGetIncremental(takeN(8)), {bytes({1, 2}), bytes({3, 4, 5})}, true);
  ASSERT_TRUE(d.isFail());
  EXPECT_EQ(hex(d.fail().input), "01 02 03 04 05");
  EXPECT_EQ(d.fail().message, U"not enough bytes");
}

TEST(ReadN, PartialIsMultiShot) {
  auto start = gi::runGetIncremental(takeN(3));
  auto half = feed(start, {bytes({1})}, false);
  auto a = feed(half, {bytes({2, 3})}, false);
  auto b = feed(half, {bytes({7, 8, 9})}, false);
  auto c = feed(half, {}, true);
  ASSERT_TRUE(a.isDone());
  ASSERT_TRUE(b.isDone());
  EXPECT_EQ(hex(a.done().value), "01 02 03");
  EXPECT_EQ(hex(b.done().value), "01 07 08");
  EXPECT_EQ(hex(b.done().input), "09");
  ASSERT_TRUE(c.isFail());
  EXPECT_EQ(hex(c.fail().input), "01");
}

TEST(Latch, AnswersLaterRequestsWithEndOfInput) {
  // `many` runs until end of input; the following isEmpty then asks again and must be answered
  // at once, so the driver sees no Partial after the one it answered with end of input.
  auto g = gi::bindG(gi::manyG(byte()), [](std::vector<Word8> xs) {
    return gi::fmapG([n = xs.size()](bool e) { return std::pair{n, e}; }, gi::isEmpty());
  });
  auto d = feed(gi::runGetIncremental(g), {bytes({1, 2})}, false);
  ASSERT_TRUE(d.isPartial());
  d = d.partial().k(std::nullopt);
  ASSERT_TRUE(d.isDone());
  EXPECT_EQ(d.done().value, (std::pair<std::size_t, bool>{2, true}));
}

TEST(FailAndEmpty, KeepTheCurrentChunk) {
  auto f = gi::bindG(gi::ensureN(3), [](platform::Unit) { return gi::failG<int>(U"m"); });
  auto d = feed(gi::runGetIncremental(f), {bytes({1, 2, 3})}, false);
  ASSERT_TRUE(d.isFail());
  EXPECT_EQ(hex(d.fail().input), "01 02 03");
  EXPECT_EQ(d.fail().message, U"m");

  auto e = gi::bindG(gi::ensureN(1), [](platform::Unit) { return gi::emptyG<int>(); });
  auto de = feed(gi::runGetIncremental(e), {bytes({9})}, false);
  ASSERT_TRUE(de.isFail());
  EXPECT_EQ(hex(de.fail().input), "09");
  EXPECT_EQ(de.fail().message, U"Data.Binary.Get(Alternative).empty");
}

TEST(Alt, RightSideSeesTheRestoredInput) {
  auto left = gi::fmapG([](ByteString b) { return std::string("left ") + hex(b); }, takeN(4));
  auto right = gi::fmapG([](ByteString b) { return std::string("right ") + hex(b); }, takeN(2));
  auto g = gi::bindG(gi::altG(left, right), [](std::string s) {
    return gi::fmapG([s](ByteString rest) { return s + " / " + hex(rest); }, gi::get());
  });
  auto d = feed(gi::runGetIncremental(g), {bytes({1, 2}), bytes({3})}, true);
  ASSERT_TRUE(d.isDone());
  EXPECT_EQ(d.done().value, "right 01 02 / 03");
}

TEST(Many, CollectsUntilFailureAndGivesBackInput) {
  auto d = feed(gi::runGetIncremental(gi::manyG(byte())), {bytes({1, 2, 3})}, true);
  ASSERT_TRUE(d.isDone());
  EXPECT_EQ(d.done().value, (std::vector<Word8>{1, 2, 3}));
  EXPECT_TRUE(d.done().input.empty());

  auto two = gi::manyG(takeN(2));
  auto d2 = feed(gi::runGetIncremental(two), {bytes({1, 2, 3})}, true);
  ASSERT_TRUE(d2.isDone());
  EXPECT_EQ(d2.done().value.size(), 1u);
  EXPECT_EQ(hex(d2.done().input), "03");

  auto s = feed(gi::runGetIncremental(gi::someG(byte())), {}, true);
  ASSERT_TRUE(s.isFail());
  EXPECT_EQ(s.fail().message, U"not enough bytes");
}

TEST(DecoderShow, FormsIgnorePrecedence) {
  auto done = gi::Decoder<int>::Done(ByteString(), 5);
  EXPECT_EQ(platform::show(done), U"Done: 5");
  platform::String out;
  platform::showsPrec(11, gi::Decoder<int>::Fail(ByteString(), U"m"), out);
  EXPECT_EQ(out, U"Fail: m");
  EXPECT_EQ(platform::show(gi::Decoder<int>::Partial(nullptr)), U"Partial _");
  EXPECT_EQ(platform::show(gi::Decoder<int>::BytesRead(0, nullptr)), U"BytesRead");
}

TEST(DecoderFunctor, MapsDoneAndContinuations) {
  auto d = gi::runGetIncremental(byte());
  auto m = platform::fmap([](Word8 x) { return x * 2; }, d);
  m = feed(m, {bytes({21})}, false);
  ASSERT_TRUE(m.isDone());
  EXPECT_EQ(m.done().value, 42);
  auto r = platform::replace(std::string("x"), gi::Decoder<int>::Done(bytes({1}), 3));
  EXPECT_EQ(r.done().value, "x");
}

// ---- Combinators ----

TEST(Isolate, Cases) {
  auto r4 = takeN(4);
  {
    auto d = feed(gi::runGetIncremental(gi::isolate(4, r4)), {fixture::zeros(6)}, false);
    ASSERT_TRUE(d.isDone());
    EXPECT_EQ(hex(d.done().value), "00 01 02 03");
    EXPECT_EQ(hex(d.done().input), "04 05");
  }
  {
    auto d = feed(gi::runGetIncremental(gi::isolate(4, takeN(2))), {fixture::zeros(6)}, false);
    ASSERT_TRUE(d.isFail());
    EXPECT_EQ(hex(d.fail().input), "02 03 04 05");
    EXPECT_EQ(d.fail().message,
              U"isolate: the decoder consumed 2 bytes which is less than the expected 4 bytes");
  }
  {
    auto d = feed(gi::runGetIncremental(gi::isolate(4, takeN(8))), {fixture::zeros(10)}, false);
    ASSERT_TRUE(d.isFail());
    EXPECT_EQ(d.fail().input.size(), 10u);
    EXPECT_EQ(d.fail().message, U"not enough bytes");
  }
  {
    int runs = 0;
    auto counting = gi::Get<int>([&runs](ByteString in, const gi::Kont<int>& ks) {
      ++runs;
      return ks(std::move(in), 1);
    });
    auto d = feed(gi::runGetIncremental(gi::isolate(-1, counting)), {}, false);
    ASSERT_TRUE(d.isFail());
    EXPECT_EQ(d.fail().message, U"isolate: negative size");
    EXPECT_EQ(runs, 0);
    auto z = gi::runGetIncremental(gi::isolate(0, gi::pureG(7)));
    ASSERT_TRUE(z.isDone());
    EXPECT_EQ(z.done().value, 7);
  }
}

TEST(Isolate, BytesReadCountsFromItsStart) {
  auto inner = gi::bindG(takeN(3), [](ByteString) { return gi::bytesRead(); });
  auto g = gi::thenG(takeN(2), gi::isolate(5, gi::thenLeftG(inner, takeN(2))));
  auto d = data_binary_get::runGetIncremental(g);
  d = feed(d, {fixture::zeros(9)}, true);
  ASSERT_TRUE(d.isDone());
  EXPECT_EQ(d.done().value, 3);
}

TEST(LookAhead, GivesBackEveryByte) {
  auto g = gi::bindG(gi::lookAhead(takeN(4)), [](ByteString v) {
    return gi::fmapG([v](ByteString rest) { return hex(v) + " / " + hex(rest); }, gi::get());
  });
  auto d = feed(gi::runGetIncremental(g), {bytes({1, 2}), bytes({3, 4, 5, 6})}, false);
  ASSERT_TRUE(d.isDone());
  EXPECT_EQ(d.done().value, "01 02 03 04 / 01 02 03 04 05 06");
}

TEST(LookAhead, EitherAndMaybeConsumeOnlyOnSuccess) {
  using E = platform::Either<int, int>;
  auto pick = [](bool right) {
    return gi::fmapG(
        [right](Word8 b) -> E {
          if (right) return platform::Right(int{b});
          return platform::Left(int{b});
        },
        byte());
  };
  auto rest = [](auto g) {
    return gi::bindG(
        g, [](auto) { return gi::fmapG([](ByteString r) { return hex(r); }, gi::get()); });
  };
  auto input = std::vector<ByteString>{bytes({1, 2})};
  EXPECT_EQ(
      feed(gi::runGetIncremental(rest(gi::lookAheadE(pick(false)))), input, false).done().value,
      "01 02");
  EXPECT_EQ(
      feed(gi::runGetIncremental(rest(gi::lookAheadE(pick(true)))), input, false).done().value,
      "02");
  auto just = gi::fmapG([](Word8 b) { return std::optional<int>(b); }, byte());
  auto none = gi::fmapG([](Word8) { return std::optional<int>(); }, byte());
  EXPECT_EQ(feed(gi::runGetIncremental(rest(gi::lookAheadM(just))), input, false).done().value,
            "02");
  EXPECT_EQ(feed(gi::runGetIncremental(rest(gi::lookAheadM(none))), input, false).done().value,
            "01 02");
}

TEST(Restore, KeepsTheCurrentChunkBeforeTheRecordedOnes) {
  // After one byte the current chunk is 01 02; each walker's inner decoder then needs input that
  // arrives later, so the input it gives back is the current chunk joined with what was fed.
  auto rest = gi::fmapG([](ByteString r) { return hex(r); }, gi::get());
  auto after = [&](auto walker) {
    return gi::thenG(byte(), gi::bindG(walker, [rest](auto) { return rest; }));
  };
  auto fails = gi::thenG(takeN(4), gi::failG<ByteString>(U"no"));
  auto none = gi::fmapG([](ByteString) { return std::optional<int>(); }, takeN(4));
  auto left = gi::fmapG([](ByteString) -> platform::Either<int, int> { return platform::Left(0); },
                        takeN(4));
  struct Case {
    const char* name;
    gi::Get<std::string> g;
    const char* rest;  // the input after the walker
  };
  const Case cases[] = {
      {"lookAhead", after(gi::lookAhead(takeN(4))), "01 02 03 04"},
      {"<|>", after(gi::altG(fails, takeN(1))), "02 03 04"},
      {"lookAheadM", after(gi::lookAheadM(none)), "01 02 03 04"},
      {"lookAheadE", after(gi::lookAheadE(left)), "01 02 03 04"},
      {"many", after(gi::manyG(takeN(8))), "01 02 03 04 05 06"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    auto d = feed(gi::runGetIncremental(c.g), {bytes({0, 1, 2}), bytes({3, 4}), bytes({5, 6})},
                  true);
    ASSERT_TRUE(d.isDone());
    EXPECT_EQ(d.done().value, c.rest);
  }
}

TEST(LookAhead, FailureKeepsTheInnerDecodersInput) {
  // The inner decoder consumed 02 03 and then failed with 04 as its input: that is the failure's
  // input, not the input given back, whether the failure comes at once or after more input.
  auto g = gi::thenG(byte(), gi::lookAhead(gi::thenG(takeN(2), gi::failG<int>(U"no"))));
  for (const auto& chunks : {std::vector<ByteString>{bytes({1, 2, 3, 4})},
                             std::vector<ByteString>{bytes({1, 2}), bytes({3, 4})}}) {
    SCOPED_TRACE(chunks.size());
    auto d = feed(data_binary_get::runGetIncremental(g), chunks, true);
    ASSERT_TRUE(d.isFail());
    EXPECT_EQ(d.fail().message, U"no");
    EXPECT_EQ(hex(d.fail().input), "04");
    EXPECT_EQ(d.fail().offset, 3);
  }
  auto e = gi::lookAheadE(gi::thenG(takeN(2), gi::failG<platform::Either<int, int>>(U"no")));
  auto de = feed(gi::runGetIncremental(e), {bytes({1}), bytes({2, 3})}, true);
  ASSERT_TRUE(de.isFail());
  EXPECT_EQ(hex(de.fail().input), "03");
}

TEST(Label, AppendsInnerFirst) {
  auto g = gi::label(U"outer", gi::label(U"inner", gi::failG<int>(U"M")));
  auto d = gi::runGetIncremental(g);
  ASSERT_TRUE(d.isFail());
  EXPECT_EQ(d.fail().message, U"M\ninner\nouter");
}

TEST(Position, IsEmptyRemainingGetByteString) {
  auto e = gi::runGetIncremental(gi::isEmpty());
  ASSERT_TRUE(e.isPartial());
  EXPECT_TRUE(feed(e, {}, true).done().value);
  auto ne = gi::runGetIncremental(gi::thenG(gi::ensureN(1), gi::isEmpty()));
  EXPECT_FALSE(feed(ne, {bytes({1})}, false).done().value);

  auto r = gi::thenG(gi::ensureN(3), gi::remaining());
  auto d = feed(gi::runGetIncremental(r), {fixture::zeros(3), fixture::zeros(4), fixture::zeros(4)},
                true);
  ASSERT_TRUE(d.isDone());
  EXPECT_EQ(d.done().value, 11);
  EXPECT_EQ(d.done().input.size(), 11u);

  auto z = gi::runGetIncremental(gi::getByteString(0));
  ASSERT_TRUE(z.isDone());
  EXPECT_TRUE(z.done().value.empty());
  auto in = fixture::zeros(6);
  auto g5 = feed(gi::runGetIncremental(gi::getByteString(5)), {in}, false);
  EXPECT_TRUE(g5.done().value.sameStorage(in));
}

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
    auto d = feed(gi::runGetIncremental(sumWords(n, 0)), {input}, false);
    ASSERT_TRUE(d.isDone());
    platform::Word64 expect = 0;
    for (Word8 b : input) expect += b;
    EXPECT_EQ(d.done().value, expect);
    // A left-nested chain built eagerly.
    gi::Get<int> left = gi::pureG(0);
    for (Int i = 0; i < n; ++i)
      left = gi::bindG(left, [](int x) { return gi::fmapG([x](Word8) { return x + 1; }, byte()); });
    auto dl = feed(gi::runGetIncremental(left), {input}, false);
    ASSERT_TRUE(dl.isDone());
    EXPECT_EQ(dl.done().value, n);
    // many over a long input, fed in small chunks.
    std::vector<ByteString> pieces;
    for (Int i = 0; i < n; i += 7) pieces.push_back(input.drop(i).take(7));
    auto dm = feed(gi::runGetIncremental(gi::manyG(byte())), pieces, true);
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
    auto d = feed(data_binary_get::runGetIncremental(chainOf(c)), piecesOf(c.input, size), false);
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
  auto d = feed(data_binary_get::runGetIncremental(chainOf(c)), withEmpty, false);
  ASSERT_TRUE(d.isDone());
  EXPECT_EQ(d.done().value, c.values);
}

TEST(ReadChain, RunningShortFailsWithTheCollectedBytes) {
  const ChainCase c = chainCase();
  // The chain stops inside its last 4-byte read: two of its bytes arrived, in two chunks.
  ByteString shortInput = c.input.take(c.consumed - 2);
  auto d = feed(gi::runGetIncremental(chainOf(c)),
                {shortInput.take(c.consumed - 3), shortInput.drop(c.consumed - 3)}, true);
  ASSERT_TRUE(d.isFail());
  EXPECT_EQ(d.fail().message, U"not enough bytes");
  EXPECT_EQ(hex(d.fail().input), hex(shortInput.drop(c.consumed - 4)));
}

TEST(ReadChain, PartialInTheMiddleIsMultiShot) {
  const ChainCase c = chainCase();
  // Stop after 10 bytes, inside the 8-byte read; resume the same state twice, differently.
  auto half = feed(gi::runGetIncremental(chainOf(c)), {c.input.take(10)}, false);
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
  const auto half = feed(gi::runGetIncremental(chain), {c.input.take(10)}, false);
  ASSERT_TRUE(half.isPartial());
  std::atomic<int> wrong{0};
  std::vector<std::thread> threads;
  for (Int t = 1; t <= 4; ++t) {
    threads.emplace_back([&, t] {
      for (int round = 0; round < 200; ++round) {
        auto whole = feed(gi::runGetIncremental(chain), piecesOf(c.input, t), false);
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
      auto dt = feed(gi::runGetIncremental(thens), piecesOf(input, size), false);
      auto db = feed(gi::runGetIncremental(binds), piecesOf(input, size), false);
      ASSERT_TRUE(dt.isDone());
      ASSERT_TRUE(db.isDone());
      EXPECT_EQ(dt.done().value, 7);
      EXPECT_EQ(db.done().value, 7);
    }
    // Both chains are released here, node by node.
  });
}
