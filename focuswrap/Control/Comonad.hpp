// Control.Comonad
//
// Structures that always hold a current value (`extract`) and can be re-centred on each of their
// positions (`duplicate`, `extend`), and structures combined position by position (`apW`, the
// `<@>` operation); their generic operations, their implementations for the platform's types, and
// the co-Kleisli arrows built on them.
//
//   namespace platform = foundry::platform;
//   using namespace foundry::control_comonad;
//   platform::NonEmpty<int> xs(1, {2, 3});
//   extend([](const platform::NonEmpty<int>& s) { return int(s.size()); }, xs);   // 3 :| [2,1]
//   extract(duplicate(xs)) == xs;                                                 // true
//   std::function<std::size_t(platform::String)> len = [](platform::String s) { return s.size(); };
//   duplicate(len)(U"ab")(U"c");                                                  // 3: len(U"ab" <> U"c")
//
// Interfaces: `Comonad<K>` (K also a `platform::Functor`) gives `extract` and `duplicate` or
// `extend` (each is the other's default: `duplicate` is `extend` of the identity, `extend f` is
// `fmap f` after `duplicate`; giving neither fails to compile); `ComonadApply<K>` gives any of
// `apW` (`<@>`, by default the `Applicative`'s `<*>`), `thenW` (`@>`) and `thenLeftW` (`<@`),
// whose defaults map the left values and combine by `apW`.
//
// Operators: `=>>` is `cobind(w, f)`, `<<=` `extendOver(f, w)`, `=<=` `cokleisliCompose(f, g)`
// (f after g), `=>=` `cokleisliThen(f, g)` (f, then g), `<@@>` `apWFlipped(wa, wf)`.
//
// Implementations (all of the platform's types):
//   | type                      | needs                 | current value   | re-centred on           |
//   | Identity, Tagged          | -                     | the value       | itself                  |
//   | NonEmpty                  | -                     | the head        | each suffix (shared)    |
//   | Tree                      | -                     | the root label  | each subtree (shared)   |
//   | std::pair<E, A>, Arg<E, A>| -                     | the second      | itself, E kept          |
//   | std::function<A(M)>       | Monoid M              | at mempty       | shifted by mappend m1   |
//   | IdentityT<W, A>           | Comonad W             | W's             | W's, wrapped            |
//   | functor::Sum<F, G, A>     | Comonad F, Comonad G  | the side's      | the side's, wrapped     |
// `ComonadApply`: Identity, Tree (the platform's `<*>`), NonEmpty (every function on every
// value), pairs (Semigroup E, environments combined left first), functions (Monoid M, the
// platform's `<*>`), IdentityT (ComonadApply W).
//
// Values are computed when built (the structures are strict); a re-centred structure shares the
// cells of the one it came from. `extend` over a list or a tree of any size runs in constant
// stack.
//
// Fixed points: `cfix<K, A>(f)` and `kfix<A>(w)` build one value that refers to itself and
// `wfix<A>(w)` a deferred one; they need a structure that can stand for itself before it exists
// (`Knot<T>`: functions, `platform::Lazy`, and `Identity`, `Tagged`, pairs, `IdentityT` and the
// traced transformer over those). Demanding a position while it is being built raises ErrorCall
// "cfix: the value was demanded before it was produced" (`kfix` likewise).
//
// Cokleisli arrows: `Cokleisli<WK, A, B>` wraps a function from a structure of A values to a B
// (`runCokleisli`); the platform's `Functor`, `Applicative` and `Monad` over B need nothing of WK,
// its `Category`, `Arrow`, `ArrowApply` and `ArrowChoice` (platform/core/arrow.hpp) need
// `Comonad` of WK, its `ArrowLoop` `ComonadApply` of WK and a deferred fed-back component.
//
// Thread-safety: values are immutable and may be shared; deferred parts are computed once.
#pragma once

#include "Control/Comonad/detail/cokleisli.hpp"
#include "Control/Comonad/detail/core.hpp"
