// One program over every form of MonadState: get, put, modify, modifyPrime, state and gets, run
// over a strict StateT by the forms tables of state_forms_test.cpp and state_class_test.cpp
// and by the defaults' test.
#pragma once

#include <gtest/gtest.h>

#include <functional>
#include <vector>

#include "Control/Monad/State.hpp"
#include "Control/Monad/State/Class.hpp"
#include "Control/Monad/State/Strict.hpp"

namespace foundry::state_forms {

using platform::Identity;
using platform::IdentityK;
using platform::Int;
using platform::String;
using platform::Unit;
namespace p = platform;
namespace s = control_monad_state_class;

// get, put, modify, modifyPrime, state and gets in one computation: from state 1 it gives 78 and
// leaves the state 8.
template <class K>
p::Of<K, Int> program() {
  return p::bind(s::get<K>(), [](Int x) {
    return p::then(
        s::put<K>(x + 1),
        p::then(s::modify<K>([](Int v) { return v * 2; }),
                p::then(s::modifyPrime<K>([](Int v) { return v + 3; }),
                        p::bind(s::state<K>([](Int v) { return std::make_pair(v * 10, v + 1); }),
                                [](Int a) { return s::gets<K>([a](Int v) { return a + v; }); }))));
  });
}

using Base = p::StrictStateTK<Int, IdentityK>;
template <class A>
std::pair<A, Int> runBase(const p::StrictStateT<Int, IdentityK, A>& m) {
  return p::runIdentity(p::runStateT(m, 1));
}
using W = std::vector<int>;

struct Case {
  const char* form;
  std::function<std::pair<Int, Int>()> run;  // (value, final state)
};

// Runs every case and compares its value and final state with the program's.
inline void checkForms(const std::vector<Case>& cases) {
  for (const Case& c : cases) {
    SCOPED_TRACE(c.form);
    EXPECT_EQ(c.run(), std::make_pair(Int{78}, Int{8}));
  }
}

}  // namespace foundry::state_forms
