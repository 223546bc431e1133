// The task handle (equality, order, hashing, mapping) and the two task exceptions (display,
// equality, travelling as asynchronous exceptions).
#include "Control/Concurrent/Async.hpp"

#include <platform/numeric/hashable.hpp>

#include <atomic>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "expect_throw.hpp"
#include "tasks.hpp"

namespace foundry::handle_test {

namespace {

using namespace tasks;

// Renders e at precedence d. showsPrec appends to a String, which is converted to UTF-8 so that
// tests can compare it with plain literals.
std::string shown(int d, const Exception& e) {
  String out;
  e.showsPrec(d, out);
  return utf8(out);
}

TEST(Async, EqualityOrderAndHashFollowTheThreadOnly) {
  auto a = ca::async([] { return 1; });
  auto b = ca::async([] { return 2; });
  // Neither mapping forks anything: both handles keep a's thread and differ from a only in value
  // type and result.
  auto mapped = platform::fmap([](int x) { return std::to_string(x); }, a);
  auto replaced = platform::replace(std::string("c"), a);
  ca::wait(a);
  ca::wait(b);

  EXPECT_TRUE(a == a);
  EXPECT_FALSE(a == b);
  EXPECT_TRUE(a != b);
  // compareAsyncs accepts handles of different value types, here int and string; the operators and
  // compare below are used on two handles of one type.
  EXPECT_EQ(ca::compareAsyncs(a, mapped), Ordering::EQ);
  EXPECT_EQ(ca::compareAsyncs(a, replaced), Ordering::EQ);
  // Forked later: a larger thread number.
  EXPECT_EQ(ca::compare(a, b), Ordering::LT);
  EXPECT_EQ(ca::compare(b, a), Ordering::GT);
  EXPECT_TRUE(a < b && a <= b && b > a && b >= a && a <= a && a >= a && !(a < a));

  // The same task: mapping changes neither its hash nor its identity.
  EXPECT_EQ(platform::hash(a), platform::hash(mapped));
  EXPECT_EQ(platform::hash(a), platform::hash(replaced));
  EXPECT_EQ(platform::hash(a), platform::hashWithSalt(defaultSalt, a));
  EXPECT_EQ(platform::hashWithSalt(5, a), platform::hashWithSalt(5, mapped));
  // hashWithSalt(s, a) mixes the hash of the thread's number into s.
  auto n = static_cast<Int>(a.asyncThreadId().number());
  // Example: for thread number 42, hashWithSalt(7, a) equals hashWithSalt(7, hash(42)), so the
  // number is hashed once before it is mixed in.
  EXPECT_EQ(platform::hashWithSalt(7, a), platform::hashWithSalt(7, platform::hash(n)));
  EXPECT_NE(platform::hash(a), platform::hash(b));
  expectNoThreadLeft();
}

TEST(Async, MaxGivesTheSecondAndMinTheFirstOfOneTask) {
  auto a = ca::async([] { return 1; });
  auto b = ca::async([] { return 2; });
  // Built by hand from a's thread and an outcome of its own, 9. It equals a but is another object,
  // so the addresses below show which argument was returned.
  ca::Async<int> twin(a.asyncThreadId(), platform::pure<STMK>(ca::Outcome<int>(Right(9))));
  ca::wait(a);
  ca::wait(b);
  // On a tie max gives its second argument and min its first, so together they return both handles
  // and lose neither.
  EXPECT_EQ(&ca::max(a, twin), &twin);
  EXPECT_EQ(&ca::min(a, twin), &a);
  EXPECT_EQ(&ca::max(a, b), &b);
  // With different threads the argument order no longer matters: b was forked later and is the
  // larger.
  EXPECT_EQ(&ca::max(b, a), &b);
  EXPECT_EQ(&ca::min(b, a), &a);
  EXPECT_EQ(&ca::min(a, b), &a);
  expectNoThreadLeft();
}

TEST(Async, MappingAppliesToValuesOnlyAndInTheWaiter) {
  std::atomic<int> calls{0};
  ThreadId waiter = myThreadId();
  auto ok = ca::async([] { return 20; });
  auto failed = ca::async([]() -> int { throw Boom(3); });
  // Runs in the thread that waits, not in the task, which the thread check confirms.
  auto inWaiter = [&](int x) {
    ++calls;
    EXPECT_EQ(myThreadId(), waiter);
    return x + 1;
  };
  EXPECT_EQ(ca::wait(platform::fmap(inWaiter, ok)), 21);
  // A failure passes through the mapping untouched, so inWaiter is not called for it.
  ca::Outcome<int> o = ca::waitCatch(platform::fmap(inWaiter, failed));
  ASSERT_NE(failureOf<Boom>(o), nullptr);
  EXPECT_EQ(failureOf<Boom>(o)->n, 3);
  // The same root value as the task recorded.
  EXPECT_EQ(o.fromLeft().pointer(), ca::waitCatch(failed).fromLeft().pointer());
  EXPECT_EQ(ca::waitCatch(platform::replace(std::string("x"), failed)).fromLeft().pointer(),
            o.fromLeft().pointer());
  EXPECT_EQ(ca::wait(platform::replace(std::string("x"), ok)), "x");
  // Only the first wait on ok counts: the failed task has no value to map, and replace supplies
  // its own value without calling inWaiter.
  EXPECT_EQ(calls.load(), 1);
  expectNoThreadLeft();
}

TEST(AsyncCancelled, ShowsTheSameAtEveryPrecedenceAndAllAreEqual) {
  const ca::AsyncCancelled c;
  EXPECT_EQ(shown(0, c), "AsyncCancelled");
  // Precedence 11 is that of a constructor's argument. A single word needs no parentheses even
  // there.
  EXPECT_EQ(shown(11, c), "AsyncCancelled");
  EXPECT_EQ(utf8(show(c)), "AsyncCancelled");
  EXPECT_EQ(utf8(c.displayException()), "AsyncCancelled");
  EXPECT_EQ(utf8(show(std::vector<ca::AsyncCancelled>{c, c})), "[AsyncCancelled,AsyncCancelled]");
  EXPECT_TRUE(c == ca::AsyncCancelled());
  EXPECT_FALSE(c != ca::AsyncCancelled());
}

TEST(ExceptionInLinkedThread, ShowsTheThreadAndTheFailureInParenthesesFromPrecedence11) {
  auto a = ca::async([] { return 1; });
  ca::wait(a);
  // Thread numbers are known only at run time, so the expected texts are put together from this
  // one.
  const std::string id = std::to_string(a.asyncThreadId().number());
  struct Row {
    SomeException failure;
    std::string inner;
  };
  const Row rows[] = {
      {SomeException::of(Boom(4)), "boom 4"},
      {SomeException::of(ca::AsyncCancelled()), "AsyncCancelled"},
      {SomeException::of(ErrorCall(U"bad")), "bad"},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(r.inner);
    ca::ExceptionInLinkedThread e(a, r.failure);
    const std::string body = "ExceptionInLinkedThread (ThreadId " + id + ") " + r.inner;
    EXPECT_EQ(shown(0, e), body);
    EXPECT_EQ(shown(10, e), body);
    // Parentheses start at 11, not at 10. For thread 42 and Boom(4) the text is
    // (ExceptionInLinkedThread (ThreadId 42) boom 4); the inner failure gets none of its own.
    EXPECT_EQ(shown(11, e), "(" + body + ")");
    EXPECT_EQ(utf8(e.displayException()), body);
    // The exception keeps the task with its value type erased to Unit, so a is converted the same
    // way before comparing; equality then rests on the thread.
    EXPECT_EQ(e.task(), platform::replace(unit, a));
    EXPECT_EQ(e.failure().pointer(), r.failure.pointer());
  }
  EXPECT_EQ(utf8(show(std::vector<ca::ExceptionInLinkedThread>{
                ca::ExceptionInLinkedThread(a, SomeException::of(Boom(1)))})),
            "[ExceptionInLinkedThread (ThreadId " + id + ") boom 1]");
  expectNoThreadLeft();
}

TEST(TaskExceptions, TravelAsAsynchronousExceptionsAndAreToldApart) {
  auto a = ca::async([] { return 1; });
  ca::wait(a);
  const SomeException cancelled = SomeException::of(ca::AsyncCancelled());
  // A linked failure that itself carries a cancellation: the hardest case to tell apart from a
  // cancellation proper.
  const SomeException linked = SomeException::of(ca::ExceptionInLinkedThread(a, cancelled));
  const SomeException killed = SomeException::of(threadKilled());
  EXPECT_NE(cancelled.fromException<ca::AsyncCancelled>(), nullptr);
  // Both task exceptions are also found as SomeAsyncException, so a handler for that general type
  // catches either.
  EXPECT_NE(cancelled.fromException<SomeAsyncException>(), nullptr);
  EXPECT_NE(linked.fromException<SomeAsyncException>(), nullptr);
  // The lookup does not reach into the carried failure, which is why isCancel below is false for
  // linked.
  EXPECT_EQ(linked.fromException<ca::AsyncCancelled>(), nullptr);
  EXPECT_EQ(killed.fromException<ca::AsyncCancelled>(), nullptr);
  EXPECT_EQ(cancelled.fromException<ca::ExceptionInLinkedThread>(), nullptr);
  EXPECT_TRUE(ca::isCancel(cancelled));
  EXPECT_FALSE(ca::isCancel(linked));
  // Being killed also ends a thread asynchronously, yet it does not count as a cancellation.
  EXPECT_FALSE(ca::isCancel(killed));
  EXPECT_FALSE(ca::isCancel(SomeException::of(Boom())));
  expectNoThreadLeft();
}

}  // namespace

}  // namespace foundry::handle_test
