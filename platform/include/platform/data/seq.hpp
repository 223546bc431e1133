// platform/data/seq.hpp
//
// `Seq<A>`: a finite sequence, front (index 0) to back, that grows at the back (`snoc`). Held in
// a `std::vector`.
//
//   auto s = platform::Seq<int>().snoc(1).snoc(2);
//   s.index(0);                  // 1
//   s.size();                    // 2
//
// Thread-safety: values may be shared and read from any thread.
#pragma once

#include <cstddef>
#include <utility>
#include <vector>

#include <platform/core/base.hpp>

namespace platform {

template <class A>
class Seq {
 public:
  using value_type = A;
  Seq() = default;
  static Seq fromList(std::vector<A> xs) {
    Seq s;
    s.xs_ = std::move(xs);
    return s;
  }
  // The sequence with x at the back (`|>`).
  [[nodiscard]] Seq snoc(A x) const& {
    Seq r = *this;
    r.xs_.push_back(std::move(x));
    return r;
  }
  [[nodiscard]] Seq snoc(A x) && {
    xs_.push_back(std::move(x));
    return std::move(*this);
  }
  // The element at i, 0 <= i < size() (unchecked).
  [[nodiscard]] const A& index(std::size_t i) const noexcept { return xs_[i]; }
  [[nodiscard]] std::size_t size() const noexcept { return xs_.size(); }
  [[nodiscard]] bool empty() const noexcept { return xs_.empty(); }
  [[nodiscard]] auto begin() const noexcept { return xs_.begin(); }
  [[nodiscard]] auto end() const noexcept { return xs_.end(); }
  [[nodiscard]] const std::vector<A>& toList() const noexcept { return xs_; }
  friend bool operator==(const Seq&, const Seq&) = default;

 private:
  std::vector<A> xs_;
};

}  // namespace platform
