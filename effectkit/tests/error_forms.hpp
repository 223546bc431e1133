// One program over every form of MonadError: tryError, catchError, withError, handleError,
// liftEither and mapError in one computation, run by the forms tables of error_forms_*_test.cpp.
#pragma once

#include <gtest/gtest.h>

#include <functional>
#include <tuple>
#include <vector>

#include "Control/Monad/Error/Class.hpp"
#include "Control/Monad/Except.hpp"

namespace foundry::error_forms {

using platform::Either;
using platform::IdentityK;
using platform::Int;
using platform::String;
namespace p = platform;
namespace e = control_monad_error_class;

using R = Either<String, Int>;
using Seen = std::tuple<R, Int, R, Int, Int, R>;
// Binds six results in turn and gathers them into one Seen. Each failure is caught before the next
// bind, since an uncaught one would skip the remaining steps and leave no tuple to compare.
template <class K>
p::Of<K, Seen> program() {
  auto length = [](const String& s) { return p::pure<K>(Int(s.size())); };
  return p::bind(e::tryError(e::throwError<K, Int>(String(U"x"))), [=](const R& a) {
    // The handler turns the error "abc" into its length, so b is 3.
    return p::bind(e::catchError(e::throwError<K, Int>(String(U"abc")), length), [=](Int b) {
      // withError rewrites the error before tryError captures it, so c holds "q!" and not "q".
      return p::bind(e::tryError(e::withError([](const String& s) { return s + U"!"; },
                                              e::throwError<K, Int>(String(U"q")))),
                     [=](const R& c) {
                       // Nothing fails here, so the handler is passed over and d stays 5; a
                       // handler that ran would give a length instead.
                       return p::bind(e::handleError(length, p::pure<K>(Int{5})), [=](Int d) {
                         return p::bind(e::liftEither<K>(R(p::Right(Int{7}))), [=](Int f) {
                           // Mapping with the identity must leave the failure "m" intact for
                           // tryError below.
                           auto same = e::mapError([](const auto& m) { return m; },
                                                   e::throwError<K, Int>(String(U"m")));
                           return p::fmap([=](const R& g) { return Seen(a, b, c, d, f, g); },
                                          e::tryError(same));
                         });
                       });
                     });
    });
  });
}

// Listed in the order the program binds them: a, b, c, d, f, g.
inline const Seen expected{R(p::Left(String(U"x"))), 3, R(p::Left(String(U"q!"))), 5, 7,
                           R(p::Left(String(U"m")))};

using Base = p::ExceptTK<String, IdentityK>;
template <class A>
A runBase(const p::ExceptT<String, IdentityK, A>& m) {
  // fromRight needs a program that caught all its own errors.
  return p::runIdentity(p::runExceptT(m)).fromRight();
}
using W = std::vector<int>;

struct Case {
  const char* form;
  std::function<Seen()> run;
};

// Runs every case and compares its result with the expected one.
inline void checkForms(const std::vector<Case>& cases) {
  for (const Case& c : cases) {
    SCOPED_TRACE(c.form);
    EXPECT_EQ(c.run(), expected);
  }
}

}  // namespace foundry::error_forms
