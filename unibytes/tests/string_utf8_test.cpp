// Data.String.UTF8: a wrapper compared by its bytes, shown as its decoded text.
#include <gtest/gtest.h>

#include <type_traits>
#include <vector>

#include "Data/String/UTF8.hpp"
#include "utf8_fixture.hpp"

namespace foundry::string_utf8_test {

namespace su = data_string_utf8;
using fixture::hex;
using fixture::hexOf;
using fixture::str;
using platform::ByteString;
using platform::Char;
using platform::LazyByteString;
using platform::String;
using U8 = su::UTF8<ByteString>;

TEST(UTF8, AdoptsMalformedBytesUnchanged) {
  ByteString raw = fixture::strict("C0 80");
  // C0 can't begin a valid sequence and 80 is a lone continuation byte, so each reads as its own
  // U+FFFD, giving length 2.
  U8 t = su::fromRep(raw);
  EXPECT_EQ(su::toRep(t), raw);
  // Equal bytes alone would also pass for a copy; this checks that wrapping and unwrapping keep
  // the same buffer.
  EXPECT_TRUE(su::toRep(t).sameStorage(raw));
  EXPECT_EQ(su::length(t), 2);
  EXPECT_EQ(str(su::toString(t)), String(U"\uFFFD\uFFFD"));
  EXPECT_FALSE(su::null(t));
}

TEST(UTF8, ComparesBytesNotCharacters) {
  U8 a = su::fromRep(fixture::strict("EF BF BD"));
  U8 b = su::fromRep(fixture::strict("FF"));
  // EF BF BD encodes U+FFFD itself, while FF is malformed and decodes to it, so equal text hides
  // different bytes.
  EXPECT_EQ(str(su::toString(a)), str(su::toString(b)));
  EXPECT_NE(a, b);
  EXPECT_LT(a, b);  // EF < FF, whatever the characters
  // The byte C0 (read as U+FFFD) orders before U+00E9 (C3 A9), the smaller character.
  EXPECT_LT(su::fromRep(fixture::strict("C0")), su::fromString<ByteString>(String(U"\u00E9")));
  EXPECT_EQ(su::fromString<ByteString>(String(U"ab")), U8(U"ab"));
  static_assert(!std::is_convertible_v<const char32_t*, U8>, "a literal converts explicitly only");
}

TEST(UTF8, CutsByCharactersOrByBytes) {
  U8 t = su::fromRep(fixture::strict("C3 A9"));
  // Byte offset 1 falls inside the two-byte character, leaving a lone lead byte and a lone
  // continuation byte.
  auto [b1, b2] = su::byteSplitAt(1, t);
  EXPECT_EQ(str(su::toString(b1)), String(U"\uFFFD"));
  EXPECT_EQ(str(su::toString(b2)), String(U"\uFFFD"));
  EXPECT_EQ(hexOf(su::toRep(su::byteTake(1, t))), "C3");
  EXPECT_EQ(hexOf(su::toRep(su::byteDrop(1, t))), "A9");
  // Here 1 counts characters, so both bytes stay in the first part.
  auto [c1, c2] = su::splitAt(1, t);
  EXPECT_EQ(c1, t);
  EXPECT_TRUE(su::null(c2));
  // Seven characters in eight bytes, as U+00E9 takes two.
  U8 w(U"h\u00E9llo\nw");
  EXPECT_EQ(hexOf(su::toRep(su::take(2, w))), "68 C3 A9");
  EXPECT_EQ(su::drop(5, w), U8(U"\nw"));
  // `span` and `break_` get opposite predicates, so both cut before the first l.
  EXPECT_EQ(su::span([](Char c) { return c != U'l'; }, w).first, U8(U"h\u00E9"));
  EXPECT_EQ(su::break_([](Char c) { return c == U'l'; }, w).second, U8(U"llo\nw"));
  auto u = su::uncons(w);
  EXPECT_EQ(u->first, U'h');
  EXPECT_EQ(u->second, U8(U"\u00E9llo\nw"));
  // The second member is the byte width of the first character.
  EXPECT_EQ(su::decode(w), (std::pair<Char, platform::Int64>{U'h', 1}));
  std::vector<U8> ls;
  for (const U8& l : su::lines(w)) ls.push_back(l);
  // The newline is dropped, and the last line needs none to count.
  EXPECT_EQ(ls, (std::vector<U8>{U8(U"h\u00E9llo"), U8(U"w")}));
  EXPECT_EQ(su::foldl([](int n, Char) { return n + 1; }, 0, w), 7);
  // Prepending to the accumulator restores the original order only when folding from the right.
  EXPECT_EQ(su::foldr([](Char c, String acc) { return String(1, c) + acc; }, String(), w),
            String(U"h\u00E9llo\nw"));
}

TEST(UTF8, ShowsTheDecodedTextAsALiteral) {
  U8 empty = su::fromString<ByteString>(String());
  EXPECT_TRUE(su::null(empty));
  EXPECT_EQ(platform::show(empty), U"\"\"");
  // The initial x shows that `showsPrec` appends to `out`.
  String out = U"x";
  platform::showsPrec(11, U8(U"a\"b"), out);  // never parenthesised
  EXPECT_EQ(out, U"x\"a\\\"b\"");
  EXPECT_EQ(platform::show(std::vector<U8>{U8(U"a"), U8(U"b")}), U"[\"a\",\"b\"]");
  auto lazy = su::fromString<LazyByteString>(String(U"\u00E9"));
  EXPECT_EQ(platform::show(lazy), platform::show(String(U"\u00E9")));
  // `hex` yields a byte vector, a third representation beside strict and lazy strings.
  auto list = su::fromRep(hex("C3 A9"));
  EXPECT_EQ(su::length(list), 1);
}

}  // namespace foundry::string_utf8_test
