// System.Posix.Signals
//
// POSIX signals: their numbers under short and long names, immutable sets of them in the C
// library's `sigset_t` form, the calling thread's signal mask and pending signals; handlers,
// installed through the runtime's signal table and run on lightweight threads of their own;
// sending signals, waiting for one, the alarm clock and the stopped-child flag.
//
//   namespace sg = foundry::system_posix_signals;
//   sg::SignalSet s = sg::addSignal(sg::sigUSR1, sg::emptySignalSet());
//   sg::inSignalSet(sg::sigUSR1, s);                  // true
//   sg::inSignalSet(sg::sigUSR1, sg::emptySignalSet());   // false: sets are never changed
//   sg::Handler old = sg::installHandler(sg::sigUSR1, sg::Catch{[] { /* its own thread */ }});
//   sg::raiseSignal(sg::sigUSR1);                     // the action runs soon after
//   sg::installHandler(sg::sigUSR1, old);             // Default again
//
// The numbers are those of Linux x86-64. A failed C call raises the errno record with the
// operation's name as location and no file name (an invalid number: EINVAL); nothing is retried.
//
// Thread-safety: a `SignalSet` is immutable and may be shared between threads; the mask
// operations act on the signal mask of the operating-system thread that calls them. A handler
// runs concurrently with the rest of the program, each delivery on a new thread. Installing
// sets the table entry and the disposition in two steps: threads changing one signal's handler
// at once serialise themselves.
#pragma once

#include <signal.h>

#include <functional>
#include <optional>
#include <utility>
#include <variant>

#include <platform/core/base.hpp>
#include <platform/core/posix_types.hpp>
#include <platform/memory/counted.hpp>

#include "System/Posix/Process/Internals.hpp"

namespace foundry::system_posix_signals {

// A signal number (a C int).
using Signal = int;

// ---- Signal numbers ----------------------------------------------------------------------------

// No signal: sent, it only checks that the target exists and may be signalled.
inline constexpr Signal nullSignal = 0;
inline constexpr Signal sigHUP = 1, lostConnection = 1;
inline constexpr Signal sigINT = 2, keyboardSignal = 2;
inline constexpr Signal sigQUIT = 3, keyboardTermination = 3;
inline constexpr Signal sigILL = 4, illegalInstruction = 4;
inline constexpr Signal sigTRAP = 5, breakpointTrap = 5;
inline constexpr Signal sigABRT = 6, internalAbort = 6;
inline constexpr Signal sigBUS = 7, busError = 7;
inline constexpr Signal sigFPE = 8, floatingPointException = 8;
inline constexpr Signal sigKILL = 9, killProcess = 9;
inline constexpr Signal sigUSR1 = 10, userDefinedSignal1 = 10;
inline constexpr Signal sigSEGV = 11, segmentationViolation = 11;
inline constexpr Signal sigUSR2 = 12, userDefinedSignal2 = 12;
inline constexpr Signal sigPIPE = 13, openEndedPipe = 13;
inline constexpr Signal sigALRM = 14, realTimeAlarm = 14;
inline constexpr Signal sigTERM = 15, softwareTermination = 15;
inline constexpr Signal sigCHLD = 17, processStatusChanged = 17;
inline constexpr Signal sigCONT = 18, continueProcess = 18;
inline constexpr Signal sigSTOP = 19, softwareStop = 19;
inline constexpr Signal sigTSTP = 20, keyboardStop = 20;
inline constexpr Signal sigTTIN = 21, backgroundRead = 21;
inline constexpr Signal sigTTOU = 22, backgroundWrite = 22;
inline constexpr Signal sigURG = 23, urgentDataAvailable = 23;
inline constexpr Signal sigXCPU = 24, cpuTimeLimitExceeded = 24;
inline constexpr Signal sigXFSZ = 25, fileSizeLimitExceeded = 25;
inline constexpr Signal sigVTALRM = 26, virtualTimerExpired = 26;
inline constexpr Signal sigPROF = 27, profilingTimerExpired = 27;
inline constexpr Signal sigPOLL = 29, pollableEvent = 29;
inline constexpr Signal sigSYS = 31, badSystemCall = 31;

// ---- Signal sets -------------------------------------------------------------------------------

namespace detail {
struct SigSetNode : platform::Counted {
  sigset_t set;  // written once, by the operation that makes the node
};
}  // namespace detail

// An immutable set of signals: a shared reference to one read-only `sigset_t` block. No
// equality, order or display; ask for members with `inSignalSet`.
class SignalSet {
 public:
  // The C library's form, valid while this value (or a copy) lives.
  [[nodiscard]] const sigset_t* get() const noexcept { return &node_->set; }

 private:
  explicit SignalSet(platform::Ref<detail::SigSetNode> n) noexcept : node_(std::move(n)) {}
  friend struct SignalSetAccess;
  platform::Ref<detail::SigSetNode> node_;
};

// The set of no signal and of every signal, made once (sigemptyset, sigfillset). Failure:
// "emptySignalSet", "fullSignalSet".
[[nodiscard]] const SignalSet& emptySignalSet();
[[nodiscard]] const SignalSet& fullSignalSet();
// A new set: the given one with the signal added (removed). Failure: "addSignal", "deleteSignal"
// (EINVAL for a number the C library rejects: 0, negative, above 64).
[[nodiscard]] SignalSet addSignal(Signal sig, const SignalSet& set);
[[nodiscard]] SignalSet deleteSignal(Signal sig, const SignalSet& set);
// Whether the signal is in the set (sigismember). Failure: "inSignalSet".
[[nodiscard]] bool inSignalSet(Signal sig, const SignalSet& set);
// The signals the runtime keeps for itself: its one signal, SIGURG, which breaks interruptible
// calls (platform/system/signals.hpp). Made once.
[[nodiscard]] const SignalSet& reservedSignals();

// ---- The signal mask ---------------------------------------------------------------------------

// The calling thread's mask (sigprocmask). Failure: "getSignalMask".
[[nodiscard]] SignalSet getSignalMask();
// Sets the calling thread's mask to the set. Failure: "setSignalMask".
void setSignalMask(const SignalSet& set);
// Adds the set to (removes it from) the calling thread's mask. Failure: "blockSignals",
// "unblockSignals".
void blockSignals(const SignalSet& set);
void unblockSignals(const SignalSet& set);
// The signals pending for the calling thread or the process (sigpending). Failure:
// "getPendingSignals".
[[nodiscard]] SignalSet getPendingSignals();

// ---- Handlers ----------------------------------------------------------------------------------

// What a delivery of SIGCHLD tells: the child, its real user, and how it ended or stopped.
struct SigChldInfo {
  platform::ProcessID siginfoPid;
  platform::UserID siginfoUid;
  system_posix_process_internals::ProcessStatus siginfoStatus;
};
// Nothing more (every signal but SIGCHLD).
struct NoSignalSpecificInfo {};
class SignalSpecificInfo : public std::variant<NoSignalSpecificInfo, SigChldInfo> {
 public:
  using std::variant<NoSignalSpecificInfo, SigChldInfo>::variant;
};
// The fields of `SigChldInfo`. Failure: for `NoSignalSpecificInfo`, the record-selector error
// naming the field ("No match in record selector siginfoPid").
[[nodiscard]] platform::ProcessID siginfoPid(const SignalSpecificInfo& i);
[[nodiscard]] platform::UserID siginfoUid(const SignalSpecificInfo& i);
[[nodiscard]] const system_posix_process_internals::ProcessStatus& siginfoStatus(
    const SignalSpecificInfo& i);

// The information of one delivery.
struct SignalInfo {
  Signal siginfoSignal;
  platform::Int32 siginfoError;  // si_errno
  SignalSpecificInfo siginfoSpecific;
};

// The dispositions: the signal's default action, ignoring it, or running an action (each
// delivery, or the first only, after which the default action is back), with the delivery's
// information or without.
struct Default {};
struct Ignore {};
struct Catch {
  std::function<void()> action;
};
struct CatchOnce {
  std::function<void()> action;
};
struct CatchInfo {
  std::function<void(const SignalInfo&)> action;
};
struct CatchInfoOnce {
  std::function<void(const SignalInfo&)> action;
};
class Handler : public std::variant<Default, Ignore, Catch, CatchOnce, CatchInfo, CatchInfoOnce> {
 public:
  using std::variant<Default, Ignore, Catch, CatchOnce, CatchInfo, CatchInfoOnce>::variant;
};

// Installs the handler for the signal through the runtime's table and returns the one in force
// before: `Default` or `Ignore` for those dispositions, the `Handler` value that was installed
// here (a `CatchOnce` stays `CatchOnce`), `Catch` of a plain action another user of the table
// installed, `Ignore` for a caught signal with no table entry, `Default` for an entry of anything
// else; installing that value again restores the earlier state. A catching handler's action runs
// on a new lightweight thread for each delivery, never in the signal context; a `CatchInfo`
// action gets the delivery decoded on that thread (a SIGCHLD's status from its si_code, so that
// exited, killed, dumped and stopped read as they happened; a continued child's raises
// "waitStatus" there, and the action does not run). The mask is accepted and not used.
// Failure: the errno record located at "installHandler" when the system refuses the
// disposition (EINVAL for SIGKILL, SIGSTOP, a number out of range, or the runtime's own
// `sigURG`); the table entry is then as before.
Handler installHandler(Signal sig, const Handler& handler,
                       const std::optional<SignalSet>& mask = std::nullopt);

// Sends the signal to the calling thread (raise). Failure: "raiseSignal".
void raiseSignal(Signal sig);
// Sends the signal to the process (kill; `nullSignal` only checks that it may). Failure:
// "signalProcess" (ESRCH, EPERM).
void signalProcess(Signal sig, platform::ProcessID pid);
// Sends the signal to every process of the group (killpg). Failure: "signalProcessGroup".
void signalProcessGroup(Signal sig, platform::ProcessGroupID pgid);
// Waits with the set as the thread's mask (without one: the current mask) until a handler has
// run on this thread (sigsuspend), then puts the mask back. Failure: only reading the mask,
// "getSignalMask".
void awaitSignal(const std::optional<SignalSet>& set);
// Arranges SIGALRM after the seconds (their low 32 bits; 0 cancels) and returns the seconds that
// were left of the previous alarm (alarm). Never fails.
platform::Int scheduleAlarm(platform::Int seconds);
// Whether a child that stops raises SIGCHLD for handlers installed from now on: sets it, and
// returns the previous setting (true at first). Never fails.
bool setStoppedChildFlag(bool b);
[[nodiscard]] bool queryStoppedChildFlag();

}  // namespace foundry::system_posix_signals
