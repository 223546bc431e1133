// Data reflection of the information records: their descriptions, made once.
#include <array>
#include <vector>

#include "Language/Quillon/Kiln/Datatype.hpp"

namespace language_quillon_kiln_datatype::detail {

namespace {

// Answers data reflection queries about the information records from one table of seven type
// descriptions, built on first use. describe turns a name and a list of constructor specs into a
// Described, all owns the results, and toConstr and dataTypeOf reach them through reflectedType
// and reflectedConstr. A Reflected value serves directly as the table index, so its enumerators
// have to keep the order of the entries in all.
struct Described {
  platform::DataType type;
  std::vector<platform::Constr> constrs;
};

Described describe(const char32_t* name, std::vector<platform::ConstrSpec> constrs) {
  platform::DataType t = platform::mkDataType(
      platform::String(U"Language.Quillon.Kiln.Datatype.") + name, std::move(constrs));
  // t is copied rather than moved: braced initialisers run left to right, and the second one still
  // reads it.
  return {t, platform::dataTypeConstrs(t)};
}

// Never destroyed: descriptions may be asked for while other statics are being destroyed.
const std::array<Described, 7>& all() {
  // A function-local static is initialised once, even when several threads make the first call
  // together.
  static const auto* const d = new std::array<Described, 7>{
      describe(U"DatatypeInfo", {{U"DatatypeInfo",
                                  {U"datatypeContext", U"datatypeName", U"datatypeVars",
                                   U"datatypeInstTypes", U"datatypeVariant", U"datatypeCons"}}}),
      describe(U"ConstructorInfo",
               {{U"ConstructorInfo",
                 {U"constructorName", U"constructorVars", U"constructorContext",
                  U"constructorFields", U"constructorStrictness", U"constructorVariant"}}}),
      describe(U"FieldStrictness",
               {{U"FieldStrictness", {U"fieldUnpackedness", U"fieldStrictness"}}}),
      describe(U"Unpackedness",
               {{U"UnspecifiedUnpackedness", {}}, {U"NoUnpack", {}}, {U"Unpack", {}}}),
      describe(U"Strictness", {{U"UnspecifiedStrictness", {}}, {U"Lazy", {}}, {U"Strict", {}}}),
      describe(U"DatatypeVariant", {{U"Datatype", {}},
                                    {U"Newtype", {}},
                                    {U"DataInstance", {}},
                                    {U"NewtypeInstance", {}},
                                    {U"TypeData", {}}}),
      describe(U"ConstructorVariant",
               {{U"NormalConstructor", {}}, {U"InfixConstructor", {}}, {U"RecordConstructor", {}}}),
  };
  return *d;
}

}  // namespace

// The reference stays valid for the rest of the run, because the table is never destroyed.
const platform::DataType& reflectedType(Reflected r) {
  return all()[static_cast<std::size_t>(r)].type;
}
// Neither index is checked, so i must be below the number of constructors listed for r.
const platform::Constr& reflectedConstr(Reflected r, std::size_t i) {
  return all()[static_cast<std::size_t>(r)].constrs[i];
}

// Turns a one-based constructor index into a zero-based one, with the last position catching
// whatever is out of range. With count 3, indexes 1, 2 and 3 give 0, 1 and 2, while 0 and 7 both
// give 2. count must be at least 1, or count - 1 wraps around.
std::size_t chosenConstr(const platform::Constr& c, std::size_t count) {
  platform::ConIndex i = platform::constrIndex(c);
  if (i < 1 || static_cast<std::size_t>(i) >= count) return count - 1;
  return static_cast<std::size_t>(i - 1);
}

}  // namespace language_quillon_kiln_datatype::detail

namespace platform {

namespace ds = language_quillon_kiln_datatype;
using ds::detail::Reflected;
using ds::detail::reflectedConstr;
using ds::detail::reflectedType;

Constr Data<ds::FieldStrictness>::toConstr(const T&) {
  return reflectedConstr(Reflected::FieldStrictness, 0);
}
DataType Data<ds::FieldStrictness>::dataTypeOf(const T&) {
  return reflectedType(Reflected::FieldStrictness);
}
// The kind's numeric value selects the constructor, so the Kind enumerators must stay in the order
// of the ConstructorVariant entry in all.
Constr Data<ds::ConstructorVariant>::toConstr(const T& x) {
  return reflectedConstr(Reflected::ConstructorVariant, static_cast<std::size_t>(x.kind()));
}
DataType Data<ds::ConstructorVariant>::dataTypeOf(const T&) {
  return reflectedType(Reflected::ConstructorVariant);
}
Constr Data<ds::ConstructorInfo>::toConstr(const T&) {
  return reflectedConstr(Reflected::ConstructorInfo, 0);
}
DataType Data<ds::ConstructorInfo>::dataTypeOf(const T&) {
  return reflectedType(Reflected::ConstructorInfo);
}
Constr Data<ds::DatatypeInfo>::toConstr(const T&) {
  return reflectedConstr(Reflected::DatatypeInfo, 0);
}
DataType Data<ds::DatatypeInfo>::dataTypeOf(const T&) {
  return reflectedType(Reflected::DatatypeInfo);
}

}  // namespace platform
