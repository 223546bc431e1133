// platform/control/detail/peel.hpp
//
// Not to be included directly; included by the transformer engines.
//
// `Peel<K>` marks the computations whose values can be looked into at once: `value(m)` points at
// the value m produces, or is null when m stops the computation (`Nothing`, `Left e`); `stopOf(m)`
// keeps what a stop carries and `stop<B>` rebuilds it at another value type. The engines run the
// steps of a transformer over such a computation in one loop instead of through its bind.
#pragma once

#include <optional>

#include <platform/control/identity.hpp>
#include <platform/core/base.hpp>
#include <platform/core/monad.hpp>

// Marks a point control never reaches: reports the position and why, and aborts.
#define FOUNDRY_CONTROL_UNREACHABLE(why) \
  ::foundry::platform::assertionFailure("unreachable: " why, __FILE__, __LINE__)

namespace foundry::platform::detail {

template <class K>
struct Peel;
template <class K>
concept IsPeelable = requires { sizeof(Peel<K>); };

template <class K>
struct StopType {
  using type = Unit;
};
template <IsPeelable K>
struct StopType<K> {
  using type = typename Peel<K>::stop_type;
};

template <>
struct Peel<IdentityK> {
  using stop_type = Unit;
  template <class M>
  static auto* value(M& m) {
    return &m.value;
  }
  template <class A>
  static Unit stopOf(const Identity<A>&) {
    return unit;
  }
  template <class B>
  static Identity<B> stop(const Unit&) {
    FOUNDRY_CONTROL_UNREACHABLE("an identity computation never stops");
  }
};

template <>
struct Peel<MaybeK> {
  using stop_type = Unit;
  template <class M>
  static auto* value(M& m) {
    return m ? &*m : nullptr;
  }
  template <class A>
  static Unit stopOf(const std::optional<A>&) {
    return unit;
  }
  template <class B>
  static std::optional<B> stop(const Unit&) {
    return std::nullopt;
  }
};

template <class L>
struct Peel<EitherK<L>> {
  using stop_type = L;
  template <class M>
  static auto* value(M& m) {
    return m.isRight() ? &m.fromRight() : nullptr;
  }
  template <class A>
  static L stopOf(const Either<L, A>& m) {
    return m.fromLeft();
  }
  template <class B>
  static Either<L, B> stop(const L& l) {
    return Left(l);
  }
};

}  // namespace foundry::platform::detail
