// Language.Quillon.Kiln.Datatype, all of it but the data reflection of its records, which
// Datatype.hpp adds: the header the library's own units include. Not to be included directly;
// the module's description is in Datatype.hpp.
#pragma once

#include <compare>
#include <cstddef>
#include <map>
#include <optional>
#include <string_view>
#include <tuple>
#include <utility>
#include <vector>

#include <platform/core/base.hpp>
#include <platform/core/show.hpp>
#include <platform/reflect/generic.hpp>
#include <platform/reflect/q.hpp>
#include <platform/reflect/syntax.hpp>

namespace foundry {
namespace platform {
// Registered below; callers of `read` and `typeRep` include read.hpp and typeable.hpp.
template <class A>
class ReadPrec;
template <class T>
struct Read;
class SomeTypeRep;
template <class T>
struct Typeable;
}  // namespace platform

namespace language_quillon_kiln_datatype {

// ---- Information records ----------------------------------------------------------------------

// The unpacking annotation of a field: none, explicitly not unpacked, unpacked.
enum class Unpackedness { UnspecifiedUnpackedness, NoUnpack, Unpack };
FOUNDRY_GENERIC_ENUM(Unpackedness, 3);
// The strictness annotation of a field: none, explicitly lazy, strict.
enum class Strictness { UnspecifiedStrictness, Lazy, Strict };
FOUNDRY_GENERIC_ENUM(Strictness, 3);
// The declaration a data type came from: data, newtype, data instance, newtype instance, or a
// declaration whose constructors exist only at the type level.
enum class DatatypeVariant { Datatype, Newtype, DataInstance, NewtypeInstance, TypeData };
FOUNDRY_GENERIC_ENUM(DatatypeVariant, 5);

// The annotations of one field; ordered by unpackedness, then strictness.
struct FieldStrictness {
  Unpackedness fieldUnpackedness;
  Strictness fieldStrictness;
  friend bool operator==(const FieldStrictness&, const FieldStrictness&) = default;
  friend auto operator<=>(const FieldStrictness&, const FieldStrictness&) = default;
};
FOUNDRY_GENERIC(FieldStrictness, fieldUnpackedness, fieldStrictness);

inline constexpr FieldStrictness isStrictAnnot{Unpackedness::UnspecifiedUnpackedness,
                                               Strictness::Strict};
inline constexpr FieldStrictness notStrictAnnot{Unpackedness::UnspecifiedUnpackedness,
                                                Strictness::UnspecifiedStrictness};
inline constexpr FieldStrictness unpackedAnnot{Unpackedness::Unpack, Strictness::Strict};

// How a constructor was written: prefix, infix, or as a record with its field names in order.
// Ordered NormalConstructor < InfixConstructor < every RecordConstructor, records by their name
// lists (lexicographically in the name order, a proper prefix first).
class ConstructorVariant {
 public:
  enum class Kind { NormalConstructor, InfixConstructor, RecordConstructor };
  [[nodiscard]] static ConstructorVariant NormalConstructor() {
    return ConstructorVariant(Kind::NormalConstructor, {});
  }
  [[nodiscard]] static ConstructorVariant InfixConstructor() {
    return ConstructorVariant(Kind::InfixConstructor, {});
  }
  [[nodiscard]] static ConstructorVariant RecordConstructor(std::vector<platform::Name> fields) {
    return ConstructorVariant(Kind::RecordConstructor, std::move(fields));
  }

  [[nodiscard]] Kind kind() const noexcept { return kind_; }
  // The field names of a record constructor. Failure (the others): `platform::RecSelError`
  // "No match in record selector recordFields".
  [[nodiscard]] const std::vector<platform::Name>& recordFields() const;

  friend bool operator==(const ConstructorVariant&, const ConstructorVariant&) = default;
  friend std::strong_ordering operator<=>(const ConstructorVariant& a,
                                          const ConstructorVariant& b);

 private:
  ConstructorVariant(Kind kind, std::vector<platform::Name> fields)
      : kind_(kind), fields_(std::move(fields)) {}
  Kind kind_;
  std::vector<platform::Name> fields_;
};

// One normalised constructor: its own (existential) variables, its constraints, its field types
// with one annotation each, and how it was written.
struct ConstructorInfo {
  platform::Name constructorName;
  std::vector<platform::TyVarBndr<platform::Unit>> constructorVars;
  platform::Cxt constructorContext;
  std::vector<platform::Type> constructorFields;
  std::vector<FieldStrictness> constructorStrictness;
  ConstructorVariant constructorVariant;
  friend bool operator==(const ConstructorInfo&, const ConstructorInfo&) = default;
};
FOUNDRY_GENERIC(ConstructorInfo, constructorName, constructorVars, constructorContext,
                 constructorFields, constructorStrictness, constructorVariant);

// One normalised data type: the declaration's context, the type constructor (the family's for an
// instance), its binders, the arguments it is applied at, the declaration form and its
// constructors in declaration order.
struct DatatypeInfo {
  platform::Cxt datatypeContext;
  platform::Name datatypeName;
  std::vector<platform::TyVarBndr<platform::Unit>> datatypeVars;
  std::vector<platform::Type> datatypeInstTypes;
  DatatypeVariant datatypeVariant;
  std::vector<ConstructorInfo> datatypeCons;
  friend bool operator==(const DatatypeInfo&, const DatatypeInfo&) = default;
};
FOUNDRY_GENERIC(DatatypeInfo, datatypeContext, datatypeName, datatypeVars, datatypeInstTypes,
                 datatypeVariant, datatypeCons);

// ---- Type shapes ------------------------------------------------------------------------------

// One argument of a type application: ordinary (`TANormal`) or a visible kind argument (`TyArg`).
class TypeArg {
 public:
  enum class Kind { TANormal, TyArg };
  [[nodiscard]] static TypeArg TANormal(platform::Type type) {
    return TypeArg(Kind::TANormal, std::move(type));
  }
  [[nodiscard]] static TypeArg TyArg(platform::Kind kind) {
    return TypeArg(Kind::TyArg, std::move(kind));
  }
  [[nodiscard]] Kind kind() const noexcept { return kind_; }
  [[nodiscard]] bool isNormal() const noexcept { return kind_ == Kind::TANormal; }
  // The argument: a type, or the kind of a `TyArg`.
  [[nodiscard]] const platform::Type& type() const noexcept { return type_; }
  friend bool operator==(const TypeArg&, const TypeArg&) = default;

 private:
  TypeArg(Kind kind, platform::Type type) : kind_(kind), type_(std::move(type)) {}
  Kind kind_;
  platform::Type type_;
};

// The head of an application and its arguments in application order: `AppT` adds an ordinary
// argument, `AppKindT` a kind argument, `ParensT` is walked through; any other type (a `SigT`
// too) is the head.
[[nodiscard]] std::pair<platform::Type, std::vector<TypeArg>> splitTypeApplication(
    const platform::Type& t);
// `AppT` of the type and an ordinary argument, `AppKindT` of it and a kind argument.
[[nodiscard]] platform::Type applyTypeArgument(const platform::Type& t, const TypeArg& arg);

// The parts of a function type: the binders and contexts of its quantifiers (outer first), its
// argument types in order, and its result type.
struct FunctionTypeParts {
  std::vector<platform::TyVarBndr<platform::Specificity>> binders;
  platform::Cxt context;
  std::vector<platform::Type> arguments;
  platform::Type result;
};
// Walks `ForallT` (collecting binders and context) and `AppT (AppT ArrowT a) r` (collecting a);
// any other type is the result. Only `ArrowT` counts as an arrow.
[[nodiscard]] FunctionTypeParts splitFunctionType(const platform::Type& t);

// `ConT` of the class applied to the arguments from left to right.
[[nodiscard]] platform::Pred classPred(const platform::Name& className,
                                       const std::vector<platform::Type>& args);
// `AppT (AppT EqualityT a) b`.
[[nodiscard]] platform::Pred equalPred(const platform::Type& a, const platform::Type& b);
// `AppT (AppT ArrowT a) b`.
[[nodiscard]] platform::Kind arrowKCompat(const platform::Kind& a, const platform::Kind& b);
// The two sides of an equality predicate written with `EqualityT` or `ConT` of `eqTypeName`;
// nothing for anything else (parentheses, kind applications and signatures are not looked
// through).
[[nodiscard]] std::optional<std::pair<platform::Type, platform::Type>> asEqualPred(
    const platform::Pred& t);
// The class and the ordinary arguments of a class predicate (kind arguments dropped); nothing
// when the head is not `ConT` of a name other than `eqTypeName`.
[[nodiscard]] std::optional<std::pair<platform::Name, std::vector<platform::Type>>> asClassPred(
    const platform::Pred& t);
// The data type applied to its instance types, one outer kind signature of each removed.
[[nodiscard]] platform::Type datatypeType(const DatatypeInfo& info);

// The declaration builders. Deriving clauses: no class names give none; otherwise one clause
// without a strategy deriving `ConT` of each, in order. The parts run as `platform::dataD` runs
// them.
[[nodiscard]] platform::Q<platform::Dec> dataDCompat(
    const platform::Q<platform::Cxt>& cxt, const platform::Name& name,
    const std::vector<platform::TyVarBndr<platform::Unit>>& binders,
    const std::vector<platform::Q<platform::Con>>& cons,
    const std::vector<platform::Name>& derive);
[[nodiscard]] platform::Q<platform::Dec> newtypeDCompat(
    const platform::Q<platform::Cxt>& cxt, const platform::Name& name,
    const std::vector<platform::TyVarBndr<platform::Unit>>& binders,
    const platform::Q<platform::Con>& con, const std::vector<platform::Name>& derive);
// `TySynInstD` of the equation: the binders (nothing stays nothing), the family applied to the
// arguments, the right-hand side; computations run binders, arguments, right-hand side.
[[nodiscard]] platform::Q<platform::Dec> tySynInstDCompat(
    const platform::Name& family,
    const std::optional<std::vector<platform::Q<platform::TyVarBndr<platform::Unit>>>>& binders,
    const std::vector<platform::Q<platform::Type>>& args,
    const platform::Q<platform::Type>& rhs);
// The line pragma, always present.
[[nodiscard]] std::optional<platform::Q<platform::Dec>> pragLineDCompat(platform::Int line,
                                                                       const platform::String& file);

// ---- Substitution and free variables ----------------------------------------------------------

// A substitution: each key, a type variable, is replaced by its value wherever it occurs free.
using Substitution = std::map<platform::Name, platform::Type>;
// A renaming of variables to variables.
using Renaming = std::map<platform::Name, platform::Name>;

// `TypeSubstitution<T>`: substitution into T (`applySubstitution(s, x)`) and its free variables
// (`freeVariables(x)`: without duplicates, in order of first free occurrence; a quantifier's
// binder kinds before its context before its body). Implemented for `Type`, `ConstructorInfo`
// and lists of implementing types.
template <class T>
struct TypeSubstitution;
template <class T>
concept IsTypeSubstitution = requires { sizeof(TypeSubstitution<T>); };

// Under a binder whose name is a key, the key is shadowed; a binder that would capture a
// variable the substitution brings in is renamed to the first of "f" + name, "f" + "f" + name,
// ... (plain names) that neither the substitution brings in nor occurs free in the quantified
// type's context, body or later binders' kinds. A value put in is not substituted again.
template <>
struct TypeSubstitution<platform::Type> {
  static platform::Type applySubstitution(const Substitution& s, const platform::Type& t);
  static std::vector<platform::Name> freeVariables(const platform::Type& t);
};
template <>
struct TypeSubstitution<std::vector<platform::Type>> {
  static std::vector<platform::Type> applySubstitution(const Substitution& s,
                                                       const std::vector<platform::Type>& ts);
  static std::vector<platform::Name> freeVariables(const std::vector<platform::Type>& ts);
};
// The constructor's own variables shadow the substitution (they are never renamed); name,
// annotations and variant stay.
template <>
struct TypeSubstitution<ConstructorInfo> {
  static ConstructorInfo applySubstitution(const Substitution& s, const ConstructorInfo& c);
  static std::vector<platform::Name> freeVariables(const ConstructorInfo& c);
};
template <IsTypeSubstitution T>
struct TypeSubstitution<std::vector<T>> {
  static std::vector<T> applySubstitution(const Substitution& s, const std::vector<T>& xs);
  static std::vector<platform::Name> freeVariables(const std::vector<T>& xs);
};

template <IsTypeSubstitution T>
[[nodiscard]] T applySubstitution(const Substitution& s, const T& x) {
  return TypeSubstitution<T>::applySubstitution(s, x);
}
template <IsTypeSubstitution T>
[[nodiscard]] std::vector<platform::Name> freeVariables(const T& x) {
  return TypeSubstitution<T>::freeVariables(x);
}

// The composition: x's values with y applied, united with y (x's entry wins on a shared key).
// Applying it to a type without binders equals applying x, then y.
[[nodiscard]] Substitution combineSubstitutions(const Substitution& x, const Substitution& y);

// The substitution to use under the binders, and the binders rewritten: shadowed keys dropped,
// capturing binders renamed (see `TypeSubstitution<Type>`, whose scope is here the later
// binders' kinds and `scope`), each kind taken with the substitution in force at its binder.
template <class Flag>
[[nodiscard]] std::pair<Substitution, std::vector<platform::TyVarBndr<Flag>>> substituteBinders(
    const Substitution& s, const std::vector<platform::TyVarBndr<Flag>>& binders,
    const std::vector<platform::Type>& scope = {});

// Lines the parameters up with the arguments, position by position (the shorter list decides):
// a renaming from argument variables to parameter variables and the equality predicates
// `param ~ argument` for the pairs that are no renaming, in the order of the pairs.
[[nodiscard]] std::pair<Renaming, platform::Cxt> matchParameterLists(
    const std::vector<platform::Type>& params, const std::vector<platform::Type>& args);
// The renaming as a substitution: each target wrapped as `VarT`.
[[nodiscard]] Substitution renamingSubstitution(const Renaming& m);

// ---- Synonym resolution -----------------------------------------------------------------------

// The type with every synonym applied to enough arguments expanded, again and again, in binder
// kinds, contexts, bodies, signatures and arguments too; `ParensT` on the way is dropped. A name
// that cannot be reified counts as no synonym. An operator synonym written `InfixT l op r` takes
// l and r as its first two arguments; one in an unsettled chain (`UInfixT`) is left for
// `resolveInfixT`.
[[nodiscard]] platform::Q<platform::Type> resolveTypeSynonyms(const platform::Type& t);
[[nodiscard]] platform::Q<platform::Kind> resolveKindSynonyms(const platform::Kind& k);
[[nodiscard]] platform::Q<platform::Pred> resolvePredSynonyms(const platform::Pred& p);

// ---- Fresh names and quantification -----------------------------------------------------------

// A kind map: variables to their kinds.
using KindMap = std::map<platform::Name, platform::Kind>;

// The type with each free variable replaced by `VarT` of a fresh name with the same base text
// (names asked for in the name order).
[[nodiscard]] platform::Q<platform::Type> freshenFreeVariables(const platform::Type& t);
// The free variables of the types as binders, each after the variables of its kind, with the
// kind signatures found in the types (an earlier one wins).
[[nodiscard]] std::vector<platform::TyVarBndr<platform::Unit>> freeVariablesWellScoped(
    const std::vector<platform::Type>& tys);
// The type closed over its free variables (new binders before a top `ForallT`'s own).
[[nodiscard]] platform::Type quantifyType(const platform::Type& t);
// The kind signatures `SigT (VarT n) k` of a type, outside the variables its quantifiers bind.
[[nodiscard]] KindMap kindSignatures(const platform::Type& t);
// The binder's name with its kind (`StarT` for a `PlainTV`) and the signatures inside the kind.
// Failure: `platform::ErrorCall` "`forall` type used in data family pattern" for a quantifier
// inside the kind.
template <class Flag>
[[nodiscard]] KindMap binderKindMap(const platform::TyVarBndr<Flag>& b);
// One `KindedTV` binder with a fresh name "x" per argument of the kind's arrow chain (after its
// synonyms are resolved).
[[nodiscard]] platform::Q<std::vector<platform::TyVarBndr<platform::Unit>>> extraKindBinders(
    const platform::Kind& k);
// Each binder's name and the free variables of its kind, each with a computation of a fresh name
// of its base text (not run here).
template <class Flag>
[[nodiscard]] std::vector<std::pair<platform::Name, platform::Q<platform::Name>>>
binderRenamingPairs(const std::vector<platform::TyVarBndr<Flag>>& bs);
// `VarT n` for `PlainTV n`, `SigT (VarT n) k` for `KindedTV n k`.
template <class Flag>
[[nodiscard]] std::vector<platform::Type> bindersAsTypes(
    const std::vector<platform::TyVarBndr<Flag>>& bs);
// Runs the computations in key order: the map of their results.
template <class X>
[[nodiscard]] platform::Q<std::map<platform::Name, X>> runNameMap(
    const std::map<platform::Name, platform::Q<X>>& m);

// ---- Unification ------------------------------------------------------------------------------

// The first-order unifier of two types (variables the only unknowns, kind signatures looked
// through, everything else matched whole), or the two sub-terms at which it stopped (the
// variable first for an occurs check).
[[nodiscard]] platform::Either<std::pair<platform::Type, platform::Type>, Substitution> unifyPrime(
    const platform::Type& t, const platform::Type& u);
// One substitution that makes all the types equal, after their synonyms are expanded. Failure:
// "Unable to unify types " a " and " b, the two sub-terms displayed at precedence 11.
[[nodiscard]] platform::Q<Substitution> unifyTypes(const std::vector<platform::Type>& ts);

// ---- Fixities and infix resolution ------------------------------------------------------------

// Every operator application (`InfixT`, `UInfixT` and their promoted forms) as a prefix
// application, unsettled chains grouped by their operators' fixities, parentheses dropped.
// Failure: "Precedence parsing error: cannot mix ‘a’ [infix 5] and ‘b’ [infix 5] in the same
// infix type expression" for two adjacent operators of one level that do not associate alike.
[[nodiscard]] platform::Q<platform::Type> resolveInfixT(const platform::Type& t);
// The name's declared fixity, `defaultFixity` without a declaration, nothing when the look-up
// fails.
[[nodiscard]] platform::Q<std::optional<platform::OperatorFixity>> reifyFixityCompat(
    const platform::Name& name);
// "infixl 9", "infixr 5", "infix -1"; the direction alone: "infixl", "infixr", "infix".
[[nodiscard]] platform::String showFixity(const platform::OperatorFixity& f);
[[nodiscard]] platform::String showFixityDirection(platform::FixityDirection d);

// ---- Normalisation ----------------------------------------------------------------------------

// The record of a data, newtype, type-level data, data instance or newtype instance declaration
// (a declaration the caller wrote: `normalizeDecFor(false, dec)`).
[[nodiscard]] platform::Q<DatatypeInfo> normalizeDec(const platform::Dec& dec);
// The record of the declaration, which reflection reported when isReified: then binders
// without a kind get `StarT`, bare variables among the instance types a `StarT` signature, and
// the free variables of a family instance's constructors are re-bound to its variables of the
// same base text. One fresh name "x" per argument of the declared kind is added to the binders
// and instance types; each constructor signature's variables get fresh names of their base text.
// Failures: "normalizeDecFor: DataD or NewtypeD required" for any other declaration; "Unexpected
// data instance head: " (or "newtype") and the pretty-printed head, for an instance head not
// headed by a type constructor; "normalizeGadtC: Expected type constructor application" for a
// signature whose result (its synonyms expanded) is not the declared type applied to arguments;
// "Impossible free variable: " and "Ambiguous free variable: " with the variable, for a free
// variable of a reified instance's constructors that matches no variable, or several, by base
// text (the first such in the name order). A binder kind holding a `forall` that the kind
// closure of a signature consults raises `binderKindMap`'s error.
[[nodiscard]] platform::Q<DatatypeInfo> normalizeDecFor(bool isReified, const platform::Dec& dec);
// The records of one constructor of the type typeName with the parameters and instance types
// given (several for a signature listing several names), as `normalizeDec` makes them; the
// variant is not looked at.
[[nodiscard]] platform::Q<std::vector<ConstructorInfo>> normalizeCon(
    const platform::Name& typeName, const std::vector<platform::TyVarBndr<platform::Unit>>& params,
    const std::vector<platform::Type>& instTypes, DatatypeVariant variant,
    const platform::Con& con);

// ---- Reification ------------------------------------------------------------------------------

// The record of the data type a name belongs to: a type constructor, one of its data
// constructors or one of its record selectors (for those of a data family instance: the first
// instance, in the order reflection reports them, that holds it), normalised as reified.
// Failures (entry "reifyDatatype"): entry + ": Class not supported", ": Expected a type
// constructor" (a class operation, pattern synonym or type variable), ": Use a value constructor
// to reify a data family instance", ": Type families not supported", ": Primitive type not
// supported"; "reifyRecordType: Not a record selector type: " + base text + " :: " + the type
// displayed, for a variable whose type has no argument or whose first argument is not headed by
// a type constructor; "PANIC: reifyParent unexpected parent" (or "reifyRecordType") for a parent
// that is neither a type constructor nor a family; "PANIC: ... lost the instance" when no
// instance holds the name; and the failures of reification and of `normalizeDecFor`.
[[nodiscard]] platform::Q<DatatypeInfo> reifyDatatype(const platform::Name& name);
// The record of the constructor named, from its data type's. Failure: `lookupByConstructorName`'s
// error (when the computation runs), beside `reifyDatatype`'s.
[[nodiscard]] platform::Q<ConstructorInfo> reifyConstructor(const platform::Name& name);
// The record of the first constructor having the record field named. Failure:
// `lookupByRecordName`'s error, beside `reifyDatatype`'s.
[[nodiscard]] platform::Q<ConstructorInfo> reifyRecord(const platform::Name& name);
// `normalizeInfoPrime("normalizeInfo", false, info)`.
[[nodiscard]] platform::Q<DatatypeInfo> normalizeInfo(const platform::Info& info);
// The record of the data type the information is about, with `reifyDatatype`'s failures under
// the entry text given; only a type constructor's declaration is normalised with isReified, a
// data constructor's or variable's parent always as reified.
[[nodiscard]] platform::Q<DatatypeInfo> normalizeInfoPrime(const platform::String& entry,
                                                           bool isReified,
                                                           const platform::Info& info);
// The first constructor of the name. Failure: `platform::ErrorCall` "Datatype " + the type's base
// text + " does not have a constructor named " + the name's base text.
[[nodiscard]] ConstructorInfo lookupByConstructorName(const platform::Name& name,
                                                      const DatatypeInfo& info);
// The first record constructor with a field of the name. Failure: `platform::ErrorCall` "Datatype "
// + the type's base text + " does not have any constructors with a record selector named " + the
// name's base text.
[[nodiscard]] ConstructorInfo lookupByRecordName(const platform::Name& name,
                                                 const DatatypeInfo& info);

// ---------------------------------------------------------------------------------------------
// Implementation.

template <IsTypeSubstitution T>
std::vector<T> TypeSubstitution<std::vector<T>>::applySubstitution(const Substitution& s,
                                                                   const std::vector<T>& xs) {
  std::vector<T> out;
  out.reserve(xs.size());
  for (const T& x : xs) out.push_back(TypeSubstitution<T>::applySubstitution(s, x));
  return out;
}

namespace detail {
// The names of the lists in order, each once, at its first occurrence.
std::vector<platform::Name> firstOccurrences(const std::vector<std::vector<platform::Name>>& lists);
}  // namespace detail

template <IsTypeSubstitution T>
std::vector<platform::Name> TypeSubstitution<std::vector<T>>::freeVariables(
    const std::vector<T>& xs) {
  std::vector<std::vector<platform::Name>> lists;
  lists.reserve(xs.size());
  for (const T& x : xs) lists.push_back(TypeSubstitution<T>::freeVariables(x));
  return detail::firstOccurrences(lists);
}

template <class X>
platform::Q<std::map<platform::Name, X>> runNameMap(
    const std::map<platform::Name, platform::Q<X>>& m) {
  return platform::Q<std::map<platform::Name, X>>(platform::IO<std::map<platform::Name, X>>([m] {
    std::map<platform::Name, X> out;
    for (const auto& [name, q] : m) out.emplace_hint(out.end(), name, q.io()());
    return out;
  }));
}

extern template std::pair<Substitution, std::vector<platform::TyVarBndr<platform::Unit>>>
substituteBinders(const Substitution&, const std::vector<platform::TyVarBndr<platform::Unit>>&,
                  const std::vector<platform::Type>&);
extern template std::pair<Substitution, std::vector<platform::TyVarBndr<platform::Specificity>>>
substituteBinders(const Substitution&,
                  const std::vector<platform::TyVarBndr<platform::Specificity>>&,
                  const std::vector<platform::Type>&);
extern template KindMap binderKindMap(const platform::TyVarBndr<platform::Unit>&);
extern template KindMap binderKindMap(const platform::TyVarBndr<platform::Specificity>&);
extern template std::vector<std::pair<platform::Name, platform::Q<platform::Name>>>
binderRenamingPairs(const std::vector<platform::TyVarBndr<platform::Unit>>&);
extern template std::vector<std::pair<platform::Name, platform::Q<platform::Name>>>
binderRenamingPairs(const std::vector<platform::TyVarBndr<platform::Specificity>>&);
extern template std::vector<platform::Type> bindersAsTypes(
    const std::vector<platform::TyVarBndr<platform::Unit>>&);
extern template std::vector<platform::Type> bindersAsTypes(
    const std::vector<platform::TyVarBndr<platform::Specificity>>&);

}  // namespace language_quillon_kiln_datatype

// ---- Display, parsing, generic representation and type identity -------------------------------

namespace platform {

// Constructor names ("NoUnpack", "Strict", "DataInstance", "InfixConstructor"), never
// parenthesised; "RecordConstructor [a,b]" parenthesised at precedence 11; the records in record
// syntax ("FieldStrictness {fieldUnpackedness = Unpack, fieldStrictness = Strict}"),
// parenthesised at precedence 11, each field at precedence 0.
template <>
struct Show<language_quillon_kiln_datatype::Unpackedness> {
  static void showsPrec(int d, language_quillon_kiln_datatype::Unpackedness x, String& out);
};
template <>
struct Show<language_quillon_kiln_datatype::Strictness> {
  static void showsPrec(int d, language_quillon_kiln_datatype::Strictness x, String& out);
};
template <>
struct Show<language_quillon_kiln_datatype::DatatypeVariant> {
  static void showsPrec(int d, language_quillon_kiln_datatype::DatatypeVariant x, String& out);
};
template <>
struct Show<language_quillon_kiln_datatype::ConstructorVariant> {
  static void showsPrec(int d, const language_quillon_kiln_datatype::ConstructorVariant& x,
                        String& out);
};
template <>
struct Show<language_quillon_kiln_datatype::FieldStrictness> {
  static void showsPrec(int d, const language_quillon_kiln_datatype::FieldStrictness& x,
                        String& out);
};
template <>
struct Show<language_quillon_kiln_datatype::ConstructorInfo> {
  static void showsPrec(int d, const language_quillon_kiln_datatype::ConstructorInfo& x,
                        String& out);
};
template <>
struct Show<language_quillon_kiln_datatype::DatatypeInfo> {
  static void showsPrec(int d, const language_quillon_kiln_datatype::DatatypeInfo& x,
                        String& out);
};
template <>
struct Show<language_quillon_kiln_datatype::TypeArg> {
  static void showsPrec(int d, const language_quillon_kiln_datatype::TypeArg& x, String& out);
};

// One of the five constructor names, in any number of parentheses.
template <>
struct Read<language_quillon_kiln_datatype::DatatypeVariant> {
  static ReadPrec<language_quillon_kiln_datatype::DatatypeVariant> readPrec();
};

// The three constructors in order, the record one's fields the list of names.
template <>
struct Generic<language_quillon_kiln_datatype::ConstructorVariant> {
  using T = language_quillon_kiln_datatype::ConstructorVariant;
  using alternatives = std::tuple<std::tuple<>, std::tuple<>, std::tuple<std::vector<Name>>>;
  static constexpr bool isSum = true;
  static constexpr std::string_view datatypeName = "ConstructorVariant";
  static constexpr Word64 constructorCount() { return 3; }
  static Word64 constructorIndex(const T& x) { return static_cast<Word64>(x.kind()); }
  template <class F>
  static decltype(auto) visit(const T& x, F&& f) {
    if (x.kind() == T::Kind::RecordConstructor)
      return std::forward<F>(f)(std::tuple<std::vector<Name>>(x.recordFields()));
    return std::forward<F>(f)(std::tuple<>{});
  }
  template <std::size_t I, class A>
  static T inject(A&& a) {
    static_assert(I < 3);
    if constexpr (I == 0) return T::NormalConstructor();
    else if constexpr (I == 1) return T::InfixConstructor();
    else return T::RecordConstructor(std::get<0>(std::forward<A>(a)));
  }
};

// Types of module "Language.Quillon.Kiln.Datatype" of package "declshape".
template <>
struct Typeable<language_quillon_kiln_datatype::Unpackedness> {
  static SomeTypeRep typeRep();
};
template <>
struct Typeable<language_quillon_kiln_datatype::Strictness> {
  static SomeTypeRep typeRep();
};
template <>
struct Typeable<language_quillon_kiln_datatype::DatatypeVariant> {
  static SomeTypeRep typeRep();
};
template <>
struct Typeable<language_quillon_kiln_datatype::ConstructorVariant> {
  static SomeTypeRep typeRep();
};
template <>
struct Typeable<language_quillon_kiln_datatype::FieldStrictness> {
  static SomeTypeRep typeRep();
};
template <>
struct Typeable<language_quillon_kiln_datatype::ConstructorInfo> {
  static SomeTypeRep typeRep();
};
template <>
struct Typeable<language_quillon_kiln_datatype::DatatypeInfo> {
  static SomeTypeRep typeRep();
};

}  // namespace platform
}  // namespace foundry
