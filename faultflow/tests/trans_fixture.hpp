// What the transformer tests share: the call-site stack they throw with, the exception they
// throw, and what a bracket's release was handed.
#pragma once

#include <exception>
#include <string>

#include "Control/Monad/Catch.hpp"

namespace foundry::trans_fixture {

inline const control_monad_catch::CallSiteStack cs;

inline platform::IOException oops() { return platform::userError(U"oops"); }

// What a release step was handed, exactly: the exit case's display, and the exception it holds
// (to compare with the one that left the bracket).
struct SeenExit {
  std::string text;
  std::exception_ptr exception;
  template <class EC>
  void record(const EC& ec) {
    text = platform::utf8(platform::show(ec));
    exception = ec.isException() ? ec.exceptionValue().pointer() : nullptr;
  }
};

// Runs f, which must raise; gives the exception that left it.
template <class F>
std::exception_ptr raisedBy(F f) {
  try {
    f();
  } catch (...) {
    return std::current_exception();
  }
  return nullptr;
}

}  // namespace foundry::trans_fixture
