// The native spawner. The child is started with clone(CLONE_VM | CLONE_VFORK) on a stack in the
// parent's frame: it shares the parent's memory, and the parent is suspended until the child has
// executed its program or exited, as with vfork, without the child running on the frame of the
// function that forked. In that shared memory the child may only make system calls: it calls no
// C library function but syscall() (the C library's own setuid would change the credentials of
// the parent's threads, its allocator and look-ups are not the child's to use), so everything it
// needs (the user's groups, the program's candidate paths) is prepared by the parent first. This
// unit is compiled without the sanitizers, whose instrumentation would run in the child.

#include "cbits/runProcess.h"
#include "cbits/runProcess_detail.h"

#include <errno.h>
#include <fcntl.h>
#include <grp.h>
#include <limits.h>
#include <pwd.h>
#include <sched.h>
#include <signal.h>
#include <stdlib.h>
#include <string.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <cstddef>
#include <cstdint>

extern char** environ;
// The C library's clone under its own name: ThreadSanitizer intercepts `clone` as a fork and, in
// a child sharing the parent's memory, would reset the parent's thread state.
extern "C" int __clone(int (*fn)(void*), void* stack, int flags, void* arg, ...);

namespace foundry {
namespace {

// The step texts; their addresses travel through the failure pipe.
const char kPipe[] = "pipe";
const char kFork[] = "fork";
const char kReadPipe[] = "read pipe";
const char kReadPipeBadLength[] = "read pipe bad length";
const char kSetgid[] = "setgid";
const char kGetpwuid[] = "getpwuid";
const char kInitgroups[] = "initgroups";
const char kSetuid[] = "setuid";
const char kChdir[] = "chdir";
const char kClose[] = "close";
const char kDup2[] = "dup2";
const char kDup2ChildEnd[] = "dup2(child_end)";
const char kCloseChildEnd[] = "close(child_end)";
const char kCloseParentEnd[] = "close(parent_end)";
const char kInvalidBehavior[] = "setup_std_handle_fork(invalid behavior)";
const char kExec[] = "exec";

// The largest buffer the user look-up tries; an entry needing more is reported as ERANGE.
constexpr std::size_t kLookupBufferCap = std::size_t{16} << 20;

// The kernel's sigaction record (rt_sigaction), and its signal set of 64 bits.
struct KernelSigaction {
  void (*handler)(int);
  unsigned long flags;
  void (*restorer)();
  unsigned long mask;
};
constexpr long kSigsetSize = 8;
constexpr int kSignals = 64;

// What the child needs, prepared by the parent.
struct Child {
  char* const* argv;
  char* const* envp;
  const char* cwd;
  foundry_std_handle h[3];
  const gid_t* group;
  const uid_t* user;
  int flags;
  int errRead, errWrite;
  int maxFd;
  // The user switch: the look-up's error (0: found), the user's primary group, its groups.
  int userErr;
  gid_t userGid;
  gid_t* groups;
  int ngroups;
  // The paths to try in order (PATH search done), whether the program named a path, and the
  // argument vector for running a file without a header through the shell (slot 1 is filled).
  char** candidates;
  int ncandidates;
  bool named;
  char** shArgv;
  unsigned long oldMask;
};

// The fault the tests inject (runprocess_detail::Fault), read by the child.
std::atomic<int> injected{0};

bool faultIs(runprocess_detail::Fault f) {
  return injected.load(std::memory_order_relaxed) == static_cast<int>(f);
}

// ---- The child: system calls only --------------------------------------------------------------

[[noreturn]] void reportChildFailure(int errWrite, const char* step) {
  int err = errno;
  unsigned char report[12];
  __builtin_memcpy(report, &step, 8);
  __builtin_memcpy(report + 8, &err, 4);
  // One write of 12 bytes: a pipe takes it whole, so the parent never sees half a report.
  (void)syscall(SYS_write, errWrite, report, sizeof report);
  (void)syscall(SYS_exit_group, 127);
  __builtin_unreachable();
}

void setupStdHandle(const Child& c, int fd, foundry_std_handle& h) {
  switch (h.behavior) {
    case 0:
      if (syscall(SYS_close, fd) == -1) reportChildFailure(c.errWrite, kClose);
      return;
    case 1:
      // A descriptor already in place is inherited unchanged: one the parent marked
      // close-on-exec (or one the runtime keeps there for itself) is closed by the exec.
      if (h.use_fd != fd && syscall(SYS_dup2, h.use_fd, fd) == -1)
        reportChildFailure(c.errWrite, kDup2);
      return;
    case 2: {
      using runprocess_detail::Fault;
      // Pipe ends never sit on 0-2 (the parent moved them above), so child_end differs from fd.
      // An injected fault gives the call a descriptor that is not open.
      int childEnd = faultIs(Fault::Dup2ChildEnd) ? -1 : h.child_end;
      if (syscall(SYS_dup2, childEnd, fd) == -1) reportChildFailure(c.errWrite, kDup2ChildEnd);
      childEnd = faultIs(Fault::CloseChildEnd) ? -1 : h.child_end;
      if (syscall(SYS_close, childEnd) == -1) reportChildFailure(c.errWrite, kCloseChildEnd);
      int parentEnd = faultIs(Fault::CloseParentEnd) ? -1 : h.use_fd;
      if (syscall(SYS_close, parentEnd) == -1) reportChildFailure(c.errWrite, kCloseParentEnd);
      return;
    }
    default:
      reportChildFailure(c.errWrite, kInvalidBehavior);
  }
}

void closeFrom(int from, int maxFd, int except) {
  if (from < except && syscall(SYS_close_range, from, except - 1, 0) == 0 &&
      syscall(SYS_close_range, except + 1, ~0U, 0) == 0) {
    return;
  }
  if (from > except && syscall(SYS_close_range, from, ~0U, 0) == 0) return;
  for (int fd = from; fd < maxFd; ++fd)
    if (fd != except) (void)syscall(SYS_close, fd);
}

int childMain(void* arg) {
  Child& c = *static_cast<Child*>(arg);
  // Every signal is blocked (the parent blocked them before the clone). A handler of the parent's
  // must never run here, in its memory: every caught signal goes back to its default action, and
  // with delegation the interrupt and quit keys go back to theirs even when ignored.
  for (int sig = 1; sig <= kSignals; ++sig) {
    if (sig == SIGKILL || sig == SIGSTOP) continue;
    KernelSigaction old{};
    if (syscall(SYS_rt_sigaction, sig, nullptr, &old, kSigsetSize) != 0) continue;
    bool keys = (c.flags & FOUNDRY_RESET_INT_QUIT_HANDLERS) != 0 && (sig == SIGINT || sig == SIGQUIT);
    if (!keys && (old.handler == SIG_DFL || old.handler == SIG_IGN)) continue;
    KernelSigaction dfl{};
    dfl.handler = SIG_DFL;
    (void)syscall(SYS_rt_sigaction, sig, &dfl, nullptr, kSigsetSize);
  }
  (void)syscall(SYS_close, c.errRead);
  using runprocess_detail::Fault;
  if (faultIs(Fault::ShortReport) || faultIs(Fault::ShortErrno)) {
    // A report cut short: part of the step's address, or the address and part of the number.
    const char* step = kExec;
    unsigned char report[12] = {};
    __builtin_memcpy(report, &step, 8);
    long n = faultIs(Fault::ShortReport) ? 5 : 10;
    (void)syscall(SYS_write, c.errWrite, report, n);
    (void)syscall(SYS_exit_group, 127);
  }

  if (c.flags & FOUNDRY_RUN_PROCESS_NEW_SESSION) (void)syscall(SYS_setsid);
  if (c.flags & FOUNDRY_RUN_PROCESS_IN_NEW_GROUP) (void)syscall(SYS_setpgid, 0, 0);

  if (c.group != nullptr && syscall(SYS_setgid, *c.group) != 0)
    reportChildFailure(c.errWrite, kSetgid);
  if (c.user != nullptr) {
    if (c.userErr != 0) {
      errno = c.userErr;
      reportChildFailure(c.errWrite, kGetpwuid);
    }
    // Without a group of its own the child takes the user's primary group: a root parent's gid
    // must not stay with an unprivileged child.
    if (c.group == nullptr && syscall(SYS_setgid, c.userGid) != 0)
      reportChildFailure(c.errWrite, kSetgid);
    if (syscall(SYS_setgroups, c.ngroups, c.groups) != 0)
      reportChildFailure(c.errWrite, kInitgroups);
    if (syscall(SYS_setuid, *c.user) != 0) reportChildFailure(c.errWrite, kSetuid);
  }

  if (c.cwd != nullptr && syscall(SYS_chdir, c.cwd) < 0) reportChildFailure(c.errWrite, kChdir);

  // A descriptor to install that is itself one of 0-2 (another stream's target) is copied above 2
  // first, so that installing one stream never overwrites what another still has to take.
  for (int fd = 0; fd < 3; ++fd) {
    foundry_std_handle& h = c.h[fd];
    if (h.behavior == 1 && h.use_fd >= 0 && h.use_fd <= 2 && h.use_fd != fd) {
      long moved = syscall(SYS_fcntl, h.use_fd, F_DUPFD_CLOEXEC, 3);
      if (moved < 0) reportChildFailure(c.errWrite, kDup2);
      h.use_fd = static_cast<int>(moved);
    }
  }
  for (int fd = 0; fd < 3; ++fd) setupStdHandle(c, fd, c.h[fd]);

  if (c.flags & FOUNDRY_RUN_PROCESS_IN_CLOSE_FDS) closeFrom(3, c.maxFd, c.errWrite);

  (void)syscall(SYS_rt_sigprocmask, SIG_SETMASK, &c.oldMask, nullptr, kSigsetSize);

  // The C library's program search: each candidate in turn; a file without a header runs through
  // the shell; a permission failure is remembered while a later directory may still have it.
  int err = ENOENT;
  bool denied = false;
  for (int i = 0; i < c.ncandidates; ++i) {
    (void)syscall(SYS_execve, c.candidates[i], c.argv, c.envp);
    err = errno;
    if (err == ENOEXEC) {
      c.shArgv[1] = c.candidates[i];
      (void)syscall(SYS_execve, "/bin/sh", c.shArgv, c.envp);
      err = errno;
    }
    if (c.named) break;
    if (err == EACCES) {
      denied = true;
      continue;
    }
    if (err == ENOENT || err == ESTALE || err == ENOTDIR || err == ENODEV || err == ETIMEDOUT)
      continue;
    denied = false;
    break;
  }
  errno = denied ? EACCES : err;
  reportChildFailure(c.errWrite, kExec);
}

// ---- The parent's preparation ------------------------------------------------------------------

// A descriptor moved above 2 (the original closed), so that no pipe end of ours is one of the
// standard descriptors of a parent that has them closed; -1 with errno on failure.
int liftFd(int fd) {
  if (fd > 2) return fd;
  int moved = fcntl(fd, F_DUPFD_CLOEXEC, 3);
  int err = errno;
  close(fd);
  errno = err;
  return moved;
}

// A close-on-exec pipe with both ends above 2; -1 with errno on failure.
int makePipe(int p[2]) {
  if (pipe2(p, O_CLOEXEC) != 0) return -1;
  p[0] = liftFd(p[0]);
  int err = errno;
  p[1] = liftFd(p[1]);
  if (p[1] < 0) err = errno;
  if (p[0] < 0 || p[1] < 0) {
    if (p[0] >= 0) close(p[0]);
    if (p[1] >= 0) close(p[1]);
    errno = err;
    return -1;
  }
  return 0;
}

// The user's entry (primary group) and its groups with base as the first; userErr on failure.
void prepareUser(Child& c, uid_t uid, const gid_t* group) {
  long hint = sysconf(_SC_GETPW_R_SIZE_MAX);
  std::size_t size = hint > 0 ? static_cast<std::size_t>(hint) : 1024;
  struct passwd pw;
  struct passwd* found = nullptr;
  char* buf = nullptr;
  for (;;) {
    buf = static_cast<char*>(malloc(size));
    if (buf == nullptr) {
      c.userErr = ENOMEM;
      return;
    }
    int rc = getpwuid_r(uid, &pw, buf, size, &found);
    if (rc == 0) break;
    free(buf);
    buf = nullptr;
    if (rc != ERANGE || size >= kLookupBufferCap) {
      c.userErr = rc;
      return;
    }
    size = size > kLookupBufferCap / 2 ? kLookupBufferCap : size * 2;
  }
  if (found == nullptr) {
    free(buf);
    c.userErr = ENOENT;
    return;
  }
  c.userGid = pw.pw_gid;
  gid_t base = group != nullptr ? *group : pw.pw_gid;
  long maxGroups = sysconf(_SC_NGROUPS_MAX);
  if (maxGroups <= 0) maxGroups = 65536;
  int n = 64;
  for (;;) {
    int room = n;
    c.groups = static_cast<gid_t*>(malloc(sizeof(gid_t) * static_cast<std::size_t>(room)));
    if (c.groups == nullptr) {
      c.userErr = ENOMEM;
      break;
    }
    if (getgrouplist(pw.pw_name, base, c.groups, &n) >= 0) {
      c.ngroups = n;
      break;
    }
    if (n <= room || room >= maxGroups) {
      // As many as the system lets a process have.
      c.ngroups = room;
      break;
    }
    free(c.groups);
    c.groups = nullptr;
    if (n > maxGroups) n = static_cast<int>(maxGroups);
  }
  free(buf);
}

// The paths the program is tried at: itself when it names a path, else each directory of PATH
// (the parent's; an empty element is the working directory, an element of PATH_MAX bytes or more
// is left out), and the shell's argument vector.
bool prepareProgram(Child& c) {
  const char* file = c.argv[0];
  std::size_t flen = strlen(file);
  std::size_t argc = 0;
  while (c.argv[argc] != nullptr) ++argc;
  c.named = strchr(file, '/') != nullptr;
  const char* path = getenv("PATH");
  if (path == nullptr) path = "/bin:/usr/bin";
  std::size_t dirs = 1;
  if (!c.named)
    for (const char* p = path; *p; ++p) dirs += *p == ':';
  std::size_t plen = c.named ? 0 : strlen(path);
  std::size_t pointers = dirs + argc + 2;
  std::size_t bytes = pointers * sizeof(char*) + plen + dirs * (flen + 2);
  char* block = static_cast<char*>(malloc(bytes));
  if (block == nullptr) return false;
  c.candidates = reinterpret_cast<char**>(block);
  c.shArgv = c.candidates + dirs;
  char* text = block + pointers * sizeof(char*);
  c.ncandidates = 0;
  if (flen == 0) {
    // execvp of the empty name finds nothing.
  } else if (c.named) {
    c.candidates[c.ncandidates++] = const_cast<char*>(file);
  } else {
    const char* p = path;
    for (;;) {
      const char* end = strchr(p, ':');
      std::size_t len = end != nullptr ? static_cast<std::size_t>(end - p) : strlen(p);
      // An element of PATH_MAX bytes or more names no directory the kernel would look in: it is
      // skipped, as execvp skips it (a shorter one whose name comes out too long ends the
      // search with ENAMETOOLONG, as there).
      if (len < PATH_MAX) {
        char* out = text;
        memcpy(text, p, len);
        text += len;
        if (len > 0) *text++ = '/';
        memcpy(text, file, flen + 1);
        text += flen + 1;
        c.candidates[c.ncandidates++] = out;
      }
      if (end == nullptr) break;
      p = end + 1;
    }
  }
  c.shArgv[0] = const_cast<char*>("/bin/sh");
  c.shArgv[1] = nullptr;
  for (std::size_t i = 1; i <= argc; ++i) c.shArgv[i + 1] = c.argv[i];
  return true;
}

std::atomic<int> cachedMaxFd{0};

int decodeStatus(int status, int* code) {
  if (WIFEXITED(status)) {
    *code = WEXITSTATUS(status);
    return 0;
  }
  if (WIFSIGNALED(status)) {
    *code = -WTERMSIG(status);
    return 0;
  }
  return -1;
}

}  // namespace

void runprocess_detail::injectFault(Fault f) noexcept {
  injected.store(static_cast<int>(f), std::memory_order_relaxed);
}

extern "C" {

int foundry_get_max_fd(void) {
  int cached = cachedMaxFd.load(std::memory_order_relaxed);
  if (cached != 0) return cached;
  int limit = static_cast<int>(sysconf(_SC_OPEN_MAX));
  if (limit == -1) limit = 256;
  cachedMaxFd.store(limit, std::memory_order_relaxed);
  return limit;
}

int foundry_do_spawn_posix(char* const*, const char*, char* const*, foundry_std_handle*, foundry_std_handle*, foundry_std_handle*,
                   const gid_t*, const uid_t*, int, const char**) {
  return -2;
}

int foundry_do_spawn_fork(char* const args[], const char* workingDirectory, char* const environment[],
                  foundry_std_handle* stdInHdl, foundry_std_handle* stdOutHdl, foundry_std_handle* stdErrHdl,
                  const gid_t* childGroup, const uid_t* childUser, int flags,
                  const char** failed_doing) {
  Child c{};
  c.argv = args;
  c.envp = environment != nullptr ? environment : environ;
  c.cwd = workingDirectory;
  c.h[0] = *stdInHdl;
  c.h[1] = *stdOutHdl;
  c.h[2] = *stdErrHdl;
  c.group = childGroup;
  c.user = childUser;
  c.flags = flags;
  int ep[2];
  if (makePipe(ep) != 0) {
    *failed_doing = kPipe;
    return -1;
  }
  c.errRead = ep[0];
  c.errWrite = ep[1];
  if (flags & FOUNDRY_RUN_PROCESS_IN_CLOSE_FDS) c.maxFd = foundry_get_max_fd();
  if (childUser != nullptr) prepareUser(c, *childUser, childGroup);
  if (!prepareProgram(c)) {
    close(ep[0]);
    close(ep[1]);
    free(c.groups);
    errno = ENOMEM;
    *failed_doing = kFork;
    return -1;
  }

  // Every signal blocked from before the clone until the report is read; the child restores the
  // caller's mask just before its exec.
  unsigned long all = ~0UL;
  (void)syscall(SYS_rt_sigprocmask, SIG_SETMASK, &all, &c.oldMask, kSigsetSize);
  alignas(64) char stack[32 * 1024];
  int pid = __clone(childMain, stack + sizeof stack, CLONE_VM | CLONE_VFORK | SIGCHLD, &c);
  int err = errno;
  int result = pid;
  const char* failed = nullptr;
  if (pid < 0) {
    close(ep[1]);
    failed = kFork;
    result = -1;
  } else {
    if (flags & FOUNDRY_RUN_PROCESS_IN_NEW_GROUP) (void)setpgid(pid, pid);
    close(ep[1]);
    const char* step = nullptr;
    ssize_t n = read(ep[0], &step, sizeof step);
    err = errno;
    if (n == 0) {
      result = pid;
    } else if (n < 0) {
      failed = kReadPipe;
      result = -1;
    } else if (n == static_cast<ssize_t>(sizeof step)) {
      failed = step;
      int childErr = 0;
      ssize_t m = read(ep[0], &childErr, sizeof childErr);
      if (m == static_cast<ssize_t>(sizeof childErr)) {
        err = childErr;
      } else if (m < 0) {
        err = errno;
        failed = kReadPipe;
      } else {
        failed = kReadPipeBadLength;
      }
      int status;
      while (waitpid(pid, &status, 0) < 0 && errno == EINTR) {
      }
      result = -1;
    } else {
      failed = kReadPipeBadLength;
      result = -1;
    }
  }
  (void)syscall(SYS_rt_sigprocmask, SIG_SETMASK, &c.oldMask, nullptr, kSigsetSize);
  close(ep[0]);
  free(c.groups);
  free(c.candidates);
  if (result == -1) *failed_doing = failed;
  errno = err;
  return result;
}

int foundry_runInteractiveProcess(char* const args[], const char* workingDirectory,
                          char* const environment[], int fdStdIn, int fdStdOut, int fdStdErr,
                          int* pfdStdInput, int* pfdStdOutput, int* pfdStdError,
                          const gid_t* childGroup, const uid_t* childUser, int flags,
                          const char** failed_doing) {
  *failed_doing = nullptr;
  const int codes[3] = {fdStdIn, fdStdOut, fdStdErr};
  int* const out[3] = {pfdStdInput, pfdStdOutput, pfdStdError};
  foundry_std_handle h[3];
  int made = 0;  // streams handled so far (their pipes, if any, created)
  auto closePipes = [&](int count) {
    for (int i = 0; i < count; ++i) {
      if (h[i].behavior != 2) continue;
      close(h[i].use_fd);
      close(h[i].child_end);
    }
  };
  for (; made < 3; ++made) {
    foundry_std_handle& s = h[made];
    if (codes[made] == -2) {
      s = {0, 0, 0};
    } else if (codes[made] == -1) {
      int p[2];
      if (makePipe(p) != 0) {
        int err = errno;
        closePipes(made);
        errno = err;
        *failed_doing = kPipe;
        return -1;
      }
      // Standard input: the child reads, the parent writes; the outputs the other way round.
      s = made == 0 ? foundry_std_handle{2, p[1], p[0]} : foundry_std_handle{2, p[0], p[1]};
    } else {
      s = {1, codes[made], 0};
    }
  }
  int pid = foundry_do_spawn_posix(args, workingDirectory, environment, &h[0], &h[1], &h[2], childGroup,
                           childUser, flags, failed_doing);
  if (pid == -2)
    pid = foundry_do_spawn_fork(args, workingDirectory, environment, &h[0], &h[1], &h[2], childGroup,
                        childUser, flags, failed_doing);
  if (pid == -1) {
    int err = errno;
    closePipes(3);
    errno = err;
    return -1;
  }
  for (int i = 0; i < 3; ++i) {
    if (h[i].behavior != 2) continue;
    close(h[i].child_end);
    *out[i] = h[i].use_fd;
  }
  return pid;
}

int foundry_waitForProcess(pid_t pid, int* pret) {
  int status;
  if (waitpid(pid, &status, 0) < 0) return -1;
  return decodeStatus(status, pret);
}

int foundry_getProcessExitCode(pid_t pid, int* pExitCode) {
  *pExitCode = 0;
  int status;
  pid_t r = waitpid(pid, &status, WNOHANG);
  if (r == 0) return 0;
  if (r > 0 && decodeStatus(status, pExitCode) == 0) return 1;
  if (errno == ECHILD) {
    *pExitCode = 0;
    return 1;
  }
  return -1;
}

int foundry_terminateProcess(pid_t pid) { return kill(pid, SIGTERM) == 0 ? 1 : 0; }

}  // extern "C"
}  // namespace foundry
