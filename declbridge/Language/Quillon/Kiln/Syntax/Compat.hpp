// Language.Quillon.Kiln.Syntax.Compat
//
// One small vocabulary for code that builds quotations, whatever form the platform gives typed
// quotations: `IsCode` converts between a code form and the computation of a typed expression;
// `QuoteToQuasi` runs code written for the full reflection interface (`platform::Quasi`) in any
// quotation computation (`platform::Quote`) as long as it only makes fresh names
// (`unsafeQToQuote`); quotation helpers for any `Quote` computation; and splice helpers over the
// platform's typed code `platform::Code` (called a splice here).
//
//   namespace qc = foundry::language_quillon_kiln_syntax_compat;
//   namespace platform = foundry::platform;
//   using platform::QK;
//   auto splice = qc::liftTypedQuote<QK>(platform::Int(3));   // Code<QK, Int>
//   platform::runQ(qc::fromCode(splice));                     // Right (TExp (LitE (IntegerL 3)))
//   struct Fresh {                                            // code for any Quasi computation
//     template <class K> platform::Of<K, platform::Name> operator()() const {
//       return platform::Quasi<K>::qNewName(U"x"); } };
//   qc::unsafeQToQuote<QK>(Fresh{});          // a fresh name made by any Quote computation, here Q
//
// In this platform the typed forms are the platform's own, so most operations are the
// platform's under a second name. The platform's reflection computation `Q` is a computation of
// its own (it asks the running reflection environment), not one polymorphic in the reflection
// interface; code "written for the full reflection computation" is therefore a function object
// whose `template <class K> operator()()` builds the computation from `platform::Quasi<K>`'s
// operations. Run at `platform::QK` it is a `Q` computation; `unsafeQToQuote<MK>` runs it at
// `QuoteToQuasiK<MK>`. Every operation of `QuoteToQuasi` but fresh names raises
// `platform::ErrorCall` "`unsafeQToQuote` does not support code that uses <operation>" (call
// site: `error` at src/Language/Quillon/Kiln/Syntax/Compat:409:17 in
// declbridge:Language.Quillon.Kiln.Syntax.Compat) at once, when it is called: work built to
// run before it has run, and nothing inside the wrapped computation can catch it (`qRecover`
// is unsupported too).
#pragma once

#include <concepts>
#include <optional>
#include <type_traits>
#include <utility>
#include <vector>

#include <platform/control/io.hpp>
#include <platform/control/trans.hpp>
#include <platform/core/base.hpp>
#include <platform/core/monad.hpp>
#include <platform/reflect/lift.hpp>
#include <platform/reflect/q.hpp>
#include <platform/reflect/quasi.hpp>
#include <platform/reflect/syntax.hpp>

namespace foundry {
namespace language_quillon_kiln_syntax_compat {

// ---- IsCode -----------------------------------------------------------------------------------

// `IsCode<C>`: C is a code form of typed expressions. The form decides both the computation
// (`tag`) and the value type (`value`); `toCode` makes the form from the computation of a typed
// expression and `fromCode` gives the computation back. Implemented, both as the identity, for
// `platform::Code<K, A>` over a quotation computation K and for a `platform::Q` computation of a
// typed expression.
template <class C>
struct IsCode;
template <class C>
concept IsCodeForm = requires { sizeof(IsCode<C>); };

template <class K, class A>
  requires platform::IsQuote<K>
struct IsCode<platform::Code<K, A>> {
  using tag = K;
  using value = A;
  static platform::Code<K, A> toCode(const platform::Of<K, platform::TExp<A>>& m) {
    return platform::Code<K, A>(m);
  }
  static platform::Of<K, platform::TExp<A>> fromCode(const platform::Code<K, A>& c) {
    return c.examineCode();
  }
};

template <class A>
struct IsCode<platform::Q<platform::TExp<A>>> {
  using tag = platform::QK;
  using value = A;
  static platform::Q<platform::TExp<A>> toCode(const platform::Q<platform::TExp<A>>& m) {
    return m;
  }
  static platform::Q<platform::TExp<A>> fromCode(const platform::Q<platform::TExp<A>>& c) {
    return c;
  }
};

// The code form C of the computation m.
template <IsCodeForm C>
[[nodiscard]] C toCode(
    const platform::Of<typename IsCode<C>::tag, platform::TExp<typename IsCode<C>::value>>& m) {
  return IsCode<C>::toCode(m);
}
// The computation of the code form c.
template <IsCodeForm C>
[[nodiscard]] auto fromCode(const C& c) {
  return IsCode<C>::fromCode(c);
}

// ---- QuoteToQuasi -----------------------------------------------------------------------------

// A computation of the monad MK, seen as a reflection computation whose only service is fresh
// names (see the file comment).
template <class MK, class A>
struct QuoteToQuasi {
  using value_type = A;
  platform::Of<MK, A> unQTQ;
};
template <class MK>
struct QuoteToQuasiK {
  template <class A>
  using of = QuoteToQuasi<MK, A>;
};

// The constructor: wrapping does no work.
template <class M>
[[nodiscard]] QuoteToQuasi<platform::KindOf_t<M>, platform::ValueOf_t<M>> QTQ(M m) {
  return {std::move(m)};
}
// The wrapped computation.
template <class MK, class A>
[[nodiscard]] const platform::Of<MK, A>& unQTQ(const QuoteToQuasi<MK, A>& q) noexcept {
  return q.unQTQ;
}

// Runs code written for any reflection computation (a function object with
// `template <class K> operator()()`) in the quotation computation MK: its fresh names are MK's.
template <class MK, class F>
  requires platform::IsQuote<MK>
[[nodiscard]] auto unsafeQToQuote(const F& code) {
  return code.template operator()<QuoteToQuasiK<MK>>().unQTQ;
}

namespace detail {
// Raises the error of an operation `QuoteToQuasi` does not support.
[[noreturn]] void unsupported(const char32_t* operation);
}  // namespace detail

// ---- Quotation helpers ------------------------------------------------------------------------

// The platform's `unTypeQ`: the plain expression of a computation of a typed one.
template <class M>
[[nodiscard]] auto unTypeQQuote(const M& m) {
  return platform::unTypeQ(m);
}
// The platform's `unsafeTExpCoerce`: a plain expression taken as a typed one of A, unchecked.
template <class A, class M>
[[nodiscard]] auto unsafeTExpCoerceQuote(const M& m) {
  return platform::unsafeTExpCoerce<A>(m);
}
// The platform's `lift`, `liftTyped` and `liftString` in the quotation computation K.
template <class K, class T>
  requires platform::IsQuote<K>
[[nodiscard]] platform::Of<K, platform::Exp> liftQuote(const T& x) {
  return platform::lift<K>(x);
}
template <class K, class T>
  requires platform::IsQuote<K>
[[nodiscard]] platform::Code<K, T> liftTypedQuote(const T& x) {
  return platform::liftTyped<K>(x);
}
template <class K>
  requires platform::IsQuote<K>
[[nodiscard]] platform::Of<K, platform::Exp> liftStringQuote(const platform::String& s) {
  return platform::liftString<K>(s);
}

// ---- Splice helpers ---------------------------------------------------------------------------

// The platform's `bindCode`: m run, then the splice k makes from its value.
template <class M, class F>
[[nodiscard]] auto bindSplice(const M& m, F k) {
  return platform::bindCode(m, std::move(k));
}
// The platform's `bindCode_`: m run for its effect, then the splice.
template <class M, class K, class A>
[[nodiscard]] platform::Code<K, A> bindSplice_(const M& m, const platform::Code<K, A>& c) {
  return platform::bindCode_(m, c);
}
// The splice's computation of a typed expression.
template <class K, class A>
[[nodiscard]] const platform::Of<K, platform::TExp<A>>& examineSplice(
    const platform::Code<K, A>& c) {
  return c.examineCode();
}
// The splice with f (a transformation of computations of one monad into another) applied to its
// computation, and nothing else done.
template <class K, class A, class F>
[[nodiscard]] auto hoistSplice(F f, const platform::Code<K, A>& c) {
  auto m = f(c.examineCode());
  return platform::Code<platform::KindOf_t<decltype(m)>, A>(std::move(m));
}
// The platform's `joinCode`: a computation yielding a splice, as that splice.
template <class M>
[[nodiscard]] auto joinSplice(const M& m) {
  return platform::joinCode(m);
}
// The platform's `liftCode`: a computation of a typed expression, as a splice.
template <class M>
[[nodiscard]] auto liftSplice(const M& m) {
  return platform::liftCode(m);
}
// A typed expression in the applicative K, as a splice.
template <class K, class A>
  requires platform::IsApplicative<K>
[[nodiscard]] platform::Code<K, A> expToSplice(const platform::TExp<A>& e) {
  return platform::Code<K, A>(platform::pure<K>(e));
}
// A computation of a plain expression as a splice of A, unchecked.
template <class A, class M>
[[nodiscard]] auto unsafeSpliceCoerce(const M& m) {
  return platform::unsafeCodeCoerce<A>(m);
}
// The platform's `unTypeCode`: the splice's computation of the plain expression.
template <class K, class A>
[[nodiscard]] platform::Of<K, platform::Exp> unTypeSplice(const platform::Code<K, A>& c) {
  return platform::unTypeCode(c);
}
// The splice of x's plain lifting, taken as typed.
template <class K, class T>
  requires platform::IsQuote<K> && platform::IsLift<T>
[[nodiscard]] platform::Code<K, T> liftTypedFromUntypedSplice(const T& x) {
  return platform::unsafeCodeCoerce<T>(platform::lift<K>(x));
}

}  // namespace language_quillon_kiln_syntax_compat

// ---- The interfaces of QuoteToQuasi -----------------------------------------------------------

namespace platform {

template <class MK, class A>
struct KindOf<language_quillon_kiln_syntax_compat::QuoteToQuasi<MK, A>> {
  using type = language_quillon_kiln_syntax_compat::QuoteToQuasiK<MK>;
  using value = A;
};
// Its binds are MK's.
template <class MK>
struct Trampolined<language_quillon_kiln_syntax_compat::QuoteToQuasiK<MK>> : Trampolined<MK> {};

// Every operation is MK's, on the wrapped computations.
template <class MK>
  requires IsFunctor<MK>
struct Functor<language_quillon_kiln_syntax_compat::QuoteToQuasiK<MK>> {
  template <class A>
  using W = language_quillon_kiln_syntax_compat::QuoteToQuasi<MK, A>;
  template <class F, class A>
  static auto fmap(F&& f, const W<A>& m) {
    return language_quillon_kiln_syntax_compat::QTQ(platform::fmap(std::forward<F>(f), m.unQTQ));
  }
  template <class A, class B>
  static auto replace(const A& a, const W<B>& m) {
    return language_quillon_kiln_syntax_compat::QTQ(platform::replace(a, m.unQTQ));
  }
};

template <class MK>
  requires IsApplicative<MK>
struct Applicative<language_quillon_kiln_syntax_compat::QuoteToQuasiK<MK>> {
  template <class A>
  using W = language_quillon_kiln_syntax_compat::QuoteToQuasi<MK, A>;
  template <class A>
  static auto pure(A&& a) {
    return language_quillon_kiln_syntax_compat::QTQ(platform::pure<MK>(std::forward<A>(a)));
  }
  template <class F, class A>
  static auto ap(const W<F>& f, const W<A>& a) {
    return language_quillon_kiln_syntax_compat::QTQ(platform::ap(f.unQTQ, a.unQTQ));
  }
  template <class F, class A, class B>
  static auto liftA2(F f, const W<A>& a, const W<B>& b) {
    return language_quillon_kiln_syntax_compat::QTQ(
        platform::liftA2(std::move(f), a.unQTQ, b.unQTQ));
  }
  template <class A, class B>
  static auto then(const W<A>& a, const W<B>& b) {
    return language_quillon_kiln_syntax_compat::QTQ(platform::then(a.unQTQ, b.unQTQ));
  }
  template <class A, class B>
  static auto thenLeft(const W<A>& a, const W<B>& b) {
    return language_quillon_kiln_syntax_compat::QTQ(platform::thenLeft(a.unQTQ, b.unQTQ));
  }
};

template <class MK>
  requires IsMonad<MK>
struct Monad<language_quillon_kiln_syntax_compat::QuoteToQuasiK<MK>> {
  template <class A, class F>
  static auto bind(const language_quillon_kiln_syntax_compat::QuoteToQuasi<MK, A>& m, F k) {
    return language_quillon_kiln_syntax_compat::QTQ(
        platform::bind(m.unQTQ, [k = std::move(k)](const A& a) { return k(a).unQTQ; }));
  }
};

// A quotation computation too, so that quotations built inside the code run in it; its fresh
// names are MK's.
template <class MK>
  requires IsQuote<MK>
struct Quote<language_quillon_kiln_syntax_compat::QuoteToQuasiK<MK>> {
  static auto newName(const String& base)
    requires requires { Quote<MK>::newName(base); }
  {
    return language_quillon_kiln_syntax_compat::QTQ(Quote<MK>::newName(base));
  }
};

// `fail` loses its message: the error names "MonadFail.fail".
template <class MK>
  requires IsMonad<MK>
struct MonadFail<language_quillon_kiln_syntax_compat::QuoteToQuasiK<MK>> {
  template <class A>
  [[noreturn]] static language_quillon_kiln_syntax_compat::QuoteToQuasi<MK, A> fail(const String&) {
    language_quillon_kiln_syntax_compat::detail::unsupported(U"MonadFail.fail");
  }
};

template <class MK>
  requires IsMonad<MK>
struct MonadIO<language_quillon_kiln_syntax_compat::QuoteToQuasiK<MK>> {
  template <class A>
  [[noreturn]] static language_quillon_kiln_syntax_compat::QuoteToQuasi<MK, A> liftIO(
      const IO<A>&) {
    language_quillon_kiln_syntax_compat::detail::unsupported(U"liftIO");
  }
};

// Fresh names are MK's; every other operation raises the error naming it.
template <class MK>
  requires IsQuote<MK>
struct Quasi<language_quillon_kiln_syntax_compat::QuoteToQuasiK<MK>> {
  template <class A>
  using W = language_quillon_kiln_syntax_compat::QuoteToQuasi<MK, A>;

  static auto qNewName(const String& base) {
    return language_quillon_kiln_syntax_compat::QTQ(Quote<MK>::newName(base));
  }
  [[noreturn]] static W<Unit> qReport(bool, const String&) { no(U"qReport"); }
  template <class A>
  [[noreturn]] static W<A> qRecover(const W<A>&, const W<A>&) {
    no(U"qRecover");
  }
  [[noreturn]] static W<std::optional<Name>> qLookupName(bool, const String&) {
    no(U"qLookupName");
  }
  [[noreturn]] static W<Info> qReify(const Name&) { no(U"qReify"); }
  [[noreturn]] static W<std::optional<OperatorFixity>> qReifyFixity(const Name&) {
    no(U"qReifyFixity");
  }
  [[noreturn]] static W<Type> qReifyType(const Name&) { no(U"qReifyType"); }
  [[noreturn]] static W<std::vector<Dec>> qReifyInstances(const Name&, const std::vector<Type>&) {
    no(U"qReifyInstances");
  }
  [[noreturn]] static W<std::vector<Role>> qReifyRoles(const Name&) { no(U"qReifyRoles"); }
  template <class A>
  [[noreturn]] static W<std::vector<A>> qReifyAnnotations(const AnnLookup&) {
    no(U"qReifyAnnotations");
  }
  [[noreturn]] static W<ModuleInfo> qReifyModule(const Module&) { no(U"qReifyModule"); }
  [[noreturn]] static W<std::vector<DecidedStrictness>> qReifyConStrictness(const Name&) {
    no(U"qReifyConStrictness");
  }
  [[noreturn]] static W<Loc> qLocation() { no(U"qLocation"); }
  template <class A>
  [[noreturn]] static W<A> qRunIO(const IO<A>&) {
    no(U"qRunIO");
  }
  [[noreturn]] static W<String> qGetPackageRoot() { no(U"qGetPackageRoot"); }
  [[noreturn]] static W<Unit> qAddDependentFile(const String&) { no(U"qAddDependentFile"); }
  [[noreturn]] static W<String> qAddTempFile(const String&) { no(U"qAddTempFile"); }
  [[noreturn]] static W<Unit> qAddTopDecls(const std::vector<Dec>&) { no(U"qAddTopDecls"); }
  [[noreturn]] static W<Unit> qAddForeignLocator(ForeignSrcLang, const String&) {
    no(U"qAddForeignLocator");
  }
  [[noreturn]] static W<Unit> qAddModFinalizer(const Q<Unit>&) { no(U"qAddModFinalizer"); }
  [[noreturn]] static W<Unit> qAddCorePlugin(const String&) { no(U"qAddCorePlugin"); }
  template <class A>
  [[noreturn]] static W<std::optional<A>> qGetQ() {
    no(U"qGetQ");
  }
  template <class A>
  [[noreturn]] static W<Unit> qPutQ(const A&) {
    no(U"qPutQ");
  }
  [[noreturn]] static W<bool> qIsExtEnabled(const Extension&) { no(U"qIsExtEnabled"); }
  [[noreturn]] static W<std::vector<Extension>> qExtsEnabled() { no(U"qExtsEnabled"); }
  [[noreturn]] static W<Unit> qPutDoc(const DocLoc&, const String&) { no(U"qPutDoc"); }
  [[noreturn]] static W<std::optional<String>> qGetDoc(const DocLoc&) { no(U"qGetDoc"); }

 private:
  [[noreturn]] static void no(const char32_t* operation) {
    language_quillon_kiln_syntax_compat::detail::unsupported(operation);
  }
};

}  // namespace platform
}  // namespace foundry
