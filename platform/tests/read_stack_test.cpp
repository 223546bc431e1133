#include <gtest/gtest.h>

#include <pthread.h>

#include <cstddef>
#include <exception>
#include <iterator>
#include <optional>
#include <string>
#include <string_view>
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
namespace read_stack_test {

using namespace platform;

// "Z", or "S" then another: a count read by readers that nest through the nodes of the header
// (`bind`, `fmap`, a body), whose graph the reading loop cannot see: each level nests calls, on
// the growing stack.
struct Count {
  Int n = 0;
  friend bool operator==(const Count&, const Count&) = default;
};
// "L", "S" then another, or "R {next = ...}", beside an alternative of a body of its own that
// never parses: a body may start with any lexeme, "(" too.
struct Opaque {
  Int n = 0;
  friend bool operator==(const Opaque&, const Opaque&) = default;
};
// "L", "S" then another, or the infix form "a :+ b" of two Ints, which may start with "(".
struct Infix {
  Int n = 0;
  Int sum = 0;
  friend bool operator==(const Infix&, const Infix&) = default;
};
// "L", "S" then another, beside a body that reads "L" or "(L)" as marks of its own (-1, -2):
// read by `parens` of the choice, which splits it (`Split`), or of the same choice behind a
// mapping, which `parens` reads the general way.
template <bool Split>
struct Marked {
  Int v = 0;
  friend bool operator==(const Marked&, const Marked&) = default;
};
// Opaque's forms again, read by one test only, so that its first read is that test's.
struct Fresh {
  Int n = 0;
  friend bool operator==(const Fresh&, const Fresh&) = default;
};
// "Z", or "S" then another, read by a body that takes a large frame (40 KiB, left untouched)
// and runs itself on the rest: a few tens of thousands of levels take the thread's whole bound
// of stack segments. The body raises `raise` at the level where it is not "S" or "Z" ("K").
struct Hog {
  // 0: nothing; 1: ThreadKilled; 2: ErrorCall "K"; 3: "stack overflow" (as a thread would throw
  // it to another)
  static inline int raise = 0;
  Int n = 0;
  friend bool operator==(const Hog&, const Hog&) = default;
};
// A body that reads a Hog past the bound inside the read and catches that overflow, then goes
// on as `then` says: 1, it waits on `wait` (where another thread may throw to it) after putting
// its thread in `ready`; 2, it reads a Hog past the bound again, uncaught; then it reads "C".
struct Catches {
  static inline int then = 0;
  static inline int caught = 0;
  static inline MVar<ThreadId>* ready = nullptr;
  static inline MVar<Unit>* wait = nullptr;
  friend bool operator==(const Catches&, const Catches&) = default;
};
// "L", or "B" then another, read by a body that takes a large frame, as Hog's does, and holds an
// object whose destructor reads while an exception unwinds the body: "B B L" as a Guarded when
// `readsSelf`, else the Int "42". It keeps what the last such read gave (-1: no parse).
struct Guarded {
  static inline bool readsSelf = true;
  static inline long reads = 0;
  static inline Int last = 0;
  Int n = 0;
  friend bool operator==(const Guarded&, const Guarded&) = default;
};

}  // namespace read_stack_test

template <>
struct platform::Read<read_stack_test::Fresh> {
  using F = read_stack_test::Fresh;
  static ReadPrec<F> readPrec() {
    return parens(choice(readConstructor<F>(U"L", [] { return F{}; }),
                         ReadPrec<F>([](int, std::u32string_view, ReadResults<F>&) {}),
                         readConstructor<F, F>(U"S", [](F f) { return F{f.n + 1}; })));
  }
};

template <>
struct platform::Read<read_stack_test::Opaque> {
  using O = read_stack_test::Opaque;
  static ReadPrec<O> readPrec() {
    return parens(choice(readConstructor<O>(U"L", [] { return O{}; }),
                         readConstructor<O, O>(U"S", [](O o) { return O{o.n + 1}; }),
                         readRecord<O, O>(U"R", {U"next"}, [](O o) { return O{o.n + 1}; }),
                         ReadPrec<O>([](int, std::u32string_view, ReadResults<O>&) {})));
  }
};

template <>
struct platform::Read<read_stack_test::Infix> {
  using X = read_stack_test::Infix;
  static ReadPrec<X> readPrec() {
    auto infix =
        testing::infixThroughBind<X, Int>(6, U":+", [](Int a, Int b) { return X{0, a + b}; });
    return parens(choice(readConstructor<X>(U"L", [] { return X{}; }),
                         readConstructor<X, X>(U"S", [](X x) { return X{x.n + 1, x.sum}; }),
                         infix));
  }
};

template <bool Split>
struct platform::Read<read_stack_test::Marked<Split>> {
  using M = read_stack_test::Marked<Split>;
  static ReadPrec<M> readPrec() {
    ReadPrec<M> marks([](int, std::u32string_view in, ReadResults<M>& out) {
      for (auto& [u, rest] : expectP(Lexeme::ident(U"L"))(0, in)) out.emplace_back(M{-1}, rest);
      for (auto& [u, rest] : paren(expectP(Lexeme::ident(U"L")))(0, in))
        out.emplace_back(M{-2}, rest);
    });
    ReadPrec<M> forms = choice(readConstructor<M>(U"L", [] { return M{}; }), marks,
                               readConstructor<M, M>(U"S", [](M m) { return M{m.v + 10}; }));
    if constexpr (Split) {
      return parens(forms);
    } else {
      return parens(platform::fmap([](M m) { return m; }, forms));
    }
  }
};

template <>
struct platform::Read<read_stack_test::Hog> {
  using H = read_stack_test::Hog;
  static ReadPrec<H> readPrec() {
    return ReadPrec<H>([](int d, std::u32string_view in, ReadResults<H>& out) {
      void* frame = __builtin_alloca(40 * 1024);
      asm volatile("" : : "r"(frame) : "memory");
      if (!expectP(Lexeme::ident(U"K"))(d, in).empty()) {
        if (H::raise == 1) throw threadKilled();
        if (H::raise == 2) throw ErrorCall(U"K");
        if (H::raise == 3) throw stackOverflow();
      }
      for (auto& [u, rest] : expectP(Lexeme::ident(U"Z"))(d, in)) out.emplace_back(H{}, rest);
      for (auto& [u, rest] : expectP(Lexeme::ident(U"S"))(d, in)) {
        for (auto& [h, after] : platform::readPrec<H>()(d, rest))
          out.emplace_back(H{h.n + 1}, after);
      }
    });
  }
};

template <>
struct platform::Read<read_stack_test::Catches> {
  using C = read_stack_test::Catches;
  static ReadPrec<C> readPrec() {
    return ReadPrec<C>([](int d, std::u32string_view in, ReadResults<C>& out) {
      String tooDeep = testing::repeat(30000, U"S ") + U"Z";
      try {
        (void)platform::readPrec<read_stack_test::Hog>()(0, tooDeep);
      } catch (const AsyncException& e) {
        if (e.kind() == AsyncException::StackOverflow) ++C::caught;
      }
      if (C::then == 1) {
        putMVar(*C::ready, myThreadId());
        takeMVar(*C::wait);
      }
      if (C::then == 2) (void)platform::readPrec<read_stack_test::Hog>()(0, tooDeep);
      for (auto& [u, rest] : expectP(Lexeme::ident(U"C"))(d, in)) out.emplace_back(C{}, rest);
    });
  }
};

template <>
struct platform::Read<read_stack_test::Guarded> {
  using G = read_stack_test::Guarded;
  static ReadPrec<G> readPrec() {
    return ReadPrec<G>([](int d, std::u32string_view in, ReadResults<G>& out) {
      struct ReadsWhenUnwound {
        ~ReadsWhenUnwound() {
          if (std::uncaught_exceptions() == 0) return;
          ++G::reads;
          if (G::readsSelf) {
            Maybe<G> g = readMaybe<G>(U"B B L");
            G::last = g ? g->n : -1;
          } else {
            G::last = readMaybe<Int>(U"42").value_or(-1);
          }
        }
      } guard;
      void* frame = __builtin_alloca(40 * 1024);
      asm volatile("" : : "r"(frame) : "memory");
      for (auto& [u, rest] : expectP(Lexeme::ident(U"L"))(d, in)) out.emplace_back(G{}, rest);
      for (auto& [u, rest] : expectP(Lexeme::ident(U"B"))(d, in)) {
        for (auto& [g, after] : platform::readPrec<G>()(d, rest))
          out.emplace_back(G{g.n + 1}, after);
      }
    });
  }
};

// The successor through `bind`, whose function maps the type's own (deferred) reader.
template <>
struct platform::Read<read_stack_test::Count> {
  static ReadPrec<read_stack_test::Count> readPrec() {
    return testing::successorsThroughBind<read_stack_test::Count>();
  }
};

namespace read_stack_test {

// The successor through `bind`, whose function calls this function again: a recursion of C++
// functions that meets no reader named by its type.
ReadPrec<Count> byFunction() {
  return parens(choice(readConstructor<Count>(U"Z", [] { return Count{}; }),
                       platform::bind(expectP(Lexeme::ident(U"S")), [](Unit) {
                         return platform::fmap([](Count c) { return Count{c.n + 1}; },
                                               byFunction());
                       })));
}

// A body that reads the rest with the parser it belongs to.
const ReadPrec<Count>& byBody() {
  static const ReadPrec<Count> self([](int d, std::u32string_view in, ReadResults<Count>& out) {
    for (auto& [u, rest] : expectP(Lexeme::ident(U"Z"))(d, in)) out.emplace_back(Count{}, rest);
    for (auto& [u, rest] : expectP(Lexeme::ident(U"S"))(d, in)) {
      for (auto& [c, after] : self(d, rest)) out.emplace_back(Count{c.n + 1}, after);
    }
  });
  return self;
}

String nested(std::size_t n) {
  String out;
  out.reserve(2 * n + 1);
  for (std::size_t i = 0; i < n; ++i) out += U"S ";
  return out + U"Z";
}

// The count of the one parse of the whole text, if there is one.
std::optional<Int> whole(const ReadPrec<Count>& p, std::u32string_view text) {
  std::optional<Int> found;
  int complete = 0;
  for (auto& [c, rest] : p(0, text)) {
    if (rest.find_first_not_of(U' ') == std::u32string_view::npos && ++complete == 1) found = c.n;
  }
  return complete == 1 ? found : std::nullopt;
}

struct Reader {
  const char* name;
  ReadPrec<Count> (*make)();
};
const Reader kReaders[] = {
    {"through bind and the type's reader", [] { return platform::readPrec<Count>(); }},
    {"through bind and a function", byFunction},
    {"through a body", [] { return byBody(); }},
};

// A few levels, and texts far deeper than any thread's own stack here holds as calls.
constexpr std::size_t kShallow = 3;

// What each reader gives on the texts, read on the calling thread (whose stack may be small:
// nothing here but the reads).
struct Found {
  std::optional<Int> shallow, zero;
  std::vector<std::optional<Int>> deep;
};
std::vector<Found> readAll(const std::vector<String>& deep) {
  std::vector<Found> out;
  for (const Reader& r : kReaders) {
    ReadPrec<Count> p = r.make();
    Found f;
    f.zero = whole(p, U"Z");
    f.shallow = whole(p, nested(kShallow));
    for (const String& text : deep) f.deep.push_back(whole(p, text));
    out.push_back(std::move(f));
  }
  return out;
}

// Every reader reads every text, the deep ones too: a nesting that needs more stack goes on on
// the growing stack.
void expectReads(const std::vector<Found>& found, const std::vector<std::size_t>& depths) {
  ASSERT_EQ(found.size(), std::size(kReaders));
  for (std::size_t i = 0; i < found.size(); ++i) {
    SCOPED_TRACE(kReaders[i].name);
    EXPECT_EQ(found[i].zero, Int{0});
    EXPECT_EQ(found[i].shallow, static_cast<Int>(kShallow));
    ASSERT_EQ(found[i].deep.size(), depths.size());
    for (std::size_t j = 0; j < depths.size(); ++j) {
      SCOPED_TRACE(depths[j]);
      EXPECT_EQ(found[i].deep[j], static_cast<Int>(depths[j]));
    }
  }
}

// 10^5 levels, on stacks from the smallest a thread may have to the small stack of the tests.
constexpr std::size_t kDeepOnSmallStacks = 100000;

TEST(ReadStack, NestingThroughTheHeadersNodesReadsOnAStackOfAnySize) {
  std::vector<String> deep = {nested(kDeepOnSmallStacks)};
  for (std::size_t size :
       {static_cast<std::size_t>(PTHREAD_STACK_MIN), std::size_t{64} << 10, testing::smallStack}) {
    SCOPED_TRACE(size);
    std::vector<Found> found;
    testing::onStackOf(size, [&] { found = readAll(deep); });
    expectReads(found, {kDeepOnSmallStacks});
  }
  // A million levels (a tenth under the sanitizers) on the stack of a program's main thread.
  std::vector<Found> found;
  testing::onStackOf(testing::mainStack, [&] { found = readAll({nested(testing::deepNesting)}); });
  expectReads(found, {testing::deepNesting});
}

TEST(ReadStack, NestingThroughTheHeadersNodesReadsOnStdAndTaskThreads) {
  std::vector<String> deep = {nested(kDeepOnSmallStacks)};
  std::vector<Found> found;
  std::thread([&] { found = readAll(deep); }).join();
  expectReads(found, {kDeepOnSmallStacks});
  // A task thread, with the default stack and with the small one.
  for (std::size_t size : {std::size_t{0}, smallStackSize}) {
    SCOPED_TRACE(size);
    setForkStackSize(size);
    auto done = newEmptyMVar<std::vector<Found>>();
    forkIO([&deep, done] { putMVar(done, readAll(deep)); });
    setForkStackSize(0);
    expectReads(takeMVar(done), {kDeepOnSmallStacks});
  }
}

// The platform's own readers nest as steps, but their first read builds and sizes them with
// calls: even that fits the smallest stack a thread may have.
TEST(ReadStack, ReadersReadOnTheSmallestStack) {
  using L3 = std::vector<std::vector<std::vector<Int>>>;
  std::optional<L3> lists;
  std::optional<std::pair<Maybe<bool>, String>> pair;
  std::optional<Opaque> opaque;
  testing::onStackOf(PTHREAD_STACK_MIN, [&] {
    lists = readMaybe<L3>(U"[[[1],[]],[[2,3]]]");
    pair = readMaybe<std::pair<Maybe<bool>, String>>(U"(Just True,\"x\")");
    opaque = readMaybe<Opaque>(testing::repeat(kDeepOnSmallStacks, U"S (") + U"L" +
                               testing::repeat(kDeepOnSmallStacks, U")"));
  });
  EXPECT_EQ(lists, L3({{{1}, {}}, {{2, 3}}}));
  EXPECT_EQ(pair, std::make_pair(Maybe<bool>(true), String(U"x")));
  EXPECT_EQ(opaque, Opaque{static_cast<Int>(kDeepOnSmallStacks)});
}

// Past the thread's bound of stack segments the whole read has no parse, however deep inside
// it (a read inside a read) the bound is met, and the thread reads on as before.
TEST(ReadStack, AReadPastTheBoundOfTheStackHasNoParse) {
  testing::onSmallStack([] {
    // 40 KiB a level: 30,000 levels need more than the bound.
    String tooDeep = nested(30000);
    EXPECT_EQ(readMaybe<Hog>(tooDeep), std::nullopt);
    EXPECT_THROW_TEXT(read<Hog>(tooDeep), ErrorCall, U"Prelude.read: no parse");
    EXPECT_EQ(readEither<Hog>(tooDeep),
              (Either<String, Hog>(Left(String(U"Prelude.read: no parse")))));
    EXPECT_TRUE(reads<Hog>(tooDeep).empty());
    EXPECT_TRUE(readPrec<Hog>()(0, tooDeep).empty());
    EXPECT_EQ(readMaybe<std::vector<Hog>>(U"[Z," + tooDeep + U"]"), std::nullopt);
    // Read again: a shallow text, a deep one that fits, and one of the readers that keep
    // parses in a memo.
    EXPECT_EQ(read<Hog>(nested(kShallow)), Hog{static_cast<Int>(kShallow)});
    EXPECT_EQ(read<Hog>(nested(1000)), Hog{1000});
    EXPECT_EQ(whole(platform::readPrec<Count>(), nested(kDeepOnSmallStacks)),
              static_cast<Int>(kDeepOnSmallStacks));
    EXPECT_EQ(readMaybe<Infix>(testing::repeat(1000, U"S (((((") + U"1 :+ 2" +
                               testing::repeat(1000, U")))))")),
              (Infix{1000, 3}));
  });
}

// While the bound unwinds a read, a destructor on the way may read, whatever it reads (here a
// type whose reader's own destructors read again, or an Int): the whole read still has no
// parse, the destructor's read gives a right parse or none, and the thread reads on. (Mended:
// either destructor ended the process, "terminate called after throwing an instance of
// AsyncException", what(): "stack overflow".)
TEST(ReadStack, ReadsInDestructorsWhileTheBoundUnwindsARead) {
  String tooDeep = testing::repeat(30000, U"B ") + U"L";
  for (bool readsSelf : {true, false}) {
    SCOPED_TRACE(readsSelf ? "B B L" : "42");
    Guarded::readsSelf = readsSelf;
    Guarded::reads = 0;
    Guarded::last = 0;
    testing::onSmallStack([&] {
      EXPECT_EQ(readMaybe<Guarded>(tooDeep), std::nullopt);
      EXPECT_THROW_TEXT(read<Guarded>(tooDeep), ErrorCall, U"Prelude.read: no parse");
    });
    EXPECT_GT(Guarded::reads, 0);
    Int right = readsSelf ? 2 : 42;
    EXPECT_TRUE(Guarded::last == right || Guarded::last == -1) << Guarded::last;
    EXPECT_EQ(read<Guarded>(U"B B B L"), Guarded{3});
    EXPECT_EQ(read<Guarded>(testing::repeat(1000, U"B ") + U"L"), Guarded{1000});
  }
}

// Any other exception leaves the read as it is raised, from the top or from deep inside.
TEST(ReadStack, OtherExceptionsPassThroughTheRead) {
  testing::onSmallStack([] {
    for (std::size_t depth : {std::size_t{0}, std::size_t{10000}}) {
      SCOPED_TRACE(depth);
      String text = testing::repeat(depth, U"S ") + U"K";
      Hog::raise = 1;
      try {
        (void)readMaybe<Hog>(text);
        ADD_FAILURE() << "no exception";
      } catch (const AsyncException& e) {
        EXPECT_EQ(e.kind(), AsyncException::ThreadKilled);
      }
      Hog::raise = 2;
      EXPECT_THROW_TEXT(read<Hog>(text), ErrorCall, U"K");
      // A stack overflow that is not the read's own (the thread's segments are far from their
      // bound) is another thread's exception: it passes through too.
      Hog::raise = 3;
      EXPECT_THROW_TEXT(read<Hog>(text), AsyncException, U"stack overflow");
      Hog::raise = 0;
      EXPECT_EQ(readMaybe<Hog>(text), std::nullopt);
      EXPECT_EQ(readMaybe<Hog>(nested(depth)), Hog{static_cast<Int>(depth)});
    }
  });
}

// Once a reader has caught an overflow of its own, the read goes on: a "stack overflow" that
// another thread then throws to the reading thread passes through the read, as any other
// exception does, on a `std::thread` and on a task; an overflow the read meets again, uncaught,
// is the read's own and gives no parse. (Mended: the thrown one was taken for the read's own
// and gave no parse.)
TEST(ReadStack, AnOverflowThrownFromAnotherThreadAfterACaughtOnePassesThrough) {
  auto ready = newEmptyMVar<ThreadId>();
  auto wait = newEmptyMVar<Unit>();
  Catches::ready = &ready;
  Catches::wait = &wait;
  Catches::caught = 0;
  // What the read gave: 1 a parse, 0 no parse, 2 "stack overflow" raised through it.
  auto readOnce = [] {
    try {
      return readMaybe<Catches>(U"C") ? 1 : 0;
    } catch (const AsyncException& e) {
      return e.kind() == AsyncException::StackOverflow ? 2 : 3;
    }
  };
  Catches::then = 1;
  for (bool task : {false, true}) {
    SCOPED_TRACE(task ? "task" : "std::thread");
    auto done = newEmptyMVar<int>();
    auto body = [&readOnce, done] { putMVar(done, readOnce()); };
    std::thread plain;
    if (task) {
      forkIO(body);
    } else {
      plain = std::thread(body);
    }
    throwTo(takeMVar(ready), stackOverflow());
    EXPECT_EQ(takeMVar(done), 2);
    if (plain.joinable()) plain.join();
  }
  Catches::then = 2;
  int got = -1;
  std::thread([&] { got = readOnce(); }).join();
  EXPECT_EQ(got, 0);
  EXPECT_EQ(Catches::caught, 3);
  Catches::then = 0;
}

// ---- Nesting beside alternatives that may start with "(" -------------------------------------

constexpr std::size_t kLong = testing::deepNesting;
using testing::repeat;

// The constructor and record forms of a type run in the reading loop whatever else its choice
// holds: its `parens` tries the other alternatives after each "(" of a run, and the whole
// choice once, after the run.
void readsNestingsBesideOtherAlternatives(std::size_t n) {
  auto k = static_cast<Int>(n);
  String nested = repeat(n, U"S (") + U"L" + repeat(n, U")");
  EXPECT_EQ(readMaybe<Opaque>(nested), Opaque{k});
  EXPECT_EQ(readMaybe<Infix>(nested), (Infix{k, 0}));
  EXPECT_EQ(readMaybe<Infix>(repeat(n, U"S (") + U"3 :+ 4" + repeat(n, U")")), (Infix{k, 7}));
  EXPECT_EQ(readMaybe<Opaque>(nested + U")"), std::nullopt);
  EXPECT_EQ(readMaybe<Infix>(nested.substr(0, nested.size() - 1)), std::nullopt);
  // Each level in a run of parentheses long enough for the memo of `parens`, and records.
  std::size_t m = n / 10;
  auto j = static_cast<Int>(m);
  String runs = repeat(m, U"S (((((") + U"1 :+ 2" + repeat(m, U")))))");
  EXPECT_EQ(readMaybe<Infix>(runs), (Infix{j, 3}));
  EXPECT_EQ(readMaybe<Opaque>(repeat(m, U"R {next = (((((") + U"L" + repeat(m, U")))))}")),
            Opaque{j});
}

TEST(ReadStack, ConstructorsNestedAMillionDeepBesideABodyOrAnInfixForm) {
  testing::onSmallStack([] { readsNestingsBesideOtherAlternatives(kLong); });
  std::thread([] { readsNestingsBesideOtherAlternatives(kLong / 10); }).join();
}

TEST(ReadStack, OtherAlternativesStillReadInsideParentheses) {
  using X = Infix;
  EXPECT_EQ(read<X>(U"1 :+ 2"), (X{0, 3}));
  EXPECT_EQ(read<X>(U"((( (1 :+ 2) )))"), (X{0, 3}));
  EXPECT_EQ(read<X>(U"S (((((1 :+ (2))))))"), (X{1, 3}));
  EXPECT_EQ(readMaybe<X>(U"S 1 :+ 2"), std::nullopt);
  EXPECT_EQ(readsPrec<X>(7, U"1 :+ 2").size(), 0u);
  EXPECT_EQ(readsPrec<X>(7, U"(1 :+ 2)").size(), 1u);
}

// The split of a choice is made when it is first read: threads that read at once all read alike.
TEST(ReadStack, FirstUseOfAChoiceBesideOtherAlternativesFromSeveralThreads) {
  String text = repeat(1000, U"S (((((") + U"L" + repeat(1000, U")))))");
  std::vector<std::optional<Fresh>> got(8);
  std::vector<std::thread> threads;
  for (std::size_t i = 0; i < got.size(); ++i)
    threads.emplace_back([&text, &got, i] { got[i] = readMaybe<Fresh>(text); });
  for (std::thread& t : threads) t.join();
  for (const std::optional<Fresh>& f : got) EXPECT_EQ(f, Fresh{1000});
}

// The parses and their order are those of the general way: every depth of parentheses from
// the shallowest, each depth's in the order of the alternatives.
TEST(ReadStack, AChoiceBesideOtherAlternativesGivesTheGeneralParses) {
  auto marks = [](auto parses) {
    std::vector<std::pair<Int, String>> out;
    for (auto& [m, rest] : parses) out.emplace_back(m.v, rest);
    return out;
  };
  for (const char32_t* text :
       {U"L", U"(L)", U"((L))", U"((L)) x", U"(((((L)))))", U"((((((((L))))))))", U"S (L)",
        U"S ((L))", U"S (((((((L)))))))", U"(S (((((L))))))", U"S (S ((L)))", U"S ((((((S L))))))",
        U"((((((", U"(L", U"L)"}) {
    SCOPED_TRACE(utf8(text));
    for (int d : {0, 10, 11}) {
      SCOPED_TRACE(d);
      auto split = marks(readsPrec<Marked<true>>(d, text));
      EXPECT_EQ(split, marks(readsPrec<Marked<false>>(d, text)));
    }
  }
  using M = Marked<true>;
  std::vector<std::pair<M, String>> expected = {{M{-2}, U""}, {M{0}, U""}, {M{-1}, U""}};
  EXPECT_EQ(reads<M>(U"((L))"), expected);
}

}  // namespace read_stack_test
}  // namespace foundry
