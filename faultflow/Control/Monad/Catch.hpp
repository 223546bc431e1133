// Control.Monad.Catch
//
// Throwing, catching and masking in any computation: `MonadThrow<K>` (`throwM`), `MonadCatch<K>`
// (`catchM`) and `MonadMask<K>` (`mask`, `uninterruptibleMask`, `generalBracket`), traits keyed on
// the computation's tag, with `ExitCase` (how a bracket's use step ended), `Handler` (one typed
// handler of a collection) and the helpers built on them (`bracket`, `finally`, `tryM`,
// `catches`, ...). `catch` and `try` are C++ keywords: they are spelled `catchM` and `tryM`.
//
//   namespace c = foundry::control_monad_catch;
//   namespace platform = foundry::platform;
//   platform::CallSiteStack cs;
//   auto m = c::bracket(cs, platform::io([] { return 1; }),
//                       [](int) { return platform::io([] { std::puts("released"); }); },
//                       [](int r) { return platform::pure<platform::IOK>(r + 1); });
//   m();                                                         // prints "released", gives 2
//   c::tryM<platform::IOException>(cs, platform::ioError<int>(platform::userError(U"x")))();  // Left
//
// Every operation takes its caller's call-site stack first. A transformer that passes an
// operation to the layer it wraps adds its entry in front (unless the stack is frozen); the
// helpers pass the stack on frozen. Implemented for `IO`, `STM`, the strict state thread `ST`
// (throwing only), the reflection computation `Q`, lists, `Maybe`, `Either<SomeException, _>` and
// the platform's transformers (`ContT`: throwing only); `CatchT` (Control.Monad.Catch.Pure)
// implements all three.
//
// In `IO`, handlers run masked (the runtime's catch), and `generalBracket` runs acquire and
// release masked, so an asynchronous exception (platform/system/thread.hpp) that ends use always
// reaches release as `ExitCaseException`. The records are immutable; everything here may be used
// from any thread.
#pragma once

#include <cxxabi.h>

#include <optional>
#include <type_traits>
#include <utility>
#include <variant>
#include <vector>

#include <platform/control/identity.hpp>
#include <platform/control/io.hpp>
#include <platform/control/mask.hpp>
#include <platform/control/st_computation.hpp>
#include <platform/control/trans.hpp>
#include <platform/control/transformers/cont.hpp>
#include <platform/control/transformers/except.hpp>
#include <platform/control/transformers/identity.hpp>
#include <platform/control/transformers/maybe.hpp>
#include <platform/control/transformers/reader.hpp>
#include <platform/control/transformers/rws.hpp>
#include <platform/control/transformers/state.hpp>
#include <platform/control/transformers/writer.hpp>
#include <platform/core/base.hpp>
#include <platform/core/callsite.hpp>
#include <platform/core/exception.hpp>
#include <platform/core/foldable.hpp>
#include <platform/core/monad.hpp>
#include <platform/core/monoid.hpp>
#include <platform/core/show.hpp>
#include <platform/reflect/q.hpp>
#include <platform/system/stm.hpp>

namespace foundry {
namespace control_monad_catch {

using platform::CallSiteStack;
using platform::SomeException;

// ---- The interfaces -------------------------------------------------------------------------

// `MonadThrow<K>::throwM<A>(cs, e)`: a computation of K (value type A) that raises e.
// Required interface: `platform::Monad<K>`.
template <class K>
struct MonadThrow;
// `MonadCatch<K>::catchM<E>(cs, m, h)`: m, with h (from `const E&` to a computation like m)
// run in its place when m raises an exception that E accepts. Required: `MonadThrow<K>`.
template <class K>
struct MonadCatch;
// `MonadMask<K>`: `mask(cs, body)` and `uninterruptibleMask(cs, body)` run body(restore) with
// asynchronous exceptions held off, restore(q) running q in the state at entry;
// `generalBracket(cs, acquire, release, use)` gives the pair (use's value, release's value),
// release(resource, exit case) running on every exit of use. Required: `MonadCatch<K>`.
template <class K>
struct MonadMask;

template <class K>
concept IsMonadThrow = platform::IsMonad<K> && requires { sizeof(MonadThrow<K>); };
template <class K>
concept IsMonadCatch = IsMonadThrow<K> && requires { sizeof(MonadCatch<K>); };
template <class K>
concept IsMonadMask = IsMonadCatch<K> && requires { sizeof(MonadMask<K>); };

// ---- Exception conversions ------------------------------------------------------------------

namespace detail {
// The exception as `SomeException` (`toException`); a `SomeException` is itself.
template <class E>
SomeException toException(const E& e) {
  if constexpr (std::is_same_v<E, SomeException>) {
    return e;
  } else {
    return SomeException::of(e);
  }
}
// The held exception as an E, or null (`fromException`); every exception is a `SomeException`.
template <class E>
const E* fromException(const SomeException& s) {
  if constexpr (std::is_same_v<E, SomeException>) {
    return &s;
  } else {
    return s.template fromException<E>();
  }
}
// Raises e in the runtime.
template <class E>
[[noreturn]] void raise(const E& e) {
  if constexpr (std::is_same_v<E, SomeException>) {
    e.rethrow();
  } else {
    throw e;
  }
}
}  // namespace detail

// ---- ExitCase -------------------------------------------------------------------------------

// How a bracket's use step ended: with a value, with an exception, or through a transformer's
// own short-circuit.
template <class A>
class ExitCase {
 public:
  using value_type = A;
  [[nodiscard]] static ExitCase success(A a) { return ExitCase(std::in_place_index<0>, std::move(a)); }
  [[nodiscard]] static ExitCase exception(SomeException e) {
    return ExitCase(std::in_place_index<1>, std::move(e));
  }
  [[nodiscard]] static ExitCase abort() { return ExitCase(std::in_place_index<2>); }

  [[nodiscard]] bool isSuccess() const noexcept { return v_.index() == 0; }
  [[nodiscard]] bool isException() const noexcept { return v_.index() == 1; }
  [[nodiscard]] bool isAbort() const noexcept { return v_.index() == 2; }
  [[nodiscard]] const A& successValue() const { return std::get<0>(v_); }
  [[nodiscard]] const SomeException& exceptionValue() const { return std::get<1>(v_); }

 private:
  template <std::size_t I, class... X>
  explicit ExitCase(std::in_place_index_t<I> i, X&&... x) : v_(i, std::forward<X>(x)...) {}
  std::variant<A, SomeException, std::monostate> v_;
};
template <class A>
ExitCase<std::decay_t<A>> ExitCaseSuccess(A&& a) {
  return ExitCase<std::decay_t<A>>::success(std::forward<A>(a));
}
template <class A>
ExitCase<A> ExitCaseException(SomeException e) {
  return ExitCase<A>::exception(std::move(e));
}
template <class A>
ExitCase<A> ExitCaseAbort() {
  return ExitCase<A>::abort();
}

namespace detail {
// The display form of the exception held at precedence d.
void showExceptionPrec(int d, const SomeException& e, platform::String& out);
}  // namespace detail

}  // namespace control_monad_catch

// "ExitCaseSuccess 5", "(ExitCaseException thread killed)", "ExitCaseAbort".
template <class A>
struct platform::Show<control_monad_catch::ExitCase<A>> {
  static void showsPrec(int d, const control_monad_catch::ExitCase<A>& x, String& out) {
    if (x.isAbort()) {
      out += U"ExitCaseAbort";
      return;
    }
    if (d > 10) out += U'(';
    if (x.isSuccess()) {
      out += U"ExitCaseSuccess ";
      platform::Show<A>::showsPrec(11, x.successValue(), out);
    } else {
      out += U"ExitCaseException ";
      control_monad_catch::detail::showExceptionPrec(11, x.exceptionValue(), out);
    }
    if (d > 10) out += U')';
  }
};

namespace control_monad_catch {

// ---- Handler --------------------------------------------------------------------------------

// One typed handler: the exception type it accepts (fixed when it is built, not part of its type)
// and a function from that type to a computation of K producing A.
template <class K, class A>
class Handler {
 public:
  using M = platform::Of<K, A>;
  // The computation for s if this handler accepts it.
  [[nodiscard]] std::optional<M> tryHandle(const SomeException& s) const { return impl_->tryHandle(s); }

  // The handler for exceptions of E with the function f.
  template <class E, class F>
  static Handler of(F f) {
    struct Impl : Base {
      explicit Impl(F g) : f(std::move(g)) {}
      std::optional<M> tryHandle(const SomeException& s) const override {
        if (const E* e = detail::fromException<E>(s)) return M(f(*e));
        return std::nullopt;
      }
      F f;
    };
    return Handler(std::make_shared<const Impl>(std::move(f)));
  }
  // The handler accepting what `h` accepts, with g applied to the computation it gives.
  template <class B, class G>
  static Handler mapped(const Handler<K, B>& h, G g) {
    struct Impl : Base {
      Impl(Handler<K, B> i, G gg) : inner(std::move(i)), g(std::move(gg)) {}
      std::optional<M> tryHandle(const SomeException& s) const override {
        auto m = inner.tryHandle(s);
        if (!m) return std::nullopt;
        return M(g(*m));
      }
      Handler<K, B> inner;
      G g;
    };
    return Handler(std::make_shared<const Impl>(h, std::move(g)));
  }

 private:
  struct Base {
    virtual ~Base() = default;
    virtual std::optional<M> tryHandle(const SomeException& s) const = 0;
  };
  explicit Handler(std::shared_ptr<const Base> impl) : impl_(std::move(impl)) {}
  std::shared_ptr<const Base> impl_;
};

// The `Handler` constructor: `handler<E>(f)` with f from `const E&` to a computation.
template <class E, class F>
auto handler(F f) {
  using M = std::decay_t<std::invoke_result_t<F&, const E&>>;
  return Handler<platform::KindOf_t<M>, platform::ValueOf_t<M>>::template of<E>(std::move(f));
}
// `fmap` over a handler: its computation's value mapped with f. Keeps the exception type.
template <class F, class K, class A>
auto fmap(F f, const Handler<K, A>& h) {
  using B = platform::ResultOf<F, A>;
  return Handler<K, B>::mapped(h, [f = std::move(f)](const platform::Of<K, A>& m) {
    return platform::Monad<K>::bind(
        m, [f](const A& a) { return platform::Applicative<K>::pure(f(a)); });
  });
}
// `<$` over a handler: its computation's value replaced by x (one shared `return x`).
template <class B, class K, class A>
auto replace(B x, const Handler<K, A>& h) {
  auto ret = platform::Applicative<K>::pure(std::move(x));
  using RB = platform::ValueOf_t<decltype(ret)>;
  return Handler<K, RB>::mapped(
      h, [ret](const platform::Of<K, A>& m) { return platform::Monad<K>::then(m, ret); });
}

// ---- Front doors ----------------------------------------------------------------------------

template <class K, class A = platform::Unit, class E>
auto throwM(const CallSiteStack& cs, const E& e) {
  return MonadThrow<K>::template throwM<A>(cs, e);
}
template <class E, class M, class H>
M catchM(const CallSiteStack& cs, const M& m, H h) {
  return MonadCatch<platform::KindOf_t<M>>::template catchM<E>(cs, m, std::move(h));
}
template <class K, class F>
auto mask(const CallSiteStack& cs, F body) {
  return MonadMask<K>::mask(cs, std::move(body));
}
template <class K, class F>
auto uninterruptibleMask(const CallSiteStack& cs, F body) {
  return MonadMask<K>::uninterruptibleMask(cs, std::move(body));
}
template <class MA, class Rel, class Use>
auto generalBracket(const CallSiteStack& cs, const MA& acquire, Rel release, Use use) {
  return MonadMask<platform::KindOf_t<MA>>::generalBracket(cs, acquire, std::move(release),
                                                          std::move(use));
}

// ---- Call-site entries ----------------------------------------------------------------------

namespace detail {
constexpr platform::SrcLoc at(int l1, int c1, int l2, int c2) {
  return platform::SrcLoc{"faultflow", "Control.Monad.Catch", "Control/Monad/Catch", l1, c1, l2, c2};
}
// The entries of one transformer's implementations.
struct Sites {
  platform::CallSite throwM, catch_, mask, uninterruptibleMask, generalBracket;
};
constexpr Sites sites(int t1, int t2, int t3, int t4, int c1, int c2, int c3, int c4, int m1, int m2,
                      int m3, int m4, int u1, int u2, int u3, int u4, int g1, int g2, int g3, int g4) {
  return Sites{{U"throwM", at(t1, t2, t3, t4)},
               {U"catch", at(c1, c2, c3, c4)},
               {U"mask", at(m1, m2, m3, m4)},
               {U"uninterruptibleMask", at(u1, u2, u3, u4)},
               {U"generalBracket", at(g1, g2, g3, g4)}};
}
}  // namespace detail

// The entries the implementations for the transformers add, one constant record each.
namespace sites {
inline constexpr detail::Sites identityT = detail::sites(418, 21, 418, 27, 420, 38, 420, 43, 422, 24, 422,
                                                         28, 426, 17, 426, 36, 431, 5, 431, 19);
inline constexpr detail::Sites lazyStateT = detail::sites(437, 21, 437, 27, 439, 27, 439, 32, 441, 33,
                                                          441, 37, 445, 26, 445, 45, 453, 28, 453, 42);
inline constexpr detail::Sites strictStateT = detail::sites(465, 21, 465, 27, 467, 29, 467, 34, 469, 35,
                                                            469, 39, 473, 28, 473, 47, 478, 28, 478, 42);
inline constexpr detail::Sites readerT = detail::sites(490, 21, 490, 27, 492, 45, 492, 52, 494, 28, 494,
                                                       32, 498, 21, 498, 40, 503, 5, 503, 19);
inline constexpr detail::Sites strictWriterT = detail::sites(509, 21, 509, 27, 511, 53, 511, 61, 513, 30,
                                                             513, 34, 517, 23, 517, 42, 522, 31, 522, 45);
inline constexpr detail::Sites lazyWriterT = detail::sites(542, 21, 542, 27, 544, 49, 544, 57, 546, 28,
                                                           546, 32, 550, 21, 550, 40, 555, 31, 555, 45);
inline constexpr detail::Sites lazyRWST = detail::sites(575, 21, 575, 27, 577, 59, 577, 66, 579, 35, 579,
                                                        39, 583, 28, 583, 47, 588, 40, 588, 54);
inline constexpr detail::Sites strictRWST = detail::sites(608, 21, 608, 27, 610, 63, 610, 70, 612, 37,
                                                          612, 41, 616, 30, 616, 49, 621, 40, 621, 54);
inline constexpr detail::Sites maybeT = detail::sites(642, 19, 642, 25, 645, 33, 645, 38, 648, 21, 648,
                                                      25, 653, 36, 653, 55, 660, 17, 660, 31);
inline constexpr detail::Sites exceptT = detail::sites(677, 19, 677, 25, 680, 35, 680, 40, 683, 22, 683,
                                                       26, 688, 37, 688, 56, 698, 17, 698, 31);
inline constexpr platform::CallSite contTThrowM{U"throwM", detail::at(716, 19, 716, 25)};
// The entries of the helpers that raise again from a handler.
inline constexpr platform::CallSite catchIf{U"throwM", detail::at(798, 73, 798, 79)};
inline constexpr platform::CallSite catchJust{U"throwM", detail::at(804, 61, 804, 67)};
inline constexpr platform::CallSite tryJust{U"throwM", detail::at(837, 73, 837, 79)};
inline constexpr platform::CallSite catches{U"throwM", detail::at(849, 30, 849, 36)};
inline constexpr platform::CallSite onException{U"throwM", detail::at(860, 84, 860, 90)};
}  // namespace sites

}  // namespace control_monad_catch
}  // namespace foundry

#include <platform/reflect/typeable.hpp>

// Type reflection: "ExitCase" (Type -> Type), "Handler" ((Type -> Type) -> Type -> Type) and the
// interfaces "MonadThrow", "MonadCatch", "MonadMask" ((Type -> Type) -> Constraint), in module
// Control.Monad.Catch of faultflow.
namespace foundry {
template <>
struct platform::TypeableCon<control_monad_catch::ExitCase> {
  static TyCon tyCon();
};
template <>
struct platform::TypeableCon<control_monad_catch::Handler> {
  static TyCon tyCon();
};
template <>
struct platform::TypeableCon<control_monad_catch::MonadThrow> {
  static TyCon tyCon();
};
template <>
struct platform::TypeableCon<control_monad_catch::MonadCatch> {
  static TyCon tyCon();
};
template <>
struct platform::TypeableCon<control_monad_catch::MonadMask> {
  static TyCon tyCon();
};
}  // namespace foundry

#include "Control/Monad/Catch/detail/Base.hpp"
#include "Control/Monad/Catch/detail/Trans.hpp"
#include "Control/Monad/Catch/detail/Helpers.hpp"
