// Data.Functor.Compat
//
// `unzip`: a container of pairs taken apart into the container of first components and the
// container of second components, each by the container's `fmap`.
//
//   namespace fc = foundry::data_functor_compat;
//   auto [ns, cs] = fc::unzip(std::vector<std::pair<int, char>>{{1, 'a'}, {2, 'b'}});
//   // ns == {1, 2}, cs == {'a', 'b'}
#pragma once

#include <utility>

#include <platform/core/monad.hpp>

namespace foundry::data_functor_compat {

// (fmap first xs, fmap second xs). Components that are deferred values stay unevaluated.
template <class FP>
auto unzip(const FP& xs) {
  auto firsts = platform::fmap([](const auto& p) { return p.first; }, xs);
  auto seconds = platform::fmap([](const auto& p) { return p.second; }, xs);
  return std::pair(std::move(firsts), std::move(seconds));
}

using platform::fmap;
using platform::Functor;
using platform::replace;

}  // namespace foundry::data_functor_compat
