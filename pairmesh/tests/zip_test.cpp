// Zippy: combining and applying position by position (lists, optional values, functions),
// the neutral and pure values from repeat, display and reading.
#include <gtest/gtest.h>

#include <functional>
#include <optional>
#include <vector>

#include <platform/control/function.hpp>
#include <platform/core/apply.hpp>
#include <platform/core/read.hpp>
#include <platform/core/wrappers.hpp>

#include "Data/Zip.hpp"

namespace foundry::zip_test {

using data_zip::Zippy;
using data_zip::ZippyK;
using platform::ListK;
using platform::MaybeK;
using S = platform::Sum<int>;
using LS = Zippy<ListK, S>;

// The parentheses around the braced values in these checks are needed: the preprocessor does not
// treat braces as grouping, so a comma inside them would split the macro's arguments.
TEST(Zippy, SemigroupZipsPositionByPosition) {
  LS a{{{1}, {2}, {3}}};
  LS b{{{10}, {20}}};
  // The result is as long as the shorter operand: 1+10 and 2+20 are kept, and the 3 has no partner
  // and is dropped.
  EXPECT_EQ(platform::append(a, b), (LS{{{11}, {22}}}));
  EXPECT_EQ(platform::sconcat(std::vector<LS>{a}), a);
  EXPECT_EQ(platform::sconcat(std::vector<LS>{a, b}), platform::append(a, b));
  // Repetition combines each position with itself and leaves the length alone: 2 becomes 2+2+2 =
  // 6.
  EXPECT_EQ(platform::stimes(3, a), (LS{{{3}, {6}, {9}}}));
  using LStr = Zippy<ListK, platform::String>;
  EXPECT_EQ(platform::append(LStr{{U"a", U"b"}}, LStr{{U"x"}}), (LStr{{U"ax"}}));  // the left element first
}

// A Zippy of a list holds a held list, so its neutral and pure values are endless lists.
TEST(Zippy, ListsRepeatEndlessly) {
  static_assert(platform::IsMonoid<LS> && platform::IsApplicative<ZippyK<ListK>>);
  LS a{{{1}, {2}, {3}}};
  // The neutral value has to be endless: a finite one would cut a longer operand down to its own
  // length, and the two identity checks below would fail.
  EXPECT_TRUE(platform::mempty<LS>().getZippy.endless());
  EXPECT_EQ(platform::mempty<LS>().getZippy[12345], S{0});
  EXPECT_EQ(platform::mappend(a, platform::mempty<LS>()), a);
  EXPECT_EQ(platform::mappend(platform::mempty<LS>(), a), a);
  EXPECT_EQ(platform::mconcat(std::vector<LS>{a, LS{{{10}, {20}}}}), (LS{{{11}, {22}}}));
  // With nothing to combine, the fold gives the neutral value itself, recognised here by its
  // endlessness.
  EXPECT_TRUE(platform::mconcat(std::vector<LS>{}).getZippy.endless());
  using LI = Zippy<ListK, int>;
  LI xs{{1, 2, 3}};
  // The function is repeated at every position, so the length of the result comes from `xs` alone.
  auto inc = platform::pure<ZippyK<ListK>>(std::function<int(int)>([](int x) { return x + 1; }));
  EXPECT_EQ(platform::ap(inc, xs), (LI{{2, 3, 4}}));
  EXPECT_EQ(platform::liftA2([](int x, int y) { return x * y; }, platform::pure<ZippyK<ListK>>(2), xs), (LI{{2, 4, 6}}));
  // Two endless lists combine into an endless one, read as far as asked.
  auto both = platform::liftA2([](int x, int y) { return x + y; }, platform::pure<ZippyK<ListK>>(2),
                               platform::fmap([](int x) { return x * 10; }, platform::pure<ZippyK<ListK>>(4)));
  // Each position is 2 + 4 * 10 = 42; `take` bounds how much of the endless list is read.
  EXPECT_EQ(both.getZippy.take(3), (std::vector<int>{42, 42, 42}));
  try {
    (void)platform::show(platform::pure<ZippyK<ListK>>(1));
    // Reached only if `show` returns; displaying an endless list must throw.
    FAIL() << "no exception";
  } catch (const platform::ErrorCall& e) {
    EXPECT_EQ(e.message(), U"show: endless list");
  }
}

TEST(Zippy, MonoidFromRepeat) {
  using MS = Zippy<MaybeK, S>;
  // The neutral value is a present zero, not an absent value, because an absent operand makes the
  // whole result absent, as the last optional check shows.
  EXPECT_EQ(platform::mempty<MS>(), (MS{S{0}}));
  MS x{S{4}};
  EXPECT_EQ(platform::mappend(x, platform::mempty<MS>()), x);
  EXPECT_EQ(platform::mconcat(std::vector<MS>{}), platform::mempty<MS>());
  EXPECT_EQ(platform::mconcat(std::vector<MS>{x, MS{S{5}}}), (MS{S{9}}));
  EXPECT_EQ(platform::mappend(x, MS{std::nullopt}), (MS{std::nullopt}));
  // Functions: mempty is the function giving mempty everywhere.
  using FS = Zippy<platform::FunctionK<int>, S>;
  FS f{[](int i) { return S{i}; }};
  // Both functions receive the same argument, so the result is 7 + 0.
  EXPECT_EQ(platform::mappend(f, platform::mempty<FS>()).getZippy(7), S{7});
}

TEST(Zippy, ApplyAndApplicative) {
  using LF = Zippy<ListK, std::function<int(int)>>;
  using LI = Zippy<ListK, int>;
  LF fs{{[](int x) { return x + 1; }, [](int x) { return x * 10; }}};
  LI xs{{1, 2, 3}};
  // Functions and arguments pair up by position, not in every combination: 1+1 and 2*10, with the
  // 3 left over.
  EXPECT_EQ(platform::apF(fs, xs), (LI{{2, 20}}));
  // Subtraction shows the argument order: 1 - 2 = -1, where swapped operands would give 1.
  EXPECT_EQ(platform::liftF2([](int a, int b) { return a - b; }, LI{{1}}, LI{{2, 3}}), (LI{{-1}}));
  // The discarded side still limits the length: the three elements of `xs` leave both characters
  // in place, while below a single character cuts `xs` to its first element.
  EXPECT_EQ(platform::thenF(xs, Zippy<ListK, char>{{'x', 'y'}}), (Zippy<ListK, char>{{'x', 'y'}}));
  EXPECT_EQ(platform::thenLeftF(xs, Zippy<ListK, char>{{'x'}}), (LI{{1}}));
  EXPECT_EQ(platform::fmap([](int x) { return x * 2; }, xs), (LI{{2, 4, 6}}));
  EXPECT_EQ(platform::replace(0, xs), (LI{{0, 0, 0}}));
  using MI = Zippy<MaybeK, int>;
  EXPECT_EQ(platform::pure<ZippyK<MaybeK>>(5), (MI{5}));
  EXPECT_EQ(platform::liftA2([](int a, int b) { return a * b; }, MI{6}, MI{7}), (MI{42}));
  EXPECT_EQ(platform::then(MI{1}, Zippy<MaybeK, char>{'c'}), (Zippy<MaybeK, char>{'c'}));
  // The 1 is the value to keep, yet the absent second operand still makes the result absent.
  EXPECT_EQ(platform::thenLeft(MI{1}, Zippy<MaybeK, char>{std::nullopt}), (MI{std::nullopt}));
  using FI = Zippy<platform::FunctionK<int>, int>;
  auto p = platform::pure<ZippyK<platform::FunctionK<int>>>(9);
  EXPECT_EQ(p.getZippy(-1), 9);
  auto sum = platform::liftA2([](int a, int b) { return a + b; }, p, FI{[](int i) { return i; }});
  // The constant function gives 9 and the other gives its argument 3, hence 12.
  EXPECT_EQ(sum.getZippy(3), 12);
}

TEST(Zippy, ComparesAsTheWrappedValue) {
  using LI = Zippy<ListK, int>;
  // The first elements tie, so the second ones decide: 2 < 3.
  EXPECT_LT((LI{{1, 2}}), (LI{{1, 3}}));
  EXPECT_EQ((LI{{1}}), (LI{{1}}));
  EXPECT_EQ(std::max(LI{{1}}, LI{{2}}), LI{{2}});
}

TEST(Zippy, DisplayAndReading) {
  using LI = Zippy<ListK, platform::Int>;
  LI one{{1}};
  EXPECT_EQ(platform::show(one), U"Zippy {getZippy = [1]}");
  platform::String at11;
  // At precedence 11, that of a constructor's argument, the record form gains parentheses; the
  // plain `show` above has none.
  platform::showsPrec(11, one, at11);
  EXPECT_EQ(at11, U"(Zippy {getZippy = [1]})");
  EXPECT_EQ(platform::read<LI>(U"Zippy {getZippy = [1]}"), one);
  // Blanks around tokens and a redundant outer pair of parentheses are accepted.
  EXPECT_EQ(platform::read<LI>(U" ( Zippy { getZippy = [1,2] } ) "), (LI{{1, 2}}));
  EXPECT_EQ(platform::read<std::optional<LI>>(U"Just (Zippy {getZippy = []})"), std::optional<LI>(LI{}));
  // The record form reads at precedence 11, so it stands as an argument without parentheses.
  EXPECT_EQ(platform::readMaybe<std::optional<LI>>(U"Just Zippy {getZippy = []}"), std::optional(std::optional<LI>(LI{})));
  // The closing brace is missing, so `readMaybe` gives an empty optional.
  EXPECT_FALSE(platform::readMaybe<LI>(U"Zippy {getZippy = [1]").has_value());
  EXPECT_EQ(platform::show(std::vector<LI>{one}), U"[Zippy {getZippy = [1]}]");
}

}  // namespace foundry::zip_test
