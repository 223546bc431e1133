// Shared pieces of the splitters: how arguments become views, the field types, and the reader
// of single-pass input. Not to be included directly; include "Data/List/Split/Internals.hpp".
#pragma once

#include <cstddef>
#include <deque>
#include <iterator>
#include <memory>
#include <optional>
#include <ranges>
#include <span>
#include <string_view>
#include <type_traits>
#include <utility>
#include <vector>

namespace foundry::data_list_split_internals::detail {

template <class T>
inline constexpr bool isCharType =
    std::is_same_v<T, char> || std::is_same_v<T, wchar_t> || std::is_same_v<T, char8_t> ||
    std::is_same_v<T, char16_t> || std::is_same_v<T, char32_t>;

// An array of characters: a string literal, whose terminating NUL is not one of its elements.
template <class R>
concept CharArray = std::is_array_v<std::remove_cvref_t<R>> &&
                    isCharType<std::remove_cv_t<std::remove_extent_t<std::remove_cvref_t<R>>>>;

// The view an argument is read through: `std::views::all`, or a string view of a literal.
template <class R>
[[nodiscard]] constexpr auto asView(R&& r) {
  if constexpr (CharArray<R>) {
    using C = std::remove_cv_t<std::remove_extent_t<std::remove_cvref_t<R>>>;
    std::size_t n = std::extent_v<std::remove_cvref_t<R>>;
    if (n > 0 && r[n - 1] == C{}) --n;
    return std::basic_string_view<C>(r, n);
  } else {
    return std::views::all(std::forward<R>(r));
  }
}
template <class R>
using view_of_t = decltype(asView(std::declval<R>()));

// The elements of an argument list, gathered.
template <class R>
[[nodiscard]] auto elementsOf(R&& r) {
  auto v = asView(std::forward<R>(r));
  using A = std::ranges::range_value_t<decltype(v)>;
  std::vector<A> out;
  for (auto&& x : v) out.push_back(static_cast<A>(x));
  return out;
}

// A field or piece of a contiguous input: a view of the run, copying nothing.
template <class T>
class ContiguousField : public std::ranges::view_interface<ContiguousField<T>> {
 public:
  using view_type =
      std::conditional_t<isCharType<T>, std::basic_string_view<T>, std::span<const T>>;
  ContiguousField() = default;
  ContiguousField(const T* b, const T* e) noexcept : b_(b), e_(e) {}
  [[nodiscard]] const T* begin() const noexcept { return b_; }
  [[nodiscard]] const T* end() const noexcept { return e_; }
  [[nodiscard]] std::size_t size() const noexcept { return static_cast<std::size_t>(e_ - b_); }
  [[nodiscard]] view_type view() const noexcept { return view_type(b_, size()); }
  operator view_type() const noexcept { return view(); }  // NOLINT: a field is a view

 private:
  const T* b_ = nullptr;
  const T* e_ = nullptr;
};

// The protocol of the iterators over fields, pieces and windows of a forward input: what stands
// at a position is worked out once, when it is first looked at (`D::look()` sets `value_` or
// `done_`), and moving on (`D::step()`) forgets it. `look` must not be re-entered. Iterators at the same count of steps are
// equal.
template <class D, class Value, class Concept = std::forward_iterator_tag>
class LookingIterator {
 public:
  using value_type = Value;
  using difference_type = std::ptrdiff_t;
  using iterator_concept = Concept;
  using iterator_category = std::input_iterator_tag;

  Value operator*() const {
    ensure();
    return value_;
  }
  D& operator++() {
    ensure();
    self().step();
    looked_ = false;
    ++index_;
    return self();
  }
  D operator++(int) {
    D t = self();
    ++*this;
    return t;
  }
  friend bool operator==(const D& i, std::default_sentinel_t) { return i.atEnd(); }
  friend bool operator==(const D& a, const D& b) { return a.sameAs(b); }

 protected:
  void ensure() const {
    if (looked_) return;
    const_cast<D&>(self()).look();  // a failure leaves the position unlooked: it fails again
    looked_ = true;
  }
  [[nodiscard]] bool atEnd() const {
    ensure();
    return done_;
  }
  [[nodiscard]] bool sameAs(const LookingIterator& b) const {
    ensure();
    b.ensure();
    return done_ == b.done_ && (done_ || index_ == b.index_);
  }
  D& self() { return static_cast<D&>(*this); }
  const D& self() const { return static_cast<const D&>(*this); }

  mutable Value value_{};
  mutable bool done_ = false;
  std::size_t index_ = 0;

 private:
  mutable bool looked_ = false;
};

// The elements of a single-pass input with a look-ahead buffer: `fill(i)` makes sure the element
// i places ahead has been read (false when the input ends first), `at(i)` is it, `pop()` moves
// past the first. An element read stays in the buffer until it is passed, so a test of it that
// raised can be run again.
template <class V>
class Reader {
 public:
  using value_type = std::ranges::range_value_t<V>;
  explicit Reader(V base) : base_(std::move(base)) {}

  [[nodiscard]] bool fill(std::size_t i) {
    while (buf_.size() <= i) {
      if (!it_) it_.emplace(std::ranges::begin(base_));
      if (*it_ == std::ranges::end(base_)) return false;
      buf_.push_back(static_cast<value_type>(**it_));
      ++*it_;
    }
    return true;
  }
  [[nodiscard]] bool atEnd() { return !fill(0); }
  [[nodiscard]] const value_type& at(std::size_t i) const { return buf_[i]; }
  void pop() {
    buf_.pop_front();
    accepted = 0;
  }

  // How many of a delimiter's tests have accepted the elements from the first on (a test after
  // them raised); the user's business, reset by `pop`.
  std::size_t accepted = 0;

 private:
  V base_;
  std::optional<std::ranges::iterator_t<V>> it_;
  std::deque<value_type> buf_;
};

}  // namespace foundry::data_list_split_internals::detail
