// The decoder engine's walkers: isolate, look-ahead, restores, labels and position queries.
#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "Data/Binary/Get/Internal.hpp"
#include "decoder_fixture.hpp"
#include "get_internal_fixture.hpp"

namespace gi = data_binary_get_internal;
using engine::byte;
using engine::takeN;
using fixture::bytes;
using fixture::feed;
using fixture::hex;
using platform::ByteString;
using platform::Int;
using platform::Word8;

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
