// Control.Monad.Cont.Class
//
// `MonadCont<K>`: computations of the tag K that can capture the rest of themselves as an escape
// (`callCC`), with `label`, `label_` and `liftCallCC`. Implemented by `ContT` and passed through
// every other transformer but `SelectT`.
//
//   namespace c = foundry::control_monad_cont_class;
//   namespace platform = foundry::platform;
//   using K = platform::StateTK<int, platform::ContTK<platform::Unit, platform::IdentityK>>;
//   auto m = c::callCC<K, int>([](auto escape) {
//     auto rest = [](platform::Unit) { return platform::pure<K>(0); };
//     return platform::then(K::put(1), platform::bind(escape(7), rest));
//   });
//   // run from state 0: the value is 7 and the state 1, which the jump keeps
//
// An escape is a function object: `escape(a)` is a computation of result `Unit` and
// `escape.template operator()<B>(a)` (or `escape.template to<B>(a)` for the platform's own) one of
// result B; it can be kept and used after `callCC` has finished. Implementing the interface:
// specialise `MonadCont<K>` with `template <class A, class F> static auto callCC(F)`, handing f an
// escape of that shape; its required interface is `platform::Monad<K>`.
#pragma once

#include <tuple>
#include <type_traits>
#include <utility>

#include <platform/control/trans.hpp>
#include <platform/control/transformers/accum.hpp>
#include <platform/control/transformers/cont.hpp>
#include <platform/control/transformers/except.hpp>
#include <platform/control/transformers/identity.hpp>
#include <platform/control/transformers/maybe.hpp>
#include <platform/control/transformers/reader.hpp>
#include <platform/control/transformers/rws.hpp>
#include <platform/control/transformers/state.hpp>
#include <platform/control/transformers/writer.hpp>
#include <platform/core/base.hpp>
#include <platform/core/monad.hpp>
#include <platform/core/monoid.hpp>
#include <platform/memory/counted.hpp>

namespace foundry::control_monad_cont_class {

template <class K>
struct MonadCont;

template <class K>
concept IsMonadCont = requires { sizeof(MonadCont<K>); } && platform::IsMonad<K>;

// Runs the computation f makes of the escape to the point where `callCC` gives its value (of
// type A).
template <class K, class A, class F>
  requires IsMonadCont<K>
platform::Of<K, A> callCC(F f) {
  return MonadCont<K>::template callCC<A>(std::move(f));
}

namespace detail {

// Calls an escape for a result of type B.
template <class B, class Esc, class X>
auto jump(const Esc& escape, const X& x) {
  if constexpr (requires { escape.template operator()<B>(x); }) {
    return escape.template operator()<B>(x);
  } else {
    return escape(x);
  }
}

// An escape of a transformer: the inner escape c and how to make the transformer's computation
// of result B from it and the escaped value.
template <class A, class C, class Make>
struct Escape {
  C c;
  Make make;
  template <class B = platform::Unit>
  auto operator()(const A& a) const {
    return make.template operator()<B>(c, a);
  }
  template <class B>
  auto to(const A& a) const {
    return make.template operator()<B>(c, a);
  }
};
template <class A, class C, class Make>
Escape<A, C, Make> escape(C c, Make make) {
  return {std::move(c), std::move(make)};
}

}  // namespace detail

// The jump of `label`: a function from a value to a computation of result B.
template <class K, class A, class B>
struct LabelJump {
  // What a jump returns to: the escape of the `callCC` that `label` ran.
  struct Target : platform::Counted {
    virtual platform::Of<K, B> jump(const LabelJump& self, const A& a) const = 0;
  };
  platform::Ref<Target> target;
  // Returns control to where `label` gave its pair, which now gives (this jump, a).
  platform::Of<K, B> operator()(const A& a) const { return target->jump(*this, a); }
};

// A computation giving (jump, a); see `LabelJump`.
template <class K, class B = platform::Unit, class A>
  requires IsMonadCont<K>
auto label(A a) {
  using J = LabelJump<K, A, B>;
  using P = std::pair<J, A>;
  return callCC<K, P>([a = std::move(a)](auto k) {
    struct Target : J::Target {
      explicit Target(decltype(k) e) : escape(std::move(e)) {}
      platform::Of<K, B> jump(const J& self, const A& b) const override {
        return detail::jump<B>(escape, P(self, b));
      }
      decltype(k) escape;
    };
    return platform::pure<K>(P(J{platform::makeCounted<Target>(std::move(k))}, a));
  });
}

// A computation giving an action go: running go returns control to where `label_` gave it, which
// gives go again.
template <class K, class B = platform::Unit>
  requires IsMonadCont<K>
auto label_() {
  using J = LabelJump<K, platform::Unit, B>;
  return platform::fmap(
      [](const std::pair<J, platform::Unit>& p) { return p.first(platform::unit); },
      label<K, B>(platform::unit));
}

// The `callCC` of t over MK made from an operation f of MK of the shape of `callCC` whose results
// are computations of t over MK: f receives a function h of an inner escape `exit` and gives an
// inner computation; g receives the escape of t and gives the computation of t to run.
template <class TT, class MK, class A, class B = platform::Unit, class F, class G>
  requires platform::IsMonadTrans<TT> && platform::IsMonad<MK>
auto liftCallCC(F f, G g) {
  using TK = typename TT::template on<MK>;
  using X = platform::Of<TK, A>;
  auto h = [g = std::move(g)](const auto& exit) {
    auto e = [exit](const A& x) -> platform::Of<TK, B> {
      return platform::lift<TT>(detail::jump<B>(exit, platform::pure<TK>(x)));
    };
    return platform::pure<MK>(X(g(e)));
  };
  return platform::join(platform::lift<TT>(f(std::move(h))));
}

// ---- Implementations --------------------------------------------------------------------------

template <class R, class MK>
struct MonadCont<platform::ContTK<R, MK>> {
  template <class A, class F>
  static platform::ContT<R, MK, A> callCC(F f) {
    return platform::ContTK<R, MK>::template callCC<A>(std::move(f));
  }
};

// Escape a resumes the inner continuation with `Right a`.
template <class E, class MK>
  requires IsMonadCont<MK>
struct MonadCont<platform::ExceptTK<E, MK>> {
  template <class A, class F>
  static platform::ExceptT<E, MK, A> callCC(F f) {
    using X = platform::Either<E, A>;
    return platform::ExceptT<E, MK, A>(
        control_monad_cont_class::callCC<MK, X>([f = std::move(f)](const auto& c) {
          return platform::runExceptT(
              f(detail::escape<A>(c, []<class B>(const auto& inner, const A& a) {
                return platform::ExceptT<E, MK, B>(
                    detail::jump<platform::Either<E, B>>(inner, X(platform::Right(a))));
              })));
        }));
  }
};
template <class MK>
  requires IsMonadCont<MK>
struct MonadCont<platform::IdentityTK<MK>> {
  template <class A, class F>
  static platform::IdentityT<MK, A> callCC(F f) {
    return platform::IdentityT<MK, A>(
        control_monad_cont_class::callCC<MK, A>([f = std::move(f)](const auto& c) {
          return platform::runIdentityT(
              f(detail::escape<A>(c, []<class B>(const auto& inner, const A& a) {
                return platform::IdentityT<MK, B>(detail::jump<B>(inner, a));
              })));
        }));
  }
};
template <class MK>
  requires IsMonadCont<MK>
struct MonadCont<platform::MaybeTK<MK>> {
  template <class A, class F>
  static platform::MaybeT<MK, A> callCC(F f) {
    return platform::MaybeT<MK, A>(
        control_monad_cont_class::callCC<MK, platform::Maybe<A>>([f = std::move(f)](const auto& c) {
          return platform::runMaybeT(
              f(detail::escape<A>(c, []<class B>(const auto& inner, const A& a) {
                return platform::MaybeT<MK, B>(
                    detail::jump<platform::Maybe<B>>(inner, platform::Maybe<A>(a)));
              })));
        }));
  }
};
// The escape ignores the environment where it is used.
template <class R, class MK>
  requires IsMonadCont<MK>
struct MonadCont<platform::ReaderTK<R, MK>> {
  template <class A, class F>
  static platform::ReaderT<R, MK, A> callCC(F f) {
    return platform::ReaderT<R, MK, A>([f = std::move(f)](const R& r) {
      return control_monad_cont_class::callCC<MK, A>([f, r](const auto& c) {
        return platform::runReaderT(
            f(detail::escape<A>(c,
                                []<class B>(const auto& inner, const A& a) {
                                  return platform::ReaderT<R, MK, B>(
                                      [inner, a](const R&) { return detail::jump<B>(inner, a); });
                                })),
            r);
      });
    });
  }
};

namespace detail {
// The state transformers: the escape resumes with the state current where it is used.
template <class TK, class S, class MK>
struct StateCallCC {
  template <class A, class F>
  static platform::Of<TK, A> callCC(F f) {
    using P = std::pair<A, S>;
    return platform::Of<TK, A>([f = std::move(f)](const S& s) {
      return control_monad_cont_class::callCC<MK, P>([f, s](const auto& c) {
        return platform::runStateT(
            f(detail::escape<A>(c,
                                []<class B>(const auto& inner, const A& a) {
                                  return platform::Of<TK, B>([inner, a](const S& now) {
                                    return detail::jump<std::pair<B, S>>(inner, P(a, now));
                                  });
                                })),
            s);
      });
    });
  }
};
// The three RWST forms: the escape resumes with the current state and the log at entry of
// `callCC`. They share one representation (a function of the environment, the state and the log
// so far), so for the lazy and strict forms this is also the escape resuming with the empty log
// for the block: what the block wrote before the jump is lost.
template <class TK>
struct RWSCallCC {
  using R = typename TK::env_type;
  using W = typename TK::log_type;
  using S = typename TK::state_type;
  using MK = typename TK::inner;
  template <class A, class F>
  static platform::Of<TK, A> callCC(F f) {
    using T = std::tuple<A, S, W>;
    return TK::template rwsTFrom<A>([f = std::move(f)](const R& r, const S& s, const W& w) {
      return control_monad_cont_class::callCC<MK, T>([f, r, s, w](const auto& c) {
        return platform::runRWSTFrom(
            f(detail::escape<A>(
                c,
                [w]<class B>(const auto& inner, const A& a) {
                  return TK::template rwsTFrom<B>([inner, a, w](const R&, const S& now, const W&) {
                    return detail::jump<std::tuple<B, S, W>>(inner, T(a, now, w));
                  });
                })),
            r, s, w);
      });
    });
  }
};
// The three WriterT forms: the escape resumes with the log at entry of `callCC` (for the lazy and
// strict forms, as the rows have it, the block's own log before the jump is lost).
template <class TK>
struct WriterCallCC {
  using W = typename TK::log_type;
  using MK = typename TK::inner;
  template <class A, class F>
  static platform::Of<TK, A> callCC(F f) {
    using P = std::pair<A, W>;
    return TK::template writerTFrom<A>([f = std::move(f)](const W& w) {
      return control_monad_cont_class::callCC<MK, P>([f, w](const auto& c) {
        return platform::runWriterTFrom(
            f(detail::escape<A>(c,
                                [w]<class B>(const auto& inner, const A& a) {
                                  return TK::template writerTFrom<B>([inner, a, w](const W&) {
                                    return detail::jump<std::pair<B, W>>(inner, P(a, w));
                                  });
                                })),
            w);
      });
    });
  }
};
}  // namespace detail

template <class S, class MK>
  requires IsMonadCont<MK>
struct MonadCont<platform::StateTK<S, MK>> : detail::StateCallCC<platform::StateTK<S, MK>, S, MK> {
};
template <class S, class MK>
  requires IsMonadCont<MK>
struct MonadCont<platform::StrictStateTK<S, MK>>
    : detail::StateCallCC<platform::StrictStateTK<S, MK>, S, MK> {};
template <class R, class W, class S, class MK>
  requires IsMonadCont<MK> && platform::IsMonoid<W>
struct MonadCont<platform::RWSTK<R, W, S, MK>> : detail::RWSCallCC<platform::RWSTK<R, W, S, MK>> {};
template <class R, class W, class S, class MK>
  requires IsMonadCont<MK> && platform::IsMonoid<W>
struct MonadCont<platform::StrictRWSTK<R, W, S, MK>>
    : detail::RWSCallCC<platform::StrictRWSTK<R, W, S, MK>> {};
template <class R, class W, class S, class MK>
  requires IsMonadCont<MK> && platform::IsMonoid<W>
struct MonadCont<platform::CPSRWSTK<R, W, S, MK>>
    : detail::RWSCallCC<platform::CPSRWSTK<R, W, S, MK>> {};
template <class W, class MK>
  requires IsMonadCont<MK> && platform::IsMonoid<W>
struct MonadCont<platform::WriterTK<W, MK>> : detail::WriterCallCC<platform::WriterTK<W, MK>> {};
template <class W, class MK>
  requires IsMonadCont<MK> && platform::IsMonoid<W>
struct MonadCont<platform::StrictWriterTK<W, MK>>
    : detail::WriterCallCC<platform::StrictWriterTK<W, MK>> {};
template <class W, class MK>
  requires IsMonadCont<MK> && platform::IsMonoid<W>
struct MonadCont<platform::CPSWriterTK<W, MK>>
    : detail::WriterCallCC<platform::CPSWriterTK<W, MK>> {};
// AccumT: the escape resumes with the escaped value and the empty amount (`mempty`): the block's
// additions before the jump are dropped, and the total the block started from is not added again.
template <class W, class MK>
  requires IsMonadCont<MK> && platform::IsMonoid<W>
struct MonadCont<platform::AccumTK<W, MK>> {
  template <class A, class F>
  static platform::AccumT<W, MK, A> callCC(F f) {
    using P = std::pair<A, W>;
    return platform::AccumT<W, MK, A>([f = std::move(f)](const W& w) {
      return control_monad_cont_class::callCC<MK, P>([f, w](const auto& c) {
        return platform::runAccumT(
            f(detail::escape<A>(c,
                                []<class B>(const auto& inner, const A& a) {
                                  return platform::AccumT<W, MK, B>([inner, a](const W&) {
                                    return detail::jump<std::pair<B, W>>(
                                        inner, P(a, platform::mempty<W>()));
                                  });
                                })),
            w);
      });
    });
  }
};

}  // namespace foundry::control_monad_cont_class

// ---- Type reflection --------------------------------------------------------------------------
// `MonadCont` reflects as "MonadCont" in module Control.Monad.Cont.Class of effectkit, of kind
// (Type -> Type) -> Constraint: the computation.
#include "Control/Monad/detail/Reflection.hpp"

namespace foundry::platform {
template <>
struct TypeableCon<control_monad_cont_class::MonadCont> {
  static TyCon tyCon() {
    return effectkit_detail::interfaceCon(U"Control.Monad.Cont.Class", U"MonadCont",
                                          {effectkit_detail::computationKind()});
  }
};
}  // namespace foundry::platform
