// platform/reflect/lift.hpp
//
// Quotation and lifting: the computations generated code is built in (`Quote<K>`), typed code
// (`Code<K, A>`, an expression in a computation known to rebuild an A, with `liftCode`,
// `examineCode`, `bindCode`, `bindCode_`, `joinCode`, `unTypeCode`, `unsafeCodeCoerce`, and
// `unTypeQ` and `unsafeTExpCoerce` between computations of typed and plain expressions),
// turning values into the expressions that rebuild them (`Lift<T>`: `lift`, `liftTyped`;
// `liftString`), and literal constructors (`QuasiQuoter`: four functions from a literal's text
// to trees).
//
//   namespace platform = foundry::platform;
//   using platform::QK;
//   platform::runQ(platform::lift<QK>(platform::Word64(~0ull)));
//                                      // Right (LitE (IntegerL 18446744073709551615))
//   platform::lift<platform::IdentityK>(std::vector<platform::Word8>{1, 2}).value;
//                                                  // ListE [LitE (IntegerL 1),LitE (IntegerL 2)]
//   auto code = platform::liftTyped<QK>(platform::Int(-2));             // Code<QK, Int>
//   platform::runQ(platform::unTypeCode(code));                        // Right (LitE (IntegerL (-2)))
//
// `Q` (q.hpp) is the computation of literal constructors; `runQ` runs one outside compilation
// (the environment tests use), giving its tree or the message of its `fail`. `Identity` is a
// plain quotation computation.
//
// Implementing `Lift<T>`: give `template <class K> static Of<K, Exp> lift(const T&)` or
// `template <class K> static Code<K, T> liftTyped(const T&)` (or both); the front doors supply
// the other. Machine integers of every width and `Integer` lift to integer literals holding their
// value (unsigned words stay non-negative); vectors lift to list expressions of their elements'
// liftings, in order.
#pragma once

#include <algorithm>
#include <concepts>
#include <functional>
#include <type_traits>
#include <utility>
#include <vector>

#include <platform/control/identity.hpp>
#include <platform/core/base.hpp>
#include <platform/core/monad.hpp>
#include <platform/memory/counted.hpp>
#include <platform/numeric/integer.hpp>
#include <platform/reflect/q.hpp>
#include <platform/reflect/quasi.hpp>
#include <platform/reflect/syntax.hpp>

namespace foundry::platform {

// ---- Quotation computations -------------------------------------------------------------------

// `Quote<K>`: the monad K can build generated code. It asks for no operation of its own (no
// lifting needs fresh names); a computation registers by specialising it, and one that can make
// fresh names gives `static Of<K, Name> newName(const String& base)` (`Q` does).
template <class K>
struct Quote;
template <class K>
concept IsQuote = IsMonad<K> && requires { sizeof(Quote<K>); };

template <>
struct Quote<QK> {
  static Q<Name> newName(const String& base) { return platform::newName(base); }
};
template <>
struct Quote<IdentityK> {};

// ---- Typed code -------------------------------------------------------------------------------

// An expression known to rebuild a value of type A.
template <class A>
struct TExp {
  using value_type = A;
  Exp unType;
  friend bool operator==(const TExp&, const TExp&) = default;
};

// Typed code: a computation of K giving a typed expression of A.
template <class K, class A>
class Code {
 public:
  using computation = Of<K, TExp<A>>;
  explicit Code(computation m) : m_(std::move(m)) {}
  [[nodiscard]] const computation& examineCode() const noexcept { return m_; }

 private:
  computation m_;
};

// The expression m gives, taken as typed code of A (the caller vouches for the type).
template <class A, class M>
  requires IsQuote<KindOf_t<M>> && std::same_as<ValueOf_t<M>, Exp>
[[nodiscard]] Code<KindOf_t<M>, A> unsafeCodeCoerce(const M& m) {
  using K = KindOf_t<M>;
  return Code<K, A>(platform::bind(m, [](const Exp& e) { return platform::pure<K>(TExp<A>{e}); }));
}

// The computation of the plain expression of typed code.
template <class K, class A>
[[nodiscard]] Of<K, Exp> unTypeCode(const Code<K, A>& c) {
  return platform::bind(c.examineCode(),
                        [](const TExp<A>& t) { return platform::pure<K>(t.unType); });
}

// The computation of a typed expression as typed code.
template <class M>
  requires IsMonad<KindOf_t<M>>
[[nodiscard]] auto liftCode(const M& m) {
  using T = ValueOf_t<M>;
  return Code<KindOf_t<M>, typename T::value_type>(m);
}

// The computation of a typed expression's plain expression.
template <class M>
  requires IsMonad<KindOf_t<M>>
[[nodiscard]] Of<KindOf_t<M>, Exp> unTypeQ(const M& m) {
  using K = KindOf_t<M>;
  return platform::bind(m, [](const auto& t) { return platform::pure<K>(t.unType); });
}

// The computation of a plain expression taken as one of a typed expression of A, unchecked.
template <class A, class M>
  requires IsMonad<KindOf_t<M>> && std::same_as<ValueOf_t<M>, Exp>
[[nodiscard]] Of<KindOf_t<M>, TExp<A>> unsafeTExpCoerce(const M& m) {
  using K = KindOf_t<M>;
  return platform::bind(m, [](const Exp& e) { return platform::pure<K>(TExp<A>{e}); });
}

// m run, then the code k makes from its value.
template <class M, class F>
  requires IsMonad<KindOf_t<M>>
[[nodiscard]] auto bindCode(const M& m, F k) {
  using C = std::decay_t<std::invoke_result_t<F&, const ValueOf_t<M>&>>;
  return C(platform::bind(m, [k = std::move(k)](const auto& x) { return k(x).examineCode(); }));
}

// m run for its effect, then the code.
template <class M, class K, class A>
  requires std::same_as<KindOf_t<M>, K>
[[nodiscard]] Code<K, A> bindCode_(const M& m, const Code<K, A>& c) {
  return Code<K, A>(platform::then(m, c.examineCode()));
}

// A computation giving typed code, as that code.
template <class M>
  requires IsMonad<KindOf_t<M>>
[[nodiscard]] auto joinCode(const M& m) {
  using C = ValueOf_t<M>;
  return C(platform::bind(m, [](const C& c) { return c.examineCode(); }));
}

// ---- Lifting ----------------------------------------------------------------------------------

template <class T>
struct Lift;

template <class T>
concept IsLift = requires(const T& x) {
  sizeof(Lift<T>);
  requires requires { Lift<T>::template lift<IdentityK>(x); } ||
               requires { Lift<T>::template liftTyped<IdentityK>(x); };
};

// The expression that rebuilds x, in the quotation computation K.
template <class K, IsLift T>
  requires IsQuote<K>
[[nodiscard]] Of<K, Exp> lift(const T& x);

// The same expression as typed code of T.
template <class K, IsLift T>
  requires IsQuote<K>
[[nodiscard]] Code<K, T> liftTyped(const T& x);

namespace detail {
// Integers lift to the integer literal of their value.
template <class T>
struct LiftIntegral {
  template <class K>
  static Of<K, Exp> lift(const T& x) {
    return platform::pure<K>(LitE(IntegerL(Integer(x))));
  }
};
}  // namespace detail

template <>
struct Lift<Integer> : detail::LiftIntegral<Integer> {};
template <>
struct Lift<Int8> : detail::LiftIntegral<Int8> {};
template <>
struct Lift<Int16> : detail::LiftIntegral<Int16> {};
template <>
struct Lift<Int32> : detail::LiftIntegral<Int32> {};
template <>
struct Lift<Int64> : detail::LiftIntegral<Int64> {};
template <>
struct Lift<Word8> : detail::LiftIntegral<Word8> {};
template <>
struct Lift<Word16> : detail::LiftIntegral<Word16> {};
template <>
struct Lift<Word32> : detail::LiftIntegral<Word32> {};
template <>
struct Lift<Word64> : detail::LiftIntegral<Word64> {};

// A list lifts to the list expression of its elements' liftings, run in order.
template <IsLift T>
struct Lift<std::vector<T>> {
  template <class K>
  static Of<K, Exp> lift(const std::vector<T>& xs);
};

// The string literal expression of the text.
template <class K>
  requires IsQuote<K>
[[nodiscard]] Of<K, Exp> liftString(const String& s) {
  return platform::pure<K>(LitE(StringL(s)));
}

// ---- Literal constructors ---------------------------------------------------------------------

// A literal constructor: what the literal's text becomes as an expression, a pattern, a type and
// a list of declarations (in that order). An entry that a literal does not support fails in `Q`.
struct QuasiQuoter {
  std::function<Q<Exp>(const String&)> quoteExp;
  std::function<Q<Pat>(const String&)> quotePat;
  std::function<Q<Type>(const String&)> quoteType;
  std::function<Q<std::vector<Dec>>(const String&)> quoteDec;
};

// ---------------------------------------------------------------------------------------------
// Implementation.

template <class K, IsLift T>
  requires IsQuote<K>
Of<K, Exp> lift(const T& x) {
  if constexpr (requires { Lift<T>::template lift<K>(x); }) {
    return Lift<T>::template lift<K>(x);
  } else {
    return unTypeCode(Lift<T>::template liftTyped<K>(x));
  }
}

template <class K, IsLift T>
  requires IsQuote<K>
Code<K, T> liftTyped(const T& x) {
  if constexpr (requires { Lift<T>::template liftTyped<K>(x); }) {
    return Lift<T>::template liftTyped<K>(x);
  } else {
    return unsafeCodeCoerce<T>(Lift<T>::template lift<K>(x));
  }
}

namespace detail {
// The lifted elements so far, last first: each step adds one cell without copying the others.
struct LiftedCell : Counted {
  LiftedCell(Exp h, Ref<LiftedCell> t) : head(std::move(h)), tail(std::move(t)) {}
  Exp head;
  Ref<LiftedCell> tail;
};
inline std::vector<Exp> liftedItems(const Ref<LiftedCell>& last, std::size_t count) {
  std::vector<Exp> items;
  items.reserve(count);
  for (const LiftedCell* c = last.get(); c != nullptr; c = c->tail.get()) items.push_back(c->head);
  std::reverse(items.begin(), items.end());
  return items;
}
}  // namespace detail

template <IsLift T>
template <class K>
Of<K, Exp> Lift<std::vector<T>>::lift(const std::vector<T>& xs) {
  using Cells = Ref<detail::LiftedCell>;
  Of<K, Cells> acc = platform::pure<K>(Cells());
  for (const T& x : xs) {
    Of<K, Exp> item = platform::lift<K>(x);
    acc = platform::bind(acc, [item](const Cells& cells) {
      return platform::bind(item, [cells](const Exp& e) {
        return platform::pure<K>(Cells(makeCounted<detail::LiftedCell>(e, cells)));
      });
    });
  }
  return platform::bind(acc, [n = xs.size()](const Cells& cells) {
    return platform::pure<K>(ListE(detail::liftedItems(cells, n)));
  });
}

}  // namespace foundry::platform
