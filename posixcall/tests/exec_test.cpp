// executeFile, always in a forked child: the shell's exit status, the argument vector and the
// environment that /bin/sh and /usr/bin/env are started with, each of the four exec calls, and
// the failures.
#include <gtest/gtest.h>

#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <string>
#include <utility>
#include <vector>


#include "System/Posix/Process.hpp"
#include "posix_fixture.hpp"

namespace foundry::exec_test {

using namespace posix_fixture;
using platform::IOException;
using platform::String;
using Env = platform::Maybe<std::vector<std::pair<String, String>>>;
namespace p = system_posix_process;

TEST(ExecuteFile, TheShellsExitStatus) {
  EXPECT_EQ(inChild([]() -> int { p::executeFile(U"/bin/sh", false, {U"-c", U"exit 7"}, std::nullopt); }), 7);
  EXPECT_EQ(inChild([]() -> int { p::executeFile(U"sh", true, {U"-c", U"exit 7"}, std::nullopt); }), 7);
  EXPECT_EQ(inChild([]() -> int { p::executeFile(U"sh", true, {U"-c", U"exit 3"}, Env(std::vector<std::pair<String, String>>{})); }), 3);
}

TEST(ExecuteFile, TheArgumentVectorStartsWithTheProgramAsGiven) {
  // The shell prints its own command line (the ": " keeps it from handing its process to tr).
  const String script = U"tr '\\0' '\\n' < /proc/$$/cmdline; :";
  struct Row {
    String program;
    bool search;
  };
  for (const Row& row : {Row{U"/bin/sh", false}, Row{U"sh", true}}) {
    SCOPED_TRACE(platform::utf8(row.program));
    std::pair<int, std::string> r = childOutput([&]() -> int {
      p::executeFile(row.program, row.search, {U"-c", script, U"with space", U"café", U""}, std::nullopt);
    });
    EXPECT_EQ(r.first, 0);
    EXPECT_EQ(r.second, platform::utf8(row.program) + "\n-c\n" + platform::utf8(script) + "\nwith space\ncafé\n\n");
  }
}

TEST(ExecuteFile, TheEnvironmentIsExactlyThePairsOrThisProcesss) {
  struct Row {
    const char* what;
    String program;
    bool search;
    Env env;
    std::string printed;
  };
  using Pairs = std::vector<std::pair<String, String>>;
  const std::vector<Row> rows = {
      {"pairs as they are, in order", U"/usr/bin/env", false,
       Pairs{{U"A", U""}, {U"", U"x"}, {U"B", U"1=2"}, {U"A", U"again"}, {U"C", U"é"}}, "A=\n=x\nB=1=2\nA=again\nC=é\n"},
      {"no pairs: an empty environment", U"/usr/bin/env", false, Pairs{}, ""},
      {"searched, with pairs", U"env", true, Pairs{{U"K", U"v"}}, "K=v\n"},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.what);
    std::pair<int, std::string> r = childOutput([&]() -> int { p::executeFile(row.program, row.search, {}, row.env); });
    EXPECT_EQ(r.first, 0);
    EXPECT_EQ(r.second, row.printed);
  }
  // Nothing: the new program has this process's environment.
  for (bool search : {false, true}) {
    std::pair<int, std::string> r = childOutput([&]() -> int {
      ::setenv("POSIXCALL_INHERITED", "yes", 1);
      p::executeFile(search ? U"env" : U"/usr/bin/env", search, std::vector<String>{}, std::nullopt);
    });
    EXPECT_EQ(r.first, 0);
    EXPECT_NE(r.second.find("\nPOSIXCALL_INHERITED=yes\n"), std::string::npos) << r.second;
  }
}

// Runs a failing executeFile in a child: 0 when it raised the record expected.
int failsWith(const String& program, bool search, const Env& env, int errnum) {
  try {
    p::executeFile(program, search, {U"arg"}, env);
  } catch (const IOException& e) {
    if (e.ioe_location() != U"executeFile" || e.ioe_errno() != errnum || e.ioe_filename() != program) return 2;
    return 0;
  }
  return 4;
}

TEST(ExecuteFile, AFailedCallRaisesTheErrnoRecord) {
  TempDir dir;
  writeFile(dir / "plain", "not a program");
  const Env pairs = std::vector<std::pair<String, String>>{{U"A", U"1"}};
  for (bool search : {false, true}) {
    for (const Env& env : {Env(std::nullopt), pairs}) {
      SCOPED_TRACE(std::to_string(search) + (env ? " with pairs" : ""));
      EXPECT_EQ(inChild([&] { return failsWith(U"/no/such/program", search, env, ENOENT); }), 0);
      EXPECT_EQ(inChild([&] { return failsWith(platform::fromUtf8(dir / "plain"), search, env, EACCES); }), 0);
    }
  }
  // Without the search a bare name is a path in the working directory, not looked up in PATH.
  EXPECT_EQ(inChild([&] { return ::chdir(dir.path().c_str()) == 0 ? failsWith(U"ls", false, std::nullopt, ENOENT) : 9; }),
            0);
}

TEST(ExecuteFile, AStringThatCannotBeConvertedRaisesBeforeTheCall) {
  // A NUL would cut the string short for the C library: refused, as the path flavours refuse it.
  const String nul(U"a\0b", 3);
  struct Row {
    const char* what;
    String program;
    std::vector<String> args;
    Env env;
  };
  const std::vector<Row> rows = {
      {"the program", U"/bin/sh" + nul, {}, std::nullopt},
      {"an argument", U"/bin/sh", {U"-c", nul}, std::nullopt},
      {"a name", U"/bin/sh", {}, std::vector<std::pair<String, String>>{{nul, U"v"}}},
      {"a value", U"/bin/sh", {}, std::vector<std::pair<String, String>>{{U"A", nul}}},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.what);
    EXPECT_EQ(inChild([&] {
                try {
                  p::executeFile(row.program, false, row.args, row.env);
                } catch (const IOException& e) {
                  return e.ioe_location() != U"checkForInteriorNuls" ? 1 : 0;
                }
                return 3;
              }),
              0);
  }
}

}  // namespace foundry::exec_test
