// The deferred fields of the environment and store transformers (`detail::Chained`) as memo
// cells, across threads: a link lives while it is computed and while its value is handed back,
// whoever drops the handles to it meanwhile (its own computation or another thread); a wait for a
// link that another thread computes is an interruptible point.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <memory>
#include <optional>
#include <thread>
#include <vector>

#include <platform/core/lazy.hpp>
#include <platform/core/wrappers.hpp>

#include "Control/Comonad/Trans/Env/detail/core.hpp"
#include "Control/Comonad/Trans/Store.hpp"
#include "memo_kinds.hpp"
#include "memo_probes.hpp"
#include "memo_wait.hpp"

namespace foundry::thread_chained_test {

namespace cw = control_comonad;
namespace te = control_comonad_trans_env;
namespace ts = control_comonad_trans_store;
using platform::Int;
using platform::testing::Kind;
using platform::testing::Read;

// ---- held while computed ------------------------------------------------------------------------

using platform::testing::Probe;
using platform::testing::expectHandedBackWhole;
using platform::testing::probes;
using Link = cw::detail::Chained<Probe>;

// The ways a link is computed: each link's value is f() (a step ignores the value before it).
struct LinkKind {
  const char* what;
  std::function<Link(std::function<Probe()>)> make;
};
std::vector<LinkKind> linkKinds() {
  return {
      {"a thunk", [](std::function<Probe()> f) { return Link::later(f); }},
      {"a step", [](std::function<Probe()> f) { return Link::then([f](const Probe&) { return f(); }, Link(Probe(0))); }},
      {"a step above a step", [](std::function<Probe()> f) {
         Link below = Link::then([](const Probe& p) { return Probe(p.v + 1); }, Link(Probe(0)));
         return Link::then([f](const Probe&) { return f(); }, below);
       }},
  };
}

TEST(Chained, ALinkWhoseComputationDropsTheLastHandleToItRunsToTheEnd) {
  for (const LinkKind& k : linkKinds()) {
    SCOPED_TRACE(k.what);
    std::thread([&k] {
      static std::optional<Link> cursor;
      // Held by the computation's captures alone: it expires when they are destroyed.
      auto token = std::make_shared<int>(0);
      std::weak_ptr<int> captures = token;
      bool aliveAfterDrop = false;
      cursor.emplace(k.make([token = std::move(token), &aliveAfterDrop, &captures] {
        cursor.reset();  // the only handle to the link being computed
        aliveAfterDrop = !captures.expired();
        return Probe(42);
      }));
      const Link& x = *cursor;
      const Probe& p = x.force();
      expectHandedBackWhole(aliveAfterDrop, p, 42);
      EXPECT_FALSE(cursor.has_value());
    }).join();
    EXPECT_EQ(probes().count(), 0u) << "a link kept for its reader outlived its thread";
  }
}

TEST(Chained, AHandleDroppedOnAnotherThreadMeanwhileLeavesTheComputationItsLink) {
  for (const LinkKind& k : linkKinds()) {
    SCOPED_TRACE(k.what);
    std::thread([&k] {
      static std::optional<Link> mine;
      std::optional<Link> theirs;
      auto token = std::make_shared<int>(0);
      std::weak_ptr<int> captures = token;
      bool aliveAfterDrop = false;
      mine.emplace(k.make([token = std::move(token), &theirs, &aliveAfterDrop, &captures] {
        mine.reset();
        std::thread([&theirs] { theirs.reset(); }).join();
        aliveAfterDrop = !captures.expired();
        return Probe(5);
      }));
      theirs.emplace(*mine);
      const Link& x = *mine;
      const Probe& p = x.force();
      expectHandedBackWhole(aliveAfterDrop, p, 5);
    }).join();
    EXPECT_EQ(probes().count(), 0u);
  }
}

// A value that counts its copies alive.
struct Kept {
  Kept() { ++live; }
  Kept(const Kept&) { ++live; }
  Kept& operator=(const Kept&) = default;
  ~Kept() { --live; }
  static inline int live = 0;
};

// Links computed one after another in one force: what a link's step forced, and was kept for it
// (a value whose computation dropped its last handle), goes once that link is computed, not once
// the whole chain is.
TEST(Chained, WhatALinksStepKeptGoesWhenTheLinkIsComputed) {
  std::thread([] {
    static std::optional<platform::Lazy<Kept>> cursor;
    int most = 0;
    std::vector<Link> chain;
    chain.reserve(101);
    chain.emplace_back(Probe(0));
    for (int k = 0; k < 100; ++k)
      chain.push_back(Link::then(
          [&most](const Probe& before) {
            most = std::max(most, Kept::live);
            cursor.emplace([] {
              cursor.reset();  // the only handle to the value being computed
              return Kept();
            });
            const platform::Lazy<Kept>& x = *cursor;
            static_cast<void>(x.force());
            return Probe(before.v + 1);
          },
          chain.back()));
    EXPECT_EQ(chain.back().force().v, 100);
    EXPECT_LE(most, 1) << "the values kept for the links' steps lived until the chain was computed";
  }).join();
  EXPECT_EQ(Kept::live, 0);
}

// ---- waits --------------------------------------------------------------------------------------

// The deferred fields as memo cells of the shared wait checks: each computes f().
std::vector<Kind> chainedKinds() {
  using IntLink = cw::detail::Chained<Int>;
  return {
      {"a thunk link",
       [](Read f) {
         IntLink x = IntLink::later(f);
         return Read([x] { return x.force(); });
       }},
      {"a step link above a step",
       [](Read f) {
         IntLink below = IntLink::then([](const Int& q) { return q + 1; }, IntLink(Int{0}));
         IntLink x = IntLink::then([f](const Int&) { return f(); }, below);
         return Read([x] { return x.force(); });
       }},
      {"an EnvT's local environment",
       [](Read f) {
         auto x = te::local([f](const Int&) { return f(); }, te::env(Int{0}, 'c'));
         return Read([x] { return te::ask(x); });
       }},
      {"a StoreT's position after seeks",
       [](Read f) {
         auto s = ts::seeks([f](const Int&) { return f(); }, ts::store([](const Int& q) { return q; }, Int{0}));
         auto t = ts::seeks([](const Int& q) { return q; }, s);
         return Read([t] { return ts::pos(t); });
       }},
  };
}

TEST(ChainedWait, ATimeLimitEndsTheWaitAndTheComputingThreadGoesOn) {
  platform::testing::memo_wait::expectATimeLimitEndsTheWait(chainedKinds());
}

TEST(ChainedWait, AKilledWaiterLeavesItsWaitUnlessMaskedUninterruptibly) {
  platform::testing::memo_wait::expectAKilledWaiterLeavesItsWait(chainedKinds());
}

TEST(ChainedWait, KillingATaskOfATwoTaskCycleReturns) {
  platform::testing::memo_wait::expectKillingATaskOfATwoTaskCycleReturns(chainedKinds());
}

}  // namespace foundry::thread_chained_test
