// The round-trip property that the fuzz targets of display-form readers share: a value read
// from fuzz text shows back, and the shown text reads to a value that shows the same (and is
// equal, for types that hold no floating-point number: NaN is not equal to itself).
//
//   Maybe<Int> v = platform::readMaybe<Int>(text);
//   if (v) fuzz::checkShowsBack(*v, true);   // aborts, naming the failed property, otherwise
#pragma once

#include <cstdio>
#include <cstdlib>

#include <platform/core/base.hpp>
#include <platform/core/read.hpp>
#include <platform/core/show.hpp>

namespace foundry::fuzz {

// Stops the run with the property that failed and the text it failed on; the fuzzer keeps the
// input.
inline void check(bool holds, const char* property, const platform::String& text) {
  if (holds) return;
  std::fprintf(stderr, "fuzz: %s: %s\n", property, platform::utf8(text).c_str());
  std::abort();
}

template <class T>
void checkShowsBack(const T& v, bool exact) {
  platform::String shown = platform::show(v);
  platform::Maybe<T> again = platform::readMaybe<T>(shown);
  check(again.has_value(), "the shown value does not read", shown);
  check(platform::show(*again) == shown, "the value read back shows differently", shown);
  if (exact) check(*again == v, "the value read back differs", shown);
}

}  // namespace foundry::fuzz
