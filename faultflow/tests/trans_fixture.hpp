// What the transformer tests share: the call-site stack they throw with, the exception they
// throw, and the name of a bracket's exit case.
#pragma once

#include <string>

#include "Control/Monad/Catch.hpp"

namespace trans_fixture {

inline const control_monad_catch::CallSiteStack cs;

inline platform::IOException oops() { return platform::userError(U"oops"); }

template <class EC>
std::string caseName(const EC& ec) {
  return ec.isSuccess() ? "success" : ec.isException() ? "exception" : "abort";
}

}  // namespace trans_fixture
