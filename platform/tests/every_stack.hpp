// Runs a test body on every kind of stack a recursion on the growing stack must hold on: the
// calling thread's (a test's main thread: 8 MiB), threads of 256 and 64 KiB, and a task of the
// runtime (`forkIO`). A failure of the body (an exception) comes back to the caller with the
// stack's name; the body's own checks say which stack they ran on through the trace.
//
//   platform::testing::onEveryStack([] { EXPECT_EQ(deep(1'000'000), 1'000'000); });
#pragma once

#include <gtest/gtest.h>

#include <exception>
#include <functional>

#include <platform/system/mvar.hpp>
#include <platform/system/thread.hpp>

#include "stack_depth.hpp"

namespace foundry::platform::testing {

inline void onEveryStack(const std::function<void()>& body) {
  struct Stack {
    const char* name;
    std::function<void()> run;
  };
  const Stack stacks[] = {
      {"the calling thread", [&] { body(); }},
      {"a 256 KiB thread", [&] { onStackOf(256 * 1024, body); }},
      {"a 64 KiB thread", [&] { onStackOf(64 * 1024, body); }},
      {"a task",
       [&] {
         auto done = newEmptyMVar<std::exception_ptr>();
         static_cast<void>(forkIO([&] {
           std::exception_ptr failure;
           try {
             body();
           } catch (...) {
             failure = std::current_exception();
           }
           putMVar(done, failure);
         }));
         if (std::exception_ptr e = takeMVar(done)) std::rethrow_exception(e);
       }},
  };
  for (const Stack& s : stacks) {
    SCOPED_TRACE(s.name);
    s.run();
  }
}

}  // namespace foundry::platform::testing
