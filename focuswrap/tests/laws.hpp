// The law table: one checker run over random structures of one comonad (a fixed seed), whose
// rows stand in the laws_*_test.cpp units. For a structure w and the row's functions f and g
// (each reading the whole structure) and h (on values):
//   extend extract = id;  extract . extend f = f;  extend f . extend g = extend (f . extend g);
//   extend f = fmap f . duplicate;  extract . duplicate = id;  fmap extract . duplicate = id;
//   duplicate . duplicate = extend duplicate (seen through g at the inner and f at the outer
//   level);  liftW h = fmap h.
// Structures are compared by the row's observation (a list of values: every element of a list
// or a tree, a function or a store at sample points).
#pragma once

#include <gtest/gtest.h>

#include <functional>
#include <random>
#include <string>
#include <utility>
#include <vector>

#include <platform/core/base.hpp>
#include <platform/core/monad.hpp>

#include "Control/Comonad.hpp"

namespace foundry::laws {

using platform::Int;
using Observed = std::vector<Int>;
using Gen = std::mt19937_64;

// The seed of every table; printed by each row.
inline constexpr std::uint64_t kSeed = 20240611;

template <class W>
struct Row {
  std::function<W(Gen&)> make;
  // Two functions that read the whole structure, one that maps values.
  std::function<Int(const W&)> f, g;
  std::function<Observed(const W&)> observe;
};

template <class W>
void checkLaws(const char* name, const Row<W>& row, int trials = 25) {
  namespace cw = control_comonad;
  using K = platform::KindOf_t<W>;
  using WW = platform::Of<K, W>;
  SCOPED_TRACE(std::string(name) + ", seed " + std::to_string(kSeed));
  Gen gen(kSeed);
  const auto& f = row.f;
  const auto& g = row.g;
  const auto& obs = row.observe;
  std::function<Int(const Int&)> h = [](const Int& x) { return 3 * x - 1; };
  std::function<Int(const W&)> extractW = [](const W& v) { return cw::extract(v); };
  std::function<Int(const W&)> fAfterExtendG = [&](const W& v) { return f(cw::extend(g, v)); };
  // A nested level seen through g, then f.
  std::function<Int(const WW&)> throughG = [&](const WW& v) { return f(platform::Functor<K>::fmap(g, v)); };
  std::function<WW(const W&)> dup = [](const W& v) { return cw::duplicate(v); };
  for (int t = 0; t < trials; ++t) {
    SCOPED_TRACE("trial " + std::to_string(t));
    W w = row.make(gen);
    Observed same = obs(w);
    EXPECT_EQ(obs(cw::extend(extractW, w)), same) << "extend extract = id";
    EXPECT_EQ(cw::extract(cw::extend(f, w)), f(w)) << "extract . extend f = f";
    EXPECT_EQ(obs(cw::extend(f, cw::extend(g, w))), obs(cw::extend(fAfterExtendG, w)))
        << "extend f . extend g = extend (f . extend g)";
    WW d = cw::duplicate(w);
    EXPECT_EQ(obs(platform::Functor<K>::fmap(f, d)), obs(cw::extend(f, w))) << "extend f = fmap f . duplicate";
    EXPECT_EQ(obs(cw::extract(d)), same) << "extract . duplicate = id";
    EXPECT_EQ(obs(platform::Functor<K>::fmap(extractW, d)), same) << "fmap extract . duplicate = id";
    EXPECT_EQ(obs(platform::Functor<K>::fmap(throughG, cw::duplicate(d))),
              obs(platform::Functor<K>::fmap(throughG, cw::extend(dup, w))))
        << "duplicate . duplicate = extend duplicate";
    EXPECT_EQ(obs(cw::liftW(h, w)), obs(platform::Functor<K>::fmap(h, w))) << "liftW h = fmap h";
  }
}

// Random values.
inline Int smallInt(Gen& gen) { return static_cast<Int>(gen() % 19) - 9; }
inline std::size_t count(Gen& gen, std::size_t most) { return 1 + gen() % most; }
inline platform::String word(Gen& gen) {
  platform::String s;
  for (std::size_t i = count(gen, 3); i-- > 0;) s.push_back(static_cast<char32_t>(U'a' + gen() % 3));
  return s;
}

}  // namespace foundry::laws
