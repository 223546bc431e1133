// Type reflection and data reflection of the environment transformer, over a small reflectable
// comonad of the test's own.
#include <gtest/gtest.h>

#include <optional>
#include <vector>

#include <platform/core/functors.hpp>
#include <platform/reflect/data.hpp>
#include <platform/reflect/typeable.hpp>

#include "Control/Comonad/Trans/Env.hpp"
#include "expect_throw.hpp"

namespace foundry {
namespace env_reflect_test {

// One value in a box: a comonad with type and data reflection.
template <class A>
struct Box {
  A value;
  friend bool operator==(const Box&, const Box&) = default;
};
// The tag stands for Box without its argument. The Functor, Comonad and Typeable specialisations
// below are chosen by it, and of turns it back into a concrete box type.
struct BoxK {
  template <class A>
  using of = Box<A>;
};
// The description is allocated once, on the first call, and never deleted, so the returned
// reference stays valid until the program ends, even during the destruction of other statics.
const platform::DataType& boxType() {
  static const platform::DataType* const t =
      new platform::DataType(platform::mkDataType(U"EnvReflectTest.Box", {platform::ConstrSpec{U"Box", {}}}));
  return *t;
}
// The constructor as a function object. It is a template so that gfoldl can start from it without
// naming the field's type.
struct BoxCon {
  template <class A>
  Box<A> operator()(const A& a) const {
    return {a};
  }
};

}  // namespace env_reflect_test

namespace platform {
// Splits a box type into its tag and its content type, so that generic code given a Box can find
// the specialisations made for BoxK.
template <class A>
struct KindOf<env_reflect_test::Box<A>> {
  using type = env_reflect_test::BoxK;
  using value = A;
};
template <>
struct Functor<env_reflect_test::BoxK> {
  // The content type may change: it is whatever f returns for an A.
  template <class F, class A>
  static env_reflect_test::Box<ResultOf<F, A>> fmap(F&& f, const env_reflect_test::Box<A>& b) {
    return {f(b.value)};
  }
};
template <>
struct TypeableCon<env_reflect_test::Box> {
  // Box takes one type argument, so its kind is a function from types to types. The name given
  // here is what the displayed types below show.
  static TyCon tyCon() {
    return mkTyCon(U"focuswrap-tests", U"EnvReflectTest", U"Box", 0, KindRepFun(kindRepType(), kindRepType()));
  }
};
// The tag reflects as its constructor.
template <>
struct Typeable<env_reflect_test::BoxK> {
  static SomeTypeRep typeRep() { return mkTrCon(platform::tyCon<env_reflect_test::Box>()); }
};
template <IsTypeable A>
struct Typeable<env_reflect_test::Box<A>> {
  // The representation is the tag's applied to the content's, so Box of Int displays as "Box Int"
  // and can be taken apart again into constructor and argument.
  static SomeTypeRep typeRep() { return mkTrApp(platform::typeRep<env_reflect_test::BoxK>(), platform::typeRep<A>()); }
};
template <IsData A>
struct Data<env_reflect_test::Box<A>> {
  // z wraps the bare constructor and k then takes it together with the one field. The caller
  // decides through k and z what is built.
  template <class K, class Z>
  static auto gfoldl(K&& k, Z&& z, const env_reflect_test::Box<A>& b) {
    return k(z(env_reflect_test::BoxCon{}), b.value);
  }
  // Here k receives the field's type in a Proxy in place of a value. The constructor argument is
  // ignored because a box has only one.
  template <class K, class Z>
  static auto gunfold(K&& k, Z&& z, const Constr&) {
    return k(z([](const A& a) { return env_reflect_test::Box<A>{a}; }), Proxy<A>{});
  }
  // Constructor indices count from 1, so 1 names the first and only entry of boxType.
  static Constr toConstr(const env_reflect_test::Box<A>&) { return indexConstr(env_reflect_test::boxType(), 1); }
  static DataType dataTypeOf(const env_reflect_test::Box<A>&) { return env_reflect_test::boxType(); }
};
}  // namespace platform

namespace control_comonad {
template <>
struct Comonad<env_reflect_test::BoxK> {
  template <class A>
  static A extract(const env_reflect_test::Box<A>& b) {
    return b.value;
  }
  // f receives the whole box, not its content, and its result is boxed again.
  template <class F, class A>
  static env_reflect_test::Box<platform::ResultOf<F, env_reflect_test::Box<A>>> extend(F&& f,
                                                                                    const env_reflect_test::Box<A>& b) {
    return {f(b)};
  }
};
}  // namespace control_comonad

namespace env_reflect_test {

namespace te = control_comonad_trans_env;
using platform::Int;
using platform::String;
using X = te::EnvT<Int, BoxK, Int>;

// The display of each field's type.
struct TypeName {
  // Only the static type of the field is used and its value is ignored, so one visitor serves
  // every reflectable field type.
  template <class D>
  String operator()(const D&) const {
    return platform::show(platform::typeRep<D>());
  }
};

TEST(EnvTReflection, TypeAndDescriptions) {
  // The comonad is shown by its tag's name: the text is EnvT applied to the environment type, Box
  // and the value type in turn.
  EXPECT_EQ(platform::show(platform::typeRep<X>()), U"EnvT Int Box Int");
  X x(3, Box<Int>{4});
  EXPECT_EQ(platform::showConstr(platform::toConstr(x)), U"EnvT");
  EXPECT_EQ(platform::constrIndex(platform::toConstr(x)), 1);
  EXPECT_TRUE(platform::constrFields(te::envTConstr()).empty());
  EXPECT_EQ(platform::constrFixity(te::envTConstr()), platform::Fixity::Prefix);
  EXPECT_EQ(platform::dataTypeName(platform::dataTypeOf(x)), U"Control.Comonad.Trans.Env.EnvT");
  // Comparing addresses checks that each call returns the same description object and not a fresh
  // equal one.
  EXPECT_EQ(&te::envTDataType(), &te::envTDataType());
}

TEST(EnvTReflection, VisitsTheEnvironmentFirst) {
  X x(3, Box<Int>{4});
  // Results come in field order, the environment before the wrapped box.
  EXPECT_EQ(platform::gmapQ<String>(TypeName{}, x), (std::vector<String>{U"Int", U"Box Int"}));
  auto bumped = platform::gmapT(
      [](const auto& d) {
        // d is a const reference, so the type has to be decayed before it can match Int. Only the
        // environment is a direct Int field; the box is returned as it is.
        if constexpr (std::is_same_v<std::decay_t<decltype(d)>, Int>) {
          return d + 1;
        } else {
          return d;
        }
      },
      x);
  // The environment goes from 3 to 4, while the Int inside the box stays 4: gmapT visits the
  // immediate fields and does not go into them.
  EXPECT_EQ(te::ask(bumped), 4);
  EXPECT_EQ(bumped.wrapped(), Box<Int>{4});
  // The field index counts from 0, unlike the constructor index. 1 selects the box, and 2 is past
  // the last field and fails.
  EXPECT_EQ(platform::gmapQi<String>(1, TypeName{}, x), U"Box Int");
  EXPECT_THROW_TEXT(platform::gmapQi<String>(2, TypeName{}, x), platform::ErrorCall, U"Maybe.fromJust: Nothing");
  // Every field succeeds, so the rebuilt structure comes back inside the Maybe.
  auto m = platform::gmapM<platform::MaybeK>([](const auto& d) { return platform::Just(d); }, x);
  ASSERT_TRUE(m.has_value());
  EXPECT_EQ(te::ask(*m), 3);
}

// gunfold's k: each field from its type, the environment 9 and the box holding 8.
struct Fill {
  // c is the constructor still waiting for this field, and applying it moves one field on. The
  // branch is taken at compile time because the two fields have different types, and neither value
  // would fit the other's place.
  template <class C, class B>
  auto operator()(C c, platform::Proxy<B>) const {
    if constexpr (std::is_same_v<B, Int>) {
      return c(Int{9});
    } else {
      return c(B{Int{8}});
    }
  }
};

TEST(EnvTReflection, GunfoldBuildsTheOneConstructorAndRefusesOthers) {
  // This is gunfold's starting step: it hands the constructor function on unwrapped, so Fill can
  // apply it directly.
  auto con = [](const auto& f) { return f; };
  X built = platform::gunfold<X>(Fill{}, con, te::envTConstr());
  EXPECT_EQ(te::ask(built), 9);
  EXPECT_EQ(built.wrapped(), Box<Int>{8});
  // A type with two constructors is needed to obtain a constructor of index 2, which EnvT does not
  // have.
  platform::DataType other = platform::mkDataType(U"Other", {platform::ConstrSpec{U"A"}, platform::ConstrSpec{U"B"}});
  try {
    (void)platform::gunfold<X>(Fill{}, con, platform::indexConstr(other, 2));
    // Reached only when gunfold returns without throwing, which must count as a failure.
    ADD_FAILURE() << "gunfold of a second constructor";
  } catch (const platform::ErrorCall& e) {
    EXPECT_EQ(e.message(), U"gunfold");
    // The error carries a single call stack entry, for the call of error itself, and its recorded
    // location is compared in full.
    ASSERT_EQ(e.callStack().size(), 1u);
    EXPECT_EQ(e.callStack()[0].first, U"error");
    const platform::SrcLoc& at = e.callStack()[0].second;
    EXPECT_EQ(at, (platform::SrcLoc{"focuswrap", "Control.Comonad.Trans.Env", "src/Control/Comonad/Trans/Env", 124, 14,
                                    124, 19}));
  }
  // An integral constructor has no index at all, so the failure comes from constrIndex with its
  // own message and not from gunfold's refusal.
  EXPECT_THROW_TEXT(platform::gunfold<X>(Fill{}, con, platform::mkIntegralConstr(platform::intType(), 5)),
                    platform::ErrorCall, U"constrIndex: 5 is not an algebraic constructor");
}

// Asked at a constructor of one parameter: EnvT Int Box, or another.
struct Requested {
  // rep is the constructor being asked for, which the cast reads through requested(). The call
  // operator receives the parameter type if the cast matches.
  platform::SomeTypeRep rep;
  platform::SomeTypeRep requested() const { return rep; }
  template <class A>
  String operator()(platform::Proxy<A>) const {
    return platform::show(platform::typeRep<A>());
  }
};

TEST(EnvTReflection, DataCast1MatchesItsOwnConstructorOnly) {
  // EnvT is applied to Int and Box but not to its last argument. X is this constructor applied to
  // Int, so the match passes Int to the call operator.
  platform::SomeTypeRep envIntBox =
      platform::mkTrApp(platform::mkTrApp(platform::mkTrCon(platform::tyCon<te::EnvT>()), platform::typeRep<Int>()),
                        platform::typeRep<BoxK>());
  EXPECT_EQ((platform::dataCast1<String, X>(Requested{envIntBox})), std::optional<String>(U"Int"));
  // std::optional also takes one parameter but is a different constructor, so the query is not run
  // and the result is empty.
  EXPECT_EQ((platform::dataCast1<String, X>(Requested{platform::mkTrCon(platform::tyCon<std::optional>())})),
            std::nullopt);
  // The same representation is refused when asked for as a constructor of two parameters.
  EXPECT_EQ((platform::dataCast2<String, X>(Requested{envIntBox})), std::nullopt);
}

}  // namespace env_reflect_test
}  // namespace foundry
