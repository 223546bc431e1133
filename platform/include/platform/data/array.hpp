// platform/data/array.hpp
//
// The platform's boxed arrays: `Array<I, E>` (immutable), `STArray<S, I, E>` (mutable, belonging
// to the state thread with tag S) and `IOArray<I, E>` (the `STArray` of the I/O computation).
// Each holds its lower and upper bound, its element count and a storage of element slots; a slot
// may be unset, and reading an unset slot raises the failure that the array was made with (by
// default "undefined array element"). Arrays convert by copying the slots (`freeze`, `thaw`) or in
// place, sharing one storage (`unsafeFreeze`, `unsafeThaw`). Offsets are 0-based positions in
// index order; the operations named `unsafe` take offsets that the caller has checked.
//
//   namespace platform = foundry::platform;
//   using platform::Int, platform::String;
//   using B = std::pair<Int, Int>;
//   std::vector<std::pair<Int, String>> ps{{0, U"x"}};
//   auto a = platform::Array<Int, String>::unsafeArray(B{1, 3}, ps);
//   a.numElements();                // 3
//   a.unsafeAt(0);                  // U"x"
//   a.unsafeAt(1);                  // throws ErrorCall "undefined array element"
//   auto m = a.thaw<platform::RealWorld>();   // an IOArray with its own slots
//   m.unsafeWrite(1, U"y");         // a is unchanged
//
// Thread-safety: an `Array` is immutable and may be read from any thread; an `STArray` is used by
// the computation that holds it, and nothing here locks.
#pragma once

#include <optional>
#include <type_traits>
#include <utility>
#include <vector>

#include <platform/control/st.hpp>
#include <platform/core/base.hpp>
#include <platform/core/foldable.hpp>
#include <platform/core/monad.hpp>
#include <platform/data/ix.hpp>
#include <platform/memory/counted.hpp>

namespace foundry::platform {

// The failure of making a boxed array over bounds whose range size is negative:
// "Negative range size" (ErrorCall).
[[noreturn]] void boxedNegativeRange();
// The default failure of reading an unset slot: "undefined array element" (ErrorCall).
[[noreturn]] void undefinedArrayElement();

// What reading an unset slot raises; the function never returns.
using UnsetElement = void (*)();

template <class I, class E>
class Array;
template <class S, class I, class E>
class STArray;
// The boxed mutable array of the I/O computation.
template <class I, class E>
using IOArray = STArray<RealWorld, I, E>;

// The tag of the arrays indexed by I as a constructor of their elements, for the interfaces over
// element types (`Functor`, `Foldable`, `Traversable`: elements in offset order; an unset slot
// read by a fold or traversal raises its failure, mapping keeps it unset).
template <class I>
struct ArrayOfK {
  template <class E>
  using of = Array<I, E>;
  using index = I;
};
// The failure of an offset outside an array's n slots:
// "Error in array index; <k> not in range [0..<n>)" (ErrorCall).
[[noreturn]] void badArrayIndex(Int k, Int n);

// The tags of the two array kinds, applied to an index and an element type.
struct ArrayK {
  template <class I, class E>
  using of = Array<I, E>;
};
template <class S>
struct STArrayK {
  template <class I, class E>
  using of = STArray<S, I, E>;
};
template <class I, class E>
struct KindOf<Array<I, E>> {
  using type = ArrayK;
  using value = E;
  using index = I;
};
template <class S, class I, class E>
struct KindOf<STArray<S, I, E>> {
  using type = STArrayK<S>;
  using value = E;
  using index = I;
};

namespace detail {

// The slots of one or more arrays (an in-place freeze or thaw shares them): a counted node, so
// that arrays holding arrays are released without nesting. The mutable arrays write the slots in
// place.
template <class E>
struct BoxedStore : Counted {
  BoxedStore(std::vector<std::optional<E>> s, UnsetElement u) : slots(std::move(s)), unset(u) {}
  mutable std::vector<std::optional<E>> slots;
  UnsetElement unset;
};
template <class E>
using StoreRef = Ref<BoxedStore<E>>;

template <class E>
StoreRef<E> newStore(Int n, std::optional<E> fill, UnsetElement unset) {
  return makeCounted<BoxedStore<E>>(
      std::vector<std::optional<E>>(static_cast<std::size_t>(n), std::move(fill)), unset);
}
template <class E>
StoreRef<E> copyStore(const StoreRef<E>& s) {
  return makeCounted<BoxedStore<E>>(s->slots, s->unset);
}

template <class E>
const E& readSlot(const BoxedStore<E>& s, Int k) {
  const std::optional<E>& slot = s.slots[static_cast<std::size_t>(k)];
  if (!slot) s.unset();
  return *slot;
}

template <class I>
Int boxedRangeSize(const std::pair<I, I>& b) {
  Int n = platform::rangeSize(b);
  if (n < 0) boxedNegativeRange();
  return n;
}

}  // namespace detail

template <class I, class E>
class Array {
 public:
  using index_type = I;
  using element_type = E;

  [[nodiscard]] std::pair<I, I> bounds() const { return {l_, u_}; }
  [[nodiscard]] const I& lowerBound() const noexcept { return l_; }
  [[nodiscard]] const I& upperBound() const noexcept { return u_; }
  [[nodiscard]] Int numElements() const noexcept { return n_; }

  // The element at offset k; an unset slot raises the array's unset failure.
  [[nodiscard]] const E& unsafeAt(Int k) const { return detail::readSlot(*store_, k); }
  // Whether the slot at offset k holds an element.
  [[nodiscard]] bool isSet(Int k) const {
    return store_->slots[static_cast<std::size_t>(k)].has_value();
  }

  // An array over the bounds whose slot k holds the element of the last pair (k, e) of `pairs`;
  // slots that no pair names stay unset. A negative range size fails with "Negative range size".
  template <class R>
  [[nodiscard]] static Array unsafeArray(const std::pair<I, I>& b, R&& pairs) {
    Int n = detail::boxedRangeSize(b);
    auto s = detail::newStore<E>(n, std::nullopt, &undefinedArrayElement);
    for (auto&& p : pairs) s->slots[static_cast<std::size_t>(p.first)].emplace(p.second);
    return Array(b.first, b.second, n, std::move(s));
  }
  // A copy with the element of each pair (k, e) stored at k, in order.
  template <class R>
  [[nodiscard]] Array unsafeReplace(R&& pairs) const {
    auto s = detail::copyStore(store_);
    for (auto&& p : pairs) s->slots[static_cast<std::size_t>(p.first)].emplace(p.second);
    return Array(l_, u_, n_, std::move(s));
  }
  // A copy with f(old, v) stored at k for each pair (k, v), in order.
  template <class F, class R>
  [[nodiscard]] Array unsafeAccum(F&& f, R&& pairs) const {
    auto s = detail::copyStore(store_);
    for (auto&& p : pairs) {
      auto k = static_cast<Int>(p.first);
      E next = f(detail::readSlot(*s, k), p.second);
      s->slots[static_cast<std::size_t>(k)].emplace(std::move(next));
    }
    return Array(l_, u_, n_, std::move(s));
  }
  // An array of `init` everywhere, then f(old, v) stored at k for each pair (k, v), in order.
  template <class F, class R>
  [[nodiscard]] static Array unsafeAccumArray(F&& f, const E& init, const std::pair<I, I>& b,
                                              R&& pairs) {
    Int n = detail::boxedRangeSize(b);
    auto s = detail::newStore<E>(n, std::optional<E>(init), &undefinedArrayElement);
    for (auto&& p : pairs) {
      auto k = static_cast<Int>(p.first);
      E next = f(detail::readSlot(*s, k), p.second);
      s->slots[static_cast<std::size_t>(k)].emplace(std::move(next));
    }
    return Array(b.first, b.second, n, std::move(s));
  }

  // The array of f(element) in every set slot, same bounds; unset slots stay unset.
  template <class F>
  [[nodiscard]] auto amap(F&& f) const {
    using R = std::decay_t<std::invoke_result_t<F&, const E&>>;
    auto s = detail::newStore<R>(n_, std::nullopt, store_->unset);
    for (std::size_t k = 0; k < store_->slots.size(); ++k)
      if (store_->slots[k]) s->slots[k].emplace(f(*store_->slots[k]));
    return Array<I, R>(l_, u_, n_, std::move(s));
  }

  // A mutable array with a copy of the slots.
  template <class S>
  [[nodiscard]] STArray<S, I, E> thaw() const {
    return STArray<S, I, E>(l_, u_, n_, detail::copyStore(store_));
  }
  // A mutable array over the same slots: its writes show through this array.
  template <class S>
  [[nodiscard]] STArray<S, I, E> unsafeThaw() const {
    return STArray<S, I, E>(l_, u_, n_, store_);
  }

 private:
  Array(I l, I u, Int n, detail::StoreRef<E> s)
      : l_(std::move(l)), u_(std::move(u)), n_(n), store_(std::move(s)) {}
  template <class S2, class I2, class E2>
  friend class STArray;
  template <class I2, class E2>
  friend class Array;
  I l_;
  I u_;
  Int n_;
  detail::StoreRef<E> store_;
};

template <class S, class I, class E>
class STArray {
 public:
  using index_type = I;
  using element_type = E;

  // A new array with every slot holding e; "Negative range size" for a negative range size.
  [[nodiscard]] static STArray newArray(const std::pair<I, I>& b, const E& e) {
    Int n = detail::boxedRangeSize(b);
    return STArray(b.first, b.second, n,
                   detail::newStore<E>(n, std::optional<E>(e), &undefinedArrayElement));
  }
  // A new array with every slot unset; reading one raises `unset`.
  [[nodiscard]] static STArray newUnset(const std::pair<I, I>& b,
                                        UnsetElement unset = &undefinedArrayElement) {
    Int n = detail::boxedRangeSize(b);
    return STArray(b.first, b.second, n, detail::newStore<E>(n, std::nullopt, unset));
  }

  [[nodiscard]] std::pair<I, I> bounds() const { return {l_, u_}; }
  [[nodiscard]] Int numElements() const noexcept { return n_; }
  // The element at offset k; an unset slot raises the array's unset failure.
  [[nodiscard]] const E& unsafeRead(Int k) const { return detail::readSlot(*store_, k); }
  [[nodiscard]] bool isSet(Int k) const {
    return store_->slots[static_cast<std::size_t>(k)].has_value();
  }
  void unsafeWrite(Int k, E e) const {
    store_->slots[static_cast<std::size_t>(k)].emplace(std::move(e));
  }

  // An immutable array with a copy of the slots.
  [[nodiscard]] Array<I, E> freeze() const {
    return Array<I, E>(l_, u_, n_, detail::copyStore(store_));
  }
  // An immutable array over the same slots; the caller writes this array no more.
  [[nodiscard]] Array<I, E> unsafeFreeze() const { return Array<I, E>(l_, u_, n_, store_); }

  // Two mutable arrays are equal when they share their slots.
  friend bool operator==(const STArray& a, const STArray& b) noexcept {
    return a.store_ == b.store_;
  }

 private:
  STArray(I l, I u, Int n, detail::StoreRef<E> s)
      : l_(std::move(l)), u_(std::move(u)), n_(n), store_(std::move(s)) {}
  template <class I2, class E2>
  friend class Array;
  I l_;
  I u_;
  Int n_;
  detail::StoreRef<E> store_;
};

template <class I>
struct Functor<ArrayOfK<I>> {
  template <class F, class E>
  static auto fmap(F&& f, const Array<I, E>& a) {
    return a.amap(std::forward<F>(f));
  }
};
template <class I>
struct Foldable<ArrayOfK<I>> {
  template <class F, class B, class E>
  static B foldr(F&& f, B z, const Array<I, E>& a) {
    for (Int k = a.numElements(); k-- > 0;) z = f(a.unsafeAt(k), std::move(z));
    return z;
  }
};
template <class I>
struct Traversable<ArrayOfK<I>> {
  // The elements' computations in offset order; the values fill an array of the same bounds.
  template <class AK, class F, class E>
  static auto traverse(F f, const Array<I, E>& a) {
    using B = ValueOf_t<std::invoke_result_t<F&, const E&>>;
    auto acc = Applicative<AK>::pure(std::vector<std::pair<Int, B>>{});
    for (Int k = 0; k < a.numElements(); ++k)
      acc = platform::liftA2(
          [k](std::vector<std::pair<Int, B>> bs, const B& b) {
            bs.emplace_back(k, b);
            return bs;
          },
          acc, f(a.unsafeAt(k)));
    auto b = a.bounds();
    return Functor<AK>::fmap(
        [b](const std::vector<std::pair<Int, B>>& bs) { return Array<I, B>::unsafeArray(b, bs); }, acc);
  }
};

}  // namespace foundry::platform
