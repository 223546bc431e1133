// One program over every form of MonadSelect (select, ranked by -x), run over SelectT by the forms
// tables of select_test.cpp and select_forms_output_test.cpp; the runner of the SelectT base.
#pragma once

#include <gtest/gtest.h>

#include <functional>
#include <tuple>
#include <vector>

#include "Control/Monad/Select.hpp"

namespace foundry::select_forms {

using platform::Identity;
using platform::IdentityK;
using platform::Int;
using platform::String;
using platform::Unit;
namespace p = platform;
namespace s = control_monad_select;

// The candidate with the larger rank; with ranks -x it picks 3 of 3 and 4.
template <class K>
p::Of<K, int> program() {
  return s::select<K, int>([](const auto& rank) { return rank(3) >= rank(4) ? 3 : 4; });
}

using Base = p::SelectTK<int, IdentityK>;
// Runs a SelectT of Base, ranking each candidate outcome by -(its value) as `value` extracts it.
template <class A, class V>
A runBase(const p::SelectT<int, IdentityK, A>& m, V value) {
  return p::runIdentity(p::runSelectT(m, [value](const A& x) { return Identity<int>{-value(x)}; }));
}
using W = std::vector<int>;

struct Case {
  const char* form;
  std::function<int()> run;
};

// Runs every case: each chooses 3.
inline void checkForms(const std::vector<Case>& cases) {
  for (const Case& c : cases) {
    SCOPED_TRACE(c.form);
    EXPECT_EQ(c.run(), 3);
  }
}

}  // namespace foundry::select_forms
