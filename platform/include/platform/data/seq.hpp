// platform/data/seq.hpp
//
// `Seq<A>`: a finite sequence, front (index 0) to back, that grows at the back (`snoc`). Held in
// a `std::vector`.
//
//   namespace platform = foundry::platform;
//   auto s = platform::Seq<int>().snoc(1).snoc(2);
//   s.index(0);                  // 1
//   s.size();                    // 2
//   platform::mapWithIndex([](platform::Int i, int x) { return i * 10 + x; }, s).toList();  // {1, 12}
//
// The indexed walks (`mapWithIndex`, `foldMapWithIndex`, `foldrWithIndex`, `foldlWithIndex`,
// `traverseWithIndex`) pass each element's position (from 0 at the front) first, then the
// element; `Functor`, `Foldable` and `Traversable` visit front to back.
//
// Thread-safety: values may be shared and read from any thread.
#pragma once

#include <cstddef>
#include <memory>
#include <type_traits>
#include <utility>
#include <vector>

#include <platform/core/base.hpp>
#include <platform/core/conslist.hpp>
#include <platform/core/foldable.hpp>
#include <platform/core/lazy.hpp>
#include <platform/core/monad.hpp>
#include <platform/core/monoid.hpp>

namespace foundry::platform {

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

struct SeqK {
  template <class A>
  using of = Seq<A>;
};
template <class A>
struct KindOf<Seq<A>> {
  using type = SeqK;
  using value = A;
};

// f(i, x) for the element x at each position i.
template <class F, class A>
[[nodiscard]] auto mapWithIndex(F f, const Seq<A>& s) {
  std::vector<std::decay_t<std::invoke_result_t<F&, Int, const A&>>> out;
  out.reserve(s.size());
  for (std::size_t i = 0; i < s.size(); ++i) out.push_back(f(static_cast<Int>(i), s.index(i)));
  return Seq<typename decltype(out)::value_type>::fromList(std::move(out));
}
// f(0, x0) <> (f(1, x1) <> (... <> (f(n-1, x(n-1)) <> mempty))).
template <class F, class A>
[[nodiscard]] auto foldMapWithIndex(F f, const Seq<A>& s) {
  using Mo = std::decay_t<std::invoke_result_t<F&, Int, const A&>>;
  std::vector<Mo> parts;
  parts.reserve(s.size());
  for (std::size_t i = 0; i < s.size(); ++i) parts.push_back(f(static_cast<Int>(i), s.index(i)));
  return mconcatRight<Mo>(parts);
}
namespace detail {
template <class F, class B, class A>
B seqFoldrLazy(const std::shared_ptr<const std::pair<Seq<A>, F>>& c, std::size_t i, const B& z) {
  if (i >= c->first.size()) return z;
  Lazy<B> rest([c, i, z] { return seqFoldrLazy<F, B, A>(c, i + 1, z); });
  return c->second(static_cast<Int>(i), c->first.index(i), rest);
}
}  // namespace detail
// f(0, x0, f(1, x1, ... f(n-1, x(n-1), z))). When f takes the accumulator as a `Lazy<B>`, the
// fold of the rest is computed only if f forces it; a function taking a plain B gets a loop from
// the back.
template <class F, class B, class A>
[[nodiscard]] B foldrWithIndex(F f, B z, const Seq<A>& s) {
  if constexpr (std::is_invocable_v<F&, Int, const A&, B>) {
    for (std::size_t i = s.size(); i-- > 0;) z = f(static_cast<Int>(i), s.index(i), std::move(z));
    return z;
  } else {
    auto c = std::make_shared<const std::pair<Seq<A>, F>>(s, std::move(f));
    return detail::seqFoldrLazy<F, B, A>(c, 0, z);
  }
}
// f(... f(f(z, 0, x0), 1, x1) ..., n-1, x(n-1)), a loop from the front.
template <class F, class B, class A>
[[nodiscard]] B foldlWithIndex(F f, B z, const Seq<A>& s) {
  for (std::size_t i = 0; i < s.size(); ++i) z = f(std::move(z), static_cast<Int>(i), s.index(i));
  return z;
}
// Runs f(i, x) front to back and gives the sequence of their values.
template <class F, class A>
[[nodiscard]] auto traverseWithIndex(F f, const Seq<A>& s) {
  using FB = std::decay_t<std::invoke_result_t<F&, Int, const A&>>;
  using AK = KindOf_t<FB>;
  using B = ValueOf_t<FB>;
  // The values gathered back to front in a persistent list (a cons shares the rest, where a
  // vector would be copied at every element), put in order once at the end.
  auto acc = Applicative<AK>::pure(ConsList<B>{});
  for (std::size_t i = 0; i < s.size(); ++i)
    acc = platform::liftA2([](const ConsList<B>& bs, const B& b) { return bs.cons(b); }, acc,
                           f(static_cast<Int>(i), s.index(i)));
  return Functor<AK>::fmap([](const ConsList<B>& bs) { return Seq<B>::fromList(bs.toVectorReversed()); }, acc);
}

template <>
struct Functor<SeqK> {
  template <class F, class A>
  static auto fmap(F f, const Seq<A>& s) {
    return mapWithIndex([&f](Int, const A& x) { return f(x); }, s);
  }
};
template <>
struct Foldable<SeqK> {
  template <class F, class B, class A>
  static B foldr(F&& f, B z, const Seq<A>& s) {
    return Foldable<ListK>::foldr(std::forward<F>(f), std::move(z), s.toList());
  }
  template <class A>
  static const std::vector<A>& toList(const Seq<A>& s) {
    return s.toList();
  }
};
template <>
struct Traversable<SeqK> {
  template <class AK, class F, class A>
  static auto traverse(F f, const Seq<A>& s) {
    return traverseWithIndex([&f](Int, const A& x) { return f(x); }, s);
  }
};

}  // namespace foundry::platform
