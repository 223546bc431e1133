// platform/control/transformers/except.hpp
//
// The error transformer: `ExceptT<E, MK, A>` is an inner computation of MK giving
// `Either<E, A>`; a `Left` ends the computation with that error until `catchE` handles it. Its
// binds build on MK when MK is trampolined (`IO`, any transformer) and on MK's deferred form
// otherwise, so a chain of binds of any length runs with constant C++ stack depth.
//
//   namespace platform = foundry::platform;
//   using K = platform::ExceptTK<platform::String, platform::IdentityK>;
//   auto bad = K::throwE<int>(platform::String(U"no"));
//   auto size = [](const platform::String& e) { return platform::pure<K>(int(e.size())); };
//   auto ok = platform::catchE(bad, size);
//   platform::runIdentity(platform::runExceptT(ok));     // Right 2
//   platform::runIdentity(platform::runExceptT(bad));    // Left "no"
#pragma once

#include <type_traits>
#include <utility>

#include <platform/control/detail/threaded.hpp>
#include <platform/control/trans.hpp>
#include <platform/core/base.hpp>
#include <platform/core/monad.hpp>

namespace foundry::platform {

template <class E>
struct ExceptTT;
template <class E, class MK>
struct ExceptTK;

template <class E, class MK, class A>
class ExceptT {
 public:
  // The computation it builds on (MK, or MK's deferred form), giving the outcome.
  using body_type = Of<detail::threaded::BaseOf<MK>, Either<E, A>>;
  // The computation whose outcome is that of the inner computation m.
  explicit ExceptT(const Of<MK, Either<E, A>>& m)
      : body_(detail::threaded::liftBase<MK, Either<E, A>>(m)) {}
  ExceptT(detail::threaded::FromBody, body_type b) : body_(std::move(b)) {}
  const body_type& body() const& noexcept { return body_; }
  body_type body() && noexcept { return std::move(body_); }

 private:
  body_type body_;
};

template <class E, class MK>
struct ExceptTK {
  template <class A>
  using of = ExceptT<E, MK, A>;
  using inner = MK;
  using trans = ExceptTT<E>;
  using error_type = E;
  // The computation that fails with e.
  template <class A>
  static ExceptT<E, MK, A> throwE(E e) {
    return except<A>(Either<E, A>(Left(std::move(e))));
  }
  // The computation that gives the outcome x.
  template <class A>
  static ExceptT<E, MK, A> except(Either<E, A> x) {
    return {detail::threaded::FromBody{}, Applicative<Base>::pure(std::move(x))};
  }

 private:
  using Base = detail::threaded::BaseOf<MK>;
};
template <class E>
struct ExceptTT {
  template <class MK>
  using on = ExceptTK<E, MK>;
};
namespace detail {
// The outcome of a value: what `lift` maps the values of an inner computation by. Over a
// computation of the threading engine the map keeps its source (`keptMap`), so that a bind of a
// lifted computation binds the source itself, with no outcome made or looked at.
template <class E, class A>
struct RightOf {
  Either<E, A> operator()(const A& a) const { return Right(a); }
};
}  // namespace detail

template <class E, class MK, class A>
struct KindOf<ExceptT<E, MK, A>> {
  using type = ExceptTK<E, MK>;
  using value = A;
};

// Over a peelable computation, a step of an engine computation that gives an `ExceptT` runs the
// `ExceptT`'s graph in its own run.
template <class E, class PK>
  requires detail::IsPeelable<PK>
struct detail::threaded::Splice<ExceptTK<E, PK>> {
  using peeled = PK;
  using stop_type = E;
  template <class Y>
  using outcome = Either<E, Y>;
  template <class Y>
  static const NodeRef& node(const ExceptT<E, PK, Y>& m) {
    return m.body().node();
  }
  template <class Y>
  static const Y* value(const Either<E, Y>& o) {
    return o.isRight() ? &o.fromRight() : nullptr;
  }
  template <class Y>
  static const E& stopOf(const Either<E, Y>& o) {
    return o.fromLeft();
  }
  template <class B>
  static ExceptT<E, PK, B> stop(const E& e) {
    return ExceptTK<E, PK>::template throwE<B>(e);
  }
  template <class B>
  static ExceptT<E, PK, B> stopBelow(const typename Peel<PK>::stop_type& s) {
    return ExceptT<E, PK, B>(Peel<PK>::template stop<Either<E, B>>(s));
  }
};

// The inner computation giving m's outcome.
template <class E, class MK, class A>
Of<MK, Either<E, A>> runExceptT(const ExceptT<E, MK, A>& m) {
  return detail::threaded::lowerBase<MK, Either<E, A>>(m.body());
}

// The computation whose inner computation is f of m's.
template <class F, class E, class MK, class A>
auto mapExceptT(F f, const ExceptT<E, MK, A>& m) {
  using Mapped = std::decay_t<std::invoke_result_t<const F&, Of<MK, Either<E, A>>>>;
  using X = ValueOf_t<Mapped>;
  return ExceptT<typename X::left_type, KindOf_t<Mapped>, typename X::right_type>(f(runExceptT(m)));
}

// m with its error mapped by f.
template <class F, class E, class MK, class A>
auto withExceptT(F f, const ExceptT<E, MK, A>& m) {
  using NewE = std::decay_t<std::invoke_result_t<const F&, const E&>>;
  return ExceptT<NewE, MK, A>(detail::threaded::FromBody{},
                              Functor<detail::threaded::BaseOf<MK>>::fmap(
                                  [f = std::move(f)](const Either<E, A>& x) -> Either<NewE, A> {
                                    if (x.isLeft()) return Left(f(x.fromLeft()));
                                    return Right(x.fromRight());
                                  },
                                  m.body()));
}

// Runs m; if it fails with e, runs h(e) in its place (h may fail with another error type).
template <class E, class MK, class A, class H>
auto catchE(const ExceptT<E, MK, A>& m, H h) {
  using Base = detail::threaded::BaseOf<MK>;
  using Handled = std::decay_t<std::invoke_result_t<const H&, const E&>>;
  using NewE = typename KindOf<Handled>::type::error_type;
  return ExceptT<NewE, MK, A>(
      detail::threaded::FromBody{},
      Monad<Base>::bind(m.body(), [h = std::move(h)](const Either<E, A>& x) {
        if (x.isLeft()) return h(x.fromLeft()).body();
        return Applicative<Base>::pure(Either<NewE, A>(Right(x.fromRight())));
      }));
}

template <class E, class MK>
struct Functor<ExceptTK<E, MK>> {
  template <class F, class A>
  static ExceptT<E, MK, ResultOf<F, A>> fmap(F f, const ExceptT<E, MK, A>& m) {
    using B = ResultOf<F, A>;
    return {detail::threaded::FromBody{},
            Functor<detail::threaded::BaseOf<MK>>::fmap(
                [f = std::move(f)](const Either<E, A>& x) -> Either<E, B> {
                  if (x.isLeft()) return Left(x.fromLeft());
                  return Right(f(x.fromRight()));
                },
                m.body())};
  }
};
template <class E, class MK>
struct Applicative<ExceptTK<E, MK>> {
  template <class A>
  static ExceptT<E, MK, std::decay_t<A>> pure(A&& a) {
    return ExceptTK<E, MK>::except(Either<E, std::decay_t<A>>(Right(std::forward<A>(a))));
  }
};
template <class E, class MK>
struct Monad<ExceptTK<E, MK>> {
  using Base = detail::threaded::BaseOf<MK>;
  template <class A, class F>
  static auto bind(const ExceptT<E, MK, A>& m, F k) {
    using MB = std::decay_t<std::invoke_result_t<F&, const A&>>;
    using B = ValueOf_t<MB>;
    if constexpr (detail::threaded::IsThreaded<Base>) {
      // lift n >>= k  is  n >>= k, in the computation below.
      namespace th = detail::threaded;
      if (const th::NodeRef* n = th::mappedFrom<A, detail::RightOf<E, A>>(m.body().node())) {
        auto next = [k = std::move(k)](const A& a) { return k(a).body(); };
        return MB(th::FromBody{},
                  typename MB::body_type(th::NodeRef(
                      makeCounted<th::BindWith<A, decltype(next)>>(*n, std::move(next)))));
      }
    }
    return MB(detail::threaded::FromBody{},
              Monad<Base>::bind(m.body(), [k = std::move(k)](const Either<E, A>& x) {
                if (x.isLeft()) return Applicative<Base>::pure(Either<E, B>(Left(x.fromLeft())));
                return k(x.fromRight()).body();
              }));
  }
  template <class A, class B>
  static ExceptT<E, MK, B> then(const ExceptT<E, MK, A>& m, const ExceptT<E, MK, B>& n) {
    return bind(m, [n](const A&) { return n; });
  }
};

template <class E>
struct MonadTrans<ExceptTT<E>> {
  template <class MA>
  static ExceptT<E, KindOf_t<MA>, ValueOf_t<MA>> lift(const MA& m) {
    using MK = KindOf_t<MA>;
    using A = ValueOf_t<MA>;
    using Base = detail::threaded::BaseOf<MK>;
    if constexpr (detail::threaded::IsThreaded<Base>) {
      return {detail::threaded::FromBody{},
              Of<Base, Either<E, A>>(detail::threaded::keptMap<A>(
                  detail::threaded::liftBase<MK, A>(m).node(), detail::RightOf<E, A>{}))};
    } else {
      return {detail::threaded::FromBody{},
              Functor<Base>::fmap([](const A& a) { return Either<E, A>(Right(a)); },
                                  detail::threaded::liftBase<MK, A>(m))};
    }
  }
};

}  // namespace foundry::platform
