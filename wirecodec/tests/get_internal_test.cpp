// The decoder engine: n-byte reads, the end-of-input latch, failure, choice, many, and the
// decoder's display and functor forms.
#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "Data/Binary/Get/Internal.hpp"
#include "decoder_fixture.hpp"
#include "get_internal_fixture.hpp"

namespace foundry::get_internal_test {

namespace gi = data_binary_get_internal;
using engine::byte;
using engine::takeN;
using fixture::bytes;
using fixture::feed;
using fixture::hex;
using platform::ByteString;
using platform::Int;
using platform::Word8;

// The four bytes asked for are the whole chunk, so the read ends without being told that the input
// is over, and what is left is empty.
TEST(ReadN, ExactChunkLeavesEmptyInput) {
  auto d = feed(gi::runGetIncremental(takeN(4)), {bytes({1, 2, 3, 4})}, false);
  ASSERT_TRUE(d.isDone());
  EXPECT_EQ(hex(d.done().value), "01 02 03 04");
  EXPECT_TRUE(d.done().input.empty());
}

// The function given to `readN` sees all the input gathered so far, not just n bytes. Fed 01 02
// and then 03 04 05, it is handed all five, while only four count as consumed and 05 is left over.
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

// The decoder holds no input when the chunk arrives, so there is nothing to join it with. The
// leftover is a view of the same storage: it starts at offset 4 and has 10 - 4 = 6 bytes.
TEST(ReadN, SingleArrivingChunkIsUsedUncopied) {
  ByteString ten = fixture::zeros(10);
  auto d = feed(gi::runGetIncremental(takeN(4)), {ten}, false);
  ASSERT_TRUE(d.isDone());
  EXPECT_TRUE(d.done().input.sameStorage(ten));
  EXPECT_EQ(d.done().input.offset(), 4u);
  EXPECT_EQ(d.done().input.size(), 6u);
}

// An empty chunk is not the end of input, which is fed as `nullopt`. The decoder must stay partial
// and keep the 01 it already holds.
TEST(ReadN, EmptyChunkKeepsWaiting) {
  auto d = feed(gi::runGetIncremental(takeN(2)), {bytes({1}), ByteString(), ByteString()}, false);
  ASSERT_TRUE(d.isPartial());
  d = feed(d, {bytes({2})}, false);
  ASSERT_TRUE(d.isDone());
  EXPECT_EQ(hex(d.done().value), "01 02");
}

// A read that falls short consumes nothing: the failure hands back the 2 + 3 bytes gathered
// towards the 8.
TEST(ReadN, EndOfInputFailsWithCollectedBytes) {
  auto d = feed(gi::runGetIncremental(takeN(8)), {bytes({1, 2}), bytes({3, 4, 5})}, true);
  ASSERT_TRUE(d.isFail());
  EXPECT_EQ(hex(d.fail().input), "01 02 03 04 05");
  EXPECT_EQ(d.fail().message, U"not enough bytes");
}

// One partial state is resumed three times, so resuming must not change the bytes it holds. Each
// run starts from 01 alone: the first adds 02 03, the second 07 08 with 09 left over, and the
// third ends the input and fails with just 01.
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
  // After both bytes are read, `many` tries a third `byte()`, which is the request left open here.
  auto d = feed(gi::runGetIncremental(g), {bytes({1, 2})}, false);
  ASSERT_TRUE(d.isPartial());
  // This single answer ends `many` with two values and also settles `isEmpty`, so the decoder is
  // done in one step.
  d = d.partial().k(std::nullopt);
  ASSERT_TRUE(d.isDone());
  EXPECT_EQ(d.done().value, (std::pair<std::size_t, bool>{2, true}));
}

// `ensureN` demands bytes without consuming them, so a failure right after it still has the whole
// chunk as its input.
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

// The left side wants four bytes and only three ever come, so it fails at the end of input. The
// right side then starts again from 01, across the chunk boundary, takes 01 02 and leaves 03.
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

// The failure that stops `many` becomes its normal end, and the input of that last attempt is
// given back.
TEST(Many, CollectsUntilFailureAndGivesBackInput) {
  auto d = feed(gi::runGetIncremental(gi::manyG(byte())), {bytes({1, 2, 3})}, true);
  ASSERT_TRUE(d.isDone());
  EXPECT_EQ(d.done().value, (std::vector<Word8>{1, 2, 3}));
  EXPECT_TRUE(d.done().input.empty());

  // The first round takes 01 02; the second finds only 03, fails at the end of input and leaves 03
  // unread.
  auto two = gi::manyG(takeN(2));
  auto d2 = feed(gi::runGetIncremental(two), {bytes({1, 2, 3})}, true);
  ASSERT_TRUE(d2.isDone());
  EXPECT_EQ(d2.done().value.size(), 1u);
  EXPECT_EQ(hex(d2.done().input), "03");

  // `someG` needs at least one value, so on empty input the first failure is the result.
  auto s = feed(gi::runGetIncremental(gi::someG(byte())), {}, true);
  ASSERT_TRUE(s.isFail());
  EXPECT_EQ(s.fail().message, U"not enough bytes");
}

// Precedence 11 is that of a function argument, where a compound form would usually get
// parentheses; none appear here. The null continuations show that displaying a decoder never calls
// them.
TEST(DecoderShow, FormsIgnorePrecedence) {
  auto done = gi::Decoder<int>::Done(ByteString(), 5);
  EXPECT_EQ(platform::show(done), U"Done: 5");
  platform::String out;
  platform::showsPrec(11, gi::Decoder<int>::Fail(ByteString(), U"m"), out);
  EXPECT_EQ(out, U"Fail: m");
  EXPECT_EQ(platform::show(gi::Decoder<int>::Partial(nullptr)), U"Partial _");
  EXPECT_EQ(platform::show(gi::Decoder<int>::BytesRead(0, nullptr)), U"BytesRead");
}

// Mapping a decoder that is still waiting must carry the function through its continuation: it is
// applied once the byte arrives, 21 * 2 = 42. The value type changes too, from `Word8` to `int`.
TEST(DecoderFunctor, MapsDoneAndContinuations) {
  auto d = gi::runGetIncremental(byte());
  auto m = platform::fmap([](Word8 x) { return x * 2; }, d);
  m = feed(m, {bytes({21})}, false);
  ASSERT_TRUE(m.isDone());
  EXPECT_EQ(m.done().value, 42);
  auto r = platform::replace(std::string("x"), gi::Decoder<int>::Done(bytes({1}), 3));
  EXPECT_EQ(r.done().value, "x");
}

}  // namespace foundry::get_internal_test
