// pairmesh/Data/Pairmesh/detail/vectors.hpp: `alignVectorWith`, the implementations for boxed
// vectors (plain and indexed) and for the vector streams `Stream` and `Bundle`, for
// Internal.hpp; not to be included directly.
#pragma once

#include <algorithm>
#include <memory>
#include <optional>
#include <type_traits>
#include <utility>

#include <platform/control/identity.hpp>
#include <platform/core/lazy.hpp>
#include <platform/core/these.hpp>
#include <platform/data/vector.hpp>
#include <platform/data/vector_stream.hpp>

#include "Data/Functor/WithIndex/Instances.hpp"
#include "Data/Pairmesh/detail/core.hpp"

namespace foundry::data_pairmesh_internal {

// ---- alignVectorWith ---------------------------------------------------------------------------------------

namespace detail {
// Element i of the alignment of va (length la) and vb (length lb), read through VK's interface.
template <class VK, class VA, class VB>
auto theseAt(const VA& va, const VB& vb, platform::Int la, platform::Int lb, platform::Int i) {
  using VI = platform::VectorInterface<VK>;
  using T = platform::These<platform::ValueOf_t<VA>, platform::ValueOf_t<VB>>;
  if (i < la && i < lb) return T(VI::unsafeIndex(va, i), VI::unsafeIndex(vb, i));
  if (i < la) return T::This(VI::unsafeIndex(va, i));
  return T::That(VI::unsafeIndex(vb, i));
}
}  // namespace detail

// The vector of max(la, lb) elements (la, lb the lengths of va and vb, va's taken first) whose
// element i is f(These a_i b_i) below min(la, lb), f(This a_i) or f(That b_i) beyond it, each
// computed when first examined (reading a_i and b_i then). VK is the tag of the vector type, whose
// `platform::VectorInterface` builds the result: one vector allocated at its final length, each
// slot written once (a generated block when the interface offers `generate`).
template <class VK, class F, class VA, class VB>
auto alignVectorWith(F f, const VA& va, const VB& vb) {
  using VI = platform::VectorInterface<VK>;
  using A = platform::ValueOf_t<VA>;
  using B = platform::ValueOf_t<VB>;
  using T = platform::These<A, B>;
  using C = platform::ResultOf<F, T>;
  platform::Int la = VI::length(va);
  platform::Int lb = VI::length(vb);
  platform::Int n = std::max(la, lb);
  auto at = [f = std::move(f), va, vb, la, lb](platform::Int i) -> C {
    return f(detail::theseAt<VK>(va, vb, la, lb, i));
  };
  if constexpr (requires { VI::template generate<C>(n, at); }) {
    return VI::template generate<C>(n, std::move(at));
  } else {
    auto shared = std::make_shared<const decltype(at)>(std::move(at));
    auto m = VI::template unsafeNew<C>(n);
    for (platform::Int i = 0; i < n; ++i)
      VI::unsafeWriteLazy(m, i, platform::Lazy<C>([shared, i] { return (*shared)(i); }));
    return VI::unsafeFreeze(m);
  }
}
// The same, the vector type's tag taken from va.
template <class F, class VA, class VB>
auto alignVectorWith(F f, const VA& va, const VB& vb) {
  return data_pairmesh_internal::alignVectorWith<platform::KindOf_t<VA>>(std::move(f), va, vb);
}

// ---- Vector: every result written once at its final length, each element computed when examined ------------

template <>
struct Pairmesh<platform::VectorK> {
  template <class A, class B>
  static auto align(const platform::Vector<A>& a, const platform::Vector<B>& b) {
    return alignVectorWith<platform::VectorK>(detail::Id{}, a, b);
  }
  template <class F, class A, class B>
  static auto alignWith(F f, const platform::Vector<A>& a, const platform::Vector<B>& b) {
    return alignVectorWith<platform::VectorK>(std::move(f), a, b);
  }
};
template <>
struct Align<platform::VectorK> {
  template <class A>
  static platform::Vector<A> nil() {
    return {};
  }
};
template <>
struct Zip<platform::VectorK> {
  // min(la, lb) elements; element i the pair (a_i, b_i) when it is examined.
  template <class A, class B>
  static auto zip(const platform::Vector<A>& a, const platform::Vector<B>& b) {
    return zipWith(detail::MakePair{}, a, b);
  }
  template <class F, class A, class B>
  static auto zipWith(F f, const platform::Vector<A>& a, const platform::Vector<B>& b) {
    using C = platform::ResultOf<F, A, B>;
    platform::Int n = std::min(a.size(), b.size());
    return platform::Vector<C>::generate(n, [f = std::move(f), a, b](platform::Int i) { return f(a[i], b[i]); });
  }
};
template <>
struct Unzip<platform::VectorK> {
  // Two vectors of x's length; each element reads x's pair when it is examined.
  template <class A, class B>
  static auto unzip(const platform::Vector<std::pair<A, B>>& x) {
    return std::pair(platform::Vector<A>::generate(x.size(), [x](platform::Int i) { return x[i].first; }),
                     platform::Vector<B>::generate(x.size(), [x](platform::Int i) { return x[i].second; }));
  }
  // The vector of f(x_i) built once (each computed when examined), both results reading it.
  template <class F, class C>
  static auto unzipWith(F f, const platform::Vector<C>& x) {
    using P = platform::ResultOf<F, C>;
    return unzip(platform::Vector<P>::generate(x.size(), [f = std::move(f), x](platform::Int i) { return f(x[i]); }));
  }
};
template <>
struct PairmeshWithIndex<platform::VectorK> {
  // max(la, lb) elements; element i is f(i, t_i) for t_i element i of the alignment, computed
  // when examined.
  template <class F, class A, class B>
  static auto ialignWith(F f, const platform::Vector<A>& a, const platform::Vector<B>& b) {
    using T = platform::These<A, B>;
    using C = std::decay_t<std::invoke_result_t<F&, platform::Int, const T&>>;
    platform::Int n = std::max(a.size(), b.size());
    return platform::Vector<C>::generate(n, [f = std::move(f), a, b](platform::Int i) {
      return f(i, detail::theseAt<platform::VectorK>(a, b, a.size(), b.size(), i));
    });
  }
};
template <>
struct ZipWithIndex<platform::VectorK> {
  template <class F, class A, class B>
  static auto izipWith(F f, const platform::Vector<A>& a, const platform::Vector<B>& b) {
    using C = std::decay_t<std::invoke_result_t<F&, platform::Int, const A&, const B&>>;
    platform::Int n = std::min(a.size(), b.size());
    return platform::Vector<C>::generate(n, [f = std::move(f), a, b](platform::Int i) { return f(i, a[i], b[i]); });
  }
};

// ---- Stream: the lookahead machines ---------------------------------------------------------------------------

namespace detail {
// The alignment machine's state: both input states, the pending left element, whether the left
// stream has finished.
template <class A>
struct AlignMachine {
  platform::StreamState sa, sb;
  std::optional<A> pending;
  bool leftDone;
};
template <class A>
struct ZipMachine {
  platform::StreamState sa, sb;
  std::optional<A> pending;
};

// The stream of f over the alignment of a and b: each result step runs one step of one input.
// Without a pending element the left stream is stepped (its element becomes pending; its end is
// remembered and it is never stepped again); otherwise, or once it has ended, the right stream is
// stepped: its element gives These with the pending one (That without), and its end gives This
// of the pending element or, with none pending and the left ended, the end. A right stream that
// has ended is stepped again at its final state for each further left element.
template <class MK, class F, class A, class B>
auto alignStreams(F f, const platform::Stream<MK, A>& a, const platform::Stream<MK, B>& b) {
  using T = platform::These<A, B>;
  using C = platform::ResultOf<F, T>;
  using St = AlignMachine<A>;
  using R = platform::Step<St, C>;
  auto fn = std::make_shared<const F>(std::move(f));
  return platform::Stream<MK, C>::unfold(
      [fn, a, b](const St& s) {
        if (!s.pending && !s.leftDone)
          return platform::Functor<MK>::fmap(
              [s](const typename platform::Stream<MK, A>::StepResult& r) {
                if (r.isYield()) return R::Skip(St{r.next(), s.sb, r.element(), false});
                if (r.isSkip()) return R::Skip(St{r.next(), s.sb, std::nullopt, false});
                return R::Skip(St{s.sa, s.sb, std::nullopt, true});
              },
              a.step(s.sa));
        return platform::Functor<MK>::fmap(
            [s, fn](const typename platform::Stream<MK, B>::StepResult& r) {
              if (r.isYield()) {
                C c = s.pending ? (*fn)(T(*s.pending, r.element())) : (*fn)(T::That(r.element()));
                return R::Yield(std::move(c), St{s.sa, r.next(), std::nullopt, s.leftDone});
              }
              if (r.isSkip()) return R::Skip(St{s.sa, r.next(), s.pending, s.leftDone});
              // The right stream has ended: a pending element (the left one not ended) is This;
              // with none pending the left one has ended. Pending with the left ended never
              // occurs (the left end is seen only with none pending) and ends the stream too.
              if (s.pending && !s.leftDone) return R::Yield((*fn)(T::This(*s.pending)), St{s.sa, s.sb, std::nullopt, false});
              return R::Done();
            },
            b.step(s.sb));
      },
      St{a.initial(), b.initial(), std::nullopt, false});
}

// The stream of the pairs of a's and b's elements: a is stepped to its next element, then b to
// its; b's end drops the pending element, so a is stepped once beyond a shorter b's end. Each pair
// is delivered through the computation's `pure`.
template <class MK, class A, class B>
auto zipStreams(const platform::Stream<MK, A>& a, const platform::Stream<MK, B>& b) {
  using P = std::pair<A, B>;
  using St = ZipMachine<A>;
  using R = platform::Step<St, P>;
  return platform::Stream<MK, P>::unfold(
      [a, b](const St& s) {
        if (!s.pending)
          return platform::Functor<MK>::fmap(
              [s](const typename platform::Stream<MK, A>::StepResult& r) {
                if (r.isYield()) return R::Skip(St{r.next(), s.sb, r.element()});
                if (r.isSkip()) return R::Skip(St{r.next(), s.sb, std::nullopt});
                return R::Done();
              },
              a.step(s.sa));
        return platform::Monad<MK>::bind(b.step(s.sb), [s](const typename platform::Stream<MK, B>::StepResult& r) {
          if (r.isYield()) {
            St next{s.sa, r.next(), std::nullopt};
            return platform::Monad<MK>::bind(platform::Applicative<MK>::pure(P(*s.pending, r.element())),
                                             [next](const P& p) { return platform::Applicative<MK>::pure(R::Yield(p, next)); });
          }
          if (r.isSkip()) return platform::Applicative<MK>::pure(R::Skip(St{s.sa, r.next(), s.pending}));
          return platform::Applicative<MK>::pure(R::Done());
        });
      },
      St{a.initial(), b.initial(), std::nullopt});
}

template <class MK, class A>
platform::Stream<MK, A> nilStream() {
  return platform::Stream<MK, A>::unfold(
      [](const platform::Unit&) { return platform::Applicative<MK>::pure(platform::Step<platform::Unit, A>::Done()); },
      platform::unit);
}
}  // namespace detail

template <class MK>
  requires platform::IsMonad<MK>
struct Pairmesh<platform::StreamK<MK>> {
  template <class A, class B>
  static auto align(const platform::Stream<MK, A>& a, const platform::Stream<MK, B>& b) {
    return detail::alignStreams<MK>(detail::Id{}, a, b);
  }
  template <class F, class A, class B>
  static auto alignWith(F f, const platform::Stream<MK, A>& a, const platform::Stream<MK, B>& b) {
    return detail::alignStreams<MK>(std::move(f), a, b);
  }
};
template <class MK>
  requires platform::IsMonad<MK>
struct Align<platform::StreamK<MK>> {
  // The stream whose step, from the unit state, is `pure` of Done.
  template <class A>
  static platform::Stream<MK, A> nil() {
    return detail::nilStream<MK, A>();
  }
};
template <class MK>
  requires platform::IsMonad<MK>
struct Zip<platform::StreamK<MK>> {
  template <class A, class B>
  static auto zip(const platform::Stream<MK, A>& a, const platform::Stream<MK, B>& b) {
    return detail::zipStreams<MK>(a, b);
  }
  template <class F, class A, class B>
  static auto zipWith(F f, const platform::Stream<MK, A>& a, const platform::Stream<MK, B>& b) {
    return platform::streamZipWith(std::move(f), a, b);
  }
};

// ---- Bundle: the element machine, its elements as one-element chunks, the hint ------------------------------------

template <class MK, class VK>
  requires platform::IsMonad<MK>
struct Pairmesh<platform::BundleK<MK, VK>> {
  template <class VA, class VB, class A, class B>
  static auto align(const platform::Bundle<MK, VA, A>& a, const platform::Bundle<MK, VB, B>& b) {
    return alignWith(detail::Id{}, a, b);
  }
  // Hint: `larger` of the two.
  template <class F, class VA, class VB, class A, class B>
  static auto alignWith(F f, const platform::Bundle<MK, VA, A>& a, const platform::Bundle<MK, VB, B>& b) {
    auto elems = detail::alignStreams<MK>(std::move(f), a.elements, b.elements);
    using C = platform::ValueOf_t<decltype(elems)>;
    auto chunks = platform::singleChunks(elems);
    return platform::Bundle<MK, platform::Of<VK, C>, C>{std::move(elems), std::move(chunks), std::nullopt,
                                                        platform::larger(a.size, b.size)};
  }
};
template <class MK, class VK>
  requires platform::IsMonad<MK>
struct Align<platform::BundleK<MK, VK>> {
  template <class A>
  static platform::Bundle<MK, platform::Of<VK, A>, A> nil() {
    return {detail::nilStream<MK, A>(), detail::nilStream<MK, platform::Chunk<A>>(), std::nullopt,
            platform::Size::Exact(0)};
  }
};
template <class MK, class VK>
  requires platform::IsMonad<MK>
struct Zip<platform::BundleK<MK, VK>> {
  // Hint: `smaller` of the two.
  template <class VA, class VB, class A, class B>
  static auto zip(const platform::Bundle<MK, VA, A>& a, const platform::Bundle<MK, VB, B>& b) {
    auto elems = detail::zipStreams<MK>(a.elements, b.elements);
    using P = std::pair<A, B>;
    auto chunks = platform::singleChunks(elems);
    return platform::Bundle<MK, platform::Of<VK, P>, P>{std::move(elems), std::move(chunks), std::nullopt,
                                                        platform::smaller(a.size, b.size)};
  }
  // The stream zip with f, its elements as one-element chunks (the platform's bundle zip, in any
  // computation).
  template <class F, class VA, class VB, class A, class B>
  static auto zipWith(F f, const platform::Bundle<MK, VA, A>& a, const platform::Bundle<MK, VB, B>& b) {
    auto elems = platform::streamZipWith(std::move(f), a.elements, b.elements);
    using C = platform::ValueOf_t<decltype(elems)>;
    auto chunks = platform::singleChunks(elems);
    return platform::Bundle<MK, platform::Of<VK, C>, C>{std::move(elems), std::move(chunks), std::nullopt,
                                                        platform::smaller(a.size, b.size)};
  }
};

}  // namespace foundry::data_pairmesh_internal
