// One program over every form of MonadWriter: writer, tell, listen, listens, pass and censor, run
// over a lazy WriterT by the forms tables of writer_forms_*_test.cpp and writer_class_test.cpp
// and by the defaults' test.
#pragma once

#include <gtest/gtest.h>

#include <functional>
#include <tuple>
#include <vector>

#include "Control/Monad/Writer.hpp"
#include "Control/Monad/Writer/CPS.hpp"
#include "Control/Monad/Writer/Class.hpp"
#include "Control/Monad/Writer/Strict.hpp"

namespace foundry::writer_forms {

using platform::IdentityK;
using platform::Int;
using platform::String;
using platform::Unit;
namespace p = platform;
namespace w = control_monad_writer_class;

using W = std::vector<int>;
using LogFn = std::function<W(const W&)>;
inline W twice(const W& x) {
  W out = x;
  out.insert(out.end(), x.begin(), x.end());
  return out;
}

// writer, tell, listen, listens, pass and censor: gives (7, [1, 2], 1) and writes
// [1, 2, 3, 4, 4, 9].
using Seen = std::tuple<Int, W, std::size_t>;
template <class K>
p::Of<K, Seen> program() {
  auto listened = w::listen(p::then(w::tell<K>(W{1}), w::writer<K>(std::make_pair(Int{7}, W{2}))));
  return p::bind(listened, [](const std::pair<Int, W>& a) {
    return p::bind(
        w::listens([](const W& x) { return x.size(); }, w::tell<K>(W{3})),
        [a](const std::pair<Unit, std::size_t>& b) {
          auto passed = w::pass(
              p::fmap([](Unit) { return std::make_pair(Unit{}, LogFn(twice)); }, w::tell<K>(W{4})));
          auto censored = w::censor([](const W&) { return W{9}; }, w::tell<K>(W{5, 6}));
          return p::then(passed, p::then(censored, p::pure<K>(Seen(a.first, a.second, b.second))));
        });
  });
}
inline const Seen expectedValue{7, W{1, 2}, 1};
inline const W expectedLog{1, 2, 3, 4, 4, 9};

using Base = p::WriterTK<W, IdentityK>;
template <class A>
std::pair<A, W> runBase(const p::WriterT<W, IdentityK, A>& m) {
  return p::runIdentity(p::runWriterT(m));
}

struct Case {
  const char* form;
  std::function<std::pair<Seen, W>()> run;
};

// Runs every case and compares its value and log with the program's.
inline void checkForms(const std::vector<Case>& cases) {
  for (const Case& c : cases) {
    SCOPED_TRACE(c.form);
    auto [value, log] = c.run();
    EXPECT_EQ(value, expectedValue);
    EXPECT_EQ(log, expectedLog);
  }
}

}  // namespace foundry::writer_forms
