// platform/core/conslist.hpp
//
// `ConsList<A>`: a persistent singly linked list of shared counted cells, for building a list one
// element at a time at its front (`cons`) in constant time where copying a vector would copy
// the rest at every element: a right-nested combination ("x in front of the combined rest")
// builds its result through it and converts it to a vector once at the end. Copying one is a
// reference-count increment; a long list is destroyed without nesting (memory/counted.hpp).
//
//   namespace platform = foundry::platform;
//   using platform::ConsList;
//   ConsList<int> xs = ConsList<int>().cons(3).cons(2).cons(1);   // [1, 2, 3]
//   xs.toVector();                                                // {1, 2, 3}
//   xs.toVectorReversed();                                        // {3, 2, 1}
//   xs.cons(0).size();                                            // 4, xs itself unchanged
//
// Thread-safety: values may be shared and read from any thread.
#pragma once

#include <algorithm>
#include <cstddef>
#include <type_traits>
#include <utility>
#include <vector>

#include <platform/core/base.hpp>
#include <platform/memory/counted.hpp>

namespace foundry::platform {

template <class A>
class ConsList {
 public:
  using value_type = A;
  ConsList() = default;

  // x in front of this list, which is shared, not copied.
  [[nodiscard]] ConsList cons(A x) const {
    return ConsList(makeCounted<Cell>(std::move(x), head_), size_ + 1);
  }
  [[nodiscard]] bool empty() const noexcept { return !head_; }
  [[nodiscard]] std::size_t size() const noexcept { return size_; }
  // The first element (a non-empty list).
  [[nodiscard]] const A& head() const noexcept { return head_->value; }
  // The elements front to back.
  [[nodiscard]] std::vector<A> toVector() const {
    std::vector<A> out;
    out.reserve(size_);
    for (const Cell* c = head_.get(); c != nullptr; c = c->next.get()) out.push_back(c->value);
    return out;
  }
  // The elements back to front (the list of a left-nested combination, built reversed). An
  // element without assignment (which cannot be swapped) is copied from its cell into its place.
  [[nodiscard]] std::vector<A> toVectorReversed() const {
    if constexpr (std::is_swappable_v<A>) {
      std::vector<A> out = toVector();
      std::reverse(out.begin(), out.end());
      return out;
    } else {
      std::vector<const A*> cells;
      cells.reserve(size_);
      for (const Cell* c = head_.get(); c != nullptr; c = c->next.get()) cells.push_back(&c->value);
      std::vector<A> out;
      out.reserve(size_);
      for (std::size_t k = cells.size(); k-- > 0;) out.push_back(*cells[k]);
      return out;
    }
  }

 private:
  struct Cell : Counted {
    Cell(A v, Ref<Cell> n) : value(std::move(v)), next(std::move(n)) {}
    A value;
    Ref<Cell> next;
  };
  ConsList(Ref<Cell> h, std::size_t n) : head_(std::move(h)), size_(n) {}
  Ref<Cell> head_;
  std::size_t size_ = 0;
};

}  // namespace foundry::platform
