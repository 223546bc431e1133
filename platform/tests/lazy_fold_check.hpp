// The check of a container's lazy right fold that the containers' tests share: over n elements,
// a step forcing its rest gives the fold's value, f called once at every element; steps stopping
// at the last position (the deep case) and at the tenth (the shallow case) give their values, f
// called once at every position up to the stop and at none past it.
//
//   platform::testing::checkLazyFold(fold, n, order);  // fold: a LazyFold over 0 to n - 1
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <cstddef>
#include <functional>
#include <vector>

#include <platform/core/lazy.hpp>
#include <platform/core/lazy_foldr.hpp>

namespace foundry::platform::testing {

// A step seeing the element x and its rest: the fold's function.
using LazyStep = std::function<Int(Int x, const Lazy<Int>& rest)>;
// A container's lazy right fold with a step.
using LazyFold = std::function<Int(const LazyStep& f)>;

// 0 to n - 1.
inline std::vector<Int> ascending(Int n) {
  std::vector<Int> xs(static_cast<std::size_t>(n));
  for (Int i = 0; i < n; ++i) xs[static_cast<std::size_t>(i)] = i;
  return xs;
}

// The fold of the elements 0 to n - 1, each once, `order` the elements in the fold's order. An
// endless fold gives those n first and more after them: the step forcing every rest is not run.
inline void checkLazyFold(const LazyFold& fold, Int n, const std::vector<Int>& order,
                          bool endless = false) {
  ASSERT_EQ(order.size(), static_cast<std::size_t>(n));
  std::vector<int> calls(static_cast<std::size_t>(n));
  bool past = false;
  auto count = [&](Int x) {
    if (x < 0 || x >= n) {
      past = true;
    } else {
      ++calls[static_cast<std::size_t>(x)];
    }
  };

  // Forcing every rest: the sum, f called once at every element.
  if (!endless) {
    Int sum = fold([&](Int x, const Lazy<Int>& r) {
      count(x);
      return x + 1 + r.force();
    });
    EXPECT_EQ(sum, n * (n - 1) / 2 + n);
    for (Int x = 0; x < n; ++x) {
      int c = calls[static_cast<std::size_t>(x)];
      if (c != 1) {
        ADD_FAILURE() << "element " << x << " called " << c << " times";
        break;
      }
    }
  }

  for (Int stop : {n - 1, Int{10}}) {
    std::fill(calls.begin(), calls.end(), 0);
    Int stopAt = order[static_cast<std::size_t>(stop)];
    // Forcing up to the element at `stop`, which gives its own value.
    Int got = fold([&](Int x, const Lazy<Int>& r) {
      count(x);
      return x == stopAt ? Int{-1} : 1 + r.force();
    });
    EXPECT_EQ(got, stop - 1);
    EXPECT_FALSE(past);
    for (Int k = 0; k < n; ++k) {
      int c = calls[static_cast<std::size_t>(order[static_cast<std::size_t>(k)])];
      if (c != (k > stop ? 0 : 1)) {
        ADD_FAILURE() << "stop " << stop << ": position " << k << " called " << c << " times";
        break;
      }
    }
  }
}

}  // namespace foundry::platform::testing
