// platform/core/list.hpp
//
// On-demand lists. A list that an operation produces on demand is a lazy view: a C++20 input
// view whose elements are computed one at a time, an element when it is first looked at (by
// dereferencing, or by comparing with the end), so a consumer that stops early causes only the
// work for what it read. `unfold` makes such a view from a step that yields the next element or
// nothing at the end; `collect` builds a container from any input range.
//
//   namespace platform = foundry::platform;
//   auto step = [i = 0]() mutable { ++i; return std::optional<int>(i * i); };
//   for (int x : platform::unfold<int>(step) | std::views::take(3)) std::printf("%d ", x);
//                                                         // 1 4 9: three steps run
//   auto two = platform::unfold<int>(step) | std::views::take(2);
//   auto v = platform::collect<std::vector<int>>(two);    // {1, 4}
//
// A view holds its state itself: iterating it advances that state (it is single-pass), and the
// view must stay in place while it is iterated.
#pragma once

#include <cstddef>
#include <iterator>
#include <optional>
#include <ranges>
#include <type_traits>
#include <utility>

namespace foundry::platform {

namespace detail {
// Holds a callable so that the holder is move-assignable even when the callable (a lambda with
// captures) is not.
template <class F>
class MovableBox {
 public:
  explicit MovableBox(F f) : f_(std::move(f)) {}
  MovableBox(MovableBox&&) = default;
  MovableBox& operator=(MovableBox&& other) noexcept(std::is_nothrow_move_constructible_v<F>) {
    if (this != &other) {
      f_.reset();
      if (other.f_) f_.emplace(std::move(*other.f_));
    }
    return *this;
  }
  F& operator*() { return *f_; }

 private:
  std::optional<F> f_;
};
}  // namespace detail

// An input view of the elements that `next()` yields, one call per element, until it yields
// nothing. An element is computed when it is first dereferenced or compared with the end;
// advancing past an element that was never looked at computes it first, to move past it.
// A failure that `next()` raises reaches whoever looked at that element, and every later look.
template <class T, class Next>
class Unfold : public std::ranges::view_interface<Unfold<T, Next>> {
 public:
  explicit Unfold(Next next) : next_(std::move(next)) {}
  Unfold(Unfold&&) = default;
  Unfold& operator=(Unfold&&) = default;

  class iterator {
   public:
    using value_type = T;
    using difference_type = std::ptrdiff_t;
    using iterator_concept = std::input_iterator_tag;
    iterator() = default;
    explicit iterator(Unfold* v) : v_(v) {}
    const T& operator*() const { return *v_->fill(); }
    const T* operator->() const { return &*v_->fill(); }
    iterator& operator++() {
      v_->fill();
      v_->ready_ = false;
      v_->cur_.reset();
      return *this;
    }
    void operator++(int) { ++*this; }
    friend bool operator==(const iterator& i, std::default_sentinel_t) { return i.atEnd(); }

   private:
    bool atEnd() const { return !v_->fill(); }
    Unfold* v_ = nullptr;
  };

  iterator begin() { return iterator(this); }
  std::default_sentinel_t end() const { return {}; }

 private:
  const std::optional<T>& fill() {
    if (!ready_) {
      cur_ = (*next_)();
      ready_ = true;
    }
    return cur_;
  }
  detail::MovableBox<Next> next_;
  std::optional<T> cur_;
  bool ready_ = false;
};

// The on-demand list of the elements that `next()` (a callable giving `std::optional<T>`)
// yields.
template <class T, class Next>
[[nodiscard]] Unfold<T, std::decay_t<Next>> unfold(Next&& next) {
  return Unfold<T, std::decay_t<Next>>(std::forward<Next>(next));
}

// A container C of the range's elements, in order. Reserves room first when the range knows its
// size, or an estimate of it through a `reserve_hint()` member.
template <class C, std::ranges::input_range R>
[[nodiscard]] C collect(R&& r) {
  C out;
  if constexpr (std::ranges::sized_range<R>) {
    out.reserve(static_cast<std::size_t>(std::ranges::size(r)));
  } else if constexpr (requires { r.reserve_hint(); }) {
    out.reserve(static_cast<std::size_t>(r.reserve_hint()));
  }
  auto it = std::ranges::begin(r);
  auto end = std::ranges::end(r);
  for (; it != end; ++it) out.push_back(*it);
  return out;
}

}  // namespace foundry::platform
