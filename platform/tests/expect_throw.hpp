// Checks that an expression throws exactly the exception type E (not a type derived from it) and
// that its display is `text`.
//
//   EXPECT_THROW_TEXT(platform::read<Int>(U"x"), ErrorCall, U"Prelude.read: no parse");
#pragma once

#include <gtest/gtest.h>

#include <cxxabi.h>

#include <cstdlib>
#include <memory>
#include <string>
#include <typeinfo>

#include <platform/core/exception.hpp>
#include <platform/core/show.hpp>

namespace foundry::platform::testing {

// The readable name of a type, for failure messages.
inline std::string typeName(const std::type_info& t) {
  int status = 0;
  std::unique_ptr<char, void (*)(void*)> name(
      abi::__cxa_demangle(t.name(), nullptr, nullptr, &status), std::free);
  return status == 0 && name ? std::string(name.get()) : std::string(t.name());
}

}  // namespace foundry::platform::testing

#define EXPECT_THROW_TEXT(expr, E, text)                                         \
  do {                                                                           \
    try {                                                                        \
      (void)(expr);                                                              \
      ADD_FAILURE() << "expected " #E " from " #expr;                            \
    } catch (const E& e_) {                                                      \
      if (typeid(e_) != typeid(E)) {                                             \
        ADD_FAILURE() << "expected exactly " #E " from " #expr ", got "          \
                      << ::foundry::platform::testing::typeName(typeid(e_));              \
      }                                                                          \
      EXPECT_EQ(::foundry::platform::utf8(::foundry::platform::show(e_)), ::foundry::platform::utf8(text)); \
    } catch (...) {                                                              \
      ADD_FAILURE() << "unexpected exception type from " #expr;                  \
    }                                                                            \
  } while (0)
