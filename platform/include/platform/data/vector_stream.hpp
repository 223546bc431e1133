// platform/data/vector_stream.hpp
//
// Element streams over any computation, the vector bundles built on them, and the generic vector
// interface. A `Stream<MK, A>` is a step function and an initial state (the state's type is
// hidden): stepping a state runs one step in MK and gives `Yield` (an element and the next state),
// `Skip` (the next state, no element) or `Done`; a state may be stepped again, which runs its step
// again. Nothing is fused: each step is one call. A `Bundle<MK, V, A>` is what a vector of type V
// is built from: the element stream, a stream of chunks (a count of elements and an action that
// writes them into a mutable vector), the vector that already holds the elements when there is
// one, and a size hint (`Size`: exactly, at most, or unknown).
//
//   using namespace foundry::platform;
//   auto s = streamOf<IdentityK>(Vector<int>::fromList({1, 2, 3}));
//   auto t = streamZipWith([](int a, int b) { return a * b; }, s, s);   // 1, 4, 9
//   auto b = bundle(Vector<int>::fromList({1, 2}));                    // size Exact 2
//   unstream(b).toList();                                              // {1, 2}
//   larger(Size::Exact(3), Size::Max(5));                              // Max 5
//
// Thread-safety: streams and bundles are immutable values; stepping one runs its step function,
// which must be safe for the caller's use.
#pragma once

#include <algorithm>
#include <any>
#include <functional>
#include <optional>
#include <utility>
#include <variant>

#include <platform/control/identity.hpp>
#include <platform/core/base.hpp>
#include <platform/core/monad.hpp>
#include <platform/core/show.hpp>
#include <platform/data/vector.hpp>

namespace foundry::platform {

// ---- Size hints -------------------------------------------------------------------------------

class Size {
 public:
  enum class Kind { Exact, Max, Unknown };
  [[nodiscard]] static constexpr Size Exact(Int n) noexcept { return Size(Kind::Exact, n); }
  [[nodiscard]] static constexpr Size Max(Int n) noexcept { return Size(Kind::Max, n); }
  [[nodiscard]] static constexpr Size Unknown() noexcept { return Size(Kind::Unknown, 0); }
  [[nodiscard]] constexpr Kind kind() const noexcept { return kind_; }
  // The count of `Exact` and `Max` (0 for `Unknown`).
  [[nodiscard]] constexpr Int count() const noexcept { return n_; }
  // The most elements there can be; nothing for `Unknown`.
  [[nodiscard]] constexpr std::optional<Int> upperBound() const noexcept {
    if (kind_ == Kind::Unknown) return std::nullopt;
    return n_;
  }
  friend constexpr bool operator==(Size, Size) noexcept = default;

 private:
  constexpr Size(Kind k, Int n) noexcept : kind_(k), n_(n) {}
  Kind kind_;
  Int n_;
};

// The hint of a stream as long as the longer of two: `Exact` of the greater for two exact hints,
// `Max` when one is only bounded, `Unknown` when either is.
[[nodiscard]] constexpr Size larger(Size a, Size b) noexcept {
  using K = Size::Kind;
  if (a.kind() == K::Unknown || b.kind() == K::Unknown) return Size::Unknown();
  Int m = std::max(a.count(), b.count());
  if (a.kind() == K::Exact && b.kind() == K::Exact) return Size::Exact(m);
  // One side is exact at e and the other at most x: the longer is exactly e when e >= x.
  if (a.kind() == K::Exact && a.count() >= b.count()) return Size::Exact(m);
  if (b.kind() == K::Exact && b.count() >= a.count()) return Size::Exact(m);
  return Size::Max(m);
}
// The hint of a stream as long as the shorter of two: `Exact` of the lesser for two exact hints,
// otherwise at most the least bound, `Unknown` only when both are.
[[nodiscard]] constexpr Size smaller(Size a, Size b) noexcept {
  using K = Size::Kind;
  if (a.kind() == K::Unknown && b.kind() == K::Unknown) return Size::Unknown();
  if (a.kind() == K::Unknown) return Size::Max(b.count());
  if (b.kind() == K::Unknown) return Size::Max(a.count());
  Int m = std::min(a.count(), b.count());
  if (a.kind() == K::Exact && b.kind() == K::Exact) return Size::Exact(m);
  return Size::Max(m);
}

// "Exact 3", "Max 5", "Unknown".
template <>
struct Show<Size> {
  static void showsPrec(int d, const Size& s, String& out);
};

// ---- Streams --------------------------------------------------------------------------------

// The outcome of one step: an element and the next state, the next state alone, or the end.
template <class S, class A>
class Step {
 public:
  [[nodiscard]] static Step Yield(A x, S s) { return Step(std::in_place_index<0>, std::pair<A, S>(std::move(x), std::move(s))); }
  [[nodiscard]] static Step Skip(S s) { return Step(std::in_place_index<1>, std::move(s)); }
  [[nodiscard]] static Step Done() { return Step(std::in_place_index<2>, Unit{}); }
  [[nodiscard]] bool isYield() const noexcept { return v_.index() == 0; }
  [[nodiscard]] bool isSkip() const noexcept { return v_.index() == 1; }
  [[nodiscard]] bool isDone() const noexcept { return v_.index() == 2; }
  // The element of a `Yield`.
  [[nodiscard]] const A& element() const { return std::get<0>(v_).first; }
  // The next state of a `Yield` or a `Skip`.
  [[nodiscard]] const S& next() const { return isYield() ? std::get<0>(v_).second : std::get<1>(v_); }

 private:
  template <std::size_t I, class X>
  Step(std::in_place_index_t<I> i, X&& x) : v_(i, std::forward<X>(x)) {}
  std::variant<std::pair<A, S>, S, Unit> v_;
};

// A stream's state, its type hidden.
using StreamState = std::any;

template <class MK, class A>
class Stream {
 public:
  using StepResult = Step<StreamState, A>;
  // The stream of step (a function of a state S giving `Of<MK, Step<S, A>>`) from s0.
  template <class S, class F>
  [[nodiscard]] static Stream unfold(F step, S s0) {
    auto erased = [step = std::move(step)](const StreamState& s) {
      return Functor<MK>::fmap(
          [](const Step<S, A>& r) {
            if (r.isYield()) return StepResult::Yield(r.element(), StreamState(r.next()));
            if (r.isSkip()) return StepResult::Skip(StreamState(r.next()));
            return StepResult::Done();
          },
          step(std::any_cast<const S&>(s)));
    };
    return Stream(std::move(erased), StreamState(std::move(s0)));
  }
  Stream(std::function<Of<MK, StepResult>(const StreamState&)> step, StreamState s0)
      : step_(std::move(step)), initial_(std::move(s0)) {}

  // Runs one step from s.
  [[nodiscard]] Of<MK, StepResult> step(const StreamState& s) const { return step_(s); }
  [[nodiscard]] const StreamState& initial() const noexcept { return initial_; }

 private:
  std::function<Of<MK, StepResult>(const StreamState&)> step_;
  StreamState initial_;
};

template <class MK>
struct StreamK {
  template <class A>
  using of = Stream<MK, A>;
};
template <class MK, class A>
struct KindOf<Stream<MK, A>> {
  using type = StreamK<MK>;
  using value = A;
};
template <class MK>
  requires IsMonad<MK>
struct Functor<StreamK<MK>> {
  template <class F, class A>
  static auto fmap(F f, const Stream<MK, A>& s) {
    using B = ResultOf<F, A>;
    using R = typename Stream<MK, B>::StepResult;
    return Stream<MK, B>(
        [f = std::move(f), s](const StreamState& st) {
          return Functor<MK>::fmap(
              [&f](const typename Stream<MK, A>::StepResult& r) {
                if (r.isYield()) return R::Yield(f(r.element()), r.next());
                if (r.isSkip()) return R::Skip(r.next());
                return R::Done();
              },
              s.step(st));
        },
        s.initial());
  }
};

// The stream of a vector's elements from position 0, each step in MK's `pure`.
template <class MK, class A>
[[nodiscard]] Stream<MK, A> streamOf(const Vector<A>& v) {
  return Stream<MK, A>::unfold(
      [v](const Int& i) {
        using R = Step<Int, A>;
        return Applicative<MK>::pure(i < v.size() ? R::Yield(v[i], i + 1) : R::Done());
      },
      Int{0});
}

// The elements f(x, y) of the pairs of the two streams' elements, as long as the shorter: a is
// stepped to its next element, then b to its; a stream's `Skip` is a `Skip` of the result.
template <class F, class MK, class A, class B>
[[nodiscard]] auto streamZipWith(F f, const Stream<MK, A>& a, const Stream<MK, B>& b) {
  using C = ResultOf<F, A, B>;
  struct St {
    StreamState sa, sb;
    std::optional<A> pending;
  };
  return Stream<MK, C>::unfold(
      [f, a, b](const St& s) {
        using R = Step<St, C>;
        if (!s.pending)
          return Functor<MK>::fmap(
              [s](const typename Stream<MK, A>::StepResult& r) {
                if (r.isYield()) return R::Skip(St{r.next(), s.sb, r.element()});
                if (r.isSkip()) return R::Skip(St{r.next(), s.sb, std::nullopt});
                return R::Done();
              },
              a.step(s.sa));
        return Functor<MK>::fmap(
            [s, &f](const typename Stream<MK, B>::StepResult& r) {
              if (r.isYield()) return R::Yield(f(*s.pending, r.element()), St{s.sa, r.next(), std::nullopt});
              if (r.isSkip()) return R::Skip(St{s.sa, r.next(), s.pending});
              return R::Done();
            },
            b.step(s.sb));
      },
      St{a.initial(), b.initial(), std::nullopt});
}

// ---- Bundles ----------------------------------------------------------------------------------

// Elements written into a mutable vector by one action: `count` of them, at positions 0 to
// count - 1 of the vector the action is given (a slice of exactly that length).
template <class A>
struct Chunk {
  Int count;
  std::function<void(const IOVector<A>&)> write;
};

template <class MK, class V, class A>
struct Bundle {
  Stream<MK, A> elements;
  Stream<MK, Chunk<A>> chunks;
  std::optional<V> vector;
  Size size;
};

// The tag of bundles in MK of vectors of tag VK, as constructors of their elements.
template <class MK, class VK>
struct BundleK {
  template <class A>
  using of = Bundle<MK, Of<VK, A>, A>;
};
template <class MK, class V, class A>
struct KindOf<Bundle<MK, V, A>> {
  using type = BundleK<MK, KindOf_t<V>>;
  using value = A;
};

// The chunk stream of an element stream: each element a chunk of one, written at position 0.
template <class MK, class A>
[[nodiscard]] Stream<MK, Chunk<A>> singleChunks(const Stream<MK, A>& elems) {
  return platform::fmap([](const A& x) { return Chunk<A>{1, [x](const IOVector<A>& m) { m.unsafeWrite(0, x); }}; },
                        elems);
}

// f over the elements; the chunks are the mapped elements one by one, no ready vector, the same
// hint.
template <class MK, class VK>
  requires IsMonad<MK>
struct Functor<BundleK<MK, VK>> {
  template <class F, class A>
  static auto fmap(F f, const Bundle<MK, Of<VK, A>, A>& b) {
    using B = ResultOf<F, A>;
    auto elems = platform::fmap(std::move(f), b.elements);
    auto chunks = singleChunks(elems);
    return Bundle<MK, Of<VK, B>, B>{std::move(elems), std::move(chunks), std::nullopt, b.size};
  }
};

// The bundle of a vector (in the identity computation): its element stream, one chunk writing
// every element, the vector itself and the hint `Exact` of its length.
template <class A>
[[nodiscard]] Bundle<IdentityK, Vector<A>, A> bundle(const Vector<A>& v) {
  using R = Step<bool, Chunk<A>>;
  auto chunks = Stream<IdentityK, Chunk<A>>::unfold(
      [v](const bool& sent) {
        if (sent || v.null()) return Identity<R>{R::Done()};
        return Identity<R>{R::Yield(Chunk<A>{v.size(),
                                             [v](const IOVector<A>& m) {
                                               for (Int i = 0; i < v.size(); ++i)
                                                 m.unsafeWriteLazy(i, v.lazyAt(i));
                                             }},
                                    true)};
      },
      false);
  return {streamOf<IdentityK>(v), std::move(chunks), v, Size::Exact(v.size())};
}

// The vector of a bundle's elements: its ready vector when it has one; otherwise one mutable
// vector of the hint's bound (grown by doubling when the hint gives none or is exceeded) filled
// by running the element stream to its end, then frozen and cut to the elements written.
template <class V, class A>
[[nodiscard]] Vector<A> unstream(const Bundle<IdentityK, V, A>& b) {
  if (b.vector) return *b.vector;
  Int cap = b.size.upperBound().value_or(0);
  IOVector<A> m = IOVector<A>::unsafeNew(cap);
  Int n = 0;
  StreamState s = b.elements.initial();
  for (;;) {
    auto r = runIdentity(b.elements.step(s));
    if (r.isDone()) break;
    if (r.isYield()) {
      if (n == m.length()) m = m.grow(m.length() < 4 ? 4 : m.length());
      m.unsafeWrite(n++, r.element());
    }
    s = r.next();
  }
  return m.unsafeFreeze().unsafeSlice(0, n);
}

// The bundle of the elements f(x, y), as long as the shorter bundle; hint `smaller` of theirs.
template <class F, class V, class W, class A, class B>
[[nodiscard]] auto bundleZipWith(F f, const Bundle<IdentityK, V, A>& a, const Bundle<IdentityK, W, B>& b) {
  using C = ResultOf<F, A, B>;
  auto elems = streamZipWith(f, a.elements, b.elements);
  auto chunks = singleChunks(elems);
  return Bundle<IdentityK, Vector<C>, C>{elems, chunks, std::nullopt, smaller(a.size, b.size)};
}

// ---- The generic vector interface ----------------------------------------------------------------

// What generic vector code needs of a vector type (tag VK): its length, reading a position,
// a fresh mutable vector, writing it (an element or a deferred one) and freezing it in place;
// optionally a vector generated element by element on demand (`generate`).
template <class VK>
struct VectorInterface;
template <>
struct VectorInterface<VectorK> {
  template <class A>
  using mutable_type = IOVector<A>;
  template <class A>
  static Int length(const Vector<A>& v) noexcept {
    return v.size();
  }
  template <class A>
  static const A& unsafeIndex(const Vector<A>& v, Int i) {
    return v[i];
  }
  template <class A>
  static IOVector<A> unsafeNew(Int n) {
    return IOVector<A>::unsafeNew(n);
  }
  template <class A>
  static void unsafeWrite(const IOVector<A>& m, Int i, A x) {
    m.unsafeWrite(i, std::move(x));
  }
  template <class A>
  static void unsafeWriteLazy(const IOVector<A>& m, Int i, Lazy<A> x) {
    m.unsafeWriteLazy(i, std::move(x));
  }
  template <class A>
  static Vector<A> unsafeFreeze(const IOVector<A>& m) {
    return m.unsafeFreeze();
  }
  // Optional: a vector of n elements, element i g(i) computed when first examined (one block,
  // no deferred value per element).
  template <class A, class G>
  static Vector<A> generate(Int n, G g) {
    return Vector<A>::generate(n, std::move(g));
  }
};

}  // namespace foundry::platform
