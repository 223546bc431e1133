// locator/System/Locator/detail/facade.hpp
//
// The wrapping of rule results into a facade's path type: strings, pairs, lists and optional
// results, element by element; truth values pass through. Not to be included directly.
#pragma once

#include <optional>
#include <utility>
#include <vector>

#include <platform/bytes/bytestring.hpp>

namespace locator::detail {

template <class Wrap>
auto wrapAll(Wrap w, const platform::ShortByteString& s) {
  return w(s);
}
template <class Wrap>
bool wrapAll(Wrap, bool b) {
  return b;
}
template <class Wrap>
auto wrapAll(Wrap w, const std::pair<platform::ShortByteString, platform::ShortByteString>& p) {
  return std::pair(w(p.first), w(p.second));
}
template <class Wrap>
auto wrapAll(Wrap w, const std::vector<platform::ShortByteString>& xs) {
  std::vector<decltype(w(xs.front()))> r;
  r.reserve(xs.size());
  for (const auto& x : xs) r.push_back(w(x));
  return r;
}
template <class Wrap>
auto wrapAll(Wrap w, const std::optional<platform::ShortByteString>& x) {
  using P = decltype(w(*x));
  if (!x) return std::optional<P>();
  return std::optional<P>(w(*x));
}

}  // namespace locator::detail
