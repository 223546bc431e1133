// The descriptor operations: closing, duplicating, pipes, seeking, the four options, record locks
// seen from another process, raw and string reads and writes, and the conversions between
// descriptors and the platform's handles.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <pthread.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstring>
#include <fstream>
#include <functional>
#include <string>
#include <thread>
#include <tuple>
#include <vector>

#include <platform/system/handle.hpp>

#include "System/Posix/IO.hpp"
#include "System/Posix/IO/ByteString.hpp"
#include "expect_throw.hpp"
#include "posix_fixture.hpp"

namespace foundry::io_fd_test {

using namespace posix_fixture;
namespace c = system_posix_io_common;
using platform::ByteString;
using platform::Fd;
using platform::IOException;
using platform::SeekMode;
using platform::String;

// Owns a raw descriptor for a test's scope. The destructor calls `::close` and drops its result,
// so it cannot throw. Don't copy one, and don't wrap a descriptor the test closes itself or gives
// to a handle: the number would be closed twice, and may belong to another file by then.
struct Closing {
  Fd fd;
  ~Closing() { ::close(fd.value); }
};

// The pointer carries no length, so the caller passes the count itself: 4 for "ping", leaving out
// the terminating zero.
const platform::Word8* bytes(const char* s) { return reinterpret_cast<const platform::Word8*>(s); }
// Takes the length from the ByteString, so a zero byte inside it does not cut the text short.
std::string text(const ByteString& b) { return std::string(reinterpret_cast<const char*>(b.data()), b.size()); }

// The status flags the kernel keeps for a descriptor (the "flags:" line of its fdinfo, octal).
int statusFlags(Fd fd) {
  // A closed descriptor has no fdinfo entry: the stream fails to open, the loop never runs and the
  // answer is -1.
  std::ifstream in("/proc/self/fdinfo/" + std::to_string(fd.value));
  // Reads word by word, not line by line: keys and values both pass through `key`, and the word
  // after "flags:" is the number wanted.
  for (std::string key; in >> key;) {
    if (key == "flags:") {
      std::string octal;
      in >> octal;
      // Base 8 must be given: "0100001" is 32769, the write-only bit plus 0100000, not a hundred
      // thousand and one.
      return static_cast<int>(std::stol(octal, nullptr, 8));
    }
  }
  return -1;
}

TEST(Descriptors, StandardPipeDupAndClose) {
  EXPECT_EQ(c::stdInput, Fd{0});
  EXPECT_EQ(c::stdOutput, Fd{1});
  EXPECT_EQ(c::stdError, Fd{2});
  auto [r, w] = c::createPipe();
  // The four bytes fit in the pipe's buffer, so this write returns although nobody is reading yet.
  EXPECT_EQ(c::fdWriteBuf(w, bytes("ping"), 4), 4u);
  Fd r2 = c::dup(r);
  EXPECT_NE(r2, r);
  platform::Word8 buf[8];
  EXPECT_EQ(c::fdReadBuf(r2, buf, 8), 4u);  // the copy reads the same pipe
  EXPECT_EQ(std::memcmp(buf, "ping", 4), 0);
  TempDir dir;
  writeFile(dir / "f", "");
  // `f` keeps its number when `dupTo` puts the pipe behind it, so the destructor closes the pipe's
  // copy; the file itself was closed by `dupTo`.
  Closing f{Fd{::open((dir / "f").c_str(), O_RDWR)}};
  EXPECT_EQ(c::dupTo(w, f.fd), f.fd);  // f now writes into the pipe
  EXPECT_EQ(c::fdWriteBuf(f.fd, bytes("x"), 1), 1u);
  EXPECT_EQ(c::fdReadBuf(r, buf, 8), 1u);
  c::closeFd(r2);
  c::closeFd(r);
  c::closeFd(w);
  // Nothing has been opened since `r` was closed, so its number is still free and gives EBADF. An
  // open placed in between could take the number and change the result.
  expectErrnoRecord(ioErrorOf([&] { c::closeFd(r); }), EBADF, U"closeFd", std::nullopt);
  expectErrnoRecord(ioErrorOf([&] { static_cast<void>(c::dup(r)); }), EBADF, U"dup", std::nullopt);
  expectErrnoRecord(ioErrorOf([&] { c::dupTo(r, Fd{1000}); }), EBADF, U"dupTo", std::nullopt);
  EXPECT_THROW_TEXT(c::closeFd(Fd{-1}), IOException, U"closeFd: invalid argument (Bad file descriptor)");
}

TEST(Descriptors, SeekCountsFromEachBase) {
  TempDir dir;
  writeFile(dir / "f", "0123456789");
  Closing f{Fd{::open((dir / "f").c_str(), O_RDONLY)}};
  // The offsets build on each other: 3 from the start, 3 + 2 = 5, then 10 - 1 = 9, which leaves
  // one byte, '9', to read.
  EXPECT_EQ(c::fdSeek(f.fd, SeekMode::AbsoluteSeek, 3), 3);
  EXPECT_EQ(c::fdSeek(f.fd, SeekMode::RelativeSeek, 2), 5);
  EXPECT_EQ(c::fdSeek(f.fd, SeekMode::SeekFromEnd, -1), 9);
  platform::Word8 b = 0;
  EXPECT_EQ(c::fdReadBuf(f.fd, &b, 1), 1u);
  EXPECT_EQ(b, '9');
  // A seek to before the start of the file is an invalid argument; a pipe, below, has no position
  // at all and gives ESPIPE.
  expectErrnoRecord(ioErrorOf([&] { c::fdSeek(f.fd, SeekMode::AbsoluteSeek, -1); }), EINVAL, U"fdSeek",
                    std::nullopt);
  auto [r, w] = c::createPipe();
  Closing cr{r}, cw{w};
  expectErrnoRecord(ioErrorOf([&] { c::fdSeek(r, SeekMode::AbsoluteSeek, 0); }), ESPIPE, U"fdSeek",
                    std::nullopt);
}

// Each row sets and clears one option and compares whole flag words with a snapshot, so a
// neighbouring bit that changes fails the test too. SynchronousWrites has no row: on Linux, fcntl
// cannot change the sync bits of an open file, so that option is only queried, on files opened
// with them.
TEST(FdOption, EachOptionIsItsBitAndOnlyItsBit) {
  TempDir dir;
  writeFile(dir / "f", "");
  struct Row {
    c::FdOption option;
    int shownBit;   // the bit in the descriptor's fdinfo flags (close-on-exec shows there too)
    int fdFlagBit;  // the bit in the descriptor flags
  };
  const std::vector<Row> rows = {
      {c::AppendOnWrite, O_APPEND, 0},
      {c::NonBlockingRead, O_NONBLOCK, 0},
      {c::CloseOnExec, O_CLOEXEC, FD_CLOEXEC},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(static_cast<int>(row.option));
    // Opened anew for each row, so flags left by one row cannot reach the next.
    Closing f{Fd{::open((dir / "f").c_str(), O_WRONLY)}};
    const int before = statusFlags(f.fd), fdBefore = ::fcntl(f.fd.value, F_GETFD);
    EXPECT_FALSE(c::queryFdOption(f.fd, row.option));
    c::setFdOption(f.fd, row.option, true);
    EXPECT_TRUE(c::queryFdOption(f.fd, row.option));
    EXPECT_EQ(statusFlags(f.fd), before | row.shownBit);
    // For the rows whose `fdFlagBit` is 0 this demands that the descriptor flags did not move at
    // all.
    EXPECT_EQ(::fcntl(f.fd.value, F_GETFD), fdBefore | row.fdFlagBit);
    c::setFdOption(f.fd, row.option, false);
    EXPECT_FALSE(c::queryFdOption(f.fd, row.option));
    EXPECT_EQ(statusFlags(f.fd), before);
    EXPECT_EQ(::fcntl(f.fd.value, F_GETFD), fdBefore);
  }
  // Either bit of O_SYNC answers true: O_DSYNC alone is 0x1000 (0o10000).
  Closing d{Fd{::open((dir / "f").c_str(), O_WRONLY | O_DSYNC)}};
  // The mask 04010000 holds both bits of O_SYNC; getting 010000 back shows that only the O_DSYNC
  // one is set here.
  EXPECT_EQ(statusFlags(d.fd) & 04010000, 010000);
  EXPECT_TRUE(c::queryFdOption(d.fd, c::SynchronousWrites));
  Closing s{Fd{::open((dir / "f").c_str(), O_WRONLY | O_SYNC)}};
  EXPECT_TRUE(c::queryFdOption(s.fd, c::SynchronousWrites));
  Closing n{Fd{::open((dir / "f").c_str(), O_WRONLY)}};
  EXPECT_FALSE(c::queryFdOption(n.fd, c::SynchronousWrites));
  expectErrnoRecord(ioErrorOf([&] { static_cast<void>(c::queryFdOption(Fd{-1}, c::CloseOnExec)); }), EBADF,
                    U"queryFdOption", std::nullopt);
  expectErrnoRecord(ioErrorOf([&] { c::setFdOption(Fd{-1}, c::AppendOnWrite, true); }), EBADF,
                    U"setFdOption", std::nullopt);
}

TEST(FdReadBuf, CountsZeroAndTheEnd) {
  // A count of 0 makes no call (a closed descriptor answers 0); a write of 0 still makes one.
  EXPECT_EQ(c::fdReadBuf(Fd{-1}, nullptr, 0), 0u);
  // The null buffer is never touched: the kernel rejects the descriptor first.
  expectErrnoRecord(ioErrorOf([] { c::fdWriteBuf(Fd{-1}, nullptr, 0); }), EBADF, U"fdWriteBuf", std::nullopt);
  expectErrnoRecord(ioErrorOf([] {
                      platform::Word8 b;
                      static_cast<void>(c::fdReadBuf(Fd{-1}, &b, 1));
                    }),
                    EBADF, U"fdReadBuf", std::nullopt);
  auto [r, w] = c::createPipe();
  Closing cr{r};
  // This is the pipe's last write end. While one stays open, reading the empty pipe blocks instead
  // of reporting the end.
  c::closeFd(w);
  platform::Word8 b;
  EXPECT_EQ(c::fdReadBuf(r, &b, 1), 0u);  // the end of the input is 0, not an error
}

TEST(FdRead, OneReadStraightIntoTheResult) {
  namespace bs = system_posix_io_bytestring;
  namespace cs = system_posix_io;
  // A count of 0 reads nothing, even from a closed descriptor.
  EXPECT_TRUE(bs::fdRead(Fd{-1}, 0).empty());
  EXPECT_EQ(cs::fdRead(Fd{-1}, 0), (std::pair<String, platform::ByteCount>(U"", 0)));
  auto [r, w] = c::createPipe();
  Closing cr{r}, cw{w};
  // One read: fewer bytes than asked come back as they are, the next write is not waited for.
  EXPECT_EQ(bs::fdWrite(w, ByteString::fromString("abc")), 3u);
  EXPECT_EQ(text(bs::fdRead(r, 10)), "abc");
  // The locale encoding: bytes counted, not characters; an undecodable byte round-trips.
  EXPECT_EQ(cs::fdWrite(w, U"café"), 5u);
  // Four characters but five bytes, because é takes two in UTF-8; the counts hold only when the
  // locale encoding is UTF-8.
  EXPECT_EQ(cs::fdRead(r, 100), (std::pair<String, platform::ByteCount>(U"café", 5)));
  EXPECT_EQ(bs::fdWrite(w, ByteString::fromString("\xff!")), 2u);
  // The byte 0xFF is no valid UTF-8 and comes back as the lone surrogate 0xDC00 + 0xFF = 0xDCFF,
  // still counted as one byte.
  EXPECT_EQ(cs::fdRead(r, 100), (std::pair<String, platform::ByteCount>(U"\xDCFF!", 2)));
  // Too large for a signed size: refused before any read.
  EXPECT_THROW_TEXT(bs::fdRead(r, platform::ByteCount{1} << 63), platform::ErrorCall, U"fdRead: negative size");
  // The error names `fdReadBuf`, the call underneath, not `fdRead`; likewise `fdWrite` reports
  // `fdWriteBuf`.
  expectErrnoRecord(ioErrorOf([&] { static_cast<void>(bs::fdRead(Fd{-1}, 1)); }), EBADF, U"fdReadBuf",
                    std::nullopt);
  expectErrnoRecord(ioErrorOf([&] { static_cast<void>(cs::fdWrite(Fd{-1}, U"x")); }), EBADF, U"fdWriteBuf",
                    std::nullopt);
}

TEST(FdRead, TheEndOfTheInputRaisesInBothForms) {
  auto [r, w] = c::createPipe();
  Closing cr{r};
  c::closeFd(w);
  // No system call fails at the end of input, so there is no errno to check and the whole
  // exception is compared. `fdReadBuf` answers 0 in the same situation.
  const IOException eof(std::nullopt, platform::IOErrorType::EOF_, U"fdRead", U"EOF", std::nullopt,
                        std::nullopt);
  EXPECT_EQ(ioErrorOf([&] { static_cast<void>(system_posix_io_bytestring::fdRead(r, 4)); }), eof);
  EXPECT_EQ(ioErrorOf([&] { static_cast<void>(system_posix_io::fdRead(r, 4)); }), eof);
  EXPECT_EQ(platform::show(eof), U"fdRead: end of file (EOF)");
}

// Shared by the signal handler and the waiting test thread, hence atomic; the test sets it back to
// 0 before use.
std::atomic<int> signalsSeen{0};
extern "C" void countReadSignal(int) { ++signalsSeen; }

// Tells whether a thread is blocked in read(2). The first word of its syscall file is the call's
// number while it is blocked and "running" otherwise; a missing file leaves `number` empty, which
// is also false.
bool inRead(pid_t tid) {
  std::ifstream in("/proc/self/task/" + std::to_string(tid) + "/syscall");
  std::string number;
  in >> number;
  return number == std::to_string(SYS_read);
}

// Order matters: wait until the reader blocks, signal it, wait for the handler, see it blocked
// again, and only then write. Data written earlier could end the first read and leave nothing to
// interrupt.
TEST(FdRead, AReadInterruptedByASignalIsMadeAgain) {
  // A handler that does not restart the calls it interrupts.
  struct sigaction sa {}, old {};
  // `sa_flags` stays 0, without SA_RESTART, so the interrupted read fails with EINTR and the
  // repeat has to come from `fdRead`.
  sa.sa_handler = countReadSignal;
  sigemptyset(&sa.sa_mask);
  ASSERT_EQ(::sigaction(SIGUSR1, &sa, &old), 0);
  signalsSeen = 0;
  auto [r, w] = c::createPipe();
  Closing cr{r}, cw{w};
  // 0 means the reader has not published its id yet; no thread has that id.
  std::atomic<pid_t> tid{0};
  ByteString got;
  std::thread reader([&, r = r] {
    // The kernel's thread id, which names the directory under /proc/self/task; the pthread handle
    // would not do.
    tid = static_cast<pid_t>(::syscall(SYS_gettid));
    got = system_posix_io_bytestring::fdRead(r, 16);
  });
  while (tid == 0) std::this_thread::yield();
  // Bounded at 2000 sleeps of 1 ms, roughly two seconds, so a reader that never blocks cannot hang
  // the test here.
  for (int k = 0; k < 2000 && !inRead(tid); ++k) std::this_thread::sleep_for(std::chrono::milliseconds(1));
  ::pthread_kill(reader.native_handle(), SIGUSR1);
  while (signalsSeen == 0) std::this_thread::yield();
  for (int k = 0; k < 2000 && !inRead(tid); ++k) std::this_thread::sleep_for(std::chrono::milliseconds(1));
  EXPECT_TRUE(inRead(tid));  // in the read again
  ASSERT_EQ(::write(w.value, "late", 4), 4);
  // `got` is written by the reader thread, so it may be looked at only after the join.
  reader.join();
  EXPECT_EQ(text(got), "late");
  ::sigaction(SIGUSR1, &old, nullptr);
}

// ---- Record locks, seen from a forked child (one process's locks never conflict) -----------

c::FileLock lockOf(c::LockRequest kind, platform::FileOffset start, platform::FileOffset len) {
  // Offsets count from the start of the file. A length of 0 reaches to the end of the file however
  // far it grows, so (0, 0) covers everything.
  return c::FileLock(kind, SeekMode::AbsoluteSeek, start, len);
}

// Record locks belong to a process, and closing any descriptor of the file drops all the locks
// that process has on it. The parent must therefore keep `f` open and not open and close the file
// a second time while the children look. Each child returns 0 for success and a different number
// for each failed check.
TEST(Locks, AnotherProcessSeesTheLockAndItsHolder) {
  TempDir dir;
  writeFile(dir / "f", "0123456789");
  Closing f{Fd{::open((dir / "f").c_str(), O_RDWR)}};
  // Taken before the fork: inside the child, `getpid` would give the child's own id, not the
  // holder's.
  const platform::ProcessID self = ::getpid();
  c::setLock(f.fd, lockOf(c::WriteLock, 0, 10));
  // This process's own lock is no conflict to it.
  EXPECT_EQ(c::getLock(f.fd, lockOf(c::WriteLock, 0, 0)), std::nullopt);
  EXPECT_EQ(inChild([&] {
              Closing g{Fd{::open((dir / "f").c_str(), O_RDWR)}};
              // Asks relative to the new descriptor's position, 0, yet the answer describes the
              // holder's lock, counted from the start of the file.
              auto held = c::getLock(g.fd, c::FileLock(c::ReadLock, SeekMode::RelativeSeek, 0, 0));
              if (held != std::make_optional(std::make_pair(self, lockOf(c::WriteLock, 0, 10)))) return 1;
              // The lock covers bytes 0 to 9 and this asks about 10 to 14.
              if (c::getLock(g.fd, lockOf(c::WriteLock, 10, 5)) != std::nullopt) return 2;  // past it
              try {
                c::setLock(g.fd, lockOf(c::ReadLock, 5, 1));
                return 3;
              } catch (const IOException& e) {
                // POSIX allows either errno for a lock that is refused.
                if (e.ioe_location() != U"setLock" || (e.ioe_errno() != EAGAIN && e.ioe_errno() != EACCES)) {
                  return 4;
                }
              }
              return 0;
            }),
            0);
  // A read lock is shared: another reader sees no conflict, a writer sees the reader.
  c::setLock(f.fd, lockOf(c::ReadLock, 0, 10));
  EXPECT_EQ(inChild([&] {
              Closing g{Fd{::open((dir / "f").c_str(), O_RDWR)}};
              if (c::getLock(g.fd, lockOf(c::ReadLock, 0, 10)) != std::nullopt) return 1;
              // Asks about byte 3 alone, but the answer gives the whole conflicting lock, 0 to 9.
              auto held = c::getLock(g.fd, lockOf(c::WriteLock, 3, 1));
              if (held != std::make_optional(std::make_pair(self, lockOf(c::ReadLock, 0, 10)))) return 2;
              return 0;
            }),
            0);
  c::setLock(f.fd, lockOf(c::Unlock, 0, 0));
  EXPECT_EQ(inChild([&] {
              Closing g{Fd{::open((dir / "f").c_str(), O_RDWR)}};
              // A lock left behind by the parent would make this call block instead of returning.
              c::waitToSetLock(g.fd, lockOf(c::WriteLock, 0, 0));  // nothing to wait for
              return c::getLock(g.fd, lockOf(c::WriteLock, 0, 0)) == std::nullopt ? 0 : 1;
            }),
            0);
  expectErrnoRecord(ioErrorOf([] { c::setLock(Fd{-1}, lockOf(c::ReadLock, 0, 0)); }), EBADF, U"setLock",
                    std::nullopt);
  expectErrnoRecord(ioErrorOf([] { static_cast<void>(c::getLock(Fd{-1}, lockOf(c::ReadLock, 0, 0))); }),
                    EBADF, U"getLock", std::nullopt);
}

// Has to exist although it does nothing: SIGALRM's default action would end the child, and an
// ignored signal would not interrupt the wait.
extern "C" void ignoreAlarm(int) {}

TEST(Locks, AWaitInterruptedByASignalRaisesInsteadOfWaitingAgain) {
  TempDir dir;
  writeFile(dir / "f", "x");
  Closing f{Fd{::open((dir / "f").c_str(), O_RDWR)}};
  c::setLock(f.fd, lockOf(c::WriteLock, 0, 0));
  EXPECT_EQ(inChild([&] {
              struct sigaction sa {};
              sa.sa_handler = ignoreAlarm;  // no SA_RESTART
              sigemptyset(&sa.sa_mask);
              ::sigaction(SIGALRM, &sa, nullptr);
              ::alarm(1);
              Closing g{Fd{::open((dir / "f").c_str(), O_RDWR)}};
              try {
                // The parent holds its lock throughout, so only the alarm can end this wait.
                // Unlike `fdRead`, the call passes EINTR on to its caller.
                c::waitToSetLock(g.fd, lockOf(c::WriteLock, 0, 0));
                return 1;
              } catch (const IOException& e) {
                return e.ioe_location() == U"waitToSetLock" && e.ioe_errno() == EINTR ? 0 : 2;
              }
            }),
            0);
}

TEST(Locks, UnknownKernelAnswersAbort) {
  EXPECT_EQ(c::detail::int2req(1), c::WriteLock);
  EXPECT_EQ(c::detail::int2mode(2), SeekMode::SeekFromEnd);
  struct Row {
    // Discards the result, so conversions with different return types fit in one table.
    std::function<void()> convert;
    String message;
  };
  const std::vector<Row> rows = {
      {[] { static_cast<void>(c::detail::int2req(3)); }, U"int2req: bad argument"},
      {[] { static_cast<void>(c::detail::int2mode(-1)); }, U"int2mode: bad argument"},
  };
  for (const Row& row : rows) {
    try {
      row.convert();
      ADD_FAILURE() << "no ErrorCall";
    } catch (const platform::ErrorCall& e) {
      EXPECT_EQ(e.message(), row.message);
      // An ASSERT, because the lines below index the first entry.
      ASSERT_EQ(e.callStack().size(), 1u);
      EXPECT_EQ(e.callStack()[0].first, U"error");
      EXPECT_EQ(e.callStack()[0].second.srcLocModule, "System.Posix.IO.Common");
    }
  }
}

// ---- Descriptors and handles ---------------------------------------------------------------

TEST(FdToHandle, TheHandleOwnsTheDescriptorWithItsAccessMode) {
  auto [r, w] = c::createPipe();
  // From here the handles own both descriptors, so neither is wrapped in `Closing`; `hClose`
  // closes them.
  platform::Handle in = c::fdToHandle(r);
  platform::Handle out = c::fdToHandle(w);
  EXPECT_EQ(platform::show(in), U"{handle: <file descriptor: " + platform::show(r.value) + U">}");
  platform::hPutBuf(out, "abc", 3);
  // Without the flush "abc" could stay in the buffer of `out`, and the `hGetBuf` below would wait
  // for it in the same thread.
  platform::hFlush(out);
  // Four zeroed bytes for three read, so the text is terminated for the string comparison.
  char buf[4] = {};
  EXPECT_EQ(platform::hGetBuf(in, buf, 3), 3);
  EXPECT_STREQ(buf, "abc");
  EXPECT_THROW_TEXT(platform::hPutBuf(in, "x", 1), IOException,
                    U"{handle: <file descriptor: " + platform::show(r.value) +
                        U">}: hPutBuf: illegal operation (handle is not open for writing)");
  platform::hClose(in);
  platform::hClose(out);
  EXPECT_EQ(::fcntl(r.value, F_GETFD), -1);  // closed with the handle
  expectErrnoRecord(ioErrorOf([&] { static_cast<void>(c::fdToHandle(r)); }), EBADF, U"fdToHandle",
                    std::nullopt);
}

TEST(HandleToFd, BufferedOutputIsWrittenAndTheDescriptorStaysOpen) {
  TempDir dir;
  Fd fd{::open((dir / "f").c_str(), O_RDWR | O_CREAT, 0600)};
  platform::Handle h = c::fdToHandle(fd);
  // No flush follows on purpose of the check: the 8 bytes `stat` finds below must have been
  // written by `handleToFd`.
  platform::hPutBuf(h, "buffered", 8);
  EXPECT_EQ(c::handleToFd(h), fd);
  struct stat st {};
  ASSERT_EQ(::stat((dir / "f").c_str(), &st), 0);
  EXPECT_EQ(st.st_size, 8);
  EXPECT_EQ(c::fdWriteBuf(fd, bytes("!"), 1), 1u);  // still open, and the caller's
  // The handle is closed for good: I/O raises, closing does nothing to the descriptor.
  EXPECT_THROW_TEXT(platform::hPutBuf(h, "x", 1), IOException,
                    U"{handle: <file descriptor: " + platform::show(fd.value) +
                        U">}: hPutBuf: illegal operation (handle is closed)");
  platform::hClose(h);
  EXPECT_NE(::fcntl(fd.value, F_GETFD), -1);
  EXPECT_THROW_TEXT(static_cast<void>(c::handleToFd(h)), IOException,
                    U"{handle: <file descriptor: " + platform::show(fd.value) +
                        U">}: handleToFd: illegal operation (handle is closed)");
  // `handleToFd` gave the descriptor back, so closing it is the test's job again.
  c::closeFd(fd);
}

TEST(HandleToFd, ReadAheadIsGivenBackToASeekableFile) {
  // Mended: the bytes the handle had read ahead were lost to the descriptor's reader.
  TempDir dir;
  writeFile(dir / "f", "0123456789");
  Fd fd{::open((dir / "f").c_str(), O_RDONLY)};
  platform::Handle h = c::fdToHandle(fd);
  char first = 0;
  ASSERT_EQ(platform::hGetBuf(h, &first, 1), 1);  // the handle reads ahead the whole file
  EXPECT_EQ(first, '0');
  // The descriptor stood at 10 after the read-ahead; with one byte consumed it has to go back to
  // 1, and the next read starts at '1'.
  EXPECT_EQ(c::handleToFd(h), fd);
  EXPECT_EQ(text(system_posix_io_bytestring::fdRead(fd, 100)), "123456789");
  c::closeFd(fd);
}

TEST(HandleToFd, ReadAheadFromAPipeIsLost) {
  // A pipe cannot be moved back: what the handle read ahead has left the descriptor.
  auto [r, w] = c::createPipe();
  // Only the write end is wrapped: the read end passes to the handle and returns as `fd`, closed
  // by hand at the end.
  Closing cw{w};
  ASSERT_EQ(::write(w.value, "abc", 3), 3);
  platform::Handle h = c::fdToHandle(r);
  char first = 0;
  // Hands out 'a' while the handle's buffer takes "bc" out of the pipe as well.
  ASSERT_EQ(platform::hGetBuf(h, &first, 1), 1);
  Fd fd = c::handleToFd(h);
  // Gives the last read something to return; with the pipe empty and `w` still open it would
  // block.
  ASSERT_EQ(::write(w.value, "xyz", 3), 3);
  EXPECT_EQ(text(system_posix_io_bytestring::fdRead(fd, 100)), "xyz");  // "bc" is gone
  c::closeFd(fd);
}

}  // namespace foundry::io_fd_test
