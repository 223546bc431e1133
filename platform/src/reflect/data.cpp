/*
 * Runtime descriptions of data types and their constructors, which generic code can inspect and
 * compare. A DataType holds a node with a kind, a name and, for algebraic types, a constructor
 * table; a Constr pairs a type with the record of one constructor. Algebraic constructors are
 * found in that table by 1-based index or by name, whereas integer and character constructors are
 * made on demand from a value. The platform's own descriptions are built on first use and then
 * kept.
 */
#include <platform/reflect/data.hpp>

#include <platform/core/exception.hpp>

namespace foundry::platform {

namespace {

using Kind = detail::DataTypeNode::Kind;

DataType makeType(Kind kind, String name, std::vector<Ref<detail::ConstrInfo>> constrs = {}) {
  return DataType(makeCounted<detail::DataTypeNode>(kind, std::move(name), std::move(constrs)));
}

String decimal(Int n) {
  String out;
  showDecimal(n, out);
  return out;
}

// Being [[noreturn]], it lets the code after a caller's check rely on the type being algebraic.
[[noreturn]] void notAlgebraic(const char32_t* operation, const DataType& t) {
  error(String(operation) + U": " + dataTypeName(t) + U" is not an algebraic data type");
}

}  // namespace

// ---- Data types -------------------------------------------------------------------------------

DataType mkDataType(String name, std::vector<ConstrSpec> constrs) {
  std::vector<Ref<detail::ConstrInfo>> infos;
  infos.reserve(constrs.size());
  // Indexes count from 1 in the order given, so a constructor sits in the vector at its index
  // minus 1. indexConstr and mkConstr rely on this.
  ConIndex index = 1;
  for (ConstrSpec& c : constrs) {
    infos.push_back(makeCounted<detail::ConstrInfo>(
        AlgConstr{index++}, std::move(c.name), std::move(c.fields), Lazy<Fixity>::ready(c.fixity)));
  }
  return makeType(Kind::Alg, std::move(name), std::move(infos));
}

DataType mkIntType(String name) { return makeType(Kind::Int, std::move(name)); }
DataType mkNoRepType(String name) { return makeType(Kind::None, std::move(name)); }
DataType mkCharType(String name) { return makeType(Kind::Char, std::move(name)); }

const String& dataTypeName(const DataType& t) { return t.node().name; }

DataRep dataTypeRep(const DataType& t) {
  switch (t.node().kind) {
    case Kind::Alg:
      // The kind is known to be Alg here, so the check inside dataTypeConstrs cannot fail.
      return AlgRep{dataTypeConstrs(t)};
    case Kind::Int:
      return IntRep{};
    case Kind::None:
      return NoRep{};
    case Kind::Char:
      return CharRep{};
  }
  FOUNDRY_UNREACHABLE("a data type kind outside its three values");
}

bool isAlgType(const DataType& t) { return t.node().kind == Kind::Alg; }

std::vector<Constr> dataTypeConstrs(const DataType& t) {
  if (!isAlgType(t)) notAlgebraic(U"dataTypeConstrs", t);
  std::vector<Constr> out;
  out.reserve(t.node().constrs.size());
  for (const auto& info : t.node().constrs) out.emplace_back(t, info);
  return out;
}

Constr indexConstr(const DataType& t, ConIndex i) {
  if (!isAlgType(t)) notAlgebraic(U"indexConstr", t);
  const auto& constrs = t.node().constrs;
  // The size test alone would let 0 through, and i - 1 would then index far past the end. With two
  // constructors, 1 and 2 are accepted while 0 and 3 are refused.
  if (i < 1 || static_cast<Word>(i) > constrs.size()) {
    error(U"indexConstr: " + decimal(i) + U" is outside the constructors of " + dataTypeName(t));
  }
  return Constr(t, constrs[static_cast<std::size_t>(i - 1)]);
}

ConIndex maxConstrIndex(const DataType& t) {
  // indexConstr refuses 0, so 0 can stand for "no constructors" without raising an error; an
  // algebraic type with an empty table gives 0 too.
  return isAlgType(t) ? static_cast<ConIndex>(t.node().constrs.size()) : 0;
}

// ---- Constructors -----------------------------------------------------------------------------

Constr mkConstr(const DataType& t, String name, std::vector<String> fields, Lazy<Fixity> fixity) {
  // For a type that is not algebraic this stays empty, and constrRep and constrIndex will refuse
  // the resulting constructor.
  std::optional<ConstrRep> rep;
  if (isAlgType(t)) {
    const auto& constrs = t.node().constrs;
    for (std::size_t i = 0; i < constrs.size() && !rep; ++i) {
      // The search stops at the first match, so of two constructors with the same name the earlier
      // index wins. Only the name is checked against the table: the fields and fixity of the
      // result are the caller's, even where the table holds others.
      if (constrs[i]->name == name) rep = AlgConstr{static_cast<ConIndex>(i + 1)};
    }
    if (!rep) error(U"mkConstr: " + name + U" is not a constructor of " + dataTypeName(t));
  }
  return Constr(t, makeCounted<detail::ConstrInfo>(std::move(rep), std::move(name),
                                                   std::move(fields), std::move(fixity)));
}

Constr mkConstr(const DataType& t, String name, std::vector<String> fields, Fixity fixity) {
  return mkConstr(t, std::move(name), std::move(fields), Lazy<Fixity>::ready(fixity));
}

Constr mkIntegralConstr(const DataType& t, const Integer& n) {
  if (t.node().kind != Kind::Int) {
    error(U"mkIntegralConstr: " + dataTypeName(t) + U" is not an integral data type");
  }
  // The shown number doubles as the constructor's name, so showConstr needs no special case for
  // integers.
  String name;
  Show<Integer>::showsPrec(0, n, name);
  return Constr(
      t, makeCounted<detail::ConstrInfo>(IntConstr{n}, std::move(name), std::vector<String>(),
                                         Lazy<Fixity>::ready(Fixity::Prefix)));
}

Constr mkCharConstr(const DataType& t, Char c) {
  if (t.node().kind != Kind::Char) {
    error(U"mkCharConstr: " + dataTypeName(t) + U" is not a character data type");
  }
  // As with integers, the name is the value's own text, here its character literal.
  String name;
  showCharLiteral(c, name);
  return Constr(
      t, makeCounted<detail::ConstrInfo>(CharConstr{c}, std::move(name), std::vector<String>(),
                                         Lazy<Fixity>::ready(Fixity::Prefix)));
}

const DataType& constrType(const Constr& c) { return c.type(); }

const ConstrRep& constrRep(const Constr& c) {
  if (!c.info().rep) {
    error(U"constrRep: " + c.info().name + U" of " + dataTypeName(c.type()) +
          U" has no representation");
  }
  return *c.info().rep;
}

ConIndex constrIndex(const Constr& c) {
  // The optional is tested before it is dereferenced. An integer or character representation also
  // ends as null, because get_if finds a different alternative.
  const auto* alg = c.info().rep ? std::get_if<AlgConstr>(&*c.info().rep) : nullptr;
  if (alg == nullptr) error(U"constrIndex: " + c.info().name + U" is not an algebraic constructor");
  return alg->index;
}

const String& showConstr(const Constr& c) { return c.info().name; }
const std::vector<String>& constrFields(const Constr& c) { return c.info().fields; }
// mkConstr may be given a fixity that is not yet evaluated; asking for it here is what forces it.
Fixity constrFixity(const Constr& c) { return c.info().fixity.force(); }

bool operator==(const Constr& a, const Constr& b) {
  // Types are matched by name and not by node, so two separately built descriptions with the same
  // name can still have equal constructors.
  if (dataTypeName(a.type()) != dataTypeName(b.type())) return false;
  const auto& ra = a.info().rep;
  const auto& rb = b.info().rep;
  // When both sides have a representation it alone decides, and names are not compared. Names
  // count only when neither side has one; a constructor with a representation is unequal to one
  // without.
  if (ra && rb) return *ra == *rb;
  return !ra && !rb && a.info().name == b.info().name;
}

void Show<Constr>::showsPrec(int, const Constr& c, String& out) { out += c.info().name; }

void Show<Fixity>::showsPrec(int, Fixity f, String& out) {
  out += f == Fixity::Prefix ? U"Prefix" : U"Infix";
}

// ---- The platform's types ---------------------------------------------------------------------

// Never destroyed: descriptions may be asked for while other statics are being destroyed.
const DataType& integerType() {
  // A local static is initialised once even if several threads make the first call together, and
  // since the object is not deleted the returned reference stays valid.
  static const DataType* const t = new DataType(mkIntType(U"Platform.Base.Integer"));
  return *t;
}
const DataType& intType() {
  static const DataType* const t = new DataType(mkIntType(U"Platform.Base.Int"));
  return *t;
}
const DataType& wordType() {
  static const DataType* const t = new DataType(mkIntType(U"Platform.Base.Word"));
  return *t;
}

const DataType& charType() {
  static const DataType* const t = new DataType(mkCharType(U"Platform.Base.Char"));
  return *t;
}

const DataType& unitType() {
  static const DataType* const t = new DataType(mkDataType(U"Platform.Base.()", {{U"()", {}}}));
  return *t;
}
Constr Data<Unit>::toConstr(Unit) {
  static const Constr* const c = new Constr(indexConstr(unitType(), 1));
  return *c;
}

const DataType& listType() {
  static const DataType* const t =
      new DataType(mkDataType(U"Platform.Base.[]", {{U"[]", {}}, {U"(:)", {}, Fixity::Infix}}));
  return *t;
}
const Constr& detail::listConstr(bool cons) {
  // The indexes follow the order in listType, [] first and (:) second; reordering that table would
  // swap the two results here.
  static const Constr* const nil = new Constr(indexConstr(listType(), 1));
  static const Constr* const pair = new Constr(indexConstr(listType(), 2));
  return cons ? *pair : *nil;
}

void detail::gunfoldForeignConstr(const Constr& c, const DataType& t) {
  error(U"gunfold: " + c.info().name + U" is not a constructor of " + dataTypeName(t));
}

}  // namespace foundry::platform
