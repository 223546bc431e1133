// platform/reflect/q.hpp
//
// The compile-time reflection model: its computation `Q<A>`. A `Q` computation runs with
// `runQ`, which gives its value, or the message of the `fail` that ended it.
//
//   namespace platform = foundry::platform;
//   auto q = platform::bind(platform::pure<platform::QK>(1), [](int x) {
//     return x > 0 ? platform::MonadFail<platform::QK>::fail<int>(U"positive")
//                  : platform::pure<platform::QK>(x);
//   });
//   platform::runQ(q);                         // Left "positive"
//
// Built on the `IO` engine: any chain of binds runs in constant stack. Values are immutable and
// may be run by any number of threads at once.
#pragma once

#include <type_traits>
#include <utility>

#include <platform/control/io.hpp>
#include <platform/core/base.hpp>
#include <platform/core/exception.hpp>
#include <platform/core/monad.hpp>

namespace foundry::platform {

// The failure that `fail` ends a `Q` computation with; its display is the message.
class QFailure : public Exception {
 public:
  explicit QFailure(String message) : message_(std::move(message)) {}
  [[nodiscard]] const String& message() const noexcept { return message_; }
  void showsPrec(int d, String& out) const override;

 private:
  String message_;
};

template <class A>
class Q {
 public:
  using value_type = A;
  explicit Q(IO<A> m) : io_(std::move(m)) {}
  [[nodiscard]] const IO<A>& io() const noexcept { return io_; }

 private:
  IO<A> io_;
};

struct QK {
  template <class A>
  using of = Q<A>;
};
template <class A>
struct KindOf<Q<A>> {
  using type = QK;
  using value = A;
};
template <>
struct Trampolined<QK> : std::true_type {};

template <>
struct Functor<QK> {
  template <class F, class A>
  static Q<ResultOf<F, A>> fmap(F f, const Q<A>& m) {
    return Q<ResultOf<F, A>>(Functor<IOK>::fmap(std::move(f), m.io()));
  }
};
template <>
struct Applicative<QK> {
  template <class A>
  static Q<std::decay_t<A>> pure(A&& a) {
    return Q<std::decay_t<A>>(Applicative<IOK>::pure(std::forward<A>(a)));
  }
};
template <>
struct Monad<QK> {
  template <class A, class F>
  static auto bind(const Q<A>& m, F k) {
    using MB = std::decay_t<std::invoke_result_t<F&, const A&>>;
    using B = typename MB::value_type;
    return Q<B>(Monad<IOK>::bind(m.io(), [k = std::move(k)](const A& a) { return k(a).io(); }));
  }
};
template <>
struct MonadFail<QK> {
  // Ends the computation with the message.
  template <class A>
  static Q<A> fail(const String& message) {
    return Q<A>(IO<A>([message]() -> A { throw QFailure(message); }));
  }
};

// Runs q: its value, or the message it failed with. Other exceptions pass on.
template <class A>
Either<String, A> runQ(const Q<A>& q) {
  try {
    return Right(q.io()());
  } catch (const QFailure& f) {
    return Left(f.message());
  }
}

}  // namespace foundry::platform
