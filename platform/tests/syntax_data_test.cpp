/*
 * Checks generic access to data: a value is taken apart into a constructor description and its
 * fields, and is mapped, queried or built again from them. The subjects are syntax types with
 * their binders, literals and names, then lists, characters and unit. `rebuilt` makes the round
 * trip that many tests compare with the original, `everyForm` supplies samples whose positions
 * match the constructor indexes, and `CountNames` and `Rename` turn one-layer operations into full
 * traversals by passing themselves on to the fields.
 */
#include <gtest/gtest.h>

#include <any>
#include <optional>
#include <string>
#include <vector>

#include <platform/reflect/syntax_data.hpp>

#include "expect_throw.hpp"

namespace foundry::syntax_data_test {

using namespace platform;

namespace {

const Name a = mkName(U"a");
const Name b = mkName(U"b");

std::string constrName(const Constr& c) { return utf8(showConstr(c)); }

// x rebuilt by `gunfold` of its constructor description, each field taken from x by `gmapQ`.
template <class T>
T rebuilt(const T& x) {
  // Fields have different types, so each is boxed in a `std::any`, in field order. For the list
  // {1, 2, 3} there are two: the head 1 and the tail {2, 3}.
  std::vector<std::any> kids = gmapQ<std::any>([](const auto& c) { return std::any(c); }, x);
  std::size_t i = 0;
  // `gunfold` calls the first function once per field, and `i` pairs that call with the boxed
  // field. The cast needs exactly the type `B` that `gunfold` asks for and throws otherwise; `at`
  // throws if more fields are asked for than `gmapQ` gave. A wrong field type or a surplus request
  // thus fails the test instead of yielding a bad value.
  return gunfold<T>([&]<class B>(auto c, Proxy<B>) { return c(std::any_cast<B>(kids.at(i++))); },
                    [](auto c) { return c; }, toConstr(x));
}

// The names anywhere in x, counted by a query that descends through every field.
struct CountNames {
  template <class T>
  Int operator()(const T& x) const {
    // This test has to come before the descent: a `Name` has no fields for `gmapQ`, so going on
    // would count it as 0.
    if constexpr (std::is_same_v<T, Name>) {
      return 1;
    } else {
      Int n = 0;
      // Passing `*this` makes the query recursive, since `gmapQ` itself visits only the immediate
      // fields. The recursion ends at values without fields, where the sum stays 0.
      for (Int k : gmapQ<Int>(*this, x)) n += k;
      return n;
    }
  }
};

// One value of every form of `Type`, in the order of the forms.
std::vector<Type> everyForm() {
  // The position of an entry is significant: entry i must have constructor index i + 1, so `AppT`
  // is 2 and `StarT` is 24. A new form has to be inserted at its place in the variant, not
  // appended at will.
  const Type v = VarT(a);
  const TyVarBndr<Specificity> s = KindedTV(b, Specificity::InferredSpec, StarT());
  return {ConT(a),
          AppT(v, v),
          ForallT({s}, {v}, v),
          ForallVisT({PlainTV(a, unit)}, v),
          AppKindT(v, StarT()),
          SigT(v, StarT()),
          VarT(a),
          PromotedT(a),
          InfixT(v, b, v),
          UInfixT(v, b, v),
          PromotedInfixT(v, b, v),
          PromotedUInfixT(v, b, v),
          ParensT(v),
          TupleT(2),
          UnboxedTupleT(3),
          UnboxedSumT(2),
          ArrowT(),
          MulArrowT(),
          EqualityT(),
          ListT(),
          PromotedTupleT(2),
          PromotedNilT(),
          PromotedConsT(),
          StarT(),
          ConstraintT(),
          LitT(StrTyLit(U"s")),
          WildCardT(),
          ImplicitParamT(U"x", v)};
}

// Every a replaced by b, at every depth.
struct Rename {
  template <class T>
  T operator()(const T& x) const {
    // A name is replaced here and not descended into; for other types `gmapT` rebuilds the value
    // from its mapped fields, so `x` itself is left unchanged.
    if constexpr (std::is_same_v<T, Name>) {
      return x == a ? b : x;
    } else {
      return gmapT(*this, x);
    }
  }
};

}  // namespace

TEST(TypeData, DescribesEveryFormInOrder) {
  std::vector<Type> forms = everyForm();
  // Ties the sample list to the variant: a form added to `Type::Form` without a sample stops the
  // test here, before the loop could pass without covering it.
  ASSERT_EQ(forms.size(), std::variant_size_v<Type::Form>);
  const DataType& t = typeDataType();
  EXPECT_EQ(dataTypeName(t), U"Platform.Syntax.Type");
  EXPECT_EQ(maxConstrIndex(t), 28);
  for (std::size_t i = 0; i < forms.size(); ++i) {
    Constr c = toConstr(forms[i]);
    SCOPED_TRACE(constrName(c));
    EXPECT_EQ(constrIndex(c), static_cast<ConIndex>(i + 1));
    EXPECT_EQ(c, indexConstr(t, static_cast<ConIndex>(i + 1)));
    EXPECT_EQ(dataTypeName(dataTypeOf(forms[i])), U"Platform.Syntax.Type");
    EXPECT_EQ(rebuilt(forms[i]), forms[i]);
  }
  EXPECT_EQ(constrName(toConstr(forms[2])), "ForallT");
  EXPECT_EQ(constrName(toConstr(forms.back())), "ImplicitParamT");
  EXPECT_EQ(show(typeRep<Type>()), U"Type");
  EXPECT_EQ(show(typeRep<TyVarBndr<Specificity>>()), U"TyVarBndr Specificity");
}

TEST(TypeData, FieldsAreTheFormsMembersInOrder) {
  Type t = ForallT({PlainTV(a, Specificity::SpecifiedSpec)}, {VarT(b)}, ConT(a));
  // The query sees each field with its static type, so the two vectors report the list type. Both
  // hold one element and so show as `(:)`; an empty one would show as `[]`.
  auto kinds = gmapQ<std::string>(
      [](const auto& c) {
        return utf8(dataTypeName(dataTypeOf(c))) + " " + constrName(toConstr(c));
      },
      t);
  EXPECT_EQ(kinds, (std::vector<std::string>{"Platform.Base.[] (:)", "Platform.Base.[] (:)",
                                             "Platform.Syntax.Type ConT"}));
  auto infix = gmapQ<std::string>([](const auto& c) { return utf8(dataTypeName(dataTypeOf(c))); },
                                  InfixT(VarT(a), b, TupleT(2)));
  EXPECT_EQ(infix, (std::vector<std::string>{"Platform.Syntax.Type", "Platform.Syntax.Name",
                                             "Platform.Syntax.Type"}));
  EXPECT_TRUE(gmapQ<Int>([](const auto&) { return Int{1}; }, StarT()).empty());
  // Field positions count from 0 and `TupleT` has a single field, so 0 is valid and 1 is already
  // past the end.
  EXPECT_EQ(gmapQi<Int>(
                0, [](const auto&) { return Int{7}; }, TupleT(2)),
            7);
  EXPECT_THROW_TEXT(gmapQi<Int>(
                        1, [](const auto&) { return Int{7}; }, TupleT(2)),
                    ErrorCall, U"Maybe.fromJust: Nothing");
}

TEST(TypeData, TraversalsReachEveryName) {
  Type t = ForallT(
      {KindedTV(a, Specificity::SpecifiedSpec, VarT(mkName(U"k")))},
      {AppT(ConT(mkName(U"Show")), VarT(a))},
      AppT(AppT(ArrowT(), VarT(a)), InfixT(VarT(b), mkName(U"+"), LitT(NumTyLit(Integer(1))))));
  // a, k, Show, a, a, b, +.
  EXPECT_EQ(CountNames{}(t), 7);
  EXPECT_EQ(CountNames{}(StarT()), 0);
  // Every name replaced, one layer at a time.
  Type renamed = Rename{}(AppT(VarT(a), SigT(VarT(a), VarT(a))));
  EXPECT_EQ(renamed, AppT(VarT(b), SigT(VarT(b), VarT(b))));
}

TEST(TypeData, MonadicMapsRebuildTheForm) {
  Type t = AppT(VarT(a), ConT(b));
  // Succeeds only on a field that is a `Type` in its variable form; `std::nullopt` stands for
  // failure. The result type must be the field's own type, as the map puts the result back in its
  // place.
  auto onVars = [](const auto& c) -> std::optional<std::decay_t<decltype(c)>> {
    if constexpr (std::is_same_v<std::decay_t<decltype(c)>, Type>) {
      if (std::holds_alternative<Type::Var>(c.form())) return StarT();
    }
    return std::nullopt;
  };
  // One success is enough: the variable becomes `StarT()`, and the field `ConT(b)`, on which the
  // function fails, is kept as it was.
  EXPECT_EQ(gmapMp<MaybeK>(onVars, t), std::optional<Type>(AppT(StarT(), ConT(b))));
  EXPECT_EQ(gmapMo<MaybeK>([](const auto& c) { return std::optional(c); }, t),
            std::optional<Type>(t));
  // `ArrowT` has no fields, so nothing can succeed and the whole map fails.
  EXPECT_EQ(gmapMp<MaybeK>(onVars, ArrowT()), std::nullopt);
  EXPECT_EQ(gmapM<MaybeK>([](const auto& c) { return std::optional(c); }, t),
            std::optional<Type>(t));
}

TEST(TypeData, GunfoldChoosesByIndex) {
  // Builds a value from a constructor description alone, choosing each field by its type. The last
  // branch covers the remaining field types and needs them to be default constructible.
  auto build = [](const Constr& c) {
    return gunfold<Type>(
        []<class B>(auto k, Proxy<B>) {
          if constexpr (std::is_same_v<B, Type>)
            return k(StarT());
          else if constexpr (std::is_same_v<B, Name>)
            return k(a);
          else if constexpr (std::is_same_v<B, TyLit>)
            return k(NumTyLit(Integer(0)));
          else
            return k(B{});
        },
        [](auto k) { return k; }, c);
  };
  EXPECT_EQ(build(indexConstr(typeDataType(), 2)), AppT(StarT(), StarT()));
  EXPECT_EQ(build(indexConstr(typeDataType(), 24)), StarT());
  // Outside the range: the last constructor.
  EXPECT_EQ(
      build(mkConstr(mkDataType(U"X", {{U"A", {}}, {U"B", {}}, {U"C", {}}, {U"D", {}}, {U"E", {}}}),
                     U"A", {}, Fixity::Prefix)),
      ConT(a));
  // The description of an `Int` value stands for the number itself and has no index to choose a
  // form by.
  EXPECT_THROW_TEXT(build(toConstr(Int{3})), ErrorCall,
                    U"constrIndex: 3 is not an algebraic constructor");
  // Only the choice of constructor comes from the given binder. Its fields are supplied anew, so
  // the name `b` becomes `a` and the kind `ListT()` becomes `StarT()`.
  EXPECT_EQ(gunfold<TyVarBndr<Unit>>(
                []<class B>(auto k, Proxy<B>) {
                  if constexpr (std::is_same_v<B, Name>)
                    return k(a);
                  else if constexpr (std::is_same_v<B, Type>)
                    return k(StarT());
                  else
                    return k(B{});
                },
                [](auto k) { return k; }, toConstr(KindedTV(b, unit, ListT()))),
            KindedTV(a, unit, StarT()));
}

TEST(SyntaxData, BindersLiteralsFlagsAndNames) {
  EXPECT_EQ(constrName(toConstr(PlainTV(a, Specificity::InferredSpec))), "PlainTV");
  EXPECT_EQ(rebuilt(KindedTV(a, Specificity::InferredSpec, StarT())),
            KindedTV(a, Specificity::InferredSpec, StarT()));
  EXPECT_EQ(rebuilt(PlainTV(a, unit)), PlainTV(a, unit));
  EXPECT_EQ(rebuilt(Specificity::InferredSpec), Specificity::InferredSpec);
  for (const TyLit& l : {NumTyLit(Integer(5)), StrTyLit(U"ab"), CharTyLit(U'z')})
    EXPECT_EQ(rebuilt(l), l);
  EXPECT_EQ(constrName(toConstr(CharTyLit(U'z'))), "CharTyLit");
  // A name is a leaf without representation.
  Constr n = toConstr(a);
  EXPECT_EQ(constrName(n), "Name");
  EXPECT_FALSE(isAlgType(dataTypeOf(a)));
  EXPECT_TRUE(gmapQ<Int>([](const auto&) { return Int{1}; }, a).empty());
  EXPECT_THROW_TEXT(gunfold<Name>([](auto k, auto) { return k; }, [](auto k) { return k; }, n),
                    ErrorCall, U"gunfold: Platform.Syntax.Name has no representation");
  EXPECT_EQ(show(typeRep<Name>()), U"Name");
}

TEST(ListData, ConsHasTheHeadAndTheTail) {
  std::vector<Int> xs{1, 2, 3};
  EXPECT_EQ(constrName(toConstr(xs)), "(:)");
  EXPECT_EQ(constrFixity(toConstr(xs)), Fixity::Infix);
  EXPECT_EQ(constrName(toConstr(std::vector<Int>{})), "[]");
  EXPECT_EQ(dataTypeName(dataTypeOf(xs)), U"Platform.Base.[]");
  // Weights the two fields differently to tell them apart: the head is returned as it is, 1, and
  // the tail {2, 3} gives its size times 100, 200.
  auto sizes = gmapQ<Int>(
      [](const auto& c) {
        if constexpr (std::is_same_v<std::decay_t<decltype(c)>, Int>)
          return c;
        else
          return static_cast<Int>(c.size()) * 100;
      },
      xs);
  EXPECT_EQ(sizes, (std::vector<Int>{1, 200}));
  EXPECT_EQ(rebuilt(xs), xs);
  EXPECT_EQ(rebuilt(std::vector<Int>{}), std::vector<Int>{});
  EXPECT_EQ(gmapT([](const auto& c) { return c; }, xs), xs);
  // A character string is a list of characters; a character is its own constructor.
  String s = U"hi";
  EXPECT_EQ(rebuilt(s), s);
  EXPECT_EQ(constrName(toConstr(U'h')), "'h'");
  EXPECT_TRUE(std::holds_alternative<CharRep>(dataTypeRep(dataTypeOf(U'h'))));
  EXPECT_EQ(rebuilt(U'h'), U'h');
  // A character has no fields to supply, so the value held by the description goes straight to the
  // second function, which can therefore take a plain `Char`.
  EXPECT_EQ(gunfold<Char>([](auto k, auto) { return k; }, [](Char c) { return c; },
                          mkCharConstr(charType(), U'q')),
            U'q');
  // The data type passed in must be a character type; the error names the one that was given.
  EXPECT_THROW_TEXT(mkCharConstr(intType(), U'q'), ErrorCall,
                    U"mkCharConstr: Platform.Base.Int is not a character data type");
  EXPECT_EQ(rebuilt(unit), unit);
  EXPECT_EQ(constrName(toConstr(unit)), "()");
}

}  // namespace foundry::syntax_data_test
