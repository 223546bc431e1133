#include <platform/system/signals.hpp>
#include <platform/system/detail/runtime.hpp>

#include <fcntl.h>
#include <poll.h>
#include <unistd.h>

#include <cerrno>
#include <mutex>

#include <platform/system/thread.hpp>

namespace foundry {
namespace platform {

namespace {

static_assert(sizeof(siginfo_t) == sizeof(SignalDelivery), "siginfo_t of Linux x86-64");
constexpr int kSignals = 65;  // entries 1..64

// The table, its lock and the dispatcher's state, all under the lock but the write end of the
// pipe, which the C handler reads.
struct State {
  std::mutex lock;
  SignalHandlerRef table[kSignals];
  int entries = 0;
  int readFd = -1;
  std::shared_ptr<detail::async::ThreadRec> dispatcher;
};
State& state() {
  static auto* s = new State;  // never destroyed: deliveries may come during static destruction
  return *s;
}
std::atomic<int> writeFd{-1};

// The runtime's C handler: the delivery goes to the dispatcher through the pipe, whole (a write
// of at most PIPE_BUF bytes is atomic) or not at all when the pipe is full.
void onSignal(int, siginfo_t* info, void*) {
  int saved = errno;
  int fd = writeFd.load(std::memory_order_relaxed);
  if (fd >= 0) {
    [[maybe_unused]] ssize_t n = ::write(fd, info, sizeof *info);
  }
  errno = saved;
}

void runDelivery(int readFd) {
  SignalDelivery d;
  while (::read(readFd, &d, sizeof d) == static_cast<ssize_t>(sizeof d)) {
    int sig = d.signo();
    if (sig <= 0 || sig >= kSignals) continue;
    SignalHandlerRef entry;
    {
      std::lock_guard<std::mutex> g(state().lock);
      entry = state().table[sig];
    }
    if (!entry) continue;
    try {
      detail::async::fork(std::make_unique<detail::async::BodyOf<std::function<void()>>>(
                              std::function<void()>([entry, d] { entry->run(d); })),
                          MaskingState::Unmasked, forkStackSize());
    } catch (const std::exception&) {
      // No thread to be had: the delivery is dropped, as a merged signal would be.
    }
  }
}

// The dispatcher: waits for deliveries and starts a thread for each.
void dispatch(int readFd) {
  for (;;) {
    pollfd p{readFd, POLLIN, 0};
    if (::poll(&p, 1, -1) < 0) continue;
    runDelivery(readFd);
  }
}

// With the lock held: the pipe and the dispatcher, once.
void startDispatcherLocked(State& s) {
  if (s.dispatcher) return;
  int fds[2];
  if (::pipe2(fds, O_CLOEXEC | O_NONBLOCK) != 0) throwErrno(U"installHandler");
  ::fcntl(fds[1], F_SETPIPE_SZ, 1 << 20);  // room for about 8000 deliveries, where allowed
  int readFd = fds[0];
  try {
    ThreadId t =
        detail::async::forkService(std::make_unique<detail::async::BodyOf<std::function<void()>>>(
                                       std::function<void()>([readFd] { dispatch(readFd); })),
                                   MaskingState::MaskedUninterruptible, smallStackSize);
    s.dispatcher = t.record();
  } catch (...) {
    ::close(fds[0]);
    ::close(fds[1]);
    throw;
  }
  s.readFd = fds[0];
  writeFd.store(fds[1], std::memory_order_relaxed);
  detail::async::lock();
  detail::async::setIdleLocked(*s.dispatcher, s.entries == 0);
  detail::async::unlock();
}

// The handler and the three-argument handler share their storage, and a disposition reset by
// the kernel keeps its flags: the pointer alone tells the default and ignoring apart.
int codeOf(const struct sigaction& sa) {
  if (sa.sa_handler == SIG_DFL) return signalDefault;
  if (sa.sa_handler == SIG_IGN) return signalIgnore;
  return (sa.sa_flags & SA_RESETHAND) != 0 ? signalHandleOnce : signalHandle;
}

}  // namespace

SignalHandlerRef swapSignalHandler(int sig, SignalHandlerRef entry) {
  if (sig <= 0 || sig >= kSignals) return nullptr;
  State& s = state();
  std::lock_guard<std::mutex> g(s.lock);
  // The dispatcher first: when it cannot start, the table stays as it was.
  if (entry) startDispatcherLocked(s);
  SignalHandlerRef prev = std::exchange(s.table[sig], std::move(entry));
  int before = s.entries;
  s.entries += (s.table[sig] != nullptr) - (prev != nullptr);
  if (s.dispatcher && (before == 0) != (s.entries == 0)) {
    detail::async::lock();
    detail::async::setIdleLocked(*s.dispatcher, s.entries == 0);
    detail::async::unlock();
  }
  return prev;
}

int installSignal(int sig, int code, const sigset_t* mask) {
  struct sigaction sa {};
  if (mask != nullptr)
    sa.sa_mask = *mask;
  else
    sigemptyset(&sa.sa_mask);
  switch (code) {
    case signalDefault:
      sa.sa_handler = SIG_DFL;
      break;
    case signalIgnore:
      sa.sa_handler = SIG_IGN;
      break;
    case signalHandle:
    case signalHandleOnce:
      sa.sa_sigaction = onSignal;
      sa.sa_flags = SA_SIGINFO | SA_RESTART | (code == signalHandleOnce ? SA_RESETHAND : 0);
      if (sig == SIGCHLD && nocldstop().load(std::memory_order_relaxed) != 0)
        sa.sa_flags |= SA_NOCLDSTOP;
      break;
    default:
      errno = EINVAL;
      return signalError;
  }
  if (sig == runtimeSignal()) {
    errno = EINVAL;
    return signalError;
  }
  if (code == signalHandle || code == signalHandleOnce) {
    State& s = state();
    std::lock_guard<std::mutex> g(s.lock);
    startDispatcherLocked(s);
  }
  struct sigaction old {};
  if (::sigaction(sig, &sa, &old) != 0) return signalError;
  return codeOf(old);
}

int runtimeSignal() noexcept { return detail::async::kBreakSignal; }

std::atomic<Word64>& nocldstop() noexcept {
  static std::atomic<Word64> word{0};
  return word;
}

}  // namespace platform

namespace platform::detail::forking {

void lockSignals() { state().lock.lock(); }
void unlockSignals() { state().lock.unlock(); }

void resetSignalsInChild() {
  // The pipe is shared with the parent, whose dispatcher must not read the child's deliveries;
  // the dispatcher thread is gone. Both are made anew while the table holds an entry.
  State& s = state();
  int w = writeFd.exchange(-1, std::memory_order_relaxed);
  if (w >= 0) ::close(w);
  if (s.readFd >= 0) ::close(s.readFd);
  s.readFd = -1;
  s.dispatcher.reset();
  if (s.entries > 0) startDispatcherLocked(s);  // raises when the child has no pipe or thread
}

}  // namespace platform::detail::forking
}  // namespace foundry
