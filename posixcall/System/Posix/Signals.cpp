#include "System/Posix/Signals.hpp"

#include <cerrno>

#include <platform/core/exception.hpp>
#include <platform/system/signals.hpp>

namespace system_posix_signals {

using platform::Ref;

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
  return *new SignalSet(SignalSetAccess::make(location, fill));
}
}  // namespace

const SignalSet& emptySignalSet() {
  static const SignalSet& s = constant(U"emptySignalSet", [](sigset_t* p) { return ::sigemptyset(p); });
  return s;
}

const SignalSet& fullSignalSet() {
  static const SignalSet& s = constant(U"fullSignalSet", [](sigset_t* p) { return ::sigfillset(p); });
  return s;
}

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
  int r = ::sigismember(set.get(), sig);
  if (r == -1) platform::throwErrnoWith(errno, U"inSignalSet");
  return r != 0;
}

const SignalSet& reservedSignals() {
  static const SignalSet& s = *new SignalSet(addSignal(platform::runtimeSignal(), emptySignalSet()));
  return s;
}

SignalSet getSignalMask() {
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

static_assert(SIG_BLOCK == 0 && SIG_UNBLOCK == 1 && SIG_SETMASK == 2);
static_assert(SIGHUP == sigHUP && SIGINT == sigINT && SIGQUIT == sigQUIT && SIGILL == sigILL);
static_assert(SIGTRAP == sigTRAP && SIGABRT == sigABRT && SIGBUS == sigBUS && SIGFPE == sigFPE);
static_assert(SIGKILL == sigKILL && SIGUSR1 == sigUSR1 && SIGSEGV == sigSEGV && SIGUSR2 == sigUSR2);
static_assert(SIGPIPE == sigPIPE && SIGALRM == sigALRM && SIGTERM == sigTERM && SIGCHLD == sigCHLD);
static_assert(SIGCONT == sigCONT && SIGSTOP == sigSTOP && SIGTSTP == sigTSTP && SIGTTIN == sigTTIN);
static_assert(SIGTTOU == sigTTOU && SIGURG == sigURG && SIGXCPU == sigXCPU && SIGXFSZ == sigXFSZ);
static_assert(SIGVTALRM == sigVTALRM && SIGPROF == sigPROF && SIGPOLL == sigPOLL && SIGSYS == sigSYS);

}  // namespace system_posix_signals
