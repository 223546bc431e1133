// Values with deferred parts, for the full-evaluation tests.
#pragma once

#include <optional>
#include <string>
#include <variant>
#include <vector>

#include <platform/core/exception.hpp>
#include <platform/core/lazy.hpp>
#include <platform/reflect/generic.hpp>

#include "Control/Fullforce.hpp"

namespace foundry {
namespace fixture {

namespace p = platform;

using platform::Int;
using platform::Lazy;
using platform::String;

inline Lazy<Int> ok(Int v) { return Lazy<Int>::ready(v); }
inline Lazy<Int> bad(String why) {
  return Lazy<Int>([why]() -> Int { p::error(why); });
}
// What rnf of the value raises: its message, or "" when it completes.
template <class F>
std::string failureOf(F&& run) {
  try {
    run();
    return "";
  } catch (const p::ErrorCall& e) {
    return p::utf8(e.message());
  }
}

struct Point {
  Lazy<Int> x;
  Lazy<Int> y;
  Lazy<Int> z;
};
FOUNDRY_GENERIC(Point, x, y, z);
struct Origin {};
FOUNDRY_GENERIC(Origin);
struct Shape : std::variant<Point, Origin> {
  using variant::variant;
};
FOUNDRY_GENERIC_SUM(Shape);

template <class A>
struct Box {
  A held;
  Int count;
  std::vector<A> more;
  std::optional<Lazy<A>> later;
};
FOUNDRY_GENERIC_TEMPLATE((class A), (Box<A>), held, count, more, later);

// A type with an implementation of its own.
struct Opaque {
  Lazy<Int> inside;
};
}  // namespace fixture

template <>
struct control_fullforce::NFData<fixture::Opaque> {
  static void rnf(const fixture::Opaque& o) { control_fullforce::rnf(o.inside); }
};
}  // namespace foundry
