// pairmesh/Data/Pairmesh/detail/fixed.hpp: the implementations for `Maybe`, `Identity`,
// `Tagged`, `Proxy`, `Seq` and `Tree`, for Internal.hpp; not to be included directly.
#pragma once

#include <algorithm>
#include <cstddef>
#include <optional>
#include <utility>
#include <vector>

#include <platform/control/identity.hpp>
#include <platform/core/functors.hpp>
#include <platform/core/these.hpp>
#include <platform/data/seq.hpp>
#include <platform/data/tree.hpp>

#include "Data/Pairmesh/detail/core.hpp"
#include "Data/Pairmesh/detail/lists.hpp"

namespace foundry::data_pairmesh_internal {

// ---- Maybe --------------------------------------------------------------------------------------------

template <>
struct Pairmesh<platform::MaybeK> {
  template <class A, class B>
  static auto align(const std::optional<A>& a, const std::optional<B>& b) {
    return alignWith(detail::Id{}, a, b);
  }
  // The result is empty only when both inputs are; otherwise f runs exactly once, on a These that
  // records which sides were present. With a = 3 and b empty, the first test fails, the second
  // passes, and the result holds f(This 3).
  template <class F, class A, class B>
  static auto alignWith(F f, const std::optional<A>& a, const std::optional<B>& b) {
    using T = platform::These<A, B>;
    using C = platform::ResultOf<F, T>;
    // The test for both sides must come first: the two single-side tests below rely on it to mean
    // that the other side is empty. If it came later, a full pair would be cut down to This or
    // That.
    if (a && b) return std::optional<C>(f(T(*a, *b)));
    if (a) return std::optional<C>(f(T::This(*a)));
    if (b) return std::optional<C>(f(T::That(*b)));
    return std::optional<C>();
  }
};
template <>
struct Align<platform::MaybeK> {
  template <class A>
  static std::optional<A> nil() {
    // The empty optional is the neutral input of alignWith: aligned with a present b it gives
    // f(That b), and with another empty one it gives empty again.
    return std::nullopt;
  }
};
template <>
struct Unalign<platform::MaybeK> {
  template <class A, class B>
  static auto unalign(const std::optional<platform::These<A, B>>& x) {
    return unalignWith(detail::Id{}, x);
  }
  // The result type of f must be a These, since its left_type and right_type name the two
  // optionals. A value holding both sides fills both results, a one-sided value leaves the other
  // result empty.
  template <class F, class C>
  static auto unalignWith(F f, const std::optional<C>& x) {
    using T = platform::ResultOf<F, C>;
    using A = typename T::left_type;
    using B = typename T::right_type;
    // f is not called for an empty input, so both results are empty here; an input with a value
    // fills at least one of them.
    if (!x) return std::pair(std::optional<A>(), std::optional<B>());
    // The These is kept in a local so that f runs once, although up to four questions are asked of
    // its result.
    T t = f(*x);
    return std::pair(t.hasHere() ? std::optional<A>(t.here()) : std::nullopt,
                     t.hasThere() ? std::optional<B>(t.there()) : std::nullopt);
  }
};
template <>
struct Zip<platform::MaybeK> {
  template <class A, class B>
  static auto zip(const std::optional<A>& a, const std::optional<B>& b) {
    return zipWith(detail::MakePair{}, a, b);
  }
  // Unlike alignWith, one missing side is enough to lose the other: a = 3 with b empty gives an
  // empty result and f is not called.
  template <class F, class A, class B>
  static auto zipWith(F f, const std::optional<A>& a, const std::optional<B>& b) {
    using C = platform::ResultOf<F, A, B>;
    if (!a || !b) return std::optional<C>();
    return std::optional<C>(f(*a, *b));
  }
};
template <>
struct Repeat<platform::MaybeK> {
  template <class A>
  static std::optional<A> repeat(A x) {
    return std::optional<A>(std::move(x));
  }
};
template <>
struct Unzip<platform::MaybeK> {
  // f of the element computed once for both results.
  template <class F, class A>
  static auto unzipWith(F f, const std::optional<A>& x) {
    using P = platform::ResultOf<F, A>;
    using L = typename P::first_type;
    using R = typename P::second_type;
    if (!x) return std::pair(std::optional<L>(), std::optional<R>());
    P p = f(*x);
    // p is a local that nothing reads afterwards, so its halves are moved out. Both optionals are
    // filled or both are empty, never just one.
    return std::pair(std::optional<L>(std::move(p.first)), std::optional<R>(std::move(p.second)));
  }
  template <class A>
  static auto unzip(const std::optional<A>& x) {
    return unzipWith(detail::Id{}, x);
  }
};

// ---- Identity and Tagged: one value ------------------------------------------------------------------
// `Shape` gives the held value (`get`) and wraps one (`make<B>`).

namespace detail {
// `get` returns a reference into its argument, so the result is usable only while that Identity
// lives; `make` takes its value by copy or move and owns it.
struct IdentityShape {
  template <class A>
  static const A& get(const platform::Identity<A>& x) {
    return x.value;
  }
  template <class B>
  static platform::Identity<B> make(B b) {
    return {std::move(b)};
  }
};
// The tag S is fixed by the shape, not deduced from a call, so every result of `make` carries the
// same tag as the inputs that `get` accepts.
template <class S>
struct TaggedShape {
  template <class A>
  static const A& get(const platform::Tagged<S, A>& x) {
    return x.unTagged;
  }
  template <class B>
  static platform::Tagged<S, B> make(B b) {
    return {std::move(b)};
  }
};

// Both containers hold a value by construction, so the These handed to f has both sides every
// time, and no This or That case arises. The Shape parameter is the only thing that differs
// between Identity and Tagged.
template <class Shape>
struct OnePairmesh {
  template <class FA, class FB>
  static auto align(const FA& a, const FB& b) {
    return alignWith(Id{}, a, b);
  }
  // `Shape::get` returns a const reference, so its type is decayed before it becomes a side of the
  // These; the These then holds plain values instead of references.
  template <class F, class FA, class FB>
  static auto alignWith(F f, const FA& a, const FB& b) {
    using T = platform::These<std::decay_t<decltype(Shape::get(a))>, std::decay_t<decltype(Shape::get(b))>>;
    return Shape::make(f(T(Shape::get(a), Shape::get(b))));
  }
};
template <class Shape>
struct OneZip {
  template <class FA, class FB>
  static auto zip(const FA& a, const FB& b) {
    return zipWith(MakePair{}, a, b);
  }
  // f receives the two held values by reference, without a These or a pair in between; `make`
  // deduces the element type of the result from what f returns.
  template <class F, class FA, class FB>
  static auto zipWith(F f, const FA& a, const FB& b) {
    return Shape::make(f(Shape::get(a), Shape::get(b)));
  }
};
template <class Shape>
struct OneRepeat {
  template <class A>
  static auto repeat(A x) {
    return Shape::make(std::move(x));
  }
};
template <class Shape>
struct OneUnzip {
  // f of the value computed once.
  template <class F, class FC>
  static auto unzipWith(F f, const FC& x) {
    // The pair is stored before it is split, so that f is not run once for each half.
    auto p = f(Shape::get(x));
    return std::pair(Shape::make(std::move(p.first)), Shape::make(std::move(p.second)));
  }
  template <class FP>
  static auto unzip(const FP& x) {
    return unzipWith(Id{}, x);
  }
};
}  // namespace detail

template <>
struct Pairmesh<platform::IdentityK> : detail::OnePairmesh<detail::IdentityShape> {};
template <>
struct Zip<platform::IdentityK> : detail::OneZip<detail::IdentityShape> {};
template <>
struct Repeat<platform::IdentityK> : detail::OneRepeat<detail::IdentityShape> {};
template <>
struct Unzip<platform::IdentityK> : detail::OneUnzip<detail::IdentityShape> {};
template <class S>
struct Pairmesh<platform::TaggedK<S>> : detail::OnePairmesh<detail::TaggedShape<S>> {};
template <class S>
struct Zip<platform::TaggedK<S>> : detail::OneZip<detail::TaggedShape<S>> {};
template <class S>
struct Repeat<platform::TaggedK<S>> : detail::OneRepeat<detail::TaggedShape<S>> {};
template <class S>
struct Unzip<platform::TaggedK<S>> : detail::OneUnzip<detail::TaggedShape<S>> {};

// ---- Proxy: no element; nothing examined -------------------------------------------------------------

template <>
struct Pairmesh<platform::ProxyK> {
  template <class A, class B>
  static platform::Proxy<platform::These<A, B>> align(const platform::Proxy<A>&, const platform::Proxy<B>&) {
    return {};
  }
  // The function is unnamed because it is never called: only its result type matters, and that is
  // worked out at compile time.
  template <class F, class A, class B>
  static platform::Proxy<platform::ResultOf<F, platform::These<A, B>>> alignWith(F, const platform::Proxy<A>&,
                                                                                 const platform::Proxy<B>&) {
    return {};
  }
};
template <>
struct Align<platform::ProxyK> {
  template <class A>
  static platform::Proxy<A> nil() {
    return {};
  }
};
template <>
struct Unalign<platform::ProxyK> {
  template <class A, class B>
  static auto unalign(const platform::Proxy<platform::These<A, B>>&) {
    return std::pair(platform::Proxy<A>{}, platform::Proxy<B>{});
  }
  // The two result types are read from the These type that f would return; f itself does not run.
  template <class F, class C>
  static auto unalignWith(F, const platform::Proxy<C>&) {
    using T = platform::ResultOf<F, C>;
    return std::pair(platform::Proxy<typename T::left_type>{}, platform::Proxy<typename T::right_type>{});
  }
};
template <>
struct Zip<platform::ProxyK> {
  template <class A, class B>
  static platform::Proxy<std::pair<A, B>> zip(const platform::Proxy<A>&, const platform::Proxy<B>&) {
    return {};
  }
  template <class F, class A, class B>
  static platform::Proxy<platform::ResultOf<F, A, B>> zipWith(F, const platform::Proxy<A>&, const platform::Proxy<B>&) {
    return {};
  }
};
template <>
struct Repeat<platform::ProxyK> {
  // The argument serves only to deduce A. It is taken by reference and ignored, so nothing is
  // copied.
  template <class A>
  static platform::Proxy<A> repeat(const A&) {
    return {};
  }
};
template <>
struct Unzip<platform::ProxyK> {
  // As with unalignWith above, f contributes just its type: the first_type and second_type of its
  // result become the two element types.
  template <class F, class C>
  static auto unzipWith(F, const platform::Proxy<C>&) {
    using P = platform::ResultOf<F, C>;
    return std::pair(platform::Proxy<typename P::first_type>{}, platform::Proxy<typename P::second_type>{});
  }
  template <class A, class B>
  static auto unzip(const platform::Proxy<std::pair<A, B>>&) {
    return std::pair(platform::Proxy<A>{}, platform::Proxy<B>{});
  }
};

// ---- Seq: by lengths ---------------------------------------------------------------------------------

namespace detail {
// f(These x y) over the common length, then f(This x) or f(That y) over the longer side's rest:
// the lengths are taken first (the left one first), and each element is combined once.
template <class F, class A, class B>
auto alignSeq(F& f, const platform::Seq<A>& xs, const platform::Seq<B>& ys) {
  using T = platform::These<A, B>;
  using C = platform::ResultOf<F, T>;
  std::size_t xn = xs.size();
  std::size_t yn = ys.size();
  // This equals at least one of the two lengths, so at most one of the two loops for the rest does
  // any work. For lengths 3 and 5, common is 3: indices 0 to 2 give pairs, the second loop is
  // skipped, and the third handles indices 3 and 4.
  std::size_t common = std::min(xn, yn);
  std::vector<C> out;
  // The longer length is the exact number of results, so the vector does not grow while it is
  // filled.
  out.reserve(std::max(xn, yn));
  for (std::size_t i = 0; i < common; ++i) out.push_back(f(T(xs.index(i), ys.index(i))));
  for (std::size_t i = common; i < xn; ++i) out.push_back(f(T::This(xs.index(i))));
  for (std::size_t i = common; i < yn; ++i) out.push_back(f(T::That(ys.index(i))));
  return platform::Seq<C>::fromList(std::move(out));
}
}  // namespace detail

template <>
struct Pairmesh<platform::SeqK> {
  template <class A, class B>
  static auto align(const platform::Seq<A>& xs, const platform::Seq<B>& ys) {
    // alignSeq takes its function by non-const reference, which a temporary cannot bind to, so the
    // Id needs a name.
    detail::Id id;
    return detail::alignSeq(id, xs, ys);
  }
  template <class F, class A, class B>
  static auto alignWith(F f, const platform::Seq<A>& xs, const platform::Seq<B>& ys) {
    return detail::alignSeq(f, xs, ys);
  }
};
template <>
struct Align<platform::SeqK> {
  template <class A>
  static platform::Seq<A> nil() {
    return {};
  }
};
template <>
struct Zip<platform::SeqK> {
  template <class A, class B>
  static auto zip(const platform::Seq<A>& xs, const platform::Seq<B>& ys) {
    return zipWith(detail::MakePair{}, xs, ys);
  }
  // As long as the shorter sequence.
  template <class F, class A, class B>
  static auto zipWith(F f, const platform::Seq<A>& xs, const platform::Seq<B>& ys) {
    using C = platform::ResultOf<F, A, B>;
    // Elements past this length are never read and f is not called for them: lengths 2 and 4 give
    // 2 results, and an empty side gives an empty sequence.
    std::size_t n = std::min(xs.size(), ys.size());
    std::vector<C> out;
    out.reserve(n);
    for (std::size_t i = 0; i < n; ++i) out.push_back(f(xs.index(i), ys.index(i)));
    return platform::Seq<C>::fromList(std::move(out));
  }
};
template <>
struct Unzip<platform::SeqK> {
  // One pass fills both sides: f runs once per element, in sequence order, and the halves go to
  // the same index of the two vectors. Both results therefore have the length of the input.
  template <class F, class A>
  static auto unzipWith(F f, const platform::Seq<A>& xs) {
    using P = platform::ResultOf<F, A>;
    std::vector<typename P::first_type> ls;
    std::vector<typename P::second_type> rs;
    ls.reserve(xs.size());
    rs.reserve(xs.size());
    for (const A& x : xs) {
      P p = f(x);
      ls.push_back(std::move(p.first));
      rs.push_back(std::move(p.second));
    }
    return std::pair(platform::Seq<typename P::first_type>::fromList(std::move(ls)),
                     platform::Seq<typename P::second_type>::fromList(std::move(rs)));
  }
  template <class A>
  static auto unzip(const platform::Seq<A>& xs) {
    return unzipWith(detail::Id{}, xs);
  }
};

// ---- Tree: position by position, in constant stack -----------------------------------------------------

namespace detail {
// One node of a walk that builds a tree from its children up: the node's label (computed) and
// the children built so far.
template <class C>
struct Building {
  // Computed when the walk enters the node, before any of its children, and moved into the
  // finished tree when the node is closed.
  C label;
  // In child order: each subtree is appended as soon as it is complete, and the next child is not
  // begun before that.
  std::vector<platform::Tree<C>> kids;
};
// Builds a tree depth first with an explicit stack: open(frame) gives the label of a frame's
// node; nextChild(frame, k) gives, for its k-th child, nothing (no more children), a finished
// subtree, or a frame to descend into.
template <class C, class Frame, class Open, class Next>
platform::Tree<C> buildTree(Frame root, Open open, Next nextChild) {
  // A node that has been entered but not finished. The levels on the stack are the path from the
  // root to the node being worked on.
  struct Level {
    Frame frame;
    // The index of the child to ask for next; children below it are already in `node.kids`, except
    // for one that may still be open in the level above this one on the stack.
    std::size_t k;
    Building<C> node;
  };
  // The depth of the tree is spent in this vector on the heap, so a deep tree does not use up the
  // call stack. It holds at least one level at the start of each turn of the loop.
  std::vector<Level> stack;
  stack.push_back(Level{root, 0, Building<C>{open(root), {}}});
  for (;;) {
    // This reference points into the vector, so a push or pop ends its validity. Each branch below
    // finishes with `top` before it changes the stack; keep that order when editing.
    Level& top = stack.back();
    // The index is advanced before any descent, so when a child is finished and this level is on
    // top again, the next question is about the following sibling.
    auto step = nextChild(top.frame, top.k++);
    if (step.done) {
      // The label and children are moved out first, and only then is the level popped, since
      // popping destroys them.
      platform::Tree<C> t = platform::Tree<C>::Node(std::move(top.node.label), std::move(top.node.kids));
      stack.pop_back();
      // Popping the last level means the root itself was just closed, so this is the whole tree.
      // It is the only way out of the loop.
      if (stack.empty()) return t;
      // After the pop, the back of the stack is the parent, which receives the finished node as
      // its next child.
      stack.back().node.kids.push_back(std::move(t));
    } else if (step.tree) {
      // A subtree that is already built is attached directly, without a level of its own.
      top.node.kids.push_back(std::move(*step.tree));
    } else {
      // With neither `done` nor `tree` set, `frame` must hold a value; nextChild has to guarantee
      // this, as it is not checked here.
      Frame f = *step.frame;
      // The label is computed on entry, so labels come out parent first, then children from left
      // to right. For a root with children a and b, where a has a child c, the order is root, a,
      // c, b, while the nodes are closed in the order c, a, b, root.
      C label = open(f);
      stack.push_back(Level{f, 0, Building<C>{std::move(label), {}}});
    }
  }
}
// The answer of a nextChild call. Exactly one of the three fields should be set: buildTree tests
// `done` first, then `tree`, and otherwise reads `frame`.
template <class C, class Frame>
struct ChildStep {
  bool done = false;
  std::optional<platform::Tree<C>> tree;
  std::optional<Frame> frame;
};

// mapTree, alignTree and zipTree are declared ahead because the lazy forms below call them, while
// they in turn call the lazy forms. The declarations must keep matching the definitions further
// down, or they would name different overloads.
template <class F, class A>
platform::Tree<platform::ResultOf<F, A>> mapTree(const F& f, const platform::Tree<A>& t);
template <class F, class A, class B>
platform::Tree<platform::ResultOf<F, platform::These<A, B>>> alignTree(const F& f, const platform::Tree<A>& x, const platform::Tree<B>& y);
template <class F, class A, class B>
platform::Tree<platform::ResultOf<F, A, B>> zipTree(const F& f, const platform::Tree<A>& x, const platform::Tree<B>& y);

// A node's number of children (endless: the largest size) and its child k. A node made by
// repeat is its own child; an endless forest's children are kept by the node, so the address
// stays valid as long as the node.
template <class A>
std::size_t kidCount(const platform::Tree<A>& t) {
  // The conversion of -1 gives the largest std::size_t, so a comparison of the form k < count is
  // settled by the other, finite side when the two are walked together.
  return t.endless() ? static_cast<std::size_t>(-1) : t.subForest().size();
}
template <class A>
const platform::Tree<A>* kid(const platform::Tree<A>& t, std::size_t k) {
  // For such a node the index does not matter. This test comes before the others so that no child
  // list is asked for.
  if (t.repeats()) return &t;
  if (t.endless()) return &t.children()[k];
  // There is no bounds check: the caller must have made sure that k is below kidCount.
  return &t.subForest()[k];
}

// The lazy forms, for nodes with endless children: the label computed at once, each child when
// first looked at; f is held by value. Two nodes made by repeat give a node made by repeat. (The
// mapping of such a node is the platform's.)
template <class F, class A, class B>
platform::Tree<platform::ResultOf<F, platform::These<A, B>>> alignEndless(F f, const platform::Tree<A>& x, const platform::Tree<B>& y) {
  using T = platform::These<A, B>;
  using C = platform::ResultOf<F, T>;
  // One label describes the entire result, so f runs once and no child list is made.
  if (x.repeats() && y.repeats()) return platform::Tree<C>::repeat(f(T(x.rootLabel(), y.rootLabel())));
  C label = f(T(x.rootLabel(), y.rootLabel()));
  // Only one of the two nodes has to be endless, so the shorter child list may run out. From there
  // on the lambda receives one-sided values, which it maps as This or That.
  auto kids = alignHeld(
      [f](const platform::These<platform::Tree<A>, platform::Tree<B>>& t) -> platform::Tree<C> {
        if (t.hasHere() && t.hasThere()) return alignTree(f, t.here(), t.there());
        if (t.hasHere()) return mapTree([f](const A& a) { return f(T::This(a)); }, t.here());
        return mapTree([f](const B& b) { return f(T::That(b)); }, t.there());
      },
      x.children(), y.children());
  return platform::Tree<C>::lazyNode(std::move(label), std::move(kids));
}
template <class F, class A, class B>
platform::Tree<platform::ResultOf<F, A, B>> zipEndless(F f, const platform::Tree<A>& x, const platform::Tree<B>& y) {
  using C = platform::ResultOf<F, A, B>;
  // As in alignEndless, two repeated nodes need a single call of f and give a repeated node.
  if (x.repeats() && y.repeats()) return platform::Tree<C>::repeat(f(x.rootLabel(), y.rootLabel()));
  C label = f(x.rootLabel(), y.rootLabel());
  // No one-sided case is needed: zipTree comes here only when both nodes are endless, so neither
  // child list runs out before the other. The closure again holds its own copy of f.
  auto kids = zipHeld([f](const platform::Tree<A>& a, const platform::Tree<B>& b) { return zipTree(f, a, b); },
                      x.children(), y.children());
  return platform::Tree<C>::lazyNode(std::move(label), std::move(kids));
}

// The tree with f of every label (constant stack over finite subtrees).
template <class F, class A>
platform::Tree<platform::ResultOf<F, A>> mapTree(const F& f, const platform::Tree<A>& t) {
  using C = platform::ResultOf<F, A>;
  using Frame = const platform::Tree<A>*;
  // The explicit walk would never finish a node with endless children, so such a root goes to the
  // platform's mapping.
  if (t.endless()) return platform::Functor<platform::TreeK>::fmap(f, t);
  // Here f can be captured by reference, since buildTree calls both lambdas only before it
  // returns.
  return buildTree<C>(
      &t, [&f](Frame n) { return f(n->rootLabel()); },
      [&f](Frame n, std::size_t k) {
        ChildStep<C, Frame> s;
        // The bounds test comes first, so `c` in the next condition is bound only to a child that
        // exists. A leaf answers `done` at k = 0.
        if (k >= n->subForest().size()) {
          s.done = true;
        } else if (const auto& c = n->subForest()[k]; c.endless()) {
          // An endless child met inside a finite tree is handed back as a ready subtree, which
          // keeps the walk to finite nodes.
          s.tree = platform::Functor<platform::TreeK>::fmap(f, c);
        } else {
          // The frame is a pointer into the source tree, which the caller keeps alive during the
          // walk; no node is copied.
          s.frame = &c;
        }
        return s;
      });
}

// f(These) over the union of the two shapes: children matched by position; a child that only one
// side has is that subtree with every label wrapped as This (That) and mapped with f.
template <class F, class A, class B>
platform::Tree<platform::ResultOf<F, platform::These<A, B>>> alignTree(const F& f, const platform::Tree<A>& x, const platform::Tree<B>& y) {
  using T = platform::These<A, B>;
  using C = platform::ResultOf<F, T>;
  using Frame = std::pair<const platform::Tree<A>*, const platform::Tree<B>*>;
  // One endless side is enough to leave the walk, because the union of the two child lists is then
  // endless as well.
  if (x.endless() || y.endless()) return alignEndless(f, x, y);
  return buildTree<C>(
      Frame(&x, &y), [&f](Frame n) { return f(T(n.first->rootLabel(), n.second->rootLabel())); },
      [&f](Frame n, std::size_t k) {
        const auto& xs = n.first->subForest();
        const auto& ys = n.second->subForest();
        ChildStep<C, Frame> s;
        // With 3 children in x and 1 in y, k = 0 is a matched pair, k = 1 and 2 are mapped as
        // This, and k = 3 ends the node.
        if (k < xs.size() && k < ys.size()) {
          // The same test as for the root, made again for each matched pair: a pair that becomes a
          // frame has two finite child lists, which the subForest calls above depend on.
          if (xs[k].endless() || ys[k].endless()) {
            s.tree = alignEndless(f, xs[k], ys[k]);
          } else {
            s.frame = Frame(&xs[k], &ys[k]);
          }
        } else if (k < xs.size()) {
          // This starts a separate walk with its own stack. mapTree does not call back into
          // alignTree, so the nesting does not deepen with the tree. f is copied into the lambda
          // because the subtree may be endless and mapped later.
          s.tree = mapTree([f](const A& a) { return f(T::This(a)); }, xs[k]);
        } else if (k < ys.size()) {
          s.tree = mapTree([f](const B& b) { return f(T::That(b)); }, ys[k]);
        } else {
          s.done = true;
        }
        return s;
      });
}

// f of the two labels over the intersection of the two shapes. A finite side bounds the walk;
// two endless forests give an endless one.
template <class F, class A, class B>
platform::Tree<platform::ResultOf<F, A, B>> zipTree(const F& f, const platform::Tree<A>& x, const platform::Tree<B>& y) {
  using C = platform::ResultOf<F, A, B>;
  using Frame = std::pair<const platform::Tree<A>*, const platform::Tree<B>*>;
  // Both sides must be endless here, where alignTree needs just one: an intersection with a finite
  // child list is finite.
  if (x.endless() && y.endless()) return zipEndless(f, x, y);
  return buildTree<C>(
      Frame(&x, &y), [&f](Frame n) { return f(n.first->rootLabel(), n.second->rootLabel()); },
      [&f](Frame n, std::size_t k) {
        ChildStep<C, Frame> s;
        // If x has 2 children and y was made by repeat, k = 0 and 1 pair the children of x with y
        // itself, and k = 2 fails on the count of x. Children that only one side has are never
        // visited.
        if (k < kidCount(*n.first) && k < kidCount(*n.second)) {
          const platform::Tree<A>* a = kid(*n.first, k);
          const platform::Tree<B>* b = kid(*n.second, k);
          if (a->endless() && b->endless()) {
            s.tree = zipEndless(f, *a, *b);
          } else {
            // A frame may contain one endless node, but not two, so the finite one always limits
            // the number of children asked for.
            s.frame = Frame(a, b);
          }
        } else {
          s.done = true;
        }
        return s;
      });
}
}  // namespace detail

template <>
struct Pairmesh<platform::TreeK> {
  template <class A, class B>
  static auto align(const platform::Tree<A>& x, const platform::Tree<B>& y) {
    // The function parameter of alignTree is a const reference, so a temporary can be passed here.
    // It also means that a caller's function must be callable when const.
    return detail::alignTree(detail::Id{}, x, y);
  }
  template <class F, class A, class B>
  static auto alignWith(F f, const platform::Tree<A>& x, const platform::Tree<B>& y) {
    return detail::alignTree(f, x, y);
  }
};
template <>
struct Zip<platform::TreeK> {
  template <class A, class B>
  static auto zip(const platform::Tree<A>& x, const platform::Tree<B>& y) {
    return detail::zipTree(detail::MakePair{}, x, y);
  }
  template <class F, class A, class B>
  static auto zipWith(F f, const platform::Tree<A>& x, const platform::Tree<B>& y) {
    return detail::zipTree(f, x, y);
  }
};
template <>
struct Repeat<platform::TreeK> {
  // One node, its every child the node itself.
  template <class A>
  static platform::Tree<A> repeat(A x) {
    return platform::Tree<A>::repeat(std::move(x));
  }
};
template <>
struct Unzip<platform::TreeK> {
  // f of each label computed once; the two trees are built from the same pairs.
  template <class F, class A>
  static auto unzipWith(F f, const platform::Tree<A>& t) {
    using P = platform::ResultOf<F, A>;
    // The intermediate tree of pairs lets f run once per label for a finite tree, instead of once
    // for each of the two results.
    platform::Tree<P> pairs = detail::mapTree(f, t);
    // Both mappings read the same tree, so the halves are copied out of it instead of moved;
    // moving would spoil the pairs for a later reader.
    return std::pair(detail::mapTree([](const P& p) { return p.first; }, pairs),
                     detail::mapTree([](const P& p) { return p.second; }, pairs));
  }
  template <class A>
  static auto unzip(const platform::Tree<A>& t) {
    return unzipWith(detail::Id{}, t);
  }
};

}  // namespace foundry::data_pairmesh_internal
