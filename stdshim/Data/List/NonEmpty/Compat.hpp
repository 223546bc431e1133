// Data.List.NonEmpty.Compat
//
// `permutations` and `permutations1`: every ordering of a list, produced on demand in a fixed
// order (the argument itself first, then by interleaving, as below); `sortOn`: a non-empty list
// sorted by a key computed once per element, stably.
//
//   namespace ne = foundry::data_list_nonempty_compat;
//   namespace platform = foundry::platform;
//   for (const auto& p : ne::permutations(std::vector<int>{1, 2, 3})) std::printf("%zu ", p.size());
//   // the orders [1,2,3] [2,1,3] [3,2,1] [2,3,1] [3,1,2] [1,3,2], each of 3 elements
//   ne::sortOn([](int x) { return -x; }, platform::NonEmpty<int>(1, {3, 2}));   // 3 :| [2,1]
//
// The order: the permutations of t followed by ts, picking in turn each element t of the list as
// the one to insert, are those of the elements before t (in reverse) with t inserted before each
// of their positions, followed by the rest of the list; the first result is the argument. A list of
// n elements has n! permutations; each is computed when the iteration reaches it.
#pragma once

#include <algorithm>
#include <cstddef>
#include <iterator>
#include <memory>
#include <optional>
#include <ranges>
#include <type_traits>
#include <utility>
#include <vector>

#include <platform/core/base.hpp>
#include <platform/core/exception.hpp>
#include <platform/core/nonempty.hpp>

namespace foundry::data_list_nonempty_compat {

namespace detail {
// The call sites of the list-to-non-empty conversions: never failing, as every permutation and
// the sorted list have the argument's length.
extern const platform::SrcLoc permutations1FromList;
extern const platform::SrcLoc sortOnFromList;

// The permutations of one list, as a machine that yields them one at a time. Frame d holds
// `permutations` of a list; its child frame d+1 those of the prefix it is interleaving into.
template <class T>
class PermutationState {
 public:
  explicit PermutationState(std::vector<T> xs) { frames_.push_back(Frame{std::move(xs)}); }
  // The next permutation, or null after the last.
  const std::vector<T>* next() { return advance(0) ? &frames_[0].current : nullptr; }

 private:
  struct Frame {
    std::vector<T> list;      // the list whose permutations this frame yields
    bool started = false;     // the list itself has been yielded
    std::size_t pick = 0;     // the index of t, the element being interleaved
    bool childReady = false;  // the child frame holds a permutation of the prefix
    std::size_t insert = 0;   // the position of t within the child's permutation
    std::vector<T> current;   // the permutation last yielded
  };

  // Makes frame d yield its next permutation; false when it has none left. The depth of the
  // frames, and so of this recursion, stays below 21 for any number of results that can be
  // computed (n! grows past 2^64 at n = 21).
  bool advance(std::size_t d) {
    if (!frames_[d].started) {
      frames_[d].started = true;
      frames_[d].current = frames_[d].list;
      return true;
    }
    while (frames_[d].pick < frames_[d].list.size()) {
      Frame& f = frames_[d];
      if (f.pick == 0) {  // the prefix is empty: nothing to interleave into
        ++f.pick;
        continue;
      }
      if (!f.childReady) {
        std::vector<T> prefix(f.list.rend() - static_cast<std::ptrdiff_t>(f.pick), f.list.rend());
        if (frames_.size() <= d + 1) frames_.resize(d + 2);
        frames_[d + 1] = Frame{std::move(prefix)};
        bool ready = advance(d + 1);
        frames_[d].childReady = ready;
        frames_[d].insert = 0;
        if (!ready) ++frames_[d].pick;
        continue;
      }
      const std::vector<T>& xs = frames_[d + 1].current;
      if (f.insert < xs.size()) {
        std::vector<T> out;
        out.reserve(f.list.size());
        out.insert(out.end(), xs.begin(), xs.begin() + static_cast<std::ptrdiff_t>(f.insert));
        out.push_back(f.list[f.pick]);
        out.insert(out.end(), xs.begin() + static_cast<std::ptrdiff_t>(f.insert), xs.end());
        out.insert(out.end(), f.list.begin() + static_cast<std::ptrdiff_t>(f.pick) + 1,
                   f.list.end());
        ++f.insert;
        f.current = std::move(out);
        return true;
      }
      f.insert = 0;
      bool more = advance(d + 1);  // may grow frames_, so f is not used past it
      frames_[d].childReady = more;
      if (!more) ++frames_[d].pick;
    }
    return false;
  }

  std::vector<Frame> frames_;
};
}  // namespace detail

// The permutations of a list, as an input range of `std::vector<T>`: the list itself first.
// Iterating advances the range's own state (it is single-pass).
template <class T>
class Permutations : public std::ranges::view_interface<Permutations<T>> {
 public:
  explicit Permutations(std::vector<T> xs)
      : state_(std::make_shared<detail::PermutationState<T>>(std::move(xs))) {}

  class iterator {
   public:
    using value_type = std::vector<T>;
    using difference_type = std::ptrdiff_t;
    iterator() = default;
    explicit iterator(detail::PermutationState<T>* s) : s_(s), cur_(s->next()) {}
    const std::vector<T>& operator*() const { return *cur_; }
    const std::vector<T>* operator->() const { return cur_; }
    iterator& operator++() {
      cur_ = s_->next();
      return *this;
    }
    void operator++(int) { ++*this; }
    friend bool operator==(const iterator& i, std::default_sentinel_t) { return i.cur_ == nullptr; }

   private:
    detail::PermutationState<T>* s_ = nullptr;
    const std::vector<T>* cur_ = nullptr;
  };
  [[nodiscard]] iterator begin() { return iterator(state_.get()); }
  [[nodiscard]] std::default_sentinel_t end() const { return {}; }

 private:
  std::shared_ptr<detail::PermutationState<T>> state_;
};

// The permutations of the elements of xs; the first is xs itself.
template <std::ranges::input_range R>
[[nodiscard]] auto permutations(R&& xs) {
  using T = std::ranges::range_value_t<R>;
  return Permutations<T>(std::vector<T>(std::ranges::begin(xs), std::ranges::end(xs)));
}

// The permutations of a non-empty list, each non-empty: the argument first, then the others in
// the order of `permutations`.
template <class T>
class Permutations1 : public std::ranges::view_interface<Permutations1<T>> {
 public:
  explicit Permutations1(const platform::NonEmpty<T>& xs) : all_(xs.toList()) {}
  class iterator {
   public:
    using value_type = platform::NonEmpty<T>;
    using difference_type = std::ptrdiff_t;
    iterator() = default;
    explicit iterator(typename Permutations<T>::iterator it) : it_(std::move(it)) { load(); }
    const platform::NonEmpty<T>& operator*() const { return *cur_; }
    const platform::NonEmpty<T>* operator->() const { return &*cur_; }
    iterator& operator++() {
      ++it_;
      load();
      return *this;
    }
    void operator++(int) { ++*this; }
    friend bool operator==(const iterator& i, std::default_sentinel_t) { return !i.cur_; }

   private:
    void load() {
      if (it_ == std::default_sentinel) {
        cur_.reset();
      } else {
        cur_.emplace(platform::NonEmpty<T>::fromList(*it_, detail::permutations1FromList));
      }
    }
    typename Permutations<T>::iterator it_;
    std::optional<platform::NonEmpty<T>> cur_;
  };
  [[nodiscard]] iterator begin() { return iterator(all_.begin()); }
  [[nodiscard]] std::default_sentinel_t end() const { return {}; }

 private:
  Permutations<T> all_;
};

template <class T>
[[nodiscard]] Permutations1<T> permutations1(const platform::NonEmpty<T>& xs) {
  return Permutations1<T>(xs);
}

// The elements sorted by key, stably (equal keys keep their order); f runs once per element.
template <class F, class T>
[[nodiscard]] platform::NonEmpty<T> sortOn(F&& f, const platform::NonEmpty<T>& xs) {
  using K = std::decay_t<std::invoke_result_t<F&, const T&>>;
  std::vector<std::pair<K, const T*>> keyed;
  keyed.reserve(xs.size());
  for (const T& x : xs) keyed.emplace_back(f(x), &x);
  std::stable_sort(keyed.begin(), keyed.end(),
                   [](const auto& a, const auto& b) { return a.first < b.first; });
  std::vector<T> out;
  out.reserve(keyed.size());
  for (const auto& k : keyed) out.push_back(*k.second);
  return platform::NonEmpty<T>::fromList(std::move(out), detail::sortOnFromList);
}

}  // namespace foundry::data_list_nonempty_compat
