// Values whose lives a test follows, for the tests of what keeps a memo cell's value alive: every
// live `Probe` is in `probes()`, so a test asks whether the value a read handed back still lives
// without reading it.
//
//   const Probe& p = x.force();
//   EXPECT_TRUE(probes().alive(&p));      // not destroyed
//   EXPECT_EQ(probes().count(), 0u);      // every probe gone, once nothing holds them
#pragma once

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

}  // namespace foundry::platform::testing
