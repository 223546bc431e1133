// Control.Comonad.Trans.Env: the environment transformer and its implementations but for data
// reflection, for Control/Comonad/Trans/Env.hpp and the interface modules; not to be included
// directly.
#pragma once

#include <type_traits>
#include <utility>
#include <vector>

#include <platform/control/identity.hpp>
#include <platform/core/foldable.hpp>
#include <platform/core/monad.hpp>
#include <platform/core/monoid.hpp>
#include <platform/memory/counted.hpp>

#include "Control/Comonad.hpp"
#include "Control/Comonad/Hoist/Class.hpp"
#include "Control/Comonad/Trans/Class.hpp"
#include "Control/Comonad/detail/chained.hpp"

namespace foundry {
namespace control_comonad_trans_env {

// An environment of type E beside a structure of the comonad WK holding A values. The
// environment may be deferred (`local`, the combinations): it is computed when first asked for,
// once, and a chain of `local`s is computed in a loop.
template <class E, class WK, class A>
class EnvT {
 public:
  EnvT(E e, platform::Of<WK, A> w) : env_(std::move(e)), w_(std::move(w)) {}
  EnvT(control_comonad::detail::Chained<E> e, platform::Of<WK, A> w) : env_(std::move(e)), w_(std::move(w)) {}

  // The environment, computed now if it was deferred.
  [[nodiscard]] const E& environment() const { return env_.force(); }
  [[nodiscard]] const platform::Of<WK, A>& wrapped() const noexcept { return w_; }
  // The environment as held, perhaps not yet computed.
  [[nodiscard]] const control_comonad::detail::Chained<E>& heldEnvironment() const noexcept { return env_; }

 private:
  control_comonad::detail::Chained<E> env_;
  platform::Of<WK, A> w_;
};

template <class E>
struct EnvTT;
template <class E, class WK>
struct EnvTK {
  template <class A>
  using of = EnvT<E, WK, A>;
  using inner = WK;
  using trans = EnvTT<E>;
};
template <class E>
struct EnvTT {
  template <class WK>
  using on = EnvTK<E, WK>;
};

// The plain environment comonad: `EnvT` over `Identity`.
template <class E, class A>
using Env = EnvT<E, platform::IdentityK, A>;

// e beside the value v.
template <class E, class V>
Env<std::decay_t<E>, std::decay_t<V>> env(E&& e, V&& v) {
  return {std::forward<E>(e), platform::Identity<std::decay_t<V>>{std::forward<V>(v)}};
}
// The environment and the held value.
template <class E, class A>
std::pair<E, A> runEnv(const Env<E, A>& x) {
  return {x.environment(), x.wrapped().value};
}
// The environment and the wrapped structure.
template <class E, class WK, class A>
std::pair<E, platform::Of<WK, A>> runEnvT(const EnvT<E, WK, A>& x) {
  return {x.environment(), x.wrapped()};
}
template <class E, class WK, class A>
platform::Of<WK, A> lowerEnvT(const EnvT<E, WK, A>& x) {
  return x.wrapped();
}
template <class E, class WK, class A>
E ask(const EnvT<E, WK, A>& x) {
  return x.environment();
}
template <class G, class E, class WK, class A>
auto asks(G&& g, const EnvT<E, WK, A>& x) {
  return g(x.environment());
}
// The environment g of x's (g applied when it is first asked for), the same wrapped structure.
template <class G, class E, class WK, class A>
EnvT<E, WK, A> local(G g, const EnvT<E, WK, A>& x) {
  return {control_comonad::detail::Chained<E>::then(std::move(g), x.heldEnvironment()), x.wrapped()};
}

namespace detail {
// The environment of a combination: `mappend` of the two, left first, when first asked for.
template <class E, class Combine>
control_comonad::detail::Chained<E> combined(const control_comonad::detail::Chained<E>& e1,
                                             const control_comonad::detail::Chained<E>& e2, Combine combine) {
  return control_comonad::detail::Chained<E>::later(
      [e1, e2, combine] { return combine(e1.force(), e2.force()); });
}

// A sequence of elements under `<>` in constant time, listed in a loop: the monoid through which
// the folds read the wrapped structure's `foldMap`.
template <class A>
struct Listing {
  struct Node : platform::Counted {
    Node(A v) : one(std::move(v)) {}
    Node(platform::Ref<Node> l, platform::Ref<Node> r) : left(std::move(l)), right(std::move(r)) {}
    std::optional<A> one;
    platform::Ref<Node> left, right;
  };
  platform::Ref<Node> node;

  std::vector<A> toList() const {
    std::vector<A> out;
    std::vector<const Node*> todo;
    if (node) todo.push_back(node.get());
    while (!todo.empty()) {
      const Node* n = todo.back();
      todo.pop_back();
      if (n->one) {
        out.push_back(*n->one);
        continue;
      }
      todo.push_back(n->right.get());
      todo.push_back(n->left.get());
    }
    return out;
  }
};
}  // namespace detail

}  // namespace control_comonad_trans_env

template <class A>
struct platform::Semigroup<control_comonad_trans_env::detail::Listing<A>> {
  using L = control_comonad_trans_env::detail::Listing<A>;
  static L append(const L& a, const L& b) {
    if (!a.node) return b;
    if (!b.node) return a;
    return {platform::makeCounted<typename L::Node>(a.node, b.node)};
  }
};
template <class A>
struct platform::Monoid<control_comonad_trans_env::detail::Listing<A>> {
  static control_comonad_trans_env::detail::Listing<A> mempty() { return {}; }
};

namespace platform {

template <class E, class WK, class A>
struct KindOf<control_comonad_trans_env::EnvT<E, WK, A>> {
  using type = control_comonad_trans_env::EnvTK<E, WK>;
  using value = A;
};

template <class E, class WK>
  requires IsFunctor<WK>
struct Functor<control_comonad_trans_env::EnvTK<E, WK>> {
  template <class F, class A>
  static control_comonad_trans_env::EnvT<E, WK, ResultOf<F, A>> fmap(F&& f,
                                                                     const control_comonad_trans_env::EnvT<E, WK, A>& x) {
    return {x.heldEnvironment(), Functor<WK>::fmap(std::forward<F>(f), x.wrapped())};
  }
  // Through w's `fmap`; w's own `<$` is not used.
  template <class V, class A>
  static control_comonad_trans_env::EnvT<E, WK, V> replace(const V& v, const control_comonad_trans_env::EnvT<E, WK, A>& x) {
    return {x.heldEnvironment(), Functor<WK>::fmap([v](const A&) { return v; }, x.wrapped())};
  }
};

// `pure` has the environment `mempty`; a combination `mappend`s the environments, left first,
// and combines the wrapped structures by w's `<*>` (the wrapped `*>` and `<*` are not used).
template <class E, class WK>
  requires IsMonoid<E> && IsApplicative<WK>
struct Applicative<control_comonad_trans_env::EnvTK<E, WK>> {
  template <class X>
  using EnvT = control_comonad_trans_env::EnvT<E, WK, X>;

  template <class V>
  static EnvT<std::decay_t<V>> pure(V&& v) {
    return {platform::mempty<E>(), Applicative<WK>::pure(std::forward<V>(v))};
  }
  template <class F, class A>
  static EnvT<ResultOf<F, A>> ap(const EnvT<F>& x, const EnvT<A>& y) {
    return {environment(x, y), platform::ap(x.wrapped(), y.wrapped())};
  }
  template <class F, class A, class B>
  static EnvT<ResultOf<F, A, B>> liftA2(F f, const EnvT<A>& x, const EnvT<B>& y) {
    auto partial = Functor<WK>::fmap([f = std::move(f)](const A& a) { return [f, a](const B& b) { return f(a, b); }; },
                                     x.wrapped());
    return {environment(x, y), platform::ap(partial, y.wrapped())};
  }
  template <class A, class B>
  static EnvT<B> then(const EnvT<A>& x, const EnvT<B>& y) {
    auto keepRight = Functor<WK>::fmap([](const A&) { return [](const B& b) { return b; }; }, x.wrapped());
    return {environment(x, y), platform::ap(keepRight, y.wrapped())};
  }
  template <class A, class B>
  static EnvT<A> thenLeft(const EnvT<A>& x, const EnvT<B>& y) {
    return liftA2([](const A& a, const B&) { return a; }, x, y);
  }

 private:
  template <class X, class Y>
  static control_comonad::detail::Chained<E> environment(const EnvT<X>& x, const EnvT<Y>& y) {
    return control_comonad_trans_env::detail::combined(
        x.heldEnvironment(), y.heldEnvironment(), [](const E& a, const E& b) { return platform::mappend(a, b); });
  }
};

// The environment is never folded; every member goes through w's `foldMap` alone.
template <class E, class WK>
  requires IsFoldable<WK>
struct Foldable<control_comonad_trans_env::EnvTK<E, WK>> {
  template <class F, class A>
  static auto foldMap(F&& f, const control_comonad_trans_env::EnvT<E, WK, A>& x) {
    return platform::foldMap(std::forward<F>(f), x.wrapped());
  }
  template <class A>
  static std::vector<A> toList(const control_comonad_trans_env::EnvT<E, WK, A>& x) {
    using L = control_comonad_trans_env::detail::Listing<A>;
    return platform::foldMap([](const A& a) { return L{platform::makeCounted<typename L::Node>(a)}; }, x.wrapped())
        .toList();
  }
  template <class F, class B, class A>
  static B foldr(F&& f, B z, const control_comonad_trans_env::EnvT<E, WK, A>& x) {
    return Foldable<ListK>::foldr(std::forward<F>(f), std::move(z), toList(x));
  }
};

// The environment passes through; the wrapped structure is traversed.
template <class E, class WK>
  requires IsTraversable<WK>
struct Traversable<control_comonad_trans_env::EnvTK<E, WK>> {
  template <class AK, class F, class A>
  static auto traverse(F f, const control_comonad_trans_env::EnvT<E, WK, A>& x) {
    using B = ValueOf_t<std::invoke_result_t<F&, const A&>>;
    auto env = x.heldEnvironment();
    return Functor<AK>::fmap(
        [env](const Of<WK, B>& w) { return control_comonad_trans_env::EnvT<E, WK, B>(env, w); },
        Traversable<WK>::template traverse<AK>(std::move(f), x.wrapped()));
  }
};

}  // namespace platform

namespace control_comonad {

// Every position of `duplicate` carries the environment of x.
template <class E, class WK>
  requires IsComonad<WK>
struct Comonad<control_comonad_trans_env::EnvTK<E, WK>> {
  template <class X>
  using EnvT = control_comonad_trans_env::EnvT<E, WK, X>;

  template <class A>
  static A extract(const EnvT<A>& x) {
    return control_comonad::extract(x.wrapped());
  }
  template <class A>
  static EnvT<EnvT<A>> duplicate(const EnvT<A>& x) {
    auto env = x.heldEnvironment();
    return {env, control_comonad::extend([env](const platform::Of<WK, A>& w) { return EnvT<A>(env, w); },
                                         x.wrapped())};
  }
  // `fmap` f over the inner structure `duplicate` builds.
  template <class F, class A>
  static EnvT<platform::ResultOf<F, EnvT<A>>> extend(F f, const EnvT<A>& x) {
    auto env = x.heldEnvironment();
    auto inner = control_comonad::extend([env](const platform::Of<WK, A>& w) { return EnvT<A>(env, w); },
                                         x.wrapped());
    return {env, platform::Functor<WK>::fmap(std::move(f), inner)};
  }
};

// The environments combined by `<>`, left first; the structures by w's `<@>`.
template <class E, class WK>
  requires platform::IsSemigroup<E> && IsComonadApply<WK>
struct ComonadApply<control_comonad_trans_env::EnvTK<E, WK>> {
  template <class X>
  using EnvT = control_comonad_trans_env::EnvT<E, WK, X>;

  template <class F, class A>
  static EnvT<platform::ResultOf<F, A>> apW(const EnvT<F>& x, const EnvT<A>& y) {
    return {environment(x, y), control_comonad::apW(x.wrapped(), y.wrapped())};
  }
  template <class A, class B>
  static EnvT<B> thenW(const EnvT<A>& x, const EnvT<B>& y) {
    auto keepRight = platform::Functor<WK>::fmap([](const A&) { return [](const B& b) { return b; }; }, x.wrapped());
    return {environment(x, y), control_comonad::apW(keepRight, y.wrapped())};
  }
  template <class A, class B>
  static EnvT<A> thenLeftW(const EnvT<A>& x, const EnvT<B>& y) {
    auto keepLeft = platform::Functor<WK>::fmap([](const A& a) { return [a](const B&) { return a; }; }, x.wrapped());
    return {environment(x, y), control_comonad::apW(keepLeft, y.wrapped())};
  }

 private:
  template <class X, class Y>
  static control_comonad::detail::Chained<E> environment(const EnvT<X>& x, const EnvT<Y>& y) {
    return control_comonad_trans_env::detail::combined(
        x.heldEnvironment(), y.heldEnvironment(), [](const E& a, const E& b) { return platform::append(a, b); });
  }
};

}  // namespace control_comonad

template <class E>
struct control_comonad_trans_class::ComonadTrans<control_comonad_trans_env::EnvTT<E>> {
  template <class WK, class A>
  static platform::Of<WK, A> lower(const control_comonad_trans_env::EnvT<E, WK, A>& x) {
    return x.wrapped();
  }
};
template <class E>
struct control_comonad_hoist_class::ComonadHoist<control_comonad_trans_env::EnvTT<E>> {
  template <class T, class WK, class A>
  static auto cohoist(const T& t, const control_comonad_trans_env::EnvT<E, WK, A>& x) {
    auto v = t(x.wrapped());
    return control_comonad_trans_env::EnvT<E, platform::KindOf_t<decltype(v)>, A>(x.heldEnvironment(), v);
  }
};
}  // namespace foundry
