/*
 * Pins the text form, equality and shell quoting of process descriptions. The display tests build
 * a value, render it with show or showsPrec and compare the whole string, so a field's name,
 * order, escaping or parentheses cannot change unnoticed. The equality tests start from equal
 * values and alter one part at a time. The quoting tests first compare translate with fixed
 * results, then run quoted words through a real /bin/sh and through python3. That last test needs
 * both programs installed and a temporary directory for its script and word files.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include <platform/core/show.hpp>
#include <platform/system/handle.hpp>

#include "System/Process.hpp"
#include "System/Process/Internals.hpp"
#include "spawn_fixture.hpp"

namespace foundry::describe_test {

namespace sp = system_process;
namespace si = system_process_internals;
using platform::String;
using spawn_fixture::u32;
using spawn_fixture::u8;

template <class T>
String showAt(int d, const T& x) {
  // showsPrec appends to a string, so each call starts with an empty one. The precedence d decides
  // the parentheses: 0 is a value standing alone, 11 a value in argument position, where a
  // constructor with arguments must be wrapped.
  String out;
  platform::showsPrec(d, x, out);
  return out;
}

TEST(CreateProcess, DisplaysEveryFieldInOrder) {
  String expected =
      U"CreateProcess {cmdspec = RawCommand \"ls\" [\"-l\"], cwd = Nothing, env = Nothing, "
      U"std_in = Inherit, std_out = Inherit, std_err = Inherit, close_fds = False, "
      U"create_group = False, delegate_ctlc = False, detach_console = False, "
      U"create_new_console = False, new_session = False, child_group = Nothing, "
      U"child_user = Nothing, use_process_jobs = False}";
  EXPECT_EQ(u8(platform::show(sp::proc(U"ls", {U"-l"}))), u8(expected));
  EXPECT_EQ(u8(showAt(11, sp::proc(U"ls", {U"-l"}))), u8(U"(" + expected + U")"));
}

// Optional fields that are set appear as Just, and text is escaped inside its quotes: the newline
// ending the command shows as a backslash and an n. The streams are assigned out of order here,
// yet the output keeps std_in, std_out, std_err.
TEST(CreateProcess, DisplaysPresentFields) {
  sp::CreateProcess cp = sp::shell(U"echo \"hi\"\n");
  cp.cwd = U"/tmp";
  cp.env = sp::Environment{{U"A", U"1"}, {U"B", U""}};
  cp.std_out = sp::UseHandle(platform::stdout_());
  cp.std_err = sp::NoStream;
  cp.std_in = sp::CreatePipe;
  cp.child_group = 7;
  cp.child_user = 65534;
  cp.use_process_jobs = true;
  String expected =
      U"CreateProcess {cmdspec = ShellCommand \"echo \\\"hi\\\"\\n\", cwd = Just \"/tmp\", "
      U"env = Just [(\"A\",\"1\"),(\"B\",\"\")], std_in = CreatePipe, "
      U"std_out = UseHandle {handle: <stdout>}, std_err = NoStream, close_fds = False, "
      U"create_group = False, delegate_ctlc = False, detach_console = False, "
      U"create_new_console = False, new_session = False, child_group = Just 7, "
      U"child_user = Just 65534, use_process_jobs = True}";
  EXPECT_EQ(u8(platform::show(cp)), u8(expected));
}

TEST(CmdSpec, DisplaysAtPrecedence) {
  struct Row {
    sp::CmdSpec cmd;
    int prec;
    String text;
  };
  const std::vector<Row> rows = {
      {sp::ShellCommand(U"echo hi"), 0, U"ShellCommand \"echo hi\""},
      {sp::ShellCommand(U"echo hi"), 11, U"(ShellCommand \"echo hi\")"},
      {sp::RawCommand(U"ls", {}), 0, U"RawCommand \"ls\" []"},
      {sp::RawCommand(U"a b", {U"x", U"\t"}), 11, U"(RawCommand \"a b\" [\"x\",\"\\t\"])"},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(u8(r.text));
    EXPECT_EQ(u8(showAt(r.prec, r.cmd)), u8(r.text));
  }
  // Inherit carries no argument, so even at 11 it gets no parentheses; UseHandle carries a handle
  // and does.
  EXPECT_EQ(u8(showAt(11, sp::Inherit)), "Inherit");
  EXPECT_EQ(u8(showAt(11, sp::UseHandle(platform::stderr_()))), "(UseHandle {handle: <stderr>})");
  EXPECT_EQ(u8(platform::show(std::vector<sp::StdStream>{sp::Inherit, sp::CreatePipe})),
            "[Inherit,CreatePipe]");
}

TEST(CreateProcess, EqualityIsFieldByField) {
  EXPECT_EQ(sp::proc(U"ls", {}), sp::proc(U"ls", {}));
  EXPECT_NE(sp::proc(U"ls", {}), sp::shell(U"ls"));
  // One empty argument is not the same as no arguments.
  EXPECT_NE(sp::proc(U"ls", {}), sp::proc(U"ls", {U""}));
  sp::CreateProcess a = sp::proc(U"ls", {});
  sp::CreateProcess b = a;
  b.close_fds = true;
  EXPECT_NE(a, b);
  // Starting again from a undoes close_fds, so the next inequality can come only from child_user.
  // User 0 is a present value and must differ from an unset one.
  b = a;
  b.child_user = 0;
  EXPECT_NE(a, b);
  // proc and shell differ only in the command.
  sp::CreateProcess s = sp::shell(U"ls");
  s.cmdspec = a.cmdspec;
  EXPECT_EQ(s, a);
}

TEST(StdStream, UseHandleComparesTheHandle) {
  spawn_fixture::TempDir dir;
  String path = u32(dir / "f");
  // The write handle is opened first because that creates the file the read handle then opens.
  // Both name one path, so their inequality shows that the handle is compared, not the file.
  platform::Handle h1 = platform::openBinaryFile(path, platform::IOMode::WriteMode);
  platform::Handle h2 = platform::openBinaryFile(path, platform::IOMode::ReadMode);
  sp::StdStream a = sp::UseHandle(h1);
  EXPECT_EQ(a, sp::UseHandle(h1));
  EXPECT_NE(a, sp::UseHandle(h2));
  platform::hClose(h1);
  EXPECT_EQ(a, sp::UseHandle(h1));  // still the same handle once closed
  EXPECT_NE(sp::UseHandle(platform::stdout_()), sp::Inherit);
  platform::hClose(h2);
}

TEST(CmdSpec, FromStringIsAShellCommand) {
  sp::CmdSpec c = system_process_common::fromString(U"ls -l");
  EXPECT_EQ(c.kind(), sp::CmdSpec::Kind::ShellCommand);
  EXPECT_EQ(c, sp::ShellCommand(U"ls -l"));
}

// ---- Quoting -------------------------------------------------------------------------------

TEST(Translate, QuotesWhatTheShellWouldRead) {
  struct Row {
    String word;
    String quoted;
  };
  // The empty word needs quotes or it would vanish from the command line. A single quote cannot
  // occur inside single quotes, so a'b closes the quoting, adds an escaped quote and opens it
  // again.
  const std::vector<Row> rows = {
      {U"", U"''"},
      {U"/usr/bin/x-1_2.3,4", U"/usr/bin/x-1_2.3,4"},
      {U"a b", U"'a b'"},
      {U"a'b", U"'a'\\''b'"},
      {U"a:b", U"'a:b'"},
      {U"a=b", U"'a=b'"},
      {U"~", U"'~'"},
      {U"caf\u00e9\u0663", U"caf\u00e9\u0663"},  // letters and numbers of any script
      {U"\u00bd", U"\u00bd"},                    // a number that is no digit
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(u8(r.word));
    EXPECT_EQ(u8(si::translate(r.word)), u8(r.quoted));
  }
  EXPECT_EQ(u8(sp::showCommandForUser(U"echo", {U"a b", U"c"})), "echo 'a b' c");
}

// The shell reads a quoted word back as the word, as it does the word python3's shlex.quote
// quotes: both run through /bin/sh -c (our runner) and through python3's subprocess.run, with
// the output and the exit code compared.
TEST(Translate, RoundTripsThroughTheShellAsShlexQuoteDoes) {
  const std::vector<String> words = {
      U"",     U"plain", U"two words", U"it's",   U"''",        U"\"dq\"",    U"$HOME",
      U"`id`", U"a\\b",  U"*",         U"a;b|c&", U"tab\there", U"new\nline", U"\u00e9t\u00e9",
      U"-n",   U"!x",    U"#c",        U"{a,b}",  U"~root",
  };
  spawn_fixture::TempDir dir;
  for (const String& w : words) {
    SCOPED_TRACE(u8(w));
    // The word is an argument to %s, not part of the format, so printf leaves its backslashes
    // alone. The brackets make an empty word visible as [] and mark where a word with a newline
    // ends.
    String line = U"printf '[%s]\\n' " + si::translate(w);
    auto [code, out, err] = sp::readProcessWithExitCode(U"/bin/sh", {U"-c", line}, U"");
    EXPECT_TRUE(code.isSuccess()) << u8(err);
    EXPECT_EQ(u8(out), "[" + u8(w) + "]\n");
    // The same word through shlex.quote and subprocess.run.
    std::string script = dir / "q.py";
    {
      // The inner scope closes the stream, flushing the script to disk before python3 reads it.
      std::ofstream f(script);
      f << "import shlex, subprocess, sys\n"
           "w = open(sys.argv[1], 'rb').read().decode('utf-8', 'surrogateescape')\n"
           "r = subprocess.run(['/bin/sh', '-c', \"printf '[%s]\\\\n' \" + shlex.quote(w)],"
           " capture_output=True)\n"
           "sys.stdout.buffer.write(r.stdout)\n"
           "sys.exit(r.returncode)\n";
    }
    std::string wordFile = dir / "w";
    {
      // The word travels in a file, so the command line given to the oracle carries only paths and
      // the word needs no quoting there.
      std::ofstream f(wordFile, std::ios::binary);
      f << u8(w);
    }
    EXPECT_EQ(spawn_fixture::oracle("/usr/bin/python3 " + script + " " + wordFile), u8(out));
  }
}

}  // namespace foundry::describe_test
