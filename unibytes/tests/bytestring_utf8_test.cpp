// Data.ByteString.UTF8: the byte-string rules, cuts that are views, folds, lines, building.
#include <gtest/gtest.h>

#include <stdexcept>
#include <vector>

#include "Data/ByteString/UTF8.hpp"
#include "stack_depth.hpp"
#include "utf8_fixture.hpp"

namespace foundry::bytestring_utf8_test {

namespace bsu = data_bytestring_utf8;
using fixture::hexOf;
using fixture::str;
using fixture::strict;
using platform::ByteString;
using platform::Char;
using platform::Int64;
using platform::String;

namespace {
// An input in hex, the character its first step must give, and the number of bytes that step must
// use.
struct StepCase {
  const char* bytes;
  Char c;
  Int64 n;
};
// The first step of each input, by the byte-string rules.
const StepCase kSteps[] = {
    {"41", U'A', 1},
    {"C3 A9 21", U'\u00E9', 2},
    {"C2 80", U'\u0080', 2},
    {"DF BF", U'\u07FF', 2},
    {"C0 80", U'\uFFFD', 1},  // overlong two-byte form: the lead alone
    {"C1 BF", U'\uFFFD', 1},
    {"C2", U'\uFFFD', 1},
    {"C2 41", U'\uFFFD', 1},
    {"E0 A0 80", U'\u0800', 3},
    {"E0 9F BF", U'\uFFFD', 3},
    {"ED 9F BF", U'\uD7FF', 3},
    {"ED A0 80", U'\uFFFD', 3},
    {"ED BF BF", U'\uFFFD', 3},
    {"EE 80 80", U'\uE000', 3},
    {"EF BF BC", U'\uFFFC', 3},
    {"EF BF BD", U'\uFFFD', 3},
    {"EF BF BE", U'\uFFFD', 3},
    {"EF BF BF", U'\uFFFD', 3},
    {"EF B7 90", U'\uFDD0', 3},
    {"E2 82", U'\uFFFD', 2},
    {"E2 82 41", U'\uFFFD', 2},
    {"E2 41", U'\uFFFD', 1},
    {"F0 90 80 80", U'\U00010000', 4},
    {"F0 8F BF BF", U'\uFFFD', 4},
    {"F0 80 80 80", U'\uFFFD', 4},
    {"F4 8F BF BF", U'\U0010FFFF', 4},
    {"F4 8F BF BE", U'\U0010FFFE', 4},
    {"F4 90 80 80", U'\uFFFD', 4},
    {"F5 80 80 80", U'\uFFFD', 4},
    {"F0", U'\uFFFD', 1},
    {"F0 9F 98", U'\uFFFD', 3},
    {"F0 9F 41", U'\uFFFD', 2},
    {"80", U'\uFFFD', 1},
    {"BF", U'\uFFFD', 1},
    {"F8 88 80 80", U'\uFFFD', 1},
    {"FC", U'\uFFFD', 1},
    {"FE", U'\uFFFD', 1},
    {"FF", U'\uFFFD', 1},
};
}  // namespace

// Checks that decode and uncons agree on each step. For E2 82 41 both must give U+FFFD, with a
// count of 2, and uncons must leave 41.
TEST(Decode, FollowsTheByteStringRules) {
  for (const StepCase& k : kSteps) {
    SCOPED_TRACE(k.bytes);
    ByteString b = strict(k.bytes);
    EXPECT_EQ(bsu::decode(b), (std::pair<Char, Int64>{k.c, k.n}));
    auto u = bsu::uncons(b);
    // Stops the test here if there is no step, since the lines below read through u.
    ASSERT_TRUE(u);
    EXPECT_EQ(u->second, b.drop(k.n));
    // An input used up by its first step, such as 41, leaves an empty rest, which is not required
    // to share storage.
    EXPECT_TRUE(u->second.empty() || u->second.sameStorage(b));
  }
}

// The list, the two counts and the right fold must see the same characters. A malformed step
// counts as one character whatever its length: E2 82 41 makes two, while F8 88 80 80 makes four,
// one for each byte.
TEST(Walks, CountEveryByteOnce) {
  const std::pair<const char*, String> cases[] = {
      {"", U""},
      {"61 62 63", U"abc"},
      {"C0 80", U"\uFFFD\uFFFD"},
      {"E2 41", U"\uFFFDA"},
      {"E2 82 41", U"\uFFFDA"},
      {"F8 88 80 80", U"\uFFFD\uFFFD\uFFFD\uFFFD"},
      {"ED A0 80 78", U"\uFFFDx"},
      {"C3 A9 E2 82 AC F0 9F 98 80 41", U"\u00E9\u20AC\U0001F600A"},
  };
  for (const auto& [bytes, chars] : cases) {
    SCOPED_TRACE(bytes);
    ByteString b = strict(bytes);
    EXPECT_EQ(str(bsu::toString(b)), chars);
    EXPECT_EQ(bsu::length(b), static_cast<Int64>(chars.size()));
    // The first argument is a running count that is added to: for 61 62 63 it goes from 7 to 10.
    EXPECT_EQ(bsu::length_loop(7, b), 7 + static_cast<Int64>(chars.size()));
    // Puts each character in front of the result for the rest, so the text comes back in order
    // only if the fold nests to the right; abc would otherwise come out as cba.
    EXPECT_EQ(bsu::foldr([](Char c, String acc) { return String(1, c) + acc; }, String(), b),
              chars);
  }
}

// The count is in characters, not bytes: 1 on C3 A9 21 cuts after two bytes. Zero or less gives an
// empty front, and a count past the end gives an empty back. A malformed step is cut like a
// character, so C0 80 splits between its bytes.
TEST(SplitAt, CutsAfterNCharactersAsViews) {
  struct Case {
    Int64 n;
    const char* bytes;
    const char* front;
    const char* back;
  };
  const Case cases[] = {
      {1, "C3 A9 21", "C3 A9", "21"},
      {0, "C3 A9 21", "", "C3 A9 21"},
      {-3, "C3 A9 21", "", "C3 A9 21"},
      {2, "C3 A9 21", "C3 A9 21", ""},
      {9, "C3 A9 21", "C3 A9 21", ""},
      {1, "C0 80", "C0", "80"},
      {1, "", "", ""},
      {2, "E2 82 AC E2 82 AC E2 82 AC", "E2 82 AC E2 82 AC", "E2 82 AC"},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.bytes);
    ByteString b = strict(k.bytes);
    auto [front, back] = bsu::splitAt(k.n, b);
    EXPECT_EQ(hexOf(front), k.front);
    EXPECT_EQ(hexOf(back), k.back);
    EXPECT_EQ(bsu::take(k.n, b), front);
    EXPECT_EQ(bsu::drop(k.n, b), back);
    // Only parts that hold bytes must share the input's storage; an empty part is checked by its
    // contents alone.
    if (!front.empty()) {
      EXPECT_TRUE(front.sameStorage(b));
    }
    if (!back.empty()) {
      EXPECT_TRUE(back.sameStorage(b));
    }
  }
}

// The predicate must run in order and stop at the first refusal. The refused c is asked about once
// and stays in the back part, so four characters are seen.
TEST(Span, AsksThePredicateOncePerExaminedCharacter) {
  ByteString b = strict("61 62 C3 A9 63");
  std::vector<Char> seen;
  auto [front, back] = bsu::span(
      [&](Char c) {
        seen.push_back(c);
        return c != U'c';
      },
      b);
  EXPECT_EQ(hexOf(front), "61 62 C3 A9");
  EXPECT_EQ(hexOf(back), "63");
  EXPECT_EQ(seen, (std::vector<Char>{U'a', U'b', U'\u00E9', U'c'}));
  int calls = 0;
  // A refusal at the first character ends the walk after one call, with everything in the back
  // part.
  auto none = bsu::span([&](Char) { return ++calls, false; }, b);
  EXPECT_EQ(calls, 1);
  EXPECT_TRUE(none.first.empty());
  EXPECT_EQ(none.second, b);
  auto all = bsu::span([](Char) { return true; }, b);
  EXPECT_EQ(all.first, b);
  EXPECT_TRUE(all.second.empty());
  // The cut falls before the first character that satisfies the predicate, so C3 A9 begins the
  // second part.
  auto br = bsu::break_([](Char c) { return c == U'\u00E9'; }, b);
  EXPECT_EQ(hexOf(br.first), "61 62");
}

// A function that ignores its rest must leave it unevaluated, and one that forces it must get the
// fold of what follows.
TEST(Foldr, LeavesTheRestUndecodedUnlessForced) {
  ByteString b = strict("41 E2 82 AC");
  std::vector<platform::Lazy<Char>> rests;  // every rest f was given, looked at afterwards
  Char first = bsu::foldr(
      [&](Char c, const platform::Lazy<Char>& rest) {
        rests.push_back(rest);
        return c;
      },
      Char{0}, b);
  EXPECT_EQ(first, U'A');
  // Without this, a fold that never called the function would pass the loop below with nothing to
  // check.
  ASSERT_FALSE(rests.empty());
  for (const auto& rest : rests) EXPECT_FALSE(rest.isEvaluated());
  // Forcing the rest folds it.
  Int64 n = bsu::foldr([](Char, const platform::Lazy<Int64>& rest) { return 1 + rest.force(); },
                       Int64{0}, b);
  // E2 82 AC is one character, so the sum is 1 + (1 + 0).
  EXPECT_EQ(n, 2);
}

TEST(Foldl, EvaluatesEachAccumulator) {
  // 7 * 31 + 97 is 314, and 314 * 31 + 98 is 9832. The order matters here, so a fold from the
  // other end would give another number.
  EXPECT_EQ(bsu::foldl([](Int64 acc, Char c) { return acc * 31 + c; }, Int64{7}, strict("61 62")),
            9832);
  using L = platform::Lazy<int>;
  // The step for x returns a value that throws when forced, and the step for the last character
  // never looks at it. The exception therefore appears only if foldl forces every accumulator as
  // it goes, not just the final one.
  auto f = [](L, Char c) {
    if (c == U'x') return L([]() -> int { throw std::runtime_error("bad step"); });
    return L::ready(1);  // ignores the accumulator
  };
  EXPECT_THROW((void)bsu::foldl(f, L::ready(0), strict("61 78 62")), std::runtime_error);
}

// lines drops each feed and linesPrime keeps it. A feed at the end closes its line without opening
// an empty one, while 0A 0A gives two empty lines. A carriage return is an ordinary character and
// stays in the line.
TEST(Lines, SplitOnLineFeedsAsViews) {
  struct Case {
    const char* bytes;
    std::vector<std::string> lines, linesPrime;
  };
  const Case cases[] = {
      {"", {}, {}},
      {"61 62", {"61 62"}, {"61 62"}},
      {"61 0A 62 0A", {"61", "62"}, {"61 0A", "62 0A"}},
      {"0A 0A", {"", ""}, {"0A", "0A"}},
      {"61 0A 0A 62", {"61", "", "62"}, {"61 0A", "0A", "62"}},
      {"61 0D 0A", {"61 0D"}, {"61 0D 0A"}},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.bytes);
    ByteString b = strict(k.bytes);
    std::vector<std::string> got, gotPrime;
    for (const ByteString& l : bsu::lines(b)) {
      got.push_back(hexOf(l));
      // Lines without bytes, such as those of 0A 0A, are not asked to share storage.
      if (!l.empty()) {
        EXPECT_TRUE(l.sameStorage(b));
      }
    }
    for (const ByteString& l : bsu::linesPrime(b)) gotPrime.push_back(hexOf(l));
    EXPECT_EQ(got, k.lines);
    EXPECT_EQ(gotPrime, k.linesPrime);
  }
}

TEST(Building, EncodesByTheEncodingRule) {
  // The highest code point, which takes the longest form, four bytes.
  EXPECT_EQ(hexOf(bsu::fromChar(U'\U0010FFFF')), "F4 8F BF BF");
  EXPECT_EQ(hexOf(bsu::fromString(String(U"\u00E9"))), "C3 A9");
  EXPECT_TRUE(bsu::fromString(String()).empty());
  platform::testing::CountingInput<Char> once(String(U"a\u20AC"));
  EXPECT_EQ(hexOf(bsu::fromString(once)), "61 E2 82 AC");
  // These three bytes do not read back as the surrogate: the step table above decodes them to
  // U+FFFD.
  EXPECT_EQ(hexOf(bsu::fromChar(Char{0xD800})), "ED A0 80");  // kept: see EncodeChar
}

// Ten million characters on a small stack: a walk that used one stack frame per character would
// run out of it.
TEST(ByteStringUTF8, LongInputsRunInConstantStack) {
  platform::testing::onSmallStack([] {
    String s(10'000'000, U'\u00E9');
    // One one-byte character among the two-byte ones, which gives the span below a place to stop.
    s[5'000'000] = U'x';
    ByteString b = bsu::fromString(s);
    EXPECT_EQ(bsu::length(b), 10'000'000);
    EXPECT_EQ(bsu::foldl([](Int64 acc, Char) { return acc + 1; }, Int64{0}, b), 10'000'000);
    EXPECT_EQ(bsu::foldr([](Char, Int64 acc) { return acc + 1; }, Int64{0}, b), 10'000'000);
    // A function forcing every rest nests a step per character (on the growing stack).
    auto count = [](Char, const platform::Lazy<Int64>& rest) { return 1 + rest.force(); };
    constexpr auto deep = static_cast<Int64>(platform::testing::deepNesting);
    // Nesting grows with the number of characters, so the input is cut to deepNesting characters
    // first.
    EXPECT_EQ(bsu::foldr(count, Int64{0}, bsu::take(deep, b)), deep);
    // One character is left after the cut, the last U+00E9, in two bytes.
    EXPECT_EQ(bsu::splitAt(9'999'999, b).second.size(), 2u);
    // The x has index 5,000,000, so that many two-byte characters come before it: 10,000,000
    // bytes.
    EXPECT_EQ(bsu::span([](Char c) { return c != U'x'; }, b).first.size(), 10'000'000u);
  });
}

}  // namespace foundry::bytestring_utf8_test
