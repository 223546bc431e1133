// The monad laws over any computation: left and right identity, associativity, and `fmap` and
// `ap` agreeing with `bind`, checked on a table of computations made by `effect` (a step given an
// `Int`) and compared through `observe` (a run to a plain comparable value).
#pragma once

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include <platform/core/base.hpp>
#include <platform/core/monad.hpp>

namespace foundry::laws {

// Checks the laws of the computations of K, whose steps effect makes and observe runs.
template <class K, class Effect, class Observe>
void checkLawsWith(Effect effect, Observe observe) {
  namespace p = platform;
  using p::Int;
  using M = p::Of<K, Int>;
  const std::vector<M> samples = {p::pure<K>(Int{3}), effect(5), effect(6),
                                  p::bind(effect(1), [effect](Int x) { return effect(x + 3); })};
  const std::vector<std::function<M(Int)>> ks = {
      [effect](Int x) { return effect(x + 1); },
      [](Int x) { return p::pure<K>(x * 2); },
      [effect](Int x) { return p::bind(effect(x), [effect](Int y) { return effect(y * 3); }); },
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
                effect(2));
    EXPECT_EQ(observe(p::ap(mf, m)),
              observe(p::bind(mf,
                              [m](const std::function<Int(Int)>& fn) {
                                return p::bind(m, [fn](Int x) { return p::pure<K>(fn(x)); });
                              })))
        << "ap";
  }
}

}  // namespace foundry::laws
