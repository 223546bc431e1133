// Language.Quillon.Kiln.Datatype
//
// Uniform descriptions of reflected data types and the operations on the types inside them, run
// in the platform's reflection computation `platform::Q` on behalf of compile-time code:
// - the information records `DatatypeInfo` and `ConstructorInfo` with their field annotations;
// - substitution of type variables and free variables (`TypeSubstitution`), with capture
//   avoidance under binders, composition and parameter matching;
// - fresh names and well-scoped quantification;
// - first-order unification;
// - expansion of type synonyms;
// - re-association of operator chains by their fixities;
// - builders and recognisers of predicates, kinds, declarations and type shapes;
// - normalisation of every declaration form into `DatatypeInfo` (`normalizeDec`), and the
//   records of the data types that names belong to (`reifyDatatype`);
// - data reflection of the records (`platform::Data`), for generic traversals.
//
//   #include <platform/reflect/quasi.hpp>
//   namespace ds = foundry::language_quillon_kiln_datatype;
//   namespace platform = foundry::platform;
//   using platform::AppT, platform::ConT, platform::VarT, platform::mkName;
//   platform::Name a = mkName(U"a");
//   platform::Type maybeA = AppT(ConT(mkName(U"Maybe")), VarT(a));
//   ds::freeVariables(maybeA);                                   // [a]
//   ds::applySubstitution(ds::Substitution{{a, platform::ListT()}}, maybeA);
//                                                                // AppT (ConT Maybe) ListT
//   platform::runQ(ds::unifyTypes({maybeA, AppT(ConT(mkName(U"Maybe")), platform::StarT())}));
//                                                                // Right {a: StarT}
//   platform::ReflectionTable env;                               // type String = [Char]
//   platform::Name str = mkName(U"String");
//   env.define(str, platform::TyConI(platform::TySynD(str, {}, AppT(platform::ListT(),
//                                                                   ConT(mkName(U"Char"))))));
//   platform::runQ(env, ds::resolveTypeSynonyms(ConT(str)));     // Right (AppT ListT (ConT Char))
//
// Declaration index: records (`Unpackedness`, `Strictness`, `DatatypeVariant`,
// `ConstructorVariant`, `FieldStrictness`, `ConstructorInfo`, `DatatypeInfo`); shapes
// (`TypeArg`, `splitTypeApplication`, `applyTypeArgument`, `splitFunctionType`, `classPred`,
// `equalPred`, `arrowKCompat`, `asEqualPred`, `asClassPred`, `datatypeType`, `dataDCompat`,
// `newtypeDCompat`, `tySynInstDCompat`, `pragLineDCompat`); substitution (`Substitution`,
// `TypeSubstitution`, `applySubstitution`, `freeVariables`, `combineSubstitutions`,
// `substituteBinders`, `matchParameterLists`, `renamingSubstitution`); synonyms
// (`resolveTypeSynonyms`, `resolveKindSynonyms`, `resolvePredSynonyms`); fresh names
// (`freshenFreeVariables`, `freeVariablesWellScoped`, `quantifyType`, `kindSignatures`,
// `binderKindMap`, `extraKindBinders`, `binderRenamingPairs`, `bindersAsTypes`, `runNameMap`);
// unification (`unifyPrime`, `unifyTypes`); fixities (`resolveInfixT`, `reifyFixityCompat`,
// `showFixity`, `showFixityDirection`); normalisation (`normalizeDec`, `normalizeDecFor`,
// `normalizeCon`); reification (`reifyDatatype`, `reifyConstructor`, `reifyRecord`,
// `normalizeInfo`, `normalizeInfoPrime`, `lookupByConstructorName`, `lookupByRecordName`); data
// reflection (`Data` of the seven record types, at the end).
//
// Every value is immutable; every walk over a type runs in loops, so a type of any depth is
// substituted, searched, resolved, unified and normalised in constant stack. Computations in `Q`
// fail through its failure (`platform::runQ` gives the message; `platform::recover` catches it).
#pragma once

#include <cstddef>
#include <vector>

#include <platform/core/functors.hpp>
#include <platform/reflect/data.hpp>
#include <platform/reflect/syntax_data.hpp>

#include "Language/Quillon/Kiln/Datatype/detail/core.hpp"

namespace foundry {
namespace language_quillon_kiln_datatype::detail {

// The seven record types, for their data reflection.
enum class Reflected {
  DatatypeInfo,
  ConstructorInfo,
  FieldStrictness,
  Unpackedness,
  Strictness,
  DatatypeVariant,
  ConstructorVariant
};
// The data type description of each, and its constructors' (index from 0), made once.
const platform::DataType& reflectedType(Reflected r);
const platform::Constr& reflectedConstr(Reflected r, std::size_t i);
// The index (from 0) that c chooses among count constructors: its own, or the last one for an
// index out of range. Failure: `platform::constrIndex`'s, for a description that is not
// algebraic.
std::size_t chosenConstr(const platform::Constr& c, std::size_t count);

template <class E, Reflected R, std::size_t count>
struct DataEnum {
  template <class K, class Z>
  static auto gfoldl(const K&, Z&& z, E x) {
    return z(x);
  }
  template <class K, class Z>
  static auto gunfold(const K&, Z&& z, const platform::Constr& c) {
    return z(static_cast<E>(chosenConstr(c, count)));
  }
  static platform::Constr toConstr(E x) { return reflectedConstr(R, static_cast<std::size_t>(x)); }
  static platform::DataType dataTypeOf(E) { return reflectedType(R); }
};

}  // namespace language_quillon_kiln_datatype::detail

// ---- Data reflection --------------------------------------------------------------------------
//
// Descriptions: "Language.Quillon.Kiln.Datatype.<type>", the constructors in declaration order
// (indexes from 1), every one `Prefix`, the record fields labelled with their selectors
// (`RecordConstructor`'s one field is positional: no label). Fields are visited in declaration
// order, each with its own type's reflection (the platform's for names, types, binders and
// lists). `toConstr` and `dataTypeOf` give shared constants; `gunfold` of a record does not look
// at the description; of an enumeration (and `ConstructorVariant`) it takes the constructor of
// the description's index, the last one for any index out of range, and raises
// `platform::constrIndex`'s failure for a description that is not algebraic. The other
// operations are the platform's defaults.

namespace platform {

template <>
struct Data<language_quillon_kiln_datatype::Unpackedness>
    : language_quillon_kiln_datatype::detail::DataEnum<
          language_quillon_kiln_datatype::Unpackedness,
          language_quillon_kiln_datatype::detail::Reflected::Unpackedness, 3> {};
template <>
struct Data<language_quillon_kiln_datatype::Strictness>
    : language_quillon_kiln_datatype::detail::DataEnum<
          language_quillon_kiln_datatype::Strictness,
          language_quillon_kiln_datatype::detail::Reflected::Strictness, 3> {};
template <>
struct Data<language_quillon_kiln_datatype::DatatypeVariant>
    : language_quillon_kiln_datatype::detail::DataEnum<
          language_quillon_kiln_datatype::DatatypeVariant,
          language_quillon_kiln_datatype::detail::Reflected::DatatypeVariant, 5> {};

template <>
struct Data<language_quillon_kiln_datatype::FieldStrictness> {
  using U = language_quillon_kiln_datatype::Unpackedness;
  using S = language_quillon_kiln_datatype::Strictness;
  using T = language_quillon_kiln_datatype::FieldStrictness;
  static auto con() {
    return curriedConstructor<U, S>([](U u, S s) { return T{u, s}; });
  }
  template <class K, class Z>
  static auto gfoldl(K&& k, Z&& z, const T& x) {
    return gfoldlFields(k, z(con()), x.fieldUnpackedness, x.fieldStrictness);
  }
  template <class K, class Z>
  static auto gunfold(K&& k, Z&& z, const Constr&) {
    return gunfoldFields<U, S>(k, z(con()));
  }
  static Constr toConstr(const T&);
  static DataType dataTypeOf(const T&);
};

template <>
struct Data<language_quillon_kiln_datatype::ConstructorVariant> {
  using T = language_quillon_kiln_datatype::ConstructorVariant;
  static auto record() {
    return curriedConstructor<std::vector<Name>>(
        [](const std::vector<Name>& fs) { return T::RecordConstructor(fs); });
  }
  template <class K, class Z, class Then>
  static auto gfoldlThen(K&& k, Z&& z, const T& x, Then&& then) {
    if (x.kind() == T::Kind::RecordConstructor)
      return then(gfoldlFields(k, z(record()), x.recordFields()));
    return then(z(x));
  }
  template <class K, class Z>
  static auto gfoldl(K&& k, Z&& z, const T& x) {
    return gfoldlThen(k, z, x, [](auto v) { return v; });
  }
  template <class K, class Z>
  static auto gunfold(K&& k, Z&& z, const Constr& c) {
    std::size_t i = language_quillon_kiln_datatype::detail::chosenConstr(c, 3);
    if (i == 0) return z(T::NormalConstructor());
    if (i == 1) return z(T::InfixConstructor());
    return gunfoldFields<std::vector<Name>>(k, z(record()));
  }
  static Constr toConstr(const T& x);
  static DataType dataTypeOf(const T&);
};

template <>
struct Data<language_quillon_kiln_datatype::ConstructorInfo> {
  using T = language_quillon_kiln_datatype::ConstructorInfo;
  using Binders = std::vector<TyVarBndr<Unit>>;
  using Strictnesses = std::vector<language_quillon_kiln_datatype::FieldStrictness>;
  using Variant = language_quillon_kiln_datatype::ConstructorVariant;
  static auto con() {
    return curriedConstructor<Name, Binders, Cxt, std::vector<Type>, Strictnesses, Variant>(
        [](const Name& n, const Binders& vs, const Cxt& cxt, const std::vector<Type>& fs,
           const Strictnesses& ss, const Variant& v) { return T{n, vs, cxt, fs, ss, v}; });
  }
  template <class K, class Z>
  static auto gfoldl(K&& k, Z&& z, const T& x) {
    return gfoldlFields(k, z(con()), x.constructorName, x.constructorVars, x.constructorContext,
                        x.constructorFields, x.constructorStrictness, x.constructorVariant);
  }
  template <class K, class Z>
  static auto gunfold(K&& k, Z&& z, const Constr&) {
    return gunfoldFields<Name, Binders, Cxt, std::vector<Type>, Strictnesses, Variant>(k, z(con()));
  }
  static Constr toConstr(const T&);
  static DataType dataTypeOf(const T&);
};

template <>
struct Data<language_quillon_kiln_datatype::DatatypeInfo> {
  using T = language_quillon_kiln_datatype::DatatypeInfo;
  using Binders = std::vector<TyVarBndr<Unit>>;
  using Variant = language_quillon_kiln_datatype::DatatypeVariant;
  using Cons = std::vector<language_quillon_kiln_datatype::ConstructorInfo>;
  static auto con() {
    return curriedConstructor<Cxt, Name, Binders, std::vector<Type>, Variant, Cons>(
        [](const Cxt& cxt, const Name& n, const Binders& vs, const std::vector<Type>& ts,
           Variant v, const Cons& cs) { return T{cxt, n, vs, ts, v, cs}; });
  }
  template <class K, class Z>
  static auto gfoldl(K&& k, Z&& z, const T& x) {
    return gfoldlFields(k, z(con()), x.datatypeContext, x.datatypeName, x.datatypeVars,
                        x.datatypeInstTypes, x.datatypeVariant, x.datatypeCons);
  }
  template <class K, class Z>
  static auto gunfold(K&& k, Z&& z, const Constr&) {
    return gunfoldFields<Cxt, Name, Binders, std::vector<Type>, Variant, Cons>(k, z(con()));
  }
  static Constr toConstr(const T&);
  static DataType dataTypeOf(const T&);
};

}  // namespace platform
}  // namespace foundry
