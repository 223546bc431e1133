// Values whose lives a test follows, for the tests of what keeps a memo cell's value alive: every
// live `Probe` is in `probes()`, so a test asks whether the value a read handed back still lives
// without reading it.
//
//   const Probe& p = x.force();
//   EXPECT_TRUE(probes().alive(&p));      // not destroyed
//   EXPECT_EQ(probes().count(), 0u);      // every probe gone, once nothing holds them
#pragma once

#include <gtest/gtest.h>

#include <cstddef>
#include <mutex>
#include <set>

namespace foundry::platform::testing {

struct Probes {
  std::mutex m;
  std::set<const void*> live;
  bool alive(const void* p) {
    std::lock_guard<std::mutex> g(m);
    return live.count(p) != 0;
  }
  std::size_t count() {
    std::lock_guard<std::mutex> g(m);
    return live.size();
  }
};
inline Probes& probes() {
  static Probes p;
  return p;
}

struct Probe {
  explicit Probe(long x) : v(x) { enter(); }
  Probe(const Probe& o) : v(o.v) { enter(); }
  Probe& operator=(const Probe&) = delete;
  ~Probe() {
    std::lock_guard<std::mutex> g(probes().m);
    probes().live.erase(this);
  }
  void enter() {
    std::lock_guard<std::mutex> g(probes().m);
    probes().live.insert(this);
  }
  long v;
};

// What a read hands back when the computation it ran dropped the handles to its value meanwhile:
// the computation's captures still lived after the drop (`capturesLived`, which the computation
// noted), and the value handed back, `p`, lives and is the one made, `want`.
inline void expectHandedBackWhole(bool capturesLived, const Probe& p, long want) {
  EXPECT_TRUE(capturesLived) << "the computation's captures were destroyed while it ran";
  EXPECT_TRUE(probes().alive(&p)) << "the value handed back was destroyed";
  EXPECT_EQ(p.v, want);
}

}  // namespace foundry::platform::testing
