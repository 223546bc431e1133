// locator/System/Locator/detail/facade.hpp
//
// The wrapping of rule results into a facade's path type: strings, pairs, lists and optional
// results, element by element; truth values pass through. Not to be included directly.
#pragma once

#include <optional>
#include <utility>
#include <vector>

#include <platform/bytes/bytestring.hpp>

namespace foundry::locator::detail {

template <class Wrap>
auto wrapAll(Wrap w, platform::ShortByteString&& s) {
  return w(std::move(s));
}
template <class Wrap>
bool wrapAll(Wrap, bool b) {
  return b;
}
template <class Wrap>
auto wrapAll(Wrap w, std::pair<platform::ShortByteString, platform::ShortByteString>&& p) {
  return std::pair(w(std::move(p.first)), w(std::move(p.second)));
}
template <class Wrap>
auto wrapAll(Wrap w, std::vector<platform::ShortByteString>&& xs) {
  std::vector<decltype(w(std::move(xs.front())))> r;
  r.reserve(xs.size());
  for (auto& x : xs) r.push_back(w(std::move(x)));
  return r;
}
template <class Wrap>
auto wrapAll(Wrap w, std::optional<platform::ShortByteString>&& x) {
  using P = decltype(w(std::move(*x)));
  if (!x) return std::optional<P>();
  return std::optional<P>(w(std::move(*x)));
}

}  // namespace foundry::locator::detail
