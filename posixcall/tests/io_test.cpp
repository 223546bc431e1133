// Opening files: modes, the flag record with its text forms, `openat_`, and the open operations
// in all three flavours, interruptions included.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <pthread.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <chrono>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include <platform/core/read.hpp>
#include <platform/system/mvar.hpp>
#include <platform/system/thread.hpp>

#include "System/Posix/IO/Common.hpp"
#include "expect_throw.hpp"
#include "posix_fixture.hpp"

namespace foundry::io_test {

using namespace posix_fixture;
namespace c = system_posix_io_common;
using c::OpenFileFlags;
using platform::Fd;
using platform::IOException;
using platform::String;

// Checks how a set of open flags travels from the record to the kernel and back to text. Records
// start from the defaults, are changed field by field, and are then turned into bits, passed to
// real opens in temporary directories, or printed, parsed and compared. Successful opens are
// checked against the kernel's own view, failing ones against the raised I/O error. Two tests park
// a thread in the open of a FIFO, wait until the kernel reports it there, and then disturb it with
// a signal or an asynchronous exception.
OpenFileFlags with(void (*set)(OpenFileFlags&)) {
  OpenFileFlags f = c::defaultFileFlags;
  set(f);
  return f;
}

// The open flags the kernel keeps for a descriptor (the "flags:" line of its fdinfo, octal).
int keptFlags(Fd fd) {
  std::ifstream in("/proc/self/fdinfo/" + std::to_string(fd.value));
  for (std::string key; in >> key;) {
    if (key == "flags:") {
      std::string octal;
      in >> octal;
      // Base 8 has to be named, as the text is octal: "02001" gives 1025, which is O_WRONLY with
      // O_APPEND.
      return static_cast<int>(std::stol(octal, nullptr, 8));
    }
  }
  return -1;
}

// Owns one open descriptor and closes it at the end of the scope, also when an ASSERT leaves
// early. It must not be copied: each copy would close the same number again.
struct Closing {
  Fd fd;
  ~Closing() { ::close(fd.value); }
};

TEST(OpenatFlags, TheFieldsBitsAndTheMode) {
  struct Row {
    c::OpenMode mode;
    OpenFileFlags flags;
    int bits;
  };
  // Filled by position: append, exclusive, noctty, nonBlock, trunc, nofollow, creat, cloexec,
  // directory, sync. Moving a field in the record changes what these values mean.
  OpenFileFlags all{true, true, true, true, true, true, 0644u, true, true, true};
  // The expected bits are Linux values as plain numbers. createFlags(0644) comes to 0x241: 1 for
  // write-only, 0x40 for O_CREAT and 0x200 for O_TRUNC; the permission 0644 is not part of the
  // flag bits. A creat of 0 still gives 0x40, because the field counts as set once it holds a
  // value.
  const std::vector<Row> rows = {
      {c::ReadOnly, c::defaultFileFlags, 0},
      {c::WriteOnly, posixcall::detail::createFlags(0644), 0x241},
      {c::ReadWrite, with([](OpenFileFlags& f) { f.sync = true; }), 2 | 0x101000},
      {c::ReadOnly, with([](OpenFileFlags& f) { f.creat = 0u; }), 0x40},
      {c::ReadOnly, with([](OpenFileFlags& f) { f.append = true; }), 0x400},
      {c::ReadOnly, with([](OpenFileFlags& f) { f.exclusive = true; }), 0x80},
      {c::ReadOnly, with([](OpenFileFlags& f) { f.noctty = true; }), 0x100},
      {c::ReadOnly, with([](OpenFileFlags& f) { f.nonBlock = true; }), 0x800},
      {c::ReadOnly, with([](OpenFileFlags& f) { f.trunc = true; }), 0x200},
      {c::ReadOnly, with([](OpenFileFlags& f) { f.nofollow = true; }), 0x20000},
      {c::ReadOnly, with([](OpenFileFlags& f) { f.cloexec = true; }), 0x80000},
      {c::ReadOnly, with([](OpenFileFlags& f) { f.directory = true; }), 0x10000},
      {c::ReadWrite, all,
       2 | 0x400 | 0x80 | 0x100 | 0x800 | 0x200 | 0x20000 | 0x40 | 0x80000 | 0x10000 | 0x101000},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(platform::utf8(platform::show(r.flags)));
    EXPECT_EQ(c::detail::openFlags(r.mode, r.flags), r.bits);
  }
}

TEST(OpenFd, TheKernelKeepsTheFlagsItWasGiven) {
  TempDir dir;
  writeFile(dir / "f", "");
  forEachFlavour([&]<class M>() {
    OpenFileFlags f = c::defaultFileFlags;
    f.append = f.nonBlock = f.cloexec = f.sync = true;
    Closing a{M::openFd(M::path(dir / "f"), c::WriteOnly, f)};
    // O_WRONLY, O_APPEND, O_NONBLOCK, O_CLOEXEC, O_SYNC; the kernel adds O_LARGEFILE (0100000).
    EXPECT_EQ(keptFlags(a.fd) & 07777777 & ~0100000, 01 | 02000 | 04000 | 02000000 | 04010000);
    Closing d{M::openFd(M::path(dir.path()), c::ReadOnly, with([](OpenFileFlags& g) { g.directory = true; }))};
    EXPECT_EQ(keptFlags(d.fd) & 0200000, 0200000);  // O_DIRECTORY
  });
}

TEST(OpenFd, CreateTruncateAndRelativeToADirectory) {
  forEachFlavour([]<class M>() {
    TempDir dir;
    writeFile(dir / "old", "0123456789");
    {
      Closing f{M::createFile(M::path(dir / "old"), 0600)};
      struct stat st {};
      ASSERT_EQ(::fstat(f.fd.value, &st), 0);
      EXPECT_EQ(st.st_size, 0);  // emptied
      EXPECT_EQ(::write(f.fd.value, "ab", 2), 2);
    }
    {
      Closing d{M::openFd(M::path(dir.path()), c::ReadOnly, with([](OpenFileFlags& g) { g.directory = true; }))};
      Closing f{M::createFileAt(d.fd, M::path("new"), 0640)};
      struct stat st {};
      ASSERT_EQ(::stat((dir / "new").c_str(), &st), 0);
      EXPECT_TRUE(S_ISREG(st.st_mode));
      // The umask may clear permission bits, so the check looks for bits outside 0640 and not for
      // equality.
      EXPECT_EQ(st.st_mode & 0777 & ~0640u, 0u);  // no more than the mode asked for
      Closing g{M::openFdAt(d.fd, M::path("old"), c::ReadOnly, c::defaultFileFlags)};
      char buf[4];
      EXPECT_EQ(::read(g.fd.value, buf, 4), 2);
    }
  });
}

TEST(OpenFd, FailuresAreLocatedAtOpenFdAt) {
  forEachFlavour([]<class M>() {
    TempDir dir;
    writeFile(dir / "f", "");
    ASSERT_EQ(::symlink("f", (dir / "l").c_str()), 0);
    // Opens the path, expects the given errno, and checks that the error names the path as passed.
    // The location is "openFdAt" although openFd is what is called.
    auto expectOpenError = [&](int errnum, const std::string& path, c::OpenMode mode, const OpenFileFlags& f) {
      expectErrnoRecord(ioErrorOf([&] { static_cast<void>(M::openFd(M::path(path), mode, f)); }), errnum,
                        U"openFdAt", platform::fromUtf8(path));
    };
    expectOpenError(ENOENT, dir / "no", c::ReadOnly, c::defaultFileFlags);
    expectOpenError(EEXIST, dir / "f", c::WriteOnly, with([](OpenFileFlags& g) {
                      g.exclusive = true;
                      g.creat = 0600u;
                    }));
    expectOpenError(ENOTDIR, dir / "f", c::ReadOnly, with([](OpenFileFlags& g) { g.directory = true; }));
    // The link's target exists, so without nofollow this open would succeed; with it the kernel
    // answers ELOOP.
    expectOpenError(ELOOP, dir / "l", c::ReadOnly, with([](OpenFileFlags& g) { g.nofollow = true; }));
    expectErrnoRecord(ioErrorOf([&] { static_cast<void>(M::createFile(M::path(dir / "no/x"), 0600)); }), ENOENT,
                      U"openFdAt", platform::fromUtf8(dir / "no/x"));
    expectErrnoRecord(ioErrorOf([&] {
                        // A descriptor number that is not open. The path has to be relative, since
                        // openat ignores the directory descriptor for an absolute path and could
                        // not give EBADF.
                        static_cast<void>(M::createFileAt(Fd{1'000'000}, M::path("x"), 0600));
                      }),
                      EBADF, U"openFdAt", String(U"x"));
  });
  // The raw primitive raises nothing: -1 and errno.
  errno = 0;
  EXPECT_EQ(c::openat_(std::nullopt, "/no/such/file", c::ReadOnly, c::defaultFileFlags), -1);
  EXPECT_EQ(errno, ENOENT);
}

// The thread that opens a FIFO for reading waits until a writer opens it; `ready` holds its
// kernel thread id once it runs.
bool inOpenat(pid_t tid) {
  // For a blocked thread the first word here is the number of the system call it waits in; for a
  // runnable one it is "running". That word, or an empty one when the file can't be read, does not
  // match.
  std::ifstream in("/proc/self/task/" + std::to_string(tid) + "/syscall");
  std::string number;
  in >> number;
  return number == std::to_string(SYS_openat);
}
void waitUntilInOpenat(pid_t tid) {
  // Polls up to 2000 times, a millisecond or more apart, so this wait is bounded at about two
  // seconds.
  for (int k = 0; k < 2000 && !inOpenat(tid); ++k) std::this_thread::sleep_for(std::chrono::milliseconds(1));
  ASSERT_TRUE(inOpenat(tid));
}

// Written by the signal handler and read by the test's thread, so it has to be atomic. It outlives
// the test, which sets it to 0 first.
std::atomic<int> signalsSeen{0};
extern "C" void countSignal(int) { ++signalsSeen; }

TEST(OpenFd, AnOpenInterruptedByASignalIsMadeAgain) {
  TempDir dir;
  const std::string fifo = dir / "fifo";
  ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
  // A handler that does not restart the calls it interrupts.
  struct sigaction sa {}, old {};
  // The braces above zeroed sa_flags, so SA_RESTART is off and the interrupted open returns EINTR
  // instead of being resumed by the kernel.
  sa.sa_handler = countSignal;
  sigemptyset(&sa.sa_mask);
  ASSERT_EQ(::sigaction(SIGUSR1, &sa, &old), 0);
  signalsSeen = 0;
  std::atomic<pid_t> tid{0};
  char got = 0;
  std::thread reader([&] {
    tid = static_cast<pid_t>(::syscall(SYS_gettid));
    Fd fd = system_posix_io_posixstring::openFd(posixPath(fifo), c::ReadOnly, c::defaultFileFlags);
    EXPECT_EQ(::read(fd.value, &got, 1), 1);
    ::close(fd.value);
  });
  while (tid == 0) std::this_thread::yield();
  // The signal must arrive while the thread is inside the open; sent earlier, it would run the
  // handler and interrupt nothing.
  waitUntilInOpenat(tid);
  ::pthread_kill(reader.native_handle(), SIGUSR1);
  while (signalsSeen == 0) std::this_thread::yield();
  // Interrupted, and in the same open again.
  waitUntilInOpenat(tid);
  int w = ::open(fifo.c_str(), O_WRONLY);
  ASSERT_GE(w, 0);
  EXPECT_EQ(::write(w, "x", 1), 1);
  ::close(w);
  // got is a plain char written by the reader, so it may be read only after the join.
  reader.join();
  EXPECT_EQ(got, 'x');
  EXPECT_EQ(signalsSeen, 1);
  ::sigaction(SIGUSR1, &old, nullptr);
}

TEST(OpenFd, AThreadWaitingInAnOpenReceivesAnAsynchronousException) {
  TempDir dir;
  const std::string fifo = dir / "fifo";
  ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
  auto done = platform::newEmptyMVar<int>();
  std::atomic<pid_t> tid{0};
  // done is captured by copy, the rest by reference. The locals stay valid for the thread because
  // the test does not end before takeMVar has received its report.
  platform::ThreadId t = platform::forkIO([&, done] {
    tid = static_cast<pid_t>(::syscall(SYS_gettid));
    try {
      // Masked interruptibly, as a bracket's acquisition is: the wait is still interruptible.
      platform::mask_([&] {
        static_cast<void>(system_posix_io::openFd(platform::fromUtf8(fifo), c::ReadOnly, c::defaultFileFlags));
      });
      platform::putMVar(done, 1);
    } catch (const platform::AsyncException& e) {
      // The report tells the outcomes apart: 1 if the open returned, 2 for ThreadKilled, 3 for
      // another asynchronous exception.
      platform::putMVar(done, e.kind() == platform::AsyncException::ThreadKilled ? 2 : 3);
    }
  });
  while (tid == 0) std::this_thread::yield();
  waitUntilInOpenat(tid);
  platform::killThread(t);
  EXPECT_EQ(platform::takeMVar(done), 2);
}

TEST(OpenFileFlags, Display) {
  EXPECT_EQ(platform::show(c::defaultFileFlags),
            U"OpenFileFlags {append = False, exclusive = False, noctty = False, nonBlock = False, "
            U"trunc = False, nofollow = False, creat = Nothing, cloexec = False, directory = False, "
            U"sync = False}");
  // createFlags sets trunc and creat; the mode 0644 is printed in decimal, 6*64 + 4*8 + 4 = 420.
  OpenFileFlags f = posixcall::detail::createFlags(0644);
  f.sync = true;
  String arg;
  // Precedence 11 is that of a function argument, where the record gets parentheses; the bare
  // constructor ReadWrite further down gets none.
  platform::showsPrec(11, f, arg);
  EXPECT_EQ(arg, U"(OpenFileFlags {append = False, exclusive = False, noctty = False, nonBlock = False, "
                 U"trunc = True, nofollow = False, creat = Just 420, cloexec = False, directory = False, "
                 U"sync = True})");
  EXPECT_EQ(platform::show(std::vector<c::OpenMode>{c::ReadOnly, c::WriteOnly, c::ReadWrite}),
            U"[ReadOnly,WriteOnly,ReadWrite]");
  String mode;
  platform::showsPrec(11, c::ReadWrite, mode);
  EXPECT_EQ(mode, U"ReadWrite");
}

TEST(OpenFileFlags, ParseBackEveryForm) {
  std::vector<OpenFileFlags> values = {c::defaultFileFlags};
  // One record for each boolean field, with that field alone set. The bound must match the length
  // of fields, and the pointers are taken anew each round because f is a new object.
  for (int bit = 0; bit < 9; ++bit) {
    OpenFileFlags f = c::defaultFileFlags;
    bool* fields[] = {&f.append, &f.exclusive, &f.noctty, &f.nonBlock, &f.trunc,
                      &f.nofollow, &f.cloexec, &f.directory, &f.sync};
    *fields[bit] = true;
    values.push_back(f);
  }
  for (platform::FileMode m : {0u, 0644u, 0x80000000u, 0xFFFFFFFFu}) {
    // with takes a plain function pointer, so its lambda can't capture m; the mode is set on the
    // stored record.
    values.push_back(with([](OpenFileFlags& g) { g.trunc = true; }));
    values.back().creat = m;
  }
  for (const OpenFileFlags& f : values) {
    String text = platform::show(f);
    SCOPED_TRACE(platform::utf8(text));
    EXPECT_EQ(platform::read<OpenFileFlags>(text), f);
    EXPECT_EQ(platform::read<OpenFileFlags>(U" ( (" + text + U") ) "), f);
    // Reading at precedence 11 still accepts the record without parentheses, and finds exactly one
    // parse.
    EXPECT_EQ(platform::readsPrec<OpenFileFlags>(11, text).size(), 1u);
  }
  EXPECT_EQ(platform::read<std::vector<OpenFileFlags>>(platform::show(values)), values);
  // Values in parentheses and free spacing.
  EXPECT_EQ(platform::read<OpenFileFlags>(
                U"OpenFileFlags{append=(True),exclusive=False,noctty=False,nonBlock=False,trunc=False,"
                U"nofollow=False,creat=(Just (420)),cloexec=False,directory=False,sync=False}"),
            with([](OpenFileFlags& g) {
              g.append = true;
              g.creat = 420u;
            }));
  EXPECT_EQ(platform::read<c::OpenMode>(U"ReadWrite"), c::ReadWrite);
  EXPECT_EQ(platform::read<c::OpenMode>(U" ((WriteOnly)) "), c::WriteOnly);
}

TEST(OpenFileFlags, UnknownTextHasNoParse) {
  const String good = platform::show(c::defaultFileFlags);
  // Each text must fail both as a flag record and as an OpenMode. The creat values -1 and
  // 4294967296 (2^32) lie just outside the mode's range and must be refused, not wrapped round to
  // 4294967295 and 0.
  std::vector<String> bad = {
      U"readOnly", U"ReadOnly1", U"Read Only",
      // a field missing, out of order, misnamed or of the wrong type
      U"OpenFileFlags {append = False}",
      U"OpenFileFlags {exclusive = False, append = False, noctty = False, nonBlock = False, trunc = False, "
      U"nofollow = False, creat = Nothing, cloexec = False, directory = False, sync = False}",
      U"OpenFileFlags {append = False, exclusive = False, noctty = False, nonBlock = False, trunc = False, "
      U"nofollow = False, create = Nothing, cloexec = False, directory = False, sync = False}",
      U"OpenFileFlags {append = 1, exclusive = False, noctty = False, nonBlock = False, trunc = False, "
      U"nofollow = False, creat = Nothing, cloexec = False, directory = False, sync = False}",
      U"OpenFileFlags {append = False, exclusive = False, noctty = False, nonBlock = False, trunc = False, "
      U"nofollow = False, creat = Just (-1), cloexec = False, directory = False, sync = False}",
      U"OpenFileFlags {append = False, exclusive = False, noctty = False, nonBlock = False, trunc = False, "
      U"nofollow = False, creat = Just 4294967296, cloexec = False, directory = False, sync = False}",
      good.substr(0, good.size() - 1), good + U"}", U"OpenFileFlags", U"",
  };
  for (const String& s : bad) {
    EXPECT_EQ(platform::readMaybe<OpenFileFlags>(s), std::nullopt) << platform::utf8(s);
    EXPECT_EQ(platform::readMaybe<c::OpenMode>(s), std::nullopt) << platform::utf8(s);
  }
  EXPECT_EQ(platform::readEither<OpenFileFlags>(U"OpenFileFlags {}"),
            (platform::Either<String, OpenFileFlags>::left(U"Prelude.read: no parse")));
}

TEST(OpenFileFlags, OrderFieldByField) {
  auto justMode = [](platform::FileMode m) {
    OpenFileFlags f = c::defaultFileFlags;
    f.creat = m;
    return f;
  };
  // An absent mode sorts before a present one, even before 0.
  EXPECT_LT(c::defaultFileFlags, justMode(0));
  EXPECT_LT(justMode(1), justMode(0x80000000u));  // unsigned
  EXPECT_LT(justMode(0xFFFFFFFFu), with([](OpenFileFlags& g) { g.nofollow = true; }));  // an earlier field decides
  // directory stands before sync: the left record has directory False and so is smaller, though
  // its sync is True.
  EXPECT_LT(with([](OpenFileFlags& g) { g.sync = true; }), with([](OpenFileFlags& g) { g.directory = true; }));
  EXPECT_LT(c::ReadOnly, c::WriteOnly);
  EXPECT_LT(c::WriteOnly, c::ReadWrite);
  EXPECT_FALSE(c::append(c::defaultFileFlags));
  EXPECT_EQ(c::creat(justMode(7)), platform::Maybe<platform::FileMode>(7));
}

}  // namespace foundry::io_test
