// The information records: ordering, display, parsing, type identity and data reflection.
#include <algorithm>
#include <array>
#include <vector>

#include <platform/core/read.hpp>
#include <platform/reflect/typeable.hpp>

#include "Language/Quillon/Kiln/Datatype.hpp"

namespace foundry {
namespace language_quillon_kiln_datatype {

// Gives the information records their ordering, text form, parsing, type identity and data
// reflection. Record display goes through RecordText, while the plain enumerations index arrays of
// names, one of which also serves for reading. Reflection answers come from a table built on first
// use and indexed by Reflected. Enumerator values are used as positions throughout, so the
// enumerations, the name arrays and the constructor lists have to change together. This accessor
// throws RecSelError for any kind but RecordConstructor.
const std::vector<platform::Name>& ConstructorVariant::recordFields() const {
  if (kind_ != Kind::RecordConstructor) throw platform::RecSelError(U"recordFields");
  return fields_;
}

std::strong_ordering operator<=>(const ConstructorVariant& a, const ConstructorVariant& b) {
  // The kind decides first, and the field names matter only between two variants of the same kind.
  if (auto c = a.kind_ <=> b.kind_; c != 0) return c;
  // A list that is a prefix of the other sorts first: {x} comes before {x, y}.
  return std::lexicographical_compare_three_way(a.fields_.begin(), a.fields_.end(),
                                                b.fields_.begin(), b.fields_.end());
}

}  // namespace language_quillon_kiln_datatype

namespace platform {

namespace ds = language_quillon_kiln_datatype;

namespace {

// Indexed by the enumerator's numeric value, so the names must stand in the order of the
// enumerators.
constexpr std::u32string_view unpackednessNames[] = {U"UnspecifiedUnpackedness", U"NoUnpack",
                                                     U"Unpack"};
constexpr std::u32string_view strictnessNames[] = {U"UnspecifiedStrictness", U"Lazy", U"Strict"};
// Both showsPrec and readPrec use this array, so the text written for a variant is also the text
// accepted for it.
constexpr std::u32string_view variantNames[] = {U"Datatype", U"Newtype", U"DataInstance",
                                                U"NewtypeInstance", U"TypeData"};

// "Name {l1 = v1, l2 = v2}" at precedence 0 inside, parenthesised at 11.
class RecordText {
 public:
  // Writes the opening part at once. At d = 11, the level used for an argument, the record is
  // wrapped in parentheses; at d = 0 it is not.
  RecordText(int d, std::u32string_view name, String& out) : out_(out), parens_(d >= 11) {
    if (parens_) out_ += U'(';
    out_ += name;
    out_ += U" {";
  }
  template <class T>
  RecordText& field(std::u32string_view label, const T& value) {
    // The separator goes before every field except the first, so no trailing comma has to be
    // removed.
    if (!first_) out_ += U", ";
    first_ = false;
    out_ += label;
    out_ += U" = ";
    // Shown at precedence 0, because the commas and braces already delimit the value.
    Show<T>::showsPrec(0, value, out_);
    return *this;
  }
  // Closes the text. The object is meant as a temporary in a single statement: it is destroyed at
  // the end of the full expression, after the last field. Keeping it in a variable would delay the
  // closing brace until the end of the scope.
  ~RecordText() {
    out_ += U'}';
    if (parens_) out_ += U')';
  }
  // A copy would write the closing brace a second time.
  RecordText(const RecordText&) = delete;
  RecordText& operator=(const RecordText&) = delete;

 private:
  // Refers to the caller's string, which must outlive this object because the destructor still
  // appends to it.
  String& out_;
  bool parens_;
  bool first_ = true;
};

// Builds the type's identity from the package name, the module name and the given name, so every
// type needs a name of its own here.
SomeTypeRep declshapeType(String name) {
  return mkTrCon(mkTyCon(U"declshape", U"Language.Quillon.Kiln.Datatype", std::move(name), 0,
                         kindRepType()));
}

}  // namespace

// The precedence is ignored, here and for the next two enumerations, since a single word needs no
// parentheses.
void Show<ds::Unpackedness>::showsPrec(int, ds::Unpackedness x, String& out) {
  out += unpackednessNames[static_cast<int>(x)];
}
void Show<ds::Strictness>::showsPrec(int, ds::Strictness x, String& out) {
  out += strictnessNames[static_cast<int>(x)];
}
void Show<ds::DatatypeVariant>::showsPrec(int, ds::DatatypeVariant x, String& out) {
  out += variantNames[static_cast<int>(x)];
}
// Precedence matters just for the record form, which is a constructor applied to an argument.
void Show<ds::ConstructorVariant>::showsPrec(int d, const ds::ConstructorVariant& x,
                                             String& out) {
  switch (x.kind()) {
    case ds::ConstructorVariant::Kind::NormalConstructor:
      out += U"NormalConstructor";
      return;
    case ds::ConstructorVariant::Kind::InfixConstructor:
      out += U"InfixConstructor";
      return;
    case ds::ConstructorVariant::Kind::RecordConstructor:
      showParen(d >= 11, out, [&] {
        out += U"RecordConstructor ";
        // recordFields cannot throw here, as this case has already established the kind.
        Show<std::vector<Name>>::showsPrec(11, x.recordFields(), out);
      });
      return;
  }
  FOUNDRY_UNREACHABLE("a constructor variant outside its three forms");
}
void Show<ds::FieldStrictness>::showsPrec(int d, const ds::FieldStrictness& x, String& out) {
  RecordText(d, U"FieldStrictness", out)
      .field(U"fieldUnpackedness", x.fieldUnpackedness)
      .field(U"fieldStrictness", x.fieldStrictness);
}
// The labels follow the order of the constructor's field list in the reflection table below; a new
// field has to be added in both places.
void Show<ds::ConstructorInfo>::showsPrec(int d, const ds::ConstructorInfo& x, String& out) {
  RecordText(d, U"ConstructorInfo", out)
      .field(U"constructorName", x.constructorName)
      .field(U"constructorVars", x.constructorVars)
      .field(U"constructorContext", x.constructorContext)
      .field(U"constructorFields", x.constructorFields)
      .field(U"constructorStrictness", x.constructorStrictness)
      .field(U"constructorVariant", x.constructorVariant);
}
void Show<ds::DatatypeInfo>::showsPrec(int d, const ds::DatatypeInfo& x, String& out) {
  RecordText(d, U"DatatypeInfo", out)
      .field(U"datatypeContext", x.datatypeContext)
      .field(U"datatypeName", x.datatypeName)
      .field(U"datatypeVars", x.datatypeVars)
      .field(U"datatypeInstTypes", x.datatypeInstTypes)
      .field(U"datatypeVariant", x.datatypeVariant)
      .field(U"datatypeCons", x.datatypeCons);
}
void Show<ds::TypeArg>::showsPrec(int d, const ds::TypeArg& x, String& out) {
  showParen(d >= 11, out, [&] {
    // The type is shown at 11, so a compound one can put itself in parentheses as a constructor
    // argument.
    out += x.isNormal() ? U"TANormal " : U"TyArg ";
    Show<Type>::showsPrec(11, x.type(), out);
  });
}

// Reads one token, optionally in parentheses, and accepts it when it is an identifier equal to one
// of variantNames. The position found becomes the enumerator: "DataInstance" is at index 2 and
// gives the enumerator of value 2. Other tokens and unknown words fail the parse.
ReadPrec<ds::DatatypeVariant> Read<ds::DatatypeVariant>::readPrec() {
  return parens(platform::bind(lexP(), [](const Lexeme& l) {
    if (l.kind == Lexeme::Kind::Ident) {
      for (std::size_t i = 0; i < std::size(variantNames); ++i)
        if (l.text == variantNames[i])
          return platform::pure<ReadPrecK>(static_cast<ds::DatatypeVariant>(i));
    }
    return pfail<ds::DatatypeVariant>();
  }));
}

SomeTypeRep Typeable<ds::Unpackedness>::typeRep() { return declshapeType(U"Unpackedness"); }
SomeTypeRep Typeable<ds::Strictness>::typeRep() { return declshapeType(U"Strictness"); }
SomeTypeRep Typeable<ds::DatatypeVariant>::typeRep() { return declshapeType(U"DatatypeVariant"); }
SomeTypeRep Typeable<ds::ConstructorVariant>::typeRep() {
  return declshapeType(U"ConstructorVariant");
}
SomeTypeRep Typeable<ds::FieldStrictness>::typeRep() { return declshapeType(U"FieldStrictness"); }
SomeTypeRep Typeable<ds::ConstructorInfo>::typeRep() { return declshapeType(U"ConstructorInfo"); }
SomeTypeRep Typeable<ds::DatatypeInfo>::typeRep() { return declshapeType(U"DatatypeInfo"); }

}  // namespace platform

// ---- Data reflection: the descriptions, made once ----------------------------------------------

namespace language_quillon_kiln_datatype::detail {

namespace {

struct Described {
  platform::DataType type;
  // Kept next to the type so that reflectedConstr can pick a constructor by position and return a
  // reference to it.
  std::vector<platform::Constr> constrs;
};

Described describe(const char32_t* name, std::vector<platform::ConstrSpec> constrs) {
  platform::DataType t = platform::mkDataType(
      platform::String(U"Language.Quillon.Kiln.Datatype.") + name, std::move(constrs));
  // t is read again by the second initialiser, so it must not be moved into the first.
  return {t, platform::dataTypeConstrs(t)};
}

// Never destroyed: descriptions may be asked for while other statics are being destroyed.
const std::array<Described, 7>& all() {
  // The entries stand in the order of the Reflected enumerators, whose values index this array.
  // Adding a type means extending both at the same position and raising the array size.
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

const platform::DataType& reflectedType(Reflected r) {
  return all()[static_cast<std::size_t>(r)].type;
}
// Both indexes are used unchecked: r must name an entry of the table and i one of its
// constructors.
const platform::Constr& reflectedConstr(Reflected r, std::size_t i) {
  return all()[static_cast<std::size_t>(r)].constrs[i];
}

// constrIndex counts from 1, the result from 0. With count 5, index 2 gives 1, and index 5 or
// anything out of range gives 4.
std::size_t chosenConstr(const platform::Constr& c, std::size_t count) {
  platform::ConIndex i = platform::constrIndex(c);
  // Testing for values below 1 first keeps an index of 0 from becoming -1 and then a huge unsigned
  // number. A count of 0 is not allowed, as count - 1 would wrap.
  if (i < 1 || static_cast<std::size_t>(i) >= count) return count - 1;
  return static_cast<std::size_t>(i - 1);
}

}  // namespace language_quillon_kiln_datatype::detail

namespace platform {

using ds::detail::Reflected;
using ds::detail::reflectedConstr;
using ds::detail::reflectedType;

// The type has a single constructor, so the value is not looked at and position 0 is right for
// every one.
Constr Data<ds::FieldStrictness>::toConstr(const T&) {
  return reflectedConstr(Reflected::FieldStrictness, 0);
}
DataType Data<ds::FieldStrictness>::dataTypeOf(const T&) {
  return reflectedType(Reflected::FieldStrictness);
}
// This type has three constructors, so the value's kind picks the position in the list Normal,
// Infix, Record.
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
}  // namespace foundry
