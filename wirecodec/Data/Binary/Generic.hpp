// Data.Binary.Generic
//
// The wire form of the records and sums an application declares with a generic representation
// (platform/reflect/generic.hpp): a constructor code when the type has more than one
// constructor, then the constructor's fields in declaration order, each in its own type's form.
// No name, count or length is written. Every type with a `Generic` and no `Binary` of its own
// gets this form (Data.Binary.Class includes this header).
//
//   #include "Data/Binary.hpp"
//   namespace platform = foundry::platform;
//   namespace data_binary = foundry::data_binary;
//   struct Point { platform::Int x; double y; };  FOUNDRY_GENERIC(Point, x, y);
//   struct Empty {};                              FOUNDRY_GENERIC(Empty);
//   struct Shape : std::variant<Point, Empty> { using variant::variant; };
//   FOUNDRY_GENERIC_SUM(Shape);
//   data_binary::encode(Shape(Empty{}));          // 01: the code of the second constructor
//   data_binary::encode(Point{7, 0.0});           // the 8 bytes of 7, then the 13 of 0.0
//
// The code is the constructor's 0-based position in declaration order, big-endian in 1 byte for
// up to 256 constructors, 2 up to 65536, 4 up to 2^32, 8 beyond; the count is a run-time
// `Word64` (`constructorCount()`). Reading a code not below the count fails with "Unknown
// encoding for constructor", after the code's bytes.
//
// A sum's constructors are read through its alternatives (`inject<I>`), or, for a sum whose
// constructors have no fields, through `injectIndex(code)` when its `Generic` gives one (an
// enumeration is cast from the code), so that a count known only at run time needs no
// alternative per constructor.
//
// A type without constructors (`FOUNDRY_GENERIC_EMPTY`) writes nothing. Reading it consumes
// nothing; since no value of it can be made, the read fails there with "Prelude.undefined", the
// text of the undefined value it stands for.
#pragma once

#include <array>
#include <optional>
#include <tuple>
#include <type_traits>
#include <utility>

#include <platform/core/base.hpp>
#include <platform/reflect/generic.hpp>

#include "Data/Binary/Class.hpp"

namespace foundry {
namespace data_binary_generic {

using data_binary_class::Binary;
using data_binary_get::Get;
using data_binary_put::Put;
using platform::Word64;
using platform::Word8;

// A value of type V tied to the representation type T (the count of a sum tree).
template <class T, class V>
struct Tagged {
  V unTagged;
};

// `sumSize`: the number of constructors of T.
template <platform::GenericSum T>
[[nodiscard]] Tagged<T, Word64> sumSize() {
  return {platform::Generic<T>::constructorCount()};
}

// The width in bytes of the constructor code of a type with count constructors.
[[nodiscard]] constexpr int codeWidth(Word64 count) noexcept {
  Word64 top = count - 1;
  return top <= 0xFF ? 1 : top <= 0xFFFF ? 2 : top <= 0xFFFFFFFFULL ? 4 : 8;
}

// "Unknown encoding for constructor".
inline constexpr const char32_t* kUnknownConstructor = U"Unknown encoding for constructor";

namespace detail {

using data_binary_class::detail::BoundedForm;
using data_binary_class::detail::InPlace;

// The fields of a constructor's record: a generic record's fields, a tuple's elements, or a
// value of any other type as its one field.
template <class R>
struct FieldsOf {
  using types = std::tuple<R>;
  static auto refs(const R& r) { return std::tie(r); }
  static R make(R r) { return r; }
};
template <platform::GenericRecord R>
struct FieldsOf<R> {
  using types = typename platform::Generic<R>::field_types;
  static auto refs(const R& r) { return platform::Generic<R>::fields(r); }
  template <class... Fs>
  static R make(Fs&&... fs) {
    return platform::Generic<R>::make(std::forward<Fs>(fs)...);
  }
};
template <class... Ts>
struct FieldsOf<std::tuple<Ts...>> {
  using types = std::tuple<Ts...>;
  static auto refs(const std::tuple<Ts...>& r) {
    return std::apply([](const auto&... x) { return std::tie(x...); }, r);
  }
  static std::tuple<Ts...> make(Ts... ts) { return std::tuple<Ts...>(std::move(ts)...); }
};

template <class R>
using FieldTypes = typename FieldsOf<R>::types;

template <class Tup>
constexpr bool allInPlace() {
  return []<std::size_t... I>(std::index_sequence<I...>) {
    return (InPlace<std::tuple_element_t<I, Tup>> && ...);
  }(std::make_index_sequence<std::tuple_size_v<Tup>>{});
}
template <class Tup>
constexpr bool allBounded() {
  return []<std::size_t... I>(std::index_sequence<I...>) {
    return (BoundedForm<std::tuple_element_t<I, Tup>> && ...);
  }(std::make_index_sequence<std::tuple_size_v<Tup>>{});
}

// The fields of r, each by its own `put`, in order.
template <class R>
platform::Builder fieldsBuilder(const R& r) {
  using Types = FieldTypes<R>;
  auto refs = FieldsOf<R>::refs(r);
  return [&]<std::size_t... I>(std::index_sequence<I...>) {
    platform::Builder b;
    ((b = platform::appendBuilders(
          std::move(b), data_binary_put::execPut(
                            Binary<std::tuple_element_t<I, Types>>::put(std::get<I>(refs))))),
     ...);
    return b;
  }(std::make_index_sequence<std::tuple_size_v<Types>>{});
}

template <class R>
Word8* writeFields(const R& r, Word8* p) {
  using Types = FieldTypes<R>;
  auto refs = FieldsOf<R>::refs(r);
  [&]<std::size_t... I>(std::index_sequence<I...>) {
    ((p = Binary<std::tuple_element_t<I, Types>>::write(std::get<I>(refs), p)), ...);
  }(std::make_index_sequence<std::tuple_size_v<Types>>{});
  return p;
}

template <class R>
bool readFieldsInPlace(const Word8*& p, const Word8* end, std::optional<R>& out) {
  using Types = FieldTypes<R>;
  return [&]<std::size_t... I>(std::index_sequence<I...>) {
    const Word8* q = p;
    std::tuple<std::optional<std::tuple_element_t<I, Types>>...> parts;
    bool ok = (Binary<std::tuple_element_t<I, Types>>::getInPlace(q, end, std::get<I>(parts)) &&
               ...);
    if (!ok) return false;
    out.emplace(FieldsOf<R>::make(std::move(*std::get<I>(parts))...));
    p = q;
    return true;
  }(std::make_index_sequence<std::tuple_size_v<Types>>{});
}

// The reader of r's fields, then r.
template <class R>
Get<R> fieldsGet() {
  using Types = FieldTypes<R>;
  if constexpr (std::tuple_size_v<Types> == 0) {
    return data_binary_get_internal::pureG(FieldsOf<R>::make());
  } else {
    Get<Types> all = data_binary_class::detail::tupleFrom<Types, 0>(std::tuple<>{});
    return data_binary_get_internal::fmapG(
        [](Types t) {
          return std::apply([](auto&&... f) { return FieldsOf<R>::make(std::move(f)...); },
                            std::move(t));
        },
        all);
  }
}

struct NoBound {};
template <class T>
struct RecordBound {
  static constexpr std::size_t maxBytes = []<std::size_t... I>(std::index_sequence<I...>) {
    return (std::size_t{0} + ... + Binary<std::tuple_element_t<I, FieldTypes<T>>>::maxBytes);
  }(std::make_index_sequence<std::tuple_size_v<FieldTypes<T>>>{});
  static Word8* write(const T& x, Word8* p) { return writeFields(x, p); }
};

// A record: its fields back to back.
template <class T>
struct RecordBinary
    : std::conditional_t<allBounded<FieldTypes<T>>(), RecordBound<T>, NoBound> {
  static constexpr platform::Int minBytes = []<std::size_t... I>(std::index_sequence<I...>) {
    return (platform::Int{0} + ... +
            data_binary_class::detail::minBytes<std::tuple_element_t<I, FieldTypes<T>>>());
  }(std::make_index_sequence<std::tuple_size_v<FieldTypes<T>>>{});
  static Put put(const T& x) { return data_binary_class::detail::fromBuilder(fieldsBuilder(x)); }
  static bool getInPlace(const Word8*& p, const Word8* end, std::optional<T>& out)
    requires(allInPlace<FieldTypes<T>>())
  {
    return readFieldsInPlace<T>(p, end, out);
  }
  static Get<T> get() {
    return data_binary_class::detail::cached<T>([] {
      Get<T> slow = fieldsGet<T>();
      if constexpr (allInPlace<FieldTypes<T>>()) {
        return data_binary_class::detail::withInPlace<T>(slow);
      } else {
        return slow;
      }
    });
  }
};

// A type with no constructors: no bytes, and a read that fails as the undefined value would.
inline constexpr const char32_t* kUndefined = U"Prelude.undefined";

template <class T>
concept NoConstructors = platform::GenericSum<T> && requires {
  typename platform::Generic<T>::alternatives;
} && std::tuple_size_v<typename platform::Generic<T>::alternatives> == 0;

template <class T>
struct EmptyBinary {
  static constexpr platform::Int minBytes = 0;
  static Put put(const T&) { return data_binary_class::detail::fromBuilder(platform::Builder()); }
  static Get<T> get() { return data_binary_get_internal::failG<T>(kUndefined); }
};

// The code in its width, big-endian.
platform::Builder codeBuilder(Word64 code, int width);
// The code reader of a width; the code read as a Word64.
Get<Word64> codeGet(int width);

template <class T>
concept IndexInjected = std::is_enum_v<T> || requires(Word64 c) {
  { platform::Generic<T>::injectIndex(c) } -> std::same_as<T>;
};

template <class T>
T injectByIndex(Word64 code) {
  if constexpr (std::is_enum_v<T>) {
    return static_cast<T>(code);
  } else {
    return platform::Generic<T>::injectIndex(code);
  }
}

// A sum: the code of the constructor, then its fields.
template <class T>
struct SumBinary {
  using G = platform::Generic<T>;
  static constexpr platform::Int minBytes = 1;
  static Put put(const T& x) {
    Word64 count = G::constructorCount();
    platform::Builder code = codeBuilder(G::constructorIndex(x), codeWidth(count));
    platform::Builder fields = G::visit(x, [](const auto& r) { return fieldsBuilder(r); });
    return data_binary_class::detail::fromBuilder(
        platform::appendBuilders(std::move(code), std::move(fields)));
  }
  static Get<T> get() {
    return data_binary_class::detail::cached<T>([] {
      Word64 count = G::constructorCount();
      if constexpr (IndexInjected<T>) {
        return data_binary_get_internal::bindG(codeGet(codeWidth(count)), [count](Word64 c) {
          if (c >= count) return data_binary_get_internal::failG<T>(kUnknownConstructor);
          return data_binary_get_internal::pureG(injectByIndex<T>(c));
        });
      } else {
        using Alts = typename G::alternatives;
        constexpr std::size_t N = std::tuple_size_v<Alts>;
        auto readers = []<std::size_t... I>(std::index_sequence<I...>) {
          return std::array<Get<T>, N>{data_binary_get_internal::fmapG(
              [](std::tuple_element_t<I, Alts> r) { return G::template inject<I>(std::move(r)); },
              fieldsGet<std::tuple_element_t<I, Alts>>())...};
        }(std::make_index_sequence<N>{});
        return data_binary_get_internal::bindG(codeGet(codeWidth(count)),
                                               [count, readers](Word64 c) {
                                                 if (c >= count || c >= N)
                                                   return data_binary_get_internal::failG<T>(
                                                       kUnknownConstructor);
                                                 return readers[c];
                                               });
      }
    });
  }
};

}  // namespace detail

// The generic form of T, for an explicit `Binary<T>` that wants it.
template <platform::HasGeneric T>
struct GenericBinary
    : std::conditional_t<
          detail::NoConstructors<T>, detail::EmptyBinary<T>,
          std::conditional_t<platform::Generic<T>::isSum, detail::SumBinary<T>,
                             detail::RecordBinary<T>>> {};

}  // namespace data_binary_generic

namespace data_binary_class {

// Every type with a generic representation and no `Binary` of its own.
template <class T>
  requires platform::HasGeneric<T>
struct Binary<T> : data_binary_generic::GenericBinary<T> {};

}  // namespace data_binary_class
}  // namespace foundry
