#include <gtest/gtest.h>

#include <pthread.h>

#include <cstddef>
#include <iterator>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include <platform/core/read.hpp>
#include <platform/core/show.hpp>
#include <platform/system/mvar.hpp>
#include <platform/system/thread.hpp>

#include "stack_depth.hpp"

namespace foundry {
namespace read_stack_test {

using namespace platform;

// "Z", or "S" then another: a count read by readers that nest through the nodes of the header
// (`bind`, `fmap`, a body), whose graph the reading loop cannot see: each level takes the
// thread's stack, so a deep one has no parse where the stack would run out.
struct Count {
  Int n = 0;
  friend bool operator==(const Count&, const Count&) = default;
};

}  // namespace read_stack_test

// The successor through `bind`, whose function maps the type's own (deferred) reader.
template <>
struct platform::Read<read_stack_test::Count> {
  using C = read_stack_test::Count;
  static ReadPrec<C> readPrec() {
    auto succ = platform::bind(expectP(Lexeme::ident(U"S")), [](Unit) {
      return platform::fmap([](C c) { return C{c.n + 1}; }, platform::readPrec<C>());
    });
    return parens(choice(readConstructor<C>(U"Z", [] { return C{}; }), succ));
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
    if (detail::skipSpaces(rest).empty() && ++complete == 1) found = c.n;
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

// A few levels, and the texts that are far too deep for any stack here.
constexpr std::size_t kShallow = 3;
const std::size_t kTooDeep[] = {100000, 1000000};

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

std::vector<String> deepTexts() {
  std::vector<String> out;
  for (std::size_t n : kTooDeep) out.push_back(nested(n));
  return out;
}

// Every reader: a few levels read, and the deep texts have no parse, never a crash.
void expectStopsCleanly(const std::vector<Found>& found, bool shallowReads) {
  ASSERT_EQ(found.size(), std::size(kReaders));
  for (std::size_t i = 0; i < found.size(); ++i) {
    SCOPED_TRACE(kReaders[i].name);
    EXPECT_EQ(found[i].zero, Int{0});
    if (shallowReads) {
      EXPECT_EQ(found[i].shallow, static_cast<Int>(kShallow));
    }
    for (std::size_t j = 0; j < found[i].deep.size(); ++j) {
      SCOPED_TRACE(kTooDeep[j]);
      EXPECT_EQ(found[i].deep[j], std::nullopt);
    }
  }
}

TEST(ReadStack, NestingThroughTheHeadersNodesStopsOnAStackOfAnySize) {
  // Small stacks get a reserve in proportion: they stop sooner, and never overflow.
  std::vector<String> deep = deepTexts();
  for (std::size_t size : {std::size_t{PTHREAD_STACK_MIN}, std::size_t{64} << 10,
                           std::size_t{128} << 10, std::size_t{160} << 10,
                           testing::smallStack}) {
    SCOPED_TRACE(size);
    std::vector<Found> found;
    testing::onStackOf(size, [&] { found = readAll(deep); });
    expectStopsCleanly(found, size >= (std::size_t{64} << 10));
  }
}

TEST(ReadStack, NestingThroughTheHeadersNodesStopsOnStdAndTaskThreads) {
  std::vector<String> deep = deepTexts();
  std::vector<Found> found;
  std::thread([&] { found = readAll(deep); }).join();
  expectStopsCleanly(found, true);
  // A task thread, with the default stack and with the small one.
  for (std::size_t size : {std::size_t{0}, smallStackSize}) {
    SCOPED_TRACE(size);
    setForkStackSize(size);
    auto done = newEmptyMVar<std::vector<Found>>();
    forkIO([&deep, done] { putMVar(done, readAll(deep)); });
    setForkStackSize(0);
    expectStopsCleanly(takeMVar(done), true);
  }
}

}  // namespace read_stack_test
}  // namespace foundry
