// The decoder engine's restores of recorded input, labels and position queries.
#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "Data/Binary/Get/Internal.hpp"
#include "decoder_fixture.hpp"
#include "get_internal_fixture.hpp"

namespace foundry::get_restore_test {

namespace gi = data_binary_get_internal;
using engine::byte;
using engine::takeN;
using fixture::bytes;
using fixture::feed;
using fixture::hex;
using platform::ByteString;
using platform::Int;
using platform::Word8;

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
    auto d = feed(engine::start(c.g), {bytes({0, 1, 2}), bytes({3, 4}), bytes({5, 6})},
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
    auto d = feed(engine::startPublic(g), chunks, true);
    ASSERT_TRUE(d.isFail());
    EXPECT_EQ(d.fail().message, U"no");
    EXPECT_EQ(hex(d.fail().input), "04");
    EXPECT_EQ(d.fail().offset, 3);
  }
  auto e = gi::lookAheadE(gi::thenG(takeN(2), gi::failG<platform::Either<int, int>>(U"no")));
  auto de = feed(engine::start(e), {bytes({1}), bytes({2, 3})}, true);
  ASSERT_TRUE(de.isFail());
  EXPECT_EQ(hex(de.fail().input), "03");
}

TEST(Label, AppendsInnerFirst) {
  auto g = gi::label(U"outer", gi::label(U"inner", gi::failG<int>(U"M")));
  auto d = engine::start(g);
  ASSERT_TRUE(d.isFail());
  EXPECT_EQ(d.fail().message, U"M\ninner\nouter");
}

TEST(Position, IsEmptyRemainingGetByteString) {
  auto e = engine::start(gi::isEmpty());
  ASSERT_TRUE(e.isPartial());
  EXPECT_TRUE(feed(e, {}, true).done().value);
  auto ne = engine::start(gi::thenG(gi::ensureN(1), gi::isEmpty()));
  EXPECT_FALSE(feed(ne, {bytes({1})}, false).done().value);

  auto r = gi::thenG(gi::ensureN(3), gi::remaining());
  auto d = feed(engine::start(r), {fixture::zeros(3), fixture::zeros(4), fixture::zeros(4)},
                true);
  ASSERT_TRUE(d.isDone());
  EXPECT_EQ(d.done().value, 11);
  EXPECT_EQ(d.done().input.size(), 11u);

  auto z = engine::start(gi::getByteString(0));
  ASSERT_TRUE(z.isDone());
  EXPECT_TRUE(z.done().value.empty());
  auto in = fixture::zeros(6);
  auto g5 = feed(engine::start(gi::getByteString(5)), {in}, false);
  EXPECT_TRUE(g5.done().value.sameStorage(in));
}

}  // namespace foundry::get_restore_test
