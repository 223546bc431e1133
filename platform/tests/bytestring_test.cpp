/*
 * Checks strict byte strings, which are views into shared storage, and lazy ones, which are chains
 * of nonempty chunks produced on demand. Slicing moves the view and keeps the storage, while
 * joining copies unless a single nonempty piece is left. A lazy string keeps what it has produced,
 * failures included, and compares by its bytes however they are divided. A lazy string of one
 * chunk has its own form, which single() exposes, and the cutting operations must treat it like a
 * longer chain.
 */
#include <gtest/gtest.h>

#include <platform/bytes/bytestring.hpp>

#include "expect_throw.hpp"

namespace foundry::bytestring_test {

using platform::ByteString;
using platform::LazyByteString;

TEST(ByteString, SlicesShareStorage) {
  auto b = ByteString::fromString("hello");
  auto t = b.drop(1).take(3);
  EXPECT_EQ(t.toString(), "ell");
  EXPECT_TRUE(t.sameStorage(b));
  EXPECT_EQ(t.offset(), 1u);
  // Counts outside the string are clamped: 9 is past the five bytes, so the left part is
  // everything, and the take of -1 below gives nothing.
  auto [l, r] = b.splitAt(9);
  EXPECT_EQ(l, b);
  EXPECT_TRUE(r.empty());
  EXPECT_EQ(b.take(-1).size(), 0u);
}

TEST(ByteString, ConcatCopiesUnlessOneChunk) {
  auto a = ByteString::fromString("ab");
  EXPECT_TRUE(ByteString::concat({ByteString(), a, ByteString()}).sameStorage(a));
  auto j = ByteString::concat({a, ByteString::fromString("cd")});
  EXPECT_EQ(j.toString(), "abcd");
  EXPECT_FALSE(j.sameStorage(a));
  EXPECT_TRUE(ByteString::concat({}).empty());
}

TEST(ByteString, OrdersLexicographicallyAndShows) {
  EXPECT_LT(ByteString::fromString("ab"), ByteString::fromString("b"));
  EXPECT_LT(ByteString::fromString("ab"), ByteString::fromString("abc"));
  // A byte above ASCII is shown as a decimal escape, so 0xFF becomes \255, while 0x0A gets its
  // short form \n.
  EXPECT_EQ(platform::show(ByteString::pack({0x61, 0x0A, 0xFF})), U"\"a\\n\\255\"");
}

TEST(LazyByteString, NeverHoldsEmptyChunks) {
  auto s = LazyByteString::fromChunks({ByteString(), ByteString::fromString("a"), ByteString()});
  auto chunks = s.toChunks();
  ASSERT_EQ(chunks.size(), 1u);
  EXPECT_EQ(chunks[0].toString(), "a");
  EXPECT_TRUE(LazyByteString::fromChunks({ByteString()}).null());
}

TEST(LazyByteString, ProducesChunksOnDemandOnce) {
  int produced = 0;
  // Calling from(i + 1) just builds another deferred string, so nothing runs ahead of demand. The
  // inner lambda refers to from and produced by reference, so both must outlive the string.
  std::function<LazyByteString(int)> from = [&](int i) -> LazyByteString {
    return LazyByteString::deferred([&, i] {
      ++produced;
      if (i == 3) return LazyByteString();
      return LazyByteString::chunk(ByteString::pack({static_cast<platform::Word8>(i)}),
                                   from(i + 1));
    });
  };
  LazyByteString s = from(0);
  EXPECT_EQ(produced, 0);
  auto first = s.uncons();
  ASSERT_TRUE(first);
  EXPECT_EQ(produced, 1);
  EXPECT_EQ(s.length(), 3);
  EXPECT_EQ(s.length(), 3);
  // Three chunks and the end at i == 3 make four runs; the second length() added none.
  EXPECT_EQ(produced, 4);
}

TEST(LazyByteString, FailureIsKept) {
  auto s = LazyByteString::deferred([]() -> LazyByteString { platform::error(U"no bytes"); });
  EXPECT_THROW_TEXT(s.uncons(), platform::ErrorCall, U"no bytes");
  EXPECT_THROW_TEXT(s.length(), platform::ErrorCall, U"no bytes");
}

TEST(LazyByteString, EqualityIgnoresChunkBoundaries) {
  auto a = LazyByteString::fromChunks({ByteString::fromString("ab"), ByteString::fromString("c")});
  auto b = LazyByteString::fromChunks({ByteString::fromString("a"), ByteString::fromString("bc")});
  EXPECT_EQ(a, b);
  EXPECT_LT(a, LazyByteString::fromString("abd"));
  EXPECT_EQ(append(a, b).toStrict().toString(), "abcabc");
}

TEST(LazyByteString, OneChunkIsHeldWithoutANodeAndCutsAsAnyOther) {
  auto b = ByteString::fromString("hello");
  auto s = LazyByteString::fromStrict(b);
  ASSERT_NE(s.single(), nullptr);
  EXPECT_TRUE(s.single()->sameStorage(b));
  EXPECT_EQ(s.uncons()->first, b);
  EXPECT_TRUE(s.uncons()->second.null());
  EXPECT_EQ(s.take(2).toStrict().toString(), "he");
  EXPECT_EQ(s.drop(2).toStrict().toString(), "llo");
  EXPECT_TRUE(s.drop(9).null());
  auto [l, r] = s.splitAt(4);
  EXPECT_EQ(l.toStrict().toString(), "hell");
  EXPECT_EQ(r.toStrict().toString(), "o");
  EXPECT_EQ(s.tail().toStrict().toString(), "ello");
  EXPECT_EQ(append(s, s).toStrict().toString(), "hellohello");
  EXPECT_EQ(s, LazyByteString::fromChunks({b.take(1), b.drop(1)}));
  // Putting a chunk in front of an empty rest also gives the one-chunk form, not a chain of length
  // one.
  EXPECT_EQ(LazyByteString::chunk(b, {}).single()->size(), 5u);
  EXPECT_EQ(LazyByteString::fromChunks({b, b}).single(), nullptr);
  EXPECT_EQ(LazyByteString().single(), nullptr);
}

TEST(LazyByteString, UnsafeRecutViewsTheSameStorageOnly) {
  auto b = ByteString::fromString("one two");
  LazyByteString mine = LazyByteString::fromStrict(b.take(3));
  // A copy taken before the recut, to show that changing mine in place leaves other handles as
  // they were.
  LazyByteString kept = mine;
  EXPECT_TRUE(mine.unsafeRecut(b, b.data() + 4, 3));
  EXPECT_EQ(mine.toStrict().toString(), "two");
  EXPECT_EQ(kept.toStrict().toString(), "one");
  // A length of zero is accepted and makes the string empty, which keeps the rule that no chunk is
  // empty.
  EXPECT_TRUE(mine.unsafeRecut(b, b.data() + 3, 0));
  EXPECT_TRUE(mine.null());
  EXPECT_FALSE(mine.unsafeRecut(ByteString::fromString("other"), b.data(), 1));
  LazyByteString chain = LazyByteString::fromChunks({b, b});
  // A chain of two chunks is refused and left whole: 7 + 7 bytes remain.
  EXPECT_FALSE(chain.unsafeRecut(b, b.data(), 1));
  EXPECT_EQ(chain.length(), 14);
}

TEST(LazyByteString, LongChainsDropWithoutRecursion) {
  LazyByteString s;
  auto one = ByteString::fromString("x");
  // Moving s into the new chunk leaves each link as the sole owner of the next, so dropping the
  // head later releases the whole million.
  for (int i = 0; i < 1000000; ++i) s = LazyByteString::chunk(one, std::move(s));
  EXPECT_EQ(s.uncons()->first, one);
  s = LazyByteString();  // must not overflow the stack
}

}  // namespace foundry::bytestring_test
