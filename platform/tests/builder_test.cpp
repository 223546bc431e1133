/*
 * Checks builders, which describe output as steps writing into buffers handed to them. A step
 * takes a free range and answers how far it wrote and whether it is done, needs a new buffer or
 * wants a chunk inserted; the last two answers also carry the step to resume with. Some tests play
 * the driver by hand or through trace, which pins where buffers break; others collect a lazy byte
 * string and look at its chunks. Counters in element sequences show that work happens on demand,
 * and the last tests cover long chains, shared prefixes and threads.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <cstring>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include <platform/bytes/builder.hpp>

#include "expect_throw.hpp"
#include "stack_depth.hpp"

namespace foundry::builder_test {

using platform::AllocationStrategy;
using platform::BoundedWrite;
using platform::BufferRange;
using platform::Builder;
using platform::BuildSignal;
using platform::BuildStep;
using platform::ByteString;
using platform::LazyByteString;
using platform::ShortByteString;
using platform::Word64;
using platform::Word8;

namespace {

// Records for the tests: one stores its value as one byte, the other as four copies of it.
Word8* storeByte(Word64 v, Word8* p) {
  *p = static_cast<Word8>(v);
  return p + 1;
}
Word8* storeFour(Word64 v, Word8* p) {
  for (int i = 0; i < 4; ++i) p[i] = static_cast<Word8>(v);
  return p + 4;
}
// The number is the room the write asks for before it runs; the function returns the end of what
// it really wrote.
const BoundedWrite byteWrite{1, storeByte};
const BoundedWrite fourWrite{4, storeFour};

Builder ch(char c) { return platform::primBounded(byteWrite, static_cast<Word8>(c)); }
Builder four(char c) { return platform::primBounded(fourWrite, static_cast<Word8>(c)); }
// Copies rather than inserts, so in a trace the text may be split wherever a buffer ends.
Builder text(const std::string& s) { return platform::byteStringCopy(ByteString::fromString(s)); }
Builder operator+(const Builder& a, const Builder& b) { return platform::append(a, b); }

std::string str(const Word8* from, const Word8* to) {
  return std::string(reinterpret_cast<const char*>(from), static_cast<std::size_t>(to - from));
}

// Runs b against buffers of the given sizes (64 bytes once they run out) and writes down each
// answer: the bytes written for it, then "/full N", "/insert TEXT" or "/done".
std::string trace(const Builder& b, std::vector<std::size_t> sizes) {
  // Keeps every buffer alive until the trace ends. When the outer vector grows it moves the inner
  // ones, which keep their storage, so the ranges already handed out stay valid.
  std::vector<std::vector<Word8>> buffers;
  std::size_t used = 0;
  auto fresh = [&](std::size_t least) {
    std::size_t n = used < sizes.size() ? sizes[used++] : 64;
    EXPECT_GE(n, least) << "the trace's buffer sizes must honour the requests";
    // The check above only records a failure, so the buffer is still made large enough and the run
    // stays in bounds.
    buffers.emplace_back(std::max(n, least));
    return BufferRange{buffers.back().data(), buffers.back().data() + buffers.back().size()};
  };
  BufferRange r = fresh(0);
  // The empty step stands for no continuation: the run answers Done when the builder comes to its
  // end.
  BuildStep step = platform::runBuilder(b, BuildStep());
  std::string out;
  for (;;) {
    BuildSignal s = step(r);
    if (!out.empty()) out += ' ';
    out += str(r.next, s.next());
    switch (s.kind()) {
      case BuildSignal::Kind::Done:
        return out + "/done";
      case BuildSignal::Kind::BufferFull:
        out += "/full " + std::to_string(s.minSize());
        // Whatever was left free in the old buffer is given up; the resumed step starts at the
        // front of the new one.
        r = fresh(s.minSize());
        break;
      case BuildSignal::Kind::InsertChunk:
        out += "/insert " + s.chunk().toString();
        // An insertion uses up no room, so the run goes on in the same buffer just after the bytes
        // already written.
        r = BufferRange{s.next(), r.end};
        break;
    }
    // Reached only for answers that can be resumed, since Done has returned above.
    step = s.takeResume();
  }
}

// The chunks of a lazy byte string as text.
std::vector<std::string> chunks(const LazyByteString& l) {
  std::vector<std::string> out;
  for (const ByteString& c : l.chunks()) out.push_back(c.toString());
  return out;
}

// The first number sizes the first buffer, the second the later ones.
const AllocationStrategy tenBytes{10, 10};

}  // namespace

TEST(PrimBounded, ExactRoomWritesInPlace) {
  // One byte and then four fill the five-byte buffer exactly, so no new buffer is asked for.
  EXPECT_EQ(trace(ch('a') + four('b'), {5}), "abbbb/done");
}

TEST(PrimBounded, OneByteShortAsksForItsRoomAndWritesAtTheStartOfTheNextBuffer) {
  // After 'a' three bytes are free, too few for the four asked. Nothing of the write lands in the
  // first buffer, and the second takes "bbbb" and 'c'.
  EXPECT_EQ(trace(ch('a') + four('b') + ch('c'), {4, 5}), "a/full 4 bbbbc/done");
}

TEST(PrimBounded, ResumedWithTooLittleRoomAsksAgainRatherThanOverrun) {
  // The resumption of a bounded write tests the room again: a driver that hands back less than
  // it was asked for gets another buffer-full answer, not a write past the end of its buffer.
  std::vector<Word8> small(2), enough(4);
  // Begin and end are the same here, so the write has no room at all and must answer before
  // touching memory.
  BuildSignal s =
      platform::runBuilder(four('q'), BuildStep())(BufferRange{small.data(), small.data()});
  ASSERT_EQ(s.kind(), BuildSignal::Kind::BufferFull);
  s = s.takeResume()(BufferRange{small.data(), small.data() + small.size()});
  ASSERT_EQ(s.kind(), BuildSignal::Kind::BufferFull);
  EXPECT_EQ(s.minSize(), 4u);
  // The answer's position is still the start of the buffer, which shows that the short buffer was
  // left unwritten.
  EXPECT_EQ(s.next(), small.data());
  s = s.takeResume()(BufferRange{enough.data(), enough.data() + enough.size()});
  ASSERT_EQ(s.kind(), BuildSignal::Kind::Done);
  EXPECT_EQ(str(enough.data(), s.next()), "qqqq");
}

TEST(EncodeCharUtf8, PicksTheLengthByThresholds) {
  struct Case {
    char32_t c;
    std::vector<Word8> bytes;
  };
  // The values sit on both sides of each change of length: 0x7F and 0x80, 0x7FF and 0x800, 0xFFFF
  // and 0x10000. For 0xE9 the top bits give 0xC0 + 3 = 0xC3 and the low six bits give 0x80 + 0x29
  // = 0xA9. The surrogate 0xD800 is encoded in three bytes like its neighbours, not refused or
  // replaced.
  const Case cases[] = {
      {0x41, {0x41}},
      {0x7F, {0x7F}},
      {0x80, {0xC2, 0x80}},
      {0xE9, {0xC3, 0xA9}},
      {0x7FF, {0xDF, 0xBF}},
      {0x800, {0xE0, 0xA0, 0x80}},
      {0x20AC, {0xE2, 0x82, 0xAC}},
      {0xD800, {0xED, 0xA0, 0x80}},
      {0xFFFF, {0xEF, 0xBF, 0xBF}},
      {0x10000, {0xF0, 0x90, 0x80, 0x80}},
      {0x1F600, {0xF0, 0x9F, 0x98, 0x80}},
      {0x10FFFF, {0xF4, 0x8F, 0xBF, 0xBF}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(static_cast<unsigned>(c.c));
    // One function per length: the one that matches the character's byte count gets the bytes, and
    // its result is returned.
    auto got = platform::encodeCharUtf8(
        [](Word8 a) { return std::vector<Word8>{a}; },
        [](Word8 a, Word8 b) { return std::vector<Word8>{a, b}; },
        [](Word8 a, Word8 b, Word8 d) { return std::vector<Word8>{a, b, d}; },
        [](Word8 a, Word8 b, Word8 d, Word8 e) { return std::vector<Word8>{a, b, d, e}; }, c.c);
    EXPECT_EQ(got, c.bytes);
  }
}

TEST(PrimMapListBounded, TestsTheRoomBeforeEachElement) {
  Builder b = platform::primMapListBounded(fourWrite, std::string("xyz"));
  EXPECT_EQ(trace(b, {8, 4}), "xxxxyyyy/full 4 zzzz/done");
  // The 'a' shifts the elements, so seven bytes hold only one of them and two stay free. The next
  // buffer is filled exactly by two more, and 'b' has to ask for one byte.
  EXPECT_EQ(trace(ch('a') + b + ch('b'), {7, 8}), "axxxx/full 4 yyyyzzzz/full 1 b/done");
}

TEST(PrimMapListBounded, EvaluatesElementsOnlyWhenReachedAndKeepsWhatWasWrittenOnFailure) {
  int evaluated = 0;
  // The counter goes up as an element is computed, so it shows how far the list has been walked,
  // and element 5 fails after being counted.
  auto values = std::views::iota(0, 10) | std::views::transform([&evaluated](int i) {
                  ++evaluated;
                  if (i == 5) throw std::runtime_error("element 5");
                  return static_cast<Word64>('0' + i);
                });
  LazyByteString out =
      platform::toLazyByteString(platform::primMapListBounded(byteWrite, values), {2, 2});
  EXPECT_EQ(evaluated, 0);
  auto first = out.uncons();
  ASSERT_TRUE(first);
  EXPECT_EQ(first->first.toString(), "01");
  // Two bytes fill the first chunk; the third element is not computed until there is room for it.
  EXPECT_EQ(evaluated, 2);
  auto second = first->second.uncons();
  ASSERT_TRUE(second);
  EXPECT_EQ(second->first.toString(), "23");
  // The third chunk would hold elements 4 and 5. The failure comes only when that chunk is
  // demanded, after the two before it were delivered whole.
  EXPECT_THROW((void)second->second.uncons(), std::runtime_error);
}

TEST(ByteStringCopy, CopiesAcrossBuffersInOrder) {
  ByteString hundred = ByteString::create(100, [](Word8* p) {
    for (int i = 0; i < 100; ++i) p[i] = static_cast<Word8>('A' + i % 26);
  });
  LazyByteString out =
      platform::toLazyByteString(ch('<') + platform::byteStringCopy(hundred) + ch('>'), tenBytes);
  std::vector<std::string> cs = chunks(out);
  // There are 102 bytes in all: '<' with nine letters, nine chunks of ten letters, then the last
  // letter with '>'.
  ASSERT_EQ(cs.size(), 11u);
  EXPECT_EQ(cs.front(), "<" + hundred.toString().substr(0, 9));
  EXPECT_EQ(cs.back(), hundred.toString().substr(99) + ">");
  EXPECT_EQ(out.toStrict().toString(), "<" + hundred.toString() + ">");
  // Even chunks made only of the string's bytes lie in the builder's own buffers.
  for (const ByteString& c : out.chunks()) EXPECT_FALSE(c.sameStorage(hundred));
}

TEST(ByteStringCopy, AsksForOneFreeByteEachTime) {
  // A copy needs just one free byte to go on: it fills what there is, three and then two bytes,
  // and asks for one byte more whatever remains.
  EXPECT_EQ(trace(text("abcdefg"), {3, 2, 8}), "abc/full 1 de/full 1 fg/done");
}

TEST(ByteStringInsert, EndsTheChunkAndKeepsTheRestOfTheBufferForWhatFollows) {
  ByteString big = ByteString::fromString("BIG");
  LazyByteString out = platform::toLazyByteString(
      text("ab") + platform::byteStringInsert(big) + text("cd"), tenBytes);
  std::vector<ByteString> cs = out.toChunks();
  ASSERT_EQ(cs.size(), 3u);
  EXPECT_EQ(cs[0].toString(), "ab");
  // The inserted string becomes a chunk by itself, without its bytes being copied.
  EXPECT_TRUE(cs[1].sameStorage(big));
  EXPECT_EQ(cs[2].toString(), "cd");
  EXPECT_TRUE(cs[2].sameStorage(cs[0]));
  // The text after the insertion starts at offset 2 of the first buffer, right behind "ab", so the
  // chunks on both sides share one allocation.
  EXPECT_EQ(cs[2].offset(), 2u);
}

TEST(ByteStringInsert, EmptyInsertAtTheStartOfAChunkAddsNoEmptyChunk) {
  Builder b = platform::byteStringInsert(ByteString()) + text("ab") +
              platform::byteStringInsert(ByteString()) + platform::byteStringInsert(ByteString()) +
              text("c");
  // The leading empty insertion leaves no chunk behind, but the ones after "ab" still end that
  // chunk, so "c" stands apart although the buffer had room for it.
  EXPECT_EQ(chunks(platform::toLazyByteString(b, tenBytes)), (std::vector<std::string>{"ab", "c"}));
}

TEST(ByteStringThreshold, CopiesUpToTheLimitAndInsertsBeyond) {
  ByteString three = ByteString::fromString("xyz");
  // The limit is inclusive: three bytes are copied under a limit of 3 and inserted under a limit
  // of 2.
  auto copied =
      platform::toLazyByteString(ch('a') + platform::byteStringThreshold(3, three)).toChunks();
  ASSERT_EQ(copied.size(), 1u);
  EXPECT_EQ(copied[0].toString(), "axyz");
  auto inserted =
      platform::toLazyByteString(ch('a') + platform::byteStringThreshold(2, three)).toChunks();
  ASSERT_EQ(inserted.size(), 2u);
  EXPECT_TRUE(inserted[1].sameStorage(three));
}

TEST(LazyByteStringThreshold, DecidesChunkByChunkAndWalksOnDemand) {
  int produced = 0;
  std::function<LazyByteString(int)> from = [&](int i) {
    // Each cell is counted when it is forced. The index is copied because the body runs after this
    // call has returned; the function and the counter are held by reference and must outlive the
    // list.
    return LazyByteString::deferred([&, i] {
      ++produced;
      static const char* parts[] = {"ab", "LONG", "c", "d"};
      if (i == 4) return LazyByteString();
      return LazyByteString::chunk(ByteString::fromString(parts[i]), from(i + 1));
    });
  };
  LazyByteString out =
      platform::toLazyByteString(platform::lazyByteStringThreshold(3, from(0)), tenBytes);
  auto first = out.uncons();
  ASSERT_TRUE(first);
  EXPECT_EQ(first->first.toString(), "ab");
  EXPECT_EQ(produced, 2);  // the walk reached "LONG", which ends the chunk before it
  // "LONG" passes the limit of 3 and is inserted, while "c" and "d" are copied and share a chunk.
  EXPECT_EQ(chunks(first->second), (std::vector<std::string>{"LONG", "cd"}));
  // Four cells with text and the empty one that ends the list.
  EXPECT_EQ(produced, 5);
}

TEST(ShortByteString, IsAlwaysCopied) {
  ShortByteString s = ShortByteString::pack({'s', 'h', 'o', 'r', 't'});
  // Like a copied byte string it fills the buffer to its end: two letters after '>' and the other
  // three in the next buffer.
  EXPECT_EQ(trace(ch('>') + platform::shortByteString(s), {3, 10}), ">sh/full 1 ort/done");
  // An empty string asks for no room, so 'x' still fits the single byte.
  EXPECT_EQ(trace(platform::shortByteString(ShortByteString()) + ch('x'), {1}), "x/done");
}

TEST(ConcatBuilders, RunsElementsInOrderProducingEachWhenReached) {
  int made = 0;
  auto elements =
      std::views::iota(0, 30) | std::views::transform([&made](int i) {
        ++made;
        // Ten of the thirty elements are two bytes long and twenty are one byte, which gives the
        // length of 40 checked below.
        return i % 3 == 0 ? text(std::string(2, static_cast<char>('a' + i % 26))) : ch('.');
      });
  Builder b = platform::concatBuilders(elements, [](Builder x) { return x; });
  LazyByteString out = platform::toLazyByteString(b, tenBytes);
  EXPECT_EQ(made, 0);
  ASSERT_TRUE(out.uncons());
  // Elements 0 to 6 already give 2+1+1+2+1+1+2 = 10 bytes, so the bound leaves slack for one that
  // is made and then finds the buffer full.
  EXPECT_LE(made, 10);
  EXPECT_EQ(out.length(), 40);
  std::vector<Builder> held{ch('x'), Builder(), text("yz")};
  // Elements may also be handed over by reference from a container. The empty builder between the
  // two adds neither bytes nor a request.
  EXPECT_EQ(
      trace(platform::concatBuilders(held, [](const Builder& x) -> const Builder& { return x; }),
            {2, 5}),
      "xy/full 1 z/done");
}

TEST(FromFunction, RunsTheStepWhereTheBuilderStands) {
  // A step that inserts a chunk and then continues with its continuation.
  Builder marker = Builder::fromFunction([](BuildStep k) -> BuildStep {
    return [k](BufferRange r) {
      // Passing the continuation as the resumption lets the driver go on with whatever follows the
      // marker.
      return BuildSignal::insertChunk(r.next, ByteString::fromString("M"), k);
    };
  });
  EXPECT_EQ(trace(ch('a') + marker + ch('b'), {8}), "a/insert M b/done");
  // A step that asks for room and writes in the fresh buffer.
  Builder roomy = Builder::fromFunction([](BuildStep k) -> BuildStep {
    return [k](BufferRange r) {
      // The request is made whatever room is left. The resumption then writes six bytes without
      // testing again, so it relies on the driver to honour the request.
      return BuildSignal::bufferFull(6, r.next, [k](BufferRange fresh) {
        std::memcpy(fresh.next, "ROOMY!", 6);
        // The continuation gets only the part of the buffer behind the six bytes.
        return k(BufferRange{fresh.next + 6, fresh.end});
      });
    };
  });
  EXPECT_EQ(trace(ch('a') + roomy + ch('b'), {4, 8}), "a/full 6 ROOMY!b/done");
}

TEST(FromFunction, AStepThatDoesNotContinueEndsTheOutput) {
  // The continuation is dropped unused, so 'b' is never reached; a step has to call or pass on its
  // continuation for later output to appear.
  Builder stop = Builder::fromFunction([](BuildStep) -> BuildStep {
    return [](BufferRange r) { return BuildSignal::done(r.next); };
  });
  EXPECT_EQ(platform::toLazyByteString(ch('a') + stop + ch('b')).toStrict().toString(), "a");
}

TEST(RunBuilder, GoesOnWithTheContinuation) {
  // Writes without testing the room, which holds here because "hi" takes only two of the eight
  // bytes.
  BuildStep k = [](BufferRange r) {
    *r.next = '!';
    return BuildSignal::done(r.next + 1);
  };
  std::vector<Word8> buf(8);
  BuildSignal s =
      platform::runBuilder(text("hi"), k)(BufferRange{buf.data(), buf.data() + buf.size()});
  ASSERT_EQ(s.kind(), BuildSignal::Kind::Done);
  EXPECT_EQ(str(buf.data(), s.next()), "hi!");
}

TEST(Append, EmptyOnEitherSideGivesTheOther) {
  // Empty builders on either side add no answer of their own to the trace.
  EXPECT_EQ(trace(Builder() + ch('a') + Builder(), {4}), "a/done");
  EXPECT_EQ(trace(platform::mconcat(std::vector<Builder>{ch('a'), Builder(), ch('b')}), {4}),
            "ab/done");
}

TEST(ToLazyByteString, EmptyOutputHasNoChunk) {
  EXPECT_TRUE(platform::toLazyByteString(Builder()).null());
  // Pieces that are present but empty must not leave an empty chunk either.
  EXPECT_TRUE(
      platform::toLazyByteString(platform::byteStringInsert(ByteString()) + text("")).null());
}

TEST(ToLazyByteString, SizesBuffersByTheStrategyButNeverBelowTheRoomAsked) {
  // With sizes 2 and 3, "ab" fills the first buffer. 'c' goes into one of three bytes, whose two
  // free bytes are too few for the four asked. That request exceeds the strategy's 3, so a buffer
  // of four is made, and "ef" goes into one of three again.
  Builder b = ch('a') + ch('b') + ch('c') + four('d') + ch('e') + ch('f');
  EXPECT_EQ(chunks(platform::toLazyByteString(b, {2, 3})),
            (std::vector<std::string>{"ab", "c", "dddd", "ef"}));
}

TEST(ToLazyByteString, RunsTheBuilderOnlyAsFarAsTheDemandedChunks) {
  int made = 0;
  // The sequence has no end, so the test finishes only if the builder stops between chunks.
  auto elements = std::views::iota(0) | std::views::transform([&made](int) {
                    ++made;
                    return ch('x');
                  });
  LazyByteString endless = platform::toLazyByteString(
      platform::concatBuilders(elements, [](Builder x) { return x; }), tenBytes);
  auto first = endless.uncons();
  ASSERT_TRUE(first);
  EXPECT_EQ(first->first.size(), 10u);
  auto second = first->second.uncons();
  ASSERT_TRUE(second);
  // Two chunks take twenty elements, and one more may be made before it finds the buffer full.
  EXPECT_LE(made, 21);
}

TEST(ToLazyByteString, AFailureIsRaisedWithTheChunkItFallsIn) {
  // Element 12 falls into the second chunk, which covers elements 10 to 19, so the first must
  // still come out whole.
  auto elements = std::views::iota(0, 20) | std::views::transform([](int i) {
                    if (i == 12) throw std::runtime_error("element 12");
                    return ch('x');
                  });
  LazyByteString out = platform::toLazyByteString(
      platform::concatBuilders(elements, [](Builder x) { return x; }), tenBytes);
  auto first = out.uncons();
  ASSERT_TRUE(first);
  EXPECT_EQ(first->first.size(), 10u);
  EXPECT_THROW((void)first->second.uncons(), std::runtime_error);
  // Demanding the same chunk again must raise the failure again, not give an empty or shortened
  // list.
  EXPECT_THROW((void)first->second.uncons(), std::runtime_error);
}

TEST(Builder, LongChainsRunAndDieWithoutNesting) {
  // A million nested appends each way, run and dropped on a small stack.
  platform::testing::onSmallStack([] {
    constexpr int n = 1000000;
    Builder left, right;
    for (int i = 0; i < n; ++i) {
      // One chain grows at its end and the other at its front, so both directions of nesting are
      // covered.
      left = platform::appendBuilders(std::move(left), ch('l'));
      right = platform::appendBuilders(ch('r'), std::move(right));
    }
    // The operands are copied, so left and right still hold their chains and all of them are
    // dropped at the end of this small-stack function.
    Builder both = platform::appendBuilders(left, right);
    EXPECT_EQ(platform::toLazyByteString(both).length(), 2 * n);
    Builder nested;
    // Each round puts the previous builder inside a new concatenation, ten thousand levels deep,
    // and each level adds one byte.
    for (int i = 0; i < 10000; ++i) {
      std::vector<Builder> one{nested, ch('n')};
      nested = platform::concatBuilders(std::move(one),
                                        [](const Builder& x) -> const Builder& { return x; });
    }
    EXPECT_EQ(platform::toLazyByteString(nested).length(), 10000);
  });
}

TEST(Builder, ChainsSharingAPrefixKeepTheirOwnEnds) {
  // Appends onto the end of a chain share one run of builders: appending to a builder of it that
  // is no longer the run's longest, or to the same one from several threads, changes no other.
  Builder base;
  std::string expected;
  for (int i = 0; i < 40; ++i) {
    base = base + ch(static_cast<char>('a' + i % 26));
    expected += static_cast<char>('a' + i % 26);
  }
  Builder x = base + ch('x');
  // Base's end has already been followed by 'x', so this append must not overwrite or pick up that
  // byte.
  Builder y = base + ch('y');
  Builder xx = x + text("XX");
  Builder yy = y + four('y');
  auto out = [](const Builder& b) {
    return platform::toLazyByteString(b, {7, 13}).toStrict().toString();
  };
  // Checked after the appends to x and y, so a change made to the shared run through any of them
  // would show here.
  EXPECT_EQ(out(base), expected);
  EXPECT_EQ(out(x), expected + "x");
  EXPECT_EQ(out(y), expected + "y");
  EXPECT_EQ(out(xx), expected + "xXX");
  EXPECT_EQ(out(yy), expected + "yyyyy");
  // A builder that holds the run appended to it (the leak checker sees a run that holds itself).
  Builder twice = base + base;
  Builder around = x + (ch('q') + base);
  EXPECT_EQ(out(twice), expected + expected);
  EXPECT_EQ(out(around), expected + "xq" + expected);
  // One place per thread, so the results need no lock; they are read only after the joins.
  std::vector<std::string> got(4);
  std::vector<std::thread> threads;
  for (int t = 0; t < 4; ++t) {
    threads.emplace_back([&, t] {
      // The threads all begin at the same end of the shared run and so compete to extend it; each
      // must still see only its own digit.
      Builder mine = base;
      for (int i = 0; i < 3000; ++i) mine = mine + ch(static_cast<char>('0' + t));
      got[static_cast<std::size_t>(t)] = out(mine);
    });
  }
  for (auto& t : threads) t.join();
  for (int t = 0; t < 4; ++t)
    EXPECT_EQ(got[static_cast<std::size_t>(t)],
              expected + std::string(3000, static_cast<char>('0' + t)));
  EXPECT_EQ(out(base), expected);
}

TEST(Builder, AChainOfBoundedWritesAsksForEachWritesRoom) {
  // Appends onto a chain are fused as they are made; run, each still asks for its own room where
  // it stands, as the same writes walked one by one do (a concatenation is never fused).
  static const BoundedWrite oneOfFour{4, storeByte};  // asks for 4, writes 1
  static const BoundedWrite nothing{0, [](Word64, Word8* p) { return p; }};
  static const BoundedWrite wide{300, [](Word64 v, Word8* p) {  // a room too large to fuse
    p[0] = p[1] = static_cast<Word8>(v);
    return p + 2;
  }};
  // Rooms past what a fused entry holds, written in part and in full (more than 127 bytes).
  static const BoundedWrite longPart{200, [](Word64 v, Word8* p) {
    std::memset(p, static_cast<int>(v), 130);
    return p + 130;
  }};
  static const BoundedWrite longFull{150, [](Word64 v, Word8* p) {
    std::memset(p, static_cast<int>(v), 150);
    return p + 150;
  }};
  // Builds the same 200 parts as an appended chain and as a concatenation, then compares their
  // traces, which shows not just equal bytes but equal requests at equal places.
  auto check = [](bool withWide, std::initializer_list<std::size_t> bufferSizes) {
    std::vector<Builder> parts;
    for (int i = 0; i < 200; ++i) {
      char c = static_cast<char>('a' + i % 26);
      switch (i % 5) {
        case 0: parts.push_back(ch(c)); break;
        case 1: parts.push_back(four(c)); break;
        case 2: parts.push_back(platform::primBounded(oneOfFour, static_cast<Word8>(c))); break;
        case 3: parts.push_back(platform::primBounded(nothing, 0)); break;
        // Here i % 5 is 4. With the wide writes on, 4, 54 and so on take the 300-byte room, 9 and
        // 59 the partly used one, 14 and 64 the full one; the others are two copied characters.
        default:
          if (withWide && i % 50 == 4) {
            parts.push_back(platform::primBounded(wide, static_cast<Word8>(c)));
          } else if (withWide && i % 50 == 9) {
            parts.push_back(platform::primBounded(longPart, static_cast<Word8>(c)));
          } else if (withWide && i % 50 == 14) {
            parts.push_back(platform::primBounded(longFull, static_cast<Word8>(c)));
          } else {
            parts.push_back(text("--"));
          }
          break;
      }
    }
    Builder chain;
    for (const Builder& b : parts) chain = platform::appendBuilders(std::move(chain), b);
    Builder walked =
        platform::concatBuilders(parts, [](const Builder& b) -> const Builder& { return b; });
    for (std::size_t size : bufferSizes) {
      SCOPED_TRACE(size);
      // Enough buffers of one size that the run never falls back to trace's 64 bytes, which would
      // be less than the wide write asks for.
      std::vector<std::size_t> sizes(400, size);
      EXPECT_EQ(trace(chain, sizes), trace(walked, sizes));
    }
  };
  // The smallest size in each list equals the largest room asked for, 4 here and 300 below, so
  // even the tightest buffers can honour the requests.
  check(false, {4, 5, 7, 64});
  check(true, {300, 301, 512});
}

TEST(Builder, MayBeRunFromSeveralThreadsAtOnce) {
  Builder b;
  for (int i = 0; i < 1000; ++i) b = b + ch(static_cast<char>('a' + i % 26)) + text("--");
  // Run once on a single thread first, to have a result to compare the others with.
  std::string expected = platform::toLazyByteString(b).toStrict().toString();
  std::atomic<int> same{0};
  std::vector<std::thread> threads;
  for (int t = 0; t < 4; ++t) {
    threads.emplace_back([&] {
      Builder mine = b;  // copies and drops of a shared builder from several threads
      // Small uneven buffers make each thread stop and resume many times while the others walk the
      // same builder.
      if (platform::toLazyByteString(mine, {7, 13}).toStrict().toString() == expected) ++same;
    });
  }
  for (auto& t : threads) t.join();
  EXPECT_EQ(same.load(), 4);
}

}  // namespace foundry::builder_test
