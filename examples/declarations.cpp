// Describes a record type the way compile-time code sees it, specialises its constructor by
// substitution, unifies two types and expands a chain of type synonyms, inside a reflection
// environment holding the declarations; normalises a declaration written with constructor
// signatures and prints its constructors and fields; converts a typed quotation between its
// forms and runs code written for any reflection computation in a plain quotation computation.
#include <cstdlib>
#include <iostream>
#include <vector>

#include <platform/core/show.hpp>
#include <platform/reflect/quasi.hpp>
#include <platform/reflect/syntax.hpp>

#include "Language/Quillon/Kiln/Datatype.hpp"
#include "Language/Quillon/Kiln/Syntax/Compat.hpp"

namespace foundry {
namespace ds = language_quillon_kiln_datatype;
namespace qc = language_quillon_kiln_syntax_compat;
using platform::AppT;
using platform::ConT;
using platform::mkName;
using platform::Type;
using platform::VarT;

namespace {

template <class T>
void print(const char* label, const T& x) {
  std::cout << label << ": " << platform::utf8(platform::show(x)) << '\n';
}

template <class A>
A run(platform::ReflectionEnv& env, const platform::Q<A>& q) {
  auto r = platform::runQ(env, q);
  if (r.isLeft()) {
    std::cerr << "failed: " << platform::utf8(r.fromLeft()) << '\n';
    std::exit(1);
  }
  return r.fromRight();
}

// Code for any reflection computation: a fresh name applied to a lifted number.
struct Applied {
  template <class K>
  platform::Of<K, platform::Exp> operator()() const {
    return platform::bind(platform::Quasi<K>::qNewName(U"f"), [](const platform::Name& f) {
      return platform::fmap(
          [f](const platform::Exp& n) { return platform::AppE(platform::VarE(f), n); },
          qc::liftQuote<K>(platform::Int{42}));
    });
  }
};

// data Expr a where { IntE :: Int -> Expr Int; Pair :: { left :: a, right :: b } -> Expr (a, b) }
void normaliseSignatures(platform::ReflectionEnv& env) {
  const platform::Bang plain{platform::SourceUnpackedness::NoSourceUnpackedness,
                             platform::SourceStrictness::NoSourceStrictness};
  const platform::Bang strict{platform::SourceUnpackedness::NoSourceUnpackedness,
                              platform::SourceStrictness::SourceStrict};
  const Type a = VarT(mkName(U"a"));
  const Type b = VarT(mkName(U"b"));
  const Type expr = ConT(mkName(U"Expr"));
  platform::Dec dec = platform::DataD(
      {}, mkName(U"Expr"), {platform::PlainTV(mkName(U"a"), platform::unit)}, std::nullopt,
      {platform::GadtC({mkName(U"IntE")}, {{strict, ConT(mkName(U"Int"))}},
                       AppT(expr, ConT(mkName(U"Int")))),
       platform::RecGadtC({mkName(U"Pair")},
                          {{mkName(U"left"), plain, a}, {mkName(U"right"), plain, b}},
                          AppT(expr, AppT(AppT(platform::TupleT(2), a), b)))},
      {});
  ds::DatatypeInfo info = run(env, ds::normalizeDec(dec));
  std::cout << "normalised " << platform::utf8(info.datatypeName.nameBase()) << " ("
            << platform::utf8(platform::show(info.datatypeVariant)) << ")\n";
  for (const ds::ConstructorInfo& c : info.datatypeCons) {
    std::cout << "  constructor " << platform::utf8(c.constructorName.nameBase()) << " "
              << platform::utf8(platform::show(c.constructorVariant)) << '\n';
    print("    its own variables", c.constructorVars);
    print("    context", c.constructorContext);
    for (std::size_t i = 0; i < c.constructorFields.size(); ++i)
      std::cout << "    field " << i << ": "
                << platform::utf8(platform::show(c.constructorFields[i])) << ", "
                << platform::utf8(platform::show(c.constructorStrictness[i].fieldStrictness))
                << '\n';
  }
}

}  // namespace
}  // namespace foundry

int main() {
  using namespace foundry;
  const platform::Name a = mkName(U"a");
  const platform::Name b = mkName(U"b");
  const Type intT = ConT(mkName(U"Int"));
  const Type charT = ConT(mkName(U"Char"));

  // data Pair a b = Pair { first :: !a, second :: b }
  ds::ConstructorInfo pairCon{mkName(U"Pair"),
                              {},
                              {},
                              {VarT(a), VarT(b)},
                              {ds::isStrictAnnot, ds::notStrictAnnot},
                              ds::ConstructorVariant::RecordConstructor({mkName(U"first"), mkName(U"second")})};
  ds::DatatypeInfo pair{{},
                        mkName(U"Pair"),
                        {platform::PlainTV(a, platform::unit), platform::PlainTV(b, platform::unit)},
                        {VarT(a), VarT(b)},
                        ds::DatatypeVariant::Datatype,
                        {pairCon}};
  print("record", pair);
  print("its type", ds::datatypeType(pair));
  print("free variables of the constructor", ds::freeVariables(pairCon));

  // Pair Int b: the constructor's fields with a := Int.
  ds::Substitution aIsInt{{a, intT}};
  print("with a := Int", ds::applySubstitution(aIsInt, pairCon).constructorFields);

  // A table of declarations: type String = [Char]; type Name = String; type Label = Name.
  platform::ReflectionTable env;
  auto synonym = [&env](const char32_t* name, Type rhs) {
    env.define(mkName(name), platform::TyConI(platform::TySynD(mkName(name), {}, std::move(rhs))));
  };
  synonym(U"String", AppT(platform::ListT(), charT));
  synonym(U"Name", ConT(mkName(U"String")));
  synonym(U"Label", ConT(mkName(U"Name")));
  print("Label expanded", run(env, ds::resolveTypeSynonyms(ConT(mkName(U"Label")))));

  // Pair a Label ~ Pair Int [b]: the synonym is expanded before unifying.
  Type lhs = AppT(AppT(ConT(mkName(U"Pair")), VarT(a)), ConT(mkName(U"Label")));
  Type rhs = AppT(AppT(ConT(mkName(U"Pair")), intT), AppT(platform::ListT(), VarT(b)));
  ds::Substitution unifier = run(env, ds::unifyTypes({lhs, rhs}));
  for (const auto& [name, type] : unifier)
    std::cout << "unifier: " << platform::utf8(name.nameBase()) << " := " << platform::utf8(platform::show(type)) << '\n';
  print("both sides after it", ds::applySubstitution(unifier, rhs));

  // Two types that do not unify: the failure names where they differ.
  auto clash = platform::runQ(env, ds::unifyTypes({AppT(ConT(mkName(U"Maybe")), intT), AppT(ConT(mkName(U"Maybe")), charT)}));
  std::cout << "clash: " << platform::utf8(clash.fromLeft()) << '\n';

  normaliseSignatures(env);

  // A typed quotation: as a splice, as a Q computation of a typed expression, and back.
  platform::Code<platform::QK, platform::Int> splice =
      qc::liftTypedQuote<platform::QK>(platform::Int{7});
  platform::Q<platform::TExp<platform::Int>> typed = qc::fromCode(splice);
  print("the typed quotation", run(env, qc::unTypeQQuote(typed)));
  auto again = qc::toCode<platform::Code<platform::QK, platform::Int>>(typed);
  print("back as a splice, untyped", run(env, qc::unTypeSplice(again)));
  // Code for any reflection computation, run in Q and in the plain quotation computation Q sees
  // through the bridge.
  print("in Q", run(env, Applied{}.operator()<platform::QK>()));
  print("through the bridge", run(env, qc::unsafeQToQuote<platform::QK>(Applied{})));
  return 0;
}
