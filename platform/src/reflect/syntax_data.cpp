/*
 * Supplies the runtime type representations and data type descriptions of the syntax types Name,
 * Specificity, TyLit, TyVarBndr and Type. Each description is allocated on first request and kept
 * in a function-local static. The constructor lookups in `detail` take a copy of its constructor
 * list once and then index that copy by a position counted from zero. chosenConstr() turns a
 * constructor's own index, counted from one, into such a position.
 */
#include <platform/reflect/syntax_data.hpp>

#include <vector>

#include <platform/core/exception.hpp>

namespace foundry::platform {

namespace {

SomeTypeRep syntaxType(String name) {
  return mkTrCon(mkTyCon(U"platform", U"Platform.Syntax", std::move(name), 0, kindRepType()));
}

// The constructors of an algebraic type, made once with it and never destroyed.
const std::vector<Constr>& constrsOf(const DataType& t) {
  // Every call allocates another vector, so callers bind the result to a function-local static and
  // pay for it once.
  return *new std::vector<Constr>(dataTypeConstrs(t));
}

std::vector<ConstrSpec> typeConstrSpecs() {
  std::vector<ConstrSpec> out;
  for (const char32_t* n :
       {U"ConT",           U"AppT",         U"ForallT",        U"ForallVisT",
        U"AppKindT",       U"SigT",         U"VarT",           U"PromotedT",
        U"InfixT",         U"UInfixT",      U"PromotedInfixT", U"PromotedUInfixT",
        U"ParensT",        U"TupleT",       U"UnboxedTupleT",  U"UnboxedSumT",
        U"ArrowT",         U"MulArrowT",    U"EqualityT",      U"ListT",
        U"PromotedTupleT", U"PromotedNilT", U"PromotedConsT",  U"StarT",
        U"ConstraintT",    U"LitT",         U"WildCardT",      U"ImplicitParamT"})
    out.push_back({n, {}});
  return out;
}

}  // namespace

SomeTypeRep Typeable<Name>::typeRep() { return syntaxType(U"Name"); }
SomeTypeRep Typeable<Specificity>::typeRep() { return syntaxType(U"Specificity"); }
SomeTypeRep Typeable<TyLit>::typeRep() { return syntaxType(U"TyLit"); }
SomeTypeRep Typeable<Type>::typeRep() { return syntaxType(U"Type"); }
// TyVarBndr takes a type argument, so it is given as a bare constructor of kind Type -> Type
// instead of a finished representation.
TyCon TypeableCon<TyVarBndr>::tyCon() {
  return mkTyCon(U"platform", U"Platform.Syntax", U"TyVarBndr", 0,
                 kindRepArrows({kindRepType()}, kindRepType()));
}

// Never destroyed: descriptions may be asked for while other statics are being destroyed.
const DataType& nameDataType() {
  static const DataType* const t = new DataType(mkNoRepType(U"Platform.Syntax.Name"));
  return *t;
}
const DataType& specificityDataType() {
  static const DataType* const t = new DataType(
      mkDataType(U"Platform.Syntax.Specificity", {{U"SpecifiedSpec", {}}, {U"InferredSpec", {}}}));
  return *t;
}
const DataType& tyLitDataType() {
  static const DataType* const t = new DataType(mkDataType(
      U"Platform.Syntax.TyLit", {{U"NumTyLit", {}}, {U"StrTyLit", {}}, {U"CharTyLit", {}}}));
  return *t;
}
const DataType& tyVarBndrDataType() {
  static const DataType* const t =
      new DataType(mkDataType(U"Platform.Syntax.TyVarBndr", {{U"PlainTV", {}}, {U"KindedTV", {}}}));
  return *t;
}
const DataType& typeDataType() {
  static const DataType* const t =
      new DataType(mkDataType(U"Platform.Syntax.Type", typeConstrSpecs()));
  return *t;
}

namespace detail {

// nameDataType() is made without a constructor list, so this constructor is built directly instead
// of being looked up.
const Constr& nameConstr() {
  static const Constr* const c = new Constr(mkConstr(nameDataType(), U"Name", {}, Fixity::Prefix));
  return *c;
}
// There is no bounds check: i counts from zero and must stay below the number of constructors,
// here 2.
const Constr& specificityConstr(std::size_t i) {
  static const auto& cs = constrsOf(specificityDataType());
  return cs[i];
}
const Constr& tyLitConstr(std::size_t i) {
  static const auto& cs = constrsOf(tyLitDataType());
  return cs[i];
}
const Constr& tyVarBndrConstr(std::size_t i) {
  static const auto& cs = constrsOf(tyVarBndrDataType());
  return cs[i];
}
const Constr& typeConstr(std::size_t i) {
  static const auto& cs = constrsOf(typeDataType());
  return cs[i];
}

void gunfoldName() { error(U"gunfold: Platform.Syntax.Name has no representation"); }

// With count 3, index 2 gives position 1. An index below 1 or above count falls to the last
// position, so index 7 gives 2. count must be at least 1, or count - 1 wraps round.
std::size_t chosenConstr(const Constr& c, std::size_t count) {
  ConIndex i = constrIndex(c);
  if (i < 1 || static_cast<std::size_t>(i) > count) return count - 1;
  return static_cast<std::size_t>(i - 1);
}

}  // namespace detail

}  // namespace foundry::platform
