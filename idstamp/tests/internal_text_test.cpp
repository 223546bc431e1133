// The text forms of UUID, its display and parse, and those of the field record.
#include <gtest/gtest.h>

#include <memory>

#include "Data/Idstamp/Internal/detail/core.hpp"
#include "counting.hpp"

namespace foundry::internal_text_test {

namespace u = data_idstamp_internal;
using platform::ByteString;
using platform::LazyByteString;
using platform::String;
using platform::Text;
using platform::Word32;
using platform::Word64;
using platform::Word8;
using u::UnpackedUUID;
using u::UUID;

namespace {

// Every hexadecimal digit occurs twice, once in each word, so a wrongly mapped digit or swapped
// words would show in the text.
constexpr UUID kValue(0x0123456789abcdefULL, 0xfedcba9876543210ULL);
constexpr const char32_t* kValueText = U"01234567-89ab-cdef-fedc-ba9876543210";

// A character outside ASCII becomes several bytes, so the result can be longer than the input;
// expectEveryReader relies on this.
std::string ascii(const String& s) { return platform::utf8(s); }

// Every reader on one text: the character string, the strict bytes, the lazy bytes one byte a
// chunk, and the text (when the characters are valid for it).
void expectEveryReader(const String& s, std::optional<UUID> want) {
  SCOPED_TRACE(ascii(s));
  EXPECT_EQ(u::fromString(s), want);
  std::string bytes = ascii(s);
  EXPECT_EQ(u::fromText(Text::pack(s)), want);
  // The lengths agree only if each character took one byte. Other texts stop here, after the
  // character and text readers, because the byte readers are meant to see one byte for each
  // character.
  bool allAscii = bytes.size() == s.size();
  if (!allAscii) return;
  EXPECT_EQ(u::fromASCIIBytes(ByteString::fromString(bytes)), want);
  EXPECT_EQ(u::fromLazyASCIIBytes(LazyByteString::fromString(bytes)), want);
  std::vector<ByteString> ones;
  // One byte a chunk puts a chunk border at every position, including inside a pair of digits and
  // beside each hyphen.
  for (char c : bytes) ones.push_back(ByteString::fromString(std::string(1, c)));
  EXPECT_EQ(u::fromLazyASCIIBytes(LazyByteString::fromChunks(ones)), want);
}

TEST(TextForm, WritesLowerCaseInAllFourForms) {
  struct Row {
    UUID u;
    const char* text;
  };
  // The texts are spelled out, so a writer and a reader that made the same mistake could not hide
  // it from each other.
  const Row rows[] = {{u::nil, "00000000-0000-0000-0000-000000000000"},
                      {kValue, "01234567-89ab-cdef-fedc-ba9876543210"},
                      {UUID(~Word64{0}, ~Word64{0}), "ffffffff-ffff-ffff-ffff-ffffffffffff"}};
  for (const auto& r : rows) {
    EXPECT_EQ(ascii(u::toString(r.u)), r.text);
    EXPECT_EQ(u::toASCIIBytes(r.u).toString(), r.text);
    // The lazy form must be a single chunk, and the fatal check on the size guards the indexing
    // below it.
    auto chunks = u::toLazyASCIIBytes(r.u).toChunks();
    ASSERT_EQ(chunks.size(), 1u);
    EXPECT_EQ(chunks[0].toString(), r.text);
    EXPECT_EQ(std::string(u::toText(r.u).view()), r.text);
    EXPECT_EQ(ascii(platform::show(r.u)), r.text);
    expectEveryReader(u::toString(r.u), r.u);
  }
}

TEST(TextForm, ReadersAcceptEitherCase) {
  expectEveryReader(U"01234567-89AB-CDEF-FEDC-BA9876543210", kValue);
  expectEveryReader(U"01234567-89aB-cDeF-fEdC-bA9876543210", kValue);
}

TEST(TextForm, ReadersRejectEveryOtherForm) {
  // Several rows have the right length, so only the place or kind of a character can rule them
  // out. The first row with U+00E9 has 35 characters but 36 UTF-8 bytes, which catches a text
  // reader that checks the byte length alone; the next has 36 characters and 37 bytes.
  const char32_t* rows[] = {
      U"0123456789abcdeffedcba9876543210",          // no hyphens
      U"{01234567-89ab-cdef-fedc-ba9876543210}",    // braces
      U"01234567-89ab-cdef-fedc-ba9876543210\n",    // trailing newline
      U" 01234567-89ab-cdef-fedc-ba9876543210",     // leading space
      U"0123456-789ab-cdef-fedc-ba9876543210",      // hyphen moved left
      U"012345678-9ab-cdef-fedc-ba9876543210",      // hyphen moved right
      U"01234567-89ab-cdef-fedcb-a9876543210",
      U"01234567-89ab-cdef-fedc-ba987654321g",      // not a digit
      U"g1234567-89ab-cdef-fedc-ba9876543210",
      U"01234567-89ab-cdef-fedc-ba98765432100",     // one digit more
      U"01234567-89ab-cdef-fedc-ba987654321",       // one fewer
      U"01234567-89ab-cdef-fedc-ba98765432-0",      // a hyphen in a digit place
      U"01234567-89ab-cdef-fedc-ba98765432\u00e9",  // non-ASCII in a digit place
      U"01234567-89ab-cdef-fedc-ba98765432\u00e90",
      U"01234567\u201089ab-cdef-fedc-ba9876543210", // another dash
      U"",
  };
  for (const char32_t* r : rows) expectEveryReader(String(r), std::nullopt);
  String withNul(U"01234567-89ab-cdef-fedc-ba987654321");
  // The NUL is appended separately because building a String from a pointer stops at the first
  // NUL. It brings the text to 36 characters, so the length check passes and the last digit must
  // be refused.
  withNul += U'\0';
  expectEveryReader(withNul, std::nullopt);
}

TEST(TextForm, LazyReaderDecidesTheLengthReadingNoFurtherChunk) {
  std::vector<Word8> form(36);
  auto text = u::toASCIIBytes(kValue);
  std::copy(text.begin(), text.end(), form.begin());
  auto runs = std::make_shared<int>(0);
  // 37 bytes: the first two chunks decide; the third chunk's producer throws when run.
  std::vector<Word8> first(form.begin(), form.begin() + 30);
  // The remaining 6 bytes and one more make 7, and 30 + 7 = 37 is already too long. The 2 passed
  // to producedChunks is the zero-based index of the chunk whose producer throws.
  std::vector<Word8> second(form.begin() + 30, form.end());
  second.push_back('0');
  EXPECT_EQ(u::fromLazyASCIIBytes(platform::testing::producedChunks({first, second, {1}}, runs, 2)),
            std::nullopt);
  // A first chunk longer than the form is enough on its own.
  std::vector<Word8> longer = form;
  longer.push_back('0');
  EXPECT_EQ(u::fromLazyASCIIBytes(platform::testing::producedChunks({longer, {1}}, runs, 1)),
            std::nullopt);
  // Here 30 + 6 = 36 bytes form a valid text. It is read across the chunk border, which falls
  // inside the last group.
  std::vector<Word8> third(form.begin() + 30, form.end());
  EXPECT_EQ(u::fromLazyASCIIBytes(platform::testing::producedChunks({first, third}, runs)), kValue);
}

TEST(TextForm, ALongInputIsRefusedByItsLength) {
  // 64 MiB of '0', each a valid digit and valid UTF-8, so the characters alone give no reason to
  // refuse before the first hyphen position.
  ByteString big = ByteString::create(1u << 26, [](Word8* p) { std::memset(p, '0', 1u << 26); });
  EXPECT_EQ(u::fromASCIIBytes(big), std::nullopt);
  EXPECT_EQ(u::fromText(Text::unsafeFromUtf8(big)), std::nullopt);
}

TEST(HexByte, ReadsTwoDigitsAfterAnyHyphens) {
  using R = std::optional<std::pair<Word32, std::u32string_view>>;
  // The first argument is the value so far: it moves up eight bits and the new byte fills the low
  // end, so 0x12 followed by 34 gives 0x1234. A hyphen after the two digits stays in the rest for
  // the next call.
  EXPECT_EQ(u::hexByte(0, U"aB-rest"), (R{{0xab, U"-rest"}}));
  EXPECT_EQ(u::hexByte(0x12, U"---34"), (R{{0x1234, U""}}));
  // Bits beyond 32 are shifted out.
  EXPECT_EQ(u::hexByte(0xdeadbeef, U"01"), (R{{0xadbeef01, U""}}));
  EXPECT_EQ(u::hexByte(0, U"a"), std::nullopt);
  EXPECT_EQ(u::hexByte(0, U"--a"), std::nullopt);
  // Hyphens are skipped only before the pair, so one between its two digits makes the read fail.
  EXPECT_EQ(u::hexByte(0, U"a-b"), std::nullopt);
  EXPECT_EQ(u::hexByte(0, U"ag"), std::nullopt);
}

TEST(UnsafeDrop, DropsUpToTheLength) {
  EXPECT_EQ(u::unsafeDrop(1, String(U"abc")), U"bc");
  EXPECT_EQ(u::unsafeDrop(3, String(U"abc")), U"");
  // A count beyond the length gives an empty result instead of running past the end.
  EXPECT_EQ(u::unsafeDrop(36, String(U"abc")), U"");
  EXPECT_EQ(u::unsafeDrop(2, std::vector<int>{1, 2, 3}), std::vector<int>{3});
}

TEST(ShowUUID, IgnoresPrecedenceAndListsInTheStandardForm) {
  String out;
  // 11 is the precedence at which the field record gains parentheses; a UUID is written bare there
  // too.
  platform::showsPrec(11, kValue, out);
  EXPECT_EQ(out, kValueText);
  std::vector<UUID> two{kValue, u::nil};
  EXPECT_EQ(platform::show(two),
            String(U"[") + kValueText + U",00000000-0000-0000-0000-000000000000]");
  EXPECT_EQ(platform::read<std::vector<UUID>>(platform::show(two)), two);
  // White space is accepted around the brackets and around the element.
  EXPECT_EQ(platform::read<std::vector<UUID>>(U" [ 01234567-89ab-cdef-fedc-ba9876543210 ] "),
            std::vector<UUID>{kValue});
}

TEST(ReadUUID, SkipsWhiteSpaceAndReturnsTheRest) {
  using Parses = std::vector<std::pair<UUID, String>>;
  // Each parse pairs a value with the unread input, so trailing characters are returned and not
  // treated as an error.
  EXPECT_EQ(platform::readsPrec<UUID>(0, String(U" \t\n") + kValueText + U"xyz"),
            (Parses{{kValue, U"xyz"}}));
  // Unicode white space counts; precedence does not matter.
  EXPECT_EQ(platform::readsPrec<UUID>(11, String(U"\u3000") + kValueText),
            (Parses{{kValue, U""}}));
  // A 37th digit is left in the rest here, whereas fromString refuses the same text outright.
  EXPECT_EQ(platform::readsPrec<UUID>(0, String(kValueText) + U"0"),
            (Parses{{kValue, U"0"}}));
  // read must use up the whole input, but white space on either side is allowed.
  EXPECT_EQ(platform::read<UUID>(String(U"  ") + kValueText + U"  "), kValue);
  // Unlike the field record, a UUID in parentheses gives no parse.
  EXPECT_TRUE(platform::readsPrec<UUID>(0, String(U"(") + kValueText + U")").empty());
  EXPECT_TRUE(platform::readsPrec<UUID>(0, U"01234567-89ab-cdef-fedc").empty());
  EXPECT_EQ(platform::readMaybe<UUID>(String(U"(") + kValueText + U")"), std::nullopt);
}

TEST(ShowUnpacked, WritesTheRecordWithUnsignedFields) {
  EXPECT_EQ(platform::show(UnpackedUUID{}),
            U"UnpackedUUID {time_low = 0, time_mid = 0, time_hi_and_version = 0, "
            U"clock_seq_hi_res = 0, clock_seq_low = 0, node_0 = 0, node_1 = 0, node_2 = 0, "
            U"node_3 = 0, node_4 = 0, node_5 = 0}");
  // Every field is at its maximum, so a field shown through a signed type of its own width would
  // print -1.
  UnpackedUUID top{0xffffffff, 0xffff, 0xffff, 0xff, 0xff, 0xff, 0xff, 0xff, 0xff, 0xff, 0xff};
  EXPECT_EQ(platform::show(top),
            U"UnpackedUUID {time_low = 4294967295, time_mid = 65535, time_hi_and_version = 65535, "
            U"clock_seq_hi_res = 255, clock_seq_low = 255, node_0 = 255, node_1 = 255, "
            U"node_2 = 255, node_3 = 255, node_4 = 255, node_5 = 255}");
  // Parentheses begin at 11: the same record is bare at 10 and wrapped at 11.
  String at10, at11;
  platform::showsPrec(10, top, at10);
  platform::showsPrec(11, top, at11);
  EXPECT_EQ(at10, platform::show(top));
  EXPECT_EQ(at11, U"(" + platform::show(top) + U")");
}

TEST(ReadUnpacked, ReadsTheDisplayBack) {
  for (UnpackedUUID r : {UnpackedUUID{}, u::unpack(kValue),
                         UnpackedUUID{0xffffffff, 0xffff, 0xffff, 0xff, 0xff, 0xff, 0xff, 0xff,
                                      0xff, 0xff, 0xff}}) {
    String s = platform::show(r);
    EXPECT_EQ(platform::read<UnpackedUUID>(s), r);
    // Two layers of parentheses show that the reader accepts them nested, not just the single pair
    // that the display can add.
    EXPECT_EQ(platform::read<UnpackedUUID>(U"((" + s + U"))"), r);
    auto parses = platform::readsPrec<UnpackedUUID>(0, s);
    // Exactly one parse with nothing left over means that the display reads back without
    // ambiguity.
    ASSERT_EQ(parses.size(), 1u);
    EXPECT_EQ(parses[0].second, U"");
  }
}

String record(const String& fields) { return U"UnpackedUUID {" + fields + U"}"; }
// Holds the ten fields before node_5 and ends in a comma and a space, so a caller can append the
// last field. The first two fields take 14 characters each, which is why substr(28) below starts
// at time_hi_and_version.
const String kZeros =
    U"time_low = 0, time_mid = 0, time_hi_and_version = 0, clock_seq_hi_res = 0, "
    U"clock_seq_low = 0, node_0 = 0, node_1 = 0, node_2 = 0, node_3 = 0, node_4 = 0, ";

// Kept: the fields go through the Int reader and keep the low bits of their width, so values
// out of range wrap instead of failing.
TEST(ReadUnpacked, ReducesFieldsModuloTheirWidth) {
  // 4294967296 is 2^32 and becomes 0, 65537 becomes 1, 257 becomes 1 and 511 becomes 255, while -1
  // sets all the bits of its field. Hexadecimal input such as 0x10 is read as well.
  UnpackedUUID r = platform::read<UnpackedUUID>(
      U"UnpackedUUID {time_low = 4294967296, time_mid = 65537, time_hi_and_version = -1, "
      U"clock_seq_hi_res = 256, clock_seq_low = 257, node_0 = -1, node_1 = 0x10, node_2 = 0, "
      U"node_3 = 0, node_4 = 0, node_5 = 511}");
  EXPECT_EQ(r, (UnpackedUUID{0, 1, 0xffff, 0, 1, 0xff, 0x10, 0, 0, 0, 0xff}));
}

TEST(ReadUnpacked, RejectsOtherRecordShapes) {
  // The fields must all be there once, in order and with exact names. The last row exceeds 2^63 -
  // 1, so the Int reader fails before any reduction to a byte can take place.
  const String rows[] = {
      record(kZeros + U"node_5 = 0,"),                                   // comma after the last
      record(kZeros),                                                     // missing field
      record(U"time_mid = 0, time_low = 0, " + kZeros.substr(28) + U"node_5 = 0"),  // order
      record(kZeros + U"node_4 = 0, node_5 = 0"),                        // repeated
      record(kZeros + U"Node_5 = 0"),                                    // letter case
      U"Unpackeduuid {" + kZeros + U"node_5 = 0}",
      record(kZeros + U"node_5 = 99999999999999999999"),                 // beyond Int
  };
  for (const auto& s : rows) {
    SCOPED_TRACE(ascii(s));
    // A failed read gives an empty list of parses, not an exception.
    EXPECT_TRUE(platform::readsPrec<UnpackedUUID>(0, s).empty());
  }
}

TEST(ReadUnpacked, AtPrecedenceTwelveOnlyParenthesised) {
  String s = platform::show(u::unpack(kValue));
  EXPECT_TRUE(platform::readsPrec<UnpackedUUID>(12, s).empty());
  // The bare record is still read at 11, although the display at 11 adds parentheses; the reader's
  // limit is one higher than the writer's.
  EXPECT_EQ(platform::readsPrec<UnpackedUUID>(11, s).size(), 1u);
  // Inside parentheses the outer precedence no longer applies. The rest keeps its leading space.
  auto p = platform::readsPrec<UnpackedUUID>(12, U"(" + s + U") rest");
  ASSERT_EQ(p.size(), 1u);
  EXPECT_EQ(p[0].first, u::unpack(kValue));
  EXPECT_EQ(p[0].second, U" rest");
}

}  // namespace

}  // namespace foundry::internal_text_test
