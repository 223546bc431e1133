// Functions from a fixed argument type, products and compositions: edge cases, the
// functions' laws at sampled arguments, and which component operations the formers use.
#include <gtest/gtest.h>

#include <functional>
#include <optional>
#include <utility>
#include <vector>

#include <platform/control/function.hpp>
#include <platform/core/functors.hpp>

#include "Data/Pairmesh/Internal.hpp"

namespace foundry::formers_test {

using namespace data_pairmesh_internal;
using platform::Int;
using platform::These;
using Fn = std::function<int(int)>;
using FnK = platform::FunctionK<int>;

TEST(Functions, PointwiseAtEachArgument) {
  Fn p = [](int x) { return x + 1; };
  Fn q = [](int x) { return 2 * x; };
  EXPECT_EQ(align(p, q)(3), (These<int, int>(4, 6)));
  EXPECT_EQ(repeat<FnK>(7)(123), 7);
  EXPECT_EQ(zipWith([](int a, int b) { return a + b; }, p, q)(3), 10);
  EXPECT_EQ(zip(p, q)(5), (std::pair<int, int>(6, 10)));
  EXPECT_EQ(ialignWith([](int x, const These<int, int>& t) { return x * 100 + t.here() + t.there(); }, p, q)(3), 310);
  EXPECT_EQ(izipWith([](int x, int a, int b) { return x - a - b; }, p, q)(1), -3);
  EXPECT_EQ(irepeat<FnK>([](int x) { return x * x; })(9), 81);
  // Each component is applied once per application of the result, the left one first.
  std::vector<char> order;
  Fn l = [&order](int x) { order.push_back('l'); return x; };
  Fn r = [&order](int x) { order.push_back('r'); return x; };
  (void)alignWith([](const These<int, int>& t) { return t.here(); }, l, r)(0);
  EXPECT_EQ(order, (std::vector<char>{'l', 'r'}));
  // Laws at sampled arguments: zip with repeat is the identity, the indexed forms agree with
  // their defaults.
  for (int x = -3; x <= 3; ++x) {
    EXPECT_EQ(zipWith([](int a, int) { return a; }, p, repeat<FnK>(0))(x), p(x));
    auto f = [](int i, const These<int, int>& t) { return i + t.there(); };
    EXPECT_EQ(ialignWith(f, p, q)(x), ialignWithDefault(f, p, q)(x));
    auto g = [](int i, int a, int b) { return i * a - b; };
    EXPECT_EQ(izipWith(g, p, q)(x), izipWithDefault(g, p, q)(x));
  }
}

using PLM = platform::functor::Product<platform::ListK, platform::MaybeK, int>;
using PMM = platform::functor::Product<platform::MaybeK, platform::MaybeK, int>;

TEST(Product, ComponentWise) {
  using PT = platform::functor::Product<platform::ListK, platform::MaybeK, These<int, int>>;
  using T = These<int, int>;
  auto a = align(PLM{{1, 2}, 5}, PLM{{8}, std::nullopt});
  EXPECT_EQ(a, (PT{{T(1, 8), T::This(2)}, T::This(5)}));
  auto n = nil<platform::ProductK<platform::ListK, platform::MaybeK>, int>();
  EXPECT_TRUE(n.first.empty());
  EXPECT_FALSE(n.second.has_value());
  static_assert(!IsUnalign<platform::ProductK<platform::ListK, platform::MaybeK>>);  // lists have none
  using PMT = platform::functor::Product<platform::MaybeK, platform::MaybeK, T>;
  auto [l, r] = unalign(PMT{T(1, 10), T::That(20)});
  EXPECT_EQ(l, (PMM{1, std::nullopt}));
  EXPECT_EQ(r, (PMM{10, 20}));
  auto [l0, r0] = unalign(PMT{std::nullopt, std::nullopt});
  EXPECT_EQ(l0, (PMM{std::nullopt, std::nullopt}));
  EXPECT_EQ(r0, (PMM{std::nullopt, std::nullopt}));
  EXPECT_EQ((repeat<platform::ProductK<platform::MaybeK, platform::IdentityK>>(3).second.value), 3);
  // A product with a list component repeats only as an endless list, which it cannot hold.
  static_assert(!IsRepeat<platform::ProductK<platform::ListK, platform::MaybeK>>);
  auto ir = irepeat<platform::ProductK<platform::MaybeK, platform::MaybeK>>(
      [](const platform::Either<platform::Unit, platform::Unit>& e) { return e.isLeft() ? 1 : 2; });
  EXPECT_EQ(ir, (PMM{1, 2}));
}

using CLL = platform::Compose<platform::ListK, platform::ListK, int>;
using CLLC = platform::Compose<platform::ListK, platform::ListK, char>;

TEST(Compose, OuterThenInner) {
  using T = These<int, char>;
  using CT = platform::Compose<platform::ListK, platform::ListK, T>;
  auto a = align(CLL{{{1, 2}, {3}}}, CLLC{{{'a'}}});
  EXPECT_EQ(a, (CT{{{T(1, 'a'), T::This(2)}, {T::This(3)}}}));
  auto z = zip(CLL{{{1, 2}, {3}}}, CLLC{{{'a', 'b', 'c'}}});
  EXPECT_EQ(z.getCompose, (std::vector<std::vector<std::pair<int, char>>>{{{1, 'a'}, {2, 'b'}}}));
  EXPECT_TRUE((nil<platform::ComposeK<platform::ListK, platform::ListK>, int>().getCompose.empty()));
  using CP = platform::Compose<platform::ListK, platform::ListK, std::pair<int, char>>;
  auto [l, r] = unzip(CP{{{{1, 'a'}}, {{2, 'b'}, {3, 'c'}}}});
  EXPECT_EQ(l, (CLL{{{1}, {2, 3}}}));
  EXPECT_EQ(r, (CLLC{{{'a'}, {'b', 'c'}}}));
  // One inner structure shared by every outer position.
  auto rep = repeat<platform::ComposeK<platform::MaybeK, platform::MaybeK>>(6);
  EXPECT_EQ(rep.getCompose, std::optional(std::optional(6)));
  auto iz = izipWith([](const std::pair<Int, Int>& ij, int x, int y) { return ij.first * 10 + ij.second + x + y; },
                     CLL{{{0, 0}, {0}}}, CLL{{{0}, {0, 0}}});
  EXPECT_EQ(iz.getCompose, (std::vector<std::vector<Int>>{{0}, {10}}));
  // An inner structure on one side only stays whole, tagged with its side and indexed.
  auto ia = ialignWith([](const std::pair<Int, Int>& ij, const T& t) { return ij.first * 10 + ij.second + (t.isThis() ? 100 : 0); },
                       CLL{{{5}, {6, 7}}}, CLLC{{{'a'}}});
  EXPECT_EQ(ia.getCompose, (std::vector<std::vector<Int>>{{0}, {110, 111}}));
}

}  // namespace foundry::formers_test
