// Checks that an expression throws exactly the exception type E and that its display is `text`.
#pragma once

#include <gtest/gtest.h>

#include <platform/core/exception.hpp>
#include <platform/core/show.hpp>

#define EXPECT_THROW_TEXT(expr, E, text)                                         \
  do {                                                                           \
    try {                                                                        \
      (void)(expr);                                                              \
      ADD_FAILURE() << "expected " #E " from " #expr;                            \
    } catch (const E& e_) {                                                      \
      EXPECT_EQ(::platform::utf8(::platform::show(e_)), ::platform::utf8(text)); \
    } catch (...) {                                                              \
      ADD_FAILURE() << "unexpected exception type from " #expr;                  \
    }                                                                            \
  } while (0)
