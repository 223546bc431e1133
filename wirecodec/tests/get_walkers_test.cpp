// The decoder engine's walkers: isolate and look-ahead.
#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "Data/Binary/Get/Internal.hpp"
#include "decoder_fixture.hpp"
#include "get_internal_fixture.hpp"

namespace foundry::get_walkers_test {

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
    auto d = feed(engine::start(gi::isolate(4, r4)), {fixture::zeros(6)}, false);
    ASSERT_TRUE(d.isDone());
    EXPECT_EQ(hex(d.done().value), "00 01 02 03");
    EXPECT_EQ(hex(d.done().input), "04 05");
  }
  {
    // The inner decoder succeeds but uses 2 of its 4 bytes, which isolate turns into a failure.
    // Those two bytes are not returned, so the input resumes at 02.
    auto d = feed(engine::start(gi::isolate(4, takeN(2))), {fixture::zeros(6)}, false);
    ASSERT_TRUE(d.isFail());
    EXPECT_EQ(hex(d.fail().input), "02 03 04 05");
    EXPECT_EQ(d.fail().message,
              U"isolate: the decoder consumed 2 bytes which is less than the expected 4 bytes");
  }
  {
    // Ten bytes are available, but the inner decoder may see only four of them, so its request for
    // eight fails. The failure hands back all ten.
    auto d = feed(engine::start(gi::isolate(4, takeN(8))), {fixture::zeros(10)}, false);
    ASSERT_TRUE(d.isFail());
    EXPECT_EQ(d.fail().input.size(), 10u);
    EXPECT_EQ(d.fail().message, U"not enough bytes");
  }
  {
    // Counting the runs shows that a negative size is rejected before the inner decoder starts.
    int runs = 0;
    auto counting = gi::Get<int>([&runs](ByteString in, const gi::Kont<int>& ks) {
      ++runs;
      return ks(std::move(in), 1);
    });
    auto d = feed(engine::start(gi::isolate(-1, counting)), {}, false);
    ASSERT_TRUE(d.isFail());
    EXPECT_EQ(d.fail().message, U"isolate: negative size");
    EXPECT_EQ(runs, 0);
    // Size zero is valid for a decoder that consumes nothing, and it needs no input to finish.
    auto z = engine::start(gi::isolate(0, gi::pureG(7)));
    ASSERT_TRUE(z.isDone());
    EXPECT_EQ(z.done().value, 7);
  }
}

TEST(Isolate, BytesReadCountsFromItsStart) {
  auto inner = gi::bindG(takeN(3), [](ByteString) { return gi::bytesRead(); });
  // Two bytes are read outside, then three inside. The position inside is 3 and not 5, because
  // isolate counts from its own start. The last two bytes bring the inner total to the 5 that
  // isolate requires.
  auto g = gi::thenG(takeN(2), gi::isolate(5, gi::thenLeftG(inner, takeN(2))));
  auto d = engine::startPublic(g);
  d = feed(d, {fixture::zeros(9)}, true);
  ASSERT_TRUE(d.isDone());
  EXPECT_EQ(d.done().value, 3);
}

TEST(LookAhead, GivesBackEveryByte) {
  auto g = gi::bindG(gi::lookAhead(takeN(4)), [](ByteString v) {
    return gi::fmapG([v](ByteString rest) { return hex(v) + " / " + hex(rest); }, gi::get());
  });
  // The four bytes looked at span both chunks, so the first chunk has to be restored as well as
  // the second.
  auto d = feed(engine::start(g), {bytes({1, 2}), bytes({3, 4, 5, 6})}, false);
  ASSERT_TRUE(d.isDone());
  EXPECT_EQ(d.done().value, "01 02 03 04 / 01 02 03 04 05 06");
}

TEST(LookAhead, EitherAndMaybeConsumeOnlyOnSuccess) {
  using E = platform::Either<int, int>;
  // Both variants read one byte, so a difference in what remains can only come from the side that
  // is returned.
  auto pick = [](bool right) {
    return gi::fmapG(
        [right](Word8 b) -> E {
          if (right) return platform::Right(int{b});
          return platform::Left(int{b});
        },
        byte());
  };
  // Appends a read of the remaining input, which shows whether the byte was consumed: 02 if it
  // was, 01 02 if it was given back.
  auto rest = [](auto g) {
    return gi::bindG(
        g, [](auto) { return gi::fmapG([](ByteString r) { return hex(r); }, gi::get()); });
  };
  auto input = std::vector<ByteString>{bytes({1, 2})};
  EXPECT_EQ(
      feed(engine::start(rest(gi::lookAheadE(pick(false)))), input, false).done().value,
      "01 02");
  EXPECT_EQ(
      feed(engine::start(rest(gi::lookAheadE(pick(true)))), input, false).done().value,
      "02");
  // An optional with a value plays the part of Right here, and an empty one that of Left.
  auto just = gi::fmapG([](Word8 b) { return std::optional<int>(b); }, byte());
  auto none = gi::fmapG([](Word8) { return std::optional<int>(); }, byte());
  EXPECT_EQ(feed(engine::start(rest(gi::lookAheadM(just))), input, false).done().value,
            "02");
  EXPECT_EQ(feed(engine::start(rest(gi::lookAheadM(none))), input, false).done().value,
            "01 02");
}

}  // namespace foundry::get_walkers_test
