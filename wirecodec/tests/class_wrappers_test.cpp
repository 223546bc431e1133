// The wire forms of wrappers, non-empty lists, versions, fingerprints and byte strings.
#include <cmath>
#include <limits>
#include <vector>

#include <gtest/gtest.h>

#include "class_fixture.hpp"

namespace foundry::class_wrappers_test {

namespace {

using cls::dec;
using cls::enc;
using fixture::bytes;
using fixture::hex;
using platform::ByteString;
using platform::Int;
using platform::Integer;
using platform::String;

TEST(Wrappers, SameBytesAsTheBareValue) {
  ByteString seven = enc(Int{7});
  EXPECT_EQ(enc(platform::Sum<Int>{7}), seven);
  EXPECT_EQ(enc(platform::Product<Int>{7}), seven);
  EXPECT_EQ(enc(platform::Dual<Int>{7}), seven);
  EXPECT_EQ(enc(platform::Min<Int>{7}), seven);
  EXPECT_EQ(enc(platform::Max<Int>{7}), seven);
  EXPECT_EQ(enc(platform::semigroup::First<Int>{7}), seven);
  EXPECT_EQ(enc(platform::semigroup::Last<Int>{7}), seven);
  EXPECT_EQ(enc(platform::WrappedMonoid<Int>{7}), seven);
  EXPECT_EQ(enc(platform::Identity<Int>{7}), seven);
  EXPECT_EQ(dec<platform::Sum<Int>>(seven).value->getSum, 7);
  // Unlike the semigroup First above, this one holds an optional value, so a presence byte comes
  // first: 01 before the Int, or 00 alone when there is none.
  EXPECT_EQ(hex(enc(platform::First<Int>{7})), "01 " + hex(seven));
  EXPECT_EQ(hex(enc(platform::Last<Int>{std::nullopt})), "00");
  EXPECT_EQ(hex(enc(platform::Any{true})), "01");
  // The wrapper adds no check or message of its own: 7 is neither 0 nor 1, and the failure of the
  // bool read inside comes through unchanged.
  EXPECT_EQ(cls::utf8(dec<platform::All>(bytes({7})).message), "Could not map value 7 to Bool");
  EXPECT_EQ(enc(platform::Arg<Int, String>{1, U"p"}), enc(Int{1}) + enc(String(U"p")));
  auto arg = dec<platform::Arg<Int, String>>(enc(platform::Arg<Int, String>{1, U"p"}));
  EXPECT_EQ(arg.value->second, U"p");
  // The list's count is unaffected by wrapping, and each element keeps its bare form.
  EXPECT_EQ(enc(std::vector<platform::Sum<Int>>{{1}, {2}}), enc(std::vector<Int>{1, 2}));
}

TEST(NonEmpty, ListBytesAndEmptyFailure) {
  platform::NonEmpty<Int> one(7);
  EXPECT_EQ(enc(one), enc(std::vector<Int>{7}));
  cls::roundTrip(platform::NonEmpty<Int>(1, {2, 3}));
  // Eight zero bytes are a list count of 0. The count has to be read before emptiness is known, so
  // the failure is reported at offset 8 and not at 0.
  auto o = dec<platform::NonEmpty<Int>>(cls::nul(8));
  EXPECT_EQ(cls::utf8(o.message), "NonEmpty is empty!");
  EXPECT_EQ(o.offset, 8);
}

TEST(Version, BranchThenTags) {
  // Two lists back to back: the branch as count 2 then 1 and 2, and the tags as a count of 0,
  // which is written even when there are none.
  EXPECT_EQ(hex(enc(platform::Version{{1, 2}, {}})),
            "00 00 00 00 00 00 00 02 00 00 00 00 00 00 00 01 00 00 00 00 00 00 00 02 00 00 00 00 "
            "00 00 00 00");
  cls::roundTrip(platform::Version{{1, 0, 3}, {U"beta", U"\u00E9"}});
}

TEST(Fingerprint, SixteenBytes) {
  platform::Fingerprint f{0x0102030405060708ULL, 0x1112131415161718ULL};
  // Both words are written most significant byte first, in order, with no count ahead of them
  // because the size is fixed.
  EXPECT_EQ(hex(enc(f)), "01 02 03 04 05 06 07 08 11 12 13 14 15 16 17 18");
  cls::roundTrip(f);
  // One byte short of the sixteen is enough to fail, as the second word is incomplete.
  EXPECT_EQ(cls::utf8(dec<platform::Fingerprint>(enc(f).take(15)).message), "not enough bytes");
}

TEST(ByteStrings, OneFormForThreeKinds) {
  ByteString abc = ByteString::fromString("abc");
  EXPECT_EQ(hex(enc(abc)), "00 00 00 00 00 00 00 03 61 62 63");
  // Chunk boundaries do not reach the wire: "ab" and "c" write one count of 3 and then the three
  // bytes.
  EXPECT_EQ(enc(platform::LazyByteString::fromChunks(
                {ByteString::fromString("ab"), ByteString::fromString("c")})),
            enc(abc));
  EXPECT_EQ(enc(platform::ShortByteString(abc.data(), 3)), enc(abc));
  EXPECT_EQ(dec<platform::LazyByteString>(enc(abc)).value->toStrict(), abc);
  // A count of -1 followed by one byte. A negative length reads as an empty string, not as a
  // failure, and the offset of 8 shows that the trailing 61 is left unread.
  ByteString minus = bytes({0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0x61});
  auto s = dec<ByteString>(minus);
  EXPECT_TRUE(s.value->empty());
  EXPECT_EQ(s.offset, 8);
  EXPECT_EQ(dec<platform::ShortByteString>(minus).offset, 8);
  EXPECT_EQ(dec<platform::LazyByteString>(minus).offset, 8);
  // The count promises five bytes and three follow, so the read fails and does not return a
  // shorter string.
  EXPECT_EQ(cls::utf8(dec<ByteString>(bytes({0, 0, 0, 0, 0, 0, 0, 5, 1, 2, 3})).message),
            "not enough bytes");
  cls::roundTrip(fixture::zeros(9000));
  cls::roundTrip(std::vector<ByteString>{ByteString::fromString("a"), ByteString()});
}

}  // namespace

}  // namespace foundry::class_wrappers_test
