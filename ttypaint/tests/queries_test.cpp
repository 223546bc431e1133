// The queries against a scripted terminal: a helper process whose standard output is a pipe the
// test reads the request from and whose standard input is a pipe the test writes the reply to.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <unistd.h>

#include <string>

#include "System/Console/ANSI.hpp"
#include "helper.hpp"

namespace foundry::queries_test {

namespace ansi = system_console_ansi;
using platform::Int;
using platform::String;

// Runs the scenario against a terminal that answers its request (the bytes up to and including
// `request`) with `reply` and then closes its side; yields the request bytes seen and the
// scenario's result.
struct Exchange {
  std::string request;
  std::string result;
};
// With closeAfterMs, the terminal's side stays open that long after the reply.
// With pending, those bytes wait on standard input before the scenario starts.
Exchange converse(const std::string& scenario, const std::string& request, const std::string& reply,
                  int closeAfterMs = 0, const std::string& pending = "") {
  int in[2], out[2];
  if (::pipe(in) != 0 || ::pipe(out) != 0) std::abort();
  helper::writeAll(in[1], pending);
  helper::Child c = helper::spawn(scenario, {}, in[0], out[1]);
  ::close(in[0]);
  ::close(out[1]);
  Exchange e;
  e.request = helper::readUntil(out[0], request);
  helper::writeAll(in[1], reply);
  if (closeAfterMs > 0) ::usleep(static_cast<useconds_t>(closeAfterMs) * 1000);
  ::close(in[1]);
  e.result = helper::finish(c);
  char buf[256];
  ssize_t n;
  while ((n = ::read(out[0], buf, sizeof buf)) > 0) e.request.append(buf, static_cast<std::size_t>(n));
  ::close(out[0]);
  return e;
}

TEST(Queries, CursorPositionCountsFromZero) {
  Exchange e = converse("cursor", "\x1B[6n", "\x1B[5;12R");
  EXPECT_EQ(e.request, "\x1B[6n");
  EXPECT_EQ(e.result, "4 11");
  EXPECT_EQ(converse("report-cursor", "\x1B[6n", "\x1B[5;12R").result, "\x1B[5;12R");
  EXPECT_EQ(converse("cursor", "\x1B[6n", "\x1B[;12R").result, "none");
  EXPECT_EQ(converse("cursor", "\x1B[6n", "\x1B[5;1xR").result, "none");
  // Pending input is dropped before the request.
  EXPECT_EQ(converse("cursor", "\x1B[6n", "\x1B[2;3R", 0, "typed\x1B[9;9R").result, "1 2");
  // The start of a character that never ends is no character to drop: it stays, and breaks the
  // reply's prefix (no wait for the rest of it).
  EXPECT_EQ(converse("cursor", "\x1B[6n", "\x1B[2;3R", 0, "\xE2").result, "none");
}

// A number in a cursor reply that does not fit an Int makes the reply unreadable; one that fits
// is counted from zero like any other.
TEST(Queries, CursorNumbersPastTheLargestIntAreUnreadable) {
  struct Case {
    std::string reply;
    const char* result;
  };
  const std::vector<Case> cases = {
      {"\x1B[9223372036854775807;1R", "9223372036854775806 0"},
      {"\x1B[1;9223372036854775807R", "0 9223372036854775806"},
      {"\x1B[9223372036854775807;9223372036854775807R", "9223372036854775806 9223372036854775806"},
      {"\x1B[0009223372036854775807;0R", "9223372036854775806 -1"},
      {"\x1B[9223372036854775808;1R", "none"},
      {"\x1B[1;9223372036854775808R", "none"},
      {"\x1B[9223372036854775809;1R", "none"},
      {"\x1B[18446744073709551615;1R", "none"},
      {"\x1B[18446744073709551616;1R", "none"},
      {"\x1B[1;18446744073709551617R", "none"},
      {"\x1B[92233720368547758070;1R", "none"},
      {"\x1B[99999999999999999999999999999999;1R", "none"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.reply);
    EXPECT_EQ(converse("cursor", "\x1B[6n", c.reply).result, c.result);
  }
  // The size query reads the same way.
  EXPECT_EQ(converse("size", "\x1B[6n", "\x1B[9223372036854775807;80R").result,
            "9223372036854775807 80");
  EXPECT_EQ(converse("size", "\x1B[6n", "\x1B[9223372036854775808;80R").result, "none");
}

TEST(Queries, TerminalSizeWritesItsSequenceInOrder) {
  Exchange e = converse("size", "\x1B[6n", "\x1B[24;80R");
  EXPECT_EQ(e.result, "24 80");
  EXPECT_EQ(e.request, "\x1B" "7\x1B[10000;10000H\x1B[6n\x1B" "8");
}

TEST(Queries, LayerColoursScaleTheirDigits) {
  struct Case {
    const char* scenario;
    const char* request;
    std::string reply;
    const char* result;
  };
  const std::vector<Case> cases = {
      {"bg", "\x1B]11;?\x1B\\", "\x1B]11;rgb:1a1a/2b2b/3c3c\a", "1a1a 2b2b 3c3c"},
      {"bg", "\x1B]11;?\x1B\\", "\x1B]11;rgb:1a1a/2b2b/3c3c\x1B\\", "1a1a 2b2b 3c3c"},
      {"bg", "\x1B]11;?\x1B\\", "\x1B]11;rgb:ff/00/8\a", "none"},
      {"bg", "\x1B]11;?\x1B\\", "\x1B]11;rgb:fffff/00000/88888\a", "none"},
      {"bg", "\x1B]11;?\x1B\\", "\x1B]11;rgb:fff/ABC/000\a", "fff0 abc0 0000"},
      {"fg", "\x1B]10;?\x1B\\", "\x1B]10;rgb:f/0/0\x1B\\", "f000 0000 0000"},
      {"fg", "\x1B]10;?\x1B\\", "\x1B]10;rgb:ff/ff/ff\a", "ff00 ff00 ff00"},
      {"fg", "\x1B]10;?\x1B\\", "\x1B]11;rgb:ff/ff/ff\a", "none"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.reply);
    Exchange e = converse(c.scenario, c.request, c.reply);
    EXPECT_EQ(e.request, c.request);
    EXPECT_EQ(e.result, c.result);
  }
}

TEST(Queries, TheReaderStopsWhereThePartSays) {
  // A character that differs from the prefix ends the reply; the rest stays unread.
  EXPECT_EQ(converse("reply-and-rest", "", "xyz").result, "x|yz");
  // An escape inside the body that a second escape follows is no terminator start for the
  // second: only the final "\ESC\\" ends the reply.
  EXPECT_EQ(converse("reply-and-rest", "", "\x1B]11;rgb:a\x1B\x1B\\b\x1B\\tail").result,
            "\x1B]11;rgb:a\x1B\x1B\\b\x1B\\|tail");
  // A reply without a terminator within half a second is nothing at all.
  EXPECT_EQ(converse("reply-and-rest", "", "\x1B]11;rgb:1/2/3", 800).result, "|");
}

TEST(Queries, NoReplyIsAbsentAfterHalfASecond) {
  int in[2];
  ASSERT_EQ(::pipe(in), 0);
  helper::Child c = helper::spawn("idle", {}, in[0], -1);
  ::close(in[0]);
  std::string r = helper::finish(c);  // the pipe stays open and idle
  ::close(in[1]);
  ASSERT_EQ(r.substr(0, 5), "none ");
  const long ms = std::stol(r.substr(5));
  EXPECT_GE(ms, 450);
  EXPECT_LT(ms, 1500);
}

TEST(Queries, ProgramErrorsCarryTheirTextAndModule) {
  EXPECT_EQ(helper::finish(helper::spawn("empty-terminators", {}, -1, -1)),
            "getReport requires a list of terminating sequences.|System/Console/ANSI/Internal");
}

// On a pseudo-terminal: unbuffered and without echo for the query, both put back afterwards,
// also when the query fails.
TEST(Queries, StandardInputSettingsArePutBack) {
  helper::Pty p = helper::openPty();
  helper::Child c = helper::spawn("settings", {}, p.slave, p.slave);
  ::close(p.slave);
  std::string request = helper::readUntil(p.master, "\x1B[6n");
  helper::writeAll(p.master, "\x1B[3;4R");
  std::string r = helper::finish(c);
  EXPECT_EQ(r, "BlockBuffering Nothing echo=1 icanon=1|BlockBuffering Nothing echo=1 icanon=1");
  // The reply was not echoed back to the terminal.
  char buf[64];
  ::fcntl(p.master, F_SETFL, O_NONBLOCK);
  ssize_t n = ::read(p.master, buf, sizeof buf);
  EXPECT_LE(n, 0) << std::string(buf, n > 0 ? static_cast<std::size_t>(n) : 0);
  ::close(p.master);

  helper::Pty q = helper::openPty();
  c = helper::spawn("underline", {}, q.slave, q.slave);
  ::close(q.slave);
  EXPECT_EQ(helper::finish(c),
            "getReportedLayerColor does not support underlining.|System/Console/ANSI/Internal|restored");
  ::close(q.master);
}

// The reply parsers alone.
TEST(Parsers, WholeRepliesOnly) {
  auto cursor = ansi::cursorPosition();
  auto parses = cursor(0, U"\x1B[5;12Rrest");
  ASSERT_EQ(parses.size(), 1u);
  EXPECT_EQ(parses[0].first, (std::pair<Int, Int>{5, 12}));
  EXPECT_EQ(parses[0].second, U"rest");
  EXPECT_TRUE(cursor(0, U"\x1B[5;R").empty());
  EXPECT_TRUE(cursor(0, U"\x1B[-5;1R").empty());
  EXPECT_TRUE(cursor(0, U"\x1B[\u0665;1R").empty());  // digits are 0 to 9 only
  auto largest = cursor(0, U"\x1B[9223372036854775807;9223372036854775807R");
  ASSERT_EQ(largest.size(), 1u);
  EXPECT_EQ(largest[0].first, (std::pair<Int, Int>{9223372036854775807, 9223372036854775807}));
  EXPECT_TRUE(cursor(0, U"\x1B[9223372036854775808;1R").empty());
  EXPECT_TRUE(cursor(0, U"\x1B[1;18446744073709551617R").empty());
  auto under = ansi::layerColor(platform::ColorLayer::UnderlineLayer);
  auto u = under(0, U"\x1B];rgb:1/2/3\a");
  ASSERT_EQ(u.size(), 1u);
  EXPECT_EQ(u[0].first, (platform::RGB<platform::Word16>{0x1000, 0x2000, 0x3000}));
  EXPECT_TRUE(under(0, U"\x1B]10;rgb:1/2/3\a").empty());
  auto bg = ansi::layerColor(platform::ColorLayer::BackgroundLayer);
  EXPECT_TRUE(bg(0, U"\x1B]11;rgb:/2/3\a").empty());
  EXPECT_TRUE(bg(0, U"\x1B]11;rgb:1/2/3\x1B").empty());
  EXPECT_EQ(bg(0, U"\x1B]11;rgb:12/34/56\a\x1B\\")[0].second, U"\x1B\\");
}

}  // namespace foundry::queries_test
