#include <gtest/gtest.h>

#include <pthread.h>

#include <algorithm>
#include <atomic>
#include <cstddef>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include <platform/core/read.hpp>
#include <platform/core/show.hpp>
#include <platform/system/mvar.hpp>
#include <platform/system/thread.hpp>

#include "expect_throw.hpp"
#include "read_nesting.hpp"
#include "stack_depth.hpp"

namespace foundry {
namespace read_deep_test {

using namespace platform;

// A binary tree read as "Leaf" or "Node l k r". Its value sums the tree up (nodes, height, the
// sum of the keys), so that a tree a million deep is neither built nor destroyed recursively.
struct Shape {
  Int nodes = 0;
  Int height = 0;
  Int keys = 0;
  friend bool operator==(const Shape&, const Shape&) = default;
};
// A tree whose children stand in a list: "Kids [Kids [], Kids [Kids []]]"; its value is its
// height.
struct Kids {
  Int height = 0;
  friend bool operator==(const Kids&, const Kids&) = default;
};
// A tree whose children stand in a pair: "Pair (Pair (End,2),1)" (nodes, sum of the keys).
struct Pairs {
  Int nodes = 0;
  Int keys = 0;
  friend bool operator==(const Pairs&, const Pairs&) = default;
};
// "Z" or "S" then another: a successor read through `bind`, whose function makes the reader of
// the rest.
struct Peano {
  Int n = 0;
  friend bool operator==(const Peano&, const Peano&) = default;
};
// "Z" or "S" then another in parentheses, read through `fmap` over the constructor forms: the
// mapping is a node the reading loop does not run, so this nesting nests calls too.
struct Mapped {
  Int n = 0;
  friend bool operator==(const Mapped&, const Mapped&) = default;
};
// The tree again, whose constructor refuses a key of 0 by raising.
struct Picky {
  Shape s;
  friend bool operator==(const Picky&, const Picky&) = default;
};
// The same tree in record form: "Leaf" or "Fork {left = l, key = k, right = r}".
struct RecordShape {
  Shape s;
  friend bool operator==(const RecordShape&, const RecordShape&) = default;
};

Shape node(const Shape& l, Int k, const Shape& r) {
  return {l.nodes + r.nodes + 1, 1 + std::max(l.height, r.height), l.keys + k + r.keys};
}

// "Zero", or "Opt" with one field or two (a second field that is optional, as two constructor
// forms of one name): both forms read the first field, at every level.
struct Opt {
  static inline std::atomic<long> made{0};  // constructors applied, of either form
  Int n = 0;
  friend bool operator==(const Opt&, const Opt&) = default;
};
// "Zero", "Opt x" or "Opt x y", the two forms of one name beside each other in the choice, so
// that they read their first field once: nested through either field. Its value counts the
// constructors "Opt".
struct Trailing {
  Int n = 0;
  friend bool operator==(const Trailing&, const Trailing&) = default;
};
// "L", "N e" or "e :+: e" (infix, at precedence 5, read as a derived reader reads it, through
// `bind`): the infix form reads its left operand, a whole prefix form, before it fails.
struct Infix {
  static inline std::atomic<long> made{0};  // prefix forms made
  Int n = 0;
  friend bool operator==(const Infix&, const Infix&) = default;
};
// "L", "S x", or the infix forms "x :+ x" (infix 6), "x :* x" (infixr 7) and "x :^ x"
// (infix 8), each read as a derived reader reads it, through `bind`: every level of "L :* (L :*
// (...))" reads its right operand, the next level, through calls, and every alternative of the
// level's choice reads what follows it. Its value counts the constructors of the parse.
struct Ops {
  Int n = 0;
  friend bool operator==(const Ops&, const Ops&) = default;
};
// "L" or "S" then another at one precedence more, the successor read through `bind`.
struct Succ {
  Int n = 0;
  friend bool operator==(const Succ&, const Succ&) = default;
};
// "T" then another at one precedence more, through `bind`, or a body that skips every "T" and
// reads a Succ at precedence 11: every position of a run of "T" has a parse of each length.
struct Ts {
  Int n = 0;
  friend bool operator==(const Ts&, const Ts&) = default;
};

// A key whose reader is a body that reads the number k and then, from a text of its own, a
// tree k nodes deep: a read inside the read, while the loop holds the fields around it.
struct Sized {
  Int k = 0;
  Int nodes = 0;  // of the tree it read
};
// The tree again with such keys, whose constructor reads another tree k nodes deep itself; its
// value counts the nodes of every tree read inside.
struct Echo {
  Shape s;
  Int echoed = 0;
  friend bool operator==(const Echo&, const Echo&) = default;
};

// Readers whose parses at a level end at shifted places (the Int field of "D T0 T0 Int" takes
// the closing parenthesis of the level around it), and which hold several parses at every
// level: "C" is a T0 three ways (or K ways, for Dup<K>), and a level of "D (" a T2 nine ways (K
// squared). T0's body reads "C" through the constructor form and, where that gives nothing, "A
// x y n"; T0 also reads "B [x, ...]". Every constructor made counts in `made`, and past `limit`
// raises ErrorCall "too much work", so that a read whose work grows faster than its input stops.
struct Work {
  static inline long made = 0;
  static inline long limit = 0;
  static void count() {
    if (++made > limit) throw platform::ErrorCall(U"too much work");
  }
};
struct T0 {
  friend bool operator==(const T0&, const T0&) = default;
};
struct T2 {
  friend bool operator==(const T2&, const T2&) = default;
};
template <int K>
struct Dup {
  friend bool operator==(const Dup&, const Dup&) = default;
};
template <int K>
struct DupLevel {
  friend bool operator==(const DupLevel&, const DupLevel&) = default;
};

// A value that counts the copies of it alive, whose "Node" constructor refuses a key of 0.
struct Held {
  static inline std::atomic<long> live{0};
  Held() { ++live; }
  Held(const Held&) { ++live; }
  Held& operator=(const Held&) = default;
  ~Held() { --live; }
};

}  // namespace read_deep_test

template <>
struct platform::Read<read_deep_test::Shape> {
  using Shape = read_deep_test::Shape;
  static ReadPrec<Shape> readPrec() {
    return parens(choice(readConstructor<Shape>(U"Leaf", [] { return Shape{}; }),
                         readConstructor<Shape, Shape, Int, Shape>(U"Node", read_deep_test::node)));
  }
};

template <>
struct platform::Read<read_deep_test::RecordShape> {
  using R = read_deep_test::RecordShape;
  static ReadPrec<R> readPrec() {
    return parens(choice(
        readConstructor<R>(U"Leaf", [] { return R{}; }),
        readRecord<R, R, Int, R>(U"Fork", {U"left", U"key", U"right"}, [](R l, Int k, R r) {
          return R{read_deep_test::node(l.s, k, r.s)};
        })));
  }
};

template <>
struct platform::Read<read_deep_test::Kids> {
  using Kids = read_deep_test::Kids;
  static ReadPrec<Kids> readPrec() {
    return parens(readConstructor<Kids, std::vector<Kids>>(U"Kids", [](std::vector<Kids> ks) {
      Int h = 0;
      for (const Kids& k : ks) h = std::max(h, k.height);
      return Kids{h + 1};
    }));
  }
};

template <>
struct platform::Read<read_deep_test::Picky> {
  using P = read_deep_test::Picky;
  static ReadPrec<P> readPrec() {
    return parens(choice(readConstructor<P>(U"Leaf", [] { return P{}; }),
                         readConstructor<P, P, Int, P>(U"Node", [](P l, Int k, P r) {
                           if (k == 0) throw ErrorCall(U"no key 0");
                           return P{read_deep_test::node(l.s, k, r.s)};
                         })));
  }
};

template <>
struct platform::Read<read_deep_test::T0> {
  using T = read_deep_test::T0;
  static ReadPrec<T> readPrec() {
    auto made = [] {
      read_deep_test::Work::count();
      return T{};
    };
    auto c = readConstructor<T>(U"C", made);
    auto a = readConstructor<T, T, T, Int>(U"A", [made](T, T, Int) { return made(); });
    ReadPrec<T> body([c, a](int d, std::u32string_view in, ReadResults<T>& out) {
      c.run(d, in, out);
      if (out.empty()) a.run(d, in, out);
    });
    return parens(choice(
        readConstructor<T, std::vector<T>>(U"B", [made](const std::vector<T>&) { return made(); }),
        c, c, body));
  }
};

namespace read_deep_test {
// A level of T (T2, DupLevel): "D x y", "D x y n", "C" or "D x", x a T and y a U.
template <class T, class U>
platform::ReadPrec<T> levelReadPrec() {
  using namespace platform;
  auto made = [] {
    Work::count();
    return T{};
  };
  return parens(choice(readConstructor<T, T, U>(U"D", [made](T, U) { return made(); }),
                       readConstructor<T, U, U, Int>(U"D", [made](U, U, Int) { return made(); }),
                       readConstructor<T>(U"C", made),
                       readConstructor<T, T>(U"D", [made](T) { return made(); })));
}
}  // namespace read_deep_test

template <>
struct platform::Read<read_deep_test::T2> {
  static ReadPrec<read_deep_test::T2> readPrec() {
    return read_deep_test::levelReadPrec<read_deep_test::T2, read_deep_test::T0>();
  }
};

template <int K>
struct platform::Read<read_deep_test::Dup<K>> {
  using T = read_deep_test::Dup<K>;
  static ReadPrec<T> readPrec() {
    auto c = readConstructor<T>(U"C", [] {
      read_deep_test::Work::count();
      return T{};
    });
    std::vector<detail::Parser> cs(K, detail::parserOf(c));
    return parens(detail::typed<T>(detail::choiceParser(std::move(cs))));
  }
};

template <int K>
struct platform::Read<read_deep_test::DupLevel<K>> {
  static ReadPrec<read_deep_test::DupLevel<K>> readPrec() {
    return read_deep_test::levelReadPrec<read_deep_test::DupLevel<K>, read_deep_test::Dup<K>>();
  }
};

template <>
struct platform::Read<read_deep_test::Held> {
  using H = read_deep_test::Held;
  static ReadPrec<H> readPrec() {
    return parens(choice(readConstructor<H>(U"Leaf", [] { return H{}; }),
                         readConstructor<H, H, Int, H>(U"Node", [](const H&, Int k, const H&) {
                           if (k == 0) throw ErrorCall(U"no key 0");
                           return H{};
                         })));
  }
};

template <>
struct platform::Read<read_deep_test::Mapped> {
  using M = read_deep_test::Mapped;
  static ReadPrec<M> readPrec() {
    return platform::fmap([](M m) { return m; },
                          parens(choice(readConstructor<M>(U"Z", [] { return M{}; }),
                                        readConstructor<M, M>(U"S", [](M m) { return M{m.n + 1}; }))));
  }
};

template <>
struct platform::Read<read_deep_test::Opt> {
  using O = read_deep_test::Opt;
  static ReadPrec<O> readPrec() {
    return parens(choice(readConstructor<O>(U"Zero", [] { return O{}; }),
                         platform::alt(readConstructor<O, O>(U"Opt",
                                                             [](O a) {
                                                               ++O::made;
                                                               return O{a.n + 1};
                                                             }),
                                       readConstructor<O, O, O>(U"Opt", [](O a, O b) {
                                         ++O::made;
                                         return O{a.n + b.n + 1};
                                       }))));
  }
};

template <>
struct platform::Read<read_deep_test::Trailing> {
  using T = read_deep_test::Trailing;
  static ReadPrec<T> readPrec() {
    return parens(choice(readConstructor<T>(U"Zero", [] { return T{}; }),
                         readConstructor<T, T>(U"Opt", [](T a) { return T{a.n + 1}; }),
                         readConstructor<T, T, T>(U"Opt", [](T a, T b) { return T{a.n + b.n + 1}; })));
  }
};

template <>
struct platform::Read<read_deep_test::Infix> {
  using I = read_deep_test::Infix;
  static ReadPrec<I> readPrec() {
    auto infix = testing::infixThroughBind<I, I>(
        5, U":+:", [](const I& a, const I& b) { return I{a.n + b.n + 1}; });
    return parens(choice(readConstructor<I>(U"L", [] { return I{}; }),
                         readConstructor<I, I>(U"N",
                                               [](I a) {
                                                 ++I::made;
                                                 return I{a.n + 1};
                                               }),
                         infix));
  }
};

template <>
struct platform::Read<read_deep_test::Sized> {
  using S = read_deep_test::Sized;
  static ReadPrec<S> readPrec() {
    return ReadPrec<S>([](int d, std::u32string_view in, ReadResults<S>& out) {
      for (auto& [k, rest] : platform::readPrec<Int>()(d, in)) {
        auto depth = static_cast<std::size_t>(k);
        String text = U"Leaf";
        for (std::size_t i = 0; i < depth; ++i) text = U"Node Leaf 1 (" + text + U")";
        out.emplace_back(S{k, read<read_deep_test::Shape>(text).nodes}, rest);
      }
    });
  }
};

template <>
struct platform::Read<read_deep_test::Echo> {
  using E = read_deep_test::Echo;
  static ReadPrec<E> readPrec() {
    return parens(choice(readConstructor<E>(U"Leaf", [] { return E{}; }),
                         readConstructor<E, E, read_deep_test::Sized, E>(
                             U"Node", [](const E& l, read_deep_test::Sized k, const E& r) {
                               auto made = read<std::vector<read_deep_test::Shape>>(
                                   U"[Leaf,Node (Node Leaf 1 Leaf) 1 Leaf]");
                               return E{read_deep_test::node(l.s, k.k, r.s),
                                        l.echoed + r.echoed + k.nodes + made[1].nodes};
                             })));
  }
};

template <>
struct platform::Read<read_deep_test::Pairs> {
  using P = read_deep_test::Pairs;
  static ReadPrec<P> readPrec() {
    return parens(choice(readConstructor<P>(U"End", [] { return P{}; }),
                         readConstructor<P, std::pair<P, Int>>(U"Pair", [](std::pair<P, Int> p) {
                           return P{p.first.nodes + 1, p.first.keys + p.second};
                         })));
  }
};

template <>
struct platform::Read<read_deep_test::Peano> {
  static ReadPrec<read_deep_test::Peano> readPrec() {
    return testing::successorsThroughBind<read_deep_test::Peano>();
  }
};

template <>
struct platform::Read<read_deep_test::Ops> {
  using O = read_deep_test::Ops;
  // op at precedence p, its operands one precedence up (the right one at p when rightward).
  static ReadPrec<O> infix(int p, bool rightward, const char32_t* op) {
    return prec(p, platform::bind(step(platform::readPrec<O>()), [op, rightward](const O& a) {
                  auto right = rightward ? platform::readPrec<O>() : step(platform::readPrec<O>());
                  return platform::then(
                      expectP(Lexeme::symbol(op)),
                      platform::fmap([a](const O& b) { return O{a.n + b.n + 1}; }, right));
                }));
  }
  static ReadPrec<O> readPrec() {
    return parens(choice(readConstructor<O>(U"L", [] { return O{1}; }),
                         readConstructor<O, O>(U"S", [](O x) { return O{x.n + 1}; }),
                         infix(6, false, U":+"), infix(7, true, U":*"), infix(8, false, U":^")));
  }
};

template <>
struct platform::Read<read_deep_test::Succ> {
  using S = read_deep_test::Succ;
  static ReadPrec<S> readPrec() {
    return parens(choice(readConstructor<S>(U"L", [] { return S{}; }),
                         platform::bind(expectP(Lexeme::ident(U"S")), [](Unit) {
                           return platform::fmap([](S x) { return S{x.n + 1}; },
                                                 step(platform::readPrec<S>()));
                         })));
  }
};

template <>
struct platform::Read<read_deep_test::Ts> {
  using T = read_deep_test::Ts;
  static ReadPrec<T> readPrec() {
    ReadPrec<T> skip([](int, std::u32string_view in, ReadResults<T>& out) {
      std::u32string_view s = in;
      for (auto t = expectP(Lexeme::ident(U"T"))(0, s); !t.empty();
           t = expectP(Lexeme::ident(U"T"))(0, s))
        s = t[0].second;
      for (auto& [x, rest] : platform::readPrec<read_deep_test::Succ>()(11, s))
        out.emplace_back(T{x.n}, rest);
    });
    return parens(choice(platform::bind(expectP(Lexeme::ident(U"T")),
                                        [](Unit) { return step(platform::readPrec<T>()); }),
                         skip));
  }
};

namespace read_deep_test {

constexpr std::size_t kDeep = testing::deepNesting;
using testing::repeat;

// "Node Leaf 1 (Node Leaf 1 (... Leaf ...))", n nodes.
String rightNested(std::size_t n) {
  return repeat(n, U"Node Leaf 1 (") + U"Leaf" + repeat(n, U")");
}
// "Node (Node (... Leaf ...) 1 Leaf) 1 Leaf", n nodes.
String leftNested(std::size_t n) {
  return repeat(n, U"Node (") + U"Leaf" + repeat(n, U") 1 Leaf");
}

Shape chain(std::size_t n) {
  auto k = static_cast<Int>(n);
  return {k, k, k};
}

// Every check of deep nesting, run on whichever thread calls it.
void readsDeepNestings(std::size_t n) {
  EXPECT_EQ(readMaybe<Shape>(rightNested(n)), chain(n));
  EXPECT_EQ(readMaybe<Shape>(leftNested(n)), chain(n));
  // Both ways at once, inside parentheses of their own.
  String both = U"((Node (" + leftNested(n / 2) + U") 1 (" + rightNested(n / 2) + U")))";
  EXPECT_EQ(read<Shape>(both), node(chain(n / 2), 1, chain(n / 2)));
  // One parenthesis short, or one too many: no parse, at any depth.
  String shortOne = rightNested(n);
  shortOne.pop_back();
  EXPECT_EQ(readMaybe<Shape>(shortOne), std::nullopt);
  EXPECT_THROW_TEXT(read<Shape>(leftNested(n) + U")"), ErrorCall, U"Prelude.read: no parse");
  // A field in argument position needs its parentheses.
  EXPECT_EQ(readMaybe<Shape>(repeat(n, U"Node Leaf 1 ") + U"Leaf"), std::nullopt);
  // Forms that share their first field, nested through it and through the field after it.
  auto k = static_cast<Int>(n);
  EXPECT_EQ(readMaybe<Trailing>(repeat(n, U"Opt (") + U"Zero" + repeat(n, U")")), Trailing{k});
  EXPECT_EQ(readMaybe<Trailing>(repeat(n, U"Opt Zero (") + U"Zero" + repeat(n, U")")),
            Trailing{k});
  EXPECT_EQ(readMaybe<Trailing>(repeat(n, U"Opt (") + U"Zero" + repeat(n, U") Zero")),
            Trailing{k});
}

TEST(ReadDeep, ConstructorsNestedAMillionDeepOnASmallStack) {
  testing::onSmallStack([] { readsDeepNestings(kDeep); });
}

TEST(ReadDeep, ConstructorsNestedDeepOnATaskThread) {
  setForkStackSize(smallStackSize);
  auto done = newEmptyMVar<bool>();
  forkIO([done] {
    readsDeepNestings(kDeep / 10);
    putMVar(done, true);
  });
  setForkStackSize(0);
  EXPECT_TRUE(takeMVar(done));
}

TEST(ReadDeep, ConstructorsNestedDeepOnAStdThread) {
  std::thread([] { readsDeepNestings(kDeep / 10); }).join();
}

TEST(ReadDeep, RecordsAndOptionalFieldsNestedDeep) {
  testing::onSmallStack([] {
    std::size_t n = kDeep / 10;
    String records = repeat(n, U"Fork {left = Leaf, key = 2, right = ") + U"Leaf" + repeat(n, U"}");
    auto k = static_cast<Int>(n);
    EXPECT_EQ(readMaybe<RecordShape>(records), (RecordShape{{k, k, 2 * k}}));
    // Inside another reader's constructor form.
    using M = Maybe<Shape>;
    EXPECT_EQ(readMaybe<M>(U"Just (" + rightNested(n) + U")"), M(chain(n)));
  });
}

TEST(ReadDeep, AFailureRaisedDeepInsideLeavesTheThreadReadingAsBefore) {
  testing::onSmallStack([] {
    std::size_t n = kDeep / 10;
    String text = repeat(n, U"Node Leaf 1 (") + U"Node Leaf 0 Leaf" + repeat(n, U")");
    EXPECT_THROW_TEXT(read<Picky>(text), ErrorCall, U"no key 0");
    EXPECT_THROW_TEXT(read<std::vector<Picky>>(U"[Leaf," + text + U"]"), ErrorCall, U"no key 0");
    EXPECT_EQ(readMaybe<Picky>(rightNested(n)), Picky{chain(n)});
    EXPECT_EQ(readMaybe<Shape>(leftNested(n)), chain(n));
  });
}

// A maker that raises leaves none of the values read for it behind (on the thread's stacks of
// the reading loop), at the top, nested and inside a list.
TEST(ReadDeep, AFailingMakerKeepsNoValueAlive) {
  for (const String& text : {String(U"Node Leaf 0 Leaf"), String(U"Node Leaf 1 (Node Leaf 0 Leaf)"),
                             String(U"[Leaf, Node Leaf 0 Leaf]")}) {
    SCOPED_TRACE(utf8(text));
    if (text.starts_with(U"[")) {
      EXPECT_THROW_TEXT(read<std::vector<Held>>(text), ErrorCall, U"no key 0");
    } else {
      EXPECT_THROW_TEXT(read<Held>(text), ErrorCall, U"no key 0");
    }
    EXPECT_EQ(Held::live.load(), 0);
  }
}

// A key's body and a constructor read other texts while the loop that reads them holds the
// values of the nodes around them (the left children and keys read so far).
TEST(ReadDeep, ReadsInsideTheReadLeaveTheOuterOneAsItWas) {
  String text = U"Node (Node Leaf 1 Leaf) 2 (Node Leaf 3 (Node (Node Leaf 4 Leaf) 5 Leaf))";
  Shape tree = read<Shape>(text);
  // Each of the five nodes reads a tree of its key's depth and one of 2 nodes.
  Echo expected{tree, (1 + 2 + 3 + 4 + 5) + 5 * 2};
  EXPECT_EQ(read<Echo>(text), expected);
  EXPECT_EQ(read<std::vector<Echo>>(U"[Leaf," + text + U"," + text + U"]"),
            (std::vector<Echo>{Echo{}, expected, expected}));
}

// Two alternatives read every level's child: a form with an optional second field, and a
// prefix form beside an infix one. The child is read a bounded number of times however deep
// the nesting, not twice per level more (2^n constructors made for n levels).
TEST(ReadDeep, AlternativesOverTheSameChildReadItABoundedNumberOfTimes) {
  auto nest = [](std::size_t n, std::u32string_view open, std::u32string_view leaf) {
    return repeat(n, open) + String(leaf) + repeat(n, U")");
  };
  testing::onSmallStack([&] {
    for (std::size_t n : {std::size_t{16}, kDeep / 10}) {
      SCOPED_TRACE(n);
      Opt::made = 0;
      ASSERT_EQ(readMaybe<Opt>(nest(n, U"Opt (", U"Zero")), Opt{static_cast<Int>(n)});
      ASSERT_LE(Opt::made.load(), static_cast<long>(3 * n));
    }
  });
  // The infix form's operand nests through `bind`, through calls.
  for (std::size_t n : {std::size_t{16}, std::size_t{1000}}) {
    SCOPED_TRACE(n);
    Infix::made = 0;
    ASSERT_EQ(readMaybe<Infix>(nest(n, U"N (", U"L")), Infix{static_cast<Int>(n)});
    ASSERT_LE(Infix::made.load(), static_cast<long>(3 * n));
    // The infix form itself, its operands nested prefix forms.
    String both = nest(n / 2, U"N (", U"L") + U" :+: " + nest(n / 2, U"N (", U"L");
    ASSERT_EQ(readMaybe<Infix>(both), Infix{static_cast<Int>(n + 1)});
  }
  EXPECT_EQ(readMaybe<Infix>(U"L :+: L :+: L"), std::nullopt);
  EXPECT_EQ(readMaybe<Infix>(U"N L :+: (L :+: N L)"), (Infix{4}));
}

// Alternatives at every level whose operands nest through calls: the calls go on on the
// growing stack, and every level's reads are kept while the alternatives run, so that the time
// stays linear in the depth wherever the thread's own stack would run out. (Mended: on 256 KiB,
// the time grew threefold a level from about 55 levels on, 62 levels took 6.5 s; on 8 MiB,
// 2,200 levels took more than 100 s.)
TEST(ReadDeep, AlternativesNestedThroughCallsReadInLinearTime) {
  auto rightward = [](std::size_t n) { return repeat(n, U"L :* (") + U"L" + repeat(n, U")"); };
  testing::onSmallStack([&] {
    for (std::size_t n : {std::size_t{62}, std::size_t{1000}}) {
      SCOPED_TRACE(n);
      EXPECT_EQ(readMaybe<Ops>(rightward(n)), Ops{static_cast<Int>(2 * n + 1)});
      EXPECT_EQ(readMaybe<Ops>(repeat(n, U"S (") + U"L :^ L :+ L" + repeat(n, U")")),
                Ops{static_cast<Int>(n + 5)});
    }
  });
  testing::onStackOf(testing::mainStack, [&] {
    EXPECT_EQ(readMaybe<Ops>(rightward(5000)), Ops{10001});
    EXPECT_EQ(readMaybe<Ops>(rightward(5000) + U")"), std::nullopt);
  });
}

// Alternatives whose parses end at shifted places (a field that takes the closing parenthesis
// of the level around it), with several parses at every level: the work is linear in the depth
// (counted by the constructors made, at two depths), and so is what the memo keeps. (Mended:
// the memo kept no more once it held two entries and parses a position, so the levels past
// that read again for every alternative: 40 levels made 37,118 constructors, 55 levels took
// 4.6 s.)
template <class T>
void readsShiftedEndsInLinearTime(std::size_t parsesPerLevel) {
  auto text = [](std::size_t m) {
    return repeat(m, U"D (") + U" C) (C) (55" + repeat(m, U")");
  };
  std::vector<long> made;
  for (std::size_t m : {std::size_t{1000}, std::size_t{10000}}) {
    SCOPED_TRACE(m);
    Work::made = 0;
    Work::limit = static_cast<long>(200 * m);
    std::size_t parses = 0;
    testing::onSmallStack([&] { EXPECT_NO_THROW(parses = readsPrec<T>(0, text(m)).size()); });
    EXPECT_EQ(parses, parsesPerLevel);
    made.push_back(Work::made);
  }
  // Ten times the depth, ten times the work (give or take the innermost levels').
  EXPECT_LE(made[1], 10 * made[0] + 1000) << made[0] << " then " << made[1];
}

TEST(ReadDeep, ParsesEndingAtShiftedPlacesReadInLinearTime) {
  {
    SCOPED_TRACE("a body and a list beside");
    readsShiftedEndsInLinearTime<T2>(9);
  }
  {
    SCOPED_TRACE("C read 3 ways");
    readsShiftedEndsInLinearTime<DupLevel<3>>(9);
  }
  {
    SCOPED_TRACE("C read 4 ways");
    readsShiftedEndsInLinearTime<DupLevel<4>>(16);
  }
}

// The memos of `parens` (the tables of a run, a run's parses, a tuple's) keep a parse however
// deep the readers inside it nest: the same parses inside any number of parentheses. (Mended: on
// 256 KiB, 355 parses outside parentheses came to 113 where the stack ran out, and to none
// inside 6 or 8.)
TEST(ReadDeep, ParsesInsideParenthesesAreTheSameOnEveryStack) {
  // From each of the 350 positions of "T", the skipping body gives a parse and the bind reads on;
  // after the last "T", the body reads the Succ inside 4 parentheses, and `parens` reads it at
  // each of the depths 0 to 4 (its parse leaves the rest of the parentheses unread).
  constexpr std::size_t kExpected = 350 + 5;
  for (std::size_t k : {std::size_t{0}, std::size_t{6}, std::size_t{8}}) {
    SCOPED_TRACE(k);
    String text = repeat(k, U"(") + repeat(350, U"T ") + U"((((" + repeat(150, U"S ") + U"L))))" +
                  repeat(k, U")");
    std::vector<std::pair<Ts, String>> found;
    testing::onSmallStack([&] { found = readsPrec<Ts>(0, text); });
    ASSERT_EQ(found.size(), kExpected);
    for (auto& [t, rest] : found) EXPECT_EQ(t, Ts{150});
    testing::onStackOf(PTHREAD_STACK_MIN, [&] { found = readsPrec<Ts>(0, text); });
    EXPECT_EQ(found.size(), kExpected);
  }
}

TEST(ReadDeep, NestingThroughListsAndTuples) {
  testing::onSmallStack([] {
    auto k = static_cast<Int>(kDeep);
    String kids = repeat(kDeep, U"Kids [Kids [],") + U"Kids []" + repeat(kDeep, U"]");
    EXPECT_EQ(readMaybe<Kids>(kids), Kids{k + 1});
    EXPECT_EQ(readMaybe<std::vector<Kids>>(U"[" + kids + U"]"), std::vector<Kids>{Kids{k + 1}});
    String pairs = repeat(kDeep, U"Pair (") + U"End" + repeat(kDeep, U",3)");
    EXPECT_EQ(readMaybe<Pairs>(pairs), (Pairs{k, 3 * k}));
    // Inside extra parentheses, which each level's pair reads after the run.
    String parenthesised = repeat(kDeep, U"Pair (((") + U"End" + repeat(kDeep, U")),3)");
    EXPECT_EQ(readMaybe<Pairs>(parenthesised), (Pairs{k, 3 * k}));
    EXPECT_EQ(readMaybe<Pairs>(pairs + U")"), std::nullopt);
  });
}

// A reader whose function makes the reader of the rest is a graph the platform cannot see: its
// nesting nests calls, on the growing stack, and reads on any thread. (Mended: it had no parse
// where the thread's stack ran out: 412 levels on 256 KiB, 17,926 on 8 MiB.)
TEST(ReadDeep, NestingThroughBindReadsOnAnyStack) {
  auto nested = [](std::size_t n) { return repeat(n, U"S ") + U"Z"; };
  constexpr std::size_t n = kDeep / 10;
  auto k = static_cast<Int>(n);
  testing::onSmallStack([&] {
    EXPECT_EQ(readMaybe<Peano>(nested(n)), Peano{k});
    EXPECT_EQ(read<Peano>(nested(n)), Peano{k});
    EXPECT_EQ(readMaybe<std::vector<Peano>>(U"[Z," + nested(n) + U"]"),
              (std::vector<Peano>{Peano{0}, Peano{k}}));
    EXPECT_EQ(readMaybe<Peano>(nested(n) + U" Z"), std::nullopt);
  });
  std::thread([&] { EXPECT_EQ(readMaybe<Peano>(nested(n)), Peano{k}); }).join();
}

TEST(ReadDeep, NestingThroughFmapReadsOnAnyStack) {
  auto nested = [](std::size_t n) { return repeat(n, U"S (") + U"Z" + repeat(n, U")"); };
  constexpr std::size_t n = kDeep / 10;
  auto k = static_cast<Int>(n);
  testing::onSmallStack([&] {
    EXPECT_EQ(readMaybe<Mapped>(nested(n)), Mapped{k});
    EXPECT_EQ(readMaybe<std::vector<Mapped>>(U"[Z," + nested(n) + U"]"),
              (std::vector<Mapped>{Mapped{0}, Mapped{k}}));
    EXPECT_EQ(readMaybe<Mapped>(nested(n) + U")"), std::nullopt);
  });
}

}  // namespace read_deep_test
}  // namespace foundry
