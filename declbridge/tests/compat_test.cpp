/*
 * Checks the header by running the same kind of code in two quotation computations: the platform's
 * `Q`, run against a new reflection table, and a small one defined here whose fresh names come
 * from a global counter. The counter moves only when a computation runs, so reading it before and
 * after tells building from running. Tests that look at name numbers first set it to 0 and then
 * depend on the order of their own runs. The specialisations in namespace platform stand between
 * the type and the tests because they must be declared before anything instantiates them.
 */
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <utility>
#include <vector>

#include <platform/reflect/quasi.hpp>

#include "Language/Quillon/Kiln/Syntax/Compat.hpp"
#include "expect_throw.hpp"

namespace foundry {
namespace compat_test {

using namespace language_quillon_kiln_syntax_compat;
using platform::Code;
using platform::Exp;
using platform::Int;
using platform::Name;
using platform::Q;
using platform::QK;
using platform::String;
using platform::TExp;

// A quotation computation of the tests' own: an action whose fresh names are numbered by a
// counter of the test, from 1.
template <class A>
struct Names {
  using value_type = A;
  // Held, not run: copying or combining `Names` values makes no name. Each run of the same value
  // performs the action again and so takes new numbers.
  platform::IO<A> io;
};
// The tag that stands for `Names` without its value type; the platform's interfaces are
// specialised on it, and `of` gives the computation back for a value type.
struct NamesK {
  template <class A>
  using of = Names<A>;
};
// Shared by all tests in the program and never reset by itself, so a test that compares numbers
// must set it to 0 first.
inline platform::Word64 namesMade = 0;

template <class A>
A ran(const Names<A>& m) {
  return m.io();
}
// Runs q against a table of its own, so name numbering starts again at 1 on each call. A `Left`
// becomes an exception, which fails the test with the message of the failed computation instead of
// reading a missing value.
template <class A>
A ranQ(const Q<A>& q) {
  platform::ReflectionTable env;
  auto r = platform::runQ(env, q);
  if (r.isLeft()) throw std::runtime_error(platform::utf8(r.fromLeft()));
  return r.fromRight();
}

}  // namespace compat_test

namespace platform {
// Lets the platform, and `QTQ`, find the tag and value type from a `Names` value alone; without it
// `QTQ(m)` could not work out its result type.
template <class A>
struct KindOf<compat_test::Names<A>> {
  using type = compat_test::NamesK;
  using value = A;
};
template <>
struct Functor<compat_test::NamesK> {
  template <class F, class A>
  static auto fmap(F f, const compat_test::Names<A>& m) {
    return compat_test::Names<ResultOf<F, A>>{platform::fmap(std::move(f), m.io)};
  }
};
// Only `pure` is given. The tests also use `ap`, `liftA2`, `then` and `thenLeft` on wrapped
// `Names`, which therefore rest on what the platform supplies from these instances.
template <>
struct Applicative<compat_test::NamesK> {
  template <class A>
  static auto pure(A&& a) {
    return compat_test::Names<std::decay_t<A>>{platform::pure<IOK>(std::forward<A>(a))};
  }
};
template <>
struct Monad<compat_test::NamesK> {
  template <class A, class F>
  static auto bind(const compat_test::Names<A>& m, F k) {
    using B = typename std::decay_t<std::invoke_result_t<F&, const A&>>::value_type;
    // The continuation yields a `Names`, while the inner bind needs an `IO`, hence the `.io` on
    // its result. k is copied into a lambda that is not mutable, so it must be callable as const.
    return compat_test::Names<B>{platform::bind(m.io, [k](const A& a) { return k(a).io; })};
  }
};
template <>
struct Quote<compat_test::NamesK> {
  static compat_test::Names<Name> newName(const String& base) {
    // The base is captured by value because the action runs after this call returns. The increment
    // comes before the use, so after a reset the first name has number 1.
    return {IO<Name>([base] { return mkNameU(base, ++compat_test::namesMade); })};
  }
};
}  // namespace platform

namespace compat_test {

namespace {

using QTQK = QuoteToQuasiK<NamesK>;
using Reflect = platform::Quasi<QTQK>;

Exp intLit(Int i) { return platform::LitE(platform::IntegerL(platform::Integer(i))); }

// Code for any reflection computation: two fresh names, and a quotation combining them with a
// lifted value.
struct TwoNames {
  // K has to be a `Quote` as well as a `Quasi`, since `liftQuote<K>` demands it; this is where the
  // `Quote` instance of `QuoteToQuasiK` is needed. The nesting of the binds fixes the order: x is
  // made before y, so from a counter at 0 they get 1 and 2.
  template <class K>
  platform::Of<K, Exp> operator()() const {
    using R = platform::Quasi<K>;
    return platform::bind(R::qNewName(U"x"), [](const Name& x) {
      return platform::bind(R::qNewName(U"y"), [x](const Name& y) {
        return platform::bind(liftQuote<K>(Int{4}), [x, y](const Exp& four) {
          return platform::pure<K>(
              platform::AppE(platform::AppE(platform::VarE(x), platform::VarE(y)), four));
        });
      });
    });
  }
};

// Code that reifies a fresh name.
struct Reifies {
  // The reify sits in the continuation, so it is reached only when the computation runs and the
  // name exists.
  template <class K>
  platform::Of<K, platform::Info> operator()() const {
    return platform::bind(platform::Quasi<K>::qNewName(U"x"),
                          [](const Name& n) { return platform::Quasi<K>::qReify(n); });
  }
};

const char* const stackText =
    "\nCallStack (from HasCallStack):\n  error, called at "
    "src/Language/Quillon/Kiln/Syntax/Compat:409:17 in "
    "declbridge:Language.Quillon.Kiln.Syntax.Compat";
// The expected text is the message followed by the rendered call stack, so a change to the
// location or wording in Compat.cpp must be made here too.
std::u32string unsupportedText(const char* op) {
  return platform::fromUtf8(std::string("`unsafeQToQuote` does not support code that uses ") + op +
                            stackText);
}

}  // namespace

TEST(IsCode, BothFormsConvertBothWays) {
  Code<QK, Int> splice = liftTypedQuote<QK>(Int{3});
  Q<TExp<Int>> typed = fromCode(splice);
  EXPECT_EQ(ranQ(typed).unType, intLit(3));
  // A round trip through the code form must keep the expression, as both conversions are the
  // identity.
  EXPECT_EQ(ranQ(fromCode(toCode<Code<QK, Int>>(typed))).unType, intLit(3));
  // A Q computation of a typed expression is a code form of its own.
  Q<TExp<Int>> same = toCode<Q<TExp<Int>>>(typed);
  EXPECT_EQ(ranQ(fromCode(same)), ranQ(typed));
  static_assert(std::is_same_v<IsCode<Q<TExp<Int>>>::tag, QK>);
  static_assert(std::is_same_v<IsCode<Code<NamesK, Int>>::value, Int>);
  // Over any quotation computation.
  Code<NamesK, Int> other = toCode<Code<NamesK, Int>>(platform::pure<NamesK>(TExp<Int>{intLit(5)}));
  EXPECT_EQ(ran(fromCode(other)).unType, intLit(5));
}

TEST(UnsafeQToQuote, FreshNamesComeFromTheQuotationComputation) {
  Exp inQ = ranQ(TwoNames{}.operator()<QK>());
  namesMade = 0;
  Names<Exp> quoted = unsafeQToQuote<NamesK>(TwoNames{});
  EXPECT_EQ(namesMade, 0u);  // nothing has run yet
  // The two sides agree only because both numberings start at 1: the counter was reset above, and
  // `ranQ` used a new table. Running `quoted` a second time would give x and y the numbers 3 and
  // 4.
  EXPECT_EQ(ran(quoted), inQ);
  EXPECT_EQ(namesMade, 2u);
  EXPECT_EQ(inQ, platform::AppE(platform::AppE(platform::VarE(platform::mkNameU(U"x", 1)),
                                               platform::VarE(platform::mkNameU(U"y", 2))),
                                intLit(4)));
}

TEST(QuoteToQuasi, ItsOperationsAreTheWrappedComputations) {
  // The exact numbers below follow from the order of the runs. `replace` runs `name` and takes 1,
  // `then` takes 2, `thenLeft` takes 3, `bound` takes 4 and the last `qNewName` takes 5; the lines
  // using only `one` and `plus` take none. A new run of `name` in between shifts all later
  // numbers.
  namesMade = 0;
  auto name = QTQ(platform::Quote<NamesK>::newName(U"n"));
  auto one = platform::pure<QTQK>(Int{1});
  static_assert(std::is_same_v<decltype(one), QuoteToQuasi<NamesK, Int>>);
  EXPECT_EQ(ran(unQTQ(platform::fmap([](Int i) { return i + 1; }, one))), 2);
  EXPECT_EQ(ran(platform::replace(Int{7}, name).unQTQ), 7);
  EXPECT_EQ(namesMade, 1u);
  auto plus = platform::pure<QTQK>(std::function<Int(Int)>([](Int i) { return i + 10; }));
  EXPECT_EQ(ran(platform::ap(plus, one).unQTQ), 11);
  // Unequal weights show the argument order: 1 * 10 + 2 is 12, while swapped arguments would give
  // 21.
  EXPECT_EQ(ran(platform::liftA2([](Int a, Int b) { return a * 10 + b; }, one,
                                 platform::pure<QTQK>(Int{2}))
                    .unQTQ),
            12);
  EXPECT_EQ(ran(platform::then(name, one).unQTQ), 1);
  // The result is the name from the first computation, though the second one runs after it.
  EXPECT_EQ(ran(platform::thenLeft(name, one).unQTQ), platform::mkNameU(U"n", 3));
  auto bound =
      platform::bind(name, [](const Name& n) { return platform::pure<QTQK>(n.nameBase()); });
  EXPECT_EQ(ran(bound.unQTQ), U"n");
  EXPECT_EQ(namesMade, 4u);
  EXPECT_EQ(ran(Reflect::qNewName(U"q").unQTQ), platform::mkNameU(U"q", 5));
}

TEST(QuoteToQuasi, EveryOtherOperationRaisesTheError) {
  using platform::mkName;
  const Name t = mkName(U"T");
  using Call = std::function<void()>;
  struct Case {
    const char* op;
    Call call;
  };
  // Each call is wrapped in a function, since the operations raise as soon as they are called and
  // would otherwise throw while the table is being built. The results are never run, so a row
  // passes only if the call itself raises. The list is written by hand: an operation added to the
  // header's refusals needs a row of its own.
  const Case cases[] = {
      {"MonadFail.fail", [] { (void)platform::fail<QTQK, Int>(U"its own message"); }},
      {"liftIO", [] { (void)platform::liftIO<QTQK>(platform::IO<Int>([] { return Int{1}; })); }},
      {"qReport", [] { (void)Reflect::qReport(true, U"x"); }},
      {"qRecover",
       [] { (void)Reflect::qRecover(platform::pure<QTQK>(Int{1}), platform::pure<QTQK>(Int{2})); }},
      {"qLookupName", [] { (void)Reflect::qLookupName(true, U"T"); }},
      {"qReify", [t] { (void)Reflect::qReify(t); }},
      {"qReifyFixity", [t] { (void)Reflect::qReifyFixity(t); }},
      {"qReifyType", [t] { (void)Reflect::qReifyType(t); }},
      {"qReifyInstances", [t] { (void)Reflect::qReifyInstances(t, {}); }},
      {"qReifyRoles", [t] { (void)Reflect::qReifyRoles(t); }},
      {"qReifyAnnotations",
       [t] { (void)Reflect::qReifyAnnotations<Int>(platform::AnnLookupName(t)); }},
      {"qReifyModule",
       [] {
         (void)Reflect::qReifyModule(platform::Module{U"p", U"M"});
       }},
      {"qReifyConStrictness", [t] { (void)Reflect::qReifyConStrictness(t); }},
      {"qLocation", [] { (void)Reflect::qLocation(); }},
      {"qRunIO", [] { (void)Reflect::qRunIO(platform::IO<Int>([] { return Int{1}; })); }},
      {"qGetPackageRoot", [] { (void)Reflect::qGetPackageRoot(); }},
      {"qAddDependentFile", [] { (void)Reflect::qAddDependentFile(U"f"); }},
      {"qAddTempFile", [] { (void)Reflect::qAddTempFile(U"c"); }},
      {"qAddTopDecls", [] { (void)Reflect::qAddTopDecls({}); }},
      {"qAddForeignLocator",
       [] { (void)Reflect::qAddForeignLocator(platform::ForeignSrcLang::LangC, U"f.c"); }},
      {"qAddModFinalizer",
       [] { (void)Reflect::qAddModFinalizer(platform::pure<QK>(platform::unit)); }},
      {"qAddCorePlugin", [] { (void)Reflect::qAddCorePlugin(U"P"); }},
      {"qGetQ", [] { (void)Reflect::qGetQ<Int>(); }},
      {"qPutQ", [] { (void)Reflect::qPutQ(Int{1}); }},
      {"qIsExtEnabled", [] { (void)Reflect::qIsExtEnabled(platform::Extension{U"GADTs"}); }},
      {"qExtsEnabled", [] { (void)Reflect::qExtsEnabled(); }},
      {"qPutDoc",
       [] { (void)Reflect::qPutDoc(platform::DocLoc(platform::DocLoc::ModuleDoc{}), U"d"); }},
      {"qGetDoc", [t] { (void)Reflect::qGetDoc(platform::DocLoc(platform::DocLoc::DeclDoc{t})); }},
  };
  for (const Case& c : cases) {
    // Names the operation in a failure report, as all rows share one assertion.
    SCOPED_TRACE(c.op);
    EXPECT_THROW_TEXT(c.call(), platform::ErrorCall, unsupportedText(c.op));
  }
}

TEST(QuoteToQuasi, TheErrorComesWhenTheOperationIsUsed) {
  namesMade = 0;
  // Built, nothing raised; run, the fresh name is made first.
  auto code =
      platform::bind(Reflect::qNewName(U"x"), [](const Name& n) { return Reflect::qReify(n); });
  EXPECT_EQ(namesMade, 0u);
  // The exception leaves through the run, after the first half of the bind has made its name; that
  // is why the counter stands at 1 below and not at 0.
  EXPECT_THROW_TEXT(ran(code.unQTQ), platform::ErrorCall, unsupportedText("qReify"));
  EXPECT_EQ(namesMade, 1u);
  Names<platform::Info> viaQ = unsafeQToQuote<NamesK>(Reifies{});
  EXPECT_THROW_TEXT(ran(viaQ), platform::ErrorCall, unsupportedText("qReify"));
  EXPECT_EQ(namesMade, 2u);
  // The same code in Q reaches the reflection environment instead.
  platform::ReflectionTable env;
  // With a real `Q` the reify is carried out and fails as an ordinary `Left`, not as an exception.
  // The name is x_1 because the table is new, whatever the test's counter says.
  EXPECT_EQ(platform::runQ(env, Reifies{}.operator()<QK>()).fromLeft(),
            U"reify: x_1 is not in scope");
}

TEST(QuotationHelpers, ThePlatformsUnderTheirNames) {
  // A negative number is lifted as one literal holding -2, not as a negation applied to 2.
  EXPECT_EQ(ranQ(liftQuote<QK>(Int{-2})), intLit(-2));
  EXPECT_EQ(ranQ(liftStringQuote<QK>(U"s")), platform::LitE(platform::StringL(U"s")));
  EXPECT_EQ(ran(liftStringQuote<NamesK>(U"s")), platform::LitE(platform::StringL(U"s")));
  Q<TExp<Int>> typed = fromCode(liftTypedQuote<QK>(Int{9}));
  EXPECT_EQ(ranQ(unTypeQQuote(typed)), intLit(9));
  // An integer literal is accepted as a `String` expression: the coercion changes only the type
  // and leaves the expression as it was.
  EXPECT_EQ(ranQ(unsafeTExpCoerceQuote<String>(platform::pure<QK>(intLit(9)))),
            TExp<String>{intLit(9)});
}

TEST(SpliceHelpers, ConvertAndSequence) {
  namesMade = 0;
  auto fresh = platform::Quote<NamesK>::newName(U"v");
  // Turns a name into a splice of the variable. The cast to `Int` is unchecked, as a bare name
  // carries no type.
  auto varSplice = [](const Name& n) {
    return unsafeSpliceCoerce<Int>(platform::pure<NamesK>(platform::VarE(n)));
  };
  // bindSplice runs the computation first, then the splice made from its value.
  Code<NamesK, Int> bound = bindSplice(fresh, varSplice);
  EXPECT_EQ(ran(examineSplice(bound)).unType, platform::VarE(platform::mkNameU(U"v", 1)));
  Code<NamesK, Int> after = bindSplice_(fresh, expToSplice<NamesK>(TExp<Int>{intLit(1)}));
  // The expression is only the literal 1, so the result cannot show that `fresh` ran; the counter
  // reaching 2 on the next line does.
  EXPECT_EQ(ran(unTypeSplice(after)), intLit(1));
  EXPECT_EQ(namesMade, 2u);
  // Mapping gives a computation whose value is itself a splice, and joining flattens it. Nothing
  // runs until the next line, where the name gets number 3.
  Code<NamesK, Int> joined = joinSplice(platform::fmap(varSplice, fresh));
  EXPECT_EQ(ran(unTypeSplice(joined)), platform::VarE(platform::mkNameU(U"v", 3)));
  Code<NamesK, Int> lifted = liftSplice(platform::pure<NamesK>(TExp<Int>{intLit(2)}));
  EXPECT_EQ(ran(examineSplice(lifted)).unType, intLit(2));
  // hoistSplice applies the transformation and nothing else; with the identity the splice stays.
  Code<NamesK, Int> same = hoistSplice([](const Names<TExp<Int>>& m) { return m; }, lifted);
  EXPECT_EQ(ran(examineSplice(same)), ran(examineSplice(lifted)));
  // Here the transformation changes the monad: the `IO` inside is rewrapped as a `Q`, and the
  // result's tag is taken from what the function returns, so the splice becomes a `Code<QK, Int>`.
  Code<QK, Int> inQ =
      hoistSplice([](const Names<TExp<Int>>& m) { return Q<TExp<Int>>(m.io); }, lifted);
  EXPECT_EQ(ranQ(examineSplice(inQ)).unType, intLit(2));
  // The typed lifting made from the untyped one holds the same expression.
  EXPECT_EQ(ranQ(examineSplice(liftTypedFromUntypedSplice<QK>(Int{6}))),
            ranQ(fromCode(liftTypedQuote<QK>(Int{6}))));
  // Lifting works through the elements, giving a list expression of two literals, and does so in
  // the tests' own computation as well as in `Q`.
  EXPECT_EQ(ran(unTypeSplice(liftTypedFromUntypedSplice<NamesK>(std::vector<Int>{1, 2}))),
            platform::ListE({intLit(1), intLit(2)}));
}

}  // namespace compat_test
}  // namespace foundry
