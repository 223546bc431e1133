// platform/data/tree.hpp
//
// `Tree<A>`: a rose tree, a root label and a list of subtrees (`Node`). Trees are immutable and
// share their nodes; copying one is a reference-count increment. Equality, `flatten`, `fmap` and
// destruction run in constant stack depth, however deep the tree.
//
//   using platform::Tree;
//   Tree<int> t = Tree<int>::Node(1, {Tree<int>::Node(2), Tree<int>::Node(3)});
//   t.rootLabel();                      // 1
//   t.subForest().size();               // 2
//   platform::flatten(t);               // {1, 2, 3}: each node before its subtrees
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
#include <platform/core/foldable.hpp>
#include <platform/core/monad.hpp>
#include <platform/memory/counted.hpp>

namespace platform {

template <class A>
class Tree {
 public:
  using value_type = A;
  static Tree Node(A label, std::vector<Tree> forest = {}) {
    return Tree(makeCounted<Cell>(std::move(label), std::move(forest)));
  }
  [[nodiscard]] const A& rootLabel() const noexcept { return cell_->label; }
  [[nodiscard]] const std::vector<Tree>& subForest() const noexcept { return cell_->forest; }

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
    Cell(A l, std::vector<Tree> f) : label(std::move(l)), forest(std::move(f)) {}
    A label;
    std::vector<Tree> forest;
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
  // Builds the new tree from the leaves up, with a stack of its own.
  template <class F, class A>
  static Tree<ResultOf<F, A>> fmap(F&& f, const Tree<A>& t) {
    using B = ResultOf<F, A>;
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
        stack.push_back({child, 0, {}});
        continue;
      }
      Tree<B> built = Tree<B>::Node(f(top.node->rootLabel()), std::move(top.done));
      stack.pop_back();
      if (stack.empty()) return built;
      stack.back().done.push_back(std::move(built));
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
  // node's f(label), then its subtrees' computations in order, combined left to right.
  template <class AK, class F, class A>
  static auto traverse(F f, const Tree<A>& t) {
    using FB = std::decay_t<std::invoke_result_t<F&, const A&>>;
    using B = ValueOf_t<FB>;
    using Kids = Of<AK, std::vector<Tree<B>>>;
    struct Frame {
      const Tree<A>* node;
      std::size_t next;
      FB label;
      Kids kids;
    };
    auto snoc = [](std::vector<Tree<B>> ts, const Tree<B>& x) {
      ts.push_back(x);
      return ts;
    };
    auto node = [](const B& b, const std::vector<Tree<B>>& ts) { return Tree<B>::Node(b, ts); };
    std::vector<Frame> stack;
    stack.push_back({&t, 0, f(t.rootLabel()), Applicative<AK>::pure(std::vector<Tree<B>>{})});
    while (true) {
      Frame& top = stack.back();
      const auto& forest = top.node->subForest();
      if (top.next < forest.size()) {
        const Tree<A>* child = &forest[top.next++];
        stack.push_back({child, 0, f(child->rootLabel()), Applicative<AK>::pure(std::vector<Tree<B>>{})});
        continue;
      }
      auto built = platform::liftA2(node, top.label, top.kids);
      stack.pop_back();
      if (stack.empty()) return built;
      stack.back().kids = platform::liftA2(snoc, stack.back().kids, built);
    }
  }
};

}  // namespace platform
