// The monad laws over a computation of the platform: left and right identity, associativity, and
// `fmap` and `ap` agreeing with `bind` (`checkLaws<K>()`), each checked on computations that use
// the layer's own effect (state, environment, log, failure, accumulation, selection, escape) and
// the inner layers' effects. The tables are split over several test files to bound each one's
// compile time.
#pragma once

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "transformer_probe.hpp"

namespace laws {

namespace p = platform;
using p::Int;
using probe::effect;
using probe::observe;

// Checks the laws of the computations of K on a table of computations and continuations.
template <class K>
void checkLaws() {
  using M = p::Of<K, Int>;
  const std::vector<M> samples = {p::pure<K>(Int{3}), effect<K>(5), effect<K>(6),
                                  p::bind(effect<K>(1), [](Int x) { return effect<K>(x + 3); })};
  const std::vector<std::function<M(Int)>> ks = {
      [](Int x) { return effect<K>(x + 1); },
      [](Int x) { return p::pure<K>(x * 2); },
      [](Int x) { return p::bind(effect<K>(x), [](Int y) { return effect<K>(y * 3); }); },
  };
  for (Int a : {Int{0}, Int{2}, Int{4}}) {
    for (std::size_t i = 0; i < ks.size(); ++i) {
      SCOPED_TRACE("left identity, a = " + std::to_string(a) + ", k" + std::to_string(i));
      EXPECT_EQ(observe(p::bind(p::pure<K>(a), ks[i])), observe(ks[i](a)));
    }
  }
  for (std::size_t s = 0; s < samples.size(); ++s) {
    SCOPED_TRACE("sample " + std::to_string(s));
    const M& m = samples[s];
    EXPECT_EQ(observe(p::bind(m, [](Int x) { return p::pure<K>(x); })), observe(m))
        << "right identity";
    for (const auto& f : ks) {
      for (const auto& g : ks) {
        EXPECT_EQ(observe(p::bind(p::bind(m, f), g)),
                  observe(p::bind(m, [f, g](Int x) { return p::bind(f(x), g); })))
            << "associativity";
      }
    }
    auto h = [](Int x) { return x * 7 - 1; };
    EXPECT_EQ(observe(p::fmap(h, m)), observe(p::bind(m, [h](Int x) { return p::pure<K>(h(x)); })))
        << "fmap";
    auto mf =
        p::fmap([](Int y) { return std::function<Int(Int)>([y](Int x) { return 10 * y + x; }); },
                effect<K>(2));
    EXPECT_EQ(observe(p::ap(mf, m)),
              observe(p::bind(mf,
                              [m](const std::function<Int(Int)>& fn) {
                                return p::bind(m, [fn](Int x) { return p::pure<K>(fn(x)); });
                              })))
        << "ap";
  }
}

struct Case {
  const char* computation;
  void (*check)();
};
// Checks every case, naming its computation in a failure.
template <std::size_t N>
void runCases(const Case (&cases)[N]) {
  for (const Case& c : cases) {
    SCOPED_TRACE(c.computation);
    c.check();
  }
}

}  // namespace laws
