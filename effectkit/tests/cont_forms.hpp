// One program over every form of MonadCont: an escape, a block that never escapes and a label
// loop, run over ContT by the forms tables of cont_forms_*_test.cpp; the runner of the ContT base.
#pragma once

#include <gtest/gtest.h>

#include <functional>
#include <tuple>
#include <vector>

#include "Control/Monad/Cont.hpp"
#include "Control/Monad/Cont/Class.hpp"

namespace foundry::cont_forms {

using platform::IdentityK;
using platform::Int;
using platform::String;
using platform::Unit;
namespace p = platform;
namespace c = control_monad_cont_class;

// An escape that skips the rest of its block, a block that never escapes, and a label loop that
// jumps back while its counter is below 3: gives (1, 2, 3).
using Seen = std::tuple<Int, Int, Int>;
template <class K>
p::Of<K, Seen> program() {
  auto escaped =
      c::callCC<K, Int>([](const auto& k) { return p::then(k(Int{1}), p::pure<K>(Int{99})); });
  auto plain = c::callCC<K, Int>([](const auto&) { return p::pure<K>(Int{2}); });
  auto loop = p::bind(c::label<K, Int>(Int{0}), [](const auto& jumpAndN) {
    if (jumpAndN.second < 3) return jumpAndN.first(jumpAndN.second + 1);
    return p::pure<K>(jumpAndN.second);
  });
  return p::bind(escaped, [=](Int a) {
    return p::bind(plain,
                   [=](Int b) { return p::fmap([=](Int n) { return Seen(a, b, n); }, loop); });
  });
}

using Base = p::ContTK<Unit, IdentityK>;
// Runs a ContT computation of Base, handing its value to out.
template <class A, class F>
void runBase(const p::ContT<Unit, IdentityK, A>& m, F out) {
  p::runIdentity(p::runContT(m, [out](const A& a) {
    out(a);
    return p::Identity<Unit>{p::unit};
  }));
}
// Runs m over Base and gives what project takes out of its value.
template <class A, class F>
Seen seenOf(const p::ContT<Unit, IdentityK, A>& m, F project) {
  Seen seen{};
  runBase(m, [&seen, project](const A& v) { seen = project(v); });
  return seen;
}
using W = std::vector<int>;

struct Case {
  const char* form;
  std::function<Seen()> run;
};

// Runs every case and compares its result with (1, 2, 3).
inline void checkForms(const std::vector<Case>& cases) {
  for (const Case& cs : cases) {
    SCOPED_TRACE(cs.form);
    EXPECT_EQ(cs.run(), Seen(1, 2, 3));
  }
}

}  // namespace foundry::cont_forms
