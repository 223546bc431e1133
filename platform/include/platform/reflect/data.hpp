// platform/reflect/data.hpp
//
// Data reflection: generic traversal, construction and description of a value's constructor and
// fields. `Data<T>` is the interface; `Constr` describes a constructor (representation, name,
// field names, fixity, data type) and `DataType` a type (name, and an algebraic representation
// with its constructors, an integral one, or none).
//
//   namespace platform = foundry::platform;
//   using platform::Int;
//   platform::showConstr(platform::toConstr(Int{-5}));                  // U"-5"
//   platform::dataTypeName(platform::dataTypeOf(Int{1}));               // U"Platform.Base.Int"
//   platform::gmapQ<Int>([](const auto&) { return Int{1}; }, Int{7});   // {}: no fields
//   platform::gmapMp<platform::MaybeK>([](const auto& d) { return std::optional(d); }, Int{7});
//                                                                       // nullopt: none changed
//
// Implementing `Data<T>` (T also `Typeable`): give at least `gfoldl`, `gunfold`, `toConstr` and
// `dataTypeOf`; the front doors derive every other operation from `gfoldl`. A type whose
// constructors fold to different C++ types (fields of different types, or none) gives
// `gfoldlThen(k, z, x, then)` instead: `then` applied to the fold, inside the branch of x's
// constructor; the defaults pass a `then` that makes one result type of every branch, and its
// `gfoldl` is `gfoldlThen` with the identity (usable where k and z make one type of all of them).
// - `gfoldl(k, z, x)`: z takes the constructor function in curried form (a callable taking the
//   first field and giving a callable for the rest; for no fields, the value itself) and k
//   takes what z or k gave and the next field, in field order: k(k(z(con), a), b).
// - `gunfold(k, z, c)`: the same shape, with k given `Proxy<B>{}` for a field of type B instead
//   of the field: k(k(z(con), Proxy<A>{}), Proxy<B>{}).
// - k, z and the functions the maps take are generic callables: each is called with every field
//   type at its own type, and reaches that type's `Data` statically.
// Queries name their result type (`gmapQ<U>`, `gmapQi<U>`), monadic maps their computation's tag
// (`gmapM<K>`; `gmapMp<K>` and `gmapMo<K>` need `mzero` and `mplus`).
//
// Descriptions are immutable handles on shared counted nodes; any number of threads may use them.
#pragma once

#include <cstddef>
#include <optional>
#include <tuple>
#include <type_traits>
#include <utility>
#include <variant>
#include <vector>

#include <platform/core/base.hpp>
#include <platform/core/functors.hpp>
#include <platform/core/lazy.hpp>
#include <platform/core/maybe.hpp>
#include <platform/core/monad.hpp>
#include <platform/core/show.hpp>
#include <platform/memory/counted.hpp>
#include <platform/numeric/integer.hpp>
#include <platform/reflect/typeable.hpp>

namespace foundry::platform {

// ---- Descriptions -----------------------------------------------------------------------------

enum class Fixity { Prefix, Infix };

// The position of a constructor in its type's list, from 1.
using ConIndex = Int;

// What a constructor stands for: the constructor at an index of an algebraic type, or an integer
// of an integral type.
struct AlgConstr {
  ConIndex index;
  friend bool operator==(const AlgConstr&, const AlgConstr&) = default;
};
struct IntConstr {
  Integer value;
  friend bool operator==(const IntConstr&, const IntConstr&) = default;
};
struct CharConstr {
  Char value;
  friend bool operator==(const CharConstr&, const CharConstr&) = default;
};
using ConstrRep = std::variant<AlgConstr, IntConstr, CharConstr>;

class Constr;
class DataType;

// How a type is represented: by its constructors, as an integral type, as a character type, or
// not at all.
struct AlgRep {
  std::vector<Constr> constrs;
};
struct IntRep {};
struct NoRep {};
struct CharRep {};
using DataRep = std::variant<AlgRep, IntRep, NoRep, CharRep>;

// One constructor of an algebraic type, as `mkDataType` takes it.
struct ConstrSpec {
  String name;
  std::vector<String> fields;
  Fixity fixity = Fixity::Prefix;
};

namespace detail {
struct ConstrInfo;
struct DataTypeNode;
}  // namespace detail

// A data type's description. An algebraic type holds its constructors' descriptions, and each
// refers back to it.
class DataType {
 public:
  explicit DataType(Ref<detail::DataTypeNode> node) : node_(std::move(node)) {}
  [[nodiscard]] const detail::DataTypeNode& node() const noexcept { return *node_; }

 private:
  Ref<detail::DataTypeNode> node_;
};

// A constructor's description: of its data type, with a representation (none for a type that
// has none), a name, field names and a fixity computed when first asked for.
class Constr {
 public:
  Constr(DataType type, Ref<detail::ConstrInfo> info)
      : type_(std::move(type)), info_(std::move(info)) {}
  [[nodiscard]] const DataType& type() const noexcept { return type_; }
  [[nodiscard]] const detail::ConstrInfo& info() const noexcept { return *info_; }

  // Same data type name and representation (constructors without one: same name).
  friend bool operator==(const Constr& a, const Constr& b);

 private:
  DataType type_;
  Ref<detail::ConstrInfo> info_;
};

// An algebraic type named `name` (qualified: "Data.Scientific.Scientific") whose constructors are
// `constrs`, numbered from 1 in order.
[[nodiscard]] DataType mkDataType(String name, std::vector<ConstrSpec> constrs);
// An integral type, whose constructors are its integers (`mkIntegralConstr`).
[[nodiscard]] DataType mkIntType(String name);
// A type without representation: no constructors to enumerate.
[[nodiscard]] DataType mkNoRepType(String name);
// A character type, whose constructors are its characters (`mkCharConstr`).
[[nodiscard]] DataType mkCharType(String name);

[[nodiscard]] const String& dataTypeName(const DataType& t);
[[nodiscard]] DataRep dataTypeRep(const DataType& t);
[[nodiscard]] bool isAlgType(const DataType& t);
// The constructors of an algebraic type, in order. ErrorCall "dataTypeConstrs: <name> is not an
// algebraic data type" for the others.
[[nodiscard]] std::vector<Constr> dataTypeConstrs(const DataType& t);
// The constructor at index i (from 1) of an algebraic type. ErrorCall as `dataTypeConstrs`, or
// "indexConstr: <i> is outside the constructors of <name>".
[[nodiscard]] Constr indexConstr(const DataType& t, ConIndex i);
// The number of constructors of an algebraic type (0 for the others).
[[nodiscard]] ConIndex maxConstrIndex(const DataType& t);

// A constructor description of t. For an algebraic t its representation is the index of t's
// constructor of that name (ErrorCall "mkConstr: <name> is not a constructor of <type>" if there
// is none); for another t it has none. The fixity is not looked at until asked for.
[[nodiscard]] Constr mkConstr(const DataType& t, String name, std::vector<String> fields,
                              Lazy<Fixity> fixity);
[[nodiscard]] Constr mkConstr(const DataType& t, String name, std::vector<String> fields,
                              Fixity fixity);
// The constructor of the integer n of an integral type t: named by n's decimal text. ErrorCall
// "mkIntegralConstr: <type> is not an integral data type" for another t.
[[nodiscard]] Constr mkIntegralConstr(const DataType& t, const Integer& n);
// The constructor of the character c of a character type t: named by c's literal ('a').
// ErrorCall "mkCharConstr: <type> is not a character data type" for another t.
[[nodiscard]] Constr mkCharConstr(const DataType& t, Char c);

[[nodiscard]] const DataType& constrType(const Constr& c);
// ErrorCall "constrRep: <name> of <type> has no representation" for a constructor without one.
[[nodiscard]] const ConstrRep& constrRep(const Constr& c);
// The index of an algebraic constructor; ErrorCall "constrIndex: <name> is not an algebraic
// constructor" for the others.
[[nodiscard]] ConIndex constrIndex(const Constr& c);
[[nodiscard]] const String& showConstr(const Constr& c);
[[nodiscard]] const std::vector<String>& constrFields(const Constr& c);
// Computes the fixity now if it has not been; rethrows its failure.
[[nodiscard]] Fixity constrFixity(const Constr& c);

// A constructor displays as its name; a fixity as "Prefix" or "Infix".
template <>
struct Show<Constr> {
  static void showsPrec(int d, const Constr& c, String& out);
};
template <>
struct Show<Fixity> {
  static void showsPrec(int d, Fixity f, String& out);
};

// ---- The interface ----------------------------------------------------------------------------

template <class T>
struct Data;

template <class T>
concept IsData = IsTypeable<T> && requires { sizeof(Data<T>); };

// Folds x's fields, in order, with k, starting from z applied to the curried constructor.
template <IsData T, class K, class Z>
auto gfoldl(K&& k, Z&& z, const T& x) {
  return Data<T>::gfoldl(std::forward<K>(k), std::forward<Z>(z), x);
}
// Builds a T of the constructor c, k supplying each field from its type (as `Proxy<B>`).
template <IsData T, class K, class Z>
auto gunfold(K&& k, Z&& z, const Constr& c) {
  return Data<T>::gunfold(std::forward<K>(k), std::forward<Z>(z), c);
}
template <IsData T>
[[nodiscard]] Constr toConstr(const T& x) {
  return Data<T>::toConstr(x);
}
template <IsData T>
[[nodiscard]] DataType dataTypeOf(const T& x) {
  return Data<T>::dataTypeOf(x);
}

// The cast of a generic f at a one- or two-argument type constructor to T, as a value of type R;
// nothing unless T's implementation gives it.
template <class R, IsData T, class F>
[[nodiscard]] std::optional<R> dataCast1(const F& f);
template <class R, IsData T, class F>
[[nodiscard]] std::optional<R> dataCast2(const F& f);

// The one-layer transform: x rebuilt from f applied to each field.
template <IsData T, class F>
[[nodiscard]] T gmapT(const F& f, const T& x);
// o folded over the fields' queries from the left: (r `o` f a) `o` f b.
template <IsData T, class O, class R, class F>
[[nodiscard]] R gmapQl(const O& o, R r, const F& f, const T& x);
// o folded over the fields' queries from the right: f a `o` (f b `o` r).
template <IsData T, class O, class R, class F>
[[nodiscard]] R gmapQr(const O& o, R r, const F& f, const T& x);
// The fields' queries, in order.
template <class U, IsData T, class F>
[[nodiscard]] std::vector<U> gmapQ(const F& f, const T& x);
// The query of field i (from 0); ErrorCall "Maybe.fromJust: Nothing" for any other i.
template <class U, IsData T, class F>
[[nodiscard]] U gmapQi(Int i, const F& f, const T& x);
// f run on each field in order, and x rebuilt from the results.
template <class K, IsData T, class F>
  requires IsMonad<K>
[[nodiscard]] Of<K, T> gmapM(const F& f, const T& x);
// Each field either transformed by f or kept (`mplus` of the two); fails with `mzero` when f
// succeeded on no field.
template <class K, IsData T, class F>
  requires IsMonadPlus<K>
[[nodiscard]] Of<K, T> gmapMp(const F& f, const T& x);
// As `gmapMp`, but once one field was transformed, the later ones are kept without running f.
template <class K, IsData T, class F>
  requires IsMonadPlus<K>
[[nodiscard]] Of<K, T> gmapMo(const F& f, const T& x);

// ---- Helpers for implementations --------------------------------------------------------------

// The curried form of `make`, a function of fields of types Fields...: a callable taking the
// first field and giving the curried function of the rest; `make()` itself for no fields.
template <class... Fields, class F>
[[nodiscard]] auto curriedConstructor(F make);
// k folded over start and the fields, in order: k(k(start, a), b).
template <class K, class S, class... Fields>
[[nodiscard]] auto gfoldlFields(K&& k, S start, const Fields&... fields);
// k folded over start and one `Proxy` per field type, in order: k(k(start, Proxy<A>{}),
// Proxy<B>{}).
template <class... Fields, class K, class S>
[[nodiscard]] auto gunfoldFields(K&& k, S start);

// ---- The platform's types ---------------------------------------------------------------------

// Integers of the integral types "Platform.Base.Integer", "Platform.Base.Int" and
// "Platform.Base.Word": no fields; each value is its own constructor (`mkIntegralConstr`), and
// `gunfold` of one gives that value (ErrorCall "gunfold: <constructor> is not a constructor of
// <type>" for another constructor).
[[nodiscard]] const DataType& integerType();
[[nodiscard]] const DataType& intType();
[[nodiscard]] const DataType& wordType();

namespace detail {
template <class T, const DataType& (*type)()>
struct DataIntegral {
  template <class K, class Z>
  static auto gfoldl(const K&, Z&& z, const T& x) {
    return z(x);
  }
  template <class K, class Z>
  static auto gunfold(const K&, Z&& z, const Constr& c);
  static Constr toConstr(const T& x) { return mkIntegralConstr(type(), Integer(x)); }
  static DataType dataTypeOf(const T&) { return type(); }
};
[[noreturn]] void gunfoldForeignConstr(const Constr& c, const DataType& t);
}  // namespace detail

template <>
struct Data<Integer> : detail::DataIntegral<Integer, integerType> {};
template <>
struct Data<Int> : detail::DataIntegral<Int, intType> {};
template <>
struct Data<Word> : detail::DataIntegral<Word, wordType> {};

// Characters: the character type "Platform.Base.Char", each character its own constructor, as
// the integers are.
[[nodiscard]] const DataType& charType();
template <>
struct Data<Char> {
  template <class K, class Z>
  static auto gfoldl(const K&, Z&& z, Char x) {
    return z(x);
  }
  template <class K, class Z>
  static auto gunfold(const K&, Z&& z, const Constr& c);
  static Constr toConstr(Char x) { return mkCharConstr(charType(), x); }
  static DataType dataTypeOf(Char) { return charType(); }
};

// The unit value: "Platform.Base.()" with the one constructor "()".
[[nodiscard]] const DataType& unitType();
template <>
struct Data<Unit> {
  template <class K, class Z>
  static auto gfoldl(const K&, Z&& z, Unit x) {
    return z(x);
  }
  template <class K, class Z>
  static auto gunfold(const K&, Z&& z, const Constr&) {
    return z(unit);
  }
  static Constr toConstr(Unit);
  static DataType dataTypeOf(Unit) { return unitType(); }
};

// Lists: "Platform.Base.[]" with the constructors "[]" (index 1) and "(:)" (index 2, infix),
// whose fields are the head and the tail, a list of the remaining elements (a copy of them, so a
// walk that descends through every tail copies O(n^2) elements). `gunfold` of index 1 gives the
// empty list, of any other the cons; a description that is not algebraic raises `constrIndex`'s
// failure. A character string is a list of `Char`.
[[nodiscard]] const DataType& listType();
namespace detail {
// The identity, for `gfoldl` of a type that gives `gfoldlThen`.
inline constexpr auto foldResult = [](auto v) { return v; };

const Constr& listConstr(bool cons);

template <class L>
struct DataList {
  using E = typename L::value_type;
  static constexpr auto cons = [](const E& h) {
    return [h](const L& t) {
      L out;
      out.reserve(t.size() + 1);
      out.push_back(h);
      out.insert(out.end(), t.begin(), t.end());
      return out;
    };
  };
  template <class K, class Z, class Then>
  static auto gfoldlThen(K&& k, Z&& z, const L& xs, Then&& then) {
    if (xs.empty()) return then(z(xs));
    return then(k(k(z(cons), xs.front()), L(xs.begin() + 1, xs.end())));
  }
  template <class K, class Z>
  static auto gfoldl(K&& k, Z&& z, const L& xs) {
    return gfoldlThen(k, z, xs, foldResult);
  }
  template <class K, class Z>
  static auto gunfold(K&& k, Z&& z, const Constr& c) {
    if (constrIndex(c) == 1) return z(L());
    return k(k(z(cons), Proxy<E>{}), Proxy<L>{});
  }
  static Constr toConstr(const L& xs) { return listConstr(!xs.empty()); }
  static DataType dataTypeOf(const L&) { return listType(); }
};

}  // namespace detail
template <IsData T>
struct Data<std::vector<T>> : detail::DataList<std::vector<T>> {};
template <>
struct Data<String> : detail::DataList<String> {};

// ---------------------------------------------------------------------------------------------
// Implementation.

namespace detail {

struct ConstrInfo : Counted {
  ConstrInfo(std::optional<ConstrRep> r, String n, std::vector<String> f, Lazy<Fixity> x)
      : rep(std::move(r)), name(std::move(n)), fields(std::move(f)), fixity(std::move(x)) {}
  std::optional<ConstrRep> rep;
  String name;
  std::vector<String> fields;
  Lazy<Fixity> fixity;
};

struct DataTypeNode : Counted {
  enum class Kind { Alg, Int, None, Char };
  DataTypeNode(Kind k, String n, std::vector<Ref<ConstrInfo>> c)
      : kind(k), name(std::move(n)), constrs(std::move(c)) {}
  Kind kind;
  String name;
  std::vector<Ref<ConstrInfo>> constrs;  // of an algebraic type, in order
};

template <class T, const DataType& (*type)()>
template <class K, class Z>
auto DataIntegral<T, type>::gunfold(const K&, Z&& z, const Constr& c) {
  const IntConstr* n =
      constrType(c).node().kind == DataTypeNode::Kind::Int && c.info().rep.has_value()
          ? std::get_if<IntConstr>(&*c.info().rep)
          : nullptr;
  if (n == nullptr) gunfoldForeignConstr(c, type());
  if constexpr (std::is_same_v<T, Integer>) {
    return z(n->value);
  } else {
    return z(static_cast<T>(n->value.toInt()));
  }
}

// The defaults, each from `gfoldl`.
namespace data_default {

// then applied to the fold of x's fields: inside the branch of x's constructor when T's
// implementation folds its constructors to different types.
template <IsData T, class K, class Z, class Then>
auto foldThen(K&& k, Z&& z, const T& x, Then&& then) {
  if constexpr (requires { Data<T>::gfoldlThen(k, z, x, then); }) {
    return Data<T>::gfoldlThen(std::forward<K>(k), std::forward<Z>(z), x,
                               std::forward<Then>(then));
  } else {
    return then(Data<T>::gfoldl(std::forward<K>(k), std::forward<Z>(z), x));
  }
}

// g applied to the fields of t, one at a time.
template <std::size_t I = 0, class G, class Tuple>
auto applyCurried(const G& g, const Tuple& t) {
  if constexpr (I == std::tuple_size_v<Tuple>) {
    return g;
  } else {
    return applyCurried<I + 1>(g(std::get<I>(t)), t);
  }
}

// The curried constructor beside the computation that gathers the fields.
template <class G, class M>
struct Gathering {
  G con;
  M fields;
};
template <class G, class M>
Gathering(G, M) -> Gathering<G, M>;

template <IsData T, class F>
T gmapT(const F& f, const T& x) {
  return foldThen([&f](const auto& c, const auto& y) { return c(f(y)); },
                  [](const auto& con) { return con; }, x, [](auto v) { return T(std::move(v)); });
}

template <IsData T, class O, class R, class F>
R gmapQl(const O& o, R r, const F& f, const T& x) {
  return foldThen([&o, &f](const R& acc, const auto& y) -> R { return o(acc, f(y)); },
                  [&r](const auto&) -> R { return r; }, x, foldResult);
}

template <IsData T, class O, class R, class F>
R gmapQr(const O& o, R r, const F& f, const T& x) {
  // Each step wraps the function that finishes the fold: c(f y `o` r).
  return foldThen(
      [&o, &f](const auto& c, const auto& y) {
        auto q = f(y);
        return [c, q, &o](const R& rest) -> R { return c(o(q, rest)); };
      },
      [](const auto&) { return [](const R& rest) -> R { return rest; }; }, x,
      [&r](const auto& finish) -> R { return finish(r); });
}

template <class U, IsData T, class F>
std::vector<U> gmapQ(const F& f, const T& x) {
  return foldThen(
      [&f](std::vector<U> acc, const auto& y) {
        acc.push_back(f(y));
        return acc;
      },
      [](const auto&) { return std::vector<U>(); }, x, foldResult);
}

template <class U>
struct Selected {
  Int next;
  std::optional<U> value;
};

template <class U, IsData T, class F>
U gmapQi(Int i, const F& f, const T& x) {
  Selected<U> s = foldThen(
      [i, &f](Selected<U> acc, const auto& y) {
        if (acc.next == i) acc.value = f(y);
        ++acc.next;
        return acc;
      },
      [](const auto&) { return Selected<U>{0, std::nullopt}; }, x, foldResult);
  return fromJust(s.value);
}

template <class K, IsData T, class F>
Of<K, T> gmapM(const F& f, const T& x) {
  return foldThen(
      [f](const auto& acc, const auto& y) {
        using D = std::decay_t<decltype(y)>;
        auto fields = platform::bind(acc.fields, [f, y](const auto& t) {
          return platform::bind(f(y), [t](const D& y2) {
            return platform::pure<K>(std::tuple_cat(t, std::tuple<D>(y2)));
          });
        });
        return Gathering{acc.con, fields};
      },
      [](const auto& con) { return Gathering{con, platform::pure<K>(std::tuple<>())}; }, x,
      [](const auto& g) -> Of<K, T> {
        return platform::bind(g.fields, [con = g.con](const auto& t) {
          return platform::pure<K>(T(applyCurried(con, t)));
        });
      });
}

// gmapMp (once = false) and gmapMo (once = true).
template <class K, bool once, IsData T, class F>
Of<K, T> gmapMpo(const F& f, const T& x) {
  return foldThen(
      [f](const auto& acc, const auto& y) {
        using D = std::decay_t<decltype(y)>;
        auto fields = platform::bind(acc.fields, [f, y](const auto& state) {
          auto kept = platform::pure<K>(
              std::pair(std::tuple_cat(state.first, std::tuple<D>(y)), state.second));
          if (once && state.second) return kept;
          auto changed = platform::bind(f(y), [state](const D& y2) {
            return platform::pure<K>(
                std::pair(std::tuple_cat(state.first, std::tuple<D>(y2)), true));
          });
          return platform::mplus(changed, kept);
        });
        return Gathering{acc.con, fields};
      },
      [](const auto& con) {
        return Gathering{con, platform::pure<K>(std::pair(std::tuple<>(), false))};
      },
      x,
      [](const auto& g) -> Of<K, T> {
        return platform::bind(g.fields, [con = g.con](const auto& state) -> Of<K, T> {
          if (state.second) return platform::pure<K>(T(applyCurried(con, state.first)));
          return platform::mzero<K, T>();
        });
      });
}

}  // namespace data_default
}  // namespace detail

template <class K, class Z>
auto Data<Char>::gunfold(const K&, Z&& z, const Constr& c) {
  const CharConstr* x =
      constrType(c).node().kind == detail::DataTypeNode::Kind::Char && c.info().rep.has_value()
          ? std::get_if<CharConstr>(&*c.info().rep)
          : nullptr;
  if (x == nullptr) detail::gunfoldForeignConstr(c, charType());
  return z(x->value);
}

namespace detail {
template <class F, class A, class... Rest>
auto curry(F make) {
  return [make = std::move(make)](const A& a) {
    auto rest = [make, a](const Rest&... r) { return make(a, r...); };
    if constexpr (sizeof...(Rest) == 0) {
      return rest();
    } else {
      return curry<decltype(rest), Rest...>(std::move(rest));
    }
  };
}
}  // namespace detail

template <class... Fields, class F>
auto curriedConstructor(F make) {
  if constexpr (sizeof...(Fields) == 0) {
    return make();
  } else {
    return detail::curry<F, Fields...>(std::move(make));
  }
}

namespace detail {
template <class K, class S>
auto foldFields(K&, S acc) {
  return acc;
}
template <class K, class S, class A, class... Rest>
auto foldFields(K& k, S acc, const A& a, const Rest&... rest) {
  return foldFields(k, k(std::move(acc), a), rest...);
}
template <class K, class S>
auto unfoldFields(K&, S acc) {
  return acc;
}
template <class K, class S, class A, class... Rest>
auto unfoldFields(K& k, S acc, Proxy<A>, Proxy<Rest>... rest) {
  return unfoldFields(k, k(std::move(acc), Proxy<A>{}), rest...);
}
}  // namespace detail

template <class K, class S, class... Fields>
auto gfoldlFields(K&& k, S start, const Fields&... fields) {
  return detail::foldFields(k, std::move(start), fields...);
}

template <class... Fields, class K, class S>
auto gunfoldFields(K&& k, S start) {
  return detail::unfoldFields(k, std::move(start), Proxy<Fields>{}...);
}

template <class R, IsData T, class F>
std::optional<R> dataCast1(const F& f) {
  if constexpr (requires { Data<T>::template dataCast1<R>(f); }) {
    return Data<T>::template dataCast1<R>(f);
  } else {
    return std::nullopt;
  }
}
template <class R, IsData T, class F>
std::optional<R> dataCast2(const F& f) {
  if constexpr (requires { Data<T>::template dataCast2<R>(f); }) {
    return Data<T>::template dataCast2<R>(f);
  } else {
    return std::nullopt;
  }
}

template <IsData T, class F>
T gmapT(const F& f, const T& x) {
  if constexpr (requires { Data<T>::gmapT(f, x); }) {
    return Data<T>::gmapT(f, x);
  } else {
    return detail::data_default::gmapT(f, x);
  }
}

template <IsData T, class O, class R, class F>
R gmapQl(const O& o, R r, const F& f, const T& x) {
  if constexpr (requires { Data<T>::gmapQl(o, r, f, x); }) {
    return Data<T>::gmapQl(o, std::move(r), f, x);
  } else {
    return detail::data_default::gmapQl(o, std::move(r), f, x);
  }
}

template <IsData T, class O, class R, class F>
R gmapQr(const O& o, R r, const F& f, const T& x) {
  if constexpr (requires { Data<T>::gmapQr(o, r, f, x); }) {
    return Data<T>::gmapQr(o, std::move(r), f, x);
  } else {
    return detail::data_default::gmapQr(o, std::move(r), f, x);
  }
}

template <class U, IsData T, class F>
std::vector<U> gmapQ(const F& f, const T& x) {
  if constexpr (requires { Data<T>::template gmapQ<U>(f, x); }) {
    return Data<T>::template gmapQ<U>(f, x);
  } else {
    return detail::data_default::gmapQ<U>(f, x);
  }
}

template <class U, IsData T, class F>
U gmapQi(Int i, const F& f, const T& x) {
  if constexpr (requires { Data<T>::template gmapQi<U>(i, f, x); }) {
    return Data<T>::template gmapQi<U>(i, f, x);
  } else {
    return detail::data_default::gmapQi<U>(i, f, x);
  }
}

template <class K, IsData T, class F>
  requires IsMonad<K>
Of<K, T> gmapM(const F& f, const T& x) {
  if constexpr (requires { Data<T>::template gmapM<K>(f, x); }) {
    return Data<T>::template gmapM<K>(f, x);
  } else {
    return detail::data_default::gmapM<K>(f, x);
  }
}

template <class K, IsData T, class F>
  requires IsMonadPlus<K>
Of<K, T> gmapMp(const F& f, const T& x) {
  if constexpr (requires { Data<T>::template gmapMp<K>(f, x); }) {
    return Data<T>::template gmapMp<K>(f, x);
  } else {
    return detail::data_default::gmapMpo<K, false>(f, x);
  }
}

template <class K, IsData T, class F>
  requires IsMonadPlus<K>
Of<K, T> gmapMo(const F& f, const T& x) {
  if constexpr (requires { Data<T>::template gmapMo<K>(f, x); }) {
    return Data<T>::template gmapMo<K>(f, x);
  } else {
    return detail::data_default::gmapMpo<K, true>(f, x);
  }
}

}  // namespace foundry::platform
