#include "System/Posix/Semaphore.hpp"

#include <fcntl.h>
#include <semaphore.h>

#include <cerrno>
#include <cstdio>

#include <platform/core/exception.hpp>
#include <platform/numeric/classes.hpp>
#include <platform/system/thread.hpp>

#include "System/Posix/detail/names.hpp"

namespace foundry::system_posix_semaphore {

namespace detail {
struct SemAccess {
  static Semaphore make(sem_t* s, platform::String name) {
    return Semaphore(platform::makeCounted<SemNode>(s, std::move(name)));
  }
  static sem_t* sem(const Semaphore& s) noexcept { return static_cast<sem_t*>(s.node_->sem); }
};

// The close of the last handle: a failure is reported where an uncaught exception of a thread
// would be, since no caller is there to receive it.
SemNode::~SemNode() {
  if (::sem_close(static_cast<sem_t*>(sem)) == 0) return;
  int err = errno;
  platform::String text = platform::errnoToIOError(U"semOpen", err, std::nullopt, name).displayException();
  std::fprintf(stderr, "%s\n", platform::utf8(text).c_str());
}
}  // namespace detail

namespace {
using detail::SemAccess;

[[noreturn]] void raise(int err, std::u32string_view location) {
  throw platform::errnoToIOError(platform::String(location), err);
}

// A call on an open semaphore made again while it fails with EINTR: its errno, 0 on success.
template <class F>
int retrying(F call) {
  for (;;) {
    if (call() == 0) return 0;
    int err = errno;
    if (err != EINTR) return err;
  }
}
}  // namespace

Semaphore semOpen(const platform::String& name, OpenSemFlags flags, FileMode mode, platform::Int value) {
  posixcall::detail::CPath c;
  posixcall::detail::marshalName(name, U"semOpen", name, c);
  int oflag = (flags.semCreate ? O_CREAT : 0) | (flags.semExclusive ? O_EXCL : 0);
  platform::Word32 count = platform::Enum<platform::Word32>::toEnum(value);
  sem_t* s = ::sem_open(c.get(), oflag, static_cast<mode_t>(mode), static_cast<unsigned>(count));
  if (s == SEM_FAILED) {
    int err = errno;
    throw platform::errnoToIOError(U"semOpen", err, std::nullopt, name);
  }
  return SemAccess::make(s, name);
}

void semUnlink(const platform::String& name) {
  posixcall::detail::CPath c;
  posixcall::detail::marshalName(name, U"semUnlink", name, c);
  if (::sem_unlink(c.get()) == -1) {
    int err = errno;
    throw platform::errnoToIOError(U"semUnlink", err, std::nullopt, name);
  }
}

void semWait(const Semaphore& s) {
  if (int err = retrying([&] { return ::sem_wait(SemAccess::sem(s)); })) raise(err, U"semWait");
}

bool semWaitInterruptible(const Semaphore& s) {
  // The runtime's interruptible call makes an interrupted call again; one interrupted here is
  // reported instead, after the runtime has raised an asynchronous exception that broke it.
  bool interrupted = false;
  long r = platform::interruptibleCall([&]() -> long {
    int rc = ::sem_wait(SemAccess::sem(s));
    if (rc == -1 && errno == EINTR) {
      interrupted = true;
      return 0;
    }
    return rc;
  });
  int err = errno;
  if (interrupted) {
    platform::allowInterrupt();
    return false;
  }
  if (r == -1) raise(err, U"semWaitInterrruptible");
  return true;
}

bool semTryWait(const Semaphore& s) {
  int err = retrying([&] { return ::sem_trywait(SemAccess::sem(s)); });
  if (err == 0) return true;
  if (err == EAGAIN) return false;
  raise(err, U"semTrywait");
}

void semThreadWait(const Semaphore& s) { semWait(s); }

void semPost(const Semaphore& s) {
  if (int err = retrying([&] { return ::sem_post(SemAccess::sem(s)); })) raise(err, U"semPost");
}

platform::Int semGetValue(const Semaphore& s) {
  int value = 0;
  if (int err = retrying([&] { return ::sem_getvalue(SemAccess::sem(s), &value); }))
    raise(err, U"semGetValue");
  return value;
}

}  // namespace foundry::system_posix_semaphore
