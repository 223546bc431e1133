// The actions write their codes to a handle as they are: no line end, no flush.
#include <gtest/gtest.h>

#include <sys/wait.h>
#include <unistd.h>

#include <fstream>
#include <iterator>

#include <platform/system/handle.hpp>

#include "System/Console/ANSI.hpp"
#include "expect_throw.hpp"

namespace foundry::actions_test {

namespace ansi = system_console_ansi;
using platform::Handle;
using platform::String;

// Gives each test its own directory with one output file and an open handle on it. onDisk shows
// what has left the handle's buffer, and written flushes first, so comparing the two shows when
// the bytes move.
class ActionTest : public ::testing::Test {
 protected:
  void SetUp() override {
    std::string tmpl = ::testing::TempDir() + "ttypaint_actions.XXXXXX";
    // mkdtemp overwrites the six X characters in place, so it needs a writable string, and the
    // final name is copied only afterwards.
    ASSERT_NE(::mkdtemp(tmpl.data()), nullptr);
    dir_ = tmpl;
    path_ = dir_ + "/out";
    h_ = platform::openBinaryFile(platform::fromUtf8(path_), platform::IOMode::WriteMode);
  }
  void TearDown() override {
    // The handle is closed before the file is removed, and the file goes before the directory
    // because rmdir only takes an empty one.
    platform::hClose(*h_);
    std::remove(path_.c_str());
    ::rmdir(dir_.c_str());
  }
  // What reached the file so far.
  std::string onDisk() const {
    // A new stream for each call reads the file from its start, independent of the handle under
    // test.
    std::ifstream in(path_, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
  }
  std::string written() {
    platform::hFlush(*h_);
    return onDisk();
  }
  std::string dir_, path_;
  std::optional<Handle> h_;
};

// Runs the actions on one handle and compares the joined bytes, so a stray line end or a missing
// code would show. The moves by 0 differ: hCursorUp adds nothing, while hCursorUpLine writes
// "\ESC[1G", the first bytes expected.
TEST_F(ActionTest, EachActionWritesItsCode) {
  const Handle& h = *h_;
  ansi::hCursorUp(h, 0);
  ansi::hCursorUpLine(h, 0);
  ansi::hSetCursorPosition(h, 4, 9);
  ansi::hSetSGR(h, {});
  ansi::hCursorForward(h, 2);
  ansi::hSaveCursor(h);
  ansi::hRestoreCursor(h);
  ansi::hHideCursor(h);
  ansi::hClearLine(h);
  ansi::hScrollPageDown(h, 1);
  // The BEL is not printable and is dropped, which leaves "t" as the title.
  ansi::hSetTitle(h, U"t\x07");
  ansi::hHyperlinkWithId(h, U"i", U"u", U"é");
  ansi::hReportLayerColor(h, platform::ColorLayer::UnderlineLayer);
  ansi::hReportLayerColor(h, platform::ColorLayer::ForegroundLayer);
  // The literals are split before 7 and 8 because a hex escape takes in every hex digit after it:
  // "\x1B7" would be one escape. The é arrives as the two bytes C3 A9.
  EXPECT_EQ(written(),
            "\x1B[1G\x1B[5;10H\x1B[m\x1B[2C\x1B" "7\x1B" "8\x1B[?25l\x1B[2K\x1B[1T\x1B]0;t\x1B\\"
            "\x1B]8;id=i;u\x1B\\\xC3\xA9\x1B]8;;\x1B\\\x1B]10;?\x1B\\");
}

TEST_F(ActionTest, NothingReachesTheDeviceBeforeAFlush) {
  ansi::hClearScreen(*h_);
  EXPECT_EQ(onDisk(), "");
  EXPECT_EQ(written(), "\x1B[2J");
}

TEST_F(ActionTest, ClosedAndReadOnlyHandlesFailAlsoForAnEmptyCode) {
  platform::hClose(*h_);
  // A count of 0 has an empty code, yet the write still reaches the handle and fails there.
  EXPECT_THROW_TEXT(ansi::hCursorUp(*h_, 0), platform::IOException,
                    U"{handle: " + platform::fromUtf8(path_) + U"}: hPutStr: illegal operation (handle is closed)");
  // The support tests catch nothing either.
  EXPECT_THROW((void)ansi::hSupportsANSI(*h_), platform::IOException);
  EXPECT_THROW((void)ansi::hSupportsANSIColor(*h_), platform::IOException);
  // The file exists from SetUp, so it can be reopened for reading; TearDown then closes this
  // handle.
  h_ = platform::openBinaryFile(platform::fromUtf8(path_), platform::IOMode::ReadMode);
  EXPECT_THROW(ansi::hClearScreen(*h_), platform::IOException);
}

// The standard-output forms, in a child whose standard output is a pipe.
TEST(StandardOutputForms, WriteToStandardOutput) {
  int p[2];
  ASSERT_EQ(::pipe(p), 0);
  pid_t pid = ::fork();
  if (pid == 0) {
    ::dup2(p[1], 1);
    ::close(p[0]);
    ansi::cursorUp(0);
    ansi::cursorUpLine(0);
    ansi::setSGR({});
    ansi::setCursorPosition(1, 2);
    ansi::hyperlink(U"u", U"t");
    // _exit runs no exit handlers, so the buffered codes must be flushed by hand or the pipe would
    // stay empty.
    platform::hFlush(platform::stdout_());
    ::_exit(0);
  }
  ::close(p[1]);
  std::string out;
  char buf[256];
  // read returns 0 only when no write end is open, which is why the parent closed its own copy
  // before this loop.
  ssize_t n;
  while ((n = ::read(p[0], buf, sizeof buf)) > 0) out.append(buf, static_cast<std::size_t>(n));
  ::close(p[0]);
  int st = 0;
  ::waitpid(pid, &st, 0);
  EXPECT_EQ(out, "\x1B[1G\x1B[m\x1B[2;3H\x1B]8;;u\x1B\\t\x1B]8;;\x1B\\");
}

}  // namespace foundry::actions_test
