// platform/reflect/typeable.hpp
//
// Type reflection: runtime representations of types. A `SomeTypeRep` represents any type: a type
// constructor (`TyCon`, with the kind arguments it is instantiated at), an application of one
// representation to another, or a function type. `TypeRep<A>` is the representation of the one
// C++ type A. Representations carry a 128-bit `Fingerprint` and are equal when their fingerprints
// are; each has a kind (itself a representation) and a display text. A `TyCon` names its package,
// module and constructor and carries its kind as a `KindRep`.
//
//   namespace platform = foundry::platform;
//   using platform::Int;
//   platform::show(platform::typeRep<std::optional<Int>>());            // U"Maybe Int"
//   platform::show(platform::typeRep<std::function<bool(Int, Int)>>()); // U"Int -> Int -> Bool"
//   platform::sameTypeRep(platform::typeRep<Int>(), platform::typeRep<platform::Word>());  // false
//   auto maybe = platform::mkTrCon(platform::tyCon<std::optional>());
//   platform::show(platform::typeRepKind(maybe));                        // U"Type -> Type"
//
// Making a type reflectable: specialise `Typeable<T>` with `static SomeTypeRep typeRep()`; a class
// template (a type constructor, or an interface keyed on a tag) registers its constructor with
// `TypeableCon<F>` (`static TyCon tyCon()`, and `dataCon()` for the promoted constructor of a
// wrapper type). Platform types belong to package "platform": the basic types to module
// "Platform.Base", the kinds and promoted constructors to "Platform.Typeable".
//
// Values are immutable handles on shared counted nodes (counted.hpp): copying one is a
// reference-count increment, and any number of threads may use them at once. Display, kinds,
// equality and release run in constant stack depth whatever the depth of a representation.
#pragma once

#include <concepts>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <tuple>
#include <type_traits>
#include <utility>
#include <variant>
#include <vector>

#include <platform/core/base.hpp>
#include <platform/core/show.hpp>
#include <platform/memory/counted.hpp>
#include <platform/reflect/module.hpp>

namespace foundry::platform {

// ---- Fingerprints -----------------------------------------------------------------------------

// A 128-bit hash: two 64-bit words, the first and the second.
struct Fingerprint {
  Word64 first = 0;
  Word64 second = 0;
  friend constexpr bool operator==(const Fingerprint&, const Fingerprint&) = default;
  friend constexpr auto operator<=>(const Fingerprint&, const Fingerprint&) = default;
};

// Displays as 32 lower-case hexadecimal digits, the first word first.
template <>
struct Show<Fingerprint> {
  static void showsPrec(int d, const Fingerprint& f, String& out);
};

// ---- Runtime representations and their enumerations -------------------------------------------

// The element count of a vector representation, in declaration order (positions 0 to 5).
enum class VecCount { Vec2, Vec4, Vec8, Vec16, Vec32, Vec64 };
// The element type of a vector representation, in declaration order (positions 0 to 9).
enum class VecElem {
  Int8ElemRep,
  Int16ElemRep,
  Int32ElemRep,
  Int64ElemRep,
  Word8ElemRep,
  Word16ElemRep,
  Word32ElemRep,
  Word64ElemRep,
  FloatElemRep,
  DoubleElemRep
};

// The value at a declaration position. A position out of range raises ErrorCall
// "toEnum{VecCount}: tag (<pos>) is outside of enumeration's range (0,5)" (for `VecElem`:
// "toEnum{VecElem}: tag (<pos>) is outside of enumeration's range (0,9)").
[[nodiscard]] VecCount vecCountFromPosition(Int pos);
[[nodiscard]] VecElem vecElemFromPosition(Int pos);

enum class Levity { Lifted, Unlifted };

// The sort of a type-level literal: a symbol (text), a natural number or a character.
enum class TypeLitSort { TypeLitSymbol, TypeLitNat, TypeLitChar };

// How values of a kind of types are represented at run time: a vector, an unboxed tuple or sum of
// representations, a boxed value of a levity, or one of the thirteen primitive forms.
class RuntimeRep {
 public:
  // The forms, in declaration order.
  enum class Tag {
    VecRep,
    TupleRep,
    SumRep,
    BoxedRep,
    IntRep,
    Int8Rep,
    Int16Rep,
    Int32Rep,
    Int64Rep,
    WordRep,
    Word8Rep,
    Word16Rep,
    Word32Rep,
    Word64Rep,
    AddrRep,
    FloatRep,
    DoubleRep
  };

  // One of the thirteen forms without parts (`IntRep` to `DoubleRep`); any other tag is a
  // program fault.
  explicit RuntimeRep(Tag primitive);
  static RuntimeRep VecRep(VecCount count, VecElem elem);
  static RuntimeRep TupleRep(std::vector<RuntimeRep> reps);
  static RuntimeRep SumRep(std::vector<RuntimeRep> reps);
  static RuntimeRep BoxedRep(Levity levity);

  [[nodiscard]] Tag tag() const noexcept { return tag_; }
  // The parts of each form; asking a form for another form's part is a program fault.
  [[nodiscard]] VecCount vecCount() const;
  [[nodiscard]] VecElem vecElem() const;
  [[nodiscard]] const std::vector<RuntimeRep>& reps() const;  // TupleRep, SumRep
  [[nodiscard]] Levity levity() const;

  friend bool operator==(const RuntimeRep& a, const RuntimeRep& b);

 private:
  RuntimeRep(Tag tag, std::uint8_t part1, std::uint8_t part2, Ref<Counted> reps)
      : tag_(tag), part1_(part1), part2_(part2), reps_(std::move(reps)) {}
  Tag tag_;
  std::uint8_t part1_;  // count, or levity
  std::uint8_t part2_;  // element
  Ref<Counted> reps_;   // the parts of a tuple or sum (typeable.cpp), released link by link
};

// ---- Type constructors and kinds --------------------------------------------------------------

namespace detail {
struct TyConNode;
struct KindRepNode;
struct TypeRepNode;
struct Access;  // builds handles and reaches their nodes
}  // namespace detail

class KindRep;

// A type constructor: package, module and name, the number of kind arguments it takes, its kind,
// and the fingerprint computed from the three names. Two constructors with the same three names
// are the same constructor. Build one with `mkTyCon`.
class TyCon {
 public:
  // Equal when the fingerprints are.
  friend bool operator==(const TyCon& a, const TyCon& b);

 private:
  explicit TyCon(Ref<Counted> node) : node_(std::move(node)) {}
  Ref<Counted> node_;  // a detail::TyConNode
  friend struct detail::Access;
};

// The kind of a type constructor, in one of seven forms: a constructor applied to argument kinds,
// the kind variable bound at a position among the constructor's kind arguments (counted from 0),
// an application of a kind to a kind, an arrow kind, the kind of the types of a runtime
// representation, and a type-level literal whose text is kept as a static NUL-terminated UTF-8
// string or as a character string. Build one with the functions below, named after the forms.
class KindRep {
 public:
  enum class Tag {
    KindRepTyConApp,
    KindRepVar,
    KindRepApp,
    KindRepFun,
    KindRepTYPE,
    KindRepTypeLitS,
    KindRepTypeLitD
  };

  [[nodiscard]] Tag tag() const;
  // The parts of each form; asking a form for another form's part is a program fault.
  [[nodiscard]] const TyCon& tyCon() const;                // KindRepTyConApp
  [[nodiscard]] const std::vector<KindRep>& args() const;  // KindRepTyConApp
  [[nodiscard]] Int var() const;                           // KindRepVar
  [[nodiscard]] const KindRep& fun() const;                // KindRepApp: the function
  [[nodiscard]] const KindRep& arg() const;                // KindRepApp, KindRepFun: the argument
  [[nodiscard]] const KindRep& res() const;                // KindRepFun: the result
  [[nodiscard]] const RuntimeRep& runtimeRep() const;      // KindRepTYPE
  [[nodiscard]] TypeLitSort litSort() const;               // both literal forms
  [[nodiscard]] String litText() const;                    // both literal forms (S: decoded)
  [[nodiscard]] const char* litStatic() const;             // KindRepTypeLitS

  // Structural equality; constructors compare by fingerprint, and the two literal forms are
  // equal when their sorts and texts are.
  friend bool operator==(const KindRep& a, const KindRep& b);

 private:
  explicit KindRep(Ref<Counted> node) : node_(std::move(node)) {}
  Ref<Counted> node_;  // a detail::KindRepNode
  friend struct detail::Access;
};

[[nodiscard]] KindRep KindRepTyConApp(TyCon con, std::vector<KindRep> args);
[[nodiscard]] KindRep KindRepVar(Int index);
[[nodiscard]] KindRep KindRepApp(KindRep fun, KindRep arg);
[[nodiscard]] KindRep KindRepFun(KindRep arg, KindRep res);
[[nodiscard]] KindRep KindRepTYPE(RuntimeRep rep);
// `text` must stay valid for the life of the program (a string literal).
[[nodiscard]] KindRep KindRepTypeLitS(TypeLitSort sort, const char* text);
[[nodiscard]] KindRep KindRepTypeLitD(TypeLitSort sort, String text);

// The kind of ordinary types, `TYPE (BoxedRep Lifted)`, shown as "Type"; shared.
[[nodiscard]] const KindRep& kindRepType();
// The kind of interfaces, "Constraint"; shared.
[[nodiscard]] const KindRep& kindRepConstraint();
// args[0] -> args[1] -> ... -> res.
[[nodiscard]] KindRep kindRepArrows(const std::vector<KindRep>& args, KindRep res);

// A type constructor with its fingerprint, computed from package, module and name.
[[nodiscard]] TyCon mkTyCon(String package, String moduleName, String name, Int kindArgs,
                            KindRep kind);
// The type constructor of a data constructor used at the type level: its name is the data
// constructor's with a leading apostrophe ("'LiftingAccum").
[[nodiscard]] TyCon mkPromotedTyCon(String package, String moduleName, const String& conName,
                                    Int kindArgs, KindRep kind);

[[nodiscard]] const String& tyConPackage(const TyCon& tc);
[[nodiscard]] const String& tyConModule(const TyCon& tc);
[[nodiscard]] const String& tyConName(const TyCon& tc);
[[nodiscard]] Int tyConKindArgs(const TyCon& tc);
[[nodiscard]] const KindRep& tyConKindRep(const TyCon& tc);
[[nodiscard]] Fingerprint tyConFingerprint(const TyCon& tc);

// The module that defines a type constructor.
[[nodiscard]] Module tyConModuleOf(const TyCon& tc);

// A type constructor displays as its name.
template <>
struct Show<TyCon> {
  static void showsPrec(int d, const TyCon& tc, String& out);
};
// A module displays as its name.
template <>
struct Show<Module> {
  static void showsPrec(int, const Module& m, String& out) { out += m.name; }
};

// ---- Type representations ---------------------------------------------------------------------

// A representation of some type. Display forms: a constructor by its name (kind arguments are not
// shown), applications by juxtaposition ("Either Int Bool", arguments in parentheses when they are
// applications or functions), "[a]" for the list constructor applied, "(a,b)" for a tuple
// constructor applied to all its components, "a -> b" for functions (right-nested, "a %1 -> b"
// for a linear one), "Type" for the ordinary-type kind; an application or function is put in
// parentheses above precedence 9 or 8 respectively.
class SomeTypeRep {
 public:
  // `sameTypeRep`.
  friend bool operator==(const SomeTypeRep& a, const SomeTypeRep& b);

 private:
  explicit SomeTypeRep(Ref<Counted> node) : node_(std::move(node)) {}
  Ref<Counted> node_;  // a detail::TypeRepNode
  friend struct detail::Access;
};

// The fingerprint of a representation: a constructor without kind arguments has its `TyCon`'s;
// every other is hashed from the fingerprints of its parts, a function type as the arrow
// constructor applied to its multiplicity, argument and result.
[[nodiscard]] Fingerprint typeRepFingerprint(const SomeTypeRep& rep);
// True when the two fingerprints are equal, both words.
[[nodiscard]] bool sameTypeRep(const SomeTypeRep& a, const SomeTypeRep& b);

// The kind of a representation. A constructor's is its `KindRep` with the kind arguments put for
// its variables; an application's is the result of its function's arrow kind; a function type's
// is the ordinary-type kind. A representation built unchecked whose kind does not exist raises
// ErrorCall: "typeRepKind: applied non-arrow type <f>" or "typeRepKind: kind variable <i> out of
// range for <constructor>".
[[nodiscard]] SomeTypeRep typeRepKind(const SomeTypeRep& rep);

// The two answers of `splitApp`.
struct IsCon {
  TyCon con;
  std::vector<SomeTypeRep> kindArgs;
};
struct IsApp {
  SomeTypeRep fun;
  SomeTypeRep arg;
};
// A constructor with its kind arguments, or an application f x. A function type a -> b comes out
// as the application of (FUN m a) to b, where FUN is the arrow constructor (`funTyCon`) of kind
// Multiplicity -> Type -> Type -> Type and m its multiplicity ('Many, or 'One for a linear one).
[[nodiscard]] std::variant<IsCon, IsApp> splitApp(const SomeTypeRep& rep);

// The argument and result of an unrestricted function type; nothing for any other representation
// (a linear function type included).
struct FunParts {
  SomeTypeRep arg;
  SomeTypeRep res;
};
[[nodiscard]] std::optional<FunParts> matchFun(const SomeTypeRep& rep);

// A constructor at the given kind arguments, unchecked.
[[nodiscard]] SomeTypeRep mkTrCon(TyCon con, std::vector<SomeTypeRep> kindArgs = {});
// f applied to x, unchecked: always an application, even of the arrow constructor.
[[nodiscard]] SomeTypeRep mkTrApp(SomeTypeRep f, SomeTypeRep x);
// f applied to x after checking kinds: the kind of f must be an unrestricted arrow whose argument
// is the kind of x. The arrow constructor applied to its last argument gives the function type;
// anything else an application. A failed check raises ErrorCall
// "mkTrAppChecked: applied non-arrow type <f> :: <kind of f>" or
// "mkTrAppChecked: <f> expects an argument of kind <k>, but <x> has kind <kind of x>".
[[nodiscard]] SomeTypeRep mkTrAppChecked(SomeTypeRep f, SomeTypeRep x);
// The unrestricted function type arg -> res.
[[nodiscard]] SomeTypeRep mkTrFun(SomeTypeRep arg, SomeTypeRep res);

// The ordinary-type kind: TYPE applied to ('BoxedRep 'Lifted); shared.
[[nodiscard]] const SomeTypeRep& ordinaryTypeKind();

// Constructors of the platform that have no C++ class template of their own.
[[nodiscard]] const TyCon& funTyCon();      // "FUN", Multiplicity -> Type -> Type -> Type
[[nodiscard]] const TyCon& listTyCon();     // "[]", Type -> Type
[[nodiscard]] TyCon tupleTyCon(Int arity);  // "(,)", "(,,)", ...; arity at least 2

template <>
struct Show<SomeTypeRep> {
  static void showsPrec(int d, const SomeTypeRep& rep, String& out);
};

// ---- The reflection interface -----------------------------------------------------------------

// `Typeable<T>`: T has a representation; specialise with `static SomeTypeRep typeRep()`.
template <class T>
struct Typeable;

template <class T>
concept IsTypeable = requires {
  { Typeable<T>::typeRep() } -> std::convertible_to<SomeTypeRep>;
};

template <class A>
class TypeRep;

// The representation of T, built once and shared; the reference stays valid for the life of the
// program.
template <IsTypeable T>
[[nodiscard]] const TypeRep<T>& typeRep();

namespace detail {
struct TrustedRep {};
}  // namespace detail

// The representation of the C++ type A: a `SomeTypeRep` known to stand for A.
template <class A>
class TypeRep {
 public:
  TypeRep(detail::TrustedRep, SomeTypeRep rep) : rep_(std::move(rep)) {}
  [[nodiscard]] const SomeTypeRep& some() const noexcept { return rep_; }
  operator const SomeTypeRep&() const noexcept { return rep_; }  // NOLINT: forgets A
  template <class B>
  friend bool operator==(const TypeRep& a, const TypeRep<B>& b) {
    return sameTypeRep(a.rep_, b.some());
  }

 private:
  SomeTypeRep rep_;
};

template <class A>
struct Show<TypeRep<A>> {
  static void showsPrec(int d, const TypeRep<A>& rep, String& out) {
    Show<SomeTypeRep>::showsPrec(d, rep.some(), out);
  }
};

// rep as the representation of A, when it is the same type.
template <IsTypeable A>
[[nodiscard]] std::optional<TypeRep<A>> asTypeRep(const SomeTypeRep& rep) {
  if (!sameTypeRep(rep, typeRep<A>())) return std::nullopt;
  return TypeRep<A>(detail::TrustedRep{}, rep);
}

// `TypeableCon<F>`: the class template F is a reflected type constructor or interface;
// specialise with `static TyCon tyCon()`, and `static TyCon dataCon()` for the promoted
// constructor of a wrapper type.
template <template <class...> class F>
struct TypeableCon;

template <template <class...> class F>
concept IsTypeableCon = requires {
  { TypeableCon<F>::tyCon() } -> std::convertible_to<TyCon>;
};

// F's constructor, built once and shared.
template <template <class...> class F>
  requires IsTypeableCon<F>
[[nodiscard]] const TyCon& tyCon() {
  static const TyCon* const con = new TyCon(TypeableCon<F>::tyCon());
  return *con;
}

// The promoted constructor of the wrapper type F, built once and shared.
template <template <class...> class F>
  requires requires {
    { TypeableCon<F>::dataCon() } -> std::convertible_to<TyCon>;
  }
[[nodiscard]] const TyCon& promotedDataCon() {
  static const TyCon* const con = new TyCon(TypeableCon<F>::dataCon());
  return *con;
}

template <IsTypeable T>
const TypeRep<T>& typeRep() {
  // Never destroyed: representations may be asked for while other statics are being destroyed.
  static const TypeRep<T>* const rep = new TypeRep<T>(detail::TrustedRep{}, Typeable<T>::typeRep());
  return *rep;
}

// ---- The platform's types ---------------------------------------------------------------------

// Int64 and Word64 are the same C++ types as Int and Word, and reflect as "Int" and "Word".
template <>
struct Typeable<Int> {
  static SomeTypeRep typeRep();
};
template <>
struct Typeable<Word> {
  static SomeTypeRep typeRep();
};
template <>
struct Typeable<Int8> {
  static SomeTypeRep typeRep();
};
template <>
struct Typeable<Int16> {
  static SomeTypeRep typeRep();
};
template <>
struct Typeable<Int32> {
  static SomeTypeRep typeRep();
};
template <>
struct Typeable<Word8> {
  static SomeTypeRep typeRep();
};
template <>
struct Typeable<Word16> {
  static SomeTypeRep typeRep();
};
template <>
struct Typeable<Word32> {
  static SomeTypeRep typeRep();
};
template <>
struct Typeable<Char> {
  static SomeTypeRep typeRep();
};
template <>
struct Typeable<bool> {
  static SomeTypeRep typeRep();
};
template <>
struct Typeable<Unit> {
  static SomeTypeRep typeRep();
};
template <>
struct Typeable<Double> {
  static SomeTypeRep typeRep();
};
template <>
struct Typeable<Float> {
  static SomeTypeRep typeRep();
};
class Integer;
template <>
struct Typeable<Integer> {
  static SomeTypeRep typeRep();
};

// Lists ("[]"), `Maybe`, `Either` and pairs ("(,)").
template <>
struct TypeableCon<std::vector> {
  static TyCon tyCon() { return listTyCon(); }
};
template <>
struct TypeableCon<std::optional> {
  static TyCon tyCon();
};
template <>
struct TypeableCon<Either> {
  static TyCon tyCon();
};
template <>
struct TypeableCon<std::pair> {
  static TyCon tyCon() { return tupleTyCon(2); }
};

namespace detail {
// con applied to the representations of As, left to right.
template <class... As>
SomeTypeRep applyCon(const TyCon& con) {
  SomeTypeRep r = mkTrCon(con);
  ((r = mkTrApp(std::move(r), platform::typeRep<As>())), ...);
  return r;
}
// A1 -> A2 -> ... -> R.
template <class R, class A, class... As>
SomeTypeRep curried() {
  if constexpr (sizeof...(As) == 0) {
    return mkTrFun(platform::typeRep<std::remove_cvref_t<A>>(), platform::typeRep<R>());
  } else {
    return mkTrFun(platform::typeRep<std::remove_cvref_t<A>>(), curried<R, As...>());
  }
}
}  // namespace detail

// A character string is a list of characters.
template <IsTypeable T>
struct Typeable<std::vector<T>> {
  static SomeTypeRep typeRep() { return detail::applyCon<T>(listTyCon()); }
};
template <>
struct Typeable<String> {
  static SomeTypeRep typeRep() { return detail::applyCon<Char>(listTyCon()); }
};
template <IsTypeable T>
struct Typeable<std::optional<T>> {
  static SomeTypeRep typeRep() { return detail::applyCon<T>(platform::tyCon<std::optional>()); }
};
template <IsTypeable L, IsTypeable R>
struct Typeable<Either<L, R>> {
  static SomeTypeRep typeRep() { return detail::applyCon<L, R>(platform::tyCon<Either>()); }
};
template <IsTypeable A, IsTypeable B>
struct Typeable<std::pair<A, B>> {
  static SomeTypeRep typeRep() { return detail::applyCon<A, B>(tupleTyCon(2)); }
};
template <IsTypeable... Ts>
  requires(sizeof...(Ts) >= 2)
struct Typeable<std::tuple<Ts...>> {
  static SomeTypeRep typeRep() { return detail::applyCon<Ts...>(tupleTyCon(sizeof...(Ts))); }
};

// Functions of one or more arguments, curried: `std::function<R(A, B)>` and `R(A, B)` are
// A -> B -> R. Arguments are reflected without their reference and const qualifiers.
template <class R, class A, class... As>
  requires IsTypeable<R> && IsTypeable<std::remove_cvref_t<A>> &&
           (IsTypeable<std::remove_cvref_t<As>> && ...)
struct Typeable<std::function<R(A, As...)>> {
  static SomeTypeRep typeRep() { return detail::curried<R, A, As...>(); }
};
template <class R, class A, class... As>
  requires IsTypeable<R> && IsTypeable<std::remove_cvref_t<A>> &&
           (IsTypeable<std::remove_cvref_t<As>> && ...)
struct Typeable<R(A, As...)> {
  static SomeTypeRep typeRep() { return detail::curried<R, A, As...>(); }
};

}  // namespace foundry::platform
