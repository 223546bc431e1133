// Data/Array/Base/detail/boxed.hpp
//
// Internal part of module Data.Array.Base: the interface implementations of the platform's boxed
// arrays (`IArray` of `Array`, `MArray` of `STArray` in strict and lazy state threads and, as
// `IOArray`, in I/O). Not to be included directly: include "Data/Array/Base.hpp".
#pragma once

#include <utility>

#include <platform/control/st.hpp>
#include <platform/data/array.hpp>

#include "Data/Array/Base/detail/core.hpp"

namespace foundry::data_array_base {

// The boxed arrays are the platform's: this module gives their interface implementations and
// offers the three types under its own names, as the array modules built on it do (Data.Array's
// `Array`, Data.Array.ST's `STArray`, Data.Array.IO's `IOArray`).
using platform::Array;
using platform::IOArray;
using platform::STArray;

// Every operation forwards to the platform's operation of the same name.
template <class E>
struct IArray<platform::ArrayK, E> {
  template <class I>
  static std::pair<I, I> bounds(const Array<I, E>& a) {
    return a.bounds();
  }
  template <class I>
  static platform::Int numElements(const Array<I, E>& a) {
    return a.numElements();
  }
  template <class I, class R>
  static Array<I, E> unsafeArray(const std::pair<I, I>& b, R&& pairs) {
    return Array<I, E>::unsafeArray(b, std::forward<R>(pairs));
  }
  template <class I>
  static const E& unsafeAt(const Array<I, E>& a, platform::Int k) {
    return a.unsafeAt(k);
  }
  template <class I, class R>
  static Array<I, E> unsafeReplace(const Array<I, E>& a, R&& pairs) {
    return a.unsafeReplace(std::forward<R>(pairs));
  }
  template <class I, class F, class R>
  static Array<I, E> unsafeAccum(F&& f, const Array<I, E>& a, R&& pairs) {
    return a.unsafeAccum(std::forward<F>(f), std::forward<R>(pairs));
  }
  template <class I, class F, class R>
  static Array<I, E> unsafeAccumArray(F&& f, const E& init, const std::pair<I, I>& b, R&& pairs) {
    return Array<I, E>::unsafeAccumArray(std::forward<F>(f), init, b, std::forward<R>(pairs));
  }
};

namespace detail {

// A boxed array with every slot `arrEleBottom`: for a deferred element type the slots hold the
// shared placeholder, which fails only when it is forced; a plain element type cannot hold it, so
// the slots are unset and reading one raises the placeholder's failure.
template <class S, class E, class I>
STArray<S, I, E> newBottomArray(const std::pair<I, I>& b) {
  if constexpr (platform::IsLazy<E>::value) {
    return STArray<S, I, E>::newArray(b, arrEleBottom<E>());
  } else {
    return STArray<S, I, E>::newUnset(b, &detail::arrEleBottomError);
  }
}

// The boxed mutable array's operations, the same in every computation it lives in. Arrays made
// without an initial element hold `arrEleBottom` in every slot.
template <class S, class E, class M>
struct BoxedMArray {
  using Computation = M;
  template <class I>
  static std::pair<I, I> getBounds(M, const STArray<S, I, E>& a) {
    return a.bounds();
  }
  template <class I>
  static platform::Int getNumElements(M, const STArray<S, I, E>& a) {
    return a.numElements();
  }
  template <class I>
  static STArray<S, I, E> newArray(M, const std::pair<I, I>& b, const E& e) {
    return STArray<S, I, E>::newArray(b, e);
  }
  template <class I>
  static STArray<S, I, E> newArray_(M, const std::pair<I, I>& b) {
    return newBottomArray<S, E>(b);
  }
  template <class I>
  static STArray<S, I, E> unsafeNewArray_(M, const std::pair<I, I>& b) {
    return newBottomArray<S, E>(b);
  }
  template <class I>
  static const E& unsafeRead(M, const STArray<S, I, E>& a, platform::Int k) {
    return a.unsafeRead(k);
  }
  template <class I>
  static void unsafeWrite(M, const STArray<S, I, E>& a, platform::Int k, E e) {
    a.unsafeWrite(k, std::move(e));
  }
};

// Boxed freeze and thaw copy the slots, so that unset slots stay unset.
template <class I, class E, class S>
struct FastCopy<Array<I, E>, STArray<S, I, E>> : std::true_type {
  template <class M>
  static Array<I, E> run(M, const STArray<S, I, E>& m) {
    return m.freeze();
  }
};
template <class S, class I, class E>
struct FastCopy<STArray<S, I, E>, Array<I, E>> : std::true_type {
  template <class M>
  static STArray<S, I, E> run(M, const Array<I, E>& a) {
    return a.template thaw<S>();
  }
};

}  // namespace detail

template <class S, class E>
struct MArray<platform::STArrayK<S>, E, platform::STThread<S>>
    : detail::BoxedMArray<S, E, platform::STThread<S>> {};

template <class S, class E>
struct MArray<platform::STArrayK<S>, E, platform::LazySTThread<S>>
    : detail::BoxedMArray<S, E, platform::LazySTThread<S>> {};

}  // namespace foundry::data_array_base
