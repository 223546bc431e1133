// platform/data/ix.hpp
//
// The index interface `Ix`: types that index arrays. An implementation lists the indices between
// two bounds (`range`), gives the 0-based position of one of them (`index`, checked;
// `unsafeIndex`, not), tells whether an index lies between the bounds (`inRange`) and how many
// indices there are (`rangeSize`). Bounds are a pair (lower, upper). Integer types, `Char`, `bool`,
// `Unit`, pairs and tuples implement it; pairs and tuples are ordered row-major (the last
// component varies fastest).
//
//   namespace platform = foundry::platform;
//   using platform::Int;
//   platform::range(std::pair<Int, Int>{1, 3});                        // {1, 2, 3}
//   platform::index(std::pair<Int, Int>{10, 20}, Int{12});             // 2
//   platform::index(std::pair<Int, Int>{0, 4}, Int{7});
//                                   // throws "Ix{Int}.index: Index (7) out of range ((0,4))"
//   using P = std::pair<Int, Int>;
//   platform::index(std::pair<P, P>{{0, 0}, {1, 2}}, P{1, 0});         // 3
//
// `indexRange` walks the same indices as `range` one at a time, without listing them first, so
// that a walk can stop early and bounds of any width cost nothing until they are walked:
//
//   for (bool i : platform::indexRange(std::pair<bool, bool>{false, true}))
//     std::puts(i ? "true" : "false");                                // false, true
//
// Implementing it for a type T: specialise `Ix<T>` with `range`, `inRange` and at least one of
// `index` and `unsafeIndex`; `rangeSize` and `unsafeRangeSize` have defaults; `nextIndex(b, i)`
// (step i to the index after it, false when i is the upper bound) lets `indexRange` walk without
// calling `range`. T must be totally ordered (the array comparisons order indices with `<` and
// `==`). Counts and positions use wrapping 64-bit arithmetic: a range of more than 2^63 - 1
// indices gives a meaningless count.
#pragma once

#include <concepts>
#include <cstddef>
#include <iterator>
#include <optional>
#include <string_view>
#include <tuple>
#include <type_traits>
#include <utility>
#include <vector>

#include <platform/core/base.hpp>
#include <platform/core/show.hpp>

namespace foundry::platform {

template <class T>
struct Ix;

template <class T>
concept IsIx = std::totally_ordered<T> && requires(const std::pair<T, T>& b, const T& i) {
  sizeof(Ix<T>);
  { Ix<T>::range(b) } -> std::convertible_to<std::vector<T>>;
  { Ix<T>::inRange(b, i) } -> std::convertible_to<bool>;
} && (requires(const std::pair<T, T>& b, const T& i) { Ix<T>::index(b, i); } ||
      requires(const std::pair<T, T>& b, const T& i) { Ix<T>::unsafeIndex(b, i); });

// The failure of `index` for an index outside its bounds:
// "Ix{<type>}.index: Index (<i>) out of range ((<l>,<u>))", raised as ErrorCall.
[[noreturn]] void indexError(std::u32string_view typeName, const String& shownIndex,
                             const String& shownBounds);
// The failure of `index` where the index has no text form: "Error in array index".
[[noreturn]] void hopelessIndexError();

// ---- Front doors ------------------------------------------------------------------------------

// Every index between the bounds, in ascending order.
template <IsIx T>
[[nodiscard]] std::vector<T> range(const std::pair<T, T>& b) {
  return Ix<T>::range(b);
}

// Whether i lies between the bounds.
template <IsIx T>
[[nodiscard]] bool inRange(const std::pair<T, T>& b, const T& i) {
  return Ix<T>::inRange(b, i);
}

// The position of i, not examined: meaningful only for i in range.
template <IsIx T>
[[nodiscard]] Int unsafeIndex(const std::pair<T, T>& b, const T& i) {
  if constexpr (requires { Ix<T>::unsafeIndex(b, i); }) {
    return Ix<T>::unsafeIndex(b, i);
  } else {
    return Ix<T>::index(b, i);
  }
}

// The position of i; an index out of range fails with the implementation's text.
template <IsIx T>
[[nodiscard]] Int index(const std::pair<T, T>& b, const T& i) {
  if constexpr (requires { Ix<T>::index(b, i); }) {
    return Ix<T>::index(b, i);
  } else {
    if (!Ix<T>::inRange(b, i)) hopelessIndexError();
    return Ix<T>::unsafeIndex(b, i);
  }
}

// The number of indices between the bounds; 0 for an empty range.
template <IsIx T>
[[nodiscard]] Int rangeSize(const std::pair<T, T>& b) {
  if constexpr (requires { Ix<T>::rangeSize(b); }) {
    return Ix<T>::rangeSize(b);
  } else {
    if (!Ix<T>::inRange(b, b.second)) return 0;
    return static_cast<Int>(static_cast<Word>(platform::unsafeIndex(b, b.second)) + 1);
  }
}

// The number of indices, for bounds known to be non-empty.
template <IsIx T>
[[nodiscard]] Int unsafeRangeSize(const std::pair<T, T>& b) {
  if constexpr (requires { Ix<T>::unsafeRangeSize(b); }) {
    return Ix<T>::unsafeRangeSize(b);
  } else {
    return static_cast<Int>(static_cast<Word>(platform::unsafeIndex(b, b.second)) + 1);
  }
}

namespace detail {

template <class T>
concept SteppableIx = requires(const std::pair<T, T>& b, T& i) {
  { Ix<T>::nextIndex(b, i) } -> std::convertible_to<bool>;
};

}  // namespace detail

// The indices between the bounds in ascending order, made as the walk reaches them; an input
// range whose elements are index values (not references). An index type without `nextIndex` is
// listed with `range` when the walk starts.
template <IsIx T>
class IndexRange {
 public:
  explicit IndexRange(std::pair<T, T> b) : b_(std::move(b)) {
    if constexpr (!detail::SteppableIx<T>) listed_ = Ix<T>::range(b_);
  }

  struct Sentinel {};
  class Iterator {
   public:
    using iterator_concept = std::input_iterator_tag;
    using value_type = T;
    using difference_type = std::ptrdiff_t;

    Iterator() = default;
    explicit Iterator(const IndexRange* r) : r_(r) {
      if constexpr (detail::SteppableIx<T>) {
        if (Ix<T>::inRange(r->b_, r->b_.first)) at_.emplace(r->b_.first);
      }
    }
    [[nodiscard]] T operator*() const {
      if constexpr (detail::SteppableIx<T>) {
        return *at_;
      } else {
        return T(r_->listed_[k_]);
      }
    }
    Iterator& operator++() {
      if constexpr (detail::SteppableIx<T>) {
        if (!Ix<T>::nextIndex(r_->b_, *at_)) at_.reset();
      } else {
        ++k_;
      }
      return *this;
    }
    void operator++(int) { ++*this; }
    friend bool operator==(const Iterator& i, Sentinel) { return i.done(); }

   private:
    [[nodiscard]] bool done() const {
      if constexpr (detail::SteppableIx<T>) {
        return !at_;
      } else {
        return k_ == r_->listed_.size();
      }
    }
    const IndexRange* r_ = nullptr;
    std::optional<T> at_;
    std::size_t k_ = 0;
  };

  [[nodiscard]] Iterator begin() const { return Iterator(this); }
  [[nodiscard]] Sentinel end() const { return {}; }

 private:
  std::pair<T, T> b_;
  std::vector<T> listed_;
};

// A walk over the indices between the bounds (see `IndexRange`).
template <IsIx T>
[[nodiscard]] IndexRange<T> indexRange(const std::pair<T, T>& b) {
  return IndexRange<T>(b);
}

// ---- Implementations --------------------------------------------------------------------------

namespace detail {

template <class T>
concept IxInteger = std::integral<T> && !std::is_same_v<T, bool> && !std::is_same_v<T, char> &&
                    !std::is_same_v<T, char8_t> && !std::is_same_v<T, char16_t> &&
                    !std::is_same_v<T, char32_t> && !std::is_same_v<T, wchar_t>;

template <class T>
constexpr std::u32string_view ixTypeName() {
  if constexpr (std::is_signed_v<T>) {
    switch (sizeof(T)) {
      case 1:
        return U"Int8";
      case 2:
        return U"Int16";
      case 4:
        return U"Int32";
      default:
        return U"Int";
    }
  } else {
    switch (sizeof(T)) {
      case 1:
        return U"Word8";
      case 2:
        return U"Word16";
      case 4:
        return U"Word32";
      default:
        return U"Word";
    }
  }
}

// Ix for a type whose values are ordered and steppable like integers.
template <class T, class Derived>
struct EnumLikeIx {
  static std::vector<T> range(const std::pair<T, T>& b) {
    std::vector<T> out;
    if (b.second < b.first) return out;
    for (T i = b.first;; i = Derived::succ(i)) {
      out.push_back(i);
      if (i == b.second) break;
    }
    return out;
  }
  static bool inRange(const std::pair<T, T>& b, const T& i) {
    return b.first <= i && i <= b.second;
  }
  static bool nextIndex(const std::pair<T, T>& b, T& i) {
    if (i == b.second) return false;
    i = Derived::succ(i);
    return true;
  }
  static Int unsafeIndex(const std::pair<T, T>& b, const T& i) {
    return static_cast<Int>(Derived::code(i) - Derived::code(b.first));
  }
  static Int index(const std::pair<T, T>& b, const T& i) {
    if (!inRange(b, i)) outOfRange(b, i);
    return unsafeIndex(b, i);
  }
  // Out of line, so that the text forms are built in one place, not at every index check.
  [[noreturn, gnu::noinline, gnu::cold]] static void outOfRange(const std::pair<T, T>& b,
                                                                const T& i) {
    indexError(Derived::name(), platform::show(i), platform::show(b));
  }
  static Int rangeSize(const std::pair<T, T>& b) {
    if (b.second < b.first) return 0;
    return static_cast<Int>(Derived::code(b.second) - Derived::code(b.first) + 1);
  }
  static Int unsafeRangeSize(const std::pair<T, T>& b) {
    return static_cast<Int>(Derived::code(b.second) - Derived::code(b.first) + 1);
  }
};

}  // namespace detail

template <detail::IxInteger T>
struct Ix<T> : detail::EnumLikeIx<T, Ix<T>> {
  static T succ(T i) { return static_cast<T>(i + 1); }
  // Wrapping arithmetic: positions of 64-bit indices never overflow into undefined behaviour.
  static Word code(T i) { return static_cast<Word>(i); }
  static constexpr std::u32string_view name() { return detail::ixTypeName<T>(); }
};

template <>
struct Ix<Char> : detail::EnumLikeIx<Char, Ix<Char>> {
  static Char succ(Char c) { return static_cast<Char>(c + 1); }
  static Word code(Char c) { return static_cast<Word>(c); }
  static constexpr std::u32string_view name() { return U"Char"; }
};

template <>
struct Ix<bool> : detail::EnumLikeIx<bool, Ix<bool>> {
  static bool succ(bool) { return true; }
  static Word code(bool b) { return b ? 1 : 0; }
  static constexpr std::u32string_view name() { return U"Bool"; }
};

template <>
struct Ix<Unit> {
  static std::vector<Unit> range(const std::pair<Unit, Unit>&) { return {unit}; }
  static bool inRange(const std::pair<Unit, Unit>&, Unit) { return true; }
  static bool nextIndex(const std::pair<Unit, Unit>&, Unit&) { return false; }
  static Int unsafeIndex(const std::pair<Unit, Unit>&, Unit) { return 0; }
  static Int index(const std::pair<Unit, Unit>&, Unit) { return 0; }
  static Int rangeSize(const std::pair<Unit, Unit>&) { return 1; }
};

namespace detail {

// Row-major indexing over the components of a pair or tuple.
template <class Tup, std::size_t... K>
struct ProductIx {
  using B = std::pair<Tup, Tup>;

  template <std::size_t J>
  static auto component(const B& b) {
    using C = std::decay_t<std::tuple_element_t<J, Tup>>;
    return std::pair<C, C>(std::get<J>(b.first), std::get<J>(b.second));
  }

  static bool inRange(const B& b, const Tup& i) {
    return (platform::inRange(component<K>(b), std::get<K>(i)) && ...);
  }
  // The last component steps first; one that passes its upper bound restarts at its lower bound
  // and steps the one before it.
  static bool nextIndex(const B& b, Tup& i)
    requires(SteppableIx<std::decay_t<std::tuple_element_t<K, Tup>>> && ...)
  {
    return stepFrom<sizeof...(K) - 1>(b, i);
  }
  template <std::size_t J>
  static bool stepFrom(const B& b, Tup& i) {
    using C = std::decay_t<std::tuple_element_t<J, Tup>>;
    const auto c = component<J>(b);
    if (Ix<C>::nextIndex(c, std::get<J>(i))) return true;
    std::get<J>(i) = c.first;
    if constexpr (J == 0) {
      return false;
    } else {
      return stepFrom<J - 1>(b, i);
    }
  }
  static Int unsafeIndex(const B& b, const Tup& i) {
    Word acc = 0;
    ((acc = acc * static_cast<Word>(platform::unsafeRangeSize(component<K>(b))) +
            static_cast<Word>(platform::unsafeIndex(component<K>(b), std::get<K>(i)))),
     ...);
    return static_cast<Int>(acc);
  }
  static Int index(const B& b, const Tup& i) {
    if (!inRange(b, i)) hopelessIndexError();
    return unsafeIndex(b, i);
  }
  static Int rangeSize(const B& b) {
    if (!inRange(b, b.second)) return 0;
    return static_cast<Int>(static_cast<Word>(unsafeIndex(b, b.second)) + 1);
  }
  static Int unsafeRangeSize(const B& b) {
    return static_cast<Int>(static_cast<Word>(unsafeIndex(b, b.second)) + 1);
  }
  static std::vector<Tup> range(const B& b) {
    std::vector<Tup> out;
    auto parts = std::make_tuple(platform::range(component<K>(b))...);
    if (((std::get<K>(parts).empty()) || ...)) return out;
    constexpr std::size_t n = sizeof...(K);
    std::size_t pos[n] = {};
    const std::size_t len[n] = {std::get<K>(parts).size()...};
    while (true) {
      out.push_back(Tup(std::get<K>(parts)[pos[K]]...));
      std::size_t j = n;
      while (j > 0) {
        --j;
        if (++pos[j] < len[j]) break;
        pos[j] = 0;
        if (j == 0) return out;
      }
    }
  }
};

template <class Tup, class Seq>
struct ProductIxOf;
template <class Tup, std::size_t... K>
struct ProductIxOf<Tup, std::index_sequence<K...>> {
  using type = ProductIx<Tup, K...>;
};

}  // namespace detail

template <IsIx A, IsIx B>
struct Ix<std::pair<A, B>> : detail::ProductIxOf<std::pair<A, B>, std::index_sequence<0, 1>>::type {
};

template <IsIx... Ts>
  requires(sizeof...(Ts) >= 1)
struct Ix<std::tuple<Ts...>>
    : detail::ProductIxOf<std::tuple<Ts...>, std::index_sequence_for<Ts...>>::type {};

}  // namespace foundry::platform
