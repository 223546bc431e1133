// One program over every form of MonadAccum: look, add, accum and looks, run over AccumT by the
// forms tables of accum_forms_test.cpp and accum_test.cpp and by the defaults' test; the runner
// of the AccumT base.
#pragma once

#include <gtest/gtest.h>

#include <functional>
#include <tuple>
#include <vector>

#include "Control/Monad/Accum.hpp"

namespace foundry::accum_forms {

using platform::IdentityK;
using platform::Int;
using platform::String;
using platform::Unit;
namespace p = platform;
namespace a = control_monad_accum;

// look, add, accum and looks: from the total "t" gives ("t", 3, 4) and adds "xyz".
using Seen = std::tuple<String, std::size_t, std::size_t>;
template <class K>
p::Of<K, Seen> program() {
  return p::bind(a::look<K>(), [](const String& t) {
    return p::then(
        a::add<K>(U"x"),
        p::bind(a::accum<K>([](const String& total) {
                  return std::make_pair(total.size() + 1, String(U"y"));
                }),
                [t](std::size_t n) {
                  return p::then(
                      a::add<K>(U"z"),
                      p::fmap([t, n](std::size_t m) { return Seen(t, n, m); },
                              a::looks<K>([](const String& total) { return total.size(); })));
                }));
  });
}
inline const Seen expected{U"t", 3, 4};

using Base = p::AccumTK<String, IdentityK>;
template <class A>
std::pair<A, String> runBase(const p::AccumT<String, IdentityK, A>& m) {
  return p::runIdentity(p::runAccumT(m, U"t"));
}
using W = std::vector<int>;

struct Case {
  const char* form;
  std::function<std::pair<Seen, String>()> run;
};

// Runs every case and compares its result with the program's value and total.
inline void checkForms(const std::vector<Case>& cases) {
  for (const Case& c : cases) {
    SCOPED_TRACE(c.form);
    EXPECT_EQ(c.run(), std::make_pair(expected, String(U"xyz")));
  }
}

}  // namespace foundry::accum_forms
