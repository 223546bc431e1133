// The interfaces with real threads: asynchronous exceptions reaching release and catch-alls.
#include "Control/Monad/Catch.hpp"

#include <platform/system/mvar.hpp>
#include <platform/system/thread.hpp>

#include <string>

#include <gtest/gtest.h>

namespace foundry::threads_test {

namespace {

namespace c = control_monad_catch;
using namespace platform;
using c::ExitCase;

const CallSiteStack cs;

TEST(IORows, InterruptedUseRunsReleaseWithThatException) {
  auto released = newEmptyMVar<std::string>();
  auto started = newEmptyMVar<Unit>();
  ThreadId t = forkIO([released, started] {
    auto m = c::generalBracket(
        cs, pure<IOK>(0),
        [released](int, const ExitCase<Unit>& ec) {
          return io([released, ec] { putMVar(released, utf8(show(ec))); });
        },
        [started](int) {
          return io([started] {
            putMVar(started, unit);
            threadDelay(60'000'000);
          });
        });
    try {
      m();
    } catch (const AsyncException&) {
    }
  });
  takeMVar(started);
  killThread(t);
  EXPECT_EQ(takeMVar(released), "ExitCaseException thread killed");
}

// Kept quirk: catchAll (and catches) take asynchronous exceptions too, such as a request to
// stop the thread; nothing here tells them apart.
TEST(CatchAll, TakesAsynchronousExceptions) {
  auto out = newEmptyMVar<std::string>();
  auto started = newEmptyMVar<Unit>();
  ThreadId t = forkIO([out, started] {
    auto m = c::catchAll(cs, io([started] {
                           putMVar(started, unit);
                           threadDelay(60'000'000);
                           return std::string("slept");
                         }),
                         [](const SomeException& e) { return pure<IOK>(utf8(e.show())); });
    putMVar(out, m());
  });
  takeMVar(started);
  killThread(t);
  EXPECT_EQ(takeMVar(out), "thread killed");
}

}  // namespace

}  // namespace foundry::threads_test
