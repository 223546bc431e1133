// platform/reflect/generic.hpp
//
// Generic representations: `Generic<T>` describes a record (one constructor with its fields in
// declaration order) or a sum (constructors in declaration order, each a record of its own), with
// the constructor count and the index of the constructor a value holds known at run time. Generic
// code (full evaluation, the binary encodings) walks a type through it.
//
//   namespace platform = foundry::platform;
//   using platform::Int, platform::Double;
//   struct Point { Int x; Double y; };  FOUNDRY_GENERIC(Point, x, y);   // one constructor
//   struct Empty {};                    FOUNDRY_GENERIC(Empty);
//   struct Shape : std::variant<Point, Empty> { using variant::variant; };
//   FOUNDRY_GENERIC_SUM(Shape);        // constructors in alternative order
//   platform::Generic<Shape>::constructorIndex(Shape(Empty{}));       // 1
//   enum class Colour { Red, Green };   FOUNDRY_GENERIC_ENUM(Colour, 2);  // field-less constructors
//   struct Never { Never() = delete; }; FOUNDRY_GENERIC_EMPTY(Never);   // no constructors
//   std::get<1>(platform::Generic<Point>::fields(Point{1, 2.5}));       // 2.5
//
// A record lists every data member, in declaration order, under the names it is declared with:
// the fields are bound positionally (a structured binding), so a wrong count does not compile and
// the names are the record's field names. The macros stand in the record's own namespace; for a
// class template use `FOUNDRY_GENERIC_TEMPLATE((class A), (Box<A>), value)`.
//
// A specialisation written by hand gives the same members (a synthetic descriptor, for example):
// records `isSum = false`, `datatypeName`, `constructorCount()`, `constructorIndex(x)`,
// `fields(x)` (a tuple of references), `fieldNames`, `make(fields...)`; sums `isSum = true`,
// `datatypeName`, `constructorCount()`, `constructorIndex(x)`, `visit(x, f)` (f gets the held
// constructor's record), `alternatives` (a tuple type of the records) and `inject<I>(record)`.
#pragma once

#include <array>
#include <cstddef>
#include <string_view>
#include <tuple>
#include <type_traits>
#include <utility>
#include <variant>

#include <platform/core/base.hpp>

namespace foundry::platform {

template <class T>
struct Generic;

// T has a generic representation.
template <class T>
concept HasGeneric = requires { Generic<T>::isSum; };

// T has a representation with one constructor (a record).
template <class T>
concept GenericRecord = HasGeneric<T> && !Generic<T>::isSum;
// T has a representation with a constructor per alternative (a sum).
template <class T>
concept GenericSum = HasGeneric<T> && Generic<T>::isSum;

namespace detail {

// Splits "x, y, z" (the stringised field list) into its N names.
template <std::size_t N>
constexpr std::array<std::string_view, N> splitFieldNames(std::string_view list) {
  std::array<std::string_view, N> out{};
  std::size_t k = 0;
  std::size_t i = 0;
  while (k < N && i <= list.size()) {
    while (i < list.size() && (list[i] == ' ' || list[i] == ',')) ++i;
    std::size_t start = i;
    while (i < list.size() && list[i] != ',' && list[i] != ' ') ++i;
    out[k++] = list.substr(start, i - start);
  }
  return out;
}

// The descriptor a FOUNDRY_GENERIC declaration returns: Tie binds an object's fields.
template <class T, class Tie>
struct RecordInfo {
  std::string_view name;
  std::string_view fieldList;
};

template <class T, class... Alts>
struct SumInfo {
  std::string_view name;
};

template <class E, std::size_t N>
struct EnumInfo {
  std::string_view name;
};

template <class T>
struct EmptyInfo {
  std::string_view name;
};

template <std::size_t... I>
auto nullaryAlternatives(std::index_sequence<I...>)
    -> std::tuple<decltype((void)I, std::tuple<>{})...>;

template <class... Ts>
std::variant<Ts...> variantBaseOf(const std::variant<Ts...>&);

template <class T>
concept HasRecordDeclaration = requires { platformGenericOf(std::type_identity<T>{}); };

template <class Info>
struct InfoTraits;
template <class T, class Tie>
struct InfoTraits<RecordInfo<T, Tie>> {
  static constexpr bool isSum = false;
  using tie = Tie;
};
template <class T, class... Alts>
struct InfoTraits<SumInfo<T, Alts...>> {
  static constexpr bool isSum = true;
  using alternatives = std::tuple<Alts...>;
};

template <class E, std::size_t N>
struct InfoTraits<EnumInfo<E, N>> {
  static constexpr bool isSum = true;
};

template <class T>
struct InfoTraits<EmptyInfo<T>> {
  static constexpr bool isSum = true;
};

template <class T, class Info, bool = InfoTraits<Info>::isSum>
struct GenericFrom;

template <class T, class Info>
struct GenericFrom<T, Info, false> {
  using Tie = typename InfoTraits<Info>::tie;
  using field_refs = decltype(Tie{}(std::declval<const T&>()));
  // The field types, in declaration order.
  using field_types = decltype(std::apply(
      [](const auto&... f) { return std::tuple<std::remove_cvref_t<decltype(f)>...>(f...); },
      std::declval<field_refs>()));
  static constexpr std::size_t fieldCount = std::tuple_size_v<field_refs>;
  static constexpr bool isSum = false;
  static constexpr Info info = platformGenericOf(std::type_identity<T>{});
  static constexpr std::string_view datatypeName = info.name;
  static constexpr std::array<std::string_view, fieldCount> fieldNames =
      splitFieldNames<fieldCount>(info.fieldList);

  static constexpr Word64 constructorCount() { return 1; }
  static constexpr Word64 constructorIndex(const T&) { return 0; }
  // References to the fields of x, in declaration order.
  static field_refs fields(const T& x) { return Tie{}(x); }
  // The record of the given field values, in declaration order.
  template <class... Fs>
  static T make(Fs&&... fs) {
    return T{std::forward<Fs>(fs)...};
  }
};

template <class T, class Info>
struct GenericFrom<T, Info, true> {
  using alternatives = typename InfoTraits<Info>::alternatives;
  using base = decltype(variantBaseOf(std::declval<const T&>()));
  static constexpr bool isSum = true;
  static constexpr Info info = platformGenericOf(std::type_identity<T>{});
  static constexpr std::string_view datatypeName = info.name;

  static constexpr Word64 constructorCount() { return std::tuple_size_v<alternatives>; }
  static Word64 constructorIndex(const T& x) {
    return static_cast<Word64>(static_cast<const base&>(x).index());
  }
  // f applied to the record of the constructor x holds.
  template <class F>
  static decltype(auto) visit(const T& x, F&& f) {
    return std::visit(std::forward<F>(f), static_cast<const base&>(x));
  }
  // The value holding constructor I with the given record.
  template <std::size_t I, class A>
  static T inject(A&& a) {
    return T(std::in_place_index<I>, std::forward<A>(a));
  }
};

// An enumeration: constructor I is the enumerator of value I, a record without fields (an empty
// tuple).
template <class E, std::size_t N>
struct GenericFrom<E, EnumInfo<E, N>, true> {
  using alternatives = decltype(nullaryAlternatives(std::make_index_sequence<N>{}));
  static constexpr bool isSum = true;
  static constexpr EnumInfo<E, N> info = platformGenericOf(std::type_identity<E>{});
  static constexpr std::string_view datatypeName = info.name;

  static constexpr Word64 constructorCount() { return N; }
  static constexpr Word64 constructorIndex(E x) { return static_cast<Word64>(x); }
  template <class F>
  static decltype(auto) visit(E, F&& f) {
    return std::forward<F>(f)(std::tuple<>{});
  }
  template <std::size_t I>
  static constexpr E inject(std::tuple<>) {
    static_assert(I < N);
    return static_cast<E>(I);
  }
};

// A type without constructors: a sum of none. No value of it exists, so what takes one is never
// called.
template <class T>
struct GenericFrom<T, EmptyInfo<T>, true> {
  using alternatives = std::tuple<>;
  static constexpr bool isSum = true;
  static constexpr EmptyInfo<T> info = platformGenericOf(std::type_identity<T>{});
  static constexpr std::string_view datatypeName = info.name;

  static constexpr Word64 constructorCount() { return 0; }
  [[noreturn]] static Word64 constructorIndex(const T&) {
    FOUNDRY_UNREACHABLE("a value of a type without constructors");
  }
  template <class F>
  [[noreturn]] static void visit(const T&, F&&) {
    FOUNDRY_UNREACHABLE("a value of a type without constructors");
  }
};

}  // namespace detail

// The representation of a type declared with the macros below.
template <class T>
  requires detail::HasRecordDeclaration<T>
struct Generic<T> : detail::GenericFrom<T, decltype(platformGenericOf(std::type_identity<T>{}))> {};

}  // namespace foundry::platform

// The record T with its data members, in declaration order (none for a record without fields).
#define FOUNDRY_GENERIC(T, ...)                                                \
  [[maybe_unused]] constexpr auto platformGenericOf(::std::type_identity<T>) { \
    constexpr auto tie = [](const auto& platformRecord) {                      \
      __VA_OPT__(const auto& [__VA_ARGS__] = platformRecord;)                  \
      (void)platformRecord;                                                    \
      return ::std::tie(__VA_ARGS__);                                          \
    };                                                                         \
    return ::foundry::platform::detail::RecordInfo<T, decltype(tie)>{#T, #__VA_ARGS__}; \
  }                                                                            \
  static_assert(true)

// The sum T, a class derived from std::variant whose alternatives are its constructors' records.
#define FOUNDRY_GENERIC_SUM(T)                                                                   \
  [[maybe_unused]] constexpr auto platformGenericOf(::std::type_identity<T>) {                   \
    return []<class... Alts>(::std::type_identity<::std::variant<Alts...>>) {                    \
      return ::foundry::platform::detail::SumInfo<T, Alts...>{#T};                                        \
    }(::std::type_identity<decltype(::foundry::platform::detail::variantBaseOf(::std::declval<T>()))>{}); \
  }                                                                                              \
  static_assert(true)

// The enumeration T whose Count enumerators have the values 0 to Count - 1 in declaration order:
// a sum of field-less constructors.
#define FOUNDRY_GENERIC_ENUM(T, Count)                                             \
  [[maybe_unused]] constexpr auto platformGenericOf(::std::type_identity<T>) {     \
    static_assert(::std::is_enum_v<T>);                                            \
    return ::foundry::platform::detail::EnumInfo<T, static_cast<::std::size_t>(Count)>{#T}; \
  }                                                                                \
  static_assert(true)

// The type T without constructors (a class no value of which can be made).
#define FOUNDRY_GENERIC_EMPTY(T)                                               \
  [[maybe_unused]] constexpr auto platformGenericOf(::std::type_identity<T>) { \
    return ::foundry::platform::detail::EmptyInfo<T>{#T};                               \
  }                                                                            \
  static_assert(true)

#define FOUNDRY_GENERIC_UNPAREN(...) __VA_ARGS__
// A record that is a class template: Params and Type in parentheses,
// `FOUNDRY_GENERIC_TEMPLATE((class A), (Box<A>), value)`.
#define FOUNDRY_GENERIC_TEMPLATE(Params, Type, ...)                                     \
  template <FOUNDRY_GENERIC_UNPAREN Params>                                              \
  [[maybe_unused]] constexpr auto platformGenericOf(                                     \
      ::std::type_identity<FOUNDRY_GENERIC_UNPAREN Type>) {                              \
    constexpr auto tie = [](const auto& platformRecord) {                                \
      __VA_OPT__(const auto& [__VA_ARGS__] = platformRecord;)                            \
      (void)platformRecord;                                                              \
      return ::std::tie(__VA_ARGS__);                                                    \
    };                                                                                   \
    return ::foundry::platform::detail::RecordInfo<FOUNDRY_GENERIC_UNPAREN Type, decltype(tie)>{ \
        #Type, #__VA_ARGS__};                                                            \
  }                                                                                      \
  static_assert(true)
