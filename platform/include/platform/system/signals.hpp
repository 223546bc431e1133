// platform/system/signals.hpp
//
// The runtime's signal handling: one table of handlers indexed by signal number, one install
// call that sets a signal's disposition, and a dispatcher that runs the handler of each caught
// delivery on a new lightweight thread of its own. No user code runs in the signal context: the
// runtime's C handler only writes the delivery's `siginfo_t` to a pipe, which the dispatcher
// thread reads.
//
//   #include <platform/system/mvar.hpp>
//   namespace platform = foundry::platform;
//   auto seen = platform::newEmptyMVar<int>();
//   platform::swapSignalHandler(SIGUSR1, std::make_shared<platform::SignalHandlerEntry>(
//       platform::SignalHandlerEntry{[seen](const platform::SignalDelivery& d) {
//         platform::putMVar(seen, d.signo());
//       }, {}}));
//   platform::installSignal(SIGUSR1, platform::signalHandle, nullptr);   // previous: -1 (default)
//   ::raise(SIGUSR1);
//   platform::takeMVar(seen);                         // 10, put there by the handler's thread
//
// A caught signal whose table entry is empty when the dispatcher reads it runs nothing. The
// kernel merges deliveries of a standard signal that is already pending, and the pipe holds
// about 8000 deliveries: a storm of signals runs a handler at least once and never more often
// than the signal was delivered. While the table holds an entry, the dispatcher counts as a
// thread that can wake others, so a thread blocked on a cell that only a handler fills is not
// taken for deadlocked.
//
// In a child made by `forkProcess` (system/process.hpp) the table and the dispositions are the
// parent's, and the dispatcher starts anew.
//
// Thread-safety: every operation may be called from any thread; the table entry and the
// disposition of a signal are set by two calls, which callers changing one signal from several
// threads serialise.
#pragma once

#include <signal.h>

#include <any>
#include <atomic>
#include <cstring>
#include <functional>
#include <memory>

#include <platform/core/base.hpp>

namespace foundry::platform {

// The `siginfo_t` of one delivery, as the C library lays it out (128 bytes).
struct SignalDelivery {
  alignas(8) unsigned char info[128];
  // si_signo, the first field.
  [[nodiscard]] int signo() const noexcept {
    int s;
    std::memcpy(&s, info, sizeof s);
    return s;
  }
};

// An entry of the table: what runs for each delivery, on a thread of its own (an exception that
// leaves it ends that thread as any forked thread's does), and the value the entry was installed
// as, which the installer reads back to tell what the entry is.
struct SignalHandlerEntry {
  std::function<void(const SignalDelivery&)> run;
  std::any installed;
};
using SignalHandlerRef = std::shared_ptr<const SignalHandlerEntry>;

// Sets the table entry of sig (null: none) and returns the previous one, in one step. A number
// outside 1..64 has no entry: nothing is set and null is returned.
SignalHandlerRef swapSignalHandler(int sig, SignalHandlerRef entry);

// The disposition codes of `installSignal`.
inline constexpr int signalDefault = -1;     // the signal's default action
inline constexpr int signalIgnore = -2;      // ignored
inline constexpr int signalError = -3;       // the result of a failed install
inline constexpr int signalHandle = -4;      // caught on every delivery, through the table
inline constexpr int signalHandleOnce = -5;  // caught once, then the default action again

// Sets sig's disposition to code, with mask (a sigset_t, or null for none) blocked while the
// runtime's C handler runs; returns the previous code: default, ignore, handle-once for a handler
// that resets itself, handle for any other handler (this runtime's or not). A catching code makes
// the dispatcher run first. A SIGCHLD caught while `nocldstop()` is not 0 is not raised by
// children that stop. Failure: `signalError` with errno set, as the C library refuses the signal
// (EINVAL for SIGKILL, SIGSTOP or a number out of range), and EINVAL for `runtimeSignal()` or an
// unknown code.
int installSignal(int sig, int code, const sigset_t* mask);

// The signal the runtime keeps for itself (it breaks interruptible calls): SIGURG.
[[nodiscard]] int runtimeSignal() noexcept;

// The word that decides whether a child that stops raises SIGCHLD: 0 yes, 1 no (consulted when a
// handler for SIGCHLD is installed). Read and written without a lock.
[[nodiscard]] std::atomic<Word64>& nocldstop() noexcept;

}  // namespace foundry::platform
