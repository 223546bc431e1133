// platform/system/process.hpp
//
// The runtime's process facilities: forking the process with an action for the child, whose
// runtime is reset to the forking thread alone, and waiting for a child as an interruptible
// point.
//
//   namespace platform = foundry::platform;
//   pid_t child = platform::forkProcess([] { platform::threadDelay(1000); });   // the child's id
//   int status = 0;
//   platform::waitProcess(child, status, 0);   // child; WIFEXITED(status), WEXITSTATUS(status) 0
//
// The child of `forkProcess` has one thread, the one that forked. The runtime there is reset to
// match: every other thread's record ends (a `throwTo` to it returns at once, a blocking cell
// passes its waits by, the deadlock detector counts the child's thread alone); the runtime's
// locks, the transaction lock and the standard handles' locks are free; exceptions thrown to the
// forking thread and not yet raised are dropped; output that the parent's standard output handle
// and C streams held back is the parent's and is dropped; the signal table and dispositions are
// the parent's and the signal dispatcher starts anew. What another thread was in the middle of
// (a deferred value it was computing, a cell it was about to fill) stays as it was left.
//
// Thread-safety: both may be called from any thread.
#pragma once

#include <sys/types.h>

#include <memory>
#include <utility>

#include <platform/core/base.hpp>
#include <platform/system/thread.hpp>

namespace foundry::platform {

namespace detail::forking {
pid_t forkWith(async::Body body);
}

// Forks the process. In the child, body() runs on the reset runtime, in the caller's masking
// state; when it returns the child writes out its standard output handle and C streams and ends
// with status 0; an exception that leaves it is shown on standard error as "<program>:
// <display>" and ends the child with status 1. The child never returns from this call. In the
// parent, returns the child's id, or -1 with errno set when the system refuses the fork.
template <class F>
[[nodiscard]] pid_t forkProcess(F body) {
  return detail::forking::forkWith(std::make_unique<detail::async::BodyOf<F>>(std::move(body)));
}

// waitpid(pid, &status, options) as an interruptible point: a blocking wait for one child's end
// polls a pidfd of it with the thread's event descriptor; any other blocking wait (a group, any
// child, or stops too) is broken by the runtime's signal when an asynchronous exception comes.
// EINTR is retried. Returns waitpid's result: the child's id, 0 (WNOHANG and nothing to report),
// or -1 with errno set.
pid_t waitProcess(pid_t pid, int& status, int options);

}  // namespace foundry::platform
