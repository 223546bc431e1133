// Buffering modes, echo, the terminal and direction tests, waiting for input, character input in
// the locale encoding and text output, on files, pipes and pseudo-terminals.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <pty.h>
#include <termios.h>
#include <unistd.h>

#include <string>

#include <platform/system/handle.hpp>

#include "expect_throw.hpp"

namespace foundry::handle_terminal_test {

using namespace platform;

// A pipe whose read end is a handle (through /proc, a descriptor of its own).
struct Pipe {
  int fds[2];
  std::optional<Handle> reader;
  Pipe() {
    if (::pipe(fds) != 0) std::abort();
    reader = openBinaryFile(fromUtf8("/proc/self/fd/" + std::to_string(fds[0])), IOMode::ReadMode);
  }
  ~Pipe() {
    ::close(fds[0]);
    if (fds[1] >= 0) ::close(fds[1]);
  }
  void write(const std::string& s) const { ASSERT_EQ(::write(fds[1], s.data(), s.size()), ssize_t(s.size())); }
  void closeWriter() {
    ::close(fds[1]);
    fds[1] = -1;
  }
};

struct Pty {
  int master = -1, slave = -1;
  std::string path;
  Pty() {
    char name[256];
    if (::openpty(&master, &slave, name, nullptr, nullptr) != 0) std::abort();
    path = name;
  }
  ~Pty() {
    ::close(master);
    ::close(slave);
  }
  termios settings() const {
    termios t{};
    ::tcgetattr(slave, &t);
    return t;
  }
};

TEST(Buffering, ModesAreKeptAndShown) {
  Handle h = openBinaryFile(U"/dev/null", IOMode::WriteMode);
  EXPECT_EQ(hGetBuffering(h), BlockBuffering());
  hSetBuffering(h, LineBuffering);
  EXPECT_EQ(hGetBuffering(h), LineBuffering);
  hSetBuffering(h, BlockBuffering(512));
  EXPECT_EQ(hGetBuffering(h), BlockBuffering(512));
  EXPECT_EQ(show(hGetBuffering(h)), U"BlockBuffering (Just 512)");
  EXPECT_EQ(show(BlockBuffering()), U"BlockBuffering Nothing");
  EXPECT_EQ(show(NoBuffering), U"NoBuffering");
  EXPECT_EQ(show(std::vector<BufferMode>{LineBuffering, BlockBuffering(1)}),
            U"[LineBuffering,BlockBuffering (Just 1)]");
  EXPECT_THROW_TEXT(hSetBuffering(h, BlockBuffering(0)), IOException,
                    U"{handle: /dev/null}: hSetBuffering: invalid argument (illegal buffer size 0)");
  hClose(h);
  EXPECT_THROW((void)hGetBuffering(h), IOException);
}

TEST(Buffering, UnbufferedInputLeavesTheRestWithTheSystem) {
  Pipe p;
  hSetBuffering(*p.reader, NoBuffering);
  p.write("ab");
  EXPECT_EQ(hGetChar(*p.reader), U'a');
  char c = 0;
  EXPECT_EQ(::read(p.fds[0], &c, 1), 1);  // "b" was not read ahead
  EXPECT_EQ(c, 'b');
}

TEST(Buffering, NoBufferingOnATerminalTurnsCanonicalModeOff) {
  Pty t;
  Handle h = openBinaryFile(fromUtf8(t.path), IOMode::ReadWriteMode);
  ASSERT_NE(t.settings().c_lflag & ICANON, 0u);
  hSetBuffering(h, NoBuffering);
  EXPECT_EQ(t.settings().c_lflag & ICANON, 0u);
  EXPECT_EQ(t.settings().c_cc[VMIN], 1);
  // Each byte arrives as it is typed, without a line end.
  ASSERT_EQ(::write(t.master, "x", 1), 1);
  EXPECT_EQ(hGetChar(h), U'x');
  hSetBuffering(h, LineBuffering);
  EXPECT_NE(t.settings().c_lflag & ICANON, 0u);
}

TEST(Echo, OnTerminalsOnly) {
  Pty t;
  Handle h = openBinaryFile(fromUtf8(t.path), IOMode::ReadMode);
  EXPECT_TRUE(hGetEcho(h));
  hSetEcho(h, false);
  EXPECT_FALSE(hGetEcho(h));
  EXPECT_EQ(t.settings().c_lflag & ECHO, 0u);
  hSetEcho(h, true);
  EXPECT_NE(t.settings().c_lflag & ECHO, 0u);
  Handle file = openBinaryFile(U"/dev/null", IOMode::ReadMode);
  EXPECT_FALSE(hGetEcho(file));
  hSetEcho(file, true);  // nothing to do
  EXPECT_FALSE(hGetEcho(file));
}

TEST(HandleTests, DirectionAndTerminal) {
  Pty t;
  Handle ro = openBinaryFile(fromUtf8(t.path), IOMode::ReadMode);
  Handle rw = openBinaryFile(fromUtf8(t.path), IOMode::ReadWriteMode);
  Handle file = openBinaryFile(U"/dev/null", IOMode::WriteMode);
  EXPECT_TRUE(hIsTerminalDevice(ro));
  EXPECT_FALSE(hIsWritable(ro));
  EXPECT_TRUE(hIsReadable(ro));
  EXPECT_TRUE(hIsWritable(rw));
  EXPECT_FALSE(hIsTerminalDevice(file));
  EXPECT_FALSE(hIsReadable(file));
  hClose(file);
  EXPECT_THROW_TEXT(hIsWritable(file), IOException,
                    U"{handle: /dev/null}: hIsWritable: illegal operation (handle is closed)");
  EXPECT_THROW((void)hIsTerminalDevice(file), IOException);
}

TEST(Input, WaitingAndCharacters) {
  Pipe p;
  const Handle& r = *p.reader;
  EXPECT_FALSE(hWaitForInput(r, 0));
  EXPECT_FALSE(hWaitForInput(r, 20));
  // Characters in the locale encoding, a sequence split across writes included; bytes that
  // start no sequence read as U+DC00 plus the byte, and what follows them is read afresh.
  p.write("a\xC3");
  EXPECT_TRUE(hWaitForInput(r, 0));
  EXPECT_EQ(hGetChar(r), U'a');
  // The start of a sequence is no character yet: the wait says so, and lets what decides it in.
  EXPECT_FALSE(hWaitForInput(r, 0));
  p.write("\xA9\xE2\x82" "A\xFF\xF0\x9F\x98\x80");
  EXPECT_TRUE(hWaitForInput(r, 0));
  EXPECT_EQ(hGetChar(r), U'\u00E9');
  EXPECT_EQ(hGetChar(r), U'\xDCE2');
  EXPECT_EQ(hGetChar(r), U'\xDC82');
  EXPECT_EQ(hGetChar(r), U'A');
  EXPECT_EQ(hGetChar(r), U'\xDCFF');
  EXPECT_EQ(hGetChar(r), U'\U0001F600');
  // A sequence that the end of the input breaks off: its bytes stand alone.
  p.write("\xE2\x82");
  p.closeWriter();
  EXPECT_TRUE(hWaitForInput(r, 0));
  EXPECT_EQ(hGetChar(r), U'\xDCE2');
  EXPECT_EQ(hGetChar(r), U'\xDC82');
  EXPECT_THROW_TEXT(hGetChar(r), IOException, U"{handle: /proc/self/fd/" +
                                                  fromUtf8(std::to_string(p.fds[0])) +
                                                  U"}: hGetChar: end of file");
  EXPECT_THROW((void)hWaitForInput(r, 0), IOException);
  Handle w = openBinaryFile(U"/dev/null", IOMode::WriteMode);
  EXPECT_THROW((void)hGetChar(w), IOException);
}

TEST(Output, TextInTheLocaleEncoding) {
  Pipe p;
  Handle w = openBinaryFile(fromUtf8("/proc/self/fd/" + std::to_string(p.fds[1])), IOMode::WriteMode);
  hPutStr(w, U"é\xDCFF\xD800x");
  hPutStr(w, U"");
  hFlush(w);
  char buf[16];
  EXPECT_EQ(std::string(buf, static_cast<std::size_t>(::read(p.fds[0], buf, sizeof buf))),
            "\xC3\xA9\xFF?x");
  hClose(w);
  EXPECT_THROW(hPutStr(w, U""), IOException);  // the checks apply to an empty string too
}

}  // namespace foundry::handle_terminal_test
