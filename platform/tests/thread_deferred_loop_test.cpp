// A deferred value read by the thread that is computing it (a value that needs itself) fails at
// once with a failure of its own, which the value keeps; a read by any other thread waits for the
// value as ever. Each case runs in a forked child that an alarm ends, so that a read that waits
// for itself fails the test instead of hanging it.
#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <functional>
#include <memory>
#include <string>
#include <thread>
#include <typeinfo>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include <platform/bytes/bytestring.hpp>
#include <platform/core/detail/deferred_wait.hpp>
#include <platform/core/exception.hpp>
#include <platform/core/lazy.hpp>
#include <platform/core/slot.hpp>
#include <platform/core/show.hpp>
#include <platform/data/vector.hpp>
#include <platform/system/mvar.hpp>
#include <platform/system/process.hpp>
#include <platform/system/thread.hpp>
#include <platform/text/lazytext.hpp>

#include "thread_runner.hpp"

namespace foundry::thread_deferred_loop_test {

using platform::ByteString;
using platform::Int;
using platform::Lazy;
using platform::LazyByteString;
using platform::LazyText;
using platform::Vector;

// What a read gave: its value, the text of an ErrorCall (exactly that type), or neither.
std::string outcome(const std::function<Int()>& read) {
  try {
    return std::to_string(read());
  } catch (const platform::ErrorCall& e) {
    if (typeid(e) != typeid(platform::ErrorCall)) return "an exception derived from ErrorCall";
    return "ErrorCall: " + platform::utf8(e.show());
  } catch (...) {
    return "another exception";
  }
}

// Each body run in a forked child, all at once; what each wrote, or how it ended otherwise (an
// alarm ends a child after a few seconds: a read that waits for itself).
std::vector<std::string> inChildren(const std::vector<std::function<std::string()>>& bodies) {
  struct Child {
    pid_t pid;
    int fd;
  };
  std::vector<Child> children;
  for (const auto& body : bodies) {
    int fds[2];
    EXPECT_EQ(::pipe2(fds, O_CLOEXEC), 0);
    pid_t pid = platform::forkProcess([body, w = fds[1]] {
      ::alarm(5);
      std::string text = body();
      for (std::size_t at = 0; at < text.size();) {
        ssize_t n = ::write(w, text.data() + at, text.size() - at);
        if (n <= 0) ::_exit(3);
        at += static_cast<std::size_t>(n);
      }
    });
    ::close(fds[1]);
    EXPECT_GT(pid, 0);
    children.push_back({pid, fds[0]});
  }
  std::vector<std::string> out;
  for (const Child& c : children) {
    std::string text;
    char buf[512];
    for (ssize_t n; (n = ::read(c.fd, buf, sizeof buf)) > 0;) text.append(buf, static_cast<std::size_t>(n));
    ::close(c.fd);
    int status = 0;
    EXPECT_EQ(platform::waitProcess(c.pid, status, 0), c.pid);
    if (WIFSIGNALED(status))
      text = "ended by signal " + std::to_string(WTERMSIG(status)) + (WTERMSIG(status) == SIGALRM ? " (hung)" : "");
    else if (!WIFEXITED(status) || WEXITSTATUS(status) != 0)
      text = "exited with " + std::to_string(WEXITSTATUS(status));
    out.push_back(std::move(text));
  }
  return out;
}

// The threads a read runs on (thread_runner.hpp).
using platform::testing::name;
using platform::testing::On;
using platform::testing::Runner;

std::string onThread(On on, const std::function<Int()>& read) {
  std::string out;
  Runner r(on, [&] { out = outcome(read); });
  r.join();
  return out;
}

// A value that needs itself, and a read of it. `make` builds the value (the reads of the
// computation reach it through the pointers it captures) and gives the read.
struct Loop {
  const char* what;
  std::function<std::function<Int()>()> make;
  std::string failure;  // the failure every read gets
};

const std::string kLazy = "ErrorCall: Lazy: a value depends on itself";
const std::string kVector = "ErrorCall: Vector: an element depends on itself";
const std::string kChunk = "ErrorCall: LazyByteString: a chunk depends on itself";

const std::vector<Loop>& loops() {
  static const std::vector<Loop> table = {
      {"a Lazy forcing itself",
       [] {
         auto x = std::make_shared<Lazy<Int>>(Lazy<Int>::ready(0));
         *x = Lazy<Int>([p = x.get()] { return p->force() + 1; });
         return std::function<Int()>([x] { return x->force(); });
       },
       kLazy},
      {"two Lazy values forcing each other",
       [] {
         auto a = std::make_shared<Lazy<Int>>(Lazy<Int>::ready(0));
         auto b = std::make_shared<Lazy<Int>>(Lazy<Int>::ready(0));
         *a = Lazy<Int>([p = b.get()] { return p->force() + 1; });
         *b = Lazy<Int>([p = a.get()] { return p->force() + 1; });
         return std::function<Int()>([a, b] { return a->force() + b->force(); });
       },
       kLazy},
      {"a deferred slot needing itself",
       [] {
         auto s = std::make_shared<platform::Slot<Int>>(0);
         *s = platform::Slot<Int>::defer([p = s.get()] { return p->get() * 2; });
         return std::function<Int()>([s] { return s->get(); });
       },
       kLazy},
      {"a generated vector element needing itself",
       [] {
         auto h = std::make_shared<Vector<Int>>();
         *h = Vector<Int>::generate(3, [p = h.get()](Int i) { return i == 1 ? (*p)[1] + 1 : i; });
         return std::function<Int()>([h] { return (*h)[1]; });
       },
       kVector},
      {"generated vector elements needing each other",
       [] {
         auto h = std::make_shared<Vector<Int>>();
         *h = Vector<Int>::generate(2, [p = h.get()](Int i) { return (*p)[1 - i] + 1; });
         return std::function<Int()>([h] { return (*h)[0] + (*h)[1]; });
       },
       kVector},
      {"a generated vector element needing itself through a Lazy",
       [] {
         auto h = std::make_shared<Vector<Int>>();
         *h = Vector<Int>::generate(1, [p = h.get()](Int) { return p->lazyAt(0).force() + 1; });
         return std::function<Int()>([h] { return (*h)[0]; });
       },
       kVector},
      {"a mutable vector's deferred element needing itself",
       [] {
         auto m = std::make_shared<platform::IOVector<Int>>(platform::IOVector<Int>::unsafeNew(1));
         m->writeLazy(0, Lazy<Int>([p = m.get()] { return p->read(0) + 1; }));
         return std::function<Int()>([m] { return m->read(0); });
       },
       kLazy},
      {"a lazy byte string whose chunk needs itself",
       [] {
         auto s = std::make_shared<LazyByteString>();
         *s = LazyByteString::deferred([p = s.get()] { return LazyByteString::fromStrict(p->toStrict()); });
         return std::function<Int()>([s] { return s->length(); });
       },
       kChunk},
      {"a lazy text whose chunk needs itself",
       [] {
         auto t = std::make_shared<LazyText>();
         *t = LazyText::deferred([p = t.get()] { return LazyText::fromStrict(p->toStrict()); });
         return std::function<Int()>([t] { return static_cast<Int>(t->unpack().size()); });
       },
       kChunk},
  };
  return table;
}

// Reading a value from its own computation fails at once with the value's own failure, on a task
// and on a std::thread; the value keeps the failure, so a later read, there or on another thread,
// gets it again.
TEST(DeferredLoop, AValueThatNeedsItselfFailsAtOnceAndKeepsTheFailure) {
  std::vector<std::function<std::string()>> bodies;
  std::vector<std::string> expected;
  for (On on : {On::StdThread, On::Task})
    for (const Loop& loop : loops()) {
      bodies.emplace_back([&loop, on] {
        std::function<Int()> read = loop.make();
        std::string first = onThread(on, read);
        std::string again = onThread(on, read);
        return first + " | " + again + " | " + outcome(read);
      });
      expected.push_back(std::string(loop.what) + " on a " + name(on) + ": " + loop.failure + " | " +
                         loop.failure + " | " + loop.failure);
    }
  std::vector<std::string> got = inChildren(bodies);
  std::size_t k = 0;
  for (On on : {On::StdThread, On::Task})
    for (const Loop& loop : loops()) {
      EXPECT_EQ(std::string(loop.what) + " on a " + name(on) + ": " + got[k], expected[k]);
      ++k;
    }
}

// Only the element that needs itself fails: the others of its vector are computed as ever.
TEST(DeferredLoop, TheOtherElementsOfTheVectorAreComputed) {
  std::vector<std::string> got = inChildren({[] {
    auto h = std::make_shared<Vector<Int>>();
    *h = Vector<Int>::generate(3, [p = h.get()](Int i) { return i == 1 ? (*p)[1] + 1 : i * 10; });
    return outcome([h] { return (*h)[0]; }) + " " + outcome([h] { return (*h)[1]; }) + " " +
           outcome([h] { return (*h)[2]; });
  }});
  EXPECT_EQ(got[0], "0 " + kVector + " 20");
}

// A value that a computation catching the failure of its own read still gives is kept as the
// value: the failure is the inner read's, not the value's.
TEST(DeferredLoop, AComputationMayCatchTheFailureOfItsOwnRead) {
  std::vector<std::string> got = inChildren({[] {
    auto x = std::make_shared<Lazy<Int>>(Lazy<Int>::ready(0));
    *x = Lazy<Int>([p = x.get()] {
      try {
        return p->force();
      } catch (const platform::ErrorCall&) {
        return Int{7};
      }
    });
    return outcome([x] { return x->force(); }) + " " + outcome([x] { return x->force(); });
  }});
  EXPECT_EQ(got[0], "7 7");
}

// A deferred value and how it is read: `make(compute)` builds a value whose computation is
// compute(), and gives its read.
struct Cell {
  const char* what;
  std::function<std::function<Int()>(std::function<Int()>)> make;
  bool countsWaiters;  // whether a waiting reader counts itself in the waiters' count
};

const std::vector<Cell>& cells() {
  static const std::vector<Cell> table = {
      {"Lazy",
       [](std::function<Int()> compute) {
         Lazy<Int> x(std::move(compute));
         return std::function<Int()>([x] { return x.force(); });
       },
       true},
      {"generated vector element",
       [](std::function<Int()> compute) {
         auto v = Vector<Int>::generate(2, [compute](Int i) { return i == 1 ? compute() : 0; });
         return std::function<Int()>([v] { return v[1]; });
       },
       true},
      {"lazy byte string",
       [](std::function<Int()> compute) {
         auto s = LazyByteString::deferred([compute] {
           return LazyByteString::fromStrict(ByteString::fromString(std::string(static_cast<std::size_t>(compute()), 'x')));
         });
         return std::function<Int()>([s] { return s.length(); });
       },
       true},
  };
  return table;
}

void waitFor(const std::atomic<bool>& flag) {
  while (!flag.load()) std::this_thread::yield();
}

// A thread reading a value that another thread is computing waits and gets the value, whichever
// kinds of thread the two are: the computation holds on until the reader is waiting.
TEST(DeferredLoop, AnotherThreadsReadWaitsForTheValue) {
  std::vector<std::function<std::string()>> bodies;
  std::vector<std::string> labels;
  for (const Cell& cell : cells())
    for (On computer : {On::StdThread, On::Task})
      for (On reader : {On::StdThread, On::Task}) {
        labels.push_back(std::string(cell.what) + ", computed on a " + name(computer) + ", read on a " + name(reader));
        bodies.emplace_back([&cell, computer, reader] {
          std::atomic<bool> claimed{false}, reading{false};
          std::atomic<int> runs{0};
          int before = platform::detail::deferredWaiters.load();
          std::function<Int()> read = cell.make([&] {
            ++runs;
            claimed = true;
            waitFor(reading);
            if (cell.countsWaiters) {
              while (platform::detail::deferredWaiters.load() == before) std::this_thread::yield();
            } else {
              std::this_thread::sleep_for(std::chrono::milliseconds(50));
            }
            return Int{42};
          });
          std::string computed, read2;
          Runner c(computer, [&] { computed = outcome(read); });
          waitFor(claimed);
          Runner r(reader, [&] {
            reading = true;
            read2 = outcome(read);
          });
          r.join();
          c.join();
          return computed + " " + read2 + " runs " + std::to_string(runs.load());
        });
      }
  std::vector<std::string> got = inChildren(bodies);
  for (std::size_t k = 0; k < got.size(); ++k) EXPECT_EQ(labels[k] + ": " + got[k], labels[k] + ": 42 42 runs 1");
}

}  // namespace foundry::thread_deferred_loop_test
