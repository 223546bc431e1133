// The counting splitters: pieces of fixed and given lengths, repeated cutting, windows.
#include <gtest/gtest.h>

#include <list>
#include <ranges>
#include <string>
#include <string_view>
#include <vector>

#include <platform/numeric/integer.hpp>

#include "Data/List/Split/Internals.hpp"
#include "counting.hpp"
#include "expect_throw.hpp"

namespace foundry::counting_test {

namespace dls = data_list_split_internals;
using Pieces = std::vector<std::string>;
using platform::Int;

namespace {

template <class R>
Pieces pieces(R&& r) {
  Pieces out;
  for (auto&& p : r) {
    std::string s;
    for (auto c : p) s += static_cast<char>(c);
    out.push_back(std::move(s));
  }
  return out;
}

const std::string_view aToT = "abcdefghijklmnopqrst";
const std::string_view aToJ = "abcdefghij";

}  // namespace

TEST(Counting, WorkedExamples) {
  EXPECT_EQ(pieces(dls::chunksOf(3, std::string_view("abcdefgh"))), (Pieces{"abc", "def", "gh"}));
  EXPECT_EQ(pieces(dls::splitPlaces(std::vector<int>{2, 3, 4}, aToT)),
            (Pieces{"ab", "cde", "fghi"}));
  EXPECT_EQ(pieces(dls::splitPlaces(std::vector<int>{4, 9}, aToJ)), (Pieces{"abcd", "efghij"}));
  EXPECT_EQ(pieces(dls::splitPlaces(std::vector<int>{4, 9, 3}, aToJ)), (Pieces{"abcd", "efghij"}));
  EXPECT_EQ(pieces(dls::splitPlacesBlanks(std::vector<int>{4, 9, 3}, aToJ)),
            (Pieces{"abcd", "efghij", ""}));
  EXPECT_EQ(pieces(dls::divvy(5, 5, aToT)), (Pieces{"abcde", "fghij", "klmno", "pqrst"}));
  EXPECT_EQ(pieces(dls::divvy(5, 2, aToJ)), (Pieces{"abcde", "cdefg", "efghi"}));
  EXPECT_EQ(pieces(dls::chunk(2, std::string_view("abc"))), (Pieces{"ab", "c"}));
  EXPECT_EQ(pieces(dls::splitEvery(2, std::string_view("abc"))), (Pieces{"ab", "c"}));
}

TEST(Counting, ChunksOfEdges) {
  EXPECT_TRUE(pieces(dls::chunksOf(3, std::string_view())).empty());
  EXPECT_TRUE(pieces(dls::chunksOf(0, std::string_view())).empty());
  EXPECT_EQ(pieces(dls::chunksOf(1, std::string_view("ab"))), (Pieces{"a", "b"}));
  EXPECT_EQ(pieces(dls::chunksOf(9, std::string_view("ab"))), (Pieces{"ab"}));
  // Kept as it is: a count of 0 or less never moves, so a non-empty input gives endless empty
  // pieces, of which a caller takes what it needs.
  for (Int n : {Int{0}, Int{-4}})
    EXPECT_EQ(pieces(dls::chunksOf(n, std::string_view("ab")) | std::views::take(3)),
              (Pieces{"", "", ""}));
  // An endless input gives its pieces one after the other.
  std::vector<std::vector<int>> got;
  for (auto p : dls::chunksOf(2, std::views::iota(0)) | std::views::take(3))
    got.push_back(platform::collect<std::vector<int>>(p));
  EXPECT_EQ(got, (std::vector<std::vector<int>>{{0, 1}, {2, 3}, {4, 5}}));
}

TEST(Counting, PlacesEdgesAndCountTypes) {
  EXPECT_EQ(pieces(dls::splitPlaces(std::vector<int>{0, 2}, std::string_view("abc"))),
            (Pieces{"", "ab"}));
  EXPECT_EQ(pieces(dls::splitPlaces(std::vector<int>{2, 0}, std::string_view("ab"))),
            (Pieces{"ab"}));
  EXPECT_TRUE(pieces(dls::splitPlaces(std::vector<int>{}, std::string_view("ab"))).empty());
  EXPECT_EQ(pieces(dls::splitPlacesBlanks(std::vector<int>{1, 1, 1}, std::string_view())),
            (Pieces{"", "", ""}));
  EXPECT_EQ(pieces(dls::splitPlaces(std::vector<int>{-1, 1}, std::string_view("ab"))),
            (Pieces{"", "a"}));
  // Counts of any integral type, arbitrary-precision ones included (beyond the machine range
  // they take the rest).
  using platform::Integer;
  std::vector<Integer> big = {Integer(1), Integer::fromString("100000000000000000000000")};
  EXPECT_EQ(pieces(dls::splitPlaces(big, std::string_view("abc"))), (Pieces{"a", "bc"}));
  EXPECT_EQ(pieces(dls::splitPlaces(std::vector<unsigned char>{1, 2}, std::string_view("abc"))),
            (Pieces{"a", "bc"}));
  EXPECT_EQ(
      pieces(dls::splitPlacesBlanks(std::vector<std::uint64_t>{~0ull, 1}, std::string_view("ab"))),
      (Pieces{"ab", ""}));
  // Endless counts over a finite input, and finite counts over an endless one.
  EXPECT_EQ(pieces(dls::splitPlaces(std::views::iota(1), std::string_view("abcdef"))),
            (Pieces{"a", "bc", "def"}));
  EXPECT_EQ(std::ranges::distance(dls::splitPlaces(std::vector<int>{1, 2}, std::views::iota(0))),
            2);
}

TEST(Counting, SinglePassInput) {
  platform::testing::CountingInput<char> in(std::string("abcdefgh"));
  EXPECT_EQ(pieces(dls::chunksOf(3, in)), (Pieces{"abc", "def", "gh"}));
  platform::testing::CountingInput<char> in2(std::string("abcdefghij"));
  EXPECT_EQ(pieces(dls::divvy(5, 2, in2)), (Pieces{"abcde", "cdefg", "efghi"}));
  // A piece streams: its first element needs one element of the input.
  platform::testing::CountingInput<char> endless(std::string("ab"), true);
  auto ps = dls::chunksOf(1000, endless);
  auto p = *ps.begin();
  EXPECT_EQ(*p.begin(), 'a');
  EXPECT_EQ(endless.handedOut(), 1u);
  // Over a forward input pieces are runs of it.
  std::list<char> fwd = {'a', 'b', 'c'};
  EXPECT_EQ(pieces(dls::chunksOf(2, fwd)), (Pieces{"ab", "c"}));
  std::string_view s = "abcd";
  auto v = (*dls::chunksOf(2, s).begin()).view();
  EXPECT_EQ(v.data(), s.data());
}

TEST(Counting, Divvy) {
  EXPECT_EQ(pieces(dls::divvy(0, 2, std::string_view("abcde"))), (Pieces{"", "", ""}));
  EXPECT_TRUE(pieces(dls::divvy(-1, 2, std::string_view("abcde"))).empty());
  EXPECT_TRUE(pieces(dls::divvy(6, 1, std::string_view("abcde"))).empty());
  // A step of 0 or less would cut every window at the first element for ever: an error, but an
  // empty input still gives no windows.
  EXPECT_TRUE(pieces(dls::divvy(2, 0, std::string_view())).empty());
  for (Int m : {Int{0}, Int{-1}}) {
    EXPECT_THROW_TEXT(pieces(dls::divvy(2, m, std::string_view("abc"))), platform::ErrorCall,
                      U"divvy: step must be positive");
    platform::testing::CountingInput<char> in(std::string("abc"));
    EXPECT_THROW_TEXT(pieces(dls::divvy(9, m, in)), platform::ErrorCall,
                      U"divvy: step must be positive");
  }
}

TEST(Counting, ChopAndBuild) {
  // Runs of equal elements.
  auto group = [](auto rest) {
    auto it = rest.begin();
    auto first = *it;
    while (it != rest.end() && *it == first) ++it;
    return std::pair(std::string(rest.begin(), it), decltype(rest)(it, rest.end()));
  };
  std::vector<std::string> got;
  for (auto p : dls::chop(group, std::string_view("aabccc"))) got.push_back(p);
  EXPECT_EQ(got, (std::vector<std::string>{"aa", "b", "ccc"}));
  EXPECT_EQ(std::ranges::distance(dls::chop(group, std::string_view())), 0);
  std::vector<int> b =
      dls::build<int>([](auto cons, std::vector<int> nil) { return cons(1, cons(2, nil)); });
  EXPECT_EQ(b, (std::vector<int>{1, 2}));
}

}  // namespace foundry::counting_test
