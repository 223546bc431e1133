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

#include "monad_laws_core.hpp"
#include "transformer_probe.hpp"

namespace foundry::laws {

namespace p = platform;
using p::Int;
using probe::effect;
using probe::observe;

// Checks the laws of the computations of K on a table of computations and continuations.
template <class K>
void checkLaws() {
  checkLawsWith<K>([](Int x) { return effect<K>(x); },
                   [](const p::Of<K, Int>& m) { return observe(m); });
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

}  // namespace foundry::laws
