// A monoid that shows how its values were combined: `append` of x and y is "(x<>y)" and `mempty`
// is "e", so a fold's result spells out its nesting and where the unit stands.
#pragma once

#include <platform/core/base.hpp>
#include <platform/core/monoid.hpp>

namespace foundry {
namespace trace {
struct Trace {
  platform::String s;
  friend bool operator==(const Trace&, const Trace&) = default;
};
}  // namespace trace

template <>
struct platform::Semigroup<trace::Trace> {
  static trace::Trace append(const trace::Trace& a, const trace::Trace& b) { return {U"(" + a.s + U"<>" + b.s + U")"}; }
};
template <>
struct platform::Monoid<trace::Trace> {
  static trace::Trace mempty() { return {U"e"}; }
};
}  // namespace foundry
