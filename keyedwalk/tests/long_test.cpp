// Long inputs: traversals with applicatives that combine a growing list (the writer pair, the
// lazy state of imapAccumL and imapAccumR), traversals of Seq and IntMap, and ifoldMap into the
// list monoids take time linear in the input. Each would take minutes if a combination copied
// the rest at every element; the results are checked against hand loops.
#include <gtest/gtest.h>

#include <optional>
#include <utility>
#include <vector>

#include <platform/core/wrappers.hpp>

#include "Data/Traversable/WithIndex.hpp"
#include "WithIndex.hpp"

namespace foundry::long_test {

using platform::Int;

// Under the sanitizers a tenth as long, which is still minutes if quadratic.
#if defined(__SANITIZE_ADDRESS__)
constexpr Int kLong = 100000;
constexpr Int kState = 10000;
#else
constexpr Int kLong = 1000000;
constexpr Int kState = 100000;
#endif

std::vector<Int> numbers(Int n) {
  std::vector<Int> v;
  v.reserve(static_cast<std::size_t>(n));
  for (Int i = 0; i < n; ++i) v.push_back(i * 7 % 1000);
  return v;
}
using Writer = std::pair<platform::Sum<Int>, Int>;
auto logged = [](Int i, Int x) { return Writer(platform::Sum<Int>{x}, i + x); };

TEST(LongInputs, WriterTraversalsOfListsAreLinear) {
  auto xs = numbers(kLong);
  Int total = 0;
  std::vector<Int> values;
  for (std::size_t i = 0; i < xs.size(); ++i) {
    total += xs[i];
    values.push_back(static_cast<Int>(i) + xs[i]);
  }
  auto r = withindex::itraverse(logged, xs);
  EXPECT_EQ(r.first.getSum, total);
  EXPECT_EQ(r.second, values);
  // The platform's plain traversal: the same combination without the index.
  auto plain = platform::traverse([](Int x) { return Writer(platform::Sum<Int>{x}, x); }, xs);
  EXPECT_EQ(plain.first.getSum, total);
  EXPECT_EQ(plain.second, xs);
}

TEST(LongInputs, StateThreadingIsLinear) {
  auto xs = numbers(kState);
  auto step = [](Int i, Int s, Int x) { return std::pair<Int, Int>(s + x, s - i); };
  std::vector<Int> left(xs.size()), right(xs.size());
  Int s = 0;
  for (std::size_t i = 0; i < xs.size(); ++i) {
    left[i] = s - static_cast<Int>(i);
    s += xs[i];
  }
  Int sr = 0;
  for (std::size_t i = xs.size(); i-- > 0;) {
    right[i] = sr - static_cast<Int>(i);
    sr += xs[i];
  }
  EXPECT_EQ(data_traversable_withindex::imapAccumL(step, Int{0}, xs), std::pair(s, left));
  EXPECT_EQ(data_traversable_withindex::imapAccumR(step, Int{0}, xs), std::pair(sr, right));
}

TEST(LongInputs, SequenceAndMapTraversalsAreLinear) {
  auto xs = numbers(kLong);
  std::vector<Int> values;
  for (std::size_t i = 0; i < xs.size(); ++i) values.push_back(static_cast<Int>(i) * 2 + xs[i]);
  auto just = [](Int i, Int x) { return std::optional<Int>(i * 2 + x); };
  auto s = withindex::itraverse(just, platform::Seq<Int>::fromList(xs));
  ASSERT_TRUE(s.has_value());
  EXPECT_EQ(s->toList(), values);
  // A map of a tenth as many keys (building one of 10^6 takes most of a second).
  std::vector<std::pair<Int, Int>> pairs;
  for (Int i = 0; i < kState; ++i) pairs.emplace_back(i, xs[static_cast<std::size_t>(i)]);
  auto m = withindex::itraverse(just, platform::IntMap<Int>::fromList(pairs));
  ASSERT_TRUE(m.has_value());
  EXPECT_EQ(m->asMap().elems(), std::vector<Int>(values.begin(), values.begin() + kState));
}

TEST(LongInputs, FoldsIntoTheListMonoidsAreLinear) {
  auto xs = numbers(kLong);
  std::vector<Int> flat;
  platform::String text;
  for (std::size_t i = 0; i < xs.size(); ++i) {
    flat.push_back(static_cast<Int>(i));
    flat.push_back(xs[i]);
    text += static_cast<char32_t>(U'a' + xs[i] % 26);
  }
  EXPECT_EQ(withindex::ifoldMap([](Int i, Int x) { return std::vector<Int>{i, x}; }, xs), flat);
  EXPECT_EQ(withindex::ifoldMap([](Int, Int x) { return platform::String(1, static_cast<char32_t>(U'a' + x % 26)); },
                                xs),
            text);
  EXPECT_EQ(withindex::ifoldMap([](Int i, Int x) { return std::vector<Int>{i, x}; }, platform::Seq<Int>::fromList(xs)),
            flat);
}

}  // namespace foundry::long_test
