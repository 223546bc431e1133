// Crosswalk and Bicrosswalk: edge cases (transposition keeping short rows, nil for
// empty structures, the kept left values, the composition driven by the outer crosswalk), the
// defaults, and the images computed in order.
#include <gtest/gtest.h>

#include <optional>
#include <ranges>
#include <stdexcept>
#include <type_traits>
#include <utility>
#include <vector>

#include <platform/control/identity.hpp>
#include <platform/core/functors.hpp>
#include <platform/core/these.hpp>
#include <platform/data/map.hpp>
#include <platform/data/seq.hpp>
#include <platform/data/vector.hpp>

#include "Data/Crosswalk.hpp"

namespace foundry {
namespace crosswalk_test {

using namespace data_crosswalk;
using platform::These;
using VV = std::vector<std::vector<int>>;

auto copies = [](int x) { return std::vector<int>(static_cast<std::size_t>(x), x); };

TEST(Crosswalk, ListsTransposeKeepingShortRows) {
  EXPECT_EQ(sequenceL(VV{{1, 2}, {3}}), (VV{{1, 3}, {2}}));
  EXPECT_EQ(sequenceL(VV{{1}, {2, 3}}), (VV{{1, 2}, {3}}));
  EXPECT_EQ(sequenceL(VV{{}, {1}}), (VV{{1}}));
  EXPECT_TRUE(sequenceL(VV{}).empty());
  EXPECT_EQ(sequenceL(VV{{1}, {2, 3, 4}, {}, {5, 6}}), (VV{{1, 2, 5}, {3, 6}, {4}}));
  EXPECT_EQ(sequenceL(VV{{}, {}}), VV{});
  EXPECT_EQ(crosswalk(copies, std::views::iota(0, 4)), (VV{{1, 2, 3}, {2, 3}, {3}}));
  EXPECT_EQ(crosswalk(copies, std::vector<int>{1, 2}), (VV{{1, 2}, {2}}));
  // Images are computed in the structure's order.
  std::vector<int> seen;
  (void)crosswalk(
      [&seen](int x) {
        seen.push_back(x);
        return std::optional<int>(x);
      },
      std::vector<int>{3, 1, 2});
  EXPECT_EQ(seen, (std::vector<int>{3, 1, 2}));
}

// A list into Maybe: the images that are something, in order (a Nothing anywhere is passed
// over), Nothing when none is; every image computed, in order; a failing image's exception.
TEST(Crosswalk, ListIntoMaybeKeepsEveryJust) {
  std::vector<int> seen;
  auto g = [&seen](int x) {
    seen.push_back(x);
    if (x == 99) throw std::runtime_error("image");
    return x % 3 != 0 ? std::optional<int>(x * 10) : std::nullopt;
  };
  using MV = std::optional<std::vector<int>>;
  const std::vector<std::pair<std::vector<int>, MV>> cases{
      {{3, 1, 6, 2, 4, 9}, MV(std::vector<int>{10, 20, 40})},
      {{1, 3}, MV(std::vector<int>{10})},
      {{3, 1}, MV(std::vector<int>{10})},
      {{3, 6, 9}, std::nullopt},
      {{}, std::nullopt},
      {{5}, MV(std::vector<int>{50})},
  };
  for (const auto& [xs, expected] : cases) {
    seen.clear();
    EXPECT_EQ(crosswalk(g, xs), expected);
    EXPECT_EQ(seen, xs);
  }
  // Any input range.
  EXPECT_EQ(crosswalk(g, std::views::iota(1, 5)), MV(std::vector<int>{10, 20, 40}));
  seen.clear();
  EXPECT_THROW((void)crosswalk(g, std::vector<int>{1, 3, 99, 2}), std::runtime_error);
  EXPECT_EQ(seen, (std::vector<int>{1, 3, 99}));
  // sequenceL of a list of Maybes is the same walk.
  EXPECT_EQ(sequenceL(std::vector<std::optional<int>>{std::nullopt, 4, std::nullopt, 5}), MV(std::vector<int>{4, 5}));
  EXPECT_EQ(sequenceL(std::vector<std::optional<int>>{std::nullopt}), std::nullopt);
}

// A Seq into Maybe, as a list: the images that are something, in order, Nothing when none is;
// every image computed, in order; a failing image's exception.
TEST(Crosswalk, SeqIntoMaybeKeepsEveryJust) {
  std::vector<int> seen;
  auto g = [&seen](int x) {
    seen.push_back(x);
    if (x == 99) throw std::runtime_error("image");
    return x % 3 != 0 ? std::optional<int>(x * 10) : std::nullopt;
  };
  using MS = std::optional<std::vector<int>>;
  const std::vector<std::pair<std::vector<int>, MS>> cases{
      {{3, 1, 6, 2, 4, 9}, MS(std::vector<int>{10, 20, 40})},
      {{1, 3}, MS(std::vector<int>{10})},
      {{3, 1}, MS(std::vector<int>{10})},
      {{3, 6, 9}, std::nullopt},
      {{}, std::nullopt},
      {{5}, MS(std::vector<int>{50})},
  };
  for (const auto& [xs, expected] : cases) {
    seen.clear();
    auto r = crosswalk(g, platform::Seq<int>::fromList(xs));
    static_assert(std::is_same_v<decltype(r), std::optional<platform::Seq<int>>>);
    EXPECT_EQ(r.has_value(), expected.has_value());
    if (r && expected) {
      EXPECT_EQ(r->toList(), *expected);
    }
    EXPECT_EQ(seen, xs);
  }
  seen.clear();
  EXPECT_THROW((void)crosswalk(g, platform::Seq<int>::fromList({1, 3, 99, 2})), std::runtime_error);
  EXPECT_EQ(seen, (std::vector<int>{1, 3, 99}));
  // sequenceL of a Seq of Maybes is the same walk.
  auto s = sequenceL(platform::Seq<std::optional<int>>::fromList({std::nullopt, 4, std::nullopt, 5}));
  ASSERT_TRUE(s.has_value());
  EXPECT_EQ(s->toList(), (std::vector<int>{4, 5}));
  EXPECT_EQ(sequenceL(platform::Seq<std::optional<int>>::fromList({std::nullopt})), std::nullopt);
}

TEST(Crosswalk, EmptyStructuresGiveNil) {
  EXPECT_TRUE(crosswalk(copies, std::vector<int>{}).empty());
  EXPECT_TRUE(crosswalk(copies, std::optional<int>()).empty());
  EXPECT_TRUE(crosswalk(copies, platform::Seq<int>()).empty());
  EXPECT_TRUE(crosswalk(copies, platform::Vector<int>()).empty());
  EXPECT_TRUE(crosswalk(copies, These<char, int>::This('a')).empty());
}

TEST(Crosswalk, EachContainer) {
  EXPECT_EQ(crosswalk(copies, platform::Identity<int>{2}), (std::vector<platform::Identity<int>>{{2}, {2}}));
  EXPECT_EQ(crosswalk(copies, std::optional<int>(1)), (std::vector<std::optional<int>>{1}));
  auto s = crosswalk(copies, platform::Seq<int>::fromList({2, 1}));
  ASSERT_EQ(s.size(), 2u);
  EXPECT_EQ(s[0].toList(), (std::vector<int>{2, 1}));
  EXPECT_EQ(s[1].toList(), (std::vector<int>{2}));
  auto v = crosswalk(copies, platform::Vector<int>::fromList({1, 2}));
  ASSERT_EQ(v.size(), 2u);
  EXPECT_EQ(v[0].toList(), (std::vector<int>{1, 2}));
  EXPECT_EQ(v[1].toList(), (std::vector<int>{2}));
  // The left value of a pair or of These is kept in every element; That gives That elements.
  EXPECT_EQ(crosswalk(copies, std::pair<char, int>('k', 2)), (std::vector<std::pair<char, int>>{{'k', 2}, {'k', 2}}));
  using T = These<char, int>;
  EXPECT_EQ(crosswalk(copies, T('k', 2)), (std::vector<T>{T('k', 2), T('k', 2)}));
  EXPECT_EQ(crosswalk(copies, T::That(1)), (std::vector<T>{T::That(1)}));
  // A map result: images aligned by key.
  auto byKey = crosswalk([](int x) { return platform::Map<int, int>::fromList({{x % 2, x}}); }, std::vector<int>{1, 2, 3});
  EXPECT_EQ(byKey.lookup(1), std::optional<std::vector<int>>({1, 3}));
  EXPECT_EQ(byKey.lookup(0), std::optional<std::vector<int>>(std::vector<int>{2}));
}

TEST(Crosswalk, CompositionDrivenByTheOuter) {
  using C = platform::Compose<platform::ListK, platform::MaybeK, int>;
  auto r = crosswalk([](int x) { return std::vector<int>{x, x}; }, C{{1, std::nullopt}});
  EXPECT_EQ(r, (std::vector<C>{C{{1}}, C{{1}}}));
}

TEST(Bicrosswalk, EitherAndThese) {
  using T = These<int, char>;
  auto b = bicrosswalk([](int) { return std::vector<int>{1, 1}; }, [](char c) { return std::vector<char>{c}; }, T(0, 'x'));
  EXPECT_EQ(b, (std::vector<T>{T(1, 'x'), T::This(1)}));
  using E = platform::Either<int, int>;
  EXPECT_EQ(bisequenceL(platform::Either<std::vector<int>, std::vector<int>>(platform::Left(std::vector<int>{1, 2}))),
            (std::vector<E>{E(platform::Left(1)), E(platform::Left(2))}));
  EXPECT_TRUE(bisequenceL(platform::Either<std::vector<int>, std::vector<int>>(platform::Right(std::vector<int>{}))).empty());
  EXPECT_EQ(bisequenceL(These<std::vector<int>, std::vector<int>>::That({4})),
            (std::vector<These<int, int>>{These<int, int>::That(4)}));
}

// A two-sided structure with a crosswalk and a mapping but no two-sided fold.
struct Unfolded {
  int left;
  int right;
};
struct UnfoldedK2 {
  template <class A, class B>
  using of = Unfolded;
};

}  // namespace crosswalk_test

template <>
struct platform::Bifunctor<crosswalk_test::UnfoldedK2> {};
template <>
struct data_crosswalk::Bicrosswalk<crosswalk_test::UnfoldedK2> {};

namespace crosswalk_test {

// Bicrosswalk requires the two-sided mapping and the two-sided fold; the implementations' records
// have both, and a structure without the fold is no Bicrosswalk.
TEST(Bicrosswalk, RequiresTheTwoSidedMappingAndFold) {
  static_assert(IsBicrosswalk<platform::EitherK2> && IsBicrosswalk<platform::TheseK2>);
  static_assert(platform::IsBifunctor<UnfoldedK2> && !platform::IsBifoldable<UnfoldedK2>);
  static_assert(!IsBicrosswalk<UnfoldedK2>);
  // The fold the requirement names, over what the crosswalk gives.
  using T = These<int, char>;
  auto b = bicrosswalk([](int) { return std::vector<int>{1, 2}; }, [](char c) { return std::vector<char>{c}; }, T(0, 'x'));
  std::vector<int> folded;
  for (const T& t : b)
    folded = platform::bifoldr([](int a, std::vector<int> acc) { acc.insert(acc.begin(), a); return acc; },
                               [](char c, std::vector<int> acc) { acc.insert(acc.begin(), -c); return acc; }, folded, t);
  EXPECT_EQ(folded, (std::vector<int>{2, 1, -'x'}));
}

// Long inputs take linear time (a cons copying the rest at every element took minutes).
#if defined(__SANITIZE_ADDRESS__)
constexpr int kLong = 100000;
#else
constexpr int kLong = 1000000;
#endif
TEST(Crosswalk, LongInputsAreLinear) {
  std::vector<int> xs(kLong);
  for (int i = 0; i < kLong; ++i) xs[static_cast<std::size_t>(i)] = i;
  auto odd = [](int x) { return x % 2 != 0 ? std::optional<int>(x) : std::nullopt; };
  std::vector<int> odds;
  for (int x : xs)
    if (x % 2 != 0) odds.push_back(x);
  EXPECT_EQ(crosswalk(odd, xs), std::optional<std::vector<int>>(odds));
  EXPECT_EQ(crosswalk(odd, platform::Seq<int>::fromList(xs))->toList(), odds);
  VV rows;
  VV columns(2);
  for (int i = 0; i + 1 < kLong; i += 2) {
    rows.push_back({i, i + 1});
    columns[0].push_back(i);
    columns[1].push_back(i + 1);
  }
  EXPECT_EQ(sequenceL(rows), columns);
}

}  // namespace crosswalk_test
}  // namespace foundry
