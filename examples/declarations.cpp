// Describes a record type the way compile-time code sees it, specialises its constructor by
// substitution, unifies two types and expands a chain of type synonyms, inside a reflection
// environment holding the declarations, and prints each result.
#include <cstdlib>
#include <iostream>
#include <vector>

#include <platform/core/show.hpp>
#include <platform/reflect/quasi.hpp>
#include <platform/reflect/syntax.hpp>

#include "Language/Quillon/Kiln/Datatype.hpp"

namespace ds = language_quillon_kiln_datatype;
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

}  // namespace

int main() {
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
  return 0;
}
