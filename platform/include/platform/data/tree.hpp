// platform/data/tree.hpp
//
// `Tree<A>`: a rose tree, a root label and a list of subtrees (`Node`). Trees are immutable and
// share their nodes; copying one is a reference-count increment. Equality, `flatten`, `fmap` and
// destruction run in constant stack depth, however deep the tree.
//
//   namespace platform = foundry::platform;
//   using platform::Tree;
//   Tree<int> t = Tree<int>::Node(1, {Tree<int>::Node(2), Tree<int>::Node(3)});
//   t.rootLabel();                      // 1
//   t.subForest().size();               // 2
//   platform::flatten(t);               // {1, 2, 3}: each node before its subtrees
//   Tree<int>::repeat(0).children()[5];  // the same node: a forest may be endless
//
// `Applicative`: `pure x` is a leaf; `tf <*> tx` puts at the root f x (f, x the roots' labels),
// then f mapped over each subtree of tx, then each subtree of tf combined with tx.
//
// `Foldable` and `Traversable` visit the nodes in that order (depth first, a node before its
// subtrees); a traversal runs a node's effect, then its subtrees' in order.
//
// Thread-safety: values may be shared and read from any thread.
#pragma once

#include <cstddef>
#include <utility>
#include <vector>

#include <platform/core/base.hpp>
#include <platform/core/conslist.hpp>
#include <platform/core/exception.hpp>
#include <platform/core/foldable.hpp>
#include <platform/core/lazylist.hpp>
#include <platform/core/monad.hpp>
#include <platform/memory/counted.hpp>

namespace foundry::platform {

template <class A>
class Tree {
 public:
  using value_type = A;
  static Tree Node(A label, std::vector<Tree> forest = {}) {
    return Tree(makeCounted<Cell>(std::move(label), std::move(forest)));
  }
  // A node whose forest may be endless (core/lazylist.hpp).
  static Tree lazyNode(A label, LazyList<Tree> forest) {
    if (!forest.endless()) return Node(std::move(label), std::move(forest).vector());
    return Tree(makeCounted<Cell>(std::move(label), std::vector<Tree>{}, std::move(forest), false));
  }
  // The tree labelled x everywhere whose every node has endlessly many children, each the tree
  // itself: one node, however far a walk descends.
  static Tree repeat(A x) { return Tree(makeCounted<Cell>(std::move(x), std::vector<Tree>{}, LazyList<Tree>{}, true)); }

  [[nodiscard]] const A& rootLabel() const noexcept { return cell_->label; }
  // Whether this node has endlessly many children. What needs a whole forest (subForest,
  // equality or a walk reaching such a node, flatten, folds, display) raises ErrorCall
  // "Tree: endless forest" there.
  [[nodiscard]] bool endless() const noexcept { return cell_->cyclic || cell_->more.endless(); }
  [[nodiscard]] const std::vector<Tree>& subForest() const {
    if (endless()) error(U"Tree: endless forest");
    return cell_->forest;
  }
  // Whether every child is this node itself (made by repeat).
  [[nodiscard]] bool repeats() const noexcept { return cell_->cyclic; }
  // The children, endless or not.
  [[nodiscard]] LazyList<Tree> children() const {
    if (cell_->cyclic) return LazyList<Tree>::repeat(*this);
    if (cell_->more.endless()) return cell_->more;
    return cell_->forest;
  }

  // Same labels in the same shape.
  friend bool operator==(const Tree& a, const Tree& b) {
    std::vector<std::pair<const Tree*, const Tree*>> todo{{&a, &b}};
    while (!todo.empty()) {
      auto [x, y] = todo.back();
      todo.pop_back();
      if (x->cell_ == y->cell_) continue;
      if (!(x->rootLabel() == y->rootLabel())) return false;
      const auto& fx = x->subForest();
      const auto& fy = y->subForest();
      if (fx.size() != fy.size()) return false;
      for (std::size_t i = fx.size(); i-- > 0;) todo.emplace_back(&fx[i], &fy[i]);
    }
    return true;
  }

 private:
  struct Cell : Counted {
    Cell(A l, std::vector<Tree> f, LazyList<Tree> m = {}, bool c = false)
        : label(std::move(l)), forest(std::move(f)), more(std::move(m)), cyclic(c) {}
    A label;
    std::vector<Tree> forest;
    // An endless forest (forest then empty), or empty.
    LazyList<Tree> more;
    // Every child is this node (made by repeat).
    bool cyclic;
  };
  explicit Tree(Ref<Cell> c) : cell_(std::move(c)) {}
  Ref<Cell> cell_;
};

// The labels, each node before its subtrees, subtrees in order.
template <class A>
[[nodiscard]] std::vector<A> flatten(const Tree<A>& t) {
  std::vector<A> out;
  std::vector<const Tree<A>*> todo{&t};
  while (!todo.empty()) {
    const Tree<A>* x = todo.back();
    todo.pop_back();
    out.push_back(x->rootLabel());
    const auto& f = x->subForest();
    for (std::size_t i = f.size(); i-- > 0;) todo.push_back(&f[i]);
  }
  return out;
}

struct TreeK {
  template <class A>
  using of = Tree<A>;
};
template <class A>
struct KindOf<Tree<A>> {
  using type = TreeK;
  using value = A;
};

template <>
struct Functor<TreeK> {
  // Builds the new tree from the leaves up, with a stack of its own. A node with endless children
  // gets its label mapped at once and each child mapped when first looked at.
  template <class F, class A>
  static Tree<ResultOf<F, A>> fmap(F&& f, const Tree<A>& t) {
    using B = ResultOf<F, A>;
    if (t.endless()) return endlessMap(std::decay_t<F>(f), t);
    struct Frame {
      const Tree<A>* node;
      std::size_t next;
      std::vector<Tree<B>> done;
    };
    std::vector<Frame> stack;
    stack.push_back({&t, 0, {}});
    while (true) {
      Frame& top = stack.back();
      const auto& forest = top.node->subForest();
      if (top.next < forest.size()) {
        const Tree<A>* child = &forest[top.next++];
        if (child->endless()) {
          top.done.push_back(endlessMap(std::decay_t<F>(f), *child));
        } else {
          stack.push_back({child, 0, {}});
        }
        continue;
      }
      Tree<B> built = Tree<B>::Node(f(top.node->rootLabel()), std::move(top.done));
      stack.pop_back();
      if (stack.empty()) return built;
      stack.back().done.push_back(std::move(built));
    }
  }

 private:
  template <class F, class A>
  static Tree<ResultOf<F, A>> endlessMap(F f, const Tree<A>& t) {
    using B = ResultOf<F, A>;
    if (t.repeats()) return Tree<B>::repeat(f(t.rootLabel()));
    B label = f(t.rootLabel());
    return Tree<B>::lazyNode(std::move(label),
                             mapLazyList([f](const Tree<A>& c) { return fmap(f, c); }, t.children()));
  }
};

// `pure` is a leaf. liftA2 f (Node x txs) ty, with ty = Node y tys: Node (f x y) holding first
// (f x) mapped over each of tys, then liftA2 f tx ty for each tx of txs. Built from the leaves of
// the left tree up, with a stack of its own.
template <>
struct Applicative<TreeK> {
  template <class A>
  static Tree<std::decay_t<A>> pure(A&& a) {
    return Tree<std::decay_t<A>>::Node(std::forward<A>(a));
  }
  template <class F, class A, class B>
  static Tree<ResultOf<F, A, B>> liftA2(F f, const Tree<A>& tx, const Tree<B>& ty) {
    using C = ResultOf<F, A, B>;
    return combine<C>(tx, [&](const A& x) {
      std::vector<Tree<C>> kids;
      kids.reserve(ty.subForest().size());
      for (const Tree<B>& t : ty.subForest())
        kids.push_back(Functor<TreeK>::fmap([&f, &x](const B& y) -> C { return f(x, y); }, t));
      return std::pair<C, std::vector<Tree<C>>>(f(x, ty.rootLabel()), std::move(kids));
    });
  }
  // `*>`: ty's subtrees are shared, not rebuilt.
  template <class A, class B>
  static Tree<B> then(const Tree<A>& tx, const Tree<B>& ty) {
    return combine<B>(tx, [&](const A&) {
      return std::pair<B, std::vector<Tree<B>>>(ty.rootLabel(), ty.subForest());
    });
  }
  template <class A, class B>
  static Tree<A> thenLeft(const Tree<A>& tx, const Tree<B>& ty) {
    return liftA2([](const A& a, const B&) { return a; }, tx, ty);
  }

 private:
  // The tree whose node at each node n of tx is made from n's label x: head(x) gives its label
  // and its first subtrees, after which come those made from n's subtrees.
  template <class C, class A, class Head>
  static Tree<C> combine(const Tree<A>& tx, const Head& head) {
    struct Frame {
      const Tree<A>* node;
      std::size_t next;
      std::pair<C, std::vector<Tree<C>>> built;
    };
    std::vector<Frame> stack;
    stack.push_back({&tx, 0, head(tx.rootLabel())});
    while (true) {
      Frame& top = stack.back();
      const auto& forest = top.node->subForest();
      if (top.next < forest.size()) {
        const Tree<A>* child = &forest[top.next++];
        stack.push_back({child, 0, head(child->rootLabel())});
        continue;
      }
      Tree<C> done = Tree<C>::Node(std::move(top.built.first), std::move(top.built.second));
      stack.pop_back();
      if (stack.empty()) return done;
      stack.back().built.second.push_back(std::move(done));
    }
  }
};

template <>
struct Foldable<TreeK> {
  template <class F, class B, class A>
  static B foldr(F&& f, B z, const Tree<A>& t) {
    return Foldable<ListK>::foldr(std::forward<F>(f), std::move(z), flatten(t));
  }
  template <class A>
  static std::vector<A> toList(const Tree<A>& t) {
    return flatten(t);
  }
};
template <>
struct Traversable<TreeK> {
  // Builds each node's computation once its subtrees' are built, with a stack of its own: the
  // node's f(label), then its subtrees' computations in order, combined left to right (the
  // subtrees gathered back to front in a persistent list, so that a wide node costs no copy of
  // its children at every child).
  template <class AK, class F, class A>
  static auto traverse(F f, const Tree<A>& t) {
    using FB = std::decay_t<std::invoke_result_t<F&, const A&>>;
    using B = ValueOf_t<FB>;
    using Kids = Of<AK, ConsList<Tree<B>>>;
    struct Frame {
      const Tree<A>* node;
      std::size_t next;
      FB label;
      Kids kids;
    };
    auto snoc = [](const ConsList<Tree<B>>& ts, const Tree<B>& x) { return ts.cons(x); };
    auto node = [](const B& b, const ConsList<Tree<B>>& ts) { return Tree<B>::Node(b, ts.toVectorReversed()); };
    std::vector<Frame> stack;
    stack.push_back({&t, 0, f(t.rootLabel()), Applicative<AK>::pure(ConsList<Tree<B>>{})});
    while (true) {
      Frame& top = stack.back();
      const auto& forest = top.node->subForest();
      if (top.next < forest.size()) {
        const Tree<A>* child = &forest[top.next++];
        stack.push_back({child, 0, f(child->rootLabel()), Applicative<AK>::pure(ConsList<Tree<B>>{})});
        continue;
      }
      auto built = platform::liftA2(node, top.label, top.kids);
      stack.pop_back();
      if (stack.empty()) return built;
      stack.back().kids = platform::liftA2(snoc, stack.back().kids, built);
    }
  }
};

}  // namespace foundry::platform
