// One program over every form of MonadReader: ask, reader, asks and local, run over ReaderT by
// the forms tables of reader_class_test.cpp and reader_forms_lifted_test.cpp; the runner of
// the ReaderT base.
#pragma once

#include <gtest/gtest.h>

#include <functional>
#include <tuple>
#include <vector>

#include "Control/Monad/Reader.hpp"
#include "Control/Monad/Reader/Class.hpp"

namespace foundry::reader_forms {

using platform::IdentityK;
using platform::Int;
using platform::String;
using platform::Unit;
namespace p = platform;
namespace r = control_monad_reader_class;

// ask, reader, asks and local (nested twice), then ask again after them: in the environment 3 it
// gives (3, 31, 6, 300, 3).
using Seen = std::tuple<Int, Int, Int, Int, Int>;
template <class K>
p::Of<K, Seen> program() {
  auto times10 = [](Int e) { return e * 10; };
  return p::bind(r::ask<K>(), [=](Int a) {
    return p::bind(r::local(times10, r::asks<K>([](Int e) { return e + 1; })), [=](Int b) {
      return p::bind(r::reader<K>([](Int e) { return e * 2; }), [=](Int c) {
        return p::bind(r::local(times10, r::local(times10, r::ask<K>())), [=](Int d) {
          return p::fmap([=](Int e) { return Seen(a, b, c, d, e); }, r::ask<K>());
        });
      });
    });
  });
}

using Base = p::ReaderTK<Int, IdentityK>;
template <class A>
A runBase(const p::ReaderT<Int, IdentityK, A>& m) {
  return p::runIdentity(p::runReaderT(m, 3));
}
using W = std::vector<int>;

struct Case {
  const char* form;
  std::function<Seen()> run;
};

// Runs every case and compares its result with (3, 31, 6, 300, 3).
inline void checkForms(const std::vector<Case>& cases) {
  for (const Case& c : cases) {
    SCOPED_TRACE(c.form);
    EXPECT_EQ(c.run(), Seen(3, 31, 6, 300, 3));
  }
}

}  // namespace foundry::reader_forms
