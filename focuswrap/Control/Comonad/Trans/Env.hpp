// Control.Comonad.Trans.Env
//
// The environment transformer: `EnvT<E, WK, A>` holds an environment of type E beside a structure
// of the comonad WK; every comonad operation works on the structure and carries the environment
// along. The plain environment comonad is `EnvT` over `Identity` (`Env`, `env`, `runEnv`).
//
//   namespace platform = foundry::platform;
//   namespace control_comonad = foundry::control_comonad;
//   using namespace foundry::control_comonad_trans_env;
//   auto x = env(platform::String(U"cfg"), 7);
//   ask(local([](const platform::String& s) { return s + U"!"; }, x));   // U"cfg!"
//   control_comonad::extract(x);                                         // 7
//   ask(control_comonad::extract(control_comonad::duplicate(x)));        // U"cfg"
//
// Operations: the record `EnvT(e, w)`, `env`, `runEnv`, `runEnvT`, `lowerEnvT`, `ask`, `asks`,
// `local` (g applied to the environment when it is first asked for, once; a chain of `local`s of
// any length is computed in a loop).
//
// Implementations: `platform::Functor` (Functor of WK), `platform::Applicative` (Monoid E,
// Applicative WK), `platform::Foldable` and `platform::Traversable` (of WK; the environment is
// never folded, every fold goes through WK's `foldMap` alone), `control_comonad::Comonad` (Comonad
// WK), `control_comonad::ComonadApply` (Semigroup E, ComonadApply WK), `ComonadTrans` and
// `ComonadHoist` of the tag `EnvTT<E>`, type reflection (`EnvT` of module
// Control.Comonad.Trans.Env, applied to E, WK and A; WK must reflect as a constructor) and
// `platform::Data` (Data of E, of the wrapped structure and of A): the data type `envTDataType()`
// named "Control.Comonad.Trans.Env.EnvT" with its one constructor `envTConstr()` "EnvT" (index 1,
// no field names, prefix), the environment visited before the wrapped structure. `gunfold` of a
// constructor of another index raises ErrorCall "gunfold" (called as "error" at line 124, columns
// 14 to 19 of src/Control/Comonad/Trans/Env in focuswrap:Control.Comonad.Trans.Env).
// `dataCast1<R>(f)` asks f for the one-parameter constructor it is requested at
// (`f.requested()`, a `platform::SomeTypeRep`) and gives `f(platform::Proxy<A>{})` when that is
// `EnvT` applied to E and WK, nothing otherwise; `dataCast2` gives nothing.
//
// Thread-safety: values are immutable and may be shared; a deferred environment is computed once.
#pragma once

#include <optional>
#include <vector>

#include <platform/core/functors.hpp>
#include <platform/reflect/data.hpp>
#include <platform/reflect/typeable.hpp>

#include "Control/Comonad/Trans/Env/detail/core.hpp"

namespace foundry {
namespace control_comonad_trans_env {

// The data type "Control.Comonad.Trans.Env.EnvT" and its constructor "EnvT"; built once, shared.
[[nodiscard]] const platform::DataType& envTDataType();
[[nodiscard]] const platform::Constr& envTConstr();

namespace detail {
// Raises ErrorCall "gunfold" with the call site of the environment record.
[[noreturn]] void gunfoldOtherIndex();
// The constructor `EnvT`, curried: applied to an environment, then to a wrapped structure.
template <class E, class WK, class A>
struct EnvTCon {
  auto operator()(const E& e) const {
    return [e](const platform::Of<WK, A>& w) { return EnvT<E, WK, A>(e, w); };
  }
};
}  // namespace detail

}  // namespace control_comonad_trans_env

namespace platform {

template <>
struct TypeableCon<control_comonad_trans_env::EnvT> {
  static TyCon tyCon();
};
template <IsTypeable E, IsTypeable WK, IsTypeable A>
struct Typeable<control_comonad_trans_env::EnvT<E, WK, A>> {
  static SomeTypeRep typeRep() {
    return mkTrApp(mkTrApp(mkTrApp(mkTrCon(platform::tyCon<control_comonad_trans_env::EnvT>()), platform::typeRep<E>()),
                           platform::typeRep<WK>()),
                   platform::typeRep<A>());
  }
};

template <class E, class WK, class A>
  requires IsData<E> && IsData<Of<WK, A>> && IsData<A> && IsTypeable<WK>
struct Data<control_comonad_trans_env::EnvT<E, WK, A>> {
  using X = control_comonad_trans_env::EnvT<E, WK, A>;
  using Con = control_comonad_trans_env::detail::EnvTCon<E, WK, A>;

  template <class K, class Z>
  static auto gfoldl(K&& k, Z&& z, const X& x) {
    return k(k(z(Con{}), x.environment()), x.wrapped());
  }
  template <class K, class Z>
  static auto gunfold(K&& k, Z&& z, const Constr& c) {
    if (constrIndex(c) != 1) control_comonad_trans_env::detail::gunfoldOtherIndex();
    return k(k(z(Con{}), Proxy<E>{}), Proxy<Of<WK, A>>{});
  }
  static Constr toConstr(const X&) { return control_comonad_trans_env::envTConstr(); }
  static DataType dataTypeOf(const X&) { return control_comonad_trans_env::envTDataType(); }
  template <class R, class F>
  static std::optional<R> dataCast1(const F& f) {
    SomeTypeRep self = mkTrApp(mkTrApp(mkTrCon(platform::tyCon<control_comonad_trans_env::EnvT>()),
                                       platform::typeRep<E>()),
                               platform::typeRep<WK>());
    if (!sameTypeRep(f.requested(), self)) return std::nullopt;
    return f(Proxy<A>{});
  }
  template <class R, class F>
  static std::optional<R> dataCast2(const F&) {
    return std::nullopt;
  }
};

}  // namespace platform
}  // namespace foundry
