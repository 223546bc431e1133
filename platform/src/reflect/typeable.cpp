/*
 * Builds, compares, kind-checks and prints runtime descriptions of types. The handles TyCon,
 * KindRep and SomeTypeRep point to counted nodes that Access creates and reads. mkTyCon() hashes
 * names into a fingerprint, mkTrCon(), mkTrApp() and mkTrFun() combine the fingerprints of their
 * parts, and type equality compares nothing else. typeRepKind() has instantiate() turn the head
 * constructor's KindRep into a type representation, then strips one arrow per argument;
 * mkTrAppChecked() relies on it. Comparison, instantiation and display keep explicit work lists
 * instead of recursing. The constructors that kinds are made of are cached on first use.
 */
#include <platform/reflect/typeable.hpp>

#include <algorithm>
#include <array>
#include <iterator>
#include <string_view>

#include <platform/core/exception.hpp>

namespace foundry::platform {

namespace detail {

struct TyConNode : Counted {
  TyConNode(String p, String m, String n, Int k, KindRep kr, Fingerprint fp)
      : package(std::move(p)),
        moduleName(std::move(m)),
        name(std::move(n)),
        kindArgs(k),
        kind(std::move(kr)),
        fingerprint(fp) {}
  String package;
  String moduleName;
  String name;
  // How many kind variables `kind` may mention, as Var 0 upwards. The arguments that replace them
  // are held by the TypeRepNode::Con that uses this constructor.
  Int kindArgs;
  KindRep kind;
  Fingerprint fingerprint;
};

// The alternatives follow the order of `KindRep::Tag`.
struct KindRepNode : Counted {
  struct TyConApp {
    TyCon con;
    std::vector<KindRep> args;
  };
  struct Var {
    Int index;
  };
  struct App {
    KindRep fun;
    KindRep arg;
  };
  struct Fun {
    KindRep arg;
    KindRep res;
  };
  struct Type {
    RuntimeRep rep;
  };
  struct LitS {
    TypeLitSort sort;
    // Only the pointer is kept, so the text must outlive the node; LitD owns its text instead.
    const char* text;
  };
  struct LitD {
    TypeLitSort sort;
    String text;
  };
  using Form = std::variant<TyConApp, Var, App, Fun, Type, LitS, LitD>;
  explicit KindRepNode(Form f) : v(std::move(f)) {}
  Form v;
};

struct TypeRepNode : Counted {
  struct Con {
    TyCon con;
    std::vector<SomeTypeRep> kindArgs;
  };
  struct App {
    SomeTypeRep fun;
    SomeTypeRep arg;
  };
  // mult, arg and res as the arrow constructor's three arguments.
  struct Fun {
    SomeTypeRep mult;
    SomeTypeRep arg;
    SomeTypeRep res;
  };
  using Form = std::variant<Con, App, Fun>;
  TypeRepNode(Form f, Fingerprint fp) : v(std::move(f)), fingerprint(fp) {}
  Form v;
  // Fixed when the node is made and standing for the whole tree below it, so comparing two types
  // costs two words however deep they are.
  Fingerprint fingerprint;
};

// The parts of a tuple or sum representation.
struct RuntimeRepList : Counted {
  explicit RuntimeRepList(std::vector<RuntimeRep> r) : reps(std::move(r)) {}
  std::vector<RuntimeRep> reps;
};

// The handles refer to their node through a base class, so the casts down are valid only because
// the make functions here pair each handle type with its own node type. Keep creation in this
// struct to preserve that pairing.
struct Access {
  static const TyConNode& node(const TyCon& t) { return static_cast<const TyConNode&>(*t.node_); }
  static const KindRepNode& node(const KindRep& k) {
    return static_cast<const KindRepNode&>(*k.node_);
  }
  static const TypeRepNode& node(const SomeTypeRep& r) {
    return static_cast<const TypeRepNode&>(*r.node_);
  }
  template <class... Args>
  static TyCon makeTyCon(Args&&... args) {
    return TyCon(makeCounted<TyConNode>(std::forward<Args>(args)...));
  }
  static KindRep make(KindRepNode::Form f) {
    return KindRep(makeCounted<KindRepNode>(std::move(f)));
  }
  static SomeTypeRep make(TypeRepNode::Form f, Fingerprint fp) {
    return SomeTypeRep(makeCounted<TypeRepNode>(std::move(f), fp));
  }
};

}  // namespace detail

namespace {

using detail::Access;
using detail::KindRepNode;
using detail::TyConNode;
using detail::TypeRepNode;

template <class T, class V>
const T& part(const V& v) {
  // The caller must already know that v holds a T. The accessors built on this are therefore valid
  // only for their own form, as res() is for a Fun.
  const T* p = std::get_if<T>(&v);
  FOUNDRY_ASSERT(p != nullptr);
  return *p;
}

// Process-wide constants are built on first use and never destroyed, so that representations
// stay usable while other statics are destroyed.
template <class T>
const T& leak(T value) {
  // Each call allocates, so this belongs in the initialiser of a function-local static, which runs
  // once.
  return *new T(std::move(value));
}

// ---- Hashing ----------------------------------------------------------------------------------

constexpr Word64 rotl(Word64 x, int r) { return (x << r) | (x >> (64 - r)); }

// A 64-bit finaliser: a bijection in which every input bit affects every output bit.
constexpr Word64 fmix(Word64 k) {
  // Each xor-shift and each multiplication by an odd constant can be undone modulo 2^64, which is
  // what makes the whole a bijection. An even multiplier would lose that.
  k ^= k >> 33;
  k *= 0xff51afd7ed558ccdULL;
  k ^= k >> 33;
  k *= 0xc4ceb9fe1a85ec53ULL;
  k ^= k >> 33;
  return k;
}

// Absorbs 64-bit words into two coupled lanes; a domain word first keeps the kinds of input apart.
class Hasher {
 public:
  explicit Hasher(Word64 domain) { word(domain); }
  void word(Word64 w) {
    ++count_;
    // a_ takes in the old b_, and b_ then takes in the new a_, so the order of these two
    // statements is part of the hash. The result also depends on the order in which words arrive.
    a_ = fmix(a_ ^ (w * 0x87c37b91114253d5ULL)) + b_;
    b_ = rotl(b_ ^ (w * 0x4cf5ad432745937fULL), 31) * 0x9e3779b97f4a7c15ULL + a_;
  }
  void text(const String& s) {
    // The length goes in first so that neighbouring strings cannot run together: "ab" then "c"
    // hashes other words than "a" then "bc".
    word(s.size());
    for (std::size_t i = 0; i < s.size(); i += 2) {
      // Two characters share a word, the earlier one in the low half. "abc" is absorbed as 3, then
      // 'a' with 'b' shifted up by 32 bits, then 'c' with a zero upper half.
      Word64 hi = i + 1 < s.size() ? Word64{s[i + 1]} : 0;
      word(Word64{s[i]} | hi << 32);
    }
  }
  void fingerprint(const Fingerprint& f) {
    word(f.first);
    word(f.second);
  }
  [[nodiscard]] Fingerprint finish() const {
    // The word count goes into the first lane, and each lane is then mixed with the other, so both
    // halves of the result depend on all of the state.
    Word64 a = fmix(a_ + count_);
    Word64 b = fmix(b_ ^ a);
    return {fmix(a + b), b};
  }

 private:
  Word64 a_ = 0x243f6a8885a308d3ULL;
  Word64 b_ = 0x13198a2e03707344ULL;
  Word64 count_ = 0;
};

// Function types have no domain of their own: they are hashed as applications, so that both ways
// of writing one agree.
enum : Word64 { kDomainTyCon = 1, kDomainConAt = 2, kDomainApp = 3 };

// The function goes in before the argument, so f applied to x and x applied to f get different
// fingerprints.
Fingerprint appFingerprint(const Fingerprint& f, const Fingerprint& x) {
  Hasher h(kDomainApp);
  h.fingerprint(f);
  h.fingerprint(x);
  return h.finish();
}

}  // namespace

void Show<Fingerprint>::showsPrec(int, const Fingerprint& f, String& out) {
  static constexpr char32_t kDigits[] = U"0123456789abcdef";
  for (Word64 w : {f.first, f.second}) {
    // Walks from the top four bits down and keeps leading zeros, so the output has 32 digits in
    // all. A word of 0xab prints as fourteen zeros followed by "ab".
    for (int shift = 60; shift >= 0; shift -= 4) out += kDigits[(w >> shift) & 0xF];
  }
}

// ---- Enumerations -----------------------------------------------------------------------------

namespace {
// For VecCount, position 7 and last 5, the text is "toEnum{VecCount}: tag (7) is outside of
// enumeration's range (0,5)".
[[noreturn]] void enumRangeError(const char32_t* type, Int pos, Int last) {
  String msg = U"toEnum{";
  msg += type;
  msg += U"}: tag (";
  showDecimal(pos, msg);
  msg += U") is outside of enumeration's range (0,";
  showDecimal(last, msg);
  msg += U")";
  error(std::move(msg));
}
}  // namespace

VecCount vecCountFromPosition(Int pos) {
  // 5 is the last index of the name table in vecCountCon(), which is indexed by the enumeration's
  // value; the two must grow together. The same holds for 9 and vecElemCon().
  if (pos < 0 || pos > 5) enumRangeError(U"VecCount", pos, 5);
  return static_cast<VecCount>(pos);
}

VecElem vecElemFromPosition(Int pos) {
  if (pos < 0 || pos > 9) enumRangeError(U"VecElem", pos, 9);
  return static_cast<VecElem>(pos);
}

// ---- RuntimeRep -------------------------------------------------------------------------------

RuntimeRep::RuntimeRep(Tag primitive) : tag_(primitive), part1_(0), part2_(0) {
  // Forms that carry parts come before IntRep in the tag order and must be made by the named
  // functions below, which fill those parts in.
  FOUNDRY_ASSERT(primitive >= Tag::IntRep);
}
RuntimeRep RuntimeRep::VecRep(VecCount count, VecElem elem) {
  // The first part holds the count and the second the element type; vecCount() and vecElem() read
  // them back in the same places. BoxedRep reuses the first part for its levity.
  return RuntimeRep(Tag::VecRep, static_cast<std::uint8_t>(count), static_cast<std::uint8_t>(elem),
                    nullptr);
}
RuntimeRep RuntimeRep::TupleRep(std::vector<RuntimeRep> reps) {
  // An empty vector still gets a list node, which is why reps() can dereference the result of
  // partsOf() for a tuple or sum without a null test.
  return RuntimeRep(Tag::TupleRep, 0, 0, makeCounted<detail::RuntimeRepList>(std::move(reps)));
}
RuntimeRep RuntimeRep::SumRep(std::vector<RuntimeRep> reps) {
  return RuntimeRep(Tag::SumRep, 0, 0, makeCounted<detail::RuntimeRepList>(std::move(reps)));
}
RuntimeRep RuntimeRep::BoxedRep(Levity levity) {
  return RuntimeRep(Tag::BoxedRep, static_cast<std::uint8_t>(levity), 0, nullptr);
}

VecCount RuntimeRep::vecCount() const {
  FOUNDRY_ASSERT(tag_ == Tag::VecRep);
  return static_cast<VecCount>(part1_);
}
VecElem RuntimeRep::vecElem() const {
  FOUNDRY_ASSERT(tag_ == Tag::VecRep);
  return static_cast<VecElem>(part2_);
}
namespace {
const std::vector<RuntimeRep>* partsOf(const Ref<Counted>& reps) {
  return reps ? &static_cast<const detail::RuntimeRepList&>(*reps).reps : nullptr;
}
}  // namespace

const std::vector<RuntimeRep>& RuntimeRep::reps() const {
  FOUNDRY_ASSERT(tag_ == Tag::TupleRep || tag_ == Tag::SumRep);
  return *partsOf(reps_);
}
Levity RuntimeRep::levity() const {
  FOUNDRY_ASSERT(tag_ == Tag::BoxedRep);
  return static_cast<Levity>(part1_);
}

// Compares pairs from a work list, so nested tuples and sums need no recursion. For a tuple of
// IntRep and FloatRep against one of IntRep and DoubleRep, the tags and sizes match, two pairs are
// queued, and the last pair settles the answer as false.
bool operator==(const RuntimeRep& a, const RuntimeRep& b) {
  std::vector<std::pair<const RuntimeRep*, const RuntimeRep*>> todo{{&a, &b}};
  while (!todo.empty()) {
    auto [x, y] = todo.back();
    todo.pop_back();
    if (x->tag_ != y->tag_ || x->part1_ != y->part1_ || x->part2_ != y->part2_) return false;
    // Settles forms that have no list, where both sides are null, and values that share one list,
    // whose elements need no visit.
    if (x->reps_ == y->reps_) continue;
    const std::vector<RuntimeRep>* xs = partsOf(x->reps_);
    const std::vector<RuntimeRep>* ys = partsOf(y->reps_);
    if (!xs || !ys || xs->size() != ys->size()) return false;
    for (std::size_t i = 0; i < xs->size(); ++i) todo.emplace_back(&(*xs)[i], &(*ys)[i]);
  }
  return true;
}

// ---- TyCon ------------------------------------------------------------------------------------

TyCon mkTyCon(String package, String moduleName, String name, Int kindArgs, KindRep kind) {
  // Hashing has to come before the strings are moved into the node. kindArgs and kind are left
  // out, so constructors with the same package, module and name are equal whatever kinds they were
  // given.
  Hasher h(kDomainTyCon);
  h.text(package);
  h.text(moduleName);
  h.text(name);
  Fingerprint fp = h.finish();
  return Access::makeTyCon(std::move(package), std::move(moduleName), std::move(name), kindArgs,
                           std::move(kind), fp);
}

TyCon mkPromotedTyCon(String package, String moduleName, const String& conName, Int kindArgs,
                      KindRep kind) {
  // The leading quote becomes part of the hashed name, which keeps a promoted constructor apart
  // from a type of the same name in the same module.
  return mkTyCon(std::move(package), std::move(moduleName), U"'" + conName, kindArgs,
                 std::move(kind));
}

const String& tyConPackage(const TyCon& tc) { return Access::node(tc).package; }
const String& tyConModule(const TyCon& tc) { return Access::node(tc).moduleName; }
const String& tyConName(const TyCon& tc) { return Access::node(tc).name; }
Int tyConKindArgs(const TyCon& tc) { return Access::node(tc).kindArgs; }
const KindRep& tyConKindRep(const TyCon& tc) { return Access::node(tc).kind; }
Fingerprint tyConFingerprint(const TyCon& tc) { return Access::node(tc).fingerprint; }
Module tyConModuleOf(const TyCon& tc) { return Module{tyConPackage(tc), tyConModule(tc)}; }

bool operator==(const TyCon& a, const TyCon& b) {
  // Nodes are not shared between calls of mkTyCon(), so identity is decided by fingerprint and not
  // by address. tupleTyCon(2) called twice gives two nodes that compare equal.
  return Access::node(a).fingerprint == Access::node(b).fingerprint;
}

void Show<TyCon>::showsPrec(int, const TyCon& tc, String& out) { out += tyConName(tc); }

// ---- KindRep ----------------------------------------------------------------------------------

KindRep KindRepTyConApp(TyCon con, std::vector<KindRep> args) {
  return Access::make(KindRepNode::TyConApp{std::move(con), std::move(args)});
}
KindRep KindRepVar(Int index) { return Access::make(KindRepNode::Var{index}); }
KindRep KindRepApp(KindRep fun, KindRep arg) {
  return Access::make(KindRepNode::App{std::move(fun), std::move(arg)});
}
KindRep KindRepFun(KindRep arg, KindRep res) {
  return Access::make(KindRepNode::Fun{std::move(arg), std::move(res)});
}
KindRep KindRepTYPE(RuntimeRep rep) { return Access::make(KindRepNode::Type{std::move(rep)}); }
KindRep KindRepTypeLitS(TypeLitSort sort, const char* text) {
  return Access::make(KindRepNode::LitS{sort, text});
}
KindRep KindRepTypeLitD(TypeLitSort sort, String text) {
  return Access::make(KindRepNode::LitD{sort, std::move(text)});
}

// The variant index is the tag, so adding or moving an alternative in Form requires the same
// change in Tag.
KindRep::Tag KindRep::tag() const { return static_cast<Tag>(Access::node(*this).v.index()); }
const TyCon& KindRep::tyCon() const {
  return part<KindRepNode::TyConApp>(Access::node(*this).v).con;
}
const std::vector<KindRep>& KindRep::args() const {
  return part<KindRepNode::TyConApp>(Access::node(*this).v).args;
}
Int KindRep::var() const { return part<KindRepNode::Var>(Access::node(*this).v).index; }
const KindRep& KindRep::fun() const { return part<KindRepNode::App>(Access::node(*this).v).fun; }
const KindRep& KindRep::arg() const {
  // Both Fun and App have an argument, so Fun is tried first and anything else must be an App.
  if (const auto* f = std::get_if<KindRepNode::Fun>(&Access::node(*this).v)) return f->arg;
  return part<KindRepNode::App>(Access::node(*this).v).arg;
}
const KindRep& KindRep::res() const { return part<KindRepNode::Fun>(Access::node(*this).v).res; }
const RuntimeRep& KindRep::runtimeRep() const {
  return part<KindRepNode::Type>(Access::node(*this).v).rep;
}
TypeLitSort KindRep::litSort() const {
  if (const auto* s = std::get_if<KindRepNode::LitS>(&Access::node(*this).v)) return s->sort;
  return part<KindRepNode::LitD>(Access::node(*this).v).sort;
}
String KindRep::litText() const {
  // The static form is decoded from UTF-8 on every call, which is why the text is returned by
  // value and not by reference.
  if (const auto* s = std::get_if<KindRepNode::LitS>(&Access::node(*this).v))
    return fromUtf8(s->text);
  return part<KindRepNode::LitD>(Access::node(*this).v).text;
}
const char* KindRep::litStatic() const {
  return part<KindRepNode::LitS>(Access::node(*this).v).text;
}

// Structural comparison, since kind nodes carry no fingerprint. It pops a pair, checks what the
// two nodes hold themselves and queues their children; a single mismatch ends it, and an empty
// list means equality.
bool operator==(const KindRep& a, const KindRep& b) {
  std::vector<std::pair<const KindRep*, const KindRep*>> todo{{&a, &b}};
  while (!todo.empty()) {
    auto [x, y] = todo.back();
    todo.pop_back();
    const auto& xv = Access::node(*x).v;
    const auto& yv = Access::node(*y).v;
    if (&xv == &yv) continue;
    auto isLit = [](KindRep::Tag t) {
      return t == KindRep::Tag::KindRepTypeLitS || t == KindRep::Tag::KindRepTypeLitD;
    };
    // The two literal forms differ only in how they store the text, so they are compared by sort
    // and text. This has to precede the index test, which would call a static and an owned copy of
    // the same literal different.
    if (isLit(x->tag()) && isLit(y->tag())) {
      if (x->litSort() != y->litSort() || x->litText() != y->litText()) return false;
      continue;
    }
    if (xv.index() != yv.index()) return false;
    if (const auto* p = std::get_if<KindRepNode::TyConApp>(&xv)) {
      const auto& q = part<KindRepNode::TyConApp>(yv);
      // The sizes must agree before the loop below indexes both argument lists with one counter.
      if (!(p->con == q.con) || p->args.size() != q.args.size()) return false;
      for (std::size_t i = 0; i < p->args.size(); ++i) todo.emplace_back(&p->args[i], &q.args[i]);
    } else if (const auto* v = std::get_if<KindRepNode::Var>(&xv)) {
      if (v->index != part<KindRepNode::Var>(yv).index) return false;
    } else if (const auto* ap = std::get_if<KindRepNode::App>(&xv)) {
      const auto& aq = part<KindRepNode::App>(yv);
      todo.emplace_back(&ap->fun, &aq.fun);
      todo.emplace_back(&ap->arg, &aq.arg);
    } else if (const auto* fp = std::get_if<KindRepNode::Fun>(&xv)) {
      const auto& fq = part<KindRepNode::Fun>(yv);
      todo.emplace_back(&fp->arg, &fq.arg);
      todo.emplace_back(&fp->res, &fq.res);
    } else {
      // Only Type is left here: a pair of literals was handled above, and a literal against
      // another form failed the index test.
      if (!(part<KindRepNode::Type>(xv).rep == part<KindRepNode::Type>(yv).rep)) return false;
    }
  }
  return true;
}

// ---- The platform's constructors --------------------------------------------------------------

namespace {

const String kPackage = U"platform";

// Makes a new constructor node on each call; the functions below that return a reference keep
// theirs in a static.
TyCon baseCon(const char32_t* name, KindRep kind, Int kindArgs = 0) {
  return mkTyCon(kPackage, U"Platform.Base", name, kindArgs, std::move(kind));
}
TyCon reflectionCon(const char32_t* name, KindRep kind) {
  return mkTyCon(kPackage, U"Platform.Typeable", name, 0, std::move(kind));
}
TyCon promotedCon(const char32_t* name, KindRep kind, Int kindArgs = 0) {
  return mkPromotedTyCon(kPackage, U"Platform.Typeable", name, kindArgs, std::move(kind));
}
// The kind that consists of a constructor alone, such as Levity as the kind of 'Lifted.
KindRep conKind(const TyCon& tc) { return KindRepTyConApp(tc, {}); }

const TyCon& runtimeRepTyCon() {
  static const TyCon& c = leak(reflectionCon(U"RuntimeRep", kindRepType()));
  return c;
}
const TyCon& levityTyCon() {
  static const TyCon& c = leak(reflectionCon(U"Levity", kindRepType()));
  return c;
}
const TyCon& multiplicityTyCon() {
  static const TyCon& c = leak(reflectionCon(U"Multiplicity", kindRepType()));
  return c;
}
const TyCon& constraintTyCon() {
  static const TyCon& c = leak(reflectionCon(U"Constraint", kindRepType()));
  return c;
}
const TyCon& typeTyCon() {
  static const TyCon& c =
      leak(reflectionCon(U"TYPE", KindRepFun(conKind(runtimeRepTyCon()), kindRepType())));
  return c;
}
const TyCon& boxedRepCon() {
  static const TyCon& c = leak(
      promotedCon(U"BoxedRep", KindRepFun(conKind(levityTyCon()), conKind(runtimeRepTyCon()))));
  return c;
}
const TyCon& levityCon(Levity l) {
  // Indexed by the value of Levity, so the order of these two entries must follow the enumeration.
  static const std::array<TyCon, 2>& cs =
      leak(std::array<TyCon, 2>{promotedCon(U"Lifted", conKind(levityTyCon())),
                                promotedCon(U"Unlifted", conKind(levityTyCon()))});
  return cs[static_cast<std::size_t>(l)];
}
const TyCon& manyCon() {
  static const TyCon& c = leak(promotedCon(U"Many", conKind(multiplicityTyCon())));
  return c;
}
const TyCon& oneCon() {
  static const TyCon& c = leak(promotedCon(U"One", conKind(multiplicityTyCon())));
  return c;
}

const TyCon& vecCountTyCon() {
  static const TyCon& c = leak(reflectionCon(U"VecCount", kindRepType()));
  return c;
}
const TyCon& vecElemTyCon() {
  static const TyCon& c = leak(reflectionCon(U"VecElem", kindRepType()));
  return c;
}
const TyCon& vecCountCon(VecCount n) {
  // Filled in the order of the enumeration, because the value of n is used directly as the index.
  static const std::vector<TyCon>& cs = leak([] {
    std::vector<TyCon> v;
    for (const char32_t* name : {U"Vec2", U"Vec4", U"Vec8", U"Vec16", U"Vec32", U"Vec64"}) {
      v.push_back(promotedCon(name, conKind(vecCountTyCon())));
    }
    return v;
  }());
  return cs[static_cast<std::size_t>(n)];
}
const TyCon& vecElemCon(VecElem e) {
  static const std::vector<TyCon>& cs = leak([] {
    std::vector<TyCon> v;
    for (const char32_t* name : {U"Int8ElemRep", U"Int16ElemRep", U"Int32ElemRep", U"Int64ElemRep",
                                 U"Word8ElemRep", U"Word16ElemRep", U"Word32ElemRep",
                                 U"Word64ElemRep", U"FloatElemRep", U"DoubleElemRep"}) {
      v.push_back(promotedCon(name, conKind(vecElemTyCon())));
    }
    return v;
  }());
  return cs[static_cast<std::size_t>(e)];
}
// 'VecRep, 'TupleRep, 'SumRep, then the thirteen primitive forms, in `RuntimeRep::Tag` order.
const TyCon& runtimeRepCon(RuntimeRep::Tag t) {
  static const std::vector<TyCon>& cs = leak([] {
    KindRep rr = conKind(runtimeRepTyCon());
    KindRep rrList = KindRepTyConApp(listTyCon(), {rr});
    std::vector<TyCon> v;
    v.push_back(promotedCon(
        U"VecRep", kindRepArrows({conKind(vecCountTyCon()), conKind(vecElemTyCon())}, rr)));
    v.push_back(promotedCon(U"TupleRep", KindRepFun(rrList, rr)));
    v.push_back(promotedCon(U"SumRep", KindRepFun(rrList, rr)));
    // BoxedRep takes position 3 here, ahead of IntRep at 4. Dropping or moving it would make the
    // later tags select the wrong constructor.
    v.push_back(boxedRepCon());
    for (const char32_t* name :
         {U"IntRep", U"Int8Rep", U"Int16Rep", U"Int32Rep", U"Int64Rep", U"WordRep", U"Word8Rep",
          U"Word16Rep", U"Word32Rep", U"Word64Rep", U"AddrRep", U"FloatRep", U"DoubleRep"}) {
      v.push_back(promotedCon(name, rr));
    }
    return v;
  }());
  return cs[static_cast<std::size_t>(t)];
}
// The promoted list constructors '[] :: [k] and ': :: k -> [k] -> [k], at one kind argument.
const TyCon& promotedNilCon() {
  static const TyCon& c =
      leak(promotedCon(U"[]", KindRepTyConApp(listTyCon(), {KindRepVar(0)}), 1));
  return c;
}
const TyCon& promotedConsCon() {
  static const TyCon& c = leak([] {
    KindRep list = KindRepTyConApp(listTyCon(), {KindRepVar(0)});
    return promotedCon(U":", kindRepArrows({KindRepVar(0), list}, list), 1);
  }());
  return c;
}

const TyCon& symbolTyCon() {
  static const TyCon& c = leak(reflectionCon(U"Symbol", kindRepType()));
  return c;
}
const TyCon& naturalTyCon() {
  static const TyCon& c = leak(baseCon(U"Natural", kindRepType()));
  return c;
}
const TyCon& charTyCon() {
  static const TyCon& c = leak(baseCon(U"Char", kindRepType()));
  return c;
}

// A type-level literal: a constructor named by the literal's display, of its sort's kind.
TyCon literalCon(TypeLitSort sort, const String& text) {
  String name;
  // All literals share one package and module, and mkTyCon() does not hash the kind. Only the
  // spelling of the name therefore keeps a symbol, a number and a character apart.
  const TyCon* kind = &symbolTyCon();
  switch (sort) {
    case TypeLitSort::TypeLitSymbol:
      showStringLiteral(text, name);
      break;
    case TypeLitSort::TypeLitNat:
      name = text;
      kind = &naturalTyCon();
      break;
    case TypeLitSort::TypeLitChar:
      // Text that is not exactly one character long cannot be shown as a character literal, so it
      // falls back to the string form but keeps the kind Char.
      if (text.size() == 1) {
        showCharLiteral(text[0], name);
      } else {
        showStringLiteral(text, name);
      }
      kind = &charTyCon();
      break;
  }
  return mkTyCon(kPackage, U"Platform.Typeable", std::move(name), 0, conKind(*kind));
}

}  // namespace

const KindRep& kindRepType() {
  // Uses the TYPE form of KindRep and not the constructor from typeTyCon(). That constructor needs
  // this kind to state its own, so going through it would re-enter a static that is still being
  // initialised.
  static const KindRep& k = leak(KindRepTYPE(RuntimeRep::BoxedRep(Levity::Lifted)));
  return k;
}
const KindRep& kindRepConstraint() {
  static const KindRep& k = leak(conKind(constraintTyCon()));
  return k;
}
KindRep kindRepArrows(const std::vector<KindRep>& args, KindRep res) {
  // Folds from the right: for {a, b} and r it makes b -> r first and then a -> (b -> r). With no
  // arguments, res comes back unchanged.
  for (auto it = args.rbegin(); it != args.rend(); ++it) res = KindRepFun(*it, std::move(res));
  return res;
}

const TyCon& funTyCon() {
  static const TyCon& c = leak(baseCon(
      U"FUN",
      kindRepArrows({conKind(multiplicityTyCon()), kindRepType(), kindRepType()}, kindRepType())));
  return c;
}
const TyCon& listTyCon() {
  static const TyCon& c = leak(baseCon(U"[]", KindRepFun(kindRepType(), kindRepType())));
  return c;
}
TyCon tupleTyCon(Int arity) {
  FOUNDRY_ASSERT(arity >= 2);
  // The name has one comma fewer than there are components: "(,)" for 2 and "(,,)" for 3.
  // isTupleCon() depends on this spelling.
  String name = U"(";
  name.append(static_cast<std::size_t>(arity - 1), U',');
  name += U')';
  std::vector<KindRep> args(static_cast<std::size_t>(arity), kindRepType());
  return baseCon(name.c_str(), kindRepArrows(args, kindRepType()));
}

// ---- Type representations ---------------------------------------------------------------------

namespace {

const TypeRepNode& nodeOf(const SomeTypeRep& r) { return Access::node(r); }

// A constructor that was given kind arguments does not match, even when its TyCon is the one asked
// for.
bool isTyCon(const TypeRepNode& n, const TyCon& tc) {
  const auto* c = std::get_if<TypeRepNode::Con>(&n.v);
  return c != nullptr && c->kindArgs.empty() && c->con == tc;
}

// fp must be the fingerprint of FUN applied to mult, arg and res one after another. Any other
// value would make the function type unequal to the same type built by application.
SomeTypeRep makeFun(SomeTypeRep mult, SomeTypeRep arg, SomeTypeRep res, Fingerprint fp) {
  return Access::make(TypeRepNode::Fun{std::move(mult), std::move(arg), std::move(res)}, fp);
}

const SomeTypeRep& manyRep() {
  static const SomeTypeRep& r = leak(mkTrCon(manyCon()));
  return r;
}
const SomeTypeRep& funConRep() {
  static const SomeTypeRep& r = leak(mkTrCon(funTyCon()));
  return r;
}

void displayNode(const TypeRepNode& root, int d, String& out);

String display(const TypeRepNode& n) {
  String s;
  displayNode(n, 0, s);
  return s;
}

// The representation of a runtime representation's promoted form, for the kinds TYPE r.
// Instantiation works through a list of pending nodes, so its depth is that of no call stack.
struct Pending {
  // Exactly one of kind and rep is set; the other is null.
  const KindRep* kind;    // a kind, or
  const RuntimeRep* rep;  // a runtime representation
  // False until the children have been queued. An entry is seen twice: once to queue them and once
  // to combine their results.
  bool expanded;
};

SomeTypeRep instantiate(const KindRep& root, const TyCon& owner,
                        const std::vector<SomeTypeRep>& kindArgs) {
  // For the kind Var 0 -> Type, the Fun entry queues both children and records a count of 2. Var 0
  // puts its kind argument on `done`, Type puts the ordinary kind after it, and the second visit
  // to Fun takes both and leaves one arrow.
  std::vector<Pending> todo{{&root, nullptr, false}};
  std::vector<SomeTypeRep> done;
  auto childrenOf = [](const Pending& p, std::vector<Pending>& out) {
    auto push = [&](const KindRep& k) { out.push_back({&k, nullptr, false}); };
    auto pushRep = [&](const RuntimeRep& r) { out.push_back({nullptr, &r, false}); };
    std::size_t first = out.size();
    if (p.kind != nullptr) {
      const auto& v = Access::node(*p.kind).v;
      if (const auto* a = std::get_if<KindRepNode::TyConApp>(&v)) {
        for (const auto& k : a->args) push(k);
      } else if (const auto* ap = std::get_if<KindRepNode::App>(&v)) {
        push(ap->fun);
        push(ap->arg);
      } else if (const auto* f = std::get_if<KindRepNode::Fun>(&v)) {
        push(f->arg);
        push(f->res);
      } else if (const auto* t = std::get_if<KindRepNode::Type>(&v)) {
        // The common kind Type queues no child, and the empty `parts` further down then selects
        // the cached ordinaryTypeKind().
        if (!(t->rep == RuntimeRep::BoxedRep(Levity::Lifted))) pushRep(t->rep);
      }
    } else if (p.rep->tag() == RuntimeRep::Tag::TupleRep ||
               p.rep->tag() == RuntimeRep::Tag::SumRep) {
      for (const auto& r : p.rep->reps()) pushRep(r);
    }
    // Pushed in reverse, so that the first child is done first and its result lands first.
    std::reverse(out.begin() + static_cast<std::ptrdiff_t>(first), out.end());
    return out.size() - first;
  };
  std::vector<std::size_t> counts;  // children of each expanded entry, innermost last
  while (!todo.empty()) {
    if (!todo.back().expanded) {
      todo.back().expanded = true;
      // A copy is needed because childrenOf() pushes onto the same vector, which may reallocate
      // and leave a reference to the entry dangling.
      Pending p = todo.back();
      counts.push_back(childrenOf(p, todo));
      continue;
    }
    Pending p = todo.back();
    todo.pop_back();
    // An entry finishes only after all entries above it, so the last count belongs to it and its n
    // results are the last n on `done`, in child order.
    std::size_t n = counts.back();
    counts.pop_back();
    std::vector<SomeTypeRep> parts(
        std::make_move_iterator(done.end() - static_cast<std::ptrdiff_t>(n)),
        std::make_move_iterator(done.end()));
    done.erase(done.end() - static_cast<std::ptrdiff_t>(n), done.end());
    if (p.kind != nullptr) {
      const auto& v = Access::node(*p.kind).v;
      if (const auto* a = std::get_if<KindRepNode::TyConApp>(&v)) {
        // Type arguments are applied one at a time from the left, so T a b becomes (T a) b.
        SomeTypeRep r = mkTrCon(a->con);
        for (auto& x : parts) r = mkTrApp(std::move(r), std::move(x));
        done.push_back(std::move(r));
      } else if (const auto* var = std::get_if<KindRepNode::Var>(&v)) {
        // A kind may refer only to arguments its owner was given: with one kind argument, Var 0 is
        // accepted and Var 1 is reported with the owner's name.
        if (var->index < 0 || static_cast<std::size_t>(var->index) >= kindArgs.size()) {
          String msg = U"typeRepKind: kind variable ";
          showDecimal(var->index, msg);
          msg += U" out of range for ";
          msg += tyConName(owner);
          error(std::move(msg));
        }
        done.push_back(kindArgs[static_cast<std::size_t>(var->index)]);
      } else if (std::holds_alternative<KindRepNode::App>(v)) {
        done.push_back(mkTrApp(std::move(parts[0]), std::move(parts[1])));
      } else if (std::holds_alternative<KindRepNode::Fun>(v)) {
        done.push_back(mkTrFun(std::move(parts[0]), std::move(parts[1])));
      } else if (std::holds_alternative<KindRepNode::Type>(v)) {
        done.push_back(parts.empty() ? ordinaryTypeKind()
                                     : mkTrApp(mkTrCon(typeTyCon()), std::move(parts[0])));
      } else {
        // The forms tested above leave only the two literal ones.
        done.push_back(mkTrCon(literalCon(p.kind->litSort(), p.kind->litText())));
      }
      continue;
    }
    const RuntimeRep& rr = *p.rep;
    switch (rr.tag()) {
      case RuntimeRep::Tag::VecRep:
        done.push_back(
            mkTrApp(mkTrApp(mkTrCon(runtimeRepCon(rr.tag())), mkTrCon(vecCountCon(rr.vecCount()))),
                    mkTrCon(vecElemCon(rr.vecElem()))));
        break;
      case RuntimeRep::Tag::TupleRep:
      case RuntimeRep::Tag::SumRep: {
        SomeTypeRep elemKind = mkTrCon(runtimeRepTyCon());
        SomeTypeRep list = mkTrCon(promotedNilCon(), {elemKind});
        SomeTypeRep cons = mkTrCon(promotedConsCon(), {elemKind});
        // Builds the promoted list from its end. For IntRep and FloatRep it starts with '[], puts
        // 'FloatRep in front and then 'IntRep; with no parts it stays '[]. cons is used again on
        // every round and so is not moved.
        for (auto it = parts.rbegin(); it != parts.rend(); ++it) {
          list = mkTrApp(mkTrApp(cons, std::move(*it)), std::move(list));
        }
        done.push_back(mkTrApp(mkTrCon(runtimeRepCon(rr.tag())), std::move(list)));
        break;
      }
      case RuntimeRep::Tag::BoxedRep:
        done.push_back(mkTrApp(mkTrCon(boxedRepCon()), mkTrCon(levityCon(rr.levity()))));
        break;
      default:
        done.push_back(mkTrCon(runtimeRepCon(rr.tag())));
        break;
    }
  }
  // Each finished entry replaces its children's results by one, so the root's result is all that
  // remains.
  return std::move(done.back());
}

}  // namespace

Fingerprint typeRepFingerprint(const SomeTypeRep& rep) { return nodeOf(rep).fingerprint; }

bool sameTypeRep(const SomeTypeRep& a, const SomeTypeRep& b) {
  // A function node and the equivalent chain of applications of FUN compare equal, because their
  // fingerprints are computed alike.
  return nodeOf(a).fingerprint == nodeOf(b).fingerprint;
}

bool operator==(const SomeTypeRep& a, const SomeTypeRep& b) { return sameTypeRep(a, b); }

SomeTypeRep mkTrCon(TyCon con, std::vector<SomeTypeRep> kindArgs) {
  // Without kind arguments the representation keeps the constructor's own fingerprint;
  // displayNode() relies on this to recognise a multiplicity. With them, they are hashed in order
  // under a separate domain.
  Fingerprint fp = tyConFingerprint(con);
  if (!kindArgs.empty()) {
    Hasher h(kDomainConAt);
    h.fingerprint(fp);
    for (const auto& k : kindArgs) h.fingerprint(typeRepFingerprint(k));
    fp = h.finish();
  }
  return Access::make(TypeRepNode::Con{std::move(con), std::move(kindArgs)}, fp);
}

SomeTypeRep mkTrApp(SomeTypeRep f, SomeTypeRep x) {
  // Taken before f and x are moved from. No kinds are checked here, and the result is an App node
  // even when f is FUN m a.
  Fingerprint fp = appFingerprint(typeRepFingerprint(f), typeRepFingerprint(x));
  return Access::make(TypeRepNode::App{std::move(f), std::move(x)}, fp);
}

SomeTypeRep mkTrFun(SomeTypeRep arg, SomeTypeRep res) {
  // Hashes ((FUN Many) arg) res step by step, exactly as three calls of mkTrApp() would, but
  // without building the intermediate nodes.
  Fingerprint fp = appFingerprint(
      appFingerprint(appFingerprint(typeRepFingerprint(funConRep()), typeRepFingerprint(manyRep())),
                     typeRepFingerprint(arg)),
      typeRepFingerprint(res));
  return makeFun(manyRep(), std::move(arg), std::move(res), fp);
}

SomeTypeRep mkTrAppChecked(SomeTypeRep f, SomeTypeRep x) {
  // The kind of f must be an arrow whose left side is the kind of x. Applying Maybe, of kind Type
  // -> Type, to Int passes; applying Int to anything stops at the first error.
  SomeTypeRep kf = typeRepKind(f);
  std::optional<FunParts> arrow = matchFun(kf);
  if (!arrow) {
    String msg = U"mkTrAppChecked: applied non-arrow type " + display(nodeOf(f)) + U" :: " +
                 display(nodeOf(kf));
    error(std::move(msg));
  }
  SomeTypeRep kx = typeRepKind(x);
  if (!sameTypeRep(arrow->arg, kx)) {
    String msg = U"mkTrAppChecked: " + display(nodeOf(f)) + U" expects an argument of kind " +
                 display(nodeOf(arrow->arg)) + U", but " + display(nodeOf(x)) + U" has kind " +
                 display(nodeOf(kx));
    error(std::move(msg));
  }
  // FUN m a applied to its last argument is the function type.
  if (const auto* outer = std::get_if<TypeRepNode::App>(&nodeOf(f).v)) {
    // f has the shape (FUN m) a, so inner->arg is the multiplicity and outer->arg the argument
    // type. Storing a Fun node here lets matchFun() and the arrow display recognise the result.
    if (const auto* inner = std::get_if<TypeRepNode::App>(&nodeOf(outer->fun).v)) {
      if (isTyCon(nodeOf(inner->fun), funTyCon())) {
        // Must be computed before x is moved into the new node. f stays intact because inner and
        // outer point into its nodes.
        Fingerprint fp = appFingerprint(typeRepFingerprint(f), typeRepFingerprint(x));
        return makeFun(inner->arg, outer->arg, std::move(x), fp);
      }
    }
  }
  return mkTrApp(std::move(f), std::move(x));
}

std::variant<IsCon, IsApp> splitApp(const SomeTypeRep& rep) {
  const auto& v = nodeOf(rep).v;
  if (const auto* c = std::get_if<TypeRepNode::Con>(&v)) return IsCon{c->con, c->kindArgs};
  if (const auto* a = std::get_if<TypeRepNode::App>(&v)) return IsApp{a->fun, a->arg};
  const auto& f = part<TypeRepNode::Fun>(v);
  // A function type has no stored application, so one is made: Int -> Bool splits into FUN Many
  // Int and Bool. Applying the first part to the second gives back the same fingerprint.
  return IsApp{mkTrApp(mkTrApp(funConRep(), f.mult), f.arg), f.res};
}

std::optional<FunParts> matchFun(const SomeTypeRep& rep) {
  const auto* f = std::get_if<TypeRepNode::Fun>(&nodeOf(rep).v);
  // Only the ordinary arrow matches; a function type with another multiplicity gives nullopt, as
  // does anything that is not a Fun node.
  if (f == nullptr || !sameTypeRep(f->mult, manyRep())) return std::nullopt;
  return FunParts{f->arg, f->res};
}

SomeTypeRep typeRepKind(const SomeTypeRep& rep) {
  // The application spine: spine[0] is rep, the last entry its head.
  std::vector<const SomeTypeRep*> spine{&rep};
  // Collects one entry per application down to the head. For Either Int Bool these are Either Int
  // Bool, Either Int and Either.
  while (const auto* a = std::get_if<TypeRepNode::App>(&nodeOf(*spine.back()).v)) {
    spine.push_back(&a->fun);
  }
  const TypeRepNode& head = nodeOf(*spine.back());
  // Stands when the head is a function type, whose kind is always Type; a constructor head
  // replaces it below.
  SomeTypeRep kind = ordinaryTypeKind();
  if (const auto* c = std::get_if<TypeRepNode::Con>(&head.v)) {
    kind = instantiate(tyConKindRep(c->con), c->con, c->kindArgs);
  }
  // Strips one arrow per argument, starting at the head. Either begins with Type -> Type -> Type,
  // and the two arguments of Either Int Bool leave Type. Argument kinds are not compared here;
  // mkTrAppChecked() does that.
  for (std::size_t i = spine.size() - 1; i > 0; --i) {
    const auto* arrow = std::get_if<TypeRepNode::Fun>(&nodeOf(kind).v);
    if (arrow == nullptr)
      error(U"typeRepKind: applied non-arrow type " + display(nodeOf(*spine[i])));
    // arrow points into the node that kind holds, and assigning to kind may free that node, so the
    // result is copied out first.
    SomeTypeRep res = arrow->res;
    kind = std::move(res);
  }
  return kind;
}

const SomeTypeRep& ordinaryTypeKind() {
  // Built directly from applications, since instantiate() itself returns this value for the kind
  // Type. It has the fingerprint that the general route through TYPE would give.
  static const SomeTypeRep& k = leak(mkTrApp(
      mkTrCon(typeTyCon()), mkTrApp(mkTrCon(boxedRepCon()), mkTrCon(levityCon(Levity::Lifted)))));
  return k;
}

// ---- Display ----------------------------------------------------------------------------------

namespace {

// Text to append, or a node to display at a precedence. Display works through a list of these,
// so that its depth is that of no call stack.
struct Piece {
  // Null for a piece of plain text, which then stands in `text`.
  const TypeRepNode* node;
  int prec;
  // A view that owns nothing, so it may only refer to text that outlives the list; the pieces
  // queued below are string literals.
  std::u32string_view text;
};

bool isTupleCon(const TyCon& tc, std::size_t n) {
  const String& name = tyConName(tc);
  // The length test, n + 1 characters for n components, comes before tupleTyCon() has to build and
  // hash a constructor. The last comparison rules out a constructor of the same name from another
  // module. A tuple constructor with too few arguments fails and is shown in prefix form.
  return n >= 2 && name.size() == n + 1 && name.front() == U'(' && name[1] == U',' &&
         tc == tupleTyCon(static_cast<Int>(n));
}

void displayNode(const TypeRepNode& root, int d, String& out) {
  const Fingerprint typeKind = typeRepFingerprint(ordinaryTypeKind());
  const Fingerprint many = typeRepFingerprint(manyRep());
  // The fingerprint of the constructor can stand for that of its representation, because 'One has
  // no kind arguments.
  const Fingerprint one = tyConFingerprint(oneCon());
  std::vector<Piece> todo{{&root, d, {}}};
  std::vector<const TypeRepNode*> args;
  // The list is last in, first out, so what is to be printed last must be queued first. Opening
  // brackets skip the list and go straight to the output.
  auto text = [&](std::u32string_view s) { todo.push_back({nullptr, 0, s}); };
  auto node = [&](const SomeTypeRep& r, int prec) { todo.push_back({&nodeOf(r), prec, {}}); };
  while (!todo.empty()) {
    Piece p = todo.back();
    todo.pop_back();
    if (p.node == nullptr) {
      out += p.text;
      continue;
    }
    const auto& v = p.node->v;
    if (const auto* c = std::get_if<TypeRepNode::Con>(&v)) {
      out += tyConName(c->con);
    } else if (const auto* f = std::get_if<TypeRepNode::Fun>(&v)) {
      // The argument is shown at 9 and the result at 8, so only an arrow on the left gets
      // parentheses: (a -> b) -> c, but a -> b -> c.
      bool paren = p.prec > 8;
      if (paren) out += U'(';
      if (paren) text(U")");
      node(f->res, 8);
      Fingerprint m = typeRepFingerprint(f->mult);
      if (m == many) {
        text(U" -> ");
      } else if (m == one) {
        text(U" %1 -> ");
      } else {
        // Queued backwards, this reads as the argument, " %", the multiplicity and " -> ", then
        // the result.
        text(U" -> ");
        node(f->mult, 10);
        text(U" %");
      }
      node(f->arg, 9);
    } else if (p.node->fingerprint == typeKind) {
      // Tested before the application is taken apart, or the kind Type would be spelled out as
      // TYPE applied to its runtime representation.
      out += U"Type";
    } else {
      args.clear();
      const TypeRepNode* head = p.node;
      while (const auto* a = std::get_if<TypeRepNode::App>(&head->v)) {
        args.push_back(&nodeOf(a->arg));
        head = &nodeOf(a->fun);
      }
      // args now holds the arguments last first.
      const auto* con = std::get_if<TypeRepNode::Con>(&head->v);
      // Only a list constructor with exactly one argument takes brackets; by itself it is a plain
      // Con and prints its name, "[]".
      if (con != nullptr && args.size() == 1 && con->con == listTyCon()) {
        out += U'[';
        text(U"]");
        todo.push_back({args[0], 0, {}});
      } else if (con != nullptr && isTupleCon(con->con, args.size())) {
        out += U'(';
        text(U")");
        // Queuing from the last component to the first makes them come out in reading order. For
        // (Int,Bool), Bool, the comma and Int are queued, and Int is then taken first.
        for (std::size_t i = 0; i < args.size(); ++i) {
          if (i > 0) text(U",");
          todo.push_back({args[i], 0, {}});
        }
      } else {
        // Arguments are shown at 10, so an application inside another gets parentheses, as in
        // Maybe (Maybe Int), while a bare constructor does not.
        bool paren = p.prec > 9;
        if (paren) out += U'(';
        if (paren) text(U")");
        for (const TypeRepNode* a : args) {
          todo.push_back({a, 10, {}});
          text(U" ");
        }
        // Queued last so that it prints first, with the space and the first argument behind it. At
        // 9, a function type in head position is put in parentheses.
        todo.push_back({head, 9, {}});
      }
    }
  }
}

}  // namespace

void Show<SomeTypeRep>::showsPrec(int d, const SomeTypeRep& rep, String& out) {
  displayNode(nodeOf(rep), d, out);
}

// ---- The platform's types ---------------------------------------------------------------------

namespace {
// Each call makes new nodes, but their fingerprints come from the same names, so repeated calls
// give equal representations.
SomeTypeRep baseType(const char32_t* name) { return mkTrCon(baseCon(name, kindRepType())); }
}  // namespace

SomeTypeRep Typeable<Int>::typeRep() { return baseType(U"Int"); }
SomeTypeRep Typeable<Word>::typeRep() { return baseType(U"Word"); }
SomeTypeRep Typeable<Int8>::typeRep() { return baseType(U"Int8"); }
SomeTypeRep Typeable<Int16>::typeRep() { return baseType(U"Int16"); }
SomeTypeRep Typeable<Int32>::typeRep() { return baseType(U"Int32"); }
SomeTypeRep Typeable<Word8>::typeRep() { return baseType(U"Word8"); }
SomeTypeRep Typeable<Word16>::typeRep() { return baseType(U"Word16"); }
SomeTypeRep Typeable<Word32>::typeRep() { return baseType(U"Word32"); }
// Uses the cached constructor that also serves as the kind of character literals.
SomeTypeRep Typeable<Char>::typeRep() { return mkTrCon(charTyCon()); }
SomeTypeRep Typeable<bool>::typeRep() { return baseType(U"Bool"); }
SomeTypeRep Typeable<Unit>::typeRep() { return baseType(U"()"); }
SomeTypeRep Typeable<Double>::typeRep() { return baseType(U"Double"); }
SomeTypeRep Typeable<Integer>::typeRep() { return baseType(U"Integer"); }
SomeTypeRep Typeable<Float>::typeRep() { return baseType(U"Float"); }

TyCon TypeableCon<std::optional>::tyCon() {
  // The name given here is what gets hashed and displayed, so an optional Int prints as "Maybe
  // Int".
  return baseCon(U"Maybe", KindRepFun(kindRepType(), kindRepType()));
}
TyCon TypeableCon<Either>::tyCon() {
  return baseCon(U"Either", kindRepArrows({kindRepType(), kindRepType()}, kindRepType()));
}

}  // namespace foundry::platform
