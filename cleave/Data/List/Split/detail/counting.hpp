// The counting splitters: pieces by lengths, repeated cutting and sliding windows. Not to be
// included directly; include "Data/List/Split/Internals.hpp".
#pragma once

#include <cstddef>
#include <deque>
#include <iterator>
#include <limits>
#include <optional>
#include <ranges>
#include <type_traits>
#include <utility>
#include <vector>

#include <platform/core/base.hpp>
#include <platform/core/exception.hpp>
#include <platform/core/list.hpp>
#include <platform/numeric/integer.hpp>

#include "Data/List/Split/detail/input.hpp"

namespace foundry::data_list_split_internals {

namespace detail {

// A count of any integral type as a machine integer; counts beyond its range saturate, which
// no input can tell apart.
template <class T>
[[nodiscard]] Int countOf(const T& c) {
  if constexpr (std::is_same_v<T, platform::Integer>) {
    if (c.fitsInt()) return c.toInt();
    return c.sign() > 0 ? std::numeric_limits<Int>::max() : std::numeric_limits<Int>::min();
  } else if constexpr (std::is_same_v<T, platform::Natural>) {
    return countOf(c.toInteger());
  } else {
    static_assert(std::is_integral_v<T> && !std::is_same_v<T, bool>, "counts are integral");
    // Among unsigned types, only one at least as wide as `Int` can hold a value above its maximum;
    // in a narrower one the comparison is not needed.
    if constexpr (std::is_unsigned_v<T> && sizeof(T) >= sizeof(Int)) {
      if (c > static_cast<T>(std::numeric_limits<Int>::max()))
        return std::numeric_limits<Int>::max();
    }
    return static_cast<Int>(c);
  }
}

[[noreturn]] void divvyStepNotPositive();

// The next count of a piece: a constant (`chunksOf`) or the next of a list of counts.
struct ConstantCount {
  Int n;
  // Never runs out, so with a constant count only the end of the input ends the pieces.
  std::optional<Int> next() const { return n; }
};
template <class C>
class ListCounts {
 public:
  explicit ListCounts(C counts) : counts_(std::move(counts)) {}
  std::optional<Int> next() {
    // Taken at the first count and not in the constructor, because the object is moved into the
    // piece range afterwards.
    if (!it_) it_.emplace(std::ranges::begin(counts_));
    if (*it_ == std::ranges::end(counts_)) return std::nullopt;
    // The cast turns whatever the iterator refers to into a plain value, so that `countOf` picks
    // its branch by the count's own type.
    Int n = countOf(static_cast<std::remove_cvref_t<std::ranges::range_value_t<C>>>(**it_));
    ++*it_;
    return n;
  }

 private:
  C counts_;
  std::optional<std::ranges::iterator_t<C>> it_;
};

// Pieces of a forward input, each found when first looked at by moving over its elements (a
// `ContiguousField` over a contiguous input, else a subrange). Without `Blanks`, the pieces end
// when the input does; with it, when the counts do.
template <class V, class Counts, bool Blanks>
class ForwardPieces : public std::ranges::view_interface<ForwardPieces<V, Counts, Blanks>> {
  using It = std::ranges::iterator_t<V>;
  using S = std::ranges::sentinel_t<V>;
  static constexpr bool contiguous = std::ranges::contiguous_range<V>;
  using T = std::remove_cv_t<std::ranges::range_value_t<V>>;
  using Piece = std::conditional_t<contiguous, ContiguousField<T>, std::ranges::subrange<It, It>>;

 public:
  ForwardPieces(Counts counts, V base) : counts_(std::move(counts)), base_(std::move(base)) {}

  // Counts from a list are used up in the shared `counts_`, so two copies of an iterator could not
  // walk independently and the range is only an input range. A constant count has no such state
  // and allows a forward range.
  class iterator : public LookingIterator<
                       iterator, Piece,
                       std::conditional_t<std::is_same_v<Counts, ConstantCount>,
                                          std::forward_iterator_tag, std::input_iterator_tag>> {
   public:
    iterator() = default;
    // The iterator points back to the range for its counts, so the range must stay in place while
    // iterators are in use.
    explicit iterator(ForwardPieces* p)
        : p_(p), it_(std::ranges::begin(p->base_)), end_(std::ranges::end(p->base_)) {}

    // The protocol of `LookingIterator`.
    void step() { it_ = next_; }
    // Finds the piece from `it_` up to `next_`; `step` then only moves to `next_`, so it relies on
    // a look having come before. Counts 2, 3 over four elements give pieces of two and two.
    void look() {
      // The input is tested before a count is taken, so without `Blanks` no count is read once the
      // input is exhausted.
      if (!Blanks && it_ == end_) {
        this->done_ = true;
        return;
      }
      std::optional<Int> n = p_->counts_.next();
      if (!n) {
        this->done_ = true;
        return;
      }
      next_ = it_;
      // The bound `end_` cuts a count that is too large down to what remains. A count of 0 or less
      // leaves `next_` at `it_`: the piece is empty and the next one starts at the same place.
      if (*n > 0) std::ranges::advance(next_, static_cast<std::iter_difference_t<It>>(*n), end_);
      if constexpr (contiguous) {
        this->value_ = Piece(std::to_address(it_), std::to_address(it_) + (next_ - it_));
      } else {
        this->value_ = Piece(it_, next_);
      }
    }

   private:
    ForwardPieces* p_ = nullptr;
    It it_{};
    It next_{};
    S end_{};
  };

  [[nodiscard]] iterator begin() { return iterator(this); }
  [[nodiscard]] std::default_sentinel_t end() const { return {}; }

 private:
  Counts counts_;
  V base_;
};

// Pieces of a single-pass input: each streams from the input and lasts until the next piece is
// reached (a piece looked at after that is empty).
template <class V, class Counts, bool Blanks>
class InputPieces : public std::ranges::view_interface<InputPieces<V, Counts, Blanks>> {
  using It = std::ranges::iterator_t<V>;

 public:
  InputPieces(Counts counts, V base) : counts_(std::move(counts)), base_(std::move(base)) {}

  // A piece owns no elements, just the range and its own number. All pieces read through the one
  // shared position `it_`.
  class Piece : public std::ranges::view_interface<Piece> {
   public:
    class iterator {
     public:
      using value_type = std::ranges::range_value_t<V>;
      using difference_type = std::ptrdiff_t;
      using iterator_concept = std::input_iterator_tag;
      iterator() = default;
      iterator(InputPieces* p, std::size_t index) : p_(p), index_(index) {}
      decltype(auto) operator*() const { return **p_->it_; }
      iterator& operator++() {
        ++*p_->it_;
        // Keeps the shared remainder in step with the input, so that moving to the next piece
        // skips only what was left unread.
        --p_->left_;
        return *this;
      }
      void operator++(int) { ++*this; }
      friend bool operator==(const iterator& i, std::default_sentinel_t) { return i.done(); }

     private:
      // The number is compared first: once the range has moved on, `left_` belongs to another
      // piece. The remainder comes before the end test, so a piece that has given all its elements
      // does not ask the input again.
      bool done() const { return p_->index_ != index_ || p_->left_ <= 0 || p_->atEnd(); }
      InputPieces* p_ = nullptr;
      std::size_t index_ = 0;
    };
    Piece() = default;
    Piece(InputPieces* p, std::size_t index) : p_(p), index_(index) {}
    [[nodiscard]] iterator begin() const { return iterator(p_, index_); }
    [[nodiscard]] std::default_sentinel_t end() const { return {}; }

   private:
    InputPieces* p_ = nullptr;
    std::size_t index_ = 0;
  };

  class iterator {
   public:
    using value_type = Piece;
    using difference_type = std::ptrdiff_t;
    using iterator_concept = std::input_iterator_tag;
    iterator() = default;
    explicit iterator(InputPieces* p) : p_(p) {}
    Piece operator*() const {
      // The look fixes the count in `left_` before the piece is handed out, as the piece reads its
      // length from there.
      p_->look();
      return Piece(p_, p_->index_);
    }
    iterator& operator++() {
      // A piece that was stepped over without being looked at still has to take its count, or the
      // following pieces would get the wrong lengths.
      p_->look();
      // Skips the unread remainder. With pieces of 3 of which one element was read, `left_` is 2
      // and two more elements are passed.
      for (; p_->left_ > 0 && !p_->atEnd(); --p_->left_) ++*p_->it_;
      p_->looked_ = false;
      // The new number makes pieces handed out earlier report their end.
      ++p_->index_;
      return *this;
    }
    void operator++(int) { ++*this; }
    friend bool operator==(const iterator& i, std::default_sentinel_t) { return i.done(); }

   private:
    bool done() const {
      p_->look();
      return p_->done_;
    }
    InputPieces* p_ = nullptr;
  };

  [[nodiscard]] iterator begin() { return iterator(this); }
  [[nodiscard]] std::default_sentinel_t end() const { return {}; }

 private:
  bool atEnd() {
    if (!it_) it_.emplace(std::ranges::begin(base_));
    return *it_ == std::ranges::end(base_);
  }
  void look() {
    // The comparison with the end, the dereference and the increment all come here, so the flag
    // makes sure that one count is taken per piece.
    if (looked_) return;
    looked_ = true;
    if (!Blanks && atEnd()) {
      done_ = true;
      return;
    }
    std::optional<Int> n = counts_.next();
    if (!n) {
      done_ = true;
      return;
    }
    // Can be negative; the tests for `left_ > 0` and `left_ <= 0` treat that like 0, as an empty
    // piece.
    left_ = *n;
  }
  Counts counts_;
  V base_;
  std::optional<It> it_;
  Int left_ = 0;
  bool looked_ = false;
  bool done_ = false;
  std::size_t index_ = 0;
};

template <bool Blanks, class Counts, class R>
auto makePieces(Counts counts, R&& input) {
  using V = view_of_t<R>;
  // A forward input can be walked again, so its pieces carry their own positions; a single-pass
  // one needs the shared position of `InputPieces`.
  if constexpr (std::ranges::forward_range<V>) {
    return ForwardPieces<V, Counts, Blanks>(std::move(counts), asView(std::forward<R>(input)));
  } else {
    return InputPieces<V, Counts, Blanks>(std::move(counts), asView(std::forward<R>(input)));
  }
}

// `chop` over a forward input.
template <class F, class V>
struct Chopper {
  using Rest = std::ranges::subrange<std::ranges::iterator_t<V>, std::ranges::sentinel_t<V>>;
  using Piece = std::remove_cvref_t<decltype(std::declval<F&>()(std::declval<Rest>()).first)>;
  F f;
  V base;
  std::optional<Rest> rest;
  std::optional<Piece> operator()() {
    // Set at the first call, when `base` has reached its final place; iterators taken before a
    // move of `base` could be left dangling.
    if (!rest) rest.emplace(std::ranges::begin(base), std::ranges::end(base));
    if (rest->empty()) return std::nullopt;
    // f alone decides the progress: if it gives back the same non-empty rest each time, the pieces
    // never end. It is not called on an empty rest.
    auto cut = f(*rest);
    rest.emplace(std::move(cut.second));
    return std::optional<Piece>(std::move(cut.first));
  }
};

// The windows of a forward input.
template <class V>
class ForwardWindows : public std::ranges::view_interface<ForwardWindows<V>> {
  using It = std::ranges::iterator_t<V>;
  using S = std::ranges::sentinel_t<V>;
  using T = std::remove_cv_t<std::ranges::range_value_t<V>>;
  using Window = std::conditional_t<std::ranges::contiguous_range<V>, ContiguousField<T>,
                                    std::ranges::subrange<It, It>>;

 public:
  ForwardWindows(Int n, Int m, V base) : n_(n), m_(m), base_(std::move(base)) {}

  class iterator : public LookingIterator<iterator, Window> {
   public:
    iterator() = default;
    explicit iterator(ForwardWindows* p)
        : p_(p), it_(std::ranges::begin(p->base_)), end_(std::ranges::end(p->base_)) {}

    // The protocol of `LookingIterator`.
    void step() {
      // Bounded by `end_`, so a step past the last element lands on the end, where `look`
      // finishes.
      std::ranges::advance(it_, static_cast<std::iter_difference_t<It>>(p_->m_), end_);
    }
    void look() {
      // Tested before the step, so an empty input gives no windows and no error even when m is 0.
      if (it_ == end_) {
        this->done_ = true;
        return;
      }
      // Comes before the test of n, so a bad step fails on a non-empty input also when n is
      // negative. Without it a step of 0 would repeat the same window forever.
      if (p_->m_ <= 0) divvyStepNotPositive();
      if (p_->n_ < 0) {
        this->done_ = true;
        return;
      }
      It e = it_;
      auto d = static_cast<std::iter_difference_t<It>>(p_->n_);
      // `advance` returns how far it fell short, and anything but 0 means the window does not fit.
      // For n = 3, m = 2 over 1 to 6 the windows are {1, 2, 3} and {3, 4, 5}; the start at 5 falls
      // short by 1 and ends the walk.
      if (std::ranges::advance(e, d, end_) != 0) {
        this->done_ = true;
        return;
      }
      if constexpr (std::ranges::contiguous_range<V>) {
        this->value_ = Window(std::to_address(it_), std::to_address(it_) + d);
      } else {
        this->value_ = Window(it_, e);
      }
    }

   private:
    ForwardWindows* p_ = nullptr;
    It it_{};
    S end_{};
  };

  [[nodiscard]] iterator begin() { return iterator(this); }
  [[nodiscard]] std::default_sentinel_t end() const { return {}; }

 private:
  Int n_, m_;
  V base_;
};

// The windows of a single-pass input, gathered into vectors from a buffer of the last n
// elements.
template <class V>
struct InputWindows {
  using T = std::remove_cv_t<std::ranges::range_value_t<V>>;
  Int n, m;
  V base;
  std::optional<std::ranges::iterator_t<V>> it;
  // The elements read from the current start on, never more than n. What overlapping windows share
  // stays here, since the input cannot be read twice.
  std::deque<T> buf;
  bool started = false;

  bool pull() {
    if (*it == std::ranges::end(base)) return false;
    buf.push_back(static_cast<T>(**it));
    ++*it;
    return true;
  }
  std::optional<std::vector<T>> operator()() {
    if (!it) it.emplace(std::ranges::begin(base));
    if (!started) {
      started = true;
      if (*it == std::ranges::end(base)) return std::nullopt;
      if (m <= 0) divvyStepNotPositive();
    } else {
      // The next window starts m elements on.
      Int k = m;
      // The step first uses up buffered elements and then skips input. For n = 2, m = 3 over 1 to
      // 7, after {1, 2} both are popped and 3 is skipped, so {4, 5} follows; the start at 7 lacks
      // an element and ends the list.
      for (; k > 0 && !buf.empty(); --k) buf.pop_front();
      for (; k > 0 && *it != std::ranges::end(base); --k) ++*it;
      // No element is left at the new start. This matters for n = 0, where the filling loop below
      // would never notice the end of the input.
      if (buf.empty() && *it == std::ranges::end(base)) return std::nullopt;
    }
    // Must precede the copy, where a negative n would give an end before the beginning of the
    // buffer.
    if (n < 0) return std::nullopt;
    // Reads only what the window lacks: with n = 3 and m = 1 that is one new element per window
    // after the first.
    while (static_cast<Int>(buf.size()) < n)
      if (!pull()) return std::nullopt;
    return std::vector<T>(buf.begin(), buf.begin() + static_cast<std::ptrdiff_t>(n));
  }
};

}  // namespace detail

template <std::ranges::input_range R>
auto chunksOf(Int n, R&& input) {
  return detail::makePieces<false>(detail::ConstantCount{n}, std::forward<R>(input));
}

template <std::ranges::input_range C, std::ranges::input_range R>
auto splitPlaces(C&& counts, R&& input) {
  using CV = std::views::all_t<C>;
  // `false` ends the pieces with the input: counts 2, 2, 2 over three elements give pieces of two
  // and one.
  return detail::makePieces<false>(detail::ListCounts<CV>(std::views::all(std::forward<C>(counts))),
                                   std::forward<R>(input));
}

template <std::ranges::input_range C, std::ranges::input_range R>
auto splitPlacesBlanks(C&& counts, R&& input) {
  using CV = std::views::all_t<C>;
  // `true` leaves the end to the counts: 2, 2, 2 over three elements give pieces of two, one and
  // none. Endless counts therefore give endless pieces.
  return detail::makePieces<true>(detail::ListCounts<CV>(std::views::all(std::forward<C>(counts))),
                                  std::forward<R>(input));
}

template <class F, std::ranges::forward_range R>
auto chop(F f, R&& input) {
  using V = detail::view_of_t<R>;
  using Step = detail::Chopper<F, V>;
  return platform::unfold<typename Step::Piece>(
      Step{std::move(f), detail::asView(std::forward<R>(input)), std::nullopt});
}

template <std::ranges::input_range R>
auto divvy(Int n, Int m, R&& input) {
  using V = detail::view_of_t<R>;
  // Over a forward input a window is a run of the input itself; a single-pass input has to copy,
  // because overlapping windows need elements that have already gone by.
  if constexpr (std::ranges::forward_range<V>) {
    return detail::ForwardWindows<V>(n, m, detail::asView(std::forward<R>(input)));
  } else {
    using Step = detail::InputWindows<V>;
    return platform::unfold<std::vector<typename Step::T>>(
        Step{n, m, detail::asView(std::forward<R>(input)), std::nullopt, {}, false});
  }
}

}  // namespace foundry::data_list_split_internals
