/*
 * Checks an immutable byte array held through a cheap handle: which operations share one array,
 * which make a new one, how the bytes compare, and how arrays made from a batch live on after it.
 * Two observations carry most tests: sameArray and data() tell sharing from copying, while ==
 * looks at the bytes alone. Values come from pack, from a pointer and a length, from a filling
 * function, from static bytes or from a mutable buffer that is frozen, and the results are
 * compared with values built separately.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <thread>
#include <vector>

#include <platform/bytes/bytestring.hpp>
#include <platform/core/monoid.hpp>

namespace foundry::shortbytestring_test {

using platform::MutableShortByteString;
using platform::ShortByteString;
using platform::Word8;

namespace {
// This array needs static storage: kLiteral keeps its address instead of copying it, and a
// constexpr object may only hold the address of something that lives for the whole program.
constexpr Word8 kStatic[] = {'a', 'b', 'c'};
constexpr ShortByteString kLiteral = ShortByteString::fromStatic(kStatic, 3);
}  // namespace

TEST(ShortByteString, CopiesShareOneArray) {
  ShortByteString a = ShortByteString::pack({1, 2, 3});
  ShortByteString b = a;
  EXPECT_TRUE(a.sameArray(b));
  EXPECT_EQ(b.data(), a.data());
  // Building from a pointer and a length copies the bytes, so c equals a but has an array of its
  // own.
  ShortByteString c(a.data(), a.size());
  EXPECT_FALSE(c.sameArray(a));
  EXPECT_EQ(c, a);
}

TEST(ShortByteString, EveryEmptyValueIsTheSharedOne) {
  ShortByteString a;
  ShortByteString b(nullptr, 0);
  // For length 0 the filler must not be called at all, since there is no array of its own to fill.
  ShortByteString c = ShortByteString::create(0, [](Word8*) { FAIL() << "filled"; });
  EXPECT_TRUE(a.sameArray(b));
  EXPECT_TRUE(a.sameArray(c));
  EXPECT_TRUE(a.sameArray(ShortByteString() + ShortByteString()));
  EXPECT_EQ(std::memcmp(a.data(), b.data(), 0), 0);  // a readable address, never null
}

TEST(ShortByteString, CreateFillsInPlace) {
  const Word8* seen = nullptr;
  ShortByteString s = ShortByteString::create(4, [&](Word8* p) {
    seen = p;
    std::memcpy(p, "wxyz", 4);
  });
  EXPECT_EQ(s.data(), seen);  // the filled array itself, not a copy
  EXPECT_EQ(s, ShortByteString::pack({'w', 'x', 'y', 'z'}));
  MutableShortByteString m(5);
  std::memcpy(m.data(), "hello", 5);
  // unsafeFreeze hands out the buffer of m without a copy, so a later write through m would show
  // in the frozen value.
  EXPECT_EQ(m.unsafeFreeze().data(), m.data());
  // A prefix longer than the buffer is cut to its size: 9 is asked for, 5 bytes come back.
  EXPECT_EQ(m.freezePrefix(9).size(), 5u);
  ShortByteString prefix = m.freezePrefix(2);
  EXPECT_NE(prefix.data(), m.data());  // a trimmed result is an exact copy
  EXPECT_EQ(prefix, ShortByteString::pack({'h', 'e'}));
}

TEST(ShortByteString, StaticBytesAreAConstant) {
  static_assert(kLiteral.size() == 3);
  static_assert(kLiteral[1] == 'b');
  ShortByteString copy = kLiteral;
  // Copying the handle keeps pointing at the static bytes; nothing moves to the heap.
  EXPECT_EQ(copy.data(), kStatic);
  EXPECT_EQ(copy, ShortByteString::pack({'a', 'b', 'c'}));
}

TEST(ShortByteString, OrderIsByteWiseUnsigned) {
  struct Row {
    ShortByteString a, b;
    int sign;
  };
  // A proper prefix sorts first, and otherwise the first differing byte decides whatever the
  // lengths: {0xFF} is above {0x7F, 0xFF}. Read as signed char, 0xFF would be -1 and that row
  // would turn round.
  for (const Row& r : std::vector<Row>{{ShortByteString(), ShortByteString(), 0},
                                       {ShortByteString(), ShortByteString::pack({0}), -1},
                                       {ShortByteString::pack({0x61, 0x62}), ShortByteString::pack({0x61, 0x62, 0x63}), -1},
                                       {ShortByteString::pack({0x61, 0x62, 0x63}), ShortByteString::pack({0x61, 0x62, 0x64}), -1},
                                       {ShortByteString::pack({0xFF}), ShortByteString::pack({0x7F, 0xFF}), 1},
                                       {ShortByteString::pack({0x00, 0x01}), ShortByteString::pack({0xFF, 0x00}), -1}}) {
    // The result of <=> can only be compared with a literal 0, so it is turned into -1, 0 or 1 to
    // match the table.
    auto c = r.a <=> r.b;
    EXPECT_EQ(c < 0 ? -1 : c > 0 ? 1 : 0, r.sign);
    EXPECT_EQ(r.a == r.b, r.sign == 0);
  }
}

TEST(ShortByteString, Concatenation) {
  ShortByteString a = ShortByteString::pack({1, 2});
  ShortByteString b = ShortByteString::pack({3});
  EXPECT_EQ(a + b, ShortByteString::pack({1, 2, 3}));
  EXPECT_EQ(platform::mconcat(std::vector<ShortByteString>{a, b, a}),
            ShortByteString::pack({1, 2, 3, 1, 2}));
  // With nothing to join, the result is the monoid's identity, the empty string.
  EXPECT_TRUE(platform::mconcat(std::vector<ShortByteString>{}).empty());
  EXPECT_EQ(platform::stimes(3, b), ShortByteString::pack({3, 3, 3}));
}

// The arrays of a batch are values of their own: exact, separate arrays that outlive the batch
// and each other in any order, also when dropped on another thread (the sanitizers check that
// the allocation goes back once, after the last).
TEST(ShortByteString, BatchArraysLiveOnTheirOwn) {
  const char text[] = "alphabetagamma";
  std::vector<ShortByteString> kept;
  ShortByteString gone;
  {
    // The byte room is used exactly: alpha, beta and gamma take 5 + 4 + 5 = 14.
    ShortByteString::Batch batch(5, 14);
    kept.push_back(batch.copy(text, 5));
    gone = batch.copy(text + 5, 4);
    kept.push_back(batch.copy(text + 9, 5));
    kept.push_back(batch.copy(text, 0));  // the shared empty array, no room taken
  }
  EXPECT_EQ(gone, ShortByteString("beta", 4));
  // Drops the middle array while both neighbours are still held; their bytes must stay readable.
  gone = ShortByteString();
  EXPECT_EQ(kept[0], ShortByteString("alpha", 5));
  EXPECT_EQ(kept[1], ShortByteString("gamma", 5));
  EXPECT_TRUE(kept[2].sameArray(ShortByteString()));
  EXPECT_FALSE(kept[0].sameArray(kept[1]));
  ShortByteString copy = kept[1];
  EXPECT_TRUE(copy.sameArray(kept[1]));
  // The other thread takes over the handles in kept and drops them, so copy is then the last owner
  // of gamma. The join comes first, so the read below follows the drop.
  std::thread([k = std::move(kept)]() mutable { k.clear(); }).join();
  EXPECT_EQ(copy, ShortByteString("gamma", 5));
  // A batch whose room is not used up, and one that makes nothing.
  { ShortByteString::Batch unused(3, 100); }
  ShortByteString one;
  {
    ShortByteString::Batch batch(3, 100);
    one = batch.copy(text, 3);
  }
  EXPECT_EQ(one, ShortByteString("alp", 3));
}

}  // namespace foundry::shortbytestring_test
