/*
 * Exercises the decoder's public entry points and its byte-string readers on small inputs whose
 * bytes and chunk boundaries are chosen by hand. The one-shot runners take a whole lazy string,
 * while the incremental tests start a decoder, push chunks through it and inspect the Partial,
 * Done or Fail state that results. Both kinds check the value together with the unconsumed input
 * and the offset, since a reader that returns the right value can still lose or double-count
 * bytes. Input is often split inside a field, so that a reader has to suspend and resume.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <tuple>
#include <vector>

#include "Data/Binary/FloatCast.hpp"
#include "Data/Binary/Get.hpp"
#include "Data/Binary/Put.hpp"
#include "decoder_fixture.hpp"
#include "expect_throw.hpp"

namespace foundry::get_test {

namespace g = data_binary_get;
using fixture::bytes;
using fixture::feed;
using fixture::hex;
using platform::ByteString;
using platform::LazyByteString;
using platform::Int;
using platform::Word8;

namespace {

// The vector's boundaries become the chunk boundaries, which is what lets a test decide where a
// decoder runs dry.
LazyByteString lazy(std::vector<ByteString> chunks) { return LazyByteString::fromChunks(chunks); }

// Joining the chunks first means that a comparison checks the bytes and not how they are split.
std::string hexLazy(const LazyByteString& s) { return hex(s.toStrict()); }

g::Get<ByteString> take4() { return g::getByteString(4); }

}  // namespace

// ---- Runners ----

TEST(RunGetOrFail, SuccessAndFailureCarryOffsets) {
  // The fixture's bytes count upwards from 00, so the leftover 04 05 shows exactly where reading
  // stopped.
  auto ok = g::runGetOrFail(take4(), lazy({fixture::zeros(6)}));
  ASSERT_TRUE(ok.isRight());
  auto [rest, off, value] = ok.fromRight();
  EXPECT_EQ(hexLazy(rest), "04 05");
  EXPECT_EQ(off, 4);
  EXPECT_EQ(hex(value), "00 01 02 03");

  // Eight bytes are wanted and five exist. The read consumes nothing, so all five come back and
  // the offset stays 0.
  auto bad = g::runGetOrFail(g::getWord64be(), lazy({fixture::zeros(5)}));
  ASSERT_TRUE(bad.isLeft());
  auto [brest, boff, msg] = bad.fromLeft();
  EXPECT_EQ(hexLazy(brest), "00 01 02 03 04");
  EXPECT_EQ(boff, 0);
  EXPECT_EQ(msg, U"not enough bytes");
}

TEST(RunGetOrFail, KeepsTheChunksNotYetFed) {
  // Decoding ends in the first of three chunks: the unconsumed input is the rest of that chunk
  // followed by the two chunks never fed, for success and failure alike; runGetState too.
  LazyByteString s = lazy({bytes({1, 2}), bytes({3}), bytes({4, 5})});
  auto ok = g::runGetOrFail(g::getWord8(), s);
  ASSERT_TRUE(ok.isRight());
  EXPECT_EQ(hexLazy(std::get<0>(ok.fromRight())), "02 03 04 05");
  EXPECT_EQ(std::get<1>(ok.fromRight()), 1);
  // The first byte is consumed before the failure. It is not given back: the rest starts at 02 and
  // the offset is 1.
  auto bad = g::runGetOrFail(g::thenG(g::getWord8(), g::failG<Word8>(U"no")), s);
  ASSERT_TRUE(bad.isLeft());
  EXPECT_EQ(hexLazy(std::get<0>(bad.fromLeft())), "02 03 04 05");
  EXPECT_EQ(std::get<1>(bad.fromLeft()), 1);
  EXPECT_EQ(std::get<2>(bad.fromLeft()), U"no");
  // The word uses up the first chunk, and the offset is the start 10 plus the 2 bytes read.
  auto [v, rest, off] = g::runGetState(g::getWord16be(), s, 10);
  EXPECT_EQ(v, 0x0102);
  EXPECT_EQ(hexLazy(rest), "03 04 05");
  EXPECT_EQ(off, 12);
}

TEST(RunGet, RaisesWithPositionAndCallSite) {
  EXPECT_THROW_TEXT(g::runGet(g::getWord64be(), lazy({fixture::zeros(5)})), platform::ErrorCall,
                    U"Data.Binary.Get.runGet at position 0: not enough bytes\n"
                    U"CallStack (from HasCallStack):\n"
                    U"  error, called at Data/Binary/Get:345:5 in wirecodec:Data.Binary.Get");
  // Two of the five bytes are read before the wide read finds only three left, so the error names
  // position 2, where the failing read began.
  auto afterTwo = g::thenG(g::getWord16be(), g::getWord64be());
  try {
    (void)g::runGet(afterTwo, lazy({fixture::zeros(5)}));
    ADD_FAILURE();
  } catch (const platform::ErrorCall& e) {
    EXPECT_EQ(e.message(), U"Data.Binary.Get.runGet at position 2: not enough bytes");
    EXPECT_EQ(e.callStack().at(0).second, g::kRunGetCallSite);
  }
  // The two bytes arrive in separate chunks. The first is the low one, giving 0x0201.
  EXPECT_EQ(g::runGet(g::getWord16le(), lazy({bytes({1}), bytes({2})})), 0x0201);
}

TEST(RunGetState, AddsStartToSuccessOnly) {
  auto [v, rest, off] = g::runGetState(g::getWord32be(), lazy({bytes({0, 0, 0, 7})}), 100);
  EXPECT_EQ(v, 7u);
  EXPECT_TRUE(rest.null());
  EXPECT_EQ(off, 104);
  // The start of 100 does not appear in the error: the message counts from the beginning of this
  // input and says position 0.
  try {
    (void)g::runGetState(g::getWord32be(), lazy({bytes({0, 0})}), 100);
    ADD_FAILURE();
  } catch (const platform::ErrorCall& e) {
    EXPECT_EQ(e.message(), U"Data.Binary.Get.runGetState at position 0: not enough bytes");
    EXPECT_EQ(e.callStack().at(0).second, g::kRunGetStateCallSite);
  }
}

TEST(Feeding, PushChunkChunksAndEndOfInput) {
  auto start = g::runGetIncremental(take4());
  // An empty chunk must not be taken for the end of input, so the decoder goes on waiting.
  auto same = g::pushChunk(start, ByteString());
  ASSERT_TRUE(same.isPartial());
  auto done = g::pushChunk(same, fixture::zeros(4));
  ASSERT_TRUE(done.isDone());
  // A finished decoder accepts more input by adding it to its leftover. The offset counts consumed
  // bytes and stays 4.
  auto more = g::pushChunk(done, bytes({9}));
  EXPECT_EQ(hex(more.done().input), "09");
  EXPECT_EQ(more.done().offset, 4);
  EXPECT_EQ(g::pushEndOfInput(more).done().offset, 4);

  // The word is complete inside the first chunk, so 03 is left over and the later chunks are
  // joined on after it, in order.
  auto three = g::pushChunks(g::runGetIncremental(g::getWord16be()),
                             lazy({bytes({1, 2, 3}), bytes({4}), bytes({5, 6})}));
  ASSERT_TRUE(three.isDone());
  EXPECT_EQ(hex(three.done().input), "03 04 05 06");
  EXPECT_EQ(three.done().offset, 2);

  // The decoder in start was already fed above, yet it can be fed again from the beginning,
  // because pushing returns a new decoder. Ending the input early returns the three bytes unread.
  auto failed = g::pushEndOfInput(g::pushChunk(start, bytes({1, 2, 3})));
  ASSERT_TRUE(failed.isFail());
  EXPECT_EQ(hex(failed.fail().input), "01 02 03");
  EXPECT_EQ(failed.fail().offset, 0);
}

TEST(Feeding, BytesReadCountsConsumedBytes) {
  auto g3 = g::thenG(g::getByteString(3), g::bytesRead());
  // Two surplus bytes in the first run, or a chunk boundary inside the field in the second, must
  // not change the count of 3.
  auto one = feed(g::runGetIncremental(g3), {fixture::zeros(5)}, false);
  auto two = feed(g::runGetIncremental(g3), {fixture::zeros(2), fixture::zeros(1)}, false);
  EXPECT_EQ(one.done().value, 3);
  EXPECT_EQ(two.done().value, 3);
  // A decoder that needs no input is finished at once, before a chunk is pushed.
  auto nothing = g::runGetIncremental(g::pureG(1));
  ASSERT_TRUE(nothing.isDone());
  EXPECT_EQ(nothing.done().offset, 0);
}

TEST(Feeding, StartAgreesWithTrackOffsetsOfTheInternalStart) {
  // The public start is the latched internal start with offsets counted; after end of input the
  // later requests for input (isEmpty after many) are answered at once, position requests still
  // reach the driver, and one Partial answers end of input once however often it is asked.
  namespace gi = data_binary_get_internal;
  // The result holds how many bytes were read, whether the input is then empty, and the position.
  // Three bytes give 3, true and 3.
  auto g = g::bindG(g::manyG(g::getWord8()), [](std::vector<Word8> xs) {
    return g::bindG(g::isEmpty(), [n = xs.size()](bool e) {
      return g::fmapG([n, e](platform::Int64 at) { return std::tuple{n, e, at}; }, g::bytesRead());
    });
  });
  auto viaPublic = feed(g::runGetIncremental(g), {bytes({1, 2}), ByteString(), bytes({3})}, false);
  auto viaInternal = feed(g::trackOffsets(gi::runGetIncremental(g), 0),
                          {bytes({1, 2}), ByteString(), bytes({3})}, false);
  for (const auto& d : {viaPublic, viaInternal}) {
    ASSERT_TRUE(d.isPartial());
    // The input is ended once by calling the continuation directly and once through the public
    // helper, and both must give the same result.
    auto end1 = d.partial().k(std::nullopt);
    auto end2 = g::pushEndOfInput(d);
    ASSERT_TRUE(end1.isDone());
    EXPECT_EQ(end1.done().value, (std::tuple<std::size_t, bool, platform::Int64>{3, true, 3}));
    EXPECT_EQ(end1.done().offset, 3);
    EXPECT_EQ(end2.done().value, end1.done().value);
  }
}

TEST(Feeding, TakeHeadChunk) {
  // An empty string has no head chunk, which shows as an empty optional.
  EXPECT_FALSE(g::takeHeadChunk(LazyByteString()));
  EXPECT_EQ(hex(*g::takeHeadChunk(lazy({bytes({1}), bytes({2})}))), "01");
}

// ---- Byte-string readers ----

TEST(GetLazyByteString, SplitsTheCompletingChunk) {
  auto g5 = g::bindG(g::getLazyByteString(5), [](LazyByteString l) {
    return g::fmapG([l](ByteString rest) { return std::pair{l, rest}; },
                    data_binary_get_internal::get());
  });
  auto d = feed(g::runGetIncremental(g5), {fixture::zeros(3), fixture::zeros(4, 10)}, false);
  ASSERT_TRUE(d.isDone());
  // Five bytes take the whole first chunk and two bytes of the second. The pieces stay separate
  // chunks, and 0C 0D remains as input.
  auto chunks = d.done().value.first.toChunks();
  ASSERT_EQ(chunks.size(), 2u);
  EXPECT_EQ(hex(chunks[0]), "00 01 02");
  EXPECT_EQ(hex(chunks[1]), "0A 0B");
  EXPECT_EQ(hex(d.done().value.second), "0C 0D");

  // A request for zero bytes completes without waiting for a chunk.
  auto zero = g::runGetIncremental(g::getLazyByteString(0));
  ASSERT_TRUE(zero.isDone());
  EXPECT_TRUE(zero.done().value.null());

  auto short6 = feed(g::runGetIncremental(g::getLazyByteString(10)), {fixture::zeros(6)}, true);
  ASSERT_TRUE(short6.isFail());
  EXPECT_EQ(short6.fail().input.size(), 6u);
  EXPECT_EQ(short6.fail().message, U"not enough bytes");
}

TEST(GetLazyByteStringNul, StopsAtZeroByte) {
  auto withRest = g::bindG(g::getLazyByteStringNul(), [](LazyByteString l) {
    return g::fmapG([l](ByteString rest) { return hexLazy(l) + " / " + hex(rest); },
                    data_binary_get_internal::get());
  });
  // The zero byte is consumed but belongs to neither part: 61 62 comes before it and 63 64 after.
  EXPECT_EQ(feed(g::runGetIncremental(withRest), {bytes({0x61, 0x62, 0, 0x63, 0x64})}, false)
                .done()
                .value,
            "61 62 / 63 64");
  // The terminator is the last byte of the second chunk, so the search has to cross a boundary and
  // nothing is left over.
  auto two = feed(g::runGetIncremental(withRest), {bytes({0x61, 0x62}), bytes({0x63, 0})}, false);
  EXPECT_EQ(two.done().value, "61 62 63 / ");
  // Without a zero byte the search fails at the end of input and returns the bytes of both chunks.
  auto none =
      feed(g::runGetIncremental(g::getLazyByteStringNul()), {bytes({1, 2}), bytes({3})}, true);
  ASSERT_TRUE(none.isFail());
  EXPECT_EQ(hex(none.fail().input), "01 02 03");
}

TEST(GetRemainingLazyByteString, ReadsToEndOfInput) {
  // The true argument ends the input. This reader cannot finish earlier, as another chunk could
  // still follow.
  auto d = feed(g::runGetIncremental(g::getRemainingLazyByteString()),
                {fixture::zeros(3), fixture::zeros(4)}, true);
  ASSERT_TRUE(d.isDone());
  EXPECT_EQ(d.done().value.toChunks().size(), 2u);
  EXPECT_EQ(d.done().value.length(), 7);
  EXPECT_TRUE(d.done().input.empty());
}

TEST(Skip, DropsBytes) {
  // Skipping three bytes takes the first chunk and one byte of the second, leaving 04.
  auto d = feed(g::runGetIncremental(g::thenG(g::skip(3), data_binary_get_internal::get())),
                {bytes({1, 2}), bytes({3, 4})}, false);
  EXPECT_EQ(hex(d.done().value), "04");
  // A negative count skips nothing, so the next read still sees the first byte.
  auto neg = feed(g::runGetIncremental(g::thenG(g::skip(-2), g::getWord8())), {bytes({1})}, false);
  EXPECT_EQ(neg.done().value, 1);
}

}  // namespace foundry::get_test
