// Version and variant building and random UUIDs.
#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <ranges>
#include <set>

#include <platform/control/random_io.hpp>

#include "Data/Idstamp/Internal/detail/core.hpp"

namespace foundry {
namespace internal_random_test {

namespace u = data_idstamp_internal;
using platform::StdGen;
using platform::Word32;
using platform::Word64;
using platform::Word8;
using u::UUID;

namespace {

// A generator that hands out a fixed cycle of words and counts its draws.
struct Scripted {
  // Must not be empty: the draw takes an index modulo its size.
  std::vector<Word64> words;
  // Both the count of draws and the position in the cycle.
  std::size_t drawn = 0;
  friend bool operator==(const Scripted&, const Scripted&) = default;
};

}  // namespace

}  // namespace internal_random_test

// Placed in namespace foundry, which encloses platform, because a specialization cannot be
// declared inside internal_random_test. It also has to come before the first use of Scripted as a
// generator.
template <>
struct platform::RandomGen<internal_random_test::Scripted> {
  using Scripted = internal_random_test::Scripted;
  // Leaves g as it was and returns an advanced copy, so drawing again from g repeats the word.
  // With two words and drawn at 2, the index is 2 % 2 = 0 and the cycle starts over.
  static std::pair<Word64, Scripted> genWord64(const Scripted& g) {
    Scripted next = g;
    ++next.drawn;
    return {g.words[g.drawn % g.words.size()], next};
  }
};

namespace internal_random_test {

namespace {

std::string text(const UUID& x) { return u::toASCIIBytes(x).toString(); }

// The version is bits 12 to 15 of the high word; the variant is the top two bits of the low word,
// which must be binary 10.
bool isVersion4(const UUID& x) { return ((x.high() >> 12) & 0xF) == 4 && (x.low() >> 62) == 2; }

TEST(BuildFromBytes, StampsVersionAndVariant) {
  std::array<Word8, 16> ones;
  ones.fill(0xff);
  std::array<Word8, 16> zeros{};
  // All ones and all zeros show both directions: the variant must clear a bit in the first,
  // turning f into b, and set one in the second, turning 0 into 8.
  EXPECT_EQ(text(u::buildFromBytes(4, ones)), "ffffffff-ffff-4fff-bfff-ffffffffffff");
  EXPECT_EQ(text(u::buildFromBytes(4, zeros)), "00000000-0000-4000-8000-000000000000");
  EXPECT_EQ(text(u::buildFromBytes(1, zeros)), "00000000-0000-1000-8000-000000000000");
  // Only the version's low four bits count.
  EXPECT_EQ(u::buildFromBytes(21, ones), u::buildFromBytes(5, ones));
  EXPECT_EQ(u::buildFromBytes(16, ones), u::buildFromBytes(0, ones));
  EXPECT_EQ(u::buildFromBytes(4, 0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15),
            u::buildFromBytes(4, std::array<Word8, 16>{0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12,
                                                       13, 14, 15}));
}

TEST(BuildFromBytes, SetsTheVariantBitsOfByteEight) {
  // The inputs cover top bits 00, 01 and 11. The low six bits survive: 0x7f keeps 0x3f and gains
  // 0x80, giving 0xbf.
  const std::pair<Word8, Word8> rows[] = {{0x00, 0x80}, {0x3f, 0xbf}, {0x40, 0x80},
                                          {0x7f, 0xbf}, {0xc0, 0x80}, {0xff, 0xbf}};
  for (auto [in, out] : rows) {
    std::array<Word8, 16> bytes{};
    bytes[8] = in;
    // The cast prints the input as a number; a Word8 could come out as a character.
    EXPECT_EQ(u::toList(u::buildFromBytes(0, bytes))[8], out) << int(in);
  }
}

TEST(BuildFromWords, AgreesWithBuildFromBytesAndTouchesOnlyTheMarks) {
  StdGen g = platform::mkStdGen(99);
  // The stamped bits, four of version and two of variant. Outside these masks the result must
  // equal the random input.
  constexpr Word64 kMarkHigh = 0xF000, kMarkLow = Word64{3} << 62;
  for (int i = 0; i < 200; ++i) {
    auto [a, g1] = platform::genWord64(g);
    auto [c, g2] = platform::genWord64(g1);
    // Generators are values, so without this step every round would test the same pair of words.
    g = g2;
    // Runs past 15 on purpose: 100 is 0x64, and only its low four bits, 4, may reach the UUID.
    auto v = static_cast<Word8>(i);
    auto [w0, w1, w2, w3] = u::toWords(UUID(a, c));
    UUID byWords = u::buildFromWords(v, w0, w1, w2, w3);
    std::array<Word8, 16> bytes;
    auto list = u::toList(UUID(a, c));
    std::copy(list.begin(), list.end(), bytes.begin());
    EXPECT_EQ(byWords, u::buildFromBytes(v, bytes));
    EXPECT_EQ(byWords.high() & ~kMarkHigh, a & ~kMarkHigh);
    EXPECT_EQ(byWords.low() & ~kMarkLow, c & ~kMarkLow);
    EXPECT_EQ((byWords.high() >> 12) & 0xF, v & 0xFu);
    EXPECT_EQ(byWords.low() >> 62, 2u);
  }
}

TEST(Random, TakesTheHighWordFromTheFirstDraw) {
  Scripted g{{0x0123456789abcdefULL, 0xfedcba9876543210ULL}};
  auto [x, next] = platform::random<UUID>(g);
  // Two digits differ from the drawn words: in cdef the version replaces c with 4, and in fedc the
  // variant turns f (1111) into b (1011).
  EXPECT_EQ(text(x), "01234567-89ab-4def-bedc-ba9876543210");
  EXPECT_EQ(next.drawn, 2u);
  // A cycle of one word serves both draws.
  EXPECT_EQ(text(platform::random<UUID>(Scripted{{~Word64{0}}}).first),
            "ffffffff-ffff-4fff-bfff-ffffffffffff");
  EXPECT_EQ(text(platform::random<UUID>(Scripted{{0}}).first),
            "00000000-0000-4000-8000-000000000000");
}

TEST(Random, UniformMDrawsTwiceInTheCallersComputation) {
  using K = platform::StrictStateTK<Scripted, platform::IdentityK>;
  // Two different words, so that swapping the draws would show in the text.
  Scripted g{{~Word64{0}, 0}};
  auto m = platform::uniformM<UUID>(platform::StateGenM<Scripted, K>{});
  auto [x, end] = platform::runIdentity(platform::runStateT(m, g));
  EXPECT_EQ(text(x), "ffffffff-ffff-4fff-8000-000000000000");
  EXPECT_EQ(end.drawn, 2u);
  // Through the I/O handle: each run draws two more words.
  auto h = platform::newIOGenM(g);
  auto io = platform::uniformM<UUID>(h);
  // Each run takes two words from a cycle of two, so both start at the first word and give x
  // again.
  EXPECT_EQ(io(), x);
  EXPECT_EQ(io(), x);
  // Two runs of two draws; making io has drawn nothing.
  EXPECT_EQ(h.current().drawn, 4u);
}

// Kept: the range of randomR and randomRs is ignored, as their definitions say, so a result may
// lie outside it.
TEST(Random, RangesAreIgnored) {
  StdGen g = platform::mkStdGen(5);
  // If the range were honoured, nil would be the only possible result.
  std::pair<UUID, UUID> range{u::nil, u::nil};
  auto plain = platform::random<UUID>(g);
  auto ranged = platform::randomR<UUID>(range, g);
  EXPECT_EQ(ranged.first, plain.first);
  EXPECT_EQ(ranged.second, plain.second);
  EXPECT_NE(ranged.first, u::nil);
  auto a = platform::randoms<UUID>(g) | std::views::take(5);
  auto b = platform::randomRs<UUID>(range, g) | std::views::take(5);
  EXPECT_TRUE(std::ranges::equal(a, b));
}

TEST(Random, RandomsContinueFromEachGenerator) {
  StdGen g = platform::mkStdGen(8);
  auto [x1, g1] = platform::random<UUID>(g);
  auto [x2, g2] = platform::random<UUID>(g1);
  auto xs = platform::randoms<UUID>(g);
  std::vector<UUID> first(xs.begin(), std::next(xs.begin(), 3));
  EXPECT_EQ(first[0], x1);
  EXPECT_EQ(first[1], x2);
  // Each element is drawn from the generator the one before it left behind.
  EXPECT_EQ(first[2], platform::random<UUID>(g2).first);
  // Iterating again gives the same values.
  std::vector<UUID> again(xs.begin(), std::next(xs.begin(), 3));
  EXPECT_EQ(again, first);
  // One UUID moves the generator on by two words, and g itself stays where it was.
  EXPECT_EQ(g1.position(), 2u);
  EXPECT_EQ(g.position(), 0u);
}

// 10^5 random UUIDs: all distinct, all version 4 with the variant, and each of the 122 free
// bits set within 6 standard deviations of half the time.
TEST(Random, IsUniformOverTheFreeBits) {
  constexpr int n = 100000;
  // Counts of ones by bit: 0 to 63 for the low word, 64 to 127 for the high word.
  std::array<int, 128> set{};
  std::set<UUID> seen;
  StdGen g = platform::initStdGen();
  int count = 0;
  for (const UUID& x : platform::randoms<UUID>(g) | std::views::take(n)) {
    ASSERT_TRUE(isVersion4(x));
    seen.insert(x);
    for (int i = 0; i < 64; ++i) {
      set[i] += static_cast<int>((x.low() >> i) & 1);
      set[64 + i] += static_cast<int>((x.high() >> i) & 1);
    }
    ++count;
  }
  ASSERT_EQ(count, n);
  // With 122 free bits, a chance repeat among 10^5 values has a probability of about 10^-27, so a
  // duplicate points to the generator or the building.
  EXPECT_EQ(seen.size(), static_cast<std::size_t>(n));
  // The deviation of a fair bit's count: the square root of 25000, about 158. Six of them allow
  // counts from 49052 to 50948.
  const double sigma = std::sqrt(n * 0.25);
  for (int bit = 0; bit < 128; ++bit) {
    // The variant is bits 62 and 63 and the version bits 76 to 79. These never vary, so their
    // counts are 0 or n and would fail the check below.
    bool fixed = bit == 62 || bit == 63 || (bit >= 64 + 12 && bit < 64 + 16);
    if (fixed) continue;
    EXPECT_LT(std::abs(set[bit] - n / 2.0), 6 * sigma) << "bit " << bit;
  }
}

}  // namespace

}  // namespace internal_random_test
}  // namespace foundry
