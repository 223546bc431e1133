/*
 * Wraps the C signal calls: sets, masks, sending, waiting and the alarm, plus handlers kept in the
 * runtime's table. Sets are built through SignalSetAccess::make, which fills a fresh buffer and
 * then wraps it, so a finished set does not change. Installing a handler touches two pieces of
 * shared state, the table entry and the system's disposition, and the order of the two steps
 * depends on whether the new handler catches. The stopped-child setting is an atomic flag held by
 * the runtime.
 */
#include "System/Posix/Signals.hpp"

#include <unistd.h>

#include <any>
#include <cerrno>
#include <cstring>
#include <memory>

#include <platform/control/io.hpp>
#include <platform/core/exception.hpp>
#include <platform/system/signals.hpp>

namespace foundry::system_posix_signals {

using platform::Ref;

// The one place that writes a set's buffer. The const_cast is sound because the node was just
// created and no SignalSet refers to it yet; if fill fails, the node is released as the exception
// leaves.
struct SignalSetAccess {
  // A fresh set whose buffer fill() writes; -1 from it raises the errno record at location.
  template <class F>
  static SignalSet make(const char32_t* location, F fill) {
    Ref<detail::SigSetNode> n = platform::makeCounted<detail::SigSetNode>();
    auto* set = const_cast<sigset_t*>(&n->set);
    if (fill(set) == -1) platform::throwErrnoWith(errno, location);
    return SignalSet(std::move(n));
  }
};

namespace {
// A set made once and kept for the life of the process (never destroyed).
template <class F>
const SignalSet& constant(const char32_t* location, F fill) {
  // Leaving the object allocated keeps the returned reference valid even in destructors that run
  // at process exit.
  return *new SignalSet(SignalSetAccess::make(location, fill));
}
}  // namespace

const SignalSet& emptySignalSet() {
  // A local static is initialised once even when threads race here; if making the set raises, the
  // next call tries again.
  static const SignalSet& s =
      constant(U"emptySignalSet", [](sigset_t* p) { return ::sigemptyset(p); });
  return s;
}

const SignalSet& fullSignalSet() {
  static const SignalSet& s =
      constant(U"fullSignalSet", [](sigset_t* p) { return ::sigfillset(p); });
  return s;
}

// The source is copied into the new buffer before the change, so other holders of it see no
// difference.
SignalSet addSignal(Signal sig, const SignalSet& set) {
  return SignalSetAccess::make(U"addSignal", [&](sigset_t* p) {
    *p = *set.get();
    return ::sigaddset(p, sig);
  });
}

SignalSet deleteSignal(Signal sig, const SignalSet& set) {
  return SignalSetAccess::make(U"deleteSignal", [&](sigset_t* p) {
    *p = *set.get();
    return ::sigdelset(p, sig);
  });
}

bool inSignalSet(Signal sig, const SignalSet& set) {
  // sigismember has three results: 1 for a member, 0 for none, -1 for an invalid number, which
  // must not be read as true.
  int r = ::sigismember(set.get(), sig);
  if (r == -1) platform::throwErrnoWith(errno, U"inSignalSet");
  return r != 0;
}

const SignalSet& reservedSignals() {
  static const SignalSet& s =
      *new SignalSet(addSignal(platform::runtimeSignal(), emptySignalSet()));
  return s;
}

SignalSet getSignalMask() {
  // With a null new set, sigprocmask ignores SIG_BLOCK and only reports the current mask.
  return SignalSetAccess::make(U"getSignalMask",
                               [](sigset_t* p) { return ::sigprocmask(SIG_BLOCK, nullptr, p); });
}

void setSignalMask(const SignalSet& set) {
  if (::sigprocmask(SIG_SETMASK, set.get(), nullptr) == -1)
    platform::throwErrnoWith(errno, U"setSignalMask");
}

void blockSignals(const SignalSet& set) {
  if (::sigprocmask(SIG_BLOCK, set.get(), nullptr) == -1)
    platform::throwErrnoWith(errno, U"blockSignals");
}

void unblockSignals(const SignalSet& set) {
  if (::sigprocmask(SIG_UNBLOCK, set.get(), nullptr) == -1)
    platform::throwErrnoWith(errno, U"unblockSignals");
}

SignalSet getPendingSignals() {
  return SignalSetAccess::make(U"getPendingSignals", [](sigset_t* p) { return ::sigpending(p); });
}

// ---- Handlers ----------------------------------------------------------------------------------

namespace pi = system_posix_process_internals;

platform::ProcessID siginfoPid(const SignalSpecificInfo& i) {
  if (const auto* c = std::get_if<SigChldInfo>(&i)) return c->siginfoPid;
  platform::recSelError(U"siginfoPid");
}
platform::UserID siginfoUid(const SignalSpecificInfo& i) {
  if (const auto* c = std::get_if<SigChldInfo>(&i)) return c->siginfoUid;
  platform::recSelError(U"siginfoUid");
}
// The reference points into the argument, so it is valid only while that value lives and keeps its
// alternative.
const pi::ProcessStatus& siginfoStatus(const SignalSpecificInfo& i) {
  if (const auto* c = std::get_if<SigChldInfo>(&i)) return c->siginfoStatus;
  platform::recSelError(U"siginfoStatus");
}

namespace {

// The delivery's siginfo_t as a `SignalInfo`; a SIGCHLD's status is built from si_code, which
// tells how the child changed, and si_status, its exit value or signal.
SignalInfo decodeDelivery(const platform::SignalDelivery& d) {
  siginfo_t info;
  std::memcpy(&info, d.info, sizeof info);
  // The child's fields share storage with those of other signals, so they are read only for
  // SIGCHLD.
  if (info.si_signo != SIGCHLD)
    return SignalInfo{info.si_signo, info.si_errno, NoSignalSpecificInfo{}};
  pi::ProcessStatus status =
      pi::decipherWaitStatus(pi::detail::waitStatusOfChildSignal(info.si_code, info.si_status));
  return SignalInfo{info.si_signo, info.si_errno,
                    SigChldInfo{info.si_pid, info.si_uid, std::move(status)}};
}

// What the table entry runs for each delivery.
std::function<void(const platform::SignalDelivery&)> runnerOf(const Handler& h) {
  // The cases are positions in Handler's variant, so reordering its alternatives breaks them.
  // Default and Ignore (0 and 1) never get here because installHandler deals with them first. The
  // once forms run like the others, since the single delivery is asked for in installSignal. Each
  // action is copied into the closure, which can outlive h.
  switch (h.index()) {
    case 2:
      return [a = std::get<Catch>(h).action](const platform::SignalDelivery&) { a(); };
    case 3:
      return [a = std::get<CatchOnce>(h).action](const platform::SignalDelivery&) { a(); };
    case 4:
      return [f = std::get<CatchInfo>(h).action](const platform::SignalDelivery& d) {
        f(decodeDelivery(d));
      };
    default:
      return [f = std::get<CatchInfoOnce>(h).action](const platform::SignalDelivery& d) {
        f(decodeDelivery(d));
      };
  }
}

// The handler in force before, from the install's previous code and the previous table entry.
Handler previousHandler(int code, const platform::SignalHandlerRef& prev) {
  // The code is checked before the entry, because an entry can say nothing about a signal whose
  // disposition was default or ignored.
  if (code == platform::signalDefault) return Default{};
  if (code == platform::signalIgnore || !prev) return Ignore{};
  const std::any& v = prev->installed;
  // any_cast matches the exact stored type, so this finds only what installHandler stored as a
  // Handler; the next two recognise plain actions and wrap them as Catch.
  if (const auto* h = std::any_cast<Handler>(&v)) return *h;
  if (const auto* a = std::any_cast<std::function<void()>>(&v)) return Catch{*a};
  if (const auto* io = std::any_cast<platform::IO<platform::Unit>>(&v))
    return Catch{[io = *io] { static_cast<void>(io()); }};
  return Default{};
}

}  // namespace

Handler installHandler(Signal sig, const Handler& handler, const std::optional<SignalSet>& mask) {
  static_cast<void>(mask);  // accepted, never passed on
  if (std::holds_alternative<Default>(handler) || std::holds_alternative<Ignore>(handler)) {
    // The disposition first, then the entry goes.
    int code = platform::installSignal(
        sig,
        std::holds_alternative<Default>(handler) ? platform::signalDefault : platform::signalIgnore,
        nullptr);
    if (code == platform::signalError) platform::throwErrnoWith(errno, U"installHandler");
    // The entry is removed only once the disposition is in place, so a refused install leaves it
    // untouched. The swap hands back the old entry, from which the previous handler is read.
    return previousHandler(code, platform::swapSignalHandler(sig, nullptr));
  }
  // The entry first, so that a delivery right after the install finds it; a refused install
  // puts the previous entry back.
  bool once =
      std::holds_alternative<CatchOnce>(handler) || std::holds_alternative<CatchInfoOnce>(handler);
  // The entry holds both the runner and the Handler itself, so a later install can return the very
  // alternative given here, such as CatchOnce.
  platform::SignalHandlerRef prev = platform::swapSignalHandler(
      sig, std::make_shared<platform::SignalHandlerEntry>(
               platform::SignalHandlerEntry{runnerOf(handler), std::any(handler)}));
  int code = platform::installSignal(
      sig, once ? platform::signalHandleOnce : platform::signalHandle, nullptr);
  if (code == platform::signalError) {
    // Saved first, as putting the old entry back could change errno.
    int err = errno;
    platform::swapSignalHandler(sig, prev);
    platform::throwErrnoWith(err, U"installHandler");
  }
  return previousHandler(code, prev);
}

void raiseSignal(Signal sig) {
  if (::raise(sig) != 0) platform::throwErrnoWith(errno, U"raiseSignal");
}

void signalProcess(Signal sig, platform::ProcessID pid) {
  // The pid goes to kill unchanged, so its special values apply: 0 means the caller's process
  // group, -1 every process it may signal.
  if (::kill(pid, sig) == -1) platform::throwErrnoWith(errno, U"signalProcess");
}

void signalProcessGroup(Signal sig, platform::ProcessGroupID pgid) {
  if (::killpg(pgid, sig) == -1) platform::throwErrnoWith(errno, U"signalProcessGroup");
}

void awaitSignal(const std::optional<SignalSet>& set) {
  // sigsuspend returns only with -1, after a handler has run, so its result carries no news and is
  // not checked.
  if (set) {
    ::sigsuspend(set->get());
    return;
  }
  SignalSet now = getSignalMask();
  ::sigsuspend(now.get());
}

platform::Int scheduleAlarm(platform::Int seconds) {
  // The cast keeps the low 32 bits: 4294967301 sets an alarm in 5 seconds, and 4294967296 becomes
  // 0 and cancels.
  return static_cast<platform::Int>(::alarm(static_cast<unsigned>(seconds)));
}

bool setStoppedChildFlag(bool b) {
  // The stored flag is the inverse of the argument: 0 means stopped children are reported, 1 that
  // they are not. The exchange sets the new value and fetches the old in one atomic step.
  platform::Word64 old = platform::nocldstop().exchange(b ? 0 : 1, std::memory_order_relaxed);
  return old == 0;
}

bool queryStoppedChildFlag() { return platform::nocldstop().load(std::memory_order_relaxed) == 0; }

static_assert(SIG_BLOCK == 0 && SIG_UNBLOCK == 1 && SIG_SETMASK == 2);
// The header spells the signal numbers as literals; these checks stop the build where the
// platform's differ, as the constants would then name other signals.
static_assert(SIGHUP == sigHUP && SIGINT == sigINT && SIGQUIT == sigQUIT && SIGILL == sigILL);
static_assert(SIGTRAP == sigTRAP && SIGABRT == sigABRT && SIGBUS == sigBUS && SIGFPE == sigFPE);
static_assert(SIGKILL == sigKILL && SIGUSR1 == sigUSR1 && SIGSEGV == sigSEGV && SIGUSR2 == sigUSR2);
static_assert(SIGPIPE == sigPIPE && SIGALRM == sigALRM && SIGTERM == sigTERM && SIGCHLD == sigCHLD);
static_assert(SIGCONT == sigCONT && SIGSTOP == sigSTOP && SIGTSTP == sigTSTP && SIGTTIN == sigTTIN);
static_assert(SIGTTOU == sigTTOU && SIGURG == sigURG && SIGXCPU == sigXCPU && SIGXFSZ == sigXFSZ);
static_assert(SIGVTALRM == sigVTALRM && SIGPROF == sigPROF && SIGPOLL == sigPOLL &&
              SIGSYS == sigSYS);

}  // namespace foundry::system_posix_signals
