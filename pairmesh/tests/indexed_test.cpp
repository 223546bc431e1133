// The indexed alignment of lists, NonEmpty, Seq and std::optional: edge cases, the
// index counted along the one walk of an endless list, and which types repeat with indices.
#include <gtest/gtest.h>

#include <optional>
#include <ranges>
#include <tuple>
#include <utility>
#include <vector>

#include <platform/core/nonempty.hpp>
#include <platform/data/seq.hpp>

#include "Data/Pairmesh/Indexed.hpp"
#include "Data/Pairmesh/Internal.hpp"
#include "counting.hpp"

namespace foundry::indexed_test {

using namespace data_pairmesh_internal;
using platform::Int;
using platform::These;
using T = These<char, char>;
using IT = std::pair<Int, T>;

auto tag = [](Int i, const T& t) { return IT(i, t); };

TEST(IndexedLists, CountThePositions) {
  std::vector<char> ab{'a', 'b'};
  std::vector<char> x{'x'};
  auto l = platform::collect<std::vector<IT>>(ialignWith(tag, ab, x));
  EXPECT_EQ(l, (std::vector<IT>{{0, T('a', 'x')}, {1, T::This('b')}}));
  auto ne = data_pairmesh_indexed::ialignWith(tag, platform::NonEmpty<char>('a', {'b'}), platform::NonEmpty<char>('x'));
  EXPECT_EQ(ne, (platform::NonEmpty<IT>({0, T('a', 'x')}, {{1, T::This('b')}})));
  auto first3 = platform::collect<std::vector<Int>>(irepeat<platform::ListK>([](Int i) { return i; }) | std::views::take(3));
  EXPECT_EQ(first3, (std::vector<Int>{0, 1, 2}));
  // An endless list zipped with indices: read only as far as the finite side.
  platform::testing::CountingInput<int> endless(std::vector<int>{4}, true);
  auto z = platform::collect<std::vector<Int>>(
      izipWith([](Int i, int a, int b) { return i * 100 + a + b; }, endless, std::vector<int>{1, 2}));
  EXPECT_EQ(z, (std::vector<Int>{5, 106}));
  EXPECT_EQ(endless.handedOut(), 2u);
}

TEST(IndexedSeqAndMaybe, EdgeCases) {
  using R = std::tuple<Int, int, char>;
  auto s = izipWith([](Int i, int x, char y) { return R(i, x, y); }, platform::Seq<int>::fromList({1, 2, 3}),
                    platform::Seq<char>::fromList({'a', 'b'}));
  EXPECT_EQ(s.toList(), (std::vector<R>{{0, 1, 'a'}, {1, 2, 'b'}}));
  EXPECT_EQ(irepeat<platform::MaybeK>([](platform::Unit) { return 8; }), std::optional<int>(8));
  EXPECT_FALSE(izipWith([](platform::Unit, int, int) { return 0; }, std::optional<int>(), std::optional<int>(1)));
  static_assert(!IsRepeatWithIndex<platform::SeqK> && !IsRepeatWithIndex<platform::ProductK<platform::ListK, platform::MaybeK>>);
}

}  // namespace foundry::indexed_test
