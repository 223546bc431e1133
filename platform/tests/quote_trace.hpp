// A quotation computation for tests that records, in sequence order, every expression it is
// given by `pure`: the log of a lifting shows the order in which its pieces were produced.
//
//   auto t = platform::lift<platform::testing::TraceK>(platform::Int(3));
//   t.log;     // {LitE (IntegerL 3)}
//   t.value;   // LitE (IntegerL 3)
#pragma once

#include <type_traits>
#include <utility>
#include <vector>

#include <platform/core/monad.hpp>
#include <platform/reflect/lift.hpp>
#include <platform/reflect/syntax.hpp>

namespace foundry {
namespace platform::testing {

template <class A>
struct Trace {
  using value_type = A;
  A value;
  std::vector<Exp> log;
};

struct TraceK {
  template <class A>
  using of = Trace<A>;
};

}  // namespace platform::testing

namespace platform {

template <class A>
struct KindOf<testing::Trace<A>> {
  using type = testing::TraceK;
  using value = A;
};

template <>
struct Functor<testing::TraceK> {
  template <class F, class A>
  static testing::Trace<ResultOf<F, A>> fmap(F&& f, const testing::Trace<A>& m) {
    return {f(m.value), m.log};
  }
};
template <>
struct Applicative<testing::TraceK> {
  template <class A>
  static testing::Trace<std::decay_t<A>> pure(A&& a) {
    testing::Trace<std::decay_t<A>> t{std::forward<A>(a), {}};
    if constexpr (std::is_same_v<std::decay_t<A>, Exp>) t.log.push_back(t.value);
    return t;
  }
};
template <>
struct Monad<testing::TraceK> {
  template <class A, class F>
  static auto bind(const testing::Trace<A>& m, F&& k) {
    auto r = k(m.value);
    std::vector<Exp> log = m.log;
    log.insert(log.end(), r.log.begin(), r.log.end());
    r.log = std::move(log);
    return r;
  }
};
template <>
struct Quote<testing::TraceK> {};

}  // namespace platform
}  // namespace foundry
