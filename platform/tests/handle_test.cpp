/*
 * Tests binary file handles against real files, FIFOs and descriptors. Most tests work in a
 * directory of their own, write or read through a handle, and then compare with the file seen by
 * plain streams or system calls, so a fault in the handle's buffering cannot hide itself. They
 * cover transfers and positions, exact failure texts, shared ownership and closing, temporary
 * files, names that are not valid UTF-8, threads and signals. The file-system encoding, the umask
 * and signal handlers belong to the whole process, so tests that change them restore them or do so
 * in a child.
 */
#include <gtest/gtest.h>

#include <fcntl.h>
#include <pthread.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <thread>
#include <vector>

#include <platform/bytes/bytestring.hpp>
#include <platform/system/handle.hpp>
#include <platform/text/fsencoding.hpp>

#include "expect_throw.hpp"
#include "names_on_disk.hpp"

namespace foundry::handle_test {

using namespace platform;

// A fresh directory per test, removed afterwards.
class HandleTest : public ::testing::Test {
 protected:
  // mkdtemp replaces the six X characters in place, so the template must be a writable string;
  // dir_ is set once the directory exists.
  void SetUp() override {
    std::string tmpl = ::testing::TempDir() + "handle_test.XXXXXX";
    ASSERT_NE(::mkdtemp(tmpl.data()), nullptr);
    dir_ = tmpl;
  }
  // Runs after the test body has ended, so handles local to the body have been released by then.
  void TearDown() override { std::filesystem::remove_all(dir_); }

  String path(const char* name) const { return fromUtf8(dir_ + "/" + name); }
  // Reads through a stream of its own and so sees just what has left the handle's buffer. Bytes
  // still pending in an open handle are missing from the result.
  std::string contents(const String& p) const {
    std::ifstream in(utf8(p), std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
  }
  // The stream is a temporary that closes at the end of the statement, so the bytes are in the
  // file on return.
  void writeFile(const String& p, const std::string& bytes) const {
    std::ofstream(utf8(p), std::ios::binary) << bytes;
  }

  std::string dir_;
};

namespace {

// The i / 251 term breaks the 256-byte period of i * 7: byte 0 is 0, byte 256 is 1 and byte 8192
// is 32. A block that is repeated, lost or moved therefore shows up in a comparison.
std::string pattern(std::size_t n) {
  std::string s(n, '\0');
  for (std::size_t i = 0; i < n; ++i) s[i] = static_cast<char>((i * 7 + i / 251) & 0xFF);
  return s;
}

// Passes the length explicitly, so NUL bytes inside s are written like the others.
void putString(const Handle& h, const std::string& s) {
  hPutBuf(h, s.data(), static_cast<Int>(s.size()));
}

// Asks for n bytes and trims the string to the count received; a result shorter than n means the
// input ended.
std::string getString(const Handle& h, Int n) {
  std::string s(static_cast<std::size_t>(n), '\0');
  Int got = hGetBuf(h, s.data(), n);
  s.resize(static_cast<std::size_t>(got));
  return s;
}

}  // namespace

// Detaches the descriptor of h and reads what is left from it.
std::string detachFdAndRead(const Handle& h, int fd) {
  // The number must come back unchanged. Bytes the handle had read ahead must be readable from the
  // descriptor again, which the loop below checks.
  EXPECT_EQ(hDetachFd(h, U"detach").value, fd);
  std::string out;
  char buf[64];
  // Stops at 0, the end of the file, and also at -1 on an error.
  for (ssize_t n; (n = ::read(fd, buf, sizeof buf)) > 0;) out.append(buf, static_cast<std::size_t>(n));
  return out;
}

TEST_F(HandleTest, WriteThenReadBack) {
  String p = path("a");
  Handle w = openBinaryFile(p, IOMode::WriteMode);
  putString(w, "hello, world");
  hClose(w);
  Handle r = openBinaryFile(p, IOMode::ReadMode);
  EXPECT_EQ(getString(r, 5), "hello");
  // A short count only at the end of the input, then 0.
  EXPECT_EQ(getString(r, 100), ", world");
  EXPECT_EQ(getString(r, 100), "");
  EXPECT_TRUE(hIsEOF(r));
}

TEST_F(HandleTest, TransfersAcrossTheBufferInEveryRequestSize) {
  // Requests below, at and above the buffer's size, in a mixed order, in both directions.
  const std::string data = pattern(100000);
  const std::vector<std::size_t> sizes = {1, 7, 8191, 8192, 8193, 3, 20000, 100, 65536};
  String p = path("big");
  {
    Handle w = openBinaryFile(p, IOMode::WriteMode);
    std::size_t off = 0;
    for (std::size_t i = 0; off < data.size(); ++i) {
      // The last request is cut to what remains, so the writes add up to exactly 100000 bytes.
      std::size_t n = std::min(sizes[i % sizes.size()], data.size() - off);
      hPutBuf(w, data.data() + off, static_cast<Int>(n));
      off += n;
    }
    hClose(w);
  }
  // Checks the file on its own before reading it back, so that a writing fault is not taken for a
  // reading one.
  ASSERT_EQ(contents(p), data);
  Handle r = openBinaryFile(p, IOMode::ReadMode);
  std::string back;
  for (std::size_t i = 0;; ++i) {
    // Starts four places further on in the list, at 8193 where the writes began with 1, so that
    // read and write boundaries do not line up.
    std::string piece = getString(r, static_cast<Int>(sizes[(i + 4) % sizes.size()]));
    back += piece;
    if (piece.empty()) break;
  }
  EXPECT_EQ(back, data);
}

TEST_F(HandleTest, ZeroCountTouchesNothing) {
  Handle h = openBinaryFile(path("z"), IOMode::WriteMode);
  hClose(h);
  char c = 'x';
  // The handle is already closed, yet a count of zero succeeds; ClosedHandleFails shows that a
  // count of one throws.
  EXPECT_EQ(hGetBuf(h, &c, 0), 0);
  hPutBuf(h, &c, 0);
}

TEST_F(HandleTest, ClosedHandleFails) {
  String p = path("c");
  Handle h = openBinaryFile(p, IOMode::ReadWriteMode);
  hClose(h);
  hClose(h);  // closing again does nothing
  char c = 0;
  // Failure texts start with the handle's name, then the operation. Each call below must name
  // itself and not some inner step it shares with others.
  const String prefix = U"{handle: " + p + U"}: ";
  EXPECT_THROW_TEXT(hGetBuf(h, &c, 1), IOException,
                    prefix + U"hGetBuf: illegal operation (handle is closed)");
  EXPECT_THROW_TEXT(hPutBuf(h, &c, 1), IOException,
                    prefix + U"hPutBuf: illegal operation (handle is closed)");
  EXPECT_THROW_TEXT(hFlush(h), IOException,
                    prefix + U"hFlush: illegal operation (handle is closed)");
  EXPECT_THROW_TEXT(hSeek(h, SeekMode::AbsoluteSeek, 0), IOException,
                    prefix + U"hSeek: illegal operation (handle is closed)");
  EXPECT_THROW_TEXT(hTell(h), IOException, prefix + U"hTell: illegal operation (handle is closed)");
  EXPECT_THROW_TEXT(hFileSize(h), IOException,
                    prefix + U"hFileSize: illegal operation (handle is closed)");
  EXPECT_THROW_TEXT(hIsEOF(h), IOException,
                    prefix + U"hIsEOF: illegal operation (handle is closed)");
  EXPECT_THROW_TEXT(hSetBinaryMode(h, true), IOException,
                    prefix + U"hSetBinaryMode: illegal operation (handle is closed)");
}

TEST_F(HandleTest, FailureRecordNamesTheHandle) {
  String p = path("r");
  writeFile(p, "abc");
  Handle r = openBinaryFile(p, IOMode::ReadMode);
  char c = 0;
  try {
    // The file is open for reading only, so the handle refuses this before any byte moves.
    hPutBuf(r, &c, 1);
    FAIL() << "expected IOException";
  } catch (const IOException& e) {
    EXPECT_EQ(e.ioe_handle(), p);
    EXPECT_EQ(e.ioe_type(), IOErrorType::IllegalOperation);
    EXPECT_EQ(e.ioe_location(), U"hPutBuf");
    EXPECT_EQ(e.ioe_description(), U"handle is not open for writing");
    // The refusal comes from the handle's own check and not from a system call, so there is no
    // error number; the file is named by ioe_handle and not by ioe_filename.
    EXPECT_EQ(e.ioe_errno(), std::nullopt);
    EXPECT_EQ(e.ioe_filename(), std::nullopt);
  }
  EXPECT_THROW_TEXT(
      hFlush(r), IOException,
      U"{handle: " + p + U"}: hFlush: illegal operation (handle is not open for writing)");
  Handle w = openBinaryFile(path("w"), IOMode::AppendMode);
  EXPECT_THROW_TEXT(
      hGetBuf(w, &c, 1), IOException,
      U"{handle: " + path("w") + U"}: hGetBuf: illegal operation (handle is not open for reading)");
}

TEST_F(HandleTest, NegativeCountIsAnIllegalBufferSize) {
  Handle h = openBinaryFile(path("n"), IOMode::ReadWriteMode);
  char c = 0;
  const String prefix = U"{handle: " + path("n") + U"}: ";
  // The count is printed in parentheses because it is negative.
  EXPECT_THROW_TEXT(hGetBuf(h, &c, -1), IOException,
                    prefix + U"hGetBuf: invalid argument (illegal buffer size (-1))");
  EXPECT_THROW_TEXT(hPutBuf(h, &c, -3), IOException,
                    prefix + U"hPutBuf: invalid argument (illegal buffer size (-3))");
}

TEST_F(HandleTest, OpenFailures) {
  String missing = path("missing");
  EXPECT_THROW_TEXT(openBinaryFile(missing, IOMode::ReadMode), IOException,
                    missing + U": openBinaryFile: does not exist (No such file or directory)");
  String d = fromUtf8(dir_);
  EXPECT_THROW_TEXT(openBinaryFile(d, IOMode::ReadMode), IOException,
                    d + U": openBinaryFile: inappropriate type (is a directory)");
  String withNul = path("a");
  // The NUL is added as a single character, since a string literal converted to a String would end
  // at it.
  withNul += U'\0';
  withNul += U"b";
  EXPECT_THROW_TEXT(
      openBinaryFile(withNul, IOMode::WriteMode), IOException,
      withNul + U": openBinaryFile: invalid argument (path contains a NUL character)");
  // A name cut short at the NUL would have created the file a.
  EXPECT_FALSE(std::filesystem::exists(dir_ + "/a"));
}

TEST_F(HandleTest, ModesCreateTruncateAndAppend) {
  String p = path("m");
  writeFile(p, "0123456789");
  hClose(openBinaryFile(p, IOMode::ReadWriteMode));  // neither truncates nor creates content
  EXPECT_EQ(contents(p), "0123456789");
  Handle a = openBinaryFile(p, IOMode::AppendMode);
  putString(a, "ab");
  hClose(a);
  EXPECT_EQ(contents(p), "0123456789ab");
  // Opening is enough to empty the file; nothing is written through this handle.
  hClose(openBinaryFile(p, IOMode::WriteMode));
  EXPECT_EQ(contents(p), "");
}

TEST_F(HandleTest, SeekTellAndSizeAccountForBuffering) {
  String p = path("s");
  Handle h = openBinaryFile(p, IOMode::ReadWriteMode);
  putString(h, "0123456789");
  EXPECT_EQ(hTell(h), 10);      // still in the buffer
  EXPECT_EQ(hFileSize(h), 10);  // written out first
  hSeek(h, SeekMode::AbsoluteSeek, 2);
  EXPECT_EQ(getString(h, 3), "234");
  EXPECT_EQ(hTell(h), 5);  // the rest of the file was read ahead
  // The step counts from the caller's position 5 and not from where reading ahead left the
  // descriptor: 5 - 1 = 4, so the next two bytes are 4 and 5.
  hSeek(h, SeekMode::RelativeSeek, -1);
  EXPECT_EQ(getString(h, 2), "45");
  // Two before the end of ten bytes is offset 8, so a request for five returns just two.
  hSeek(h, SeekMode::SeekFromEnd, -2);
  EXPECT_EQ(getString(h, 5), "89");
  EXPECT_TRUE(hIsEOF(h));
  EXPECT_THROW_TEXT(hSeek(h, SeekMode::AbsoluteSeek, -1), IOException,
                    U"{handle: " + p + U"}: hSeek: invalid argument (Invalid argument)");
}

TEST_F(HandleTest, WriteAfterReadLandsAtTheCallersPosition) {
  String p = path("rw");
  writeFile(p, "abcdefgh");
  Handle h = openBinaryFile(p, IOMode::ReadWriteMode);
  EXPECT_EQ(getString(h, 2), "ab");  // the whole file is now read ahead
  // The write must land at offset 2, over cd, although the descriptor stands at the end of the
  // file. Reading then goes on at offset 4 with ef.
  putString(h, "XY");
  EXPECT_EQ(getString(h, 2), "ef");
  hClose(h);
  EXPECT_EQ(contents(p), "abXYefgh");
}

TEST_F(HandleTest, CopiesShareTheOpenFile) {
  String p = path("share");
  Handle h = openBinaryFile(p, IOMode::WriteMode);
  Handle copy = h;
  EXPECT_EQ(copy, h);
  // Equality means the same open handle; opening the same path again gives a different one.
  EXPECT_NE(openBinaryFile(p, IOMode::ReadMode), h);
  // Both names write through one buffer, so the bytes keep the order of the calls, and closing
  // either closes both.
  putString(copy, "ab");
  putString(h, "cd");
  hClose(copy);
  char c = 0;
  EXPECT_THROW(hPutBuf(h, &c, 1), IOException);
  EXPECT_EQ(contents(p), "abcd");
}

TEST_F(HandleTest, LastReferenceWritesOutAndCloses) {
  String p = path("last");
  {
    // The handle is a temporary and goes at the end of the statement without hClose, so its
    // release has to write the pending bytes.
    putString(openBinaryFile(p, IOMode::WriteMode), "pending");
  }
  EXPECT_EQ(contents(p), "pending");
}

TEST_F(HandleTest, WithBinaryFileClosesOnEveryExit) {
  String p = path("with");
  std::optional<Handle> seen;
  Int n = withBinaryFile(p, IOMode::WriteMode, [&](const Handle& h) {
    // The copy keeps the handle object alive past the call. The file must be closed nevertheless,
    // so a later write through seen throws.
    seen = h;
    putString(h, "xyz");
    return Int{3};
  });
  EXPECT_EQ(n, 3);
  EXPECT_EQ(contents(p), "xyz");
  char c = 0;
  EXPECT_THROW(hPutBuf(*seen, &c, 1), IOException);
  seen.reset();
  // The exception has to reach the caller unchanged, and the file has to be closed on the way out.
  EXPECT_THROW(withBinaryFile(p, IOMode::ReadMode,
                              [&](const Handle& h) {
                                seen = h;
                                throw std::runtime_error("inner");
                              }),
               std::runtime_error);
  EXPECT_THROW((void)hGetBuf(*seen, &c, 1), IOException);
}

TEST_F(HandleTest, TempFilesAreNewAndUnique) {
  String d = fromUtf8(dir_);
  auto [p1, h1] = openBinaryTempFile(d, U"t.bin");
  // A trailing slash on the directory must not be doubled; the length check below would notice the
  // extra character.
  auto [p2, h2] = openBinaryTempFile(d + U"/", U"t.bin");
  EXPECT_NE(p1, p2);
  for (const String& p : {p1, p2}) {
    SCOPED_TRACE(utf8(p));
    EXPECT_EQ(p.substr(0, d.size() + 2), d + U"/t");
    EXPECT_EQ(p.substr(p.size() - 4), U".bin");
    // The directory, a slash, t, six unique characters and .bin: the unique part goes between the
    // stem and the extension.
    EXPECT_EQ(p.size(), d.size() + 1 + 1 + 6 + 4);
    struct stat st;
    ASSERT_EQ(::stat(utf8(p).c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0600u);
  }
  EXPECT_EQ(show(h1), U"{handle: " + p1 + U"}");
  putString(h1, "data");
  // Going back and reading the data shows that a temporary file is open in both directions.
  hSeek(h1, SeekMode::AbsoluteSeek, 0);
  EXPECT_EQ(getString(h1, 10), "data");
  EXPECT_THROW_TEXT(openBinaryTempFile(d, U"a/b"), IOException,
                    d + U": openBinaryTempFile: invalid argument (template must not contain a path "
                        U"separator)");
  EXPECT_THROW_TEXT(openBinaryTempFile(d + U"/nodir", U"t"), IOException,
                    d + U"/nodir: openBinaryTempFile: does not exist (No such file or directory)");
}

// A handle is the runtime's own object: its descriptor is close-on-exec from the open on, so a
// child forked by another thread meanwhile inherits none.
TEST_F(HandleTest, DescriptorsAreCloseOnExec) {
  auto closeOnExec = [](const Handle& h) {
    // Starts at -1, so a callback that did not run or a failed fcntl counts as not set.
    int flags = -1;
    withHandleFd(h, U"test", [&](Fd fd) { flags = ::fcntl(fd.value, F_GETFD); });
    return flags >= 0 && (flags & FD_CLOEXEC) != 0;
  };
  const String f = path("f");
  // WriteMode comes first because it creates the file that ReadMode then needs.
  for (IOMode mode : {IOMode::WriteMode, IOMode::ReadMode, IOMode::AppendMode, IOMode::ReadWriteMode}) {
    Handle h = openBinaryFile(f, mode);
    EXPECT_TRUE(closeOnExec(h)) << static_cast<int>(mode);
    hClose(h);
  }
  auto [p, t] = openBinaryTempFile(fromUtf8(dir_), U"t.bin");
  EXPECT_TRUE(closeOnExec(t));
  ShortByteString d(reinterpret_cast<const Word8*>(dir_.data()), dir_.size());
  auto [pb, tb] = openBinaryTempFileBytes(d, U"t.bin");
  EXPECT_TRUE(closeOnExec(tb));
}

// A directory whose name is not UTF-8 is reached by its bytes; the file is 0600 whatever the
// umask (here none, in a child of its own, since the umask is the process's).
TEST_F(HandleTest, TempFilesInADirectoryOfAnyBytes) {
  std::string sub = dir_ + "/caf\xe9\xff";
  ASSERT_EQ(::mkdir(sub.c_str(), 0755), 0);
  // Empties the stdio buffers first, so the child does not start with a copy of output still
  // waiting in the parent.
  std::fflush(nullptr);
  pid_t pid = ::fork();
  if (pid == 0) {
    ::umask(0);
    // Test assertions made in the child would not reach the parent, so the exit status tells what
    // failed: 1 the name, 2 the permissions, 3 the handle's name, 4 an exception.
    int code = 0;
    try {
      ShortByteString d(sub.data(), sub.size());
      auto [p, h] = openBinaryTempFileBytes(d, U".copyFile.tmp");
      std::string made(reinterpret_cast<const char*>(p.data()), p.size());
      struct stat st;
      // The slash and .copyFile make 10 bytes, then come 6 unique ones and the 4 of .tmp.
      if (made.rfind(sub + "/.copyFile", 0) != 0 || made.size() != sub.size() + 10 + 6 + 4 ||
          made.substr(made.size() - 4) != ".tmp")
        code = 1;
      else if (::stat(made.c_str(), &st) != 0 || (st.st_mode & 0777) != 0600)
        code = 2;
      else if (h.name() != fromUtf8(made))
        code = 3;
      putString(h, "x");
      hClose(h);
    } catch (...) {
      // No exception may leave this block, or the child would go on running the test program
      // beside its parent.
      code = 4;
    }
    ::_exit(code);
  }
  int status = 0;
  ASSERT_EQ(::waitpid(pid, &status, 0), pid);
  // A child killed by a signal has no exit status, so this is checked before the status is read.
  ASSERT_TRUE(WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status), 0);
  std::string missing = dir_ + "/no\xff";
  // The message is text, so the byte FF, which is not UTF-8, appears in it as U+FFFD.
  EXPECT_THROW_TEXT(openBinaryTempFileBytes(ShortByteString(missing.data(), missing.size()), U"t"),
                    IOException,
                    fromUtf8(dir_) + U"/no\uFFFD: openBinaryTempFile: does not exist (No such file or directory)");
  // The explicit length of 2 keeps the NUL and the x; without it the literal would end at once.
  std::string nul = dir_ + std::string("\0x", 2);
  EXPECT_THROW_TEXT(openBinaryTempFileBytes(ShortByteString(nul.data(), nul.size()), U"t"),
                    IOException,
                    fromUtf8(dir_) + String(1, U'\0') +
                        U"x: openBinaryTempFile: invalid argument (path contains a NUL character)");
}

// A name in its two forms: the bytes the system stores and the characters the file-system
// encoding reads them as. A byte that does not decode stands for itself as U+DC00 + byte (a
// lone E9, the overlong C0 AF, a surrogate's three bytes); valid text is its characters.
struct NameForms {
  std::string bytes;
  String chars;
};
// The first three names do not decode fully and the last two are valid UTF-8. ED B3 A9 would spell
// U+DCE9, the very character that stands for a lone E9, so its bytes must be escaped one by one to
// keep the two names apart.
const NameForms kNames[] = {
    {"caf\xE9", U"caf\xDCE9"},
    {"x\xC0\xAF", U"x\xDCC0\xDCAF"},
    {"s\xED\xB3\xA9", U"s\xDCED\xDCB3\xDCA9"},
    {"caf\xC3\xA9", U"caf\u00E9"},
    {"\xE2\x82\xAC\xF0\x9F\x98\x80", U"\u20AC\U0001F600"},
};

// Every call that opens or creates a file by name hands the system the name's bytes in the
// file-system encoding, so a name read from a directory opens the file it names.
TEST_F(HandleTest, NamesGoThroughTheFileSystemEncoding) {
  for (const NameForms& n : kNames) {
    SCOPED_TRACE(n.bytes);
    const std::string onDisk = dir_ + "/" + n.bytes;
    const String p = fromUtf8(dir_) + U"/" + n.chars;
    // A file the system made by its bytes opens by its characters.
    std::ofstream(onDisk, std::ios::binary) << "sys";
    EXPECT_EQ(withBinaryFile(p, IOMode::ReadMode, [](const Handle& h) { return getString(h, 10); }),
              "sys");
    // Removed so that each mode below has to create the file itself; the unlink at the end of each
    // round does the same for the next.
    ASSERT_EQ(::unlink(onDisk.c_str()), 0);
    // Each mode that creates makes the file of those bytes and no other.
    for (IOMode mode : {IOMode::WriteMode, IOMode::AppendMode, IOMode::ReadWriteMode}) {
      Handle h = openBinaryFile(p, mode);
      EXPECT_EQ(h.name(), p);
      putString(h, "ab");
      hClose(h);
      // The listing must hold exactly this one name, which rules out a second file under another
      // spelling.
      EXPECT_EQ(platform::testing::namesOnDisk(dir_), std::vector<std::string>{n.bytes});
      std::ifstream in(onDisk, std::ios::binary);
      EXPECT_EQ(std::string(std::istreambuf_iterator<char>(in), {}), "ab");
      ASSERT_EQ(::unlink(onDisk.c_str()), 0);
    }
  }
}

// A temporary file in a directory named by characters, from a template of any characters: the
// directory and the template reach the system in the file-system encoding, and the path given
// back is the new name read with it, which opens again. The bytes form encodes its template so.
TEST_F(HandleTest, TempFileNamesGoThroughTheFileSystemEncoding) {
  for (const NameForms& n : kNames) {
    SCOPED_TRACE(n.bytes);
    const std::string sub = dir_ + "/" + n.bytes;
    ASSERT_EQ(::mkdir(sub.c_str(), 0700), 0);
    auto [p, h] = openBinaryTempFile(fromUtf8(dir_) + U"/" + n.chars, n.chars + U".t");
    EXPECT_EQ(h.name(), p);
    putString(h, "temp");
    hClose(h);
    auto made = platform::testing::namesOnDisk(sub);
    ASSERT_TRUE(made.has_value());
    ASSERT_EQ(made->size(), 1u);
    const std::string name = made->front();
    EXPECT_EQ(name.substr(0, n.bytes.size()), n.bytes);
    // The name's bytes, six unique characters and the two of .t; the count is in bytes and not
    // characters.
    EXPECT_EQ(name.size(), n.bytes.size() + 6 + 2);
    EXPECT_EQ(name.substr(name.size() - 2), ".t");
    const std::string unique = name.substr(n.bytes.size(), 6);  // ASCII letters and digits
    // The unique part is taken from the disk, so the returned path is checked in full, with the
    // directory and the template both in characters.
    EXPECT_EQ(p, fromUtf8(dir_) + U"/" + n.chars + U"/" + n.chars + fromUtf8(unique) + U".t");
    EXPECT_EQ(withBinaryFile(p, IOMode::ReadMode, [](const Handle& r) { return getString(r, 10); }),
              "temp");
    // The directory must be empty again, because the next listing expects a single file.
    ASSERT_EQ(::unlink((sub + "/" + name).c_str()), 0);

    // Here the directory is given as bytes but the template still as characters, which have to be
    // encoded to the same bytes.
    auto [pb, hb] = openBinaryTempFileBytes(ShortByteString(sub.data(), sub.size()), U"b" + n.chars);
    hClose(hb);
    made = platform::testing::namesOnDisk(sub);
    ASSERT_TRUE(made.has_value());
    ASSERT_EQ(made->size(), 1u);
    EXPECT_EQ(made->front().substr(0, n.bytes.size() + 1), "b" + n.bytes);
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(pb.data()), pb.size()),
              sub + "/" + made->front());
    ASSERT_EQ(::unlink((sub + "/" + made->front()).c_str()), 0);
  }
}

// The encoding in force when the call is made decides: under strict UTF-8 an escaped byte cannot
// be encoded (its coding error, nothing created) while valid text still opens.
TEST_F(HandleTest, NamesFollowTheCurrentFileSystemEncoding) {
  // The encoding is shared by the whole process, so a destructor puts it back on every way out.
  // The shared pointer keeps the old one alive meanwhile.
  struct Restore {
    std::shared_ptr<const TextEncoding> saved = getFileSystemEncoding();
    ~Restore() { setFileSystemEncoding(*saved); }
  } restore;
  setFileSystemEncoding(utf8Encoding());
  const String d = fromUtf8(dir_);
  EXPECT_THROW_TEXT(openBinaryFile(d + U"/caf\xDCE9", IOMode::WriteMode), IOException,
                    U"recoverEncode: invalid argument (UTF-8: cannot encode character U+DCE9)");
  EXPECT_THROW_TEXT(openBinaryTempFile(d, U"caf\xDCE9"), IOException,
                    U"recoverEncode: invalid argument (UTF-8: cannot encode character U+DCE9)");
  // The failure must come before any file is made, for both calls above.
  EXPECT_EQ(platform::testing::namesOnDisk(dir_), std::vector<std::string>{});
  hClose(openBinaryFile(d + U"/caf\u00E9", IOMode::WriteMode));
  EXPECT_EQ(platform::testing::namesOnDisk(dir_), std::vector<std::string>{"caf\xC3\xA9"});
}

TEST(StandardHandles, NamesAndDisplay) {
  EXPECT_EQ(show(stdin_()), U"{handle: <stdin>}");
  EXPECT_EQ(show(stdout_()), U"{handle: <stdout>}");
  EXPECT_EQ(stderr_().name(), U"<stderr>");
  // Repeated calls give equal handles, so they refer to one open file and not to a new one each
  // time.
  EXPECT_EQ(stdout_(), stdout_());
  char c = 0;
  EXPECT_THROW_TEXT(
      hGetBuf(stdout_(), &c, 1), IOException,
      U"{handle: <stdout>}: hGetBuf: illegal operation (handle is not open for reading)");
}

TEST_F(HandleTest, ConcurrentWritesDoNotInterleave) {
  String p = path("threads");
  Handle h = openBinaryFile(p, IOMode::WriteMode);
  constexpr int kRecords = 2000;
  // Each thread repeats one letter, so the content of a record tells which thread wrote it.
  auto writer = [&](char tag) {
    std::string rec(100, tag);
    for (int i = 0; i < kRecords; ++i) putString(h, rec);
  };
  std::thread a(writer, 'a'), b(writer, 'b');
  a.join();
  b.join();
  hClose(h);
  std::string all = contents(p);
  ASSERT_EQ(all.size(), 2u * kRecords * 100);
  // Records may come in any order, but each block of 100 must be one letter throughout. A mixed
  // block means that two writes were interleaved.
  for (std::size_t i = 0; i < all.size(); i += 100) {
    ASSERT_EQ(all.substr(i, 100), std::string(100, all[i])) << "record at " << i;
  }
}

namespace {
// Does nothing but has to exist: an ignored signal would not interrupt a blocked call, and the
// default action would end the process.
void onSignal(int) {}
}  // namespace

TEST_F(HandleTest, InterruptedOpenAndReadAreRetried) {
  // The reader blocks in open and then in read on a FIFO while signals without SA_RESTART keep
  // arriving; neither call may report the interruption.
  String p = path("fifo");
  ASSERT_EQ(::mkfifo(utf8(p).c_str(), 0600), 0);
  struct sigaction sa{}, old{};
  sa.sa_handler = onSignal;
  sigemptyset(&sa.sa_mask);
  // Without SA_RESTART a blocked system call returns with EINTR instead of being resumed by the
  // system, so the handle code has to try again itself.
  sa.sa_flags = 0;
  ASSERT_EQ(::sigaction(SIGUSR1, &sa, &old), 0);

  std::atomic<bool> done{false};
  std::string got;
  std::string failure;
  // A placeholder value; the reader thread stores its own id before it sets started, and this
  // thread uses the id after seeing that flag.
  pthread_t readerThread = ::pthread_self();
  std::atomic<bool> started{false};
  std::thread reader([&] {
    readerThread = ::pthread_self();
    started = true;
    try {
      Handle r = openBinaryFile(p, IOMode::ReadMode);
      got = getString(r, 6);
    } catch (const std::exception& e) {
      // An exception leaving a thread function would end the program, so its text is kept and
      // checked after the join.
      failure = e.what();
    }
    done = true;
  });
  while (!started) std::this_thread::yield();
  auto kick = [&] {
    // Sends up to five signals 10 ms apart and stops early once the reader is done. The thread has
    // not been joined yet, so its id is still valid.
    for (int i = 0; i < 5 && !done; ++i) {
      ::pthread_kill(readerThread, SIGUSR1);
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
  };
  kick();  // while it waits in open
  // Opening a FIFO for reading waits for a writer, so this is what lets the reader's open return.
  Handle w = openBinaryFile(p, IOMode::WriteMode);
  putString(w, "abc");
  // The flush sends abc to the reader, which asked for six bytes and so has to wait in read again.
  hFlush(w);
  kick();  // while it waits in read for the other three bytes
  putString(w, "def");
  hClose(w);
  // The join comes before got and failure are read, since the reader thread writes both without a
  // lock.
  reader.join();
  ::sigaction(SIGUSR1, &old, nullptr);
  EXPECT_EQ(failure, "");
  EXPECT_EQ(got, "abcdef");
}

TEST_F(HandleTest, PipesAreNotSeekable) {
  String p = path("fifo2");
  ASSERT_EQ(::mkfifo(utf8(p).c_str(), 0600), 0);
  // Opening a FIFO for writing waits for a reader, so another thread has to open the other end.
  std::thread opener([&] { hClose(openBinaryFile(p, IOMode::ReadMode)); });
  Handle w = openBinaryFile(p, IOMode::WriteMode);
  opener.join();
  const String prefix = U"{handle: " + p + U"}: ";
  // The size query refuses anything but a regular file, while hTell passes on the system's own
  // seek error.
  EXPECT_THROW_TEXT(hFileSize(w), IOException,
                    prefix + U"hFileSize: inappropriate type (not a regular file)");
  EXPECT_THROW_TEXT(hTell(w), IOException, prefix + U"hTell: unsupported operation (Illegal seek)");
}

TEST_F(HandleTest, FdToHandleAndBackAgain) {
  // The access mode decides the directions; the handle owns the descriptor until detached.
  const String p = path("fd");
  int fd = ::open(utf8(p).c_str(), O_RDWR | O_CREAT, 0600);
  ASSERT_GE(fd, 0);
  ASSERT_EQ(::write(fd, "0123456789", 10), 10);
  // The write left the offset at 10; without going back to 0 the handle would find the end of the
  // file.
  ASSERT_EQ(::lseek(fd, 0, SEEK_SET), 0);
  Handle h = fdToHandle(Fd{fd});
  const String name = U"{handle: <file descriptor: " + show(fd) + U">}";
  EXPECT_EQ(show(h), name);
  char c = 0;
  ASSERT_EQ(hGetBuf(h, &c, 1), 1);  // reads ahead the rest
  // One byte was consumed and the rest had been read ahead, so detaching has to set the descriptor
  // back to offset 1.
  EXPECT_EQ(detachFdAndRead(h, fd), "123456789");
  EXPECT_THROW_TEXT(hGetBuf(h, &c, 1), IOException, name + U": hGetBuf: illegal operation (handle is closed)");
  EXPECT_THROW_TEXT(static_cast<void>(hDetachFd(h, U"here")), IOException,
                    name + U": here: illegal operation (handle is closed)");
  hClose(h);  // nothing: the descriptor is the caller's
  // The descriptor must still be open after hClose, because detaching gave it back to the caller,
  // who closes it next.
  EXPECT_NE(::fcntl(fd, F_GETFD), -1);
  ::close(fd);
  // Opened without O_TRUNC or O_APPEND, so ab replaces the first two bytes and the other eight
  // stay.
  int w = ::open(utf8(p).c_str(), O_WRONLY);
  Handle out = fdToHandle(Fd{w});
  EXPECT_THROW_TEXT(hGetBuf(out, &c, 1), IOException,
                    U"{handle: <file descriptor: " + show(w) + U">}: hGetBuf: illegal operation (handle is not open for reading)");
  hPutBuf(out, "ab", 2);
  EXPECT_EQ(hDetachFd(out, U"detach").value, w);  // writes the buffered output out first
  EXPECT_EQ(contents(p), "ab23456789");
  ::close(w);
  // The number was closed just above, so wrapping it has to fail at once and not at the first
  // transfer.
  EXPECT_THROW_TEXT(static_cast<void>(fdToHandle(Fd{w})), IOException,
                    U"fdToHandle: invalid argument (Bad file descriptor)");
}

}  // namespace foundry::handle_test
