// platform/reflect/syntax_data.hpp
//
// Type and data reflection of the compile-time model's names, binder flags, type literals,
// type-variable binders and types (syntax.hpp), so that generic traversals (data.hpp) walk
// reflected trees and the records built from them.
//
//   using namespace foundry::platform;
//   Type t = AppT(ConT(mkName(U"Maybe")), VarT(mkName(U"a")));
//   showConstr(toConstr(t));                                   // U"AppT"
//   dataTypeName(dataTypeOf(t));                               // U"Platform.Syntax.Type"
//   gmapQ<String>([](const auto& c) { return showConstr(toConstr(c)); }, t);
//                                                              // {U"ConT", U"VarT"}
//
// Types of module "Platform.Syntax" of package "platform". Descriptions are made once and shared:
// - `Type`: "Platform.Syntax.Type", one constructor per form in the order of `Type::Form`
//   ("ConT", "AppT", "ForallT", ... "ImplicitParamT"), whose fields are the form's members in
//   order (a binder list, a context, a name, an arity, a literal, a text are fields like the
//   subtrees);
// - `TyVarBndr<Flag>`: "Platform.Syntax.TyVarBndr" with "PlainTV" (name, flag) and "KindedTV"
//   (name, flag, kind);
// - `TyLit`: "Platform.Syntax.TyLit" with "NumTyLit", "StrTyLit", "CharTyLit", one field each;
// - `Specificity`: "Platform.Syntax.Specificity" with "SpecifiedSpec", "InferredSpec";
// - `Name`: "Platform.Syntax.Name", a type without representation: a name is a leaf of every
//   traversal (no fields), `toConstr` gives its constructor "Name" (without representation), and
//   `gunfold` raises ErrorCall "gunfold: Platform.Syntax.Name has no representation".
// `gunfold` of a type with several constructors takes the constructor at the description's
// index, the last one for an index outside the range, and raises `constrIndex`'s failure for a
// description that is not algebraic. Each operation looks at one layer of a tree, so it costs
// constant stack; a traversal that descends by calling itself costs a frame per layer.
#pragma once

#include <cstddef>
#include <tuple>
#include <type_traits>
#include <utility>
#include <variant>

#include <platform/core/base.hpp>
#include <platform/core/functors.hpp>
#include <platform/reflect/data.hpp>
#include <platform/reflect/syntax.hpp>
#include <platform/reflect/typeable.hpp>

namespace foundry::platform {

// ---- Type reflection --------------------------------------------------------------------------

template <>
struct Typeable<Name> {
  static SomeTypeRep typeRep();
};
template <>
struct Typeable<Specificity> {
  static SomeTypeRep typeRep();
};
template <>
struct Typeable<TyLit> {
  static SomeTypeRep typeRep();
};
template <>
struct Typeable<Type> {
  static SomeTypeRep typeRep();
};
// The binder's constructor, of kind Type -> Type.
template <>
struct TypeableCon<TyVarBndr> {
  static TyCon tyCon();
};
template <IsTypeable Flag>
struct Typeable<TyVarBndr<Flag>> {
  static SomeTypeRep typeRep() {
    return mkTrApp(mkTrCon(platform::tyCon<TyVarBndr>()), platform::typeRep<Flag>());
  }
};

// ---- Descriptions -----------------------------------------------------------------------------

[[nodiscard]] const DataType& nameDataType();
[[nodiscard]] const DataType& specificityDataType();
[[nodiscard]] const DataType& tyLitDataType();
[[nodiscard]] const DataType& tyVarBndrDataType();
[[nodiscard]] const DataType& typeDataType();

namespace detail {
// The constructor descriptions, by index from 0 in declaration order.
const Constr& nameConstr();
const Constr& specificityConstr(std::size_t i);
const Constr& tyLitConstr(std::size_t i);
const Constr& tyVarBndrConstr(std::size_t i);
const Constr& typeConstr(std::size_t i);
[[noreturn]] void gunfoldName();

// The index (from 0) the description c chooses among count constructors.
std::size_t chosenConstr(const Constr& c, std::size_t count);

// body.template operator()<I>() for the I equal to i (I below N).
template <std::size_t N, std::size_t I = 0, class B>
decltype(auto) withIndex(std::size_t i, B&& body) {
  if constexpr (I + 1 == N) {
    return body.template operator()<I>();
  } else {
    if (i == I) return body.template operator()<I>();
    return withIndex<N, I + 1>(i, std::forward<B>(body));
  }
}

// The members of each type form, in order; a form with none gives an empty tuple.
inline auto typeFields(const Type::Forall& x) { return std::tie(x.binders, x.cxt, x.body); }
inline auto typeFields(const Type::ForallVis& x) { return std::tie(x.binders, x.body); }
inline auto typeFields(const Type::Con& x) { return std::tie(x.name); }
inline auto typeFields(const Type::App& x) { return std::tie(x.fun, x.arg); }
inline auto typeFields(const Type::AppKind& x) { return std::tie(x.type, x.kind); }
inline auto typeFields(const Type::Sig& x) { return std::tie(x.type, x.kind); }
inline auto typeFields(const Type::Var& x) { return std::tie(x.name); }
inline auto typeFields(const Type::PromotedCon& x) { return std::tie(x.name); }
inline auto typeFields(const Type::Infix& x) { return std::tie(x.left, x.op, x.right); }
inline auto typeFields(const Type::UInfix& x) { return std::tie(x.left, x.op, x.right); }
inline auto typeFields(const Type::PromotedInfix& x) { return std::tie(x.left, x.op, x.right); }
inline auto typeFields(const Type::PromotedUInfix& x) { return std::tie(x.left, x.op, x.right); }
inline auto typeFields(const Type::Parens& x) { return std::tie(x.type); }
inline auto typeFields(const Type::Tuple& x) { return std::tie(x.arity); }
inline auto typeFields(const Type::UnboxedTuple& x) { return std::tie(x.arity); }
inline auto typeFields(const Type::UnboxedSum& x) { return std::tie(x.arity); }
inline auto typeFields(const Type::PromotedTuple& x) { return std::tie(x.arity); }
inline auto typeFields(const Type::Literal& x) { return std::tie(x.lit); }
inline auto typeFields(const Type::ImplicitParam& x) { return std::tie(x.name, x.type); }
template <class F>
  requires std::is_empty_v<F>
std::tuple<> typeFields(const F&) {
  return {};
}

// The curried constructor of the form F, from the member types of its tuple Tuple.
template <class F, class Tuple>
struct FormConstructor;
template <class F, class... Fs>
struct FormConstructor<F, std::tuple<const Fs&...>> {
  static auto make() {
    return curriedConstructor<Fs...>([](const Fs&... fs) { return Type(F{fs...}); });
  }
};
template <class F>
using FormFields = decltype(typeFields(std::declval<const F&>()));
}  // namespace detail

// ---- Data reflection --------------------------------------------------------------------------

template <>
struct Data<Name> {
  template <class K, class Z>
  static auto gfoldl(const K&, Z&& z, const Name& x) {
    return z(x);
  }
  template <class K, class Z>
  static Name gunfold(const K&, Z&&, const Constr&) {
    detail::gunfoldName();
  }
  static Constr toConstr(const Name&) { return detail::nameConstr(); }
  static DataType dataTypeOf(const Name&) { return nameDataType(); }
};

template <>
struct Data<Specificity> {
  template <class K, class Z>
  static auto gfoldl(const K&, Z&& z, Specificity x) {
    return z(x);
  }
  template <class K, class Z>
  static auto gunfold(const K&, Z&& z, const Constr& c) {
    return z(detail::chosenConstr(c, 2) == 0 ? Specificity::SpecifiedSpec
                                             : Specificity::InferredSpec);
  }
  static Constr toConstr(Specificity x) {
    return detail::specificityConstr(x == Specificity::SpecifiedSpec ? 0 : 1);
  }
  static DataType dataTypeOf(Specificity) { return specificityDataType(); }
};

template <>
struct Data<TyLit> {
  template <class K, class Z, class Then>
  static auto gfoldlThen(K&& k, Z&& z, const TyLit& x, Then&& then) {
    return std::visit(
        [&](const auto& l) {
          using L = std::decay_t<decltype(l)>;
          using V = std::decay_t<decltype(l.value)>;
          auto con = curriedConstructor<V>([](const V& v) { return TyLit(L{v}); });
          return then(gfoldlFields(k, z(con), l.value));
        },
        x.form());
  }
  template <class K, class Z>
  static auto gfoldl(K&& k, Z&& z, const TyLit& x) {
    return gfoldlThen(k, z, x, detail::foldResult);
  }
  template <class K, class Z>
  static auto gunfold(K&& k, Z&& z, const Constr& c) {
    return detail::withIndex<3>(detail::chosenConstr(c, 3), [&]<std::size_t I>() {
      using L = std::variant_alternative_t<I, TyLit::Form>;
      using V = decltype(L::value);
      return gunfoldFields<V>(k, z(curriedConstructor<V>([](const V& v) { return TyLit(L{v}); })));
    });
  }
  static Constr toConstr(const TyLit& x) { return detail::tyLitConstr(x.form().index()); }
  static DataType dataTypeOf(const TyLit&) { return tyLitDataType(); }
};

template <IsData Flag>
struct Data<TyVarBndr<Flag>> {
  using B = TyVarBndr<Flag>;
  static auto plain() {
    return curriedConstructor<Name, Flag>(
        [](const Name& n, const Flag& f) { return PlainTV(n, f); });
  }
  static auto kinded() {
    return curriedConstructor<Name, Flag, Kind>(
        [](const Name& n, const Flag& f, const Kind& k) { return KindedTV(n, f, k); });
  }
  template <class K, class Z, class Then>
  static auto gfoldlThen(K&& k, Z&& z, const B& x, Then&& then) {
    if (const Kind* kind = x.kind())
      return then(gfoldlFields(k, z(kinded()), x.name(), x.flag(), *kind));
    return then(gfoldlFields(k, z(plain()), x.name(), x.flag()));
  }
  template <class K, class Z>
  static auto gfoldl(K&& k, Z&& z, const B& x) {
    return gfoldlThen(k, z, x, detail::foldResult);
  }
  template <class K, class Z>
  static auto gunfold(K&& k, Z&& z, const Constr& c) {
    if (detail::chosenConstr(c, 2) == 0) return gunfoldFields<Name, Flag>(k, z(plain()));
    return gunfoldFields<Name, Flag, Kind>(k, z(kinded()));
  }
  static Constr toConstr(const B& x) {
    return detail::tyVarBndrConstr(x.kind() == nullptr ? 0 : 1);
  }
  static DataType dataTypeOf(const B&) { return tyVarBndrDataType(); }
};

template <>
struct Data<Type> {
  template <class K, class Z, class Then>
  static auto gfoldlThen(K&& k, Z&& z, const Type& x, Then&& then) {
    return std::visit(
        [&](const auto& f) {
          using F = std::decay_t<decltype(f)>;
          if constexpr (std::is_empty_v<F>) {
            return then(z(x));
          } else {
            return std::apply(
                [&](const auto&... fs) {
                  return then(gfoldlFields(
                      k, z(detail::FormConstructor<F, detail::FormFields<F>>::make()), fs...));
                },
                detail::typeFields(f));
          }
        },
        x.form());
  }
  template <class K, class Z>
  static auto gfoldl(K&& k, Z&& z, const Type& x) {
    return gfoldlThen(k, z, x, detail::foldResult);
  }
  template <class K, class Z>
  static auto gunfold(K&& k, Z&& z, const Constr& c) {
    constexpr std::size_t n = std::variant_size_v<Type::Form>;
    return detail::withIndex<n>(detail::chosenConstr(c, n), [&]<std::size_t I>() {
      using F = std::variant_alternative_t<I, Type::Form>;
      if constexpr (std::is_empty_v<F>) {
        return z(Type(F{}));
      } else {
        return unfold(k, z(detail::FormConstructor<F, detail::FormFields<F>>::make()),
                      static_cast<detail::FormFields<F>*>(nullptr));
      }
    });
  }
  static Constr toConstr(const Type& x) { return detail::typeConstr(x.form().index()); }
  static DataType dataTypeOf(const Type&) { return typeDataType(); }

 private:
  template <class K, class S, class... Fs>
  static auto unfold(K& k, S start, std::tuple<const Fs&...>*) {
    return gunfoldFields<Fs...>(k, std::move(start));
  }
};

}  // namespace foundry::platform
