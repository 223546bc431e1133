// platform/control/fix.hpp
//
// Fixed points of `Identity` and `IO` computations (`MonadFix`, core/foldable.hpp): the body
// receives the computation's own value, deferred, and may keep it without forcing it.
//
//   namespace platform = foundry::platform;
//   struct Node { int v; platform::Lazy<Node> next; };
//   auto m = platform::mfix<platform::IdentityK, Node>([](const platform::Lazy<Node>& self) {
//     return platform::Identity<Node>{Node{1, self}};         // a node whose next is itself
//   });
//   platform::runIdentity(m).next.force().v;                   // 1
//
// Forcing the value before the body has produced it fails with `ErrorCall` "mfix: the value was
// demanded before it was produced" (`Identity`) or "cyclic evaluation in fixIO" (`IO`).
#pragma once

#include <platform/control/identity.hpp>
#include <platform/control/io.hpp>
#include <platform/core/foldable.hpp>

namespace foundry::platform {

template <>
struct MonadFix<IdentityK> {
  template <class A, class F>
  static Identity<A> mfix(F f) {
    detail::FixCell<A> cell;
    Identity<A> r = f(cell.value(U"mfix: the value was demanded before it was produced"));
    cell.slot->emplace(runIdentity(r));
    return r;
  }
};
template <>
struct MonadFix<IOK> {
  template <class A, class F>
  static IO<A> mfix(F f) {
    return suspendIO([f] {
      detail::FixCell<A> cell;
      return Monad<IOK>::bind(f(cell.value(U"cyclic evaluation in fixIO")), [cell](const A& a) {
        cell.slot->emplace(a);
        return Applicative<IOK>::pure(a);
      });
    });
  }
};

}  // namespace foundry::platform
