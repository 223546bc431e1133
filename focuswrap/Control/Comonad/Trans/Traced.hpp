// Control.Comonad.Trans.Traced
//
// The traced transformer: `TracedT<M, WK, A>` is a structure of the comonad WK holding functions
// from trace values of the monoid M to A values. The current value is the current function at
// `mempty`; `trace` reads it at any trace value, and re-centring shifts every function by a trace
// value with `mappend`. The plain traced comonad is `TracedT` over `Identity` (`Traced`,
// `traced`, `runTraced`).
//
//   namespace platform = foundry::platform;
//   namespace control_comonad = foundry::control_comonad;
//   using namespace foundry::control_comonad_trans_traced;
//   auto t = traced<platform::String>([](const platform::String& s) { return s.size(); });
//   trace(platform::String(U"ab"), t);                                         // 2
//   control_comonad::extract(t);                                              // 0
//   trace(platform::String(U"c"), control_comonad::extract(
//       control_comonad::duplicate(t)));                                      // 1
//   trace(platform::String(U"x"), listen(t)).second;                          // U"x"
//
// Operations: `TracedT{wf}`, `runTracedT`, `traced<M>`, `runTraced`, `trace` (no monoid needed),
// `listen`, `listens`, `censor`. Reading `duplicate` x at t1 and the result at t2 reads x at
// `mappend t1 t2`, t1 on the left. Functions are applied only when a value is demanded.
//
// Implementations: `platform::Functor` (Functor of WK), `platform::Applicative` (Applicative WK,
// no monoid), `control_comonad::Comonad` (Monoid M, Comonad WK), `control_comonad::ComonadApply`
// (Monoid M, ComonadApply WK), `ComonadTrans` (Monoid M) and `ComonadHoist` of the tag
// `TracedTT<M>`, `withindex::FunctorWithIndex` (index the pair of the trace value and WK's index),
// `platform::Distributive` (Distributive WK), and `control_comonad::Knot` when WK's structure of
// functions has one (`cfix` and `kfix` over `Traced`).
//
// Thread-safety: values are immutable and may be shared.
#pragma once

#include <type_traits>
#include <utility>

#include "Control/Comonad/Trans/Traced/detail/core.hpp"
#include "WithIndex.hpp"

// imap f x: at trace value t and w's index i, f of the pair (t, i) and of x's value at t.
namespace foundry {
template <class M, class WK>
  requires withindex::IsFunctorWithIndex<WK>
struct withindex::FunctorWithIndex<control_comonad_trans_traced::TracedTK<M, WK>> {
  using index_type = std::pair<M, withindex::Index_t<WK>>;
  template <class F, class A>
  static auto imap(F f, const control_comonad_trans_traced::TracedT<M, WK, A>& x) {
    using I = withindex::Index_t<WK>;
    using Fn = typename control_comonad_trans_traced::TracedT<M, WK, A>::function_type;
    using B = std::decay_t<std::invoke_result_t<F&, const index_type&, const A&>>;
    using Out = control_comonad_trans_traced::TracedT<M, WK, B>;
    return Out{withindex::imap(
        [f = std::move(f)](const I& i, const Fn& g) {
          return typename Out::function_type([f, i, g](const M& t) { return f(index_type(t, i), g(t)); });
        },
        x.runTracedT)};
  }
};
}  // namespace foundry
