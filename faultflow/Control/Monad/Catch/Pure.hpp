// Control.Monad.Catch.Pure
//
// `CatchT<MK, A>`: throwing, catching and bracketing without the runtime's exceptions. A failure is
// a result value, `Left` of a `SomeException`; each step looks at the result of the one before and
// goes on or hands the failure on. Over `Identity` this is a pure exception layer (`runCatch`);
// over any other computation it adds a failure channel on top of that computation's effects,
// which it neither undoes nor intercepts.
//
//   namespace p = foundry::control_monad_catch_pure;
//   namespace platform = foundry::platform;
//   namespace monad_catch = foundry::control_monad_catch;
//   using K = p::CatchTK<platform::IdentityK>;
//   platform::CallSiteStack cs;
//   auto m = monad_catch::catchM<platform::IOException>(
//       cs, monad_catch::throwM<K, int>(cs, platform::userError(U"x")),
//       [](const platform::IOException&) { return platform::pure<K>(1); });
//   p::runCatch(m);                                   // Right 1
//
// `CatchT` binds run in constant stack over any inner computation (it is built on `ExceptT`).
// It implements the standard interfaces (mapping, sequencing, choice, `MonadIO`, lifting,
// `Foldable`, `Traversable`, `MonadFix`), the three interfaces of Control.Monad.Catch, and passes
// the state, reader, writer and combined interfaces of effectkit to the inner computation.
// Values are immutable and may be run by any number of threads at once.
#pragma once

#include <type_traits>
#include <utility>
#include <vector>

#include <platform/control/identity.hpp>
#include <platform/control/io.hpp>
#include <platform/control/trans.hpp>
#include <platform/control/transformers/except.hpp>
#include <platform/core/base.hpp>
#include <platform/core/callsite.hpp>
#include <platform/core/exception.hpp>
#include <platform/core/foldable.hpp>
#include <platform/core/lazy.hpp>
#include <platform/core/monad.hpp>

#include "Control/Monad/Catch.hpp"
#include "Control/Monad/RWS/Class.hpp"
#include "Control/Monad/Reader/Class.hpp"
#include "Control/Monad/State/Class.hpp"
#include "Control/Monad/Writer/Class.hpp"

namespace foundry {
namespace control_monad_catch_pure {

using platform::SomeException;

struct CatchTT;
template <class MK>
struct CatchTK;

template <class MK, class A>
class CatchT {
 public:
  using value_type = A;
  using Inner = platform::Of<MK, platform::Either<SomeException, A>>;
  // The `CatchT` around an inner computation of `Left` failure or `Right` value.
  explicit CatchT(const Inner& m) : body_(m) {}
  explicit CatchT(platform::ExceptT<SomeException, MK, A> body) : body_(std::move(body)) {}
  [[nodiscard]] const platform::ExceptT<SomeException, MK, A>& body() const noexcept { return body_; }

 private:
  platform::ExceptT<SomeException, MK, A> body_;
};

template <class MK>
struct CatchTK {
  template <class A>
  using of = CatchT<MK, A>;
  using inner = MK;
  using trans = CatchTT;
};
struct CatchTT {
  template <class MK>
  using on = CatchTK<MK>;
};

// Its inner computation, unchanged.
template <class MK, class A>
auto runCatchT(const CatchT<MK, A>& m) {
  return platform::runExceptT(m.body());
}
// The result of a `CatchT` over `Identity`.
template <class A>
platform::Either<SomeException, A> runCatch(const CatchT<platform::IdentityK, A>& m) {
  return platform::runIdentity(runCatchT(m));
}
// The `CatchT` whose inner computation is f applied to m's.
template <class F, class MK, class A>
auto mapCatchT(F f, const CatchT<MK, A>& m) {
  using N = std::decay_t<std::invoke_result_t<F&, decltype(runCatchT(m))>>;
  using NK = platform::KindOf_t<N>;
  using B = typename control_monad_catch::detail::RightOf<platform::ValueOf_t<N>>::type;
  return CatchT<NK, B>(f(runCatchT(m)));
}

namespace detail {
template <class MK>
using EK = platform::ExceptTK<SomeException, MK>;
// The failure of `fail`: a user error with the message.
SomeException failure(const platform::String& message);
// The one failure of `empty` and `mzero`.
const SomeException& emptyFailure();
// The call-site stack of the abort of `mfix`.
const platform::CallStack& mfixCallStack();
}  // namespace detail

}  // namespace control_monad_catch_pure

template <class MK, class A>
struct platform::KindOf<control_monad_catch_pure::CatchT<MK, A>> {
  using type = control_monad_catch_pure::CatchTK<MK>;
  using value = A;
};
template <class MK>
struct platform::Trampolined<control_monad_catch_pure::CatchTK<MK>> : std::true_type {};

// "CatchT" in module Control.Monad.Catch.Pure of faultflow, of kind (Type -> Type) -> Type -> Type.
template <>
struct platform::TypeableCon<control_monad_catch_pure::CatchT> {
  static TyCon tyCon();
};

// ---- Functor, Applicative, Monad, MonadFail, Alternative, MonadPlus, MonadTrans ----------------

template <class MK>
struct platform::Functor<control_monad_catch_pure::CatchTK<MK>> {
  template <class F, class A>
  static auto fmap(F f, const control_monad_catch_pure::CatchT<MK, A>& m) {
    using B = ResultOf<F, A>;
    return control_monad_catch_pure::CatchT<MK, B>(
        Functor<control_monad_catch_pure::detail::EK<MK>>::fmap(std::move(f), m.body()));
  }
  // x `<$` m: the success value built once.
  template <class B, class A>
  static auto replace(const B& x, const control_monad_catch_pure::CatchT<MK, A>& m) {
    return fmap([x](const A&) { return x; }, m);
  }
};
template <class MK>
struct platform::Applicative<control_monad_catch_pure::CatchTK<MK>> {
  template <class A>
  static auto pure(A&& a) {
    using V = std::decay_t<A>;
    return control_monad_catch_pure::CatchT<MK, V>(
        Applicative<control_monad_catch_pure::detail::EK<MK>>::pure(std::forward<A>(a)));
  }
};
template <class MK>
struct platform::Monad<control_monad_catch_pure::CatchTK<MK>> {
  template <class A, class F>
  static auto bind(const control_monad_catch_pure::CatchT<MK, A>& m, F k) {
    using MB = std::decay_t<std::invoke_result_t<F&, const A&>>;
    return MB(Monad<control_monad_catch_pure::detail::EK<MK>>::bind(
        m.body(), [k = std::move(k)](const A& a) { return k(a).body(); }));
  }
  template <class A, class B>
  static auto then(const control_monad_catch_pure::CatchT<MK, A>& m,
                   const control_monad_catch_pure::CatchT<MK, B>& n) {
    return bind(m, [n](const A&) { return n; });
  }
};
template <class MK>
struct platform::MonadFail<control_monad_catch_pure::CatchTK<MK>> {
  template <class A>
  static control_monad_catch_pure::CatchT<MK, A> fail(const String& message) {
    return control_monad_catch_pure::CatchT<MK, A>(Applicative<MK>::pure(
        Either<SomeException, A>(Left(control_monad_catch_pure::detail::failure(message)))));
  }
};
template <class MK>
struct platform::Alternative<control_monad_catch_pure::CatchTK<MK>> {
  template <class A>
  static control_monad_catch_pure::CatchT<MK, A> empty() {
    return control_monad_catch_pure::CatchT<MK, A>(Applicative<MK>::pure(
        Either<SomeException, A>(Left(control_monad_catch_pure::detail::emptyFailure()))));
  }
  // m, or n when m fails (m's failure dropped).
  template <class A>
  static control_monad_catch_pure::CatchT<MK, A> alt(const control_monad_catch_pure::CatchT<MK, A>& m,
                                                     const control_monad_catch_pure::CatchT<MK, A>& n) {
    using E = Either<SomeException, A>;
    return control_monad_catch_pure::CatchT<MK, A>(
        Monad<MK>::bind(control_monad_catch_pure::runCatchT(m), [n](const E& r) {
          if (r.isLeft()) return control_monad_catch_pure::runCatchT(n);
          return Applicative<MK>::pure(r);
        }));
  }
};
template <class MK>
struct platform::MonadPlus<control_monad_catch_pure::CatchTK<MK>>
    : platform::Alternative<control_monad_catch_pure::CatchTK<MK>> {};
template <>
struct platform::MonadTrans<control_monad_catch_pure::CatchTT> {
  template <class MA>
  static auto lift(const MA& m) {
    using MK = KindOf_t<MA>;
    using A = ValueOf_t<MA>;
    return control_monad_catch_pure::CatchT<MK, A>(
        MonadTrans<ExceptTT<SomeException>>::lift(m));
  }
};

namespace control_monad_catch_pure {

// `many` v: v run until it fails, the values of the successful runs in order.
template <class MK, class A>
CatchT<MK, std::vector<A>> many(const CatchT<MK, A>& v) {
  using L = std::vector<A>;
  using E = platform::Either<SomeException, A>;
  struct Go {
    CatchT<MK, A> v;
    CatchT<MK, L> operator()(L acc) const {
      Go self = *this;
      return CatchT<MK, L>(platform::Monad<MK>::bind(runCatchT(v), [self, acc](const E& r) {
        if (r.isLeft()) return platform::Applicative<MK>::pure(platform::Either<SomeException, L>(platform::Right(acc)));
        L next = acc;
        next.push_back(r.fromRight());
        return runCatchT(self(std::move(next)));
      }));
    }
  };
  return Go{v}(L{});
}
// `some` v: as `many`, but fails with v's failure when the first run fails.
template <class MK, class A>
CatchT<MK, std::vector<A>> some(const CatchT<MK, A>& v) {
  return platform::Monad<CatchTK<MK>>::bind(v, [v](const A& first) {
    return platform::Functor<CatchTK<MK>>::fmap(
        [first](const std::vector<A>& rest) {
          std::vector<A> out{first};
          out.insert(out.end(), rest.begin(), rest.end());
          return out;
        },
        many(v));
  });
}

}  // namespace control_monad_catch_pure

// ---- MonadThrow, MonadCatch, MonadMask: failures as values -----------------------------------

template <class MK>
  requires platform::IsMonad<MK>
struct control_monad_catch::MonadThrow<control_monad_catch_pure::CatchTK<MK>> {
  template <class A, class E>
  static control_monad_catch_pure::CatchT<MK, A> throwM(const CallSiteStack&, const E& e) {
    return control_monad_catch_pure::CatchT<MK, A>(platform::Applicative<MK>::pure(
        platform::Either<SomeException, A>(platform::Left(detail::toException(e)))));
  }
};
template <class MK>
  requires platform::IsMonad<MK>
struct control_monad_catch::MonadCatch<control_monad_catch_pure::CatchTK<MK>> {
  // Only failures of m itself are caught; a failure of h passes out.
  template <class E, class M, class H>
  static M catchM(const CallSiteStack&, const M& m, H h) {
    using A = platform::ValueOf_t<M>;
    using R = platform::Either<SomeException, A>;
    return M(platform::Monad<MK>::bind(control_monad_catch_pure::runCatchT(m),
                                       [h = std::move(h)](const R& r) {
                                         if (r.isLeft())
                                           if (const E* e = detail::fromException<E>(r.fromLeft()))
                                             return control_monad_catch_pure::runCatchT(h(*e));
                                         return platform::Applicative<MK>::pure(r);
                                       }));
  }
};
template <class MK>
  requires platform::IsMonad<MK>
struct control_monad_catch::MonadMask<control_monad_catch_pure::CatchTK<MK>>
    : control_monad_catch::detail::IdentityMasking {
  // Release runs only when use comes back with a result: an exception the inner computation
  // raises through the runtime leaves the bracket without it.
  template <class MA, class Rel, class Use>
  static auto generalBracket(const CallSiteStack&, const MA& acquire, Rel release, Use use) {
    using A = platform::ValueOf_t<MA>;
    using MB = std::decay_t<std::invoke_result_t<Use&, const A&>>;
    using B = platform::ValueOf_t<MB>;
    using MC = std::decay_t<std::invoke_result_t<Rel&, const A&, const ExitCase<B>&>>;
    using C = platform::ValueOf_t<MC>;
    using BC = std::pair<B, C>;
    using EA = platform::Either<SomeException, A>;
    using EB = platform::Either<SomeException, B>;
    using EC = platform::Either<SomeException, C>;
    using EBC = platform::Either<SomeException, BC>;
    using platform::Applicative;
    using platform::Monad;
    namespace p = control_monad_catch_pure;
    return p::CatchT<MK, BC>(Monad<MK>::bind(p::runCatchT(acquire), [release, use](const EA& ea) {
      if (ea.isLeft()) return Applicative<MK>::pure(EBC(platform::Left(ea.fromLeft())));
      A a = ea.fromRight();
      return Monad<MK>::bind(p::runCatchT(use(a)), [release, a](const EB& eb) {
        if (eb.isLeft()) {
          SomeException e = eb.fromLeft();
          return Monad<MK>::bind(p::runCatchT(release(a, ExitCase<B>::exception(e))), [e](const EC& ec) {
            if (ec.isLeft()) return Applicative<MK>::pure(EBC(platform::Left(ec.fromLeft())));
            return Applicative<MK>::pure(EBC(platform::Left(e)));
          });
        }
        B b = eb.fromRight();
        return Monad<MK>::bind(p::runCatchT(release(a, ExitCase<B>::success(b))), [b](const EC& ec) {
          if (ec.isLeft()) return Applicative<MK>::pure(EBC(platform::Left(ec.fromLeft())));
          return Applicative<MK>::pure(EBC(platform::Right(BC(b, ec.fromRight()))));
        });
      });
    }));
  }
};

// ---- Effect pass-throughs --------------------------------------------------------------------
// `MonadState` and `MonadIO` pass through every transformer tag (effectkit, io.hpp).

template <class MK>
  requires control_monad_reader_class::IsMonadReader<MK>
struct control_monad_reader_class::MonadReader<control_monad_catch_pure::CatchTK<MK>> {
  using env_type = typename MonadReader<MK>::env_type;
  static auto ask() {
    return platform::lift<control_monad_catch_pure::CatchTT>(control_monad_reader_class::ask<MK>());
  }
  template <class G>
  static auto reader(G g) {
    return platform::Functor<control_monad_catch_pure::CatchTK<MK>>::fmap(std::move(g), ask());
  }
  template <class F, class A>
  static control_monad_catch_pure::CatchT<MK, A> local(F f, const control_monad_catch_pure::CatchT<MK, A>& m) {
    return control_monad_catch_pure::CatchT<MK, A>(
        control_monad_reader_class::local(std::move(f), control_monad_catch_pure::runCatchT(m)));
  }
};

template <class MK>
  requires control_monad_writer_class::IsMonadWriter<MK>
struct control_monad_writer_class::MonadWriter<control_monad_catch_pure::CatchTK<MK>> {
  using log_type = typename MonadWriter<MK>::log_type;
  using W = log_type;
  template <class A>
  static auto writer(const std::pair<A, W>& p) {
    return platform::lift<control_monad_catch_pure::CatchTT>(control_monad_writer_class::writer<MK>(p));
  }
  static auto tell(const W& w) {
    return platform::lift<control_monad_catch_pure::CatchTT>(control_monad_writer_class::tell<MK>(w));
  }
  // A failure is handed out unchanged (the inner writer keeps its log).
  template <class A>
  static auto listen(const control_monad_catch_pure::CatchT<MK, A>& m) {
    using SE = platform::SomeException;
    using R = platform::Either<SE, std::pair<A, W>>;
    return control_monad_catch_pure::CatchT<MK, std::pair<A, W>>(platform::fmap(
        [](const std::pair<platform::Either<SE, A>, W>& p) -> R {
          if (p.first.isLeft()) return platform::Left(p.first.fromLeft());
          return platform::Right(std::pair<A, W>(p.first.fromRight(), p.second));
        },
        control_monad_writer_class::listen(control_monad_catch_pure::runCatchT(m))));
  }
  // A failure leaves the log as written.
  template <class P>
  static auto pass(const control_monad_catch_pure::CatchT<MK, P>& m) {
    using SE = platform::SomeException;
    using A = typename P::first_type;
    using Fn = std::function<W(const W&)>;
    using Out = std::pair<platform::Either<SE, A>, Fn>;
    return control_monad_catch_pure::CatchT<MK, A>(control_monad_writer_class::pass(platform::fmap(
        [](const platform::Either<SE, P>& r) -> Out {
          if (r.isLeft()) return Out(platform::Left(r.fromLeft()), [](const W& w) { return w; });
          return Out(platform::Right(r.fromRight().first), Fn(r.fromRight().second));
        },
        control_monad_catch_pure::runCatchT(m))));
  }
};

template <class MK>
  requires control_monad_rws_class::IsMonadRWS<MK>
struct control_monad_rws_class::MonadRWS<control_monad_catch_pure::CatchTK<MK>>
    : control_monad_rws_class::detail::Bundle<control_monad_catch_pure::CatchTK<MK>> {};

// ---- Foldable, Traversable, MonadFix -----------------------------------------------------------

// The values of the `Right` results the inner container holds, in its order.
template <class MK>
  requires platform::IsFoldable<MK>
struct platform::Foldable<control_monad_catch_pure::CatchTK<MK>> {
  template <class F, class B, class A>
  static B foldr(F&& f, B z, const control_monad_catch_pure::CatchT<MK, A>& m) {
    return platform::foldr(
        [&f](const Either<SomeException, A>& r, B acc) {
          if (r.isLeft()) return acc;
          return f(r.fromRight(), std::move(acc));
        },
        std::move(z), control_monad_catch_pure::runCatchT(m));
  }
  template <class F, class A>
  static auto foldMap(F&& f, const control_monad_catch_pure::CatchT<MK, A>& m) {
    using Mo = ResultOf<F, A>;
    std::optional<Mo> none;  // mempty, computed on demand and at most once
    return platform::foldMap(
        [&](const Either<SomeException, A>& r) -> Mo {
          if (r.isLeft()) {
            if (!none) none.emplace(mempty<Mo>());
            return *none;
          }
          return f(r.fromRight());
        },
        control_monad_catch_pure::runCatchT(m));
  }
};
template <class MK>
  requires platform::IsTraversable<MK> && platform::IsMonad<MK>
struct platform::Traversable<control_monad_catch_pure::CatchTK<MK>> {
  template <class AK, class F, class A>
  static auto traverse(F f, const control_monad_catch_pure::CatchT<MK, A>& m) {
    using B = ValueOf_t<std::invoke_result_t<F&, const A&>>;
    using EB = Either<SomeException, B>;
    auto inner = Traversable<MK>::template traverse<AK>(
        [f](const Either<SomeException, A>& r) {
          if (r.isLeft()) return Applicative<AK>::pure(EB(Left(r.fromLeft())));
          return Functor<AK>::fmap([](const B& b) { return EB(Right(b)); }, f(r.fromRight()));
        },
        control_monad_catch_pure::runCatchT(m));
    return Functor<AK>::fmap(
        [](const auto& i) { return control_monad_catch_pure::CatchT<MK, B>(i); }, inner);
  }
};
template <class MK>
  requires platform::IsMonadFix<MK>
struct platform::MonadFix<control_monad_catch_pure::CatchTK<MK>> {
  // The body's argument, when demanded after a failure, aborts with "empty mfix argument".
  template <class A, class F>
  static control_monad_catch_pure::CatchT<MK, A> mfix(F f) {
    using E = Either<SomeException, A>;
    return control_monad_catch_pure::CatchT<MK, A>(
        MonadFix<MK>::template mfix<E>([f](const Lazy<E>& r) {
          Lazy<A> arg([r]() -> A {
            const E& e = r.force();
            if (e.isLeft())
              platform::error(U"empty mfix argument", control_monad_catch_pure::detail::mfixCallStack());
            return e.fromRight();
          });
          return control_monad_catch_pure::runCatchT(f(arg));
        }));
  }
};
}  // namespace foundry
