/*
 * Checks building, indexing, cutting and mapping of 16-bit strings, together with the failures
 * these operations raise. Contents are compared as hex text or unpacked units, and sameArray is
 * used where an operation must hand back its argument without copying. Failures are compared by
 * message and by the names on the call-site stack, so rewording a message or adding a call level
 * in the module breaks these tests. The later tests deal with the two awkward inputs, the empty
 * string and one whose byte count is odd, and check whether a passed function runs before a
 * failure.
 */
#include <gtest/gtest.h>

#include <functional>
#include <limits>
#include <string>
#include <vector>

#include "word16_module.hpp"

namespace foundry::word16_test {

using namespace word16_module;

namespace {
// Pushed onto the empty stack to play the code that calls the module, so it is the outermost entry
// in the failures that expect it.
constexpr platform::CallSite kCaller{U"caller", {"app", "Main", "Main", 9, 1, 9, 7}};
const auto kAlways = [](Word16) { return true; };
const auto kNever = [](Word16) { return false; };
const auto kSlash = [](Word16 u) { return u == 0x2F; };
}  // namespace

TEST(Word16Build, SingletonConsSnocReplicate) {
  // Units are stored low byte first, so 0x0102 becomes 02 01.
  EXPECT_EQ(hex(w::singleton(0x0102)), "02 01");
  EXPECT_EQ(hex(w::cons(0x41, units({0x42}))), "41 00 42 00");
  EXPECT_EQ(hex(w::snoc(units({0x42}), 0x41)), "42 00 41 00");
  EXPECT_EQ(hex(w::replicate(3, 0x41)), "41 00 41 00 41 00");
  EXPECT_TRUE(w::replicate(0, 0x41).empty());
  // A negative count gives the empty string, just as zero does, and is not a failure.
  EXPECT_TRUE(w::replicate(-4, 0x41).empty());
  // The byte size of a huge count overflows: refused before anything is allocated.
  EXPECT_THROW((void)w::replicate(std::numeric_limits<Int>::max() / 2 + 1, 1), std::bad_alloc);
}

TEST(Word16Build, Unfoldr) {
  // Makes a generator that gives k and the next seed k + 1 until k reaches end, so upTo(3) from 0
  // gives 0, 1, 2.
  auto upTo = [](Int end) {
    return [end](Int k) -> std::optional<std::pair<Word16, Int>> {
      if (k >= end) return std::nullopt;
      return std::pair(static_cast<Word16>(k), k + 1);
    };
  };
  EXPECT_EQ(w::unpack(w::unfoldr(upTo(3), Int{0})), (std::vector<Word16>{0, 1, 2}));
  int calls = 0;
  // This generator never ends by itself, so only the bound can stop unfoldrN.
  auto counted = [&](Int k) -> std::optional<std::pair<Word16, Int>> {
    ++calls;
    return std::pair(static_cast<Word16>(k), k + 1);
  };
  // With a bound of zero or less nothing is generated, and the untouched seed 7 is returned as the
  // point to go on from.
  for (Int bound : {Int{-1}, Int{0}}) {
    auto [s, next] = w::unfoldrN(bound, counted, Int{7});
    EXPECT_TRUE(s.empty());
    EXPECT_EQ(next, std::optional<Int>(7));
  }
  EXPECT_EQ(calls, 0);
  // Reaching the bound stops at once: there is no fourth call to find out whether more would come,
  // and the seed 3 is handed back.
  auto [three, seed] = w::unfoldrN(3, counted, Int{0});
  EXPECT_EQ(calls, 3);
  EXPECT_EQ(w::unpack(three), (std::vector<Word16>{0, 1, 2}));
  EXPECT_EQ(seed, std::optional<Int>(3));
  // The generator ends at 2, before the bound of 5. The string holds just the two units produced,
  // and the missing seed tells that the generator ended by itself.
  auto [two, none] = w::unfoldrN(5, upTo(2), Int{0});
  EXPECT_EQ(hex(two), "00 00 01 00");
  EXPECT_FALSE(none);
  // The generator would give a single unit, but the bound alone decides the size asked for, so the
  // call is refused.
  EXPECT_THROW((void)w::unfoldrN(std::numeric_limits<Int>::max(), upTo(1), Int{0}), std::bad_alloc);
}

TEST(Word16Units, HeadLastTailInitNameTheirFailures) {
  ShortByteString s = units({1, 2, 3});
  EXPECT_EQ(w::head(kNoStack, s), 1);
  EXPECT_EQ(w::last(kNoStack, s), 3);
  EXPECT_EQ(w::unpack(w::tail(kNoStack, s)), (std::vector<Word16>{2, 3}));
  EXPECT_EQ(w::unpack(w::init(kNoStack, s)), (std::vector<Word16>{1, 2}));
  platform::CallSiteStack cs = kNoStack.push(kCaller);
  const std::u32string lastMsg = U"System.OsPath.Data.ByteString.Short.last: empty ShortByteString";
  const std::u32string tailMsg = U"System.OsPath.Data.ByteString.Short.tail: empty ShortByteString";
  // Entries run from the innermost call outwards, so the module's own three come before the
  // caller.
  const std::vector<std::string> entries{"error", "moduleError", "errorEmptySBS", "caller"};
  // head names "last" and init names "tail": kept, callers match on these texts.
  locator_test::expectErrorCall([&] { return w::head(cs, bytes({})); }, lastMsg, entries);
  locator_test::expectErrorCall([&] { return w::last(cs, bytes({})); }, lastMsg, entries);
  locator_test::expectErrorCall([&] { return w::tail(cs, bytes({})); }, tailMsg, entries);
  locator_test::expectErrorCall([&] { return w::init(cs, bytes({})); }, tailMsg, entries);
  // A frozen stack takes no further entries: the module's own are left out and only the caller
  // remains, while the message stays the same.
  locator_test::expectErrorCall([&] { return w::init(cs.freeze(), bytes({})); }, tailMsg,
                                {"caller"});
}

TEST(Word16Units, EntryLocations) {
  try {
    (void)w::head(kNoStack, bytes({}));
    FAIL();
  } catch (const platform::ErrorCall& e) {
    // The stack passed in is empty, so the three entries are the module's own and index 2 is the
    // outermost of them. Its recorded position is compared in full, down to the columns.
    ASSERT_EQ(e.callStack().size(), 3u);
    EXPECT_EQ(
        e.callStack()[2].second,
        (platform::SrcLoc{"locator", "System.OsPath.Data.ByteString.Short.Word16.Hidden",
                          "System/OsPath/Data/ByteString/Short/Word16/Hidden", 278, 11, 278, 24}));
  }
}

TEST(Word16Units, UnconsUnsnocIndex) {
  auto u = w::uncons(units({1, 2}));
  ASSERT_TRUE(u);
  EXPECT_EQ(u->first, 1);
  EXPECT_EQ(hex(u->second), "02 00");
  EXPECT_FALSE(w::uncons(bytes({})));
  // One unit is too few for uncons2, which then gives nothing instead of a partial result.
  EXPECT_FALSE(w::uncons2(units({1})));
  auto u2 = w::uncons2(units({1, 2}));
  ASSERT_TRUE(u2);
  EXPECT_EQ(std::get<0>(*u2), 1);
  EXPECT_EQ(std::get<1>(*u2), 2);
  // Two units are the fewest it accepts, and they leave an empty rest.
  EXPECT_TRUE(std::get<2>(*u2).empty());
  auto sn = w::unsnoc(units({9}));
  ASSERT_TRUE(sn);
  EXPECT_TRUE(sn->first.empty());
  EXPECT_EQ(sn->second, 9);
  EXPECT_EQ(w::index(kNoStack, units({1, 2, 3}), 2), 3);
  // Three units have the indices 0 to 2, so 3 is the first one past the end.
  EXPECT_EQ(w::indexMaybe(units({1, 2, 3}), 3), std::nullopt);
  EXPECT_EQ(w::atMaybe(units({1, 2, 3}), 0), std::optional<Word16>(1));
  EXPECT_EQ(w::indexMaybe(bytes({1, 2, 3}), -1), std::nullopt);  // the string is not looked at
  // Both neighbours of the valid indices are tried, one past the end and one before the start.
  for (Int i : {Int{3}, Int{-1}}) {
    // The digits and the minus sign are ASCII, so widening each char to char32_t gives the right
    // text.
    std::string d = std::to_string(i);
    locator_test::expectErrorCall(
        [&] { return w::index(kNoStack.push(kCaller), units({1, 2, 3}), i); },
        U"System.OsPath.Data.ByteString.Short.index: error in array index: " +
            std::u32string(d.begin(), d.end()) + U" not in range [0..3]",
        {"error", "moduleError", "indexError", "caller"});
  }
}

// Counts are clamped to the string: -5 acts as 0 and the largest Int acts as 3. In each row take
// and drop together give the whole string, and so do dropEnd and takeEnd.
TEST(Word16Cuts, ByCount) {
  ShortByteString s = units({1, 2, 3});
  // Doubling this count to get a byte count would overflow, so it has to be limited by the length
  // first.
  const Int huge = std::numeric_limits<Int>::max();
  struct Row {
    Int n;
    std::string take, takeEnd, drop, dropEnd;
  };
  for (const Row& r : {Row{-5, "", "", "01 00 02 00 03 00", "01 00 02 00 03 00"},
                       Row{0, "", "", "01 00 02 00 03 00", "01 00 02 00 03 00"},
                       Row{1, "01 00", "03 00", "02 00 03 00", "01 00 02 00"},
                       Row{3, "01 00 02 00 03 00", "01 00 02 00 03 00", "", ""},
                       Row{huge, "01 00 02 00 03 00", "01 00 02 00 03 00", "", ""}}) {
    SCOPED_TRACE(r.n);
    EXPECT_EQ(hex(w::take(r.n, s)), r.take);
    EXPECT_EQ(hex(w::takeEnd(r.n, s)), r.takeEnd);
    EXPECT_EQ(hex(w::drop(r.n, s)), r.drop);
    EXPECT_EQ(hex(w::dropEnd(r.n, s)), r.dropEnd);
    // splitAt must cut where take and drop do, so it is held to the same two columns.
    auto [a, b] = w::splitAt(r.n, s);
    EXPECT_EQ(hex(a), r.take);
    EXPECT_EQ(hex(b), r.drop);
  }
  // A whole result is the argument itself, not a copy.
  EXPECT_TRUE(w::take(huge, s).sameArray(s));
  EXPECT_TRUE(w::drop(-1, s).sameArray(s));
}

TEST(Word16Cuts, ByPredicate) {
  ShortByteString s = units({0x2F, 0x61, 0x2F, 0x62});
  EXPECT_EQ(hex(w::takeWhile(kSlash, s)), "2F 00");
  EXPECT_EQ(hex(w::dropWhile(kSlash, s)), "61 00 2F 00 62 00");
  EXPECT_TRUE(w::dropWhile(kAlways, s).empty());
  // The scan starts at the last unit, 0x62, which is no slash, so it ends with nothing taken.
  EXPECT_TRUE(w::takeWhileEnd(kSlash, s).empty());
  EXPECT_TRUE(w::takeWhileEnd(kAlways, s).sameArray(s));
  EXPECT_TRUE(w::dropWhileEnd(kAlways, s).empty());
  EXPECT_EQ(hex(w::dropWhileEnd([](Word16 u) { return u == 0x62; }, s)), "2F 00 61 00 2F 00");
  // The cut falls before the first unit that satisfies the predicate, and that unit starts the
  // second part.
  auto [b1, b2] = w::break_(kSlash, units({0x61, 0x2F, 0x62}));
  EXPECT_EQ(hex(b1), "61 00");
  EXPECT_EQ(hex(b2), "2F 00 62 00");
  auto [n1, n2] = w::break_(kNever, s);
  EXPECT_TRUE(n1.sameArray(s));
  EXPECT_TRUE(n2.empty());
  auto [s1, s2] = w::span(kSlash, s);
  EXPECT_EQ(hex(s1), "2F 00");
  EXPECT_EQ(hex(s2), "61 00 2F 00 62 00");
  // breakEnd searches from the end and leaves the unit it finds at the end of the first part: the
  // cut follows the slash at 2, not the one at 0.
  auto [e1, e2] = w::breakEnd(kSlash, s);
  EXPECT_EQ(hex(e1), "2F 00 61 00 2F 00");
  EXPECT_EQ(hex(e2), "62 00");
  // Without a match everything lands in the second part, whereas break_ puts it all in the first.
  auto [z1, z2] = w::breakEnd(kNever, s);
  EXPECT_TRUE(z1.empty());
  EXPECT_TRUE(z2.sameArray(s));
  auto [a1, a2] = w::spanEnd(kAlways, s);
  EXPECT_TRUE(a1.empty());
  EXPECT_TRUE(a2.sameArray(s));
  // spanEnd splits off the longest run at the end whose units all satisfy the predicate, so
  // negating kSlash gives the same cut as breakEnd with kSlash.
  auto [p1, p2] = w::spanEnd([](Word16 u) { return u != 0x2F; }, s);
  EXPECT_EQ(hex(p1), "2F 00 61 00 2F 00");
  EXPECT_EQ(hex(p2), "62 00");
}

TEST(Word16Cuts, ScansTestEachUnitOnceAndStop) {
  std::vector<Word16> seen;
  // The answer turns false at 3, so a scan must record 3 as its last unit and never reach 5.
  auto rec = [&](Word16 u) {
    seen.push_back(u);
    return u != 3;
  };
  (void)w::takeWhile(rec, units({1, 3, 5}));
  EXPECT_EQ(seen, (std::vector<Word16>{1, 3}));
  // Both scans write to the same record. The next string is reversed, so a scan from the end meets
  // 1 and then 3 as well.
  seen.clear();
  (void)w::dropWhileEnd(rec, units({5, 3, 1}));
  EXPECT_EQ(seen, (std::vector<Word16>{1, 3}));
}

TEST(Word16Map, MapAndReverse) {
  // 0x00FF + 1 carries into the high byte and gives 0x0100, stored as 00 01; mapping byte by byte
  // would lose the carry.
  EXPECT_EQ(hex(w::map([](Word16 u) { return static_cast<Word16>(u + 1); }, units({0x00FF, 1}))),
            "00 01 02 00");
  // Units change places but keep their own byte order. Reversing the raw bytes 02 01 04 03 would
  // give 03 04 01 02 instead.
  EXPECT_EQ(hex(w::reverse(units({0x0102, 0x0304}))), "04 03 02 01");
  EXPECT_TRUE(w::reverse(bytes({})).empty());
}

TEST(Word16EmptyString, GivesEmptyResultsWithoutCallingFunctions) {
  ShortByteString e;
  // Throws when applied, so even one call for a unit that does not exist fails the test.
  auto boom = [](Word16) -> bool { throw std::logic_error("applied"); };
  EXPECT_EQ(w::numWord16(e), 0);
  EXPECT_FALSE(w::uncons(e));
  EXPECT_FALSE(w::unsnoc(e));
  EXPECT_FALSE(w::indexMaybe(e, 0));
  EXPECT_TRUE(w::takeWhile(boom, e).empty());
  EXPECT_TRUE(w::takeWhileEnd(boom, e).empty());
  EXPECT_TRUE(w::break_(boom, e).second.empty());
  EXPECT_TRUE(w::map([](Word16) -> Word16 { throw std::logic_error("applied"); }, e).empty());
  EXPECT_TRUE(w::filter(boom, e).empty());
  // With no unit to decide, any is false and all is true.
  EXPECT_FALSE(w::any(boom, e));
  EXPECT_TRUE(w::all(boom, e));
}

// Every operation on a 3-byte string: whether it raises the uneven-bytes failure (and, for the
// scans, whether its function ran first).
TEST(Word16OddCount, WhichOperationsFailAndWhen) {
  // One whole unit, 0x41, followed by half of another, so an operation that ignored the stray byte
  // would seem to work.
  const ShortByteString odd = bytes({0x41, 0x00, 0x42});
  // Shared by the functions below, so a row can tell whether its function ran before the failure.
  int applied = 0;
  auto p = [&](Word16) {
    ++applied;
    return true;
  };
  auto f = [&](Word16 u) {
    ++applied;
    return u;
  };
  struct Row {
    const char* name;
    std::function<void()> run;
    bool fails;
    bool appliedFirst;
  };
  // Calls that need no unit count do not fail: a negative index is refused first, a pattern
  // without a match leaves nothing to cut, and singleton and replicate take no string. An empty
  // pattern fails in breakSubstring but not in isInfixOf. takeWhileEnd is the one row whose
  // function runs before the failure.
  const std::vector<Row> rows = {
      {"unpack", [&] { (void)w::unpack(odd); }, true, false},
      {"cons", [&] { (void)w::cons(1, odd); }, true, false},
      {"snoc", [&] { (void)w::snoc(odd, 1); }, true, false},
      {"numWord16", [&] { (void)w::numWord16(odd); }, true, false},
      {"head", [&] { (void)w::head(kNoStack, odd); }, true, false},
      {"last", [&] { (void)w::last(kNoStack, odd); }, true, false},
      {"tail", [&] { (void)w::tail(kNoStack, odd); }, true, false},
      {"init", [&] { (void)w::init(kNoStack, odd); }, true, false},
      {"uncons", [&] { (void)w::uncons(odd); }, true, false},
      {"uncons2", [&] { (void)w::uncons2(odd); }, true, false},
      {"unsnoc", [&] { (void)w::unsnoc(odd); }, true, false},
      {"index", [&] { (void)w::index(kNoStack, odd, 0); }, true, false},
      {"indexMaybe 0", [&] { (void)w::indexMaybe(odd, 0); }, true, false},
      {"indexMaybe -1", [&] { (void)w::indexMaybe(odd, -1); }, false, false},
      {"take", [&] { (void)w::take(1, odd); }, true, false},
      {"takeEnd", [&] { (void)w::takeEnd(1, odd); }, true, false},
      {"drop 0", [&] { (void)w::drop(0, odd); }, true, false},
      {"dropEnd", [&] { (void)w::dropEnd(1, odd); }, true, false},
      {"splitAt 0", [&] { (void)w::splitAt(0, odd); }, true, false},
      {"takeWhile", [&] { (void)w::takeWhile(p, odd); }, true, false},
      {"dropWhile", [&] { (void)w::dropWhile(p, odd); }, true, false},
      {"takeWhileEnd", [&] { (void)w::takeWhileEnd(p, odd); }, true, true},
      {"dropWhileEnd", [&] { (void)w::dropWhileEnd(p, odd); }, true, false},
      {"break", [&] { (void)w::break_(p, odd); }, true, false},
      {"span", [&] { (void)w::span(p, odd); }, true, false},
      {"breakEnd", [&] { (void)w::breakEnd(p, odd); }, true, false},
      {"spanEnd", [&] { (void)w::spanEnd(p, odd); }, true, false},
      {"map", [&] { (void)w::map(f, odd); }, true, false},
      {"reverse", [&] { (void)w::reverse(odd); }, true, false},
      {"filter", [&] { (void)w::filter(p, odd); }, true, false},
      {"partition", [&] { (void)w::partition(p, odd); }, true, false},
      {"splitWith", [&] { (void)w::splitWith(p, odd); }, true, false},
      {"split", [&] { (void)w::split(0x41, odd); }, true, false},
      {"elem", [&] { (void)w::elem(0x41, odd); }, true, false},
      {"elemIndex", [&] { (void)w::elemIndex(0x41, odd); }, true, false},
      {"elemIndices", [&] { (void)w::elemIndices(0x41, odd); }, true, false},
      {"count", [&] { (void)w::count(0x41, odd); }, true, false},
      {"findIndex", [&] { (void)w::findIndex(p, odd); }, true, false},
      {"findIndices", [&] { (void)w::findIndices(p, odd); }, true, false},
      {"find", [&] { (void)w::find(p, odd); }, true, false},
      {"all", [&] { (void)w::all(p, odd); }, true, false},
      {"any", [&] { (void)w::any(p, odd); }, true, false},
      {"foldl",
       [&] {
         (void)w::foldl(
             [&](Int a, Word16) {
               // The folds need functions of two arguments, so p and f do not fit; these raise the
               // same counter.
               ++applied;
               return a;
             },
             Int{0}, odd);
       },
       true, false},
      {"foldr",
       [&] {
         (void)w::foldr(
             [&](Word16, Int a) {
               ++applied;
               return a;
             },
             Int{0}, odd);
       },
       true, false},
      {"foldr1'",
       [&] {
         (void)w::foldr1Prime(
             kNoStack,
             [&](Word16 a, Word16) {
               ++applied;
               return a;
             },
             odd);
       },
       true, false},
      {"breakSubstring, no match", [&] { (void)w::breakSubstring(units({0x7777}), odd); }, false,
       false},
      {"breakSubstring, match", [&] { (void)w::breakSubstring(units({0x41}), odd); }, true, false},
      {"breakSubstring, empty pattern", [&] { (void)w::breakSubstring(bytes({}), odd); }, true,
       false},
      {"isInfixOf, no match", [&] { (void)w::isInfixOf(units({0x7777}), odd); }, false, false},
      {"isInfixOf, match", [&] { (void)w::isInfixOf(units({0x41}), odd); }, true, false},
      {"isInfixOf, empty pattern", [&] { (void)w::isInfixOf(bytes({}), odd); }, false, false},
      {"singleton", [&] { (void)w::singleton(1); }, false, false},
      {"replicate", [&] { (void)w::replicate(2, 1); }, false, false},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(r.name);
    // Without this reset the call counted in the takeWhileEnd row would make the rows after it
    // fail.
    applied = 0;
    if (r.fails) {
      // The last argument is the byte count of the string, 3 for odd.
      locator_test::expectUneven(
          [&] {
            r.run();
            return 0;
          },
          3);
    } else {
      EXPECT_NO_THROW(r.run());
    }
    EXPECT_EQ(applied > 0, r.appliedFirst);
  }
}

TEST(Word16OddCount, FoldlPrimeEvaluatesItsStartFirst) {
  // The initial value is evaluated before the count is checked.
  platform::Lazy<Int> z([]() -> Int { throw std::runtime_error("start"); });
  // A single byte is uneven as well, so two failures compete and the one from the start must win.
  // The function passes its Lazy on unforced, so the force has to come from foldlPrime itself.
  EXPECT_THROW((void)w::foldlPrime([](platform::Lazy<Int> a, Word16) { return a; }, z, bytes({1})),
               std::runtime_error);
  // With a start that can be evaluated, the same one-byte string gets as far as the count check.
  platform::Lazy<Int> ok([] { return Int{1}; });
  locator_test::expectUneven(
      [&] {
        return w::foldlPrime([](platform::Lazy<Int> a, Word16) { return a; }, ok, bytes({1}));
      },
      1);
}

}  // namespace foundry::word16_test
