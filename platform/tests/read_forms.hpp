// Constructor forms of one name that share their first fields ("C x" beside "C x y") are read as
// one alternative of their choice. Tests that compare that reading with the forms read one after
// another put all but the first form of a name behind `apart<Shared>`: as it stands when Shared,
// otherwise behind a mapping, which the choice runs as an alternative of its own.
#pragma once

#include <platform/core/read.hpp>

namespace foundry::platform::testing {

template <bool Shared, class T>
ReadPrec<T> apart(const ReadPrec<T>& p) {
  if constexpr (Shared) {
    return p;
  } else {
    return fmap([](T x) { return x; }, p);
  }
}

}  // namespace foundry::platform::testing
