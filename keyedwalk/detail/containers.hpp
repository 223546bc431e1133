// keyedwalk/detail/containers.hpp: the implementations for `Seq`, `IntMap`, `Map`, `Tree` and
// `Array`, for WithIndex.hpp; not to be included directly.
#pragma once

#include <algorithm>
#include <atomic>
#include <cstddef>
#include <memory>
#include <mutex>
#include <optional>
#include <span>
#include <type_traits>
#include <utility>
#include <vector>

#include <platform/data/array.hpp>
#include <platform/data/intmap.hpp>
#include <platform/data/ix.hpp>
#include <platform/data/map.hpp>
#include <platform/data/seq.hpp>
#include <platform/data/tree.hpp>

#include "detail/core.hpp"
#include "detail/lists.hpp"

namespace foundry::withindex {

namespace detail {
// The running thread, told by this variable's address: a tree fold's step paths know the thread
// whose running steps use them.
[[gnu::tls_model("initial-exec")]] extern constinit thread_local char stepPathThread;
}  // namespace detail

namespace detail {
// The left folds and the strict right fold of a keyed container through its own walks: `walkL`
// visits (key, value) from the least key, `walkR` from the greatest.
template <class Keyed>
struct KeyedFolds {
  // z evaluated before the first step, each accumulator after its step.
  template <class F, class B, class T>
  static B ifoldlPrime(F f, B z, const T& t) {
    (void)platform::whnf(z);
    return platform::foldlWithKey(
        [&f](B acc, const auto& k, const auto& v) {
          B next = f(k, std::move(acc), v);
          (void)platform::whnf(next);
          return next;
        },
        std::move(z), t);
  }
  template <class F, class B, class T>
  static B ifoldl(F f, B z, const T& t) {
    return platform::foldlWithKey([&f](B acc, const auto& k, const auto& v) { return f(k, std::move(acc), v); },
                                  std::move(z), t);
  }
  // The greatest key's step first, each accumulator evaluated.
  template <class F, class B, class T>
  static B ifoldrPrime(F f, B z, const T& t) {
    return platform::foldrWithKey(
        [&f](const auto& k, const auto& v, B acc) {
          B next = f(k, v, std::move(acc));
          (void)platform::whnf(next);
          return next;
        },
        std::move(z), t);
  }
  // mempty evaluated first (the ifoldl' default), then each combination.
  template <class F, class T>
  static auto ifoldMapPrime(F f, const T& t) {
    using K = typename Keyed::key_type;
    using V = typename Keyed::mapped_type;
    using M = std::decay_t<std::invoke_result_t<F&, const K&, const V&>>;
    return ifoldlPrime([&f](const K& k, M acc, const V& v) { return platform::mappend(acc, f(k, v)); },
                       platform::mempty<M>(), t);
  }
};
template <class V>
struct IntMapInfo {
  using key_type = platform::Int;
  using mapped_type = V;
};
}  // namespace detail

// ---- Seq: positions from 0 at the front ------------------------------------------------------

template <>
struct FunctorWithIndex<platform::SeqK> {
  using index_type = platform::Int;
  template <class F, class A>
  static auto imap(F f, const platform::Seq<A>& s) {
    return platform::mapWithIndex(std::move(f), s);
  }
};
template <>
struct FoldableWithIndex<platform::SeqK> {
  using index_type = platform::Int;
  template <class F, class A>
  static auto ifoldMap(F f, const platform::Seq<A>& s) {
    return platform::foldMapWithIndex(std::move(f), s);
  }
  template <class F, class B, class A>
  static B ifoldr(F f, B z, const platform::Seq<A>& s) {
    return platform::foldrWithIndex(std::move(f), std::move(z), s);
  }
  template <class F, class B, class A>
  static B ifoldl(F f, B z, const platform::Seq<A>& s) {
    return detail::ifoldlFrom<false>(0, f, std::move(z), s);
  }
  // The defaults' values: z and mempty handed to the first step unevaluated.
  template <class F, class B, class A>
  static B ifoldlPrime(F f, B z, const platform::Seq<A>& s) {
    return detail::ifoldlFrom<true>(0, f, std::move(z), s);
  }
  template <class F, class B, class A>
  static B ifoldrPrime(F f, B z, const platform::Seq<A>& s) {
    return detail::ifoldrStrictFrom<F, B, A>(0, f, std::move(z), std::span<const A>(s.begin(), s.size()));
  }
  template <class F, class A>
  static auto ifoldMapPrime(F f, const platform::Seq<A>& s) {
    using M = std::decay_t<std::invoke_result_t<F&, platform::Int, const A&>>;
    auto step = [&f](platform::Int i, M acc, const A& a) { return platform::mappend(acc, f(i, a)); };
    return detail::ifoldlFrom<true>(0, step, platform::mempty<M>(), s);
  }
};
namespace detail {
// A keyed container's traversal (`traverse(g)`, the platform's, calling g once per entry in the
// container's order) that calls f for no entry after the first computation that fails
// absorbingly (`Nothing`, `Left`, the empty list) and gives that failure: f's computations are
// gathered in order first (`foldr`, the container's lazy right fold), then handed to the
// traversal in the same order.
template <class T, class F, class Foldr, class Traverse>
auto stoppingTraversal(F& f, const Foldr& foldr, const Traverse& traverse) {
  using Out = decltype(traverse(f));
  using AK = platform::KindOf_t<Out>;
  using FB = std::decay_t<decltype(f(std::declval<const typename T::first_type&>(),
                                     std::declval<const typename T::second_type&>()))>;
  if constexpr (MayFail<AK>) {
    std::vector<FB> parts;
    if (!gatherParts<AK>(f, foldr, parts))
      return Out(Stops<AK>::template recast<platform::ValueOf_t<Out>>(parts.back()));
    std::size_t k = 0;
    return traverse([&parts, &k](const auto&, const auto&) -> const FB& { return parts[k++]; });
  } else {
    return traverse(f);
  }
}
}  // namespace detail

template <>
struct TraversableWithIndex<platform::SeqK> {
  // The platform's traverseWithIndex; f is called for no element after the first failure. For
  // `Identity`, `Maybe` and `Either` the values are gathered in a loop and wrapped once, as the
  // lists' are.
  template <class F, class A>
  static auto itraverse(F f, const platform::Seq<A>& s) {
    using FB = std::decay_t<std::invoke_result_t<F&, platform::Int, const A&>>;
    using AK = platform::KindOf_t<FB>;
    using B = platform::ValueOf_t<FB>;
    if constexpr (detail::Peelable<AK>) {
      using Out = platform::Of<AK, platform::Seq<B>>;
      std::vector<B> values;
      values.reserve(s.size());
      for (std::size_t i = 0; i < s.size(); ++i) {
        FB fx = f(static_cast<platform::Int>(i), s.index(i));
        if (detail::Stops<AK>::failed(fx)) return Out(detail::Stops<AK>::template recast<platform::Seq<B>>(fx));
        values.push_back(detail::Stops<AK>::value(fx));
      }
      return Out(detail::Stops<AK>::wrap(platform::Seq<B>::fromList(std::move(values))));
    } else {
      return detail::stoppingTraversal<std::pair<platform::Int, A>>(
          f, [&s](auto step, auto z) { return platform::foldrWithIndex(std::move(step), std::move(z), s); },
          [&s](auto g) { return platform::traverseWithIndex(std::move(g), s); });
    }
  }
};

// ---- IntMap and Map: the key, ascending ---------------------------------------------------------

template <>
struct FunctorWithIndex<platform::IntMapK> {
  using index_type = platform::Int;
  template <class F, class V>
  static auto imap(F f, const platform::IntMap<V>& m) {
    return platform::mapWithKey(std::move(f), m);
  }
};
template <>
struct FoldableWithIndex<platform::IntMapK> {
  using index_type = platform::Int;
  template <class F, class V>
  static auto ifoldMap(F f, const platform::IntMap<V>& m) {
    return platform::foldMapWithKey(std::move(f), m);
  }
  template <class F, class B, class V>
  static B ifoldr(F f, B z, const platform::IntMap<V>& m) {
    return platform::foldrWithKey(std::move(f), std::move(z), m);
  }
  template <class F, class B, class V>
  static B ifoldlPrime(F f, B z, const platform::IntMap<V>& m) {
    return detail::KeyedFolds<detail::IntMapInfo<V>>::ifoldlPrime(std::move(f), std::move(z), m);
  }
  template <class F, class B, class V>
  static B ifoldl(F f, B z, const platform::IntMap<V>& m) {
    return detail::KeyedFolds<detail::IntMapInfo<V>>::ifoldl(std::move(f), std::move(z), m);
  }
  template <class F, class B, class V>
  static B ifoldrPrime(F f, B z, const platform::IntMap<V>& m) {
    return detail::KeyedFolds<detail::IntMapInfo<V>>::ifoldrPrime(std::move(f), std::move(z), m);
  }
  template <class F, class V>
  static auto ifoldMapPrime(F f, const platform::IntMap<V>& m) {
    return detail::KeyedFolds<detail::IntMapInfo<V>>::ifoldMapPrime(std::move(f), m);
  }
};
template <>
struct TraversableWithIndex<platform::IntMapK> {
  // The platform's traverseWithKey; f is called for no entry after the first failure.
  template <class F, class V>
  static auto itraverse(F f, const platform::IntMap<V>& m) {
    return detail::stoppingTraversal<std::pair<platform::Int, V>>(
        f, [&m](auto step, auto z) { return platform::foldrWithKey(std::move(step), std::move(z), m); },
        [&m](auto g) { return platform::traverseWithKey(std::move(g), m); });
  }
};

// The map's values are computed when examined: `imap` stores f(k, v) deferred.
template <class K>
struct FunctorWithIndex<platform::MapK<K>> {
  using index_type = K;
  template <class F, class V>
  static auto imap(F f, const platform::Map<K, V>& m) {
    return platform::mapWithKey(std::move(f), m);
  }
};
template <class K>
struct FoldableWithIndex<platform::MapK<K>> {
  using index_type = K;
  template <class F, class V>
  static auto ifoldMap(F f, const platform::Map<K, V>& m) {
    return platform::foldMapWithKey(std::move(f), m);
  }
  template <class F, class B, class V>
  static B ifoldr(F f, B z, const platform::Map<K, V>& m) {
    return platform::foldrWithKey(std::move(f), std::move(z), m);
  }
  template <class F, class B, class V>
  static B ifoldlPrime(F f, B z, const platform::Map<K, V>& m) {
    return detail::KeyedFolds<platform::Map<K, V>>::ifoldlPrime(std::move(f), std::move(z), m);
  }
  template <class F, class B, class V>
  static B ifoldl(F f, B z, const platform::Map<K, V>& m) {
    return detail::KeyedFolds<platform::Map<K, V>>::ifoldl(std::move(f), std::move(z), m);
  }
  template <class F, class B, class V>
  static B ifoldrPrime(F f, B z, const platform::Map<K, V>& m) {
    return detail::KeyedFolds<platform::Map<K, V>>::ifoldrPrime(std::move(f), std::move(z), m);
  }
  template <class F, class V>
  static auto ifoldMapPrime(F f, const platform::Map<K, V>& m) {
    return detail::KeyedFolds<platform::Map<K, V>>::ifoldMapPrime(std::move(f), m);
  }
};
template <class K>
struct TraversableWithIndex<platform::MapK<K>> {
  // The platform's traverseWithKey; f is called for no entry after the first failure.
  template <class F, class V>
  static auto itraverse(F f, const platform::Map<K, V>& m) {
    return detail::stoppingTraversal<std::pair<K, V>>(
        f, [&m](auto step, auto z) { return platform::foldrWithKey(std::move(step), std::move(z), m); },
        [&m](auto g) { return platform::traverseWithKey(std::move(g), m); });
  }
};

// ---- Tree: the path from the root ----------------------------------------------------------------

namespace detail {
using Path = std::vector<platform::Int>;

// Visits every node depth first, a node before its children, with its path: visit(path, label)
// on the way down, done(node) once all its children are done. A stack of its own.
template <class A, class Visit, class Done>
void walkTree(const platform::Tree<A>& t, Visit&& visit, Done&& done) {
  struct Frame {
    const platform::Tree<A>* node;
    std::size_t next;
  };
  Path path;
  std::vector<Frame> stack;
  visit(path, t.rootLabel());
  stack.push_back({&t, 0});
  while (!stack.empty()) {
    Frame& top = stack.back();
    const auto& forest = top.node->subForest();
    if (top.next < forest.size()) {
      std::size_t i = top.next++;
      path.push_back(static_cast<platform::Int>(i));
      const platform::Tree<A>* child = &forest[i];
      visit(path, child->rootLabel());
      stack.push_back({child, 0});
      continue;
    }
    done(*top.node);
    stack.pop_back();
    if (!path.empty() && !stack.empty()) path.pop_back();
  }
}
// A walk over the nodes one at a time with the current node's path: depth first, a node before
// its children (`backwards` false), or that order reversed (a node after its children, children
// last to first). The path is the walk's own, updated in place, so a visit costs no copy of it.
template <class A, bool backwards>
class TreeCursor {
 public:
  // A forward walk that may meet endless forests (`endless`) reads their children on demand: a
  // lazy right fold stops where its step stops forcing the rest. Otherwise an endless forest
  // raises "Tree: endless forest" where the walk reaches it.
  explicit TreeCursor(const platform::Tree<A>& t, bool endless = false) : endless_(endless) {
    if constexpr (backwards) {
      descend(&t);
    } else {
      cur_ = &t;
    }
  }
  [[nodiscard]] bool done() const noexcept { return cur_ == nullptr; }
  [[nodiscard]] const Path& path() const noexcept { return path_; }
  [[nodiscard]] const A& label() const { return cur_->rootLabel(); }
  void next() {
    if constexpr (backwards) {
      if (stack_.empty()) {
        cur_ = nullptr;
        return;
      }
      Frame& f = stack_.back();
      if (f.child > 0) {
        --f.child;
        path_.back() = static_cast<platform::Int>(f.child);
        descend(&f.node->subForest()[f.child]);
      } else {
        cur_ = f.node;
        stack_.pop_back();
        path_.pop_back();
      }
    } else {
      // The next node is found (a child read on demand may fail) before the walk changes, so
      // a failure leaves it at the node it was at.
      Frame frame{cur_, 0, std::nullopt};
      if (endless_ && cur_->endless()) frame.more.emplace(cur_->children());
      if (hasChild(frame)) {
        const platform::Tree<A>* c = &childAt(frame, 0);
        frame.child = 1;
        stack_.push_back(std::move(frame));
        path_.push_back(0);
        cur_ = c;
        return;
      }
      std::size_t k = stack_.size();
      while (k > 0 && !hasChild(stack_[k - 1])) --k;
      if (k == 0) {
        stack_.clear();
        path_.clear();
        cur_ = nullptr;
        return;
      }
      Frame& f = stack_[k - 1];
      const platform::Tree<A>* c = &childAt(f, f.child);
      stack_.erase(stack_.begin() + static_cast<std::ptrdiff_t>(k), stack_.end());
      path_.resize(k);
      path_.back() = static_cast<platform::Int>(f.child++);
      cur_ = c;
    }
  }
  // Forwards: the current node.
  [[nodiscard]] const platform::Tree<A>* node() const noexcept { return cur_; }

 private:
  struct Frame {
    const platform::Tree<A>* node;
    std::size_t child;  // forwards: the next child to visit; backwards: the child being walked
    // Forwards, a node's endless children, read on demand (they stay where they are made).
    std::optional<platform::LazyList<platform::Tree<A>>> more;
  };
  // Forwards: whether the frame's node has a child at its next position, and its child at i.
  static bool hasChild(const Frame& f) { return f.more || f.child < f.node->subForest().size(); }
  static const platform::Tree<A>& childAt(const Frame& f, std::size_t i) {
    return f.more ? (*f.more)[i] : f.node->subForest()[i];
  }
  // Down the last children to the first node of the backward order.
  void descend(const platform::Tree<A>* n) {
    while (!n->subForest().empty()) {
      std::size_t last = n->subForest().size() - 1;
      stack_.push_back({n, last, std::nullopt});
      path_.push_back(static_cast<platform::Int>(last));
      n = &n->subForest()[last];
    }
    cur_ = n;
  }
  const platform::Tree<A>* cur_ = nullptr;
  Path path_;
  std::vector<Frame> stack_;
  bool endless_ = false;
};

// The lazy right fold over a tree (`platform::lazyFoldr`). An item is a node with its place in
// the walk (its position among its siblings, its depth and its number in the walk's order), the
// walk's path, which is the node's when its step first starts (nothing can move the walk before
// the step has handed its rest on), and the tree, from which a step run again after an
// interruption finds its path (the walk may be anywhere by then).
template <class A>
struct TreeItem {
  const platform::Tree<A>* node;
  platform::Int index;
  std::size_t depth;
  std::size_t seq;
  const Path* walkPath;
  const platform::Tree<A>* root;
};
// The path a step of the fold is handed. The walk's own moves on as later rests are forced, so
// the steps see a path of their own, right for as long as each runs: a step moves it forward
// from the node before (amortised one entry), and gives it back to the step that forced the rest
// as it returns (the entries it removed are kept for that); what it gave back is kept to move
// it forward again. A path is used by one thread's steps at a time (`user`): a rest forced on
// another thread while the step before it still runs, or forced by a step of a node further back
// than moving there and back is worth, starts a path of its own, copied from the walk's. A path
// lent to the steps a force nests in keeps its elements where they are (it is lent only within
// its capacity), so what a step took from its path before a force still reads after it.
struct StepPath {
  struct Move {
    std::size_t seq;  // the node moved to
    std::size_t depth;
    platform::Int index;
  };
  Path path;
  std::size_t at = 0;                      // the node it is the path of
  std::atomic<const void*> user{nullptr};  // the thread whose running steps use it, if any
  std::vector<platform::Int> undo;         // what the moves to give back removed, each's count last
  std::vector<Move> redo;                  // the moves given back, the next one last

  template <class V>
  static void room(std::vector<V>& v, std::size_t n) {
    if (v.capacity() < n) v.reserve(std::max(n, 2 * v.capacity()));
  }
  // To the node after: its parent's path, then its own position. `keep`: the removed entries are
  // kept, to give the path back.
  void forward(const Move& m, bool keep) {
    const std::size_t cut = m.depth - 1;
    FOUNDRY_ASSERT(m.depth >= 1 && path.size() >= cut && m.seq == at + 1);
    const std::size_t removed = path.size() - cut;
    room(path, m.depth);
    if (keep) {
      room(undo, undo.size() + removed + 1);
      undo.insert(undo.end(), path.begin() + static_cast<std::ptrdiff_t>(cut), path.end());
      undo.push_back(static_cast<platform::Int>(removed));
    }
    path.resize(cut);
    path.push_back(m.index);
    at = m.seq;
  }
  // Back to the node before, undoing the last kept move (within the capacity that move left).
  void back() noexcept {
    const Move m{at, path.size(), path.back()};
    const auto removed = static_cast<std::size_t>(undo.back());
    undo.pop_back();
    path.pop_back();
    path.insert(path.end(), undo.end() - static_cast<std::ptrdiff_t>(removed), undo.end());
    undo.resize(undo.size() - removed);
    --at;
    try {
      redo.push_back(m);
    } catch (...) {
      redo.clear();  // it is moved forward from the walk's path instead
    }
  }
  // Whether the path moves forward `far` moves given back and then one more, to a node `depth`
  // deep, within its capacity.
  [[nodiscard]] bool fits(std::size_t far, std::size_t depth) const noexcept {
    std::size_t need = depth;
    for (std::size_t k = 0; k < far; ++k) need = std::max(need, redo[redo.size() - 1 - k].depth);
    return need <= path.capacity();
  }
  // The moves given back from here to the node `to`, when they reach it.
  [[nodiscard]] std::size_t redoable(std::size_t to) const noexcept {
    if (at >= to) return at == to ? 0 : static_cast<std::size_t>(-1);
    if (redo.empty() || redo.back().seq != at + 1 || redo.front().seq < to)
      return static_cast<std::size_t>(-1);
    return to - at;
  }
};
// A step's hold on its path: the moves it gives back as it returns, or its release.
struct StepPathUse {
  StepPath* path = nullptr;
  std::size_t moves = 0;
  bool lent = false;  // taken from a step below on this thread, which gets it back
  StepPathUse() = default;
  StepPathUse(const StepPathUse&) = delete;
  StepPathUse& operator=(const StepPathUse&) = delete;
  ~StepPathUse() {
    if (path == nullptr) return;
    if (lent) {
      for (; moves > 0; --moves) path->back();
    } else {
      path->user.store(nullptr, std::memory_order_release);
    }
  }
};
// The paths of steps that start one after another.
struct StepPaths {
  std::vector<std::unique_ptr<StepPath>> made;  // every path made, held with the fold
  StepPath* front = nullptr;                    // the path of the last step started

  // Starts the step at the node `to`, `depth` deep, whose path is `nodePath`: its path, from the
  // last step's where that is free or lent by a step of this thread that waits below, otherwise
  // a path of its own, a copy of nodePath.
  //
  // The steps start one after another, each start after the one before it wherever each runs,
  // so `front` and `made` need no lock, nor the claim of a free path a read-modify-write. `user`
  // is atomic because a step may end (its release store) on one thread while the next starts on
  // another (the acquire load); a claim's store needs no order, as the next start comes after
  // this one.
  void enter(StepPathUse& u, const StepPath::Move& to, const Path& nodePath) {
    const void* me = &stepPathThread;
    if (StepPath* p = front; p != nullptr) {
      const void* user = p->user.load(std::memory_order_acquire);
      if (user == nullptr) {
        p->user.store(me, std::memory_order_relaxed);
        u.path = p;
        if (p->redoable(to.seq - 1) == static_cast<std::size_t>(-1)) {
          p->path = nodePath;
          p->at = to.seq;
          p->redo.clear();
          return;
        }
        advance(*p, to, false);
        return;
      }
      const std::size_t far = user == me ? p->redoable(to.seq - 1) : static_cast<std::size_t>(-1);
      if (far != static_cast<std::size_t>(-1) && 2 * far <= to.depth && p->fits(far, to.depth)) {
        u.path = p;
        u.lent = true;
        u.moves = advance(*p, to, true);
        return;
      }
    }
    auto own = std::make_unique<StepPath>();
    // Room to be lent to the steps below as deep again without moving.
    own->path.reserve(2 * to.depth);
    own->path = nodePath;
    own->at = to.seq;
    own->user.store(me, std::memory_order_relaxed);
    made.push_back(std::move(own));
    front = made.back().get();
    u.path = front;
  }
  // Moves p forward through what it gave back, then to the node `to`; the number of moves.
  static std::size_t advance(StepPath& p, const StepPath::Move& to, bool keep) {
    std::size_t moves = 1;
    for (; p.at + 1 < to.seq; ++moves) {
      p.forward(p.redo.back(), keep);
      p.redo.pop_back();
    }
    p.forward(to, keep);
    return moves;
  }
};
// The steps run again after an interruption ended their first run. Later rests that a first run
// handed on may be walking on meanwhile, on other threads, so they share nothing with the first
// runs: paths of their own, and a walk of their own from the root for a node's path (they run
// again in the walk's order, so it moves forward from one to the next). Steps run again on
// several threads may start at once: they start behind a lock.
template <class A>
struct TreeStepsAgain {
  std::mutex lock;
  StepPaths paths;
  std::optional<TreeCursor<A, false>> replay;
  std::size_t at = 0;  // the replay's node
  TreeStepsAgain() = default;
  TreeStepsAgain(TreeStepsAgain&&) noexcept {}  // moved with the step, before the fold starts
  TreeStepsAgain& operator=(TreeStepsAgain&&) = delete;
  void enter(StepPathUse& u, const TreeItem<A>& it) {
    const std::lock_guard<std::mutex> hold(lock);
    if (!replay || at > it.seq) {
      replay.emplace(*it.root, true);
      at = 0;
    }
    for (; at < it.seq; ++at) replay->next();
    paths.enter(u, {it.seq, it.depth, it.index}, replay->path());
  }
};
template <class F, class B, class A>
struct TreeStep {
  F f;
  StepPaths first;
  TreeStepsAgain<A> again;

  B operator()(const TreeItem<A>& it, const platform::Lazy<B>& rest) {
    StepPathUse u;
    // The walk is at the item: nothing moves it before this step hands its rest on.
    first.enter(u, {it.seq, it.depth, it.index}, *it.walkPath);
    return f(u.path->path, it.node->rootLabel(), rest);
  }
  B runAgain(const TreeItem<A>& it, const platform::Lazy<B>& rest) {
    StepPathUse u;
    again.enter(u, it);
    return f(u.path->path, it.node->rootLabel(), rest);
  }
};
// The walk holds the tree's root handle, so every node stays alive; the cursor starts at the
// first item, once the walk is in its place.
template <class A>
struct TreeWalk {
  platform::Tree<A> tree;
  std::optional<TreeCursor<A, false>> c;
  std::size_t seq = 0;
  std::optional<TreeItem<A>> next() {
    if (c) {
      c->next();
    } else {
      c.emplace(tree, true);
    }
    if (c->done()) return std::nullopt;
    const Path& p = c->path();
    const std::size_t at = seq++;
    return TreeItem<A>{c->node(), p.empty() ? -1 : p.back(), p.size(), at, &p, &tree};
  }
};
}  // namespace detail

template <>
struct FunctorWithIndex<platform::TreeK> {
  using index_type = detail::Path;
  // f's values computed depth first, a node before its children, and the tree built from the
  // leaves up (a stack of its own). A node with endless children gets its label mapped at once
  // and each child mapped when first looked at: nothing below it is touched until then.
  template <class F, class A>
  static auto imap(F f, const platform::Tree<A>& t) {
    return imapFrom<true>(std::make_shared<F>(std::move(f)), detail::Path{}, t);
  }
  // The same for a finite tree, f called before it returns: an endless forest raises
  // "Tree: endless forest" where the walk reaches it.
  template <class F, class A>
  static auto imapFinite(F f, const platform::Tree<A>& t) {
    return imapFrom<false>(std::make_shared<F>(std::move(f)), detail::Path{}, t);
  }

 private:
  template <class F, class A>
  using Mapped = platform::Tree<std::decay_t<std::invoke_result_t<F&, const detail::Path&, const A&>>>;

  // The tree t, whose root is at path, mapped.
  template <bool endless, class F, class A>
  static Mapped<F, A> imapFrom(const std::shared_ptr<F>& f, detail::Path path, const platform::Tree<A>& t) {
    using B = typename Mapped<F, A>::value_type;
    if constexpr (endless) {
      if (t.endless()) return imapEndless(f, path, t);
    }
    struct Frame {
      const platform::Tree<A>* node;
      std::size_t next;
      B label;
      std::vector<platform::Tree<B>> done;
    };
    std::vector<Frame> stack;
    stack.push_back({&t, 0, (*f)(path, t.rootLabel()), {}});
    while (true) {
      Frame& top = stack.back();
      const auto& forest = top.node->subForest();
      if (top.next < forest.size()) {
        std::size_t i = top.next++;
        const platform::Tree<A>* child = &forest[i];
        path.push_back(static_cast<platform::Int>(i));
        if (endless && child->endless()) {
          top.done.push_back(imapEndless(f, path, *child));
          path.pop_back();
        } else {
          B label = (*f)(path, child->rootLabel());
          stack.push_back({child, 0, std::move(label), {}});
        }
        continue;
      }
      platform::Tree<B> built = platform::Tree<B>::Node(std::move(top.label), std::move(top.done));
      stack.pop_back();
      if (stack.empty()) return built;
      path.pop_back();
      stack.back().done.push_back(std::move(built));
    }
  }
  template <class F, class A>
  static Mapped<F, A> imapEndless(const std::shared_ptr<F>& f, const detail::Path& path,
                                  const platform::Tree<A>& t) {
    using B = typename Mapped<F, A>::value_type;
    B label = (*f)(path, t.rootLabel());
    return platform::Tree<B>::lazyNode(
        std::move(label), platform::LazyList<platform::Tree<B>>::generate([f, path, kids = t.children()](std::size_t i) {
          detail::Path p = path;
          p.push_back(static_cast<platform::Int>(i));
          return imapFrom<true>(f, std::move(p), kids[i]);
        }));
  }
};
template <>
struct FoldableWithIndex<platform::TreeK> {
  using index_type = detail::Path;
  // f(p, a) <> (r0 <> (r1 <> ... (r(k-1) <> mempty))) at each node, ri the same for child i; f
  // called depth first, a node before its children.
  template <class F, class A>
  static auto ifoldMap(F f, const platform::Tree<A>& t) {
    using M = std::decay_t<std::invoke_result_t<F&, const detail::Path&, const A&>>;
    std::vector<M> own;
    std::vector<std::vector<M>> kids;
    std::optional<M> result;
    detail::walkTree(
        t,
        [&](const detail::Path& p, const A& a) {
          own.push_back(f(p, a));
          kids.emplace_back();
        },
        [&](const platform::Tree<A>&) {
          M v = platform::mappend(own.back(), detail::concatRight(kids.back()));
          own.pop_back();
          kids.pop_back();
          if (kids.empty()) {
            result.emplace(std::move(v));
          } else {
            kids.back().push_back(std::move(v));
          }
        });
    return *result;
  }
  // The defaults' values over that ifoldMap, in its order: z and mempty handed to the first
  // step unevaluated. The deferred rests of a lazy right fold hold the tree.
  template <class F, class B, class A>
  static B ifoldr(F f, B z, const platform::Tree<A>& t) {
    if constexpr (!detail::takesLazyRest<F, B, detail::Path, A>) {
      for (detail::TreeCursor<A, true> c(t); !c.done(); c.next()) z = f(c.path(), c.label(), std::move(z));
      return z;
    } else {
      return platform::lazyFoldr(detail::TreeWalk<A>{t, std::nullopt},
                                 detail::TreeStep<F, B, A>{std::move(f), {}, {}},
                                 std::move(z));
    }
  }
  template <class F, class B, class A>
  static B ifoldrPrime(F f, B z, const platform::Tree<A>& t) {
    for (detail::TreeCursor<A, true> c(t); !c.done(); c.next()) {
      z = f(c.path(), c.label(), std::move(z));
      (void)platform::whnf(z);
    }
    return z;
  }
  template <class F, class B, class A>
  static B ifoldl(F f, B z, const platform::Tree<A>& t) {
    for (detail::TreeCursor<A, false> c(t); !c.done(); c.next()) z = f(c.path(), std::move(z), c.label());
    return z;
  }
  template <class F, class B, class A>
  static B ifoldlPrime(F f, B z, const platform::Tree<A>& t) {
    for (detail::TreeCursor<A, false> c(t); !c.done(); c.next()) {
      z = f(c.path(), std::move(z), c.label());
      (void)platform::whnf(z);
    }
    return z;
  }
  template <class F, class A>
  static auto ifoldMapPrime(F f, const platform::Tree<A>& t) {
    using M = std::decay_t<std::invoke_result_t<F&, const detail::Path&, const A&>>;
    return ifoldlPrime([&f](const detail::Path& p, M acc, const A& a) { return platform::mappend(acc, f(p, a)); },
                       platform::mempty<M>(), t);
  }
};
template <>
struct TraversableWithIndex<platform::TreeK> {
  // liftA2 Node (f(p, a)) (the children's traversals, in order) at each node: the node's effect,
  // then its subtrees'. It stops at the first computation that fails absorbingly (`Nothing`).
  template <class F, class A>
  static auto itraverse(F f, const platform::Tree<A>& t) {
    using FB = std::decay_t<std::invoke_result_t<F&, const detail::Path&, const A&>>;
    using AK = platform::KindOf_t<FB>;
    using B = platform::ValueOf_t<FB>;
    // A node's subtrees gathered back to front in a persistent list: a wide node costs no copy
    // of its children at every child.
    using Kids = platform::Of<AK, platform::ConsList<platform::Tree<B>>>;
    using Out = platform::Of<AK, platform::Tree<B>>;
    std::vector<FB> own;
    std::vector<Kids> kids;
    std::optional<Out> result;
    std::optional<Out> failed;
    auto snoc = [](const platform::ConsList<platform::Tree<B>>& ts, const platform::Tree<B>& x) { return ts.cons(x); };
    auto node = [](const B& b, const platform::ConsList<platform::Tree<B>>& ts) {
      return platform::Tree<B>::Node(b, ts.toVectorReversed());
    };
    struct Stop {};
    if constexpr (detail::Peelable<AK>) {
      // A value or a failure each: the tree of the values, built as imap builds it.
      std::optional<Out> stopped;
      try {
        auto tree = FunctorWithIndex<platform::TreeK>::imapFinite(
            [&](const detail::Path& p, const A& a) -> B {
              FB fx = f(p, a);
              if (detail::Stops<AK>::failed(fx)) {
                stopped.emplace(detail::Stops<AK>::template recast<platform::Tree<B>>(fx));
                throw Stop{};
              }
              return detail::Stops<AK>::value(fx);
            },
            t);
        return Out(detail::Stops<AK>::wrap(std::move(tree)));
      } catch (const Stop&) {
        return *stopped;
      }
    }
    try {
      detail::walkTree(
          t,
          [&](const detail::Path& p, const A& a) {
            own.push_back(f(p, a));
            if constexpr (detail::Stoppable<AK>) {
              if (detail::Stops<AK>::failed(own.back())) {
                failed.emplace(detail::Stops<AK>::template recast<platform::Tree<B>>(own.back()));
                throw Stop{};
              }
            }
            kids.push_back(platform::Applicative<AK>::pure(platform::ConsList<platform::Tree<B>>{}));
          },
          [&](const platform::Tree<A>&) {
            Out built = platform::liftA2(node, own.back(), kids.back());
            own.pop_back();
            kids.pop_back();
            if (kids.empty()) {
              result.emplace(std::move(built));
            } else {
              kids.back() = platform::liftA2(snoc, kids.back(), built);
            }
          });
    } catch (const Stop&) {
      return *failed;
    }
    return *result;
  }
};

// ---- Array: the array index, in the order of `range` ---------------------------------------------

namespace detail {
// The element at index i: its storage position must lie in 0 .. n - 1, else the platform's
// bad-index array failure.
template <class I, class E>
const E& arrayAt(const platform::Array<I, E>& a, const I& i) {
  platform::Int k = platform::index(a.bounds(), i);
  if (k < 0 || k >= a.numElements()) platform::badArrayIndex(k, a.numElements());
  return a.unsafeAt(k);
}
// A new array over bounds b whose position j holds the j-th value (positions past the values
// stay unset); "Negative range size" for a negative range size.
template <class I, class B>
platform::Array<I, B> arrayOf(const std::pair<I, I>& b, const std::vector<B>& values) {
  platform::Int n = platform::rangeSize(b);
  if (n < 0) platform::boxedNegativeRange();
  std::vector<std::pair<platform::Int, B>> pairs;
  auto count = static_cast<std::size_t>(n) < values.size() ? static_cast<std::size_t>(n) : values.size();
  pairs.reserve(count);
  for (std::size_t j = 0; j < count; ++j) pairs.emplace_back(static_cast<platform::Int>(j), values[j]);
  return platform::Array<I, B>::unsafeArray(b, pairs);
}
template <class I, class E>
std::vector<std::pair<I, E>> arrayPairs(const platform::Array<I, E>& a) {
  std::vector<std::pair<I, E>> out;
  for (const I& i : platform::indexRange(a.bounds())) out.emplace_back(i, arrayAt(a, i));
  return out;
}
}  // namespace detail

template <platform::IsIx I>
struct FunctorWithIndex<platform::ArrayOfK<I>> {
  using index_type = I;
  // f(i, element at i) at each index of the bounds, computed now; "Negative range size" first.
  template <class F, class E>
  static auto imap(F f, const platform::Array<I, E>& a) {
    using B = std::decay_t<std::invoke_result_t<F&, const I&, const E&>>;
    auto b = a.bounds();
    platform::Int n = platform::rangeSize(b);
    if (n < 0) platform::boxedNegativeRange();
    std::vector<B> values;
    for (const I& i : platform::indexRange(b)) {
      if (static_cast<platform::Int>(values.size()) == n) break;
      values.push_back(f(i, detail::arrayAt(a, i)));
    }
    return detail::arrayOf(b, values);
  }
};
template <platform::IsIx I>
struct FoldableWithIndex<platform::ArrayOfK<I>> {
  using index_type = I;
  // The monoid's own `mconcat` over f's values when it has one (given them on demand, so one
  // that stops early reads no more elements); otherwise f's values right-nested.
  template <class F, class E>
  static auto ifoldMap(F f, const platform::Array<I, E>& a) {
    using M = std::decay_t<std::invoke_result_t<F&, const I&, const E&>>;
    auto range = platform::indexRange(a.bounds());
    auto values = platform::unfold<M>([&, it = range.begin(), end = range.end()]() mutable -> std::optional<M> {
      if (it == end) return std::nullopt;
      M m = f(*it, detail::arrayAt(a, *it));
      ++it;
      return m;
    });
    if constexpr (requires { platform::Monoid<M>::mconcat(values); }) {
      return platform::Monoid<M>::mconcat(values);
    } else {
      std::vector<M> parts;
      for (const M& m : values) parts.push_back(m);
      return detail::concatRight(parts);
    }
  }
  template <class F, class B, class E>
  static B ifoldr(F f, B z, const platform::Array<I, E>& a) {
    if constexpr (!detail::takesLazyRest<F, B, I, E>) {
      return detail::foldrPairs(std::move(f), std::move(z), detail::arrayPairs(a));
    } else {
      // The index list walked and each element read only as far as f forces the rest.
      auto range = std::make_shared<platform::IndexRange<I>>(platform::indexRange(a.bounds()));
      auto walk = platform::unfold<std::pair<I, E>>(
          [a, range, it = std::optional<decltype(range->begin())>()]() mutable -> std::optional<std::pair<I, E>> {
            if (!it) {
              it.emplace(range->begin());
            } else {
              ++*it;
            }
            if (*it == range->end()) return std::nullopt;
            return std::pair<I, E>(**it, detail::arrayAt(a, **it));
          });
      auto g = [f = std::move(f)](platform::Int, const std::pair<I, E>& p,
                                  const platform::Lazy<B>& rest) mutable -> B {
        return f(p.first, p.second, rest);
      };
      using W = std::views::all_t<decltype(walk)>;
      return detail::ifoldrWalk(detail::RangeWalk<W>(std::views::all(std::move(walk)), 0),
                                std::move(g), std::move(z));
    }
  }
  template <class F, class B, class E>
  static B ifoldl(F f, B z, const platform::Array<I, E>& a) {
    return detail::foldlPairs<false>(f, std::move(z), detail::arrayPairs(a));
  }
  template <class F, class B, class E>
  static B ifoldrPrime(F f, B z, const platform::Array<I, E>& a) {
    return detail::foldrPairsStrict(f, std::move(z), detail::arrayPairs(a));
  }
  // z handed to the first step unevaluated.
  template <class F, class B, class E>
  static B ifoldlPrime(F f, B z, const platform::Array<I, E>& a) {
    for (const I& i : platform::indexRange(a.bounds())) {
      z = f(i, std::move(z), detail::arrayAt(a, i));
      (void)platform::whnf(z);
    }
    return z;
  }
  template <class F, class E>
  static auto ifoldMapPrime(F f, const platform::Array<I, E>& a) {
    using M = std::decay_t<std::invoke_result_t<F&, const I&, const E&>>;
    return ifoldlPrime([&f](const I& i, M acc, const E& e) { return platform::mappend(acc, f(i, e)); },
                       platform::mempty<M>(), a);
  }
};
template <platform::IsIx I>
struct TraversableWithIndex<platform::ArrayOfK<I>> {
  // The computations in the order of `range`, their values filling a new array of the bounds.
  template <class F, class E>
  static auto itraverse(F f, const platform::Array<I, E>& a) {
    using FB = std::decay_t<std::invoke_result_t<F&, const I&, const E&>>;
    using AK = platform::KindOf_t<FB>;
    using B = platform::ValueOf_t<FB>;
    auto b = a.bounds();
    auto walk = platform::indexRange(b);
    auto run = itraverseListOff(0, [&f, &a](platform::Int, const I& i) { return f(i, detail::arrayAt(a, i)); },
                                walk);
    return platform::Functor<AK>::fmap([b](const std::vector<B>& values) { return detail::arrayOf(b, values); },
                                       run);
  }
};

}  // namespace foundry::withindex
