#include <platform/reflect/syntax.hpp>

#include <string_view>
#include <tuple>
#include <type_traits>
#include <utility>
#include <variant>
#include <vector>

namespace foundry::platform {

namespace detail {
// Makes trees from nodes: the shared constants of the nullary forms.
struct SyntaxAccess {
  // Wraps a nullary form in a handle, where Type(Form) would allocate another node at each call.
  // shared() calls it once for each form.
  static Type constant(Type::Form form) {
    // A process-wide node, never destroyed: its handles never count.
    const auto* node = Ref<TypeNode>(makeCounted<TypeNode>(std::move(form))).leak();
    return Type(Ref<TypeNode>::unowned(node));
  }
};
}  // namespace detail

// ---- Names and literals -----------------------------------------------------------------------

std::optional<Name::Global> Name::global() const {
  if (const auto* g = std::get_if<Global>(&flavour_)) return *g;
  return std::nullopt;
}
std::optional<String> Name::nameModule() const {
  // A Global name and a Qualified one both carry a module; Plain and Unique names have none, so
  // Show<Name> writes no prefix for them.
  if (const auto* g = std::get_if<Global>(&flavour_)) return g->module;
  if (const auto* q = std::get_if<Qualified>(&flavour_)) return q->module;
  return std::nullopt;
}
std::optional<String> Name::namePackage() const {
  if (const auto* g = std::get_if<Global>(&flavour_)) return g->package;
  return std::nullopt;
}
std::optional<NameSpace> Name::nameSpace() const {
  if (const auto* g = std::get_if<Global>(&flavour_)) return g->space;
  return std::nullopt;
}
std::optional<Word64> Name::nameUnique() const {
  if (const auto* u = std::get_if<Unique>(&flavour_)) return u->id;
  return std::nullopt;
}

// The base name decides first, so "a" sorts before "b" whatever their flavours. On a tie the
// variants are compared, first by the position of the alternative and then by its contents:
// reordering the flavour alternatives would change the order of names.
std::strong_ordering operator<=>(const Name& a, const Name& b) {
  if (auto c = a.occ_ <=> b.occ_; c != 0) return c;
  return a.flavour_ <=> b.flavour_;
}

// The string is passed on whole: in "M.x" the dot is not split into module and base name.
Name mkName(String occName) { return Name(std::move(occName), Name::Plain{}); }
Name mkNameQ(String module, String occName) {
  return Name(std::move(occName), Name::Qualified{std::move(module)});
}
// The id is taken as given; keeping it distinct is up to the caller, as ReflectionTable::newName
// does with its counter.
Name mkNameU(String occName, Word64 id) { return Name(std::move(occName), Name::Unique{id}); }
// The three mkNameG functions differ only in the name space they record. Package comes first and
// the base name last, all as strings, so swapped arguments would still compile.
Name mkNameG_d(String package, String module, String occName) {
  return Name(std::move(occName),
              Name::Global{NameSpace::DataName, std::move(package), std::move(module)});
}
Name mkNameG_v(String package, String module, String occName) {
  return Name(std::move(occName),
              Name::Global{NameSpace::VarName, std::move(package), std::move(module)});
}
Name mkNameG_tc(String package, String module, String occName) {
  return Name(std::move(occName),
              Name::Global{NameSpace::TcClsName, std::move(package), std::move(module)});
}

std::optional<Integer> Lit::integer() const {
  if (const auto* i = std::get_if<Integer_>(&form_)) return i->value;
  return std::nullopt;
}

Lit IntegerL(Integer value) { return Lit(Lit::Integer_{std::move(value)}); }
Lit StringL(String value) { return Lit(Lit::String_{std::move(value)}); }
Lit StringPrimL(std::vector<Word8> bytes) { return Lit(Lit::Bytes_{std::move(bytes)}); }
TyLit NumTyLit(Integer value) { return TyLit(TyLit::Num{std::move(value)}); }
TyLit StrTyLit(String value) { return TyLit(TyLit::Str{std::move(value)}); }
TyLit CharTyLit(Char value) { return TyLit(TyLit::Chr{value}); }

// ---- Trees ------------------------------------------------------------------------------------

namespace detail {
TypeNode::TypeNode(Type::Form f) : form(std::move(f)) {}
TypeNode::~TypeNode() = default;
ExpNode::ExpNode(Exp::Form f) : form(std::move(f)) {}
ExpNode::~ExpNode() = default;
PatNode::PatNode(Pat::Form f) : form(std::move(f)) {}
PatNode::~PatNode() = default;
ConNode::ConNode(Con::Form f) : form(std::move(f)) {}
ConNode::~ConNode() = default;
DecNode::DecNode(Dec::Form f) : form(std::move(f)) {}
DecNode::~DecNode() = default;
}  // namespace detail

// These types hold their form by value, so copying one copies the form; only the five tree types
// below go through a counted node.
Info::Info(Form form) : form_(std::move(form)) {}
Lit::Lit(Form form) : form_(std::move(form)) {}
TyLit::TyLit(Form form) : form_(std::move(form)) {}
DerivStrategy::DerivStrategy(Form form) : form_(std::move(form)) {}
FamilyResultSig::FamilyResultSig(Form form) : form_(std::move(form)) {}
Pragma::Pragma(Form form) : form_(std::move(form)) {}
Body::Body(Form form) : form_(std::move(form)) {}

// Each call makes a new counted node, so two trees built alike are equal without sharing a node,
// and equality has to look inside them.
Type::Type(Form form) : node_(makeCounted<detail::TypeNode>(std::move(form))) {}
Exp::Exp(Form form) : node_(makeCounted<detail::ExpNode>(std::move(form))) {}
Pat::Pat(Form form) : node_(makeCounted<detail::PatNode>(std::move(form))) {}
Con::Con(Form form) : node_(makeCounted<detail::ConNode>(std::move(form))) {}
Dec::Dec(Form form) : node_(makeCounted<detail::DecNode>(std::move(form))) {}

namespace {
template <class F>
Type shared() {
  // One static for each F, initialised once even when several threads ask first. Every caller gets
  // a handle to the same node, so comparing two ListT() values ends at the pointer test in
  // Comparison::step.
  static const Type t = detail::SyntaxAccess::constant(F{});
  return t;
}
}  // namespace

// The builders take their parts by value and move them in, so a caller can hand over a temporary
// or a moved value without a deep copy.
Type ForallT(std::vector<TyVarBndr<Specificity>> binders, Cxt cxt, Type body) {
  return Type(Type::Forall{std::move(binders), std::move(cxt), std::move(body)});
}
Type ForallVisT(std::vector<TyVarBndr<Unit>> binders, Type body) {
  return Type(Type::ForallVis{std::move(binders), std::move(body)});
}
Type ConT(Name name) { return Type(Type::Con{std::move(name)}); }
Type AppT(Type fun, Type arg) { return Type(Type::App{std::move(fun), std::move(arg)}); }
Type AppKindT(Type type, Kind kind) { return Type(Type::AppKind{std::move(type), std::move(kind)}); }
Type SigT(Type type, Kind kind) { return Type(Type::Sig{std::move(type), std::move(kind)}); }
Type VarT(Name name) { return Type(Type::Var{std::move(name)}); }
Type PromotedT(Name name) { return Type(Type::PromotedCon{std::move(name)}); }
// InfixT, UInfixT and the promoted pair are separate forms with the same fields, so trees built by
// different ones of them are not equal, even on the same operands.
Type InfixT(Type left, Name op, Type right) {
  return Type(Type::Infix{std::move(left), std::move(op), std::move(right)});
}
Type UInfixT(Type left, Name op, Type right) {
  return Type(Type::UInfix{std::move(left), std::move(op), std::move(right)});
}
Type PromotedInfixT(Type left, Name op, Type right) {
  return Type(Type::PromotedInfix{std::move(left), std::move(op), std::move(right)});
}
Type PromotedUInfixT(Type left, Name op, Type right) {
  return Type(Type::PromotedUInfix{std::move(left), std::move(op), std::move(right)});
}
// Parentheses are a node of their own: ParensT(t) is not equal to t and is displayed as ParensT
// with t as its field.
Type ParensT(Type type) { return Type(Type::Parens{std::move(type)}); }
// Forms with an arity differ by that number, so they make a node at each call instead of using
// shared().
Type TupleT(Int arity) { return Type(Type::Tuple{arity}); }
Type UnboxedTupleT(Int arity) { return Type(Type::UnboxedTuple{arity}); }
Type UnboxedSumT(Int arity) { return Type(Type::UnboxedSum{arity}); }
Type ArrowT() { return shared<Type::Arrow>(); }
Type MulArrowT() { return shared<Type::MulArrow>(); }
Type EqualityT() { return shared<Type::Equality>(); }
Type ListT() { return shared<Type::List>(); }
Type PromotedTupleT(Int arity) { return Type(Type::PromotedTuple{arity}); }
Type PromotedNilT() { return shared<Type::PromotedNil>(); }
Type PromotedConsT() { return shared<Type::PromotedCons>(); }
Type StarT() { return shared<Type::Star>(); }
Type ConstraintT() { return shared<Type::Constraint>(); }
Type LitT(TyLit lit) { return Type(Type::Literal{std::move(lit)}); }
Type WildCardT() { return shared<Type::WildCard>(); }
Type ImplicitParamT(String name, Type type) {
  return Type(Type::ImplicitParam{std::move(name), std::move(type)});
}

Exp VarE(Name name) { return Exp(Exp::Var{std::move(name)}); }
Exp ConE(Name name) { return Exp(Exp::Con{std::move(name)}); }
Exp LitE(Lit lit) { return Exp(Exp::Literal{std::move(lit)}); }
Exp AppE(Exp fun, Exp arg) { return Exp(Exp::App{std::move(fun), std::move(arg)}); }
Exp SigE(Exp exp, Type type) { return Exp(Exp::Sig{std::move(exp), std::move(type)}); }
Exp ListE(std::vector<Exp> items) { return Exp(Exp::List{std::move(items)}); }
Pat LitP(Lit lit) { return Pat(Pat::Literal{std::move(lit)}); }
Pat VarP(Name name) { return Pat(Pat::Var{std::move(name)}); }
Pat ConP(Name name, std::vector<Pat> args) {
  return Pat(Pat::Con{std::move(name), std::move(args)});
}
// Has no fields, yet makes a node at each call; two of them are equal because their alternatives
// match and there is nothing else to compare.
Pat WildP() { return Pat(Pat::Wild{}); }

Con NormalC(Name name, std::vector<BangType> fields) {
  return Con(Con::Normal{std::move(name), std::move(fields)});
}
Con RecC(Name name, std::vector<VarBangType> fields) {
  return Con(Con::Rec{std::move(name), std::move(fields)});
}
Con InfixC(BangType left, Name name, BangType right) {
  return Con(Con::Infix{std::move(left), std::move(name), std::move(right)});
}
Con ForallC(std::vector<TyVarBndr<Specificity>> binders, Cxt cxt, Con con) {
  return Con(Con::Forall{std::move(binders), std::move(cxt), std::move(con)});
}
// Takes a list of names: one node can declare several constructors that share the same fields and
// result.
Con GadtC(std::vector<Name> names, std::vector<BangType> fields, Type result) {
  return Con(Con::Gadt{std::move(names), std::move(fields), std::move(result)});
}
Con RecGadtC(std::vector<Name> names, std::vector<VarBangType> fields, Type result) {
  return Con(Con::RecGadt{std::move(names), std::move(fields), std::move(result)});
}

DerivStrategy StockStrategy() { return DerivStrategy(DerivStrategy::Stock{}); }
DerivStrategy AnyclassStrategy() { return DerivStrategy(DerivStrategy::Anyclass{}); }
DerivStrategy NewtypeStrategy() { return DerivStrategy(DerivStrategy::Newtype{}); }
DerivStrategy ViaStrategy(Type type) { return DerivStrategy(DerivStrategy::Via{std::move(type)}); }
FamilyResultSig NoSig() { return FamilyResultSig(FamilyResultSig::None{}); }
FamilyResultSig KindSig(Kind kind) { return FamilyResultSig(FamilyResultSig::KindSig{std::move(kind)}); }
FamilyResultSig TyVarSig(TyVarBndr<Unit> binder) {
  return FamilyResultSig(FamilyResultSig::TyVarSig{std::move(binder)});
}
Pragma LineP(Int line, String file) { return Pragma(Pragma::Line{line, std::move(file)}); }

Dec SigD(Name name, Type type) { return Dec(Dec::Sig{std::move(name), std::move(type)}); }
Dec ValD(Pat pat, Exp body) { return Dec(Dec::Val{std::move(pat), std::move(body)}); }
Dec DataD(Cxt cxt, Name name, std::vector<TyVarBndr<Unit>> binders, std::optional<Kind> kind,
          std::vector<Con> cons, std::vector<DerivClause> derivs) {
  return Dec(Dec::Data{std::move(cxt), std::move(name), std::move(binders), std::move(kind),
                       std::move(cons), std::move(derivs)});
}
Dec NewtypeD(Cxt cxt, Name name, std::vector<TyVarBndr<Unit>> binders, std::optional<Kind> kind,
             Con con, std::vector<DerivClause> derivs) {
  return Dec(Dec::Newtype{std::move(cxt), std::move(name), std::move(binders), std::move(kind),
                          std::move(con), std::move(derivs)});
}
Dec TypeDataD(Name name, std::vector<TyVarBndr<Unit>> binders, std::optional<Kind> kind,
              std::vector<Con> cons) {
  return Dec(Dec::TypeData{std::move(name), std::move(binders), std::move(kind), std::move(cons)});
}
Dec TySynD(Name name, std::vector<TyVarBndr<Unit>> binders, Type rhs) {
  return Dec(Dec::TySyn{std::move(name), std::move(binders), std::move(rhs)});
}
Dec ClassD(Cxt cxt, Name name, std::vector<TyVarBndr<Unit>> binders, std::vector<FunDep> funDeps,
           std::vector<Dec> decs) {
  return Dec(Dec::Class{std::move(cxt), std::move(name), std::move(binders), std::move(funDeps),
                        std::move(decs)});
}
// An absent binder list and an empty one are different values: the first is displayed as Nothing
// and the second as Just [], and they are not equal.
Dec DataInstD(Cxt cxt, std::optional<std::vector<TyVarBndr<Unit>>> binders, Type head,
              std::optional<Kind> kind, std::vector<Con> cons, std::vector<DerivClause> derivs) {
  return Dec(Dec::DataInst{std::move(cxt), std::move(binders), std::move(head), std::move(kind),
                           std::move(cons), std::move(derivs)});
}
Dec NewtypeInstD(Cxt cxt, std::optional<std::vector<TyVarBndr<Unit>>> binders, Type head,
                 std::optional<Kind> kind, Con con, std::vector<DerivClause> derivs) {
  return Dec(Dec::NewtypeInst{std::move(cxt), std::move(binders), std::move(head),
                              std::move(kind), std::move(con), std::move(derivs)});
}
Dec TySynInstD(TySynEqn eqn) { return Dec(Dec::TySynInst{std::move(eqn)}); }
Dec DataFamilyD(Name name, std::vector<TyVarBndr<Unit>> binders, std::optional<Kind> kind) {
  return Dec(Dec::DataFamily{std::move(name), std::move(binders), std::move(kind)});
}
Dec OpenTypeFamilyD(TypeFamilyHead head) { return Dec(Dec::OpenTypeFamily{std::move(head)}); }
Dec ClosedTypeFamilyD(TypeFamilyHead head, std::vector<TySynEqn> eqns) {
  return Dec(Dec::ClosedTypeFamily{std::move(head), std::move(eqns)});
}
Dec PragmaD(Pragma pragma) { return Dec(Dec::PragmaDec{std::move(pragma)}); }
Dec FunD(Name name, std::vector<Clause> clauses) {
  return Dec(Dec::Fun{std::move(name), std::move(clauses)});
}
Body NormalB(Exp exp) { return Body(Body::Normal{std::move(exp)}); }

// An Info is not a tree node: it holds its declarations as handles, and
// ReflectionTable::lookupName and reifyType choose by its alternative.
Info ClassI(Dec dec, std::vector<Dec> instances) {
  return Info(Info::Class{std::move(dec), std::move(instances)});
}
Info ClassOpI(Name name, Type type, Name parent) {
  return Info(Info::ClassOp{std::move(name), std::move(type), std::move(parent)});
}
Info TyConI(Dec dec) { return Info(Info::TyCon{std::move(dec)}); }
Info FamilyI(Dec dec, std::vector<Dec> instances) {
  return Info(Info::Family{std::move(dec), std::move(instances)});
}
Info PrimTyConI(Name name, Int arity, bool unlifted) {
  return Info(Info::PrimTyCon{std::move(name), arity, unlifted});
}
Info DataConI(Name name, Type type, Name parent) {
  return Info(Info::DataCon{std::move(name), std::move(type), std::move(parent)});
}
Info PatSynI(Name name, Type type) { return Info(Info::PatSyn{std::move(name), std::move(type)}); }
Info VarI(Name name, Type type, std::optional<Dec> dec) {
  return Info(Info::Var{std::move(name), std::move(type), std::move(dec)});
}
Info TyVarI(Name name, Kind kind) { return Info(Info::TyVar{std::move(name), std::move(kind)}); }

// ---- The shape of each form: its constructor name and its fields in order -----------------------
//
// Equality and display both walk these, so a form is described once.

namespace {

using Tag = std::u32string_view;

// The tuple holds references into the form it was given, so the form must outlive the result. With
// no fields the tuple is empty.
template <class... Fs>
auto form(Tag tag, const Fs&... fs) {
  return std::pair<Tag, std::tuple<const Fs&...>>(tag, std::tie(fs...));
}

// The tag repeats the builder's name and the fields follow its argument order, so the display
// reads like the call that made the value. For AppT(f, a) this gives the tag AppT and the fields f
// and a. A field left out would be ignored by both equality and display.
auto describe(const Type::Forall& x) { return form(U"ForallT", x.binders, x.cxt, x.body); }
auto describe(const Type::ForallVis& x) { return form(U"ForallVisT", x.binders, x.body); }
auto describe(const Type::Con& x) { return form(U"ConT", x.name); }
auto describe(const Type::App& x) { return form(U"AppT", x.fun, x.arg); }
auto describe(const Type::AppKind& x) { return form(U"AppKindT", x.type, x.kind); }
auto describe(const Type::Sig& x) { return form(U"SigT", x.type, x.kind); }
auto describe(const Type::Var& x) { return form(U"VarT", x.name); }
auto describe(const Type::PromotedCon& x) { return form(U"PromotedT", x.name); }
auto describe(const Type::Infix& x) { return form(U"InfixT", x.left, x.op, x.right); }
auto describe(const Type::UInfix& x) { return form(U"UInfixT", x.left, x.op, x.right); }
auto describe(const Type::PromotedInfix& x) {
  return form(U"PromotedInfixT", x.left, x.op, x.right);
}
auto describe(const Type::PromotedUInfix& x) {
  return form(U"PromotedUInfixT", x.left, x.op, x.right);
}
auto describe(const Type::Parens& x) { return form(U"ParensT", x.type); }
auto describe(const Type::Tuple& x) { return form(U"TupleT", x.arity); }
auto describe(const Type::UnboxedTuple& x) { return form(U"UnboxedTupleT", x.arity); }
auto describe(const Type::UnboxedSum& x) { return form(U"UnboxedSumT", x.arity); }
// An empty field tuple makes two such values equal at once and keeps Display from putting them in
// parentheses.
auto describe(const Type::Arrow&) { return form(U"ArrowT"); }
auto describe(const Type::MulArrow&) { return form(U"MulArrowT"); }
auto describe(const Type::Equality&) { return form(U"EqualityT"); }
auto describe(const Type::List&) { return form(U"ListT"); }
auto describe(const Type::PromotedTuple& x) { return form(U"PromotedTupleT", x.arity); }
auto describe(const Type::PromotedNil&) { return form(U"PromotedNilT"); }
auto describe(const Type::PromotedCons&) { return form(U"PromotedConsT"); }
auto describe(const Type::Star&) { return form(U"StarT"); }
auto describe(const Type::Constraint&) { return form(U"ConstraintT"); }
auto describe(const Type::Literal& x) { return form(U"LitT", x.lit); }
auto describe(const Type::WildCard&) { return form(U"WildCardT"); }
auto describe(const Type::ImplicitParam& x) { return form(U"ImplicitParamT", x.name, x.type); }

auto describe(const Exp::Var& x) { return form(U"VarE", x.name); }
auto describe(const Exp::Con& x) { return form(U"ConE", x.name); }
auto describe(const Exp::Literal& x) { return form(U"LitE", x.lit); }
auto describe(const Exp::App& x) { return form(U"AppE", x.fun, x.arg); }
auto describe(const Exp::Sig& x) { return form(U"SigE", x.exp, x.type); }
auto describe(const Exp::List& x) { return form(U"ListE", x.items); }

auto describe(const Pat::Literal& x) { return form(U"LitP", x.lit); }
auto describe(const Pat::Var& x) { return form(U"VarP", x.name); }
auto describe(const Pat::Con& x) { return form(U"ConP", x.name, x.args); }
auto describe(const Pat::Wild&) { return form(U"WildP"); }

auto describe(const Con::Normal& x) { return form(U"NormalC", x.name, x.fields); }
auto describe(const Con::Rec& x) { return form(U"RecC", x.name, x.fields); }
auto describe(const Con::Infix& x) { return form(U"InfixC", x.left, x.name, x.right); }
auto describe(const Con::Forall& x) { return form(U"ForallC", x.binders, x.cxt, x.con); }
auto describe(const Con::Gadt& x) { return form(U"GadtC", x.names, x.fields, x.result); }
auto describe(const Con::RecGadt& x) { return form(U"RecGadtC", x.names, x.fields, x.result); }

auto describe(const Dec::Sig& x) { return form(U"SigD", x.name, x.type); }
auto describe(const Dec::Val& x) { return form(U"ValD", x.pat, x.body); }
auto describe(const Dec::Data& x) {
  return form(U"DataD", x.cxt, x.name, x.binders, x.kind, x.cons, x.derivs);
}
auto describe(const Dec::Newtype& x) {
  return form(U"NewtypeD", x.cxt, x.name, x.binders, x.kind, x.con, x.derivs);
}
auto describe(const Dec::TypeData& x) {
  return form(U"TypeDataD", x.name, x.binders, x.kind, x.cons);
}
auto describe(const Dec::TySyn& x) { return form(U"TySynD", x.name, x.binders, x.rhs); }
auto describe(const Dec::Class& x) {
  return form(U"ClassD", x.cxt, x.name, x.binders, x.funDeps, x.decs);
}
auto describe(const Dec::DataInst& x) {
  return form(U"DataInstD", x.cxt, x.binders, x.head, x.kind, x.cons, x.derivs);
}
auto describe(const Dec::NewtypeInst& x) {
  return form(U"NewtypeInstD", x.cxt, x.binders, x.head, x.kind, x.con, x.derivs);
}
auto describe(const Dec::TySynInst& x) { return form(U"TySynInstD", x.eqn); }
auto describe(const Dec::DataFamily& x) {
  return form(U"DataFamilyD", x.name, x.binders, x.kind);
}
auto describe(const Dec::OpenTypeFamily& x) { return form(U"OpenTypeFamilyD", x.head); }
auto describe(const Dec::ClosedTypeFamily& x) {
  return form(U"ClosedTypeFamilyD", x.head, x.eqns);
}
auto describe(const Dec::PragmaDec& x) { return form(U"PragmaD", x.pragma); }
auto describe(const Dec::Fun& x) { return form(U"FunD", x.name, x.clauses); }

auto describe(const Info::Class& x) { return form(U"ClassI", x.dec, x.instances); }
auto describe(const Info::ClassOp& x) { return form(U"ClassOpI", x.name, x.type, x.parent); }
auto describe(const Info::TyCon& x) { return form(U"TyConI", x.dec); }
auto describe(const Info::Family& x) { return form(U"FamilyI", x.dec, x.instances); }
auto describe(const Info::PrimTyCon& x) {
  return form(U"PrimTyConI", x.name, x.arity, x.unlifted);
}
auto describe(const Info::DataCon& x) { return form(U"DataConI", x.name, x.type, x.parent); }
auto describe(const Info::PatSyn& x) { return form(U"PatSynI", x.name, x.type); }
auto describe(const Info::Var& x) { return form(U"VarI", x.name, x.type, x.dec); }
auto describe(const Info::TyVar& x) { return form(U"TyVarI", x.name, x.kind); }

// The composite values inside forms, described the same way.
auto describe(const Bang& x) { return form(U"Bang", x.unpackedness, x.strictness); }
// DerivStrategy itself needs no overload: the walks reach these alternatives through its form().
auto describe(const DerivStrategy::Stock&) { return form(U"StockStrategy"); }
auto describe(const DerivStrategy::Anyclass&) { return form(U"AnyclassStrategy"); }
auto describe(const DerivStrategy::Newtype&) { return form(U"NewtypeStrategy"); }
auto describe(const DerivStrategy::Via& x) { return form(U"ViaStrategy", x.type); }
auto describe(const DerivClause& x) { return form(U"DerivClause", x.strategy, x.classes); }
auto describe(const FunDep& x) { return form(U"FunDep", x.from, x.to); }
auto describe(const TySynEqn& x) { return form(U"TySynEqn", x.binders, x.lhs, x.rhs); }
auto describe(const FamilyResultSig::None&) { return form(U"NoSig"); }
auto describe(const FamilyResultSig::KindSig& x) { return form(U"KindSig", x.kind); }
auto describe(const FamilyResultSig::TyVarSig& x) { return form(U"TyVarSig", x.binder); }
auto describe(const InjectivityAnn& x) { return form(U"InjectivityAnn", x.result, x.determined); }
auto describe(const TypeFamilyHead& x) {
  return form(U"TypeFamilyHead", x.name, x.binders, x.result, x.injectivity);
}
auto describe(const Pragma::Line& x) { return form(U"LineP", x.line, x.file); }
auto describe(const Body::Normal& x) { return form(U"NormalB", x.exp); }
auto describe(const Clause& x) { return form(U"Clause", x.pats, x.body, x.decs); }

// Holds when some describe overload accepts T. The overloads are in an unnamed namespace, where
// argument-dependent lookup does not find them, so one declared after this point would not count:
// T would fall to the plain value case or fail to compile.
template <class T>
concept Described = requires(const T& x) { describe(x); };

// A tree handle: its node's form is walked through the work list, never by recursion.
template <class T>
concept Tree = std::is_same_v<T, Type> || std::is_same_v<T, Exp> || std::is_same_v<T, Pat> ||
               std::is_same_v<T, Con> || std::is_same_v<T, Dec>;

// A value whose form is a variant of described alternatives.
template <class T>
concept Variant = requires(const T& x) { x.form().index(); } && !Tree<T>;

// ---- Equality: a loop over pairs of nodes still to compare ------------------------------------

using NodePair = std::variant<std::pair<const detail::ExpNode*, const detail::ExpNode*>,
                              std::pair<const detail::TypeNode*, const detail::TypeNode*>,
                              std::pair<const detail::PatNode*, const detail::PatNode*>,
                              std::pair<const detail::ConNode*, const detail::ConNode*>,
                              std::pair<const detail::DecNode*, const detail::DecNode*>>;

// Works in two stages: eq settles names, numbers, lengths and alternatives at once and puts pairs
// of subtrees on work_, and run takes those pairs one at a time. The list holds plain pointers, so
// both operands must stay alive until run ends. An object serves one comparison, since a failed
// run can leave pairs behind.
class Comparison {
 public:
  // Compares what can be compared at once, and schedules the trees inside a and b.
  template <Tree T>
  bool eq(const T& a, const T& b) {
    // True here means only that nothing differs so far; the verdict on the two subtrees comes from
    // run().
    work_.emplace_back(std::pair(a.node(), b.node()));
    return true;
  }
  // The fallback for leaf values such as numbers and flags. The constraint keeps trees from
  // reaching it, where == would call equal() again and recurse with the depth of the tree.
  template <class T>
    requires(!Tree<T> && !Variant<T> && !Described<T>)
  bool eq(const T& a, const T& b) {
    return a == b;
  }
  bool eq(const Name& a, const Name& b) { return a == b; }
  // Lit and TyLit also have a form(), but their alternatives have no describe overload, so they
  // use their own ==. A non-template overload is chosen over the templates when both fit.
  bool eq(const Lit& a, const Lit& b) { return a == b; }
  bool eq(const TyLit& a, const TyLit& b) { return a == b; }
  template <Variant T>
  bool eq(const T& a, const T& b) {
    return alternatives(a.form(), b.form());
  }
  template <Described T>
  bool eq(const T& a, const T& b) {
    return fields(a, b);
  }
  template <class F>
  bool eq(const TyVarBndr<F>& a, const TyVarBndr<F>& b) {
    if (a.name() != b.name() || !(a.flag() == b.flag())) return false;
    const Kind* ka = a.kind();
    const Kind* kb = b.kind();
    // kind() is null for a binder without a kind. With at least one null, the pointers are equal
    // only if both are null, so a plain binder differs from a kinded one.
    if (ka == nullptr || kb == nullptr) return ka == kb;
    return eq(*ka, *kb);
  }
  bool eq(const BangType& a, const BangType& b) { return a.bang == b.bang && eq(a.type, b.type); }
  bool eq(const VarBangType& a, const VarBangType& b) {
    return a.name == b.name && a.bang == b.bang && eq(a.type, b.type);
  }
  template <class T>
  bool eq(const std::vector<T>& a, const std::vector<T>& b) {
    // Lengths are compared first, so that b[i] below stays in range and a prefix is not equal to
    // the longer list.
    if (a.size() != b.size()) return false;
    for (std::size_t i = 0; i < a.size(); ++i)
      if (!eq(a[i], b[i])) return false;
    return true;
  }
  template <class T>
  bool eq(const std::optional<T>& a, const std::optional<T>& b) {
    // Two empty optionals are equal, and an empty one differs from a full one.
    if (!a || !b) return a.has_value() == b.has_value();
    return eq(*a, *b);
  }

  bool run() {
    while (!work_.empty()) {
      // Copied out before the pop, because step can push new pairs and make the vector move its
      // storage.
      NodePair p = work_.back();
      work_.pop_back();
      bool same = std::visit([this](auto nodes) { return step(nodes.first, nodes.second); }, p);
      if (!same) return false;
    }
    return true;
  }

  template <class... Ts>
  bool alternatives(const std::variant<Ts...>& a, const std::variant<Ts...>& b) {
    // Matching positions guarantee that std::get<F>(b) below finds its alternative and does not
    // throw. It looks up by type, so the variants compared here may not list a type twice.
    if (a.index() != b.index()) return false;
    return std::visit(
        [this, &b](const auto& x) {
          using F = std::decay_t<decltype(x)>;
          return this->fields(x, std::get<F>(b));
        },
        a);
  }

 private:
  template <class Node>
  bool step(const Node* a, const Node* b) {
    // The same node on both sides needs no walk. This catches the shared constants and any subtree
    // that both trees hold.
    if (a == b) return true;
    return alternatives(a->form, b->form);
  }
  template <class F>
  bool fields(const F& a, const F& b) {
    // The tags are not compared, because both values have the same type F by now. The fold stops
    // at the first field that differs, so later fields are not even scheduled.
    auto da = describe(a);
    auto db = describe(b);
    return std::apply(
        [&](const auto&... xs) {
          return std::apply([&](const auto&... ys) { return (this->eq(xs, ys) && ...); },
                            db.second);
        },
        da.second);
  }

  std::vector<NodePair> work_;
};

// For AppT(ListT(), ConT(a)) against AppT(ListT(), ConT(b)), eq pushes the root pair; run opens it
// and pushes the ListT pair and then the ConT pair. The ConT pair is popped first, the names
// differ, and the result is false without a look at the ListT pair. When eq already fails, run is
// skipped.
template <class T>
bool equal(const T& a, const T& b) {
  Comparison c;
  return c.eq(a, b) && c.run();
}

}  // namespace

// Trees are equal by structure, not by identity. Subtrees are compared inside the same Comparison
// and do not come back through these operators.
bool operator==(const Type& a, const Type& b) { return equal(a, b); }
bool operator==(const Exp& a, const Exp& b) { return equal(a, b); }
bool operator==(const Pat& a, const Pat& b) { return equal(a, b); }
bool operator==(const Con& a, const Con& b) { return equal(a, b); }
bool operator==(const Dec& a, const Dec& b) { return equal(a, b); }
bool operator==(const DerivStrategy& a, const DerivStrategy& b) { return equal(a, b); }
bool operator==(const FamilyResultSig& a, const FamilyResultSig& b) { return equal(a, b); }
bool operator==(const Info& a, const Info& b) { return equal(a, b); }
bool operator==(const Body& a, const Body& b) { return equal(a, b); }
bool operator==(const Clause& a, const Clause& b) { return equal(a, b); }

// ---- Display: a loop over pieces still to write ------------------------------------------------

namespace {

// A piece of output: fixed text, or a tree to display at a precedence.
using Piece = std::variant<std::u32string_view, String, std::pair<const detail::ExpNode*, int>,
                           std::pair<const detail::TypeNode*, int>,
                           std::pair<const detail::PatNode*, int>,
                           std::pair<const detail::ConNode*, int>,
                           std::pair<const detail::DecNode*, int>>;

// Writes a value in three steps: piece puts its parts on work_ in reading order, reverseFrom turns
// the new ones round, and run pops from the back, so text comes out left to right. A tree waits
// there as a node with its precedence and is opened when it is popped. Text is appended to out_,
// and what was there before is kept.
class Display {
 public:
  explicit Display(String& out) : out_(out) {}

  // Displays x at precedence d: a tree later, through the loop; anything else now or as pieces
  // scheduled in order.
  template <class T>
  void start(const T& x, int d) {
    std::size_t at = work_.size();
    piece(x, d);
    reverseFrom(at);
    run();
  }

 private:
  void run() {
    while (!work_.empty()) {
      // Moved out and popped first, because opening a node pushes onto work_ and may move its
      // storage while the piece is in use.
      Piece p = std::move(work_.back());
      work_.pop_back();
      std::visit(
          [this](const auto& piece) {
            using P = std::decay_t<decltype(piece)>;
            if constexpr (std::is_same_v<P, std::u32string_view> || std::is_same_v<P, String>) {
              out_.append(piece);
            } else {
              // The node's pieces take its place at the back of the list. Only these are turned
              // round, so the pieces that follow the node stay beneath them and are written
              // afterwards.
              std::size_t at = work_.size();
              std::visit([this, d = piece.second](const auto& f) { this->described(f, d); },
                         piece.first->form);
              reverseFrom(at);
            }
          },
          p);
    }
  }

  // The pieces pushed since `at` were pushed first to last; the loop pops from the back.
  void reverseFrom(std::size_t at) {
    // With at = 2 and five pieces in all, positions 2 and 4 are swapped and 3 stays in the middle.
    // Testing i + 1 < j avoids taking 1 from a size of zero when the list is empty.
    for (std::size_t i = at, j = work_.size(); i + 1 < j; ++i, --j)
      std::swap(work_[i], work_[j - 1]);
  }
  // This overload takes the literals: without it a literal would fit both the view and the String
  // overload and the call would be ambiguous. The view keeps only a pointer, so the text must last
  // until it is written.
  void text(const char32_t* s) { work_.emplace_back(std::u32string_view(s)); }
  void text(std::u32string_view s) { work_.emplace_back(s); }
  void text(String s) { work_.emplace_back(std::move(s)); }

  // "Tag f1 f2 ..." with each field at precedence 11, parenthesised above 10 unless nullary.
  template <class F>
  void described(const F& x, int d) {
    // At precedence 0, AppT(ListT(), ConT(Int)) gives AppT ListT (ConT Int): both fields are shown
    // at 11, which is above 10, so the one with a field of its own is put in parentheses and the
    // nullary one is not.
    auto [tag, fields] = describe(x);
    bool parens = d > 10 && std::tuple_size_v<std::decay_t<decltype(fields)>> > 0;
    if (parens) text(U"(");
    text(tag);
    std::apply(
        [this](const auto&... fs) {
          ((this->text(U" "), this->piece(fs, 11)), ...);
        },
        fields);
    if (parens) text(U")");
  }

  template <Tree T>
  void piece(const T& x, int d) {
    // Scheduling the node instead of opening it here is what keeps the call depth independent of
    // the tree's depth.
    work_.emplace_back(std::pair(x.node(), d));
  }
  template <Variant T>
  void piece(const T& x, int d) {
    std::visit([this, d](const auto& f) { this->described(f, d); }, x.form());
  }
  template <Described T>
  void piece(const T& x, int d) {
    described(x, d);
  }
  template <class T>
    requires(!Tree<T> && !Variant<T> && !Described<T>)
  void piece(const T& x, int d) {
    String s;
    // Strings and characters come out as literals; a Name has its own overload and is written
    // bare.
    if constexpr (std::is_same_v<T, String>) {
      showStringLiteral(x, s);
    } else if constexpr (std::is_same_v<T, Char>) {
      showCharLiteral(x, s);
    } else {
      Show<T>::showsPrec(d, x, s);
    }
    text(std::move(s));
  }
  // Needed for the same reason as in Comparison: the alternatives of Lit have no describe
  // overload, so the Variant version would not compile for it.
  void piece(const Lit& l, int d) {
    String s;
    Show<Lit>::showsPrec(d, l, s);
    text(std::move(s));
  }
  void piece(const TyLit& l, int d) {
    String s;
    Show<TyLit>::showsPrec(d, l, s);
    text(std::move(s));
  }
  void piece(const Name& n, int) {
    String s;
    Show<Name>::showsPrec(11, n, s);
    text(std::move(s));
  }
  template <class F>
  void piece(const TyVarBndr<F>& b, int d) {
    // A binder a with InferredSpec and no kind gives PlainTV a InferredSpec; with the kind StarT()
    // it is KindedTV a InferredSpec StarT, in parentheses when d is above 10.
    bool parens = d > 10;
    if (parens) text(U"(");
    String s = b.kind() != nullptr ? U"KindedTV " : U"PlainTV ";
    Show<Name>::showsPrec(11, b.name(), s);
    s += U' ';
    Show<F>::showsPrec(11, b.flag(), s);
    text(std::move(s));
    if (const Kind* k = b.kind()) {
      text(U" ");
      piece(*k, 11);
    }
    if (parens) text(U")");
  }
  // Fields displayed as a tuple: "(Bang ...,ConT Int)".
  void piece(const BangType& b, int) {
    // Commas and brackets already separate the parts, so they are shown at precedence 0 and get no
    // parentheses of their own.
    text(U"(");
    piece(b.bang, 0);
    text(U",");
    piece(b.type, 0);
    text(U")");
  }
  void piece(const VarBangType& b, int) {
    text(U"(");
    piece(b.name, 0);
    text(U",");
    piece(b.bang, 0);
    text(U",");
    piece(b.type, 0);
    text(U")");
  }
  template <class T>
  void piece(const std::vector<T>& items, int) {
    text(U"[");
    for (std::size_t i = 0; i < items.size(); ++i) {
      if (i > 0) text(U",");
      piece(items[i], 0);
    }
    text(U"]");
  }
  template <class T>
  void piece(const std::optional<T>& x, int d) {
    if (!x) {
      // Nothing has no argument and so is not put in parentheses. A kind StarT() at precedence 11
      // gives (Just StarT).
      text(U"Nothing");
      return;
    }
    bool parens = d > 10;
    text(parens ? U"(Just " : U"Just ");
    piece(*x, 11);
    if (parens) text(U")");
  }

  String& out_;
  // The back is the next piece to write. Nodes are held without a count, so the displayed value
  // must stay alive until the loop ends.
  std::vector<Piece> work_;
};

// Makes a Display for one value. Subtrees go through its work list and not through Show again, so
// a whole tree is written by a single loop.
template <class T>
void display(int d, const T& x, String& out) {
  Display w(out);
  w.start(x, d);
}

}  // namespace

void Show<NameSpace>::showsPrec(int, NameSpace s, String& out) {
  // There is no default case, so a compiler that checks enum switches can point out a value added
  // later; the line after the switch is reached only by a value outside the three.
  switch (s) {
    case NameSpace::VarName:
      out += U"VarName";
      return;
    case NameSpace::DataName:
      out += U"DataName";
      return;
    case NameSpace::TcClsName:
      out += U"TcClsName";
      return;
  }
  FOUNDRY_UNREACHABLE("a name space outside its three values");
}

// Writes x for a plain name, M.x when there is a module M and x_7 for unique id 7. A name has one
// flavour, so prefix and suffix do not occur together. Package and name space are not written, so
// different names can look the same.
void Show<Name>::showsPrec(int, const Name& n, String& out) {
  if (auto m = n.nameModule()) {
    out += *m;
    out += U'.';
  }
  out += n.nameBase();
  if (auto u = n.nameUnique()) {
    out += U'_';
    showDecimalUnsigned(*u, out);
  }
}

void Show<Lit>::showsPrec(int d, const Lit& l, String& out) {
  bool parens = d > 10;
  if (parens) out += U'(';
  std::visit(
      [&out](const auto& x) {
        using F = std::decay_t<decltype(x)>;
        if constexpr (std::is_same_v<F, Lit::Integer_>) {
          out += U"IntegerL ";
          Show<Integer>::showsPrec(11, x.value, out);
        } else if constexpr (std::is_same_v<F, Lit::String_>) {
          out += U"StringL ";
          showStringLiteral(x.value, out);
        } else {
          // The bytes 1 and 2 give StringPrimL [1,2]. This branch takes whatever is not an integer
          // or a string, so a further alternative of Lit would land here.
          out += U"StringPrimL [";
          for (std::size_t i = 0; i < x.value.size(); ++i) {
            if (i > 0) out += U',';
            showDecimal(x.value[i], out);
          }
          out += U']';
        }
      },
      l.form());
  if (parens) out += U')';
}

void Show<TyLit>::showsPrec(int d, const TyLit& l, String& out) {
  // As a field of LitT the literal is shown at precedence 11, so LitT(NumTyLit(3)) reads LitT
  // (NumTyLit 3).
  showParen(d > 10, out, [&] {
    std::visit(
        [&out](const auto& x) {
          using F = std::decay_t<decltype(x)>;
          if constexpr (std::is_same_v<F, TyLit::Num>) {
            out += U"NumTyLit ";
            Show<Integer>::showsPrec(11, x.value, out);
          } else if constexpr (std::is_same_v<F, TyLit::Str>) {
            out += U"StrTyLit ";
            showStringLiteral(x.value, out);
          } else {
            out += U"CharTyLit ";
            showCharLiteral(x.value, out);
          }
        },
        l.form());
  });
}

void Show<Specificity>::showsPrec(int, Specificity s, String& out) {
  out += s == Specificity::SpecifiedSpec ? U"SpecifiedSpec" : U"InferredSpec";
}
void Show<SourceUnpackedness>::showsPrec(int, SourceUnpackedness s, String& out) {
  switch (s) {
    case SourceUnpackedness::NoSourceUnpackedness:
      out += U"NoSourceUnpackedness";
      return;
    case SourceUnpackedness::SourceNoUnpack:
      out += U"SourceNoUnpack";
      return;
    case SourceUnpackedness::SourceUnpack:
      out += U"SourceUnpack";
      return;
  }
  FOUNDRY_UNREACHABLE("an unpackedness outside its three values");
}
void Show<SourceStrictness>::showsPrec(int, SourceStrictness s, String& out) {
  switch (s) {
    case SourceStrictness::NoSourceStrictness:
      out += U"NoSourceStrictness";
      return;
    case SourceStrictness::SourceLazy:
      out += U"SourceLazy";
      return;
    case SourceStrictness::SourceStrict:
      out += U"SourceStrict";
      return;
  }
  FOUNDRY_UNREACHABLE("a strictness outside its three values");
}
void Show<Bang>::showsPrec(int d, const Bang& b, String& out) { display(d, b, out); }
void Show<FixityDirection>::showsPrec(int, FixityDirection f, String& out) {
  switch (f) {
    case FixityDirection::InfixL:
      out += U"InfixL";
      return;
    case FixityDirection::InfixR:
      out += U"InfixR";
      return;
    case FixityDirection::InfixN:
      out += U"InfixN";
      return;
  }
  FOUNDRY_UNREACHABLE("a fixity direction outside its three values");
}
void Show<OperatorFixity>::showsPrec(int d, const OperatorFixity& f, String& out) {
  // A level of 6 with InfixL gives Fixity 6 InfixL, in parentheses when d is above 10.
  // OperatorFixity has no describe overload, so the text is written here.
  showParen(d > 10, out, [&] {
    out += U"Fixity ";
    Show<Int>::showsPrec(11, f.level, out);
    out += U' ';
    Show<FixityDirection>::showsPrec(11, f.direction, out);
  });
}

// d is the precedence around the value: pass 0 for a value on its own and 11 for an argument,
// which puts a form with fields in parentheses.
void Show<Type>::showsPrec(int d, const Type& t, String& out) { display(d, t, out); }
void Show<Exp>::showsPrec(int d, const Exp& e, String& out) { display(d, e, out); }
void Show<Pat>::showsPrec(int d, const Pat& p, String& out) { display(d, p, out); }
void Show<Con>::showsPrec(int d, const Con& c, String& out) { display(d, c, out); }
void Show<Dec>::showsPrec(int d, const Dec& x, String& out) { display(d, x, out); }
// An Info is no tree, so its form is opened at once and only the trees in its fields wait on the
// work list.
void Show<Info>::showsPrec(int d, const Info& x, String& out) { display(d, x, out); }

}  // namespace foundry::platform
