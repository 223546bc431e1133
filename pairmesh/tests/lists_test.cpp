// Lists, ZipList and NonEmpty: the alignment, zip, repetition and unzip of on-demand lists (what
// each examines and in which order, endless arguments), the padding zips (the mended left
// padding), salign, the defaults of a record that gives one operation of each pair, and oops.
#include <gtest/gtest.h>

#include <optional>
#include <ranges>
#include <string>
#include <utility>
#include <vector>

#include <platform/core/functors.hpp>
#include <platform/core/nonempty.hpp>
#include <platform/core/wrappers.hpp>

#include "Data/Align.hpp"
#include "Data/Pairmesh/Internal.hpp"
#include "counting.hpp"
#include "traced.hpp"

namespace foundry {
namespace lists_test {

using namespace data_pairmesh_internal;
using platform::Int;
using platform::ListK;
using platform::These;
using TI = These<int, char>;
using Log = std::vector<std::string>;

template <class V>
auto all(V&& v) {
  return platform::collect<std::vector<std::ranges::range_value_t<V>>>(std::forward<V>(v));
}
template <class V>
auto prefix(V&& v, std::size_t n) {
  return platform::collect<std::vector<std::ranges::range_value_t<V>>>(std::forward<V>(v) | std::views::take(n));
}

TEST(ListAlign, KeepsTheLongerSide) {
  std::vector<int> xs{1, 2, 3};
  std::vector<char> a{'a'};
  EXPECT_EQ(all(align(xs, a)), (std::vector<TI>{TI(1, 'a'), TI::This(2), TI::This(3)}));
  EXPECT_EQ(all(align(std::vector<int>{}, std::vector<char>{'a', 'b'})), (std::vector<TI>{TI::That('a'), TI::That('b')}));
  EXPECT_TRUE(all(align(std::vector<int>{}, std::vector<char>{})).empty());
  auto coded = all(alignWith([](const TI& t) { return t.isThese() ? 2 : t.isThis() ? 0 : 1; }, xs, a));
  EXPECT_EQ(coded, (std::vector<int>{2, 0, 0}));
  // An endless left list: These 0 'a', then This 0 without end.
  auto endless = prefix(align(repeat<ListK>(0), a), 4);
  EXPECT_EQ(endless, (std::vector<TI>{TI(0, 'a'), TI::This(0), TI::This(0), TI::This(0)}));
}

TEST(ListAlign, ExaminesTheRightListFirst) {
  auto log = traced::newLog();
  auto v = align(traced::Traced<int>({1, 2}, "L", log), traced::Traced<char>({'x'}, "R", log));
  auto it = v.begin();
  EXPECT_TRUE(log->empty());  // nothing examined until the first element is looked at
  EXPECT_EQ(*it, TI(1, 'x'));
  EXPECT_EQ(*log, (Log{"R0", "L0"}));
  ++it;
  EXPECT_EQ(*it, TI::This(2));
  ++it;
  EXPECT_TRUE(it == v.end());
  // The right list's end is seen once; after it only the left list is examined.
  EXPECT_EQ(*log, (Log{"R0", "L0", "R1", "L1", "L2"}));
}

TEST(ListZip, StopsAtTheShorterAndExaminesTheLeftFirst) {
  std::vector<int> xs{1, 2};
  EXPECT_EQ(all(zip(xs, repeat<ListK>(0))), (std::vector<std::pair<int, int>>{{1, 0}, {2, 0}}));
  auto log = traced::newLog();
  auto z = all(zip(traced::Traced<int>({1}, "L", log), traced::Traced<char>({'x', 'y'}, "R", log)));
  EXPECT_EQ(z.size(), 1u);
  EXPECT_EQ(*log, (Log{"L0", "R0", "L1"}));  // the ended left list ends the zip: R1 never examined
  // An endless right list is read only as far as the left list goes.
  platform::testing::CountingInput<int> ones(std::vector<int>{1}, true);
  auto sums = all(zipWith([](int x, int y) { return x + y; }, xs, ones));
  EXPECT_EQ(sums, (std::vector<int>{2, 3}));
  EXPECT_EQ(ones.handedOut(), 2u);
}

TEST(ListRepeat, IsEndlessAndZipsToTheOtherShape) {
  EXPECT_EQ(prefix(repeat<ListK>(5), 3), (std::vector<int>{5, 5, 5}));
  std::vector<int> xs{4, 5, 6};
  EXPECT_EQ(all(zipWith([](int x, int) { return x; }, xs, repeat<ListK>(0))), xs);
  EXPECT_EQ(all(zipWith([](int, int y) { return y; }, repeat<ListK>(0), xs)), xs);
}

TEST(ListUnzip, OneWalkServesBothResults) {
  std::vector<std::pair<int, char>> ps{{1, 'a'}, {2, 'b'}, {3, 'c'}};
  auto [l, r] = unzip(ps);
  EXPECT_EQ(all(std::move(r)), (std::vector<char>{'a', 'b', 'c'}));
  EXPECT_EQ(all(std::move(l)), (std::vector<int>{1, 2, 3}));
  // f once per element, both results reading its value; an endless argument read as far as
  // either result goes.
  int calls = 0;
  platform::testing::CountingInput<int> xs(std::vector<int>{1, 2, 3}, true);
  auto [evens, odds] = unzipWith(
      [&calls](int x) {
        ++calls;
        return std::pair(2 * x, 2 * x + 1);
      },
      xs);
  EXPECT_EQ(prefix(std::move(evens), 4), (std::vector<int>{2, 4, 6, 2}));
  EXPECT_EQ(prefix(std::move(odds), 3), (std::vector<int>{3, 5, 7}));
  EXPECT_EQ(calls, 4);
  EXPECT_EQ(xs.handedOut(), 4u);
}

TEST(PadZip, KeepsEveryPositionOfEither) {
  using Pad = std::pair<std::optional<int>, std::optional<char>>;
  EXPECT_EQ(all(padZip(std::vector<int>{1, 2}, std::vector<char>{'x'})),
            (std::vector<Pad>{{1, 'x'}, {2, std::nullopt}}));
  using Pad2 = std::pair<std::optional<char>, std::optional<int>>;
  EXPECT_EQ(all(padZip(std::vector<char>{'x'}, std::vector<int>{1, 2})),
            (std::vector<Pad2>{{'x', 1}, {std::nullopt, 2}}));
  auto w = all(padZipWith([](const std::optional<int>& a, const std::optional<int>& b) { return a.value_or(0) - b.value_or(0); },
                          std::vector<int>{5}, std::vector<int>{1, 2}));
  EXPECT_EQ(w, (std::vector<int>{4, -2}));
}

TEST(PadZip, LeftPaddingKeepsTheRightLength) {
  using LP = std::pair<std::optional<int>, char>;
  EXPECT_EQ(all(lpadZip(std::vector<int>{1, 2, 3}, std::vector<char>{'x'})), (std::vector<LP>{{1, 'x'}}));
  EXPECT_EQ(all(lpadZip(std::vector<int>{}, std::vector<char>{'x', 'y'})),
            (std::vector<LP>{{std::nullopt, 'x'}, {std::nullopt, 'y'}}));
  EXPECT_TRUE(all(lpadZip(std::vector<int>{1}, std::vector<char>{})).empty());
  using RP = std::pair<int, std::optional<char>>;
  EXPECT_EQ(all(rpadZip(std::vector<int>{1}, std::vector<char>{'x', 'y'})), (std::vector<RP>{{1, 'x'}}));
  EXPECT_EQ(all(rpadZip(std::vector<int>{1, 2}, std::vector<char>{})), (std::vector<RP>{{1, std::nullopt}, {2, std::nullopt}}));
  auto d = all(rpadZipWith([](int x, const std::optional<int>& m) { return x - m.value_or(100); }, std::vector<int>{1, 2},
                           std::vector<int>{1}));
  EXPECT_EQ(d, (std::vector<int>{0, -98}));
}

// Mended: the left padding found the end of its result by walking the left list's surplus, so
// an endless left list with a finite right one never ended. The right list's end now ends the
// result, and the surplus is neither examined nor walked.
TEST(PadZip, LeftSurplusIsNotWalked) {
  platform::testing::CountingInput<int> endless(std::vector<int>{7, 8}, true);
  auto r = all(lpadZip(endless, std::vector<char>{'x', 'y', 'z'}));
  using LP = std::pair<std::optional<int>, char>;
  EXPECT_EQ(r, (std::vector<LP>{{7, 'x'}, {8, 'y'}, {7, 'z'}}));
  EXPECT_EQ(endless.handedOut(), 3u);
  auto log = traced::newLog();
  auto cut = all(lpadZip(traced::Traced<int>({1, 2, 3}, "L", log), traced::Traced<char>({'x'}, "R", log)));
  EXPECT_EQ(cut.size(), 1u);
  EXPECT_EQ(*log, (Log{"R0", "L0", "R1"}));
  platform::testing::CountingInput<int> endlessRight(std::vector<int>{1}, true);
  EXPECT_EQ(all(rpadZip(std::vector<char>{'a', 'b'}, endlessRight)).size(), 2u);
  EXPECT_EQ(endlessRight.handedOut(), 2u);
}

TEST(Salign, CombinesTheLeftFirst) {
  using S = platform::Sum<int>;
  auto s = all(salign(std::vector<S>{{1}, {2}}, std::vector<S>{{10}}));
  EXPECT_EQ(s, (std::vector<S>{{11}, {2}}));
  std::vector<platform::String> ys{U"q", U"r"};
  EXPECT_EQ(all(salign(std::vector<platform::String>{}, ys)), ys);
  EXPECT_EQ(all(data_align::salign(std::vector<platform::String>{U"ab"}, std::vector<platform::String>{U"cd"})),
            (std::vector<platform::String>{U"abcd"}));
}

TEST(ZipList, WrapsTheListOperations) {
  platform::ZipList<int> a{{1, 2, 3}};
  platform::ZipList<char> b{{'x'}};
  EXPECT_EQ(align(a, b).getZipList, (std::vector<TI>{TI(1, 'x'), TI::This(2), TI::This(3)}));
  EXPECT_EQ(zip(a, b).getZipList, (std::vector<std::pair<int, char>>{{1, 'x'}}));
  EXPECT_TRUE((nil<platform::ZipListK, int>().getZipList.empty()));
  auto [l, r] = unzip(platform::ZipList<std::pair<int, char>>{{{1, 'p'}, {2, 'q'}}});
  EXPECT_EQ(l.getZipList, (std::vector<int>{1, 2}));
  EXPECT_EQ(r.getZipList, (std::vector<char>{'p', 'q'}));
}

TEST(NonEmpty, FirstElementsThenTheRests) {
  platform::NonEmpty<int> a(1, {2});
  platform::NonEmpty<char> b('a');
  EXPECT_EQ(align(a, b), (platform::NonEmpty<TI>(TI(1, 'a'), {TI::This(2)})));
  EXPECT_EQ(zip(a, b), (platform::NonEmpty<std::pair<int, char>>({1, 'a'})));
  int calls = 0;
  auto [l, r] = unzipWith(
      [&calls](int x) {
        ++calls;
        return std::pair(x, -x);
      },
      platform::NonEmpty<int>(3, {4, 5}));
  EXPECT_EQ(calls, 3);
  EXPECT_EQ(l, (platform::NonEmpty<int>(3, {4, 5})));
  EXPECT_EQ(r, (platform::NonEmpty<int>(-3, {-4, -5})));
}

TEST(Oops, RaisesTheInternalError) {
  try {
    oops(U"x");
    FAIL() << "no exception";
  } catch (const platform::ErrorCall& e) {
    EXPECT_EQ(e.message(), U"Data.Align: internal error: x");
    ASSERT_EQ(e.callStack().size(), 1u);
    EXPECT_EQ(e.callStack()[0].second.srcLocModule, "Data.Pairmesh.Internal");
  }
}

// A one-value container whose records give one operation of each pair: the other comes from the
// default (align through alignWith, zipWith through zip, unzip through unzipWith, unalignWith
// through unalign).
template <class A>
struct Cell {
  A value;
  friend bool operator==(const Cell&, const Cell&) = default;
};
struct CellK {
  template <class A>
  using of = Cell<A>;
};
}  // namespace lists_test

template <class A>
struct platform::KindOf<lists_test::Cell<A>> {
  using type = lists_test::CellK;
  using value = A;
};
template <>
struct platform::Functor<lists_test::CellK> {
  template <class F, class A>
  static auto fmap(F f, const lists_test::Cell<A>& c) {
    return lists_test::Cell<platform::ResultOf<F, A>>{f(c.value)};
  }
};
template <>
struct data_pairmesh_internal::Pairmesh<lists_test::CellK> {
  template <class F, class A, class B>
  static auto alignWith(F f, const lists_test::Cell<A>& a, const lists_test::Cell<B>& b) {
    return lists_test::Cell<platform::ResultOf<F, platform::These<A, B>>>{f(platform::These<A, B>(a.value, b.value))};
  }
};
template <>
struct data_pairmesh_internal::Zip<lists_test::CellK> {
  template <class A, class B>
  static auto zip(const lists_test::Cell<A>& a, const lists_test::Cell<B>& b) {
    return lists_test::Cell<std::pair<A, B>>{{a.value, b.value}};
  }
};
template <>
struct data_pairmesh_internal::Unzip<lists_test::CellK> {
  template <class F, class C>
  static auto unzipWith(F f, const lists_test::Cell<C>& c) {
    auto p = f(c.value);
    return std::pair(lists_test::Cell<typename decltype(p)::first_type>{p.first},
                     lists_test::Cell<typename decltype(p)::second_type>{p.second});
  }
};
template <>
struct data_pairmesh_internal::Unalign<lists_test::CellK> {
  template <class A, class B>
  static auto unalign(const lists_test::Cell<platform::These<A, B>>& c) {
    return std::pair(lists_test::Cell<std::optional<A>>{c.value.hasHere() ? std::optional<A>(c.value.here()) : std::nullopt},
                     lists_test::Cell<std::optional<B>>{c.value.hasThere() ? std::optional<B>(c.value.there()) : std::nullopt});
  }
};

namespace lists_test {

TEST(Defaults, OneOperationOfEachPair) {
  Cell<int> a{1};
  Cell<char> b{'b'};
  EXPECT_EQ(align(a, b), (Cell<TI>{TI(1, 'b')}));
  EXPECT_EQ(zipWith([](int x, char c) { return x + (c == 'b'); }, a, b), Cell<int>{2});
  auto [l, r] = unzip(Cell<std::pair<int, char>>{{5, 'z'}});
  EXPECT_EQ(l, Cell<int>{5});
  EXPECT_EQ(r, Cell<char>{'z'});
  auto [ul, ur] = unalignWith([](int x) { return TI::This(x); }, Cell<int>{9});
  EXPECT_EQ(ul, Cell<std::optional<int>>{9});
  EXPECT_EQ(ur, Cell<std::optional<char>>{std::nullopt});
  // The indexed defaults need FunctorWithIndex, which Cell lacks; its plain records suffice here.
  static_assert(IsPairmesh<CellK> && IsZip<CellK> && IsUnzip<CellK> && !IsAlign<CellK>);
}

}  // namespace lists_test
}  // namespace foundry
