// Runs one test body for each of a list of types, each run traced with the type's name: a typed
// test without a test class and registration per type, which keeps the tests cheap to compile.
//
//   TypeList<int, bool>::each([]<class T>() { EXPECT_EQ(T(), T()); });
#pragma once

#include <gtest/gtest.h>

#include <typeinfo>

namespace foundry::fixture {

template <class... Ts>
struct TypeList {
  template <class F>
  static void each(F f) {
    (..., [&] {
      SCOPED_TRACE(typeid(Ts).name());
      f.template operator()<Ts>();
    }());
  }
};

}  // namespace foundry::fixture
