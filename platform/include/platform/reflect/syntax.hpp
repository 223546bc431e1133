// platform/reflect/syntax.hpp
//
// The compile-time reflection model's trees: names, literals, expressions, types, type-variable
// binders, patterns, data constructors, declarations and the information that reflection reports
// about a name, as generated code is described before it is spliced. Trees are immutable values,
// compared by structure and displayed in constructor form.
//
//   namespace platform = foundry::platform;
//   using platform::AppE, platform::ConE, platform::LitE, platform::IntegerL;
//   platform::Name con = platform::mkNameG_d(U"decinum", U"Data.Scientific", U"Scientific");
//   platform::Exp e = AppE(AppE(ConE(con), LitE(IntegerL(150))), LitE(IntegerL(-2)));
//   platform::show(e);   // U"AppE (AppE (ConE Data.Scientific.Scientific) (LitE (IntegerL 150)))
//                        //   (LitE (IntegerL (-2)))"
//   platform::Name a = platform::mkName(U"a");
//   auto va = platform::PlainTV(a, platform::Specificity::SpecifiedSpec);
//   platform::Type t = platform::ForallT({va}, {}, platform::AppT(platform::ListT(), platform::VarT(a)));
//   platform::show(t);      // U"ForallT [PlainTV a SpecifiedSpec] [] (AppT ListT (VarT a))"
//
// Names. A name is an occurrence name (its base text) with a flavour: plain (`mkName`, resolved
// where the code is spliced), qualified by a module (`mkNameQ`), made unique by the fresh-name
// service (`mkNameU`, `newName` of quasi.hpp), or global: bound to a definition of a module of a
// package in one namespace (`mkNameG_d`, `mkNameG_v`, `mkNameG_tc`). Two names are equal when
// base text and flavour are; names are ordered by base text, then flavour (plain, qualified,
// unique, global), then the flavour's fields. A plain name displays as its base text, a qualified
// or global one as "Module.base", a unique one as "base_n".
//
// Types are the full type language of the model: quantified types (`ForallT`, `ForallVisT`),
// applications (`AppT`, visible kind applications `AppKindT`), kind signatures (`SigT`),
// variables, constructors and promoted constructors, the four operator forms (`InfixT` and
// `PromotedInfixT` with their grouping settled, `UInfixT` and `PromotedUInfixT` in a chain whose
// grouping is not settled yet), parentheses, the built-in constructors (tuples, arrows, equality,
// lists, promoted lists, `StarT`, `ConstraintT`), literals, wildcards and implicit parameters. A
// kind is a type (`Kind`), a predicate too (`Pred`, `Cxt` a list of them).
//
// Values are handles on shared counted nodes: copying is a count increment, any number of threads
// may read them, and equality, display and release run in constant stack depth whatever the depth
// of a tree (constructors nested in quantified constructors and declarations nested in classes
// included).
#pragma once

#include <compare>
#include <optional>
#include <variant>
#include <vector>

#include <platform/core/base.hpp>
#include <platform/core/show.hpp>
#include <platform/memory/counted.hpp>
#include <platform/numeric/integer.hpp>

namespace foundry::platform {

// ---- Names ------------------------------------------------------------------------------------

// The namespace of a global name: variables (and functions), data constructors, or type
// constructors and classes.
enum class NameSpace { VarName, DataName, TcClsName };

// A name in generated code: a base text and a flavour.
class Name {
 public:
  // A plain name: resolved where the code is spliced.
  struct Plain {
    friend bool operator==(const Plain&, const Plain&) = default;
    friend auto operator<=>(const Plain&, const Plain&) = default;
  };
  // A name qualified by a module ("Data.Map.lookup" as written).
  struct Qualified {
    String module;
    friend bool operator==(const Qualified&, const Qualified&) = default;
    friend auto operator<=>(const Qualified&, const Qualified&) = default;
  };
  // A name the fresh-name service made: no other name equals it.
  struct Unique {
    Word64 id;
    friend bool operator==(const Unique&, const Unique&) = default;
    friend auto operator<=>(const Unique&, const Unique&) = default;
  };
  // Where a global name is defined.
  struct Global {
    NameSpace space;
    String package;
    String module;
    friend bool operator==(const Global&, const Global&) = default;
    friend auto operator<=>(const Global&, const Global&) = default;
  };
  using Flavour = std::variant<Plain, Qualified, Unique, Global>;

  Name(String occName, Flavour flavour) : occ_(std::move(occName)), flavour_(std::move(flavour)) {}

  // The occurrence name: the name as written, without module ("Scientific").
  [[nodiscard]] const String& nameBase() const noexcept { return occ_; }
  [[nodiscard]] const Flavour& flavour() const noexcept { return flavour_; }
  // The definition a global name refers to; nothing for the other flavours.
  [[nodiscard]] std::optional<Global> global() const;
  // The module of a qualified or global name.
  [[nodiscard]] std::optional<String> nameModule() const;
  [[nodiscard]] std::optional<String> namePackage() const;
  [[nodiscard]] std::optional<NameSpace> nameSpace() const;
  // The number of a unique name.
  [[nodiscard]] std::optional<Word64> nameUnique() const;

  friend bool operator==(const Name&, const Name&) = default;
  friend std::strong_ordering operator<=>(const Name& a, const Name& b);

 private:
  String occ_;
  Flavour flavour_;
};

// A plain name, resolved where the code is spliced.
[[nodiscard]] Name mkName(String occName);
// A name qualified by a module.
[[nodiscard]] Name mkNameQ(String module, String occName);
// The unique name with base text occName and number id (the fresh-name service's names).
[[nodiscard]] Name mkNameU(String occName, Word64 id);
// Global names in each namespace: data constructor, variable, type constructor or class.
[[nodiscard]] Name mkNameG_d(String package, String module, String occName);
[[nodiscard]] Name mkNameG_v(String package, String module, String occName);
[[nodiscard]] Name mkNameG_tc(String package, String module, String occName);

// ---- Literals ---------------------------------------------------------------------------------

// A literal: an integer of any size, a character string, or a string of raw bytes.
class Lit {
 public:
  struct Integer_ {
    Integer value;
    friend bool operator==(const Integer_&, const Integer_&) = default;
  };
  struct String_ {
    String value;
    friend bool operator==(const String_&, const String_&) = default;
  };
  struct Bytes_ {
    std::vector<Word8> value;
    friend bool operator==(const Bytes_&, const Bytes_&) = default;
  };
  using Form = std::variant<Integer_, String_, Bytes_>;

  explicit Lit(Form form);
  [[nodiscard]] const Form& form() const noexcept { return form_; }
  // The integer of an integer literal; nothing for the others.
  [[nodiscard]] std::optional<Integer> integer() const;

  friend bool operator==(const Lit&, const Lit&) = default;

 private:
  Form form_;
};

[[nodiscard]] Lit IntegerL(Integer value);
[[nodiscard]] Lit StringL(String value);
[[nodiscard]] Lit StringPrimL(std::vector<Word8> bytes);

// A type-level literal: a natural number, a string or a character.
class TyLit {
 public:
  struct Num {
    Integer value;
    friend bool operator==(const Num&, const Num&) = default;
  };
  struct Str {
    String value;
    friend bool operator==(const Str&, const Str&) = default;
  };
  struct Chr {
    Char value;
    friend bool operator==(const Chr&, const Chr&) = default;
  };
  using Form = std::variant<Num, Str, Chr>;

  explicit TyLit(Form form);
  [[nodiscard]] const Form& form() const noexcept { return form_; }
  friend bool operator==(const TyLit&, const TyLit&) = default;

 private:
  Form form_;
};

[[nodiscard]] TyLit NumTyLit(Integer value);
[[nodiscard]] TyLit StrTyLit(String value);
[[nodiscard]] TyLit CharTyLit(Char value);

// ---- Trees ------------------------------------------------------------------------------------

namespace detail {
struct ExpNode;
struct TypeNode;
struct PatNode;
struct ConNode;
struct DecNode;
struct SyntaxAccess;
}  // namespace detail

// A type (see the file comment for its forms).
class Type {
 public:
  struct Forall;
  struct ForallVis;
  struct Con;
  struct App;
  struct AppKind;
  struct Sig;
  struct Var;
  struct PromotedCon;
  struct Infix;
  struct UInfix;
  struct PromotedInfix;
  struct PromotedUInfix;
  struct Parens;
  struct Tuple;
  struct UnboxedTuple;
  struct UnboxedSum;
  struct Arrow;
  struct MulArrow;
  struct Equality;
  struct List;
  struct PromotedTuple;
  struct PromotedNil;
  struct PromotedCons;
  struct Star;
  struct Constraint;
  struct Literal;
  struct WildCard;
  struct ImplicitParam;
  // Con and App keep the first two places they have always had.
  using Form = std::variant<Con, App, Forall, ForallVis, AppKind, Sig, Var, PromotedCon, Infix,
                            UInfix, PromotedInfix, PromotedUInfix, Parens, Tuple, UnboxedTuple,
                            UnboxedSum, Arrow, MulArrow, Equality, List, PromotedTuple,
                            PromotedNil, PromotedCons, Star, Constraint, Literal, WildCard,
                            ImplicitParam>;
  explicit Type(Form form);
  [[nodiscard]] const Form& form() const noexcept;
  [[nodiscard]] const detail::TypeNode* node() const noexcept { return node_.get(); }
  friend bool operator==(const Type& a, const Type& b);

 private:
  friend struct detail::SyntaxAccess;
  explicit Type(Ref<detail::TypeNode> node) noexcept : node_(std::move(node)) {}
  Ref<detail::TypeNode> node_;
};

using Kind = Type;
using Pred = Type;
using Cxt = std::vector<Type>;

// The flag of a binder in a quantified type: written by the programmer, or inferred.
enum class Specificity { SpecifiedSpec, InferredSpec };

// A type-variable binder with a flag of type Flag (`Unit` for the binders of declarations,
// `Specificity` for those of quantified types): a bare name (`PlainTV`) or a name with its kind
// (`KindedTV`).
template <class Flag>
class TyVarBndr {
 public:
  struct Plain {
    Name name;
    Flag flag;
  };
  struct Kinded {
    Name name;
    Flag flag;
    Kind kind;
  };
  using Form = std::variant<Plain, Kinded>;

  explicit TyVarBndr(Form form) : form_(std::move(form)) {}
  [[nodiscard]] const Form& form() const noexcept { return form_; }
  [[nodiscard]] const Name& name() const noexcept {
    return std::visit([](const auto& b) -> const Name& { return b.name; }, form_);
  }
  [[nodiscard]] const Flag& flag() const noexcept {
    return std::visit([](const auto& b) -> const Flag& { return b.flag; }, form_);
  }
  // The kind of a `KindedTV`; null for a `PlainTV`.
  [[nodiscard]] const Kind* kind() const noexcept {
    const auto* k = std::get_if<Kinded>(&form_);
    return k == nullptr ? nullptr : &k->kind;
  }

  friend bool operator==(const TyVarBndr& a, const TyVarBndr& b) {
    if (a.name() != b.name() || !(a.flag() == b.flag())) return false;
    const Kind* ka = a.kind();
    const Kind* kb = b.kind();
    if (ka == nullptr || kb == nullptr) return ka == kb;
    return *ka == *kb;
  }

 private:
  Form form_;
};

template <class Flag>
[[nodiscard]] TyVarBndr<Flag> PlainTV(Name name, Flag flag) {
  return TyVarBndr<Flag>(typename TyVarBndr<Flag>::Plain{std::move(name), std::move(flag)});
}
template <class Flag>
[[nodiscard]] TyVarBndr<Flag> KindedTV(Name name, Flag flag, Kind kind) {
  return TyVarBndr<Flag>(
      typename TyVarBndr<Flag>::Kinded{std::move(name), std::move(flag), std::move(kind)});
}

struct Type::Forall {
  std::vector<TyVarBndr<Specificity>> binders;
  Cxt cxt;
  Type body;
};
struct Type::ForallVis {
  std::vector<TyVarBndr<Unit>> binders;
  Type body;
};
struct Type::Con {
  Name name;
};
struct Type::App {
  Type fun;
  Type arg;
};
struct Type::AppKind {
  Type type;
  Kind kind;
};
struct Type::Sig {
  Type type;
  Kind kind;
};
struct Type::Var {
  Name name;
};
struct Type::PromotedCon {
  Name name;
};
struct Type::Infix {
  Type left;
  Name op;
  Type right;
};
struct Type::UInfix {
  Type left;
  Name op;
  Type right;
};
struct Type::PromotedInfix {
  Type left;
  Name op;
  Type right;
};
struct Type::PromotedUInfix {
  Type left;
  Name op;
  Type right;
};
struct Type::Parens {
  Type type;
};
struct Type::Tuple {
  Int arity;
};
struct Type::UnboxedTuple {
  Int arity;
};
struct Type::UnboxedSum {
  Int arity;
};
struct Type::Arrow {};
struct Type::MulArrow {};
struct Type::Equality {};
struct Type::List {};
struct Type::PromotedTuple {
  Int arity;
};
struct Type::PromotedNil {};
struct Type::PromotedCons {};
struct Type::Star {};
struct Type::Constraint {};
struct Type::Literal {
  TyLit lit;
};
struct Type::WildCard {};
struct Type::ImplicitParam {
  String name;
  Type type;
};

// An expression: a variable, a data constructor, a literal, an application of one expression to
// another, an expression annotated with its type, or a list of expressions.
class Exp {
 public:
  struct Var;
  struct Con;
  struct Literal;
  struct App;
  struct Sig;
  struct List;
  using Form = std::variant<Var, Con, Literal, App, Sig, List>;
  explicit Exp(Form form);
  [[nodiscard]] const Form& form() const noexcept;
  [[nodiscard]] const detail::ExpNode* node() const noexcept { return node_.get(); }
  friend bool operator==(const Exp& a, const Exp& b);

 private:
  Ref<detail::ExpNode> node_;
};

// A pattern: a literal, a variable, a data constructor with its argument patterns, or the
// wildcard.
class Pat {
 public:
  struct Literal;
  struct Var;
  struct Con;
  struct Wild;
  using Form = std::variant<Literal, Var, Con, Wild>;
  explicit Pat(Form form);
  [[nodiscard]] const Form& form() const noexcept;
  [[nodiscard]] const detail::PatNode* node() const noexcept { return node_.get(); }
  friend bool operator==(const Pat& a, const Pat& b);

 private:
  Ref<detail::PatNode> node_;
};

struct Exp::Var {
  Name name;
};
struct Exp::Con {
  Name name;
};
struct Exp::Literal {
  Lit lit;
};
struct Exp::App {
  Exp fun;
  Exp arg;
};
struct Exp::Sig {
  Exp exp;
  Type type;
};
struct Exp::List {
  std::vector<Exp> items;
};

struct Pat::Literal {
  Lit lit;
};
struct Pat::Var {
  Name name;
};
struct Pat::Con {
  Name name;
  std::vector<Pat> args;
};
struct Pat::Wild {};

// ---- Data constructors ------------------------------------------------------------------------

// The unpacking and strictness annotations written on a field.
enum class SourceUnpackedness { NoSourceUnpackedness, SourceNoUnpack, SourceUnpack };
enum class SourceStrictness { NoSourceStrictness, SourceLazy, SourceStrict };
struct Bang {
  SourceUnpackedness unpackedness;
  SourceStrictness strictness;
  friend bool operator==(const Bang&, const Bang&) = default;
};
// A positional field and a record field.
struct BangType {
  Bang bang;
  Type type;
  friend bool operator==(const BangType&, const BangType&) = default;
};
struct VarBangType {
  Name name;
  Bang bang;
  Type type;
  friend bool operator==(const VarBangType&, const VarBangType&) = default;
};

// A data constructor as a declaration writes it: prefix (`NormalC`), record (`RecC`), infix
// (`InfixC`), quantified (`ForallC`: binders and a context around another constructor), signature
// (`GadtC`: names, fields and the result type) or record signature (`RecGadtC`).
class Con {
 public:
  struct Normal {
    Name name;
    std::vector<BangType> fields;
  };
  struct Rec {
    Name name;
    std::vector<VarBangType> fields;
  };
  struct Infix {
    BangType left;
    Name name;
    BangType right;
  };
  struct Forall;
  struct Gadt {
    std::vector<Name> names;
    std::vector<BangType> fields;
    Type result;
  };
  struct RecGadt {
    std::vector<Name> names;
    std::vector<VarBangType> fields;
    Type result;
  };
  using Form = std::variant<Normal, Rec, Infix, Forall, Gadt, RecGadt>;
  explicit Con(Form form);
  [[nodiscard]] const Form& form() const noexcept;
  [[nodiscard]] const detail::ConNode* node() const noexcept { return node_.get(); }
  friend bool operator==(const Con& a, const Con& b);

 private:
  Ref<detail::ConNode> node_;
};
struct Con::Forall {
  std::vector<TyVarBndr<Specificity>> binders;
  Cxt cxt;
  Con con;
};

// ---- Declarations -----------------------------------------------------------------------------

// How a deriving clause derives: the stock way, any class, through the newtype, or via a type.
class DerivStrategy {
 public:
  struct Stock {};
  struct Anyclass {};
  struct Newtype {};
  struct Via {
    Type type;
  };
  using Form = std::variant<Stock, Anyclass, Newtype, Via>;
  explicit DerivStrategy(Form form);
  [[nodiscard]] const Form& form() const noexcept { return form_; }
  friend bool operator==(const DerivStrategy& a, const DerivStrategy& b);

 private:
  Form form_;
};
[[nodiscard]] DerivStrategy StockStrategy();
[[nodiscard]] DerivStrategy AnyclassStrategy();
[[nodiscard]] DerivStrategy NewtypeStrategy();
[[nodiscard]] DerivStrategy ViaStrategy(Type type);

// One deriving clause: an optional strategy and the classes derived.
struct DerivClause {
  std::optional<DerivStrategy> strategy;
  Cxt classes;
  friend bool operator==(const DerivClause&, const DerivClause&) = default;
};

// A functional dependency of a class: the variables on the left determine those on the right.
struct FunDep {
  std::vector<Name> from;
  std::vector<Name> to;
  friend bool operator==(const FunDep&, const FunDep&) = default;
};

// One equation of a type family: optional explicit binders, the left-hand side (the family
// applied to its arguments) and the right-hand side.
struct TySynEqn {
  std::optional<std::vector<TyVarBndr<Unit>>> binders;
  Type lhs;
  Type rhs;
  friend bool operator==(const TySynEqn&, const TySynEqn&) = default;
};

// The result signature of a type family: none, a kind, or a named binder.
class FamilyResultSig {
 public:
  struct None {};
  struct KindSig {
    Kind kind;
  };
  struct TyVarSig {
    TyVarBndr<Unit> binder;
  };
  using Form = std::variant<None, KindSig, TyVarSig>;
  explicit FamilyResultSig(Form form);
  [[nodiscard]] const Form& form() const noexcept { return form_; }
  friend bool operator==(const FamilyResultSig& a, const FamilyResultSig& b);

 private:
  Form form_;
};
[[nodiscard]] FamilyResultSig NoSig();
[[nodiscard]] FamilyResultSig KindSig(Kind kind);
[[nodiscard]] FamilyResultSig TyVarSig(TyVarBndr<Unit> binder);

// The injectivity annotation of a type family: the result variable determines the listed ones.
struct InjectivityAnn {
  Name result;
  std::vector<Name> determined;
  friend bool operator==(const InjectivityAnn&, const InjectivityAnn&) = default;
};

// The head of a type family declaration.
struct TypeFamilyHead {
  Name name;
  std::vector<TyVarBndr<Unit>> binders;
  FamilyResultSig result;
  std::optional<InjectivityAnn> injectivity;
  friend bool operator==(const TypeFamilyHead&, const TypeFamilyHead&) = default;
};

// A pragma: the line pragma (a line number and a file name) is the one form.
class Pragma {
 public:
  struct Line {
    Int line;
    String file;
    friend bool operator==(const Line&, const Line&) = default;
  };
  using Form = std::variant<Line>;
  explicit Pragma(Form form);
  [[nodiscard]] const Form& form() const noexcept { return form_; }
  friend bool operator==(const Pragma&, const Pragma&) = default;

 private:
  Form form_;
};
[[nodiscard]] Pragma LineP(Int line, String file);

class Dec;

// The body of a function clause or binding: an expression (`NormalB`), the one form.
class Body {
 public:
  struct Normal {
    Exp exp;
  };
  using Form = std::variant<Normal>;
  explicit Body(Form form);
  [[nodiscard]] const Form& form() const noexcept { return form_; }
  friend bool operator==(const Body& a, const Body& b);

 private:
  Form form_;
};
[[nodiscard]] Body NormalB(Exp exp);

// One clause of a function: its argument patterns, its body and its local declarations.
struct Clause {
  std::vector<Pat> pats;
  Body body;
  std::vector<Dec> decs;
  friend bool operator==(const Clause& a, const Clause& b);
};

// A declaration: a type signature of a name (`SigD`), a binding of a pattern (`ValD`), a data,
// newtype or type-level data declaration (`DataD`, `NewtypeD`, `TypeDataD`), a type synonym
// (`TySynD`), a class (`ClassD`), a data or newtype instance of a data family (`DataInstD`,
// `NewtypeInstD`), a type family instance (`TySynInstD`), a data family (`DataFamilyD`), an open
// or closed type family (`OpenTypeFamilyD`, `ClosedTypeFamilyD`), a pragma (`PragmaD`), or a
// function defined by clauses (`FunD`).
class Dec {
 public:
  struct Sig {
    Name name;
    Type type;
  };
  struct Val {
    Pat pat;
    Exp body;
  };
  struct Data {
    Cxt cxt;
    Name name;
    std::vector<TyVarBndr<Unit>> binders;
    std::optional<Kind> kind;
    std::vector<Con> cons;
    std::vector<DerivClause> derivs;
  };
  struct Newtype {
    Cxt cxt;
    Name name;
    std::vector<TyVarBndr<Unit>> binders;
    std::optional<Kind> kind;
    Con con;
    std::vector<DerivClause> derivs;
  };
  struct TypeData {
    Name name;
    std::vector<TyVarBndr<Unit>> binders;
    std::optional<Kind> kind;
    std::vector<Con> cons;
  };
  struct TySyn {
    Name name;
    std::vector<TyVarBndr<Unit>> binders;
    Type rhs;
  };
  struct Class;
  struct DataInst {
    Cxt cxt;
    std::optional<std::vector<TyVarBndr<Unit>>> binders;
    Type head;
    std::optional<Kind> kind;
    std::vector<Con> cons;
    std::vector<DerivClause> derivs;
  };
  struct NewtypeInst {
    Cxt cxt;
    std::optional<std::vector<TyVarBndr<Unit>>> binders;
    Type head;
    std::optional<Kind> kind;
    Con con;
    std::vector<DerivClause> derivs;
  };
  struct TySynInst {
    TySynEqn eqn;
  };
  struct DataFamily {
    Name name;
    std::vector<TyVarBndr<Unit>> binders;
    std::optional<Kind> kind;
  };
  struct OpenTypeFamily {
    TypeFamilyHead head;
  };
  struct ClosedTypeFamily {
    TypeFamilyHead head;
    std::vector<TySynEqn> eqns;
  };
  struct PragmaDec {
    Pragma pragma;
  };
  struct Fun {
    Name name;
    std::vector<Clause> clauses;
  };
  // Sig and Val keep the first two places they have always had.
  using Form = std::variant<Sig, Val, Data, Newtype, TypeData, TySyn, Class, DataInst,
                            NewtypeInst, TySynInst, DataFamily, OpenTypeFamily, ClosedTypeFamily,
                            PragmaDec, Fun>;
  explicit Dec(Form form);
  [[nodiscard]] const Form& form() const noexcept;
  [[nodiscard]] const detail::DecNode* node() const noexcept { return node_.get(); }
  friend bool operator==(const Dec& a, const Dec& b);

 private:
  Ref<detail::DecNode> node_;
};
struct Dec::Class {
  Cxt cxt;
  Name name;
  std::vector<TyVarBndr<Unit>> binders;
  std::vector<FunDep> funDeps;
  std::vector<Dec> decs;
};

// ---- What reflection reports about a name ------------------------------------------------------

// The information about a name: a class with its instances, a class operation with its type and
// class, a type constructor with its declaration, a family with its instances, a primitive type
// constructor with its arity and whether it is unlifted, a data constructor with its type and
// parent type, a pattern synonym with its type, a variable with its type and declaration, or a
// type variable with its kind.
class Info {
 public:
  struct Class {
    Dec dec;
    std::vector<Dec> instances;
  };
  struct ClassOp {
    Name name;
    Type type;
    Name parent;
  };
  struct TyCon {
    Dec dec;
  };
  struct Family {
    Dec dec;
    std::vector<Dec> instances;
  };
  struct PrimTyCon {
    Name name;
    Int arity;
    bool unlifted;
  };
  struct DataCon {
    Name name;
    Type type;
    Name parent;
  };
  struct PatSyn {
    Name name;
    Type type;
  };
  struct Var {
    Name name;
    Type type;
    std::optional<Dec> dec;
  };
  struct TyVar {
    Name name;
    Kind kind;
  };
  using Form = std::variant<Class, ClassOp, TyCon, Family, PrimTyCon, DataCon, PatSyn, Var, TyVar>;
  explicit Info(Form form);
  [[nodiscard]] const Form& form() const noexcept { return form_; }
  friend bool operator==(const Info& a, const Info& b);

 private:
  Form form_;
};

// ---- Operator fixities ------------------------------------------------------------------------

// The direction of an operator: left-associative, right-associative or non-associative.
enum class FixityDirection { InfixL, InfixR, InfixN };
// An operator's declared fixity: a level and a direction. (Named apart from data.hpp's
// `Fixity`, the prefix-or-infix flag of a reflected constructor.)
struct OperatorFixity {
  Int level;
  FixityDirection direction;
  friend bool operator==(const OperatorFixity&, const OperatorFixity&) = default;
};
// The highest level, and the fixity of an operator declared without one: infixl 9.
inline constexpr Int maxPrecedence = 9;
inline constexpr OperatorFixity defaultFixity{9, FixityDirection::InfixL};

// ---- Constructors of the trees ----------------------------------------------------------------

[[nodiscard]] Type ForallT(std::vector<TyVarBndr<Specificity>> binders, Cxt cxt, Type body);
[[nodiscard]] Type ForallVisT(std::vector<TyVarBndr<Unit>> binders, Type body);
[[nodiscard]] Type ConT(Name name);
[[nodiscard]] Type AppT(Type fun, Type arg);
[[nodiscard]] Type AppKindT(Type type, Kind kind);
[[nodiscard]] Type SigT(Type type, Kind kind);
[[nodiscard]] Type VarT(Name name);
[[nodiscard]] Type PromotedT(Name name);
[[nodiscard]] Type InfixT(Type left, Name op, Type right);
[[nodiscard]] Type UInfixT(Type left, Name op, Type right);
[[nodiscard]] Type PromotedInfixT(Type left, Name op, Type right);
[[nodiscard]] Type PromotedUInfixT(Type left, Name op, Type right);
[[nodiscard]] Type ParensT(Type type);
[[nodiscard]] Type TupleT(Int arity);
[[nodiscard]] Type UnboxedTupleT(Int arity);
[[nodiscard]] Type UnboxedSumT(Int arity);
// The nullary forms are shared constants: making one allocates nothing.
[[nodiscard]] Type ArrowT();
[[nodiscard]] Type MulArrowT();
[[nodiscard]] Type EqualityT();
[[nodiscard]] Type ListT();
[[nodiscard]] Type PromotedTupleT(Int arity);
[[nodiscard]] Type PromotedNilT();
[[nodiscard]] Type PromotedConsT();
[[nodiscard]] Type StarT();
[[nodiscard]] Type ConstraintT();
[[nodiscard]] Type LitT(TyLit lit);
[[nodiscard]] Type WildCardT();
[[nodiscard]] Type ImplicitParamT(String name, Type type);

[[nodiscard]] Exp VarE(Name name);
[[nodiscard]] Exp ConE(Name name);
[[nodiscard]] Exp LitE(Lit lit);
[[nodiscard]] Exp AppE(Exp fun, Exp arg);
[[nodiscard]] Exp SigE(Exp exp, Type type);
[[nodiscard]] Exp ListE(std::vector<Exp> items);
[[nodiscard]] Pat LitP(Lit lit);
[[nodiscard]] Pat VarP(Name name);
[[nodiscard]] Pat ConP(Name name, std::vector<Pat> args);
[[nodiscard]] Pat WildP();

[[nodiscard]] Con NormalC(Name name, std::vector<BangType> fields);
[[nodiscard]] Con RecC(Name name, std::vector<VarBangType> fields);
[[nodiscard]] Con InfixC(BangType left, Name name, BangType right);
[[nodiscard]] Con ForallC(std::vector<TyVarBndr<Specificity>> binders, Cxt cxt, Con con);
[[nodiscard]] Con GadtC(std::vector<Name> names, std::vector<BangType> fields, Type result);
[[nodiscard]] Con RecGadtC(std::vector<Name> names, std::vector<VarBangType> fields, Type result);

[[nodiscard]] Dec SigD(Name name, Type type);
[[nodiscard]] Dec ValD(Pat pat, Exp body);
[[nodiscard]] Dec DataD(Cxt cxt, Name name, std::vector<TyVarBndr<Unit>> binders,
                        std::optional<Kind> kind, std::vector<Con> cons,
                        std::vector<DerivClause> derivs);
[[nodiscard]] Dec NewtypeD(Cxt cxt, Name name, std::vector<TyVarBndr<Unit>> binders,
                           std::optional<Kind> kind, Con con, std::vector<DerivClause> derivs);
[[nodiscard]] Dec TypeDataD(Name name, std::vector<TyVarBndr<Unit>> binders,
                            std::optional<Kind> kind, std::vector<Con> cons);
[[nodiscard]] Dec TySynD(Name name, std::vector<TyVarBndr<Unit>> binders, Type rhs);
[[nodiscard]] Dec ClassD(Cxt cxt, Name name, std::vector<TyVarBndr<Unit>> binders,
                         std::vector<FunDep> funDeps, std::vector<Dec> decs);
[[nodiscard]] Dec DataInstD(Cxt cxt, std::optional<std::vector<TyVarBndr<Unit>>> binders,
                            Type head, std::optional<Kind> kind, std::vector<Con> cons,
                            std::vector<DerivClause> derivs);
[[nodiscard]] Dec NewtypeInstD(Cxt cxt, std::optional<std::vector<TyVarBndr<Unit>>> binders,
                               Type head, std::optional<Kind> kind, Con con,
                               std::vector<DerivClause> derivs);
[[nodiscard]] Dec TySynInstD(TySynEqn eqn);
[[nodiscard]] Dec DataFamilyD(Name name, std::vector<TyVarBndr<Unit>> binders,
                              std::optional<Kind> kind);
[[nodiscard]] Dec OpenTypeFamilyD(TypeFamilyHead head);
[[nodiscard]] Dec ClosedTypeFamilyD(TypeFamilyHead head, std::vector<TySynEqn> eqns);
[[nodiscard]] Dec PragmaD(Pragma pragma);
[[nodiscard]] Dec FunD(Name name, std::vector<Clause> clauses);

[[nodiscard]] Info ClassI(Dec dec, std::vector<Dec> instances);
[[nodiscard]] Info ClassOpI(Name name, Type type, Name parent);
[[nodiscard]] Info TyConI(Dec dec);
[[nodiscard]] Info FamilyI(Dec dec, std::vector<Dec> instances);
[[nodiscard]] Info PrimTyConI(Name name, Int arity, bool unlifted);
[[nodiscard]] Info DataConI(Name name, Type type, Name parent);
[[nodiscard]] Info PatSynI(Name name, Type type);
[[nodiscard]] Info VarI(Name name, Type type, std::optional<Dec> dec);
[[nodiscard]] Info TyVarI(Name name, Kind kind);

// ---- Display ----------------------------------------------------------------------------------

// Constructor forms, arguments parenthesised at precedence 11: "ConE Data.Scientific.Scientific",
// "LitE (IntegerL (-2))", "ListE [LitE (IntegerL 1),LitE (IntegerL 2)]", "StringPrimL [97,98]",
// "KindedTV k () StarT", "SigT (VarT a) (AppT (AppT ArrowT StarT) StarT)",
// "NormalC Just [(Bang NoSourceUnpackedness NoSourceStrictness,VarT a)]". A nullary form is never
// parenthesised.
template <>
struct Show<NameSpace> {
  static void showsPrec(int d, NameSpace s, String& out);
};
template <>
struct Show<Name> {
  static void showsPrec(int d, const Name& n, String& out);
};
template <>
struct Show<Lit> {
  static void showsPrec(int d, const Lit& l, String& out);
};
template <>
struct Show<TyLit> {
  static void showsPrec(int d, const TyLit& l, String& out);
};
template <>
struct Show<Specificity> {
  static void showsPrec(int d, Specificity s, String& out);
};
template <>
struct Show<SourceUnpackedness> {
  static void showsPrec(int d, SourceUnpackedness s, String& out);
};
template <>
struct Show<SourceStrictness> {
  static void showsPrec(int d, SourceStrictness s, String& out);
};
template <>
struct Show<Bang> {
  static void showsPrec(int d, const Bang& b, String& out);
};
template <>
struct Show<FixityDirection> {
  static void showsPrec(int d, FixityDirection f, String& out);
};
// "Fixity 9 InfixL".
template <>
struct Show<OperatorFixity> {
  static void showsPrec(int d, const OperatorFixity& f, String& out);
};
template <>
struct Show<Type> {
  static void showsPrec(int d, const Type& t, String& out);
};
template <>
struct Show<Exp> {
  static void showsPrec(int d, const Exp& e, String& out);
};
template <>
struct Show<Pat> {
  static void showsPrec(int d, const Pat& p, String& out);
};
template <>
struct Show<Con> {
  static void showsPrec(int d, const Con& c, String& out);
};
template <>
struct Show<Dec> {
  static void showsPrec(int d, const Dec& x, String& out);
};
template <>
struct Show<Info> {
  static void showsPrec(int d, const Info& x, String& out);
};
template <class Flag>
  requires IsShow<Flag>
struct Show<TyVarBndr<Flag>> {
  static void showsPrec(int d, const TyVarBndr<Flag>& b, String& out) {
    showParen(d > 10, out, [&] {
      if (const Kind* k = b.kind()) {
        out += U"KindedTV ";
        Show<Name>::showsPrec(11, b.name(), out);
        out += U' ';
        Show<Flag>::showsPrec(11, b.flag(), out);
        out += U' ';
        Show<Type>::showsPrec(11, *k, out);
      } else {
        out += U"PlainTV ";
        Show<Name>::showsPrec(11, b.name(), out);
        out += U' ';
        Show<Flag>::showsPrec(11, b.flag(), out);
      }
    });
  }
};

// ---------------------------------------------------------------------------------------------
// Implementation. The nodes' and forms' constructors and destructors are in syntax.cpp, so that
// includers do not instantiate the forms' variants.

namespace detail {
struct TypeNode : Counted {
  explicit TypeNode(Type::Form f);
  ~TypeNode() override;
  Type::Form form;
};
struct ExpNode : Counted {
  explicit ExpNode(Exp::Form f);
  ~ExpNode() override;
  Exp::Form form;
};
struct PatNode : Counted {
  explicit PatNode(Pat::Form f);
  ~PatNode() override;
  Pat::Form form;
};
struct ConNode : Counted {
  explicit ConNode(Con::Form f);
  ~ConNode() override;
  Con::Form form;
};
struct DecNode : Counted {
  explicit DecNode(Dec::Form f);
  ~DecNode() override;
  Dec::Form form;
};
}  // namespace detail

inline const Type::Form& Type::form() const noexcept { return node_->form; }
inline const Exp::Form& Exp::form() const noexcept { return node_->form; }
inline const Pat::Form& Pat::form() const noexcept { return node_->form; }
inline const Con::Form& Con::form() const noexcept { return node_->form; }
inline const Dec::Form& Dec::form() const noexcept { return node_->form; }

}  // namespace foundry::platform
