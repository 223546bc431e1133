// Cutting and searching byte strings: lazy take, drop and splitAt produce no chunk past the cut,
// elemIndex and tail of both kinds, lazy pack, and the byte conversion's range error.
#include <gtest/gtest.h>

#include <list>
#include <memory>
#include <string>
#include <vector>

#include <platform/bytes/bytestring.hpp>

#include "counting.hpp"
#include "expect_throw.hpp"
#include "stack_depth.hpp"

namespace foundry::bytestring_cut_test {

using platform::ByteString;
using platform::ErrorCall;
using platform::LazyByteString;
using platform::Word8;
using platform::testing::producedChunks;

namespace {
std::string bytes(const LazyByteString& s) { return s.toStrict().toString(); }
// Walks the string to its end and so forces every chunk; an endless string would keep it from
// returning.
std::vector<std::size_t> chunkSizes(const LazyByteString& s) {
  std::vector<std::size_t> out;
  for (const ByteString& c : s.chunks()) out.push_back(c.size());
  return out;
}
}  // namespace

TEST(ByteStringElemIndex, FindsFirstByte) {
  auto b = ByteString::fromString("ab\ncd\n");
  EXPECT_EQ(b.elemIndex('\n'), 2);
  // The view left by drop(3) is "cd\n", so the newline is at 2, counted from the start of the view
  // and not at 5 as in the shared storage.
  EXPECT_EQ(b.drop(3).elemIndex('\n'), 2);
  EXPECT_EQ(b.elemIndex('z'), std::nullopt);
  EXPECT_EQ(ByteString().elemIndex(0), std::nullopt);
}

TEST(ByteStringTail, SharesStorageAndFailsOnEmpty) {
  auto b = ByteString::fromString("abc");
  EXPECT_EQ(b.tail().toString(), "bc");
  EXPECT_TRUE(b.tail().sameStorage(b));
  EXPECT_THROW_TEXT(ByteString().tail(), ErrorCall, U"tail: empty ByteString");
}

TEST(ToWord8, NamesTheValueOutOfRange) {
  EXPECT_EQ(platform::toWord8(255), 255);
  EXPECT_THROW_TEXT(platform::toWord8(256), ErrorCall,
                    U"toEnum{Word8}: tag (256) is outside of bounds (0,255)");
  EXPECT_THROW_TEXT(platform::toWord8(-1), ErrorCall,
                    U"toEnum{Word8}: tag (-1) is outside of bounds (0,255)");
}

// Each case cuts "ab|cde|f" at n: the two parts, and how many producer runs the part before the
// cut needs when consumed whole (3 chunks and the end make 4 runs).
TEST(LazyByteStringCut, TakeDropSplitAtProduceNothingPastTheCut) {
  struct Case {
    long n;
    std::string front, back;
    int runsForFront;
  };
  // The run counts follow the chunk ends at 2, 5 and 6. For n = 5 the front ends with the second
  // chunk, so two runs are enough. For n = 6 the third chunk completes the front and the end is
  // not asked for, while n = 9 is still short after six bytes and needs the fourth run to learn
  // that the input is over.
  const Case cases[] = {
      {-1, "", "abcdef", 0}, {0, "", "abcdef", 0}, {1, "a", "bcdef", 1}, {2, "ab", "cdef", 1},
      {3, "abc", "def", 2},  {5, "abcde", "f", 2}, {6, "abcdef", "", 3}, {9, "abcdef", "", 4},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.n);
    // Pass 0 gets the front from take, pass 1 from splitAt. Each pass builds its own source and
    // counter, because chunks already produced are kept and would not be counted a second time.
    for (int op = 0; op < 2; ++op) {
      auto runs = std::make_shared<int>(0);
      auto s = producedChunks({{'a', 'b'}, {'c', 'd', 'e'}, {'f'}}, runs);
      LazyByteString front = op == 0 ? s.take(c.n) : s.splitAt(c.n).first;
      EXPECT_EQ(*runs, 0);  // nothing is produced before the result is examined
      EXPECT_EQ(bytes(front), c.front);
      EXPECT_EQ(*runs, c.runsForFront);
    }
    auto runs = std::make_shared<int>(0);
    auto s = producedChunks({{'a', 'b'}, {'c', 'd', 'e'}, {'f'}}, runs);
    auto [front, back] = s.splitAt(c.n);
    // The back is read before the front, so it has to get past the cut by itself. The front and
    // the later drop then read chunks that s already holds.
    EXPECT_EQ(bytes(back), c.back);
    EXPECT_EQ(bytes(front), c.front);
    EXPECT_EQ(bytes(s.drop(c.n)), c.back);
  }
}

TEST(LazyByteStringCut, DropAtAChunkEndLeavesTheRestUnproduced) {
  auto runs = std::make_shared<int>(0);
  auto s = producedChunks({{'a', 'b'}, {'c'}}, runs);
  auto d = s.drop(2);
  ASSERT_TRUE(d.uncons());  // examining the rest produces its first chunk, and only that
  // One run produced "ab", which drop had to pass, and one produced "c"; the run that would report
  // the end has not happened.
  EXPECT_EQ(*runs, 2);
  auto [front, back] = s.splitAt(2);
  EXPECT_EQ(bytes(front), "ab");
  // The front needs just "ab", which is already held, so the count does not move.
  EXPECT_EQ(*runs, 2);
}

TEST(LazyByteStringCut, WorksOnEndlessInputAndKeepsViews) {
  auto runs = std::make_shared<int>(0);
  // The last argument makes the source repeat "xyz" without end, so the checks below finish only
  // if the cuts stop asking for chunks in time.
  auto s = producedChunks({{'x', 'y', 'z'}}, runs, std::nullopt, true);
  EXPECT_EQ(bytes(s.take(7)), "xyzxyzx");
  // Dropping four bytes passes "xyz" and one "x", so the next three bytes, "yzx", cross a chunk
  // boundary.
  EXPECT_EQ(bytes(s.drop(4).take(3)), "yzx");
  auto first = s.uncons()->first;
  EXPECT_TRUE(s.take(2).uncons()->first.sameStorage(first));
  EXPECT_TRUE(s.drop(1).uncons()->first.sameStorage(first));
}

TEST(LazyByteStringCut, FailuresSurfaceWhenTheirChunkIsNeeded) {
  auto runs = std::make_shared<int>(0);
  // The producer fails once it has handed out one chunk: 'a' can be read, and whatever needs the
  // second chunk throws.
  auto s = producedChunks({{'a'}, {'b'}}, runs, 1);
  EXPECT_EQ(bytes(s.take(1)), "a");
  EXPECT_THROW((void)bytes(s.take(2)), platform::testing::ProducerFailure);
  EXPECT_THROW((void)s.drop(2).uncons(), platform::testing::ProducerFailure);
  // The same demand is made twice to show that a failed chunk goes on failing and does not turn
  // into the end of the string.
  EXPECT_THROW((void)s.drop(2).uncons(), platform::testing::ProducerFailure);
}

TEST(LazyByteStringCut, LongInputsRunInConstantStack) {
  std::vector<std::vector<Word8>> chunks(200000, std::vector<Word8>{'a'});
  platform::testing::onSmallStack([&] {
    auto runs = std::make_shared<int>(0);
    // With 200000 one-byte chunks, a step that recursed once per chunk would exhaust the small
    // stack. s is local to this action, so releasing the chain happens on that stack too.
    auto s = producedChunks(chunks, runs);
    EXPECT_EQ(s.drop(199999).length(), 1);
    EXPECT_EQ(s.take(150000).length(), 150000);
    auto [front, back] = s.splitAt(100000);
    // Measuring the back first makes it walk the 100000 chunks of the front in one go.
    EXPECT_EQ(back.length(), 100000);
    EXPECT_EQ(front.length(), 100000);
    EXPECT_EQ(s.elemIndex('b'), std::nullopt);
  });
}

TEST(LazyByteStringElemIndex, SearchesAcrossChunksUpToTheHit) {
  auto runs = std::make_shared<int>(0);
  auto s = producedChunks({{'a', 'b'}, {'c', '\n'}, {'\n'}}, runs);
  // Index 3 is the two bytes of the first chunk plus position 1 in the second. The newline in the
  // third chunk is not reached, hence two runs.
  EXPECT_EQ(s.elemIndex('\n'), 3);
  EXPECT_EQ(*runs, 2);
  EXPECT_EQ(s.elemIndex('z'), std::nullopt);
  // A miss has to read to the end: the two chunks already held are reused, and the third chunk and
  // the end add two runs.
  EXPECT_EQ(*runs, 4);
  EXPECT_EQ(LazyByteString().elemIndex(0), std::nullopt);
}

TEST(LazyByteStringTail, DropsOneByteWithoutProducingMore) {
  auto runs = std::make_shared<int>(0);
  auto s = producedChunks({{'a'}, {'b', 'c'}}, runs);
  auto t = s.tail();
  EXPECT_EQ(*runs, 1);  // a one-byte first chunk is dropped; the next is not produced
  EXPECT_EQ(chunkSizes(t), (std::vector<std::size_t>{2}));
  EXPECT_EQ(chunkSizes(t.tail()), (std::vector<std::size_t>{1}));
  EXPECT_THROW_TEXT(LazyByteString().tail(), ErrorCall, U"tail: empty LazyByteString");
}

TEST(LazyByteStringPack, ContiguousInOneChunkOtherRangesOnDemand) {
  std::vector<Word8> v{1, 2, 3};
  EXPECT_EQ(chunkSizes(LazyByteString::pack(v)), (std::vector<std::size_t>{3}));
  EXPECT_TRUE(LazyByteString::pack(std::vector<Word8>{}).null());
  std::list<Word8> l(100, 7);
  // A list is not contiguous, so its bytes are gathered into chunks that start at 32 and double:
  // 32 + 64 leaves 4 of the 100 for the last one.
  EXPECT_EQ(chunkSizes(LazyByteString::pack(l)), (std::vector<std::size_t>{32, 64, 4}));
  platform::testing::CountingInput<Word8> in(std::vector<Word8>{1, 2}, true);
  auto endless = LazyByteString::pack(in);
  EXPECT_EQ(in.handedOut(), 0u);
  EXPECT_EQ(endless.uncons()->first.size(), 32u);
  EXPECT_EQ(in.handedOut(), 32u);
}

}  // namespace foundry::bytestring_cut_test
