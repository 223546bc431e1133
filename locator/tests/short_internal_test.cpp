/*
 * Checks the low-level helpers behind the 16-bit strings: error builders, packing, raw array
 * access, allocation with trimming, searches and zero-terminated copies. Strings are plain bytes,
 * and a unit takes two of them with the low byte first, so most expectations are written as hex
 * bytes. Functions that read units reject an odd byte count through one shared failure, which
 * expectUneven matches by message and by stack entry. Several tests compare array identity or
 * contents after a write, because sharing storage without copying is part of the expected
 * behaviour.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <list>
#include <vector>

#include "System/OsPath/Data/ByteString/Short.hpp"
#include "System/OsPath/Data/ByteString/Short/Internal.hpp"
#include "expect_throw.hpp"
#include "word16_fixture.hpp"

namespace foundry::short_internal_test {

namespace si = system_ospath_data_bytestring_short_internal;
using locator_test::bytes;
using locator_test::hex;
using locator_test::units;
using platform::Int;
using platform::ShortByteString;
using platform::Word16;

TEST(AssertEven, OddCountFailsWithItsEntry) {
  locator_test::expectUneven([] { return si::assertEven(bytes({1, 2, 3})); }, 3);
  try {
    (void)si::assertEven(bytes({1}));
  } catch (const platform::ErrorCall& e) {
    // Fatal on mismatch, because the next line indexes entry 0.
    ASSERT_EQ(e.callStack().size(), 1u);
    const platform::SrcLoc& l = e.callStack()[0].second;
    // The whole location is compared, positions included, so the numbers here must match what
    // assertEven records.
    EXPECT_EQ(l, (platform::SrcLoc{"locator", "System.OsPath.Data.ByteString.Short.Internal.Hidden",
                                   "System/OsPath/Data/ByteString/Short/Internal/Hidden", 444, 17,
                                   444, 22}));
  }
  // An even count, zero included, hands back the same array rather than an equal copy.
  for (const ShortByteString& s : {bytes({}), bytes({1, 2, 3, 4})}) {
    EXPECT_TRUE(si::assertEven(s).sameArray(s));
  }
}

TEST(ModuleError, TextsAndEntries) {
  EXPECT_EQ(locator_test::utf8(si::moduleErrorMsg(U"head", U"empty ShortByteString")),
            "System.OsPath.Data.ByteString.Short.head: empty ShortByteString");
  constexpr platform::CallSite caller{U"mine", {"app", "Main", "Main", 1, 1, 1, 5}};
  // With an open stack, each level adds its entry on top of the caller's, giving error,
  // moduleError, mine from newest to oldest.
  platform::CallSiteStack cs = platform::CallSiteStack().push(caller);
  locator_test::expectErrorCall(
      [&] {
        si::errorEmptySBS(cs, U"tail");
        return 0;
      },
      U"System.OsPath.Data.ByteString.Short.tail: empty ShortByteString",
      {"error", "moduleError", "mine"});
  // Freezing the stack stops further entries, so only the caller's own entry is left although the
  // same functions run.
  locator_test::expectErrorCall(
      [&] {
        si::errorEmptySBS(cs.freeze(), U"tail");
        return 0;
      },
      U"System.OsPath.Data.ByteString.Short.tail: empty ShortByteString", {"mine"});
  // The IO variant raises a different exception type, and its text is wrapped in "user error
  // (...)".
  EXPECT_THROW_TEXT(si::moduleErrorIO(U"f", U"m"), platform::IOException,
                    U"user error (System.OsPath.Data.ByteString.Short.f: m)");
}

TEST(PackWord16, ByteTables) {
  EXPECT_EQ(hex(si::packWord16({0x41, 0x3D0})), "41 00 D0 03");
  // The reversed form turns round the order of the units but not the bytes inside each one: 0x3D0
  // is still D0 03.
  EXPECT_EQ(hex(si::packWord16Rev({0x41, 0x3D0})), "D0 03 41 00");
  EXPECT_EQ(si::unpackWord16(bytes({0x41, 0x00, 0xD0, 0x03})), (std::vector<Word16>{0x41, 0x3D0}));
  EXPECT_EQ(si::unpackWord16(si::packWord16Rev({0x41, 0x3D0})), (std::vector<Word16>{0x3D0, 0x41}));
  // A single-pass list is collected before it is counted.
  std::list<Word16> l{1, 2, 3};
  EXPECT_EQ(hex(si::packWord16(l)), "01 00 02 00 03 00");
  EXPECT_EQ(hex(si::packLenWord16(2, std::vector<Word16>{0x41, 0x42})), "41 00 42 00");
  // This count is in bytes, 4 for two units, while packLenWord16 above takes the number of units,
  // 2 for the same list. Mixing the two up ends in the length mismatch error.
  EXPECT_EQ(hex(si::packLenWord16Rev(4, std::vector<Word16>{0x41, 0x42})), "42 00 41 00");
  EXPECT_TRUE(si::packWord16(std::vector<Word16>{}).empty());
}

TEST(PackLenWord16, CountsAreCheckedBeforeAndWhileWriting) {
  // A list longer or shorter than its count stops instead of writing past (or leaving unwritten)
  // the array.
  locator_test::expectErrorCall(
      [] { return si::packLenWord16(1, std::vector<Word16>{1, 2, 3}); },
      U"System.OsPath.Data.ByteString.Short.packLenWord16: list length does not match the count",
      {"error"});
  // Six bytes call for three units and the list has one, so it runs out early. The case above is
  // the opposite, a list that goes on after its single slot is filled.
  locator_test::expectErrorCall(
      [] { return si::packLenWord16Rev(6, std::vector<Word16>{1}); },
      U"System.OsPath.Data.ByteString.Short.packLenWord16Rev: list length does not match the count",
      {"error"});
  // The list is empty, yet the result is bad_alloc and not a length mismatch: an impossible size
  // is refused before the list is looked at.
  EXPECT_THROW(si::packLenWord16(std::numeric_limits<Int>::max(), std::vector<Word16>{}),
               std::bad_alloc);
}

TEST(UnpackWord16, OddCountFailsBeforeReading) {
  locator_test::expectUneven([] { return si::unpackWord16(bytes({0x41, 0x00, 0x05})); }, 3);
}

TEST(IndexWord16Array, ReadsAtAnyByteOffset) {
  // Offsets into the array count bytes, not units. Offset 1 therefore reads the pair 00 05, which
  // gives 0x500.
  si::BA a = si::asBA(bytes({0x41, 0x00, 0x05}));
  EXPECT_EQ(si::indexWord16Array(a, 0), 0x41);
  EXPECT_EQ(si::indexWord16Array(a, 1), 0x500);
  EXPECT_EQ(si::indexWord8Array(a, 2), 5);
  EXPECT_EQ(si::decodeWord16LE(0x3D, 0xD8), 0xD83D);
  EXPECT_EQ(si::encodeWord16LE(0xD83D), (std::pair<platform::Word8, platform::Word8>(0x3D, 0xD8)));
  // A lone surrogate is carried over as a character of the same value, not rejected or replaced.
  EXPECT_EQ(si::word16ToChar(0xDC00), U'\xDC00');
  EXPECT_TRUE(si::isSpace(0x3000));
  EXPECT_FALSE(si::isSpace(0x41));
}

TEST(CompareByteArraysOff, SameAddressIsZeroElseByteWise) {
  si::BA a = si::asBA(bytes({1, 2, 3}));
  si::BA b = si::asBA(bytes({1, 2, 4}));
  // The length 1000 runs far past the three-byte array, so this holds only while the identity
  // check comes before any byte access.
  EXPECT_EQ(si::compareByteArraysOff(a, 1, a, 1, 1000), 0);  // nothing is read
  EXPECT_LT(si::compareByteArraysOff(a, 0, b, 0, 3), 0);
  EXPECT_EQ(si::compareByteArraysOff(a, 0, b, 0, 2), 0);
  EXPECT_GT(si::compareByteArraysOff(b, 2, a, 2, 1), 0);
}

TEST(CreateAndTrim, KeepsOrCopiesByTheUsedLength) {
  struct Row {
    Int used;
    std::size_t size;
  };
  // The callback reports how many bytes it used out of 10. A report of 12 is cut down to 10, and 0
  // gives an empty string.
  for (Row r : {Row{4, 4}, Row{10, 10}, Row{12, 10}, Row{0, 0}}) {
    SCOPED_TRACE(r.used);
    ShortByteString s = si::createAndTrimPrime(10, [&](auto st, const auto& m) {
      // The fill value is wider than a byte and only its low eight bits are stored, so 0x161
      // becomes 0x61.
      si::setByteArray(st, m, 0, 10, 0x161);
      return r.used;
    });
    EXPECT_EQ(s.size(), r.size);
    for (std::size_t i = 0; i < s.size(); ++i) EXPECT_EQ(s[i], 0x61);
  }
  // The callback returns the used length together with a result of its own. Only two of the four
  // bytes are written, and trimming to 2 keeps the unwritten rest out of the string.
  auto [s, x] = si::createAndTrim(4, [](auto st, const auto& m) {
    si::writeWord16Array(st, m, 0, 0x4241);
    return std::pair(Int{2}, 7);
  });
  EXPECT_EQ(hex(s), "41 42");
  EXPECT_EQ(x, 7);
  // Each of the two buffers is trimmed by its own length: the first to one byte, the second kept
  // whole.
  auto [p, q] = si::createAndTrimPrimePrime(4, 4, [](auto st, const auto& a, const auto& b) {
    si::setByteArray(st, a, 0, 4, 1);
    si::setByteArray(st, b, 0, 4, 2);
    return std::pair(Int{1}, Int{4});
  });
  EXPECT_EQ(hex(p), "01");
  EXPECT_EQ(hex(q), "02 02 02 02");
}

TEST(CopyByteArray, CopiesAndMovesOverlappingRanges) {
  ShortByteString s = si::create(6, [](auto st, const auto& m) {
    si::copyByteArray(st, si::asBA(bytes({1, 2, 3})), 0, m, 0, 3);
    si::copyAddrToByteArray(st, "\x07\x08\x09", m, 3, 3);
    // Before this move the array holds 01 02 03 07 08 09. Bytes 0 to 3 go to positions 1 to 4, so
    // the source must be read as it was before the move; a plain front-to-back byte loop would
    // spread 01 over the range.
    si::copyMutableByteArray(st, m, 0, m, 1, 4);  // overlapping, forwards
  });
  EXPECT_EQ(hex(s), "01 01 02 03 07 09");
  ShortByteString t = si::create(3, [](auto st, const auto& m) {
    // Frozen before anything is written, so the value 4 seen below can only come from shared
    // storage. Writes after a freeze show through the frozen view.
    auto frozen = si::unsafeFreezeByteArray(st, m);
    si::copyByteArray(st, si::asBA(bytes({4, 5, 6})), 0, m, 0, 3);
    EXPECT_EQ(si::indexWord8Array(frozen, 0), 4);  // the same array, not a copy
  });
  EXPECT_EQ(hex(t), "04 05 06");
}

TEST(FindIndexOrLength, SearchesUnits) {
  auto never = [](Word16) { return false; };
  auto is42 = [](Word16 u) { return u == 0x42; };
  // With no match the result is the length in units, 3 here, not in bytes.
  EXPECT_EQ(si::findIndexOrLength(never, units({1, 2, 3})), 3);
  EXPECT_EQ(si::findIndexOrLength(is42, units({1, 0x42, 0x42})), 1);
  EXPECT_EQ(si::findFromEndUntil(never, units({1, 2})), 0);
  EXPECT_EQ(si::findFromEndUntil(never, bytes({})), 0);
  // The end search returns the length of the prefix that ends with the last match: the match at
  // index 2 gives 3, and no match gives 0.
  EXPECT_EQ(si::findFromEndUntil(is42, units({1, 0x42, 0x42, 3})), 3);
  locator_test::expectUneven([&] { return si::findIndexOrLength(never, bytes({1, 2, 3})); }, 3);
  // The end search does not check: an odd count reads the pairs counted back from the last byte.
  EXPECT_EQ(si::findFromEndUntil([](Word16 u) { return u == 0x0302; }, bytes({1, 2, 3})), 1);
}

TEST(WideStrings, RoundTripThroughRawMemory) {
  // The copy is one unit longer than the string, for the closing zero, and the caller releases it
  // with std::free.
  Word16* p = si::newCWString(units({0x41, 0xD83D}));
  EXPECT_EQ(p[0], 0x41);
  EXPECT_EQ(p[1], 0xD83D);
  EXPECT_EQ(p[2], 0);
  EXPECT_EQ(hex(si::packCWString(p)), "41 00 3D D8");
  std::free(p);
  Word16* e = si::newCWString(bytes({}));
  EXPECT_EQ(e[0], 0);
  EXPECT_TRUE(si::packCWString(e).empty());
  std::free(e);
  // The length passed along counts units, so six bytes arrive as 3.
  Int n = si::useAsCWStringLen(units({1, 2, 3}), [](si::CWStringLen w) {
    EXPECT_EQ(w.first[2], 3);
    return w.second;
  });
  EXPECT_EQ(n, 3);
  // The terminator is read inside the callback and returned by value, so the pointer is not used
  // after the call.
  Word16 last = si::useAsCWString(units({5, 6}), [](Word16* w) { return w[2]; });
  EXPECT_EQ(last, 0);
  const Word16 raw[] = {0x61, 0x62};
  EXPECT_EQ(hex(si::packCWStringLen({raw, 2})), "61 00 62 00");
  // A negative length gives an empty string and the pointer is not read.
  EXPECT_TRUE(si::packCWStringLen({raw, -1}).empty());
}

TEST(WideStrings, OddCountFailsBeforeCopying) {
  locator_test::expectUneven([] { return si::newCWString(bytes({1, 2, 3})); }, 3);
  // The callback ignores its argument, so the failure has to come from the check made before it is
  // called.
  locator_test::expectUneven(
      [] { return si::useAsCWStringLen(bytes({1}), [](si::CWStringLen) { return 0; }); }, 1);
  locator_test::expectUneven(
      [] { return si::useAsCWString(bytes({1}), [](Word16*) { return 0; }); }, 1);
}

TEST(Uncons2, BytesTable) {
  namespace s = system_ospath_data_bytestring_short;
  // This splits off two single bytes, not one unit. Exactly two bytes leave an empty rest, and one
  // byte gives no result.
  auto r = s::uncons2(bytes({1, 2, 3, 4}));
  ASSERT_TRUE(r);
  EXPECT_EQ(std::get<0>(*r), 1);
  EXPECT_EQ(std::get<1>(*r), 2);
  EXPECT_EQ(hex(std::get<2>(*r)), "03 04");
  auto two = s::uncons2(bytes({1, 2}));
  ASSERT_TRUE(two);
  EXPECT_TRUE(std::get<2>(*two).empty());
  EXPECT_FALSE(s::uncons2(bytes({1})));
}

TEST(ByteArrays, ReflectedNames) {
  EXPECT_EQ(locator_test::utf8(platform::show(platform::typeRep<si::BA>())), "BA");
  // Promoted constructor names carry a leading quote, and the hash belongs to the constructor, not
  // to the type.
  EXPECT_EQ(locator_test::utf8(platform::tyConName(platform::Typeable<si::BA>::dataCon())), "'BA#");
  EXPECT_EQ(locator_test::utf8(platform::tyConName(platform::tyCon<si::MBA>())), "MBA");
  EXPECT_EQ(locator_test::utf8(platform::tyConName(platform::promotedDataCon<si::MBA>())), "'MBA#");
  EXPECT_EQ(locator_test::utf8(platform::tyConModule(platform::tyCon<si::MBA>())),
            "System.OsPath.Data.ByteString.Short.Internal.Hidden");
}

}  // namespace foundry::short_internal_test
