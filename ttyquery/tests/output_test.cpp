// Terminal output: pieces, expansion through tparm, and runs to handles with their padding,
// checked against the system's tput and tputs on a pseudo-terminal.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <unistd.h>

#include <cstdlib>
#include <fstream>
#include <iterator>

#include <platform/system/environment.hpp>
#include <platform/system/handle.hpp>

#include "System/Console/Terminfo.hpp"
#include "expect_throw.hpp"
#include "stack_depth.hpp"
#include "terminfo_env.hpp"

namespace foundry::output_test {

namespace ti = system_console_terminfo;
namespace tb = system_console_terminfo_base;
using platform::Int;
using platform::String;
using terminfo_env::term;

String text(const tb::TermOutputType& p) {
  if (const auto* c = std::get_if<tb::TOCmd>(&p)) return c->text;
  return std::get<tb::TOStr>(p).text;
}

// The bytes a run writes to a fresh file.
class RunTest : public ::testing::Test {
 protected:
  void SetUp() override {
    std::string tmpl = ::testing::TempDir() + "ttyquery_run.XXXXXX";
    ASSERT_NE(::mkdtemp(tmpl.data()), nullptr);
    dir_ = tmpl;
  }
  void TearDown() override { terminfo_env::run("rm -rf '" + dir_ + "'"); }
  std::string written(const tb::Terminal& t, const tb::TermOutput& o) {
    String path = platform::fromUtf8(dir_ + "/out");
    platform::Handle h = platform::openBinaryFile(path, platform::IOMode::WriteMode);
    ti::hRunTermOutput(h, t, o);
    std::ifstream in(dir_ + "/out", std::ios::binary);
    std::string bytes((std::istreambuf_iterator<char>(in)), {});
    platform::hClose(h);
    return bytes;
  }
  std::string dir_;
};

TEST(TermOutput, AppendsKeepOrderAndTakeConstantStack) {
  tb::TermOutput a = ti::termText(U"a"), b = ti::termText(U"b");
  tb::TermOutput ab = ti::termAppend(a, b);
  ASSERT_EQ(ab.pieces().size(), 2u);
  EXPECT_EQ(text(ab.pieces()[0]), U"a");
  EXPECT_EQ(text(ab.pieces()[1]), U"b");
  EXPECT_TRUE(platform::mempty<tb::TermOutput>().pieces().empty());
  EXPECT_EQ(platform::mconcat(std::vector<tb::TermOutput>{a, {}, b, a}).pieces().size(), 3u);
  EXPECT_EQ(platform::stimes(5, ab).pieces().size(), 10u);
  // `termAppend` is any monoid's append.
  EXPECT_EQ(ti::termAppend(String(U"x"), String(U"y")), U"xy");
  platform::testing::onSmallStack([&] {
    tb::TermOutput left, right;
    for (int i = 0; i < 200000; ++i) {
      left = left + a;
      right = b + right;
    }
    std::size_t n = 0;
    (left + right).forEachPiece([&n](const tb::TermOutputType&) { ++n; });
    EXPECT_EQ(n, 400000u);
  });
}

TEST(StrHasPadding, DollarThenAngle) {
  struct Case {
    const char32_t* s;
    bool padded;
  };
  for (const Case& c : {Case{U"$", false}, Case{U"<$", false}, Case{U"a$b<", false},
                        Case{U"$<", true}, Case{U"$$<5>", true}, Case{U"x$<2*/>y", true},
                        Case{U"", false}}) {
    SCOPED_TRACE(platform::utf8(c.s));
    EXPECT_EQ(ti::strHasPadding(c.s), c.padded);
  }
}

TEST(TParm, ParametersInOrderNineAtMost) {
  tb::Terminal t = term("t-both");
  auto sum = *ti::getCapability(t, ti::tiGetOutput(U"sum"));
  EXPECT_EQ(text(sum({2, 3}, 1).pieces()[0]), U"5");
  EXPECT_EQ(text(sum({}, 1).pieces()[0]), U"0");
  auto cup = *ti::getCapability(t, ti::tiGetOutput1<std::function<String(Int, Int)>>(U"cup"));
  EXPECT_EQ(cup(2, 7), U"\x1B[3;8H");
  // The tenth parameter and beyond are not passed (parameter 9 of sgr is 0 here).
  auto sgr = *ti::getCapability(t, ti::tiGetOutput(U"sgr"));
  EXPECT_EQ(text(sgr({0, 0, 0, 0, 0, 0, 0, 0, 1, 1, 1}, 1).pieces()[0]), U"\x1B[0;9m");
  EXPECT_EQ(text(sgr({0, 1, 0, 0, 0, 0, 0, 0, 0}, 1).pieces()[0]), U"\x1B[0;4m");
  // A lines-affected count is the caller's; the one-step form gives 1.
  auto cmd = std::get<tb::TOCmd>(sum({1, 1}, 24).pieces()[0]);
  EXPECT_EQ(cmd.linesAffected, 24);
  auto one = *ti::getCapability(t, ti::tiGetOutput1<tb::TermOutput>(U"cr"));
  EXPECT_EQ(std::get<tb::TOCmd>(one.pieces()[0]), (tb::TOCmd{1, U"\r"}));
  // A function holds its terminal: it outlives the look-up and every other copy.
  auto vtCup = *ti::getCapability(terminfo_env::setupQuietly("vt100"),
                                  ti::cursorAddress<tb::TermOutput>());
  EXPECT_EQ(std::get<tb::TOCmd>(vtCup(ti::Point{1, 1}).pieces()[0]).text, U"\x1B[2;2H$<5>");
  // The function keeps working after the look-up, with its own terminal made current.
  void* before = terminfo_env::currentTerminal();
  EXPECT_EQ(cup(0, 0), U"\x1B[1;1H");
  EXPECT_EQ(terminfo_env::currentTerminal(), before);
}

// tparm would read a number as a pointer for %s and %l: such texts expand to nothing.
TEST(TParm, StringOperatorsAreRefused) {
  tb::Terminal t = term("t-both");
  auto expand = [&](const char32_t* name) {
    return (*ti::getCapability(t, ti::tiGetOutput1<std::function<String(Int)>>(name)))(0x41);
  };
  EXPECT_EQ(expand(U"str"), U"");
  EXPECT_EQ(expand(U"len"), U"");
  EXPECT_EQ(expand(U"wide"), U"");
  // "%%" is a literal percent sign, so "%%s" is text.
  EXPECT_EQ(expand(U"pct"), U"100%s");
}

// Expansions and runs against the system's tput, for the same parameters.
TEST_F(RunTest, ExpansionsMatchTput) {
  struct Case {
    const char* entry;
    std::string args;
  };
  const std::vector<Case> cases = {
      {"xterm-256color", "cup 5 10"}, {"xterm-256color", "setaf 196"},
      {"xterm-256color", "setab 3"},  {"xterm-256color", "cuf 7"},
      {"vt100", "cup 5 10"},          {"vt100", "cuu 3"},
      {"linux", "cup 0 0"},           {"linux", "setaf 1"},
      {"screen", "cup 23 79"},        {"screen", "csr 2 20"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.entry) + " " + c.args);
    std::string expected = terminfo_env::run(std::string("tput -T ") + c.entry + " " + c.args).out;
    std::vector<Int> params;
    std::string name;
    std::size_t sp = c.args.find(' ');
    name = c.args.substr(0, sp);
    for (std::size_t p = sp; p != std::string::npos; p = c.args.find(' ', p + 1)) {
      params.push_back(std::stol(c.args.substr(p + 1)));
    }
    tb::Terminal t = term(c.entry);
    auto f = ti::getCapability(t, ti::tiGetOutput(platform::fromUtf8(name)));
    ASSERT_TRUE(f);
    EXPECT_EQ(written(t, (*f)(params, 1)), expected);
  }
  // The typed tables give the same.
  tb::Terminal x = term("xterm-256color");
  auto fg = *ti::getCapability(x, ti::setForegroundColor<String>());
  EXPECT_EQ(platform::localeEncode(fg(ti::ColorNumber(196))),
            terminfo_env::run("tput -T xterm-256color setaf 196").out);
  auto cup = *ti::getCapability(x, ti::cursorAddress<String>());
  EXPECT_EQ(platform::localeEncode(cup(ti::Point{5, 10})),
            terminfo_env::run("tput -T xterm-256color cup 5 10").out);
}

TEST_F(RunTest, PiecesGoOutAsTheyAre) {
  tb::Terminal t = term("t-both");
  tb::TermOutput o = ti::termText(U"a$<5>b ") + tb::TermOutput(tb::TOCmd{99, U"\x1B[K"}) +
                     ti::termText(U"é\xDCFF");
  // Text with "$<" is written verbatim; a command without padding ignores its count; characters
  // go out in the locale encoding, escaped bytes as themselves.
  EXPECT_EQ(written(t, o), "a$<5>b \x1B[K\xC3\xA9\xFF");
  // Padding is taken out by the library (no delay at this speed), and bytes of 0x80 and above
  // reach the handle unchanged.
  auto hi8 = *ti::getCapability(t, ti::tiGetOutput1<tb::TermOutput>(U"hi8"));
  EXPECT_EQ(written(t, ti::termText(U"<") + hi8 + ti::termText(U">")), "<\x1B\xFF\x80>");
  // A lone surrogate has no bytes: it is written as '?', never raised.
  EXPECT_EQ(written(t, ti::termText(U"\xD800")), "?");
}

TEST_F(RunTest, EmptyOutputWritesNothingAndFlushes) {
  tb::Terminal t = term("t-both");
  String path = platform::fromUtf8(dir_ + "/pending");
  platform::Handle h = platform::openBinaryFile(path, platform::IOMode::WriteMode);
  platform::hPutBuf(h, "x", 1);
  ti::hRunTermOutput(h, t, tb::TermOutput());
  std::ifstream in(dir_ + "/pending", std::ios::binary);
  EXPECT_EQ(std::string((std::istreambuf_iterator<char>(in)), {}), "x");
  platform::hClose(h);
}

TEST_F(RunTest, FailuresPutTheTerminalBackAndPassOn) {
  tb::Terminal t = term("t-both");
  void* before = terminfo_env::currentTerminal();
  auto el = *ti::getCapability(t, ti::clearEOL<tb::TermOutput>());  // padded: through tputs
  // /dev/full takes the bytes into the buffer and refuses them at the writer's flush.
  platform::Handle full = platform::openBinaryFile(U"/dev/full", platform::IOMode::WriteMode);
  try {
    ti::hRunTermOutput(full, t, el);
    ADD_FAILURE() << "no failure";
  } catch (const platform::IOException& e) {
    EXPECT_EQ(e.ioe_location(), U"hFlush");
  }
  EXPECT_EQ(terminfo_env::currentTerminal(), before);
  // A closed handle fails at the first plain piece.
  platform::Handle closed = platform::openBinaryFile(U"/dev/null", platform::IOMode::WriteMode);
  platform::hClose(closed);
  EXPECT_THROW(ti::hRunTermOutput(closed, t, ti::termText(U"x")), platform::IOException);
  EXPECT_EQ(terminfo_env::currentTerminal(), before);
  // A padded command's count must fit a C int.
  auto clear = *ti::getCapability(t, ti::clearScreen());
  platform::Handle null = platform::openBinaryFile(U"/dev/null", platform::IOMode::WriteMode);
  EXPECT_THROW_TEXT(
      ti::hRunTermOutput(null, t, clear(Int(1) << 40)), platform::ErrorCall,
      U"Enum.toEnum{Int32}: tag (1099511627776) is outside of bounds (-2147483648,2147483647)");
  EXPECT_EQ(terminfo_env::currentTerminal(), before);
  ti::hRunTermOutput(null, t, tb::TermOutput(tb::TOCmd{Int(1) << 40, U"no padding"}));
}

// The helper the pseudo-terminal tests run: when the environment asks for it, this process
// writes one command of t-both (or of TTYQUERY_RUN_ENTRY; no parameters) to its standard
// output, the terminal, and ends before any test runs: through this library, or
// (TTYQUERY_RUN_RAW) straight through tputs.
const bool kRunHelper = [] {
  const char* cap = std::getenv("TTYQUERY_RUN_CAP");
  if (cap == nullptr) return false;
  const char* lines = std::getenv("TTYQUERY_RUN_LINES");
  const Int la = lines ? std::atol(lines) : 1;
  const char* entry = std::getenv("TTYQUERY_RUN_ENTRY");
  if (entry == nullptr) entry = "t-both";
  if (std::getenv("TTYQUERY_RUN_RAW") != nullptr) {
    std::_Exit(terminfo_env::rawTputs(entry, cap, static_cast<int>(la)) ? 0 : 1);
  }
  tb::Terminal t = tb::setupTerm(platform::fromUtf8(entry));
  auto f = ti::getCapability(t, ti::tiGetOutput(platform::fromUtf8(cap)));
  if (f) ti::runTermOutput(t, (*f)({}, la));
  std::_Exit(f ? 0 : 1);
}();

// On a pseudo-terminal (38400 baud) the library pads with NUL bytes: a run gives what tputs
// gives, and what tput gives for the bells and "clear" (tput passes the screen's lines as the
// count; it leaves out the padding of other commands).
TEST(RunOnATerminal, PaddingMatchesTputs) {
  struct Case {
    const char* cap;
    const char* lines;
    bool tput;
  };
  for (const Case& c : {Case{"flash", "1", true}, Case{"clear", "24", true},
                        Case{"clear", "3", false}, Case{"el", "1", false},
                        Case{"hi8", "1", false}}) {
    SCOPED_TRACE(std::string(c.cap) + " " + c.lines);
    const std::vector<std::string> env = {std::string("TTYQUERY_RUN_CAP=") + c.cap,
                                          std::string("TTYQUERY_RUN_LINES=") + c.lines};
    std::vector<std::string> rawEnv = env;
    rawEnv.push_back("TTYQUERY_RUN_RAW=1");
    std::string ours = terminfo_env::ptyOutput({"/proc/self/exe"}, env);
    std::string raw = terminfo_env::ptyOutput({"/proc/self/exe"}, rawEnv);
    EXPECT_EQ(ours, raw);
    EXPECT_NE(ours.find('\0'), std::string::npos);  // padded
    if (c.tput) {
      EXPECT_EQ(ours, terminfo_env::ptyOutput({"tput", "-T", "t-both", c.cap}));
    }
  }
}

// Without a pad character the library pauses for mandatory padding. The writer flushes after
// every character, so what comes before the pause reaches the pipe (standard output, block
// buffered) before the pause, as tput's output does: some read of the pipe ends right there. The
// pause is 1.5 s, so that a loaded machine that holds the reader up still sees the two parts apart.
TEST(RunOnAPipe, TheWriterFlushesEachCharacter) {
  auto check = [](const std::vector<std::string>& chunks) {
    std::string all;
    bool pausedAfterTheFirstPart = false;
    for (const std::string& c : chunks) {
      all += c;
      pausedAfterTheFirstPart = pausedAfterTheFirstPart || all == "\x1B[?5h";
    }
    EXPECT_EQ(all, "\x1B[?5h\x1B[?5l");
    EXPECT_TRUE(pausedAfterTheFirstPart) << chunks.size() << " reads";
  };
  check(terminfo_env::pipeChunks({"tput", "-T", "t-pause", "flash"}));
  check(terminfo_env::pipeChunks({"/proc/self/exe"},
                                 {"TTYQUERY_RUN_CAP=flash", "TTYQUERY_RUN_ENTRY=t-pause"}));
}

}  // namespace foundry::output_test
