// The tests' reflection environment: a table of declarations of every kind the library meets
// (data types, a newtype, records, an infix constructor, signature-style constructors, an
// existential constructor, synonym chains, kind and operator synonyms, a type family, data
// families with instances, a class, a primitive type), the data constructors, selectors and
// values that reification starts from, and the operators' fixities; helpers that run
// computations in it; a generator of random types with a fixed seed.
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <ostream>
#include <random>
#include <string>
#include <vector>

#include <platform/reflect/quasi.hpp>
#include <platform/reflect/syntax.hpp>

#include "Language/Quillon/Kiln/Datatype/detail/core.hpp"

namespace foundry {
namespace declshape_fixture {

using platform::AppT;
using platform::ConT;
using platform::Name;
using platform::Type;
using platform::VarT;

inline Name n(const char32_t* text) { return platform::mkName(text); }
inline Type con(const char32_t* text) { return ConT(n(text)); }
inline Type var(const char32_t* text) { return VarT(n(text)); }
inline Type app(Type f, Type x) { return AppT(std::move(f), std::move(x)); }
inline Type app(Type f, Type x, Type y) { return AppT(AppT(std::move(f), std::move(x)), std::move(y)); }
inline Type listOf(Type t) { return AppT(platform::ListT(), std::move(t)); }
inline platform::TyVarBndr<platform::Unit> plain(const char32_t* text) {
  return platform::PlainTV(n(text), platform::unit);
}
inline platform::TyVarBndr<platform::Unit> kinded(const char32_t* text, Type k) {
  return platform::KindedTV(n(text), platform::unit, std::move(k));
}
// Binders of a quantified type as its author wrote them (specified, not inferred).
inline platform::TyVarBndr<platform::Specificity> written(const char32_t* text) {
  return platform::PlainTV(n(text), platform::Specificity::SpecifiedSpec);
}
inline platform::TyVarBndr<platform::Specificity> writtenKinded(const char32_t* text, Type k) {
  return platform::KindedTV(n(text), platform::Specificity::SpecifiedSpec, std::move(k));
}
inline platform::Kind arrowK(Type a, Type b) {
  return AppT(AppT(platform::ArrowT(), std::move(a)), std::move(b));
}

inline std::string s(const platform::String& x) { return platform::utf8(x); }
template <class T>
std::string shown(const T& x, int d = 0) {
  platform::String out;
  platform::Show<T>::showsPrec(d, x, out);
  return platform::utf8(out);
}

// A table that also counts the questions it is asked.
class Environment : public platform::ReflectionTable {
 public:
  Environment();
  platform::Info reify(const Name& name) override {
    ++reifications;
    return ReflectionTable::reify(name);
  }
  std::optional<platform::OperatorFixity> reifyFixity(const Name& name) override {
    ++fixityQueries;
    return ReflectionTable::reifyFixity(name);
  }
  int reifications = 0;
  int fixityQueries = 0;
};

inline void declareSynonym(platform::ReflectionTable& t, const char32_t* name,
                           std::vector<const char32_t*> params, Type rhs) {
  std::vector<platform::TyVarBndr<platform::Unit>> bs;
  for (const char32_t* p : params) bs.push_back(plain(p));
  t.define(n(name), platform::TyConI(platform::TySynD(n(name), std::move(bs), std::move(rhs))));
}

inline Environment::Environment() {
  using namespace platform;
  const Bang none{SourceUnpackedness::NoSourceUnpackedness, SourceStrictness::NoSourceStrictness};
  const Bang strict{SourceUnpackedness::SourceUnpack, SourceStrictness::SourceStrict};
  auto data = [this](const char32_t* name, std::vector<TyVarBndr<Unit>> bs, std::vector<Con> cs) {
    define(n(name), TyConI(DataD({}, n(name), std::move(bs), std::nullopt, std::move(cs), {})));
  };
  define(n(U"Int"), PrimTyConI(n(U"Int"), 0, false));
  define(n(U"Char"), PrimTyConI(n(U"Char"), 0, false));
  data(U"Bool", {}, {NormalC(n(U"False"), {}), NormalC(n(U"True"), {})});
  data(U"Maybe", {plain(U"a")}, {NormalC(n(U"Nothing"), {}), NormalC(n(U"Just"), {{none, var(U"a")}})});
  data(U"Either", {plain(U"a"), plain(U"b")},
       {NormalC(n(U"Left"), {{none, var(U"a")}}), NormalC(n(U"Right"), {{none, var(U"b")}})});
  define(n(U"Just"), DataConI(n(U"Just"), ForallT({written(U"a")}, {}, arrowK(var(U"a"), app(con(U"Maybe"), var(U"a")))),
                              n(U"Maybe")));
  define(n(U"Age"), TyConI(NewtypeD({}, n(U"Age"), {}, std::nullopt,
                                     NormalC(n(U"MkAge"), {{none, con(U"Int")}}), {})));
  data(U"Point", {}, {RecC(n(U"Point"), {{n(U"px"), strict, con(U"Int")}, {n(U"py"), none, con(U"Int")}})});
  define(n(U"px"), VarI(n(U"px"), arrowK(con(U"Point"), con(U"Int")), std::nullopt));
  data(U"Pair", {plain(U"a"), plain(U"b")}, {InfixC({none, var(U"a")}, n(U":*:"), {none, var(U"b")})});
  data(U"Expr", {plain(U"a")}, {GadtC({n(U"IntE")}, {{none, con(U"Int")}}, app(con(U"Expr"), con(U"Int")))});
  data(U"Some", {},
       {ForallC({written(U"a")}, {app(con(U"Show"), var(U"a"))}, NormalC(n(U"Some"), {{none, var(U"a")}}))});
  // Synonyms: a chain, parameters, none, a higher-kinded one, a kind, an operator, a quantifier.
  declareSynonym(*this, U"String", {}, listOf(con(U"Char")));
  declareSynonym(*this, U"Name", {}, con(U"String"));
  declareSynonym(*this, U"Label", {}, con(U"Name"));
  declareSynonym(*this, U"Flip", {U"a", U"b"}, app(con(U"Either"), var(U"b"), var(U"a")));
  declareSynonym(*this, U"Id", {U"a"}, var(U"a"));
  declareSynonym(*this, U"App", {U"f", U"a"}, app(var(U"f"), var(U"a")));
  declareSynonym(*this, U"Unit0", {}, TupleT(0));
  declareSynonym(*this, U"KStar", {}, StarT());
  declareSynonym(*this, U"K2", {}, arrowK(StarT(), arrowK(StarT(), StarT())));
  declareSynonym(*this, U"MyInt", {}, con(U"Int"));
  declareSynonym(*this, U":+", {U"a", U"b"}, app(con(U"Either"), var(U"a"), var(U"b")));
  declareSynonym(*this, U"Cap", {U"a"},
                 ForallT({written(U"b")}, {}, app(con(U"Either"), var(U"a"), var(U"b"))));
  // Families and a class.
  define(n(U"F"), FamilyI(OpenTypeFamilyD(TypeFamilyHead{n(U"F"), {plain(U"a")}, NoSig(), std::nullopt}), {}));
  Dec dInt = DataInstD({}, std::nullopt, app(con(U"D"), con(U"Int")), std::nullopt,
                       {NormalC(n(U"DInt"), {})}, {});
  define(n(U"D"), FamilyI(DataFamilyD(n(U"D"), {plain(U"a")}, std::nullopt), {dInt}));
  define(n(U"Show"), ClassI(ClassD({}, n(U"Show"), {plain(U"a")}, {}, {SigD(n(U"show"), arrowK(var(U"a"), con(U"String")))}), {}));
  // Reification: data constructors and selectors with their parents, data families with
  // instances, and the other kinds of information.
  auto dataCon = [this](const char32_t* name, Type type, const char32_t* parent) {
    define(n(name), DataConI(n(name), std::move(type), n(parent)));
  };
  auto value = [this](const char32_t* name, Type type) {
    define(n(name), VarI(n(name), std::move(type), std::nullopt));
  };
  dataCon(U"MkAge", arrowK(con(U"Int"), con(U"Age")), U"Age");
  dataCon(U"IntE", arrowK(con(U"Int"), app(con(U"Expr"), con(U"Int"))), U"Expr");
  dataCon(U"DInt", app(con(U"D"), con(U"Int")), U"D");
  dataCon(U"Circle", arrowK(con(U"Int"), con(U"Shape")), U"Shape");
  // data Shape = Circle { area :: Int } | Square { side, area :: Int }
  data(U"Shape", {},
       {RecC(n(U"Circle"), {{n(U"area"), none, con(U"Int")}}),
        RecC(n(U"Square"), {{n(U"side"), none, con(U"Int")}, {n(U"area"), none, con(U"Int")}})});
  value(U"area", arrowK(con(U"Shape"), con(U"Int")));
  // data Two where A, B :: Int -> Two
  data(U"Two", {}, {GadtC({n(U"A"), n(U"B")}, {{none, con(U"Int")}}, con(U"Two"))});
  dataCon(U"A", arrowK(con(U"Int"), con(U"Two")), U"Two");
  // data family DF (f :: Type -> Type): an instance at a bare variable, one at a variable with
  // its own signature, and one at Maybe with a record constructor.
  const Kind starToStar = arrowK(StarT(), StarT());
  std::vector<Dec> dfInstances = {
      DataInstD({}, std::nullopt, app(con(U"DF"), var(U"f")), std::nullopt,
                {NormalC(n(U"DFVar"), {{none, app(var(U"f"), con(U"Int"))}})}, {}),
      NewtypeInstD({}, std::nullopt, app(con(U"DF"), SigT(var(U"g"), var(U"k"))), std::nullopt,
                   NormalC(n(U"DFSig"), {{none, app(var(U"g"), con(U"Int"))}}), {}),
      DataInstD({}, std::nullopt, app(con(U"DF"), con(U"Maybe")), std::nullopt,
                {RecC(n(U"DFRec"), {{n(U"dfField"), none, con(U"Int")}})}, {})};
  define(n(U"DF"),
         FamilyI(DataFamilyD(n(U"DF"), {kinded(U"f", starToStar)}, std::nullopt), dfInstances));
  dataCon(U"DFVar", StarT(), U"DF");
  dataCon(U"DFSig", StarT(), U"DF");
  value(U"dfField", arrowK(app(con(U"DF"), con(U"Maybe")), con(U"Int")));
  value(U"dfLost", arrowK(app(con(U"DF"), con(U"Maybe")), con(U"Int")));
  // data family Bad a: the middle instance's signature constructor does not give Bad.
  std::vector<Dec> badInstances = {
      DataInstD({}, std::nullopt, app(con(U"Bad"), con(U"Int")), std::nullopt,
                {NormalC(n(U"BadA"), {})}, {}),
      DataInstD({}, std::nullopt, app(con(U"Bad"), con(U"Char")), std::nullopt,
                {GadtC({n(U"BadG")}, {}, con(U"Maybe"))}, {}),
      DataInstD({}, std::nullopt, app(con(U"Bad"), con(U"Bool")), std::nullopt,
                {NormalC(n(U"BadB"), {})}, {})};
  define(n(U"Bad"), FamilyI(DataFamilyD(n(U"Bad"), {plain(U"a")}, std::nullopt), badInstances));
  dataCon(U"BadA", StarT(), U"Bad");
  dataCon(U"BadB", StarT(), U"Bad");
  // data family Wide a, with an instance head of more ordinary arguments than it has binders.
  std::vector<Dec> wideInstances = {DataInstD({}, std::nullopt,
                                              app(con(U"Wide"), var(U"a"), var(U"b")), std::nullopt,
                                              {NormalC(n(U"WideC"), {{none, var(U"b")}})}, {})};
  define(n(U"Wide"), FamilyI(DataFamilyD(n(U"Wide"), {plain(U"a")}, std::nullopt), wideInstances));
  dataCon(U"WideC", StarT(), U"Wide");
  // Values: of a plain type, of a variable, over Maybe, over a primitive type.
  value(U"zero", con(U"Int"));
  value(U"identity", ForallT({written(U"a")}, {}, arrowK(var(U"a"), var(U"a"))));
  value(U"isJust", ForallT({written(U"a")}, {}, arrowK(app(con(U"Maybe"), var(U"a")), con(U"Bool"))));
  value(U"negate", arrowK(con(U"Int"), con(U"Int")));
  define(n(U"show"), ClassOpI(n(U"show"), arrowK(var(U"a"), con(U"String")), n(U"Show")));
  define(n(U"Pat"), PatSynI(n(U"Pat"), con(U"Int")));
  define(n(U"tv"), TyVarI(n(U"tv"), StarT()));
  dataCon(U"Orphan", StarT(), U"zero");
  // Operators and their fixities; `?` has none declared, `%` is not in scope.
  for (const char32_t* op : {U"+", U"*", U"^", U"==", U"?", U":|", U"'::", U"$"})
    define(n(op), TyConI(TySynD(n(op), {plain(U"a"), plain(U"b")}, var(U"a"))));
  defineFixity(n(U"+"), {6, FixityDirection::InfixL});
  defineFixity(n(U"*"), {7, FixityDirection::InfixL});
  defineFixity(n(U"^"), {8, FixityDirection::InfixR});
  defineFixity(n(U"=="), {4, FixityDirection::InfixN});
  defineFixity(n(U":|"), {5, FixityDirection::InfixR});
  defineFixity(n(U"'::"), {5, FixityDirection::InfixR});
  defineFixity(n(U"$"), {0, FixityDirection::InfixR});
  defineFixity(n(U":+"), {5, FixityDirection::InfixR});
}

// Runs q in env; a failure is a test failure.
template <class A>
A ran(platform::ReflectionEnv& env, const platform::Q<A>& q) {
  platform::Either<platform::String, A> r = platform::runQ(env, q);
  if (r.isLeft()) {
    ADD_FAILURE() << "the computation failed: " << s(r.fromLeft());
    throw std::runtime_error("failed computation");
  }
  return r.fromRight();
}
// The message q fails with in env ("" when it succeeds, a test failure).
template <class A>
std::string failure(platform::ReflectionEnv& env, const platform::Q<A>& q) {
  platform::Either<platform::String, A> r = platform::runQ(env, q);
  if (r.isRight()) {
    ADD_FAILURE() << "the computation succeeded";
    return "";
  }
  return s(r.fromLeft());
}

// Random types over a small alphabet: variables a to e, constructors Maybe, Either, Int and the
// synonyms String, Flip and Id, applications, and, when asked, quantifiers, kind signatures and
// parentheses.
class RandomTypes {
 public:
  struct Options {
    bool binders = true;
    bool signatures = true;
    bool synonyms = false;
    // Any binder may have a kind, one that mentions the names a renamed binder may take (`fa` to
    // `fe`) as well as the variables (still none of its quantifier's binders).
    bool freshLikeKinds = false;
  };
  explicit RandomTypes(unsigned seed, Options o) : gen_(seed), options_(o) {}

  Type type(int size) {
    if (size <= 1) return leaf();
    std::uniform_int_distribution<int> pick(0, 9);
    int k = pick(gen_);
    int left = std::uniform_int_distribution<int>(1, size - 1)(gen_);
    if (k < 6) return AppT(type(left), type(size - left));
    if (k < 8 && options_.binders) {
      // Well scoped: a kind mentions none of its quantifier's binders.
      std::vector<platform::TyVarBndr<platform::Specificity>> bs;
      int count = std::uniform_int_distribution<int>(1, 2)(gen_);
      std::vector<Name> bound;
      for (int i = 0; i < count; ++i) bound.push_back(variable());
      for (int i = 0; i < count; ++i) {
        if (options_.freshLikeKinds) {
          if (std::uniform_int_distribution<int>(0, 2)(gen_) == 0) {
            bs.push_back(platform::PlainTV(bound[i], platform::Specificity::SpecifiedSpec));
            continue;
          }
          Type kind = freshLikeKind(bound);
          if (std::uniform_int_distribution<int>(0, 1)(gen_) == 0)
            kind = AppT(con(U"Maybe"), std::move(kind));
          bs.push_back(platform::KindedTV(bound[i], platform::Specificity::SpecifiedSpec, kind));
          continue;
        }
        if (i == 1) {
          Type kind = leaf();
          if (const auto* v = std::get_if<Type::Var>(&kind.form());
              v != nullptr && std::find(bound.begin(), bound.end(), v->name) != bound.end())
            kind = platform::StarT();
          bs.push_back(platform::KindedTV(bound[i], platform::Specificity::SpecifiedSpec, kind));
        } else {
          bs.push_back(platform::PlainTV(bound[i], platform::Specificity::SpecifiedSpec));
        }
      }
      platform::Cxt cxt;
      if (left > 2) cxt.push_back(AppT(con(U"Show"), type(left / 2)));
      return platform::ForallT(std::move(bs), std::move(cxt), type(size - left));
    }
    if (k < 9 && options_.signatures) return platform::SigT(type(size - 1), platform::StarT());
    if (options_.signatures) return platform::ParensT(type(size - 1));
    return AppT(type(left), type(size - left));
  }

  Type leaf() {
    static const char32_t* const constructors[] = {U"Maybe", U"Either", U"Int"};
    static const char32_t* const synonyms[] = {U"String", U"Flip", U"Id", U"Label"};
    int k = std::uniform_int_distribution<int>(0, options_.synonyms ? 11 : 7)(gen_);
    if (k < 5) return VarT(variable());
    if (k < 8) return con(constructors[k - 5]);
    return con(synonyms[k - 8]);
  }

  // A variable for a kind: one of a to e or fa to fe, not one of the quantifier's binders.
  Type freshLikeKind(const std::vector<Name>& bound) {
    static const char32_t* const names[] = {U"a", U"b", U"c", U"d", U"e", U"fa", U"fb", U"fc", U"fd", U"fe"};
    Name v = n(names[std::uniform_int_distribution<int>(0, 9)(gen_)]);
    if (std::find(bound.begin(), bound.end(), v) != bound.end()) return platform::StarT();
    return VarT(v);
  }

  Name variable() {
    static const char32_t* const names[] = {U"a", U"b", U"c", U"d", U"e"};
    return n(names[std::uniform_int_distribution<int>(0, 4)(gen_)]);
  }

  std::mt19937& generator() { return gen_; }

 private:
  std::mt19937 gen_;
  Options options_;
};

}  // namespace declshape_fixture

// Readable values in the tests' failure messages.
namespace platform {
inline void PrintTo(const Name& x, std::ostream* os) { *os << utf8(show(x)); }
inline void PrintTo(const Type& x, std::ostream* os) { *os << utf8(show(x)); }
inline void PrintTo(const Dec& x, std::ostream* os) { *os << utf8(show(x)); }
template <class F>
void PrintTo(const TyVarBndr<F>& x, std::ostream* os) {
  *os << utf8(show(x));
}
}  // namespace platform
namespace language_quillon_kiln_datatype {
inline void PrintTo(const ConstructorVariant& x, std::ostream* os) { *os << platform::utf8(platform::show(x)); }
inline void PrintTo(const ConstructorInfo& x, std::ostream* os) { *os << platform::utf8(platform::show(x)); }
inline void PrintTo(const DatatypeInfo& x, std::ostream* os) { *os << platform::utf8(platform::show(x)); }
inline void PrintTo(const TypeArg& x, std::ostream* os) { *os << platform::utf8(platform::show(x)); }
}  // namespace language_quillon_kiln_datatype
}  // namespace foundry
