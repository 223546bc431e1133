// executeFile in the three string flavours, each in a forked child: the program's arguments as
// /proc shows them, the environment as env(1) prints it, the PATH search, and the failures
// (missing and unexecutable programs, NUL in a string, '=' in a name) with their records.
#include <sys/stat.h>
#include <unistd.h>

#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "System/Posix/Process.hpp"
#include "System/Posix/Process/ByteString.hpp"
#include "System/Posix/Process/PosixString.hpp"
#include "process_fixture.hpp"

namespace foundry::process_exec_test {

using process_fixture::Exited;
using process_fixture::outputOf;
using process_fixture::ProcessStatus;
using process_fixture::statusOf;

// A flavour's module: its string maker and its executeFile.
#define EXEC_FLAVOUR(Name, label, ns, maker)                                                 \
  struct Name {                                                                              \
    static constexpr const char* name = label;                                               \
    using Str = decltype(maker(std::string_view()));                                         \
    static Str s(std::string_view v) { return maker(v); }                                    \
    static std::vector<Str> list(std::initializer_list<std::string_view> vs) {               \
      std::vector<Str> out;                                                                  \
      for (auto v : vs) out.push_back(maker(v));                                             \
      return out;                                                                            \
    }                                                                                        \
    [[noreturn]] static void exec(std::string_view path, bool search, std::vector<Str> args, \
                                  std::optional<ns::Environment> env) {                      \
      ns::executeFile(maker(path), search, args, env);                                       \
    }                                                                                        \
    using Environment = ns::Environment;                                                     \
  };
EXEC_FLAVOUR(Chars, "character", system_posix_process, posix_fixture::charPath)
EXEC_FLAVOUR(Bytes, "byte string", system_posix_process_bytestring, posix_fixture::bytePath)
EXEC_FLAVOUR(Posix, "PosixString", system_posix_process_posixstring, posix_fixture::posixPath)
#undef EXEC_FLAVOUR

template <class F>
void forEachFlavour(F&& body) {
  auto one = [&]<class M>() {
    SCOPED_TRACE(M::name);
    body.template operator()<M>();
  };
  one.template operator()<Chars>();
  one.template operator()<Bytes>();
  one.template operator()<Posix>();
}

// The lines of a text.
std::vector<std::string> lines(const std::string& text) {
  std::vector<std::string> out;
  std::string line;
  for (char c : text) {
    if (c == '\n') {
      out.push_back(line);
      line.clear();
    } else {
      line += c;
    }
  }
  if (!line.empty()) out.push_back(line);
  return out;
}

// Runs body in a child and gives the IOException it raises, as text "location|errno|file".
template <class F>
std::string failureIn(F body) {
  auto [out, s] = outputOf([&] {
    try {
      body();
    } catch (const platform::IOException& e) {
      std::string file = e.ioe_filename() ? platform::utf8(*e.ioe_filename()) : "-";
      std::printf("%s|%d|%s", platform::utf8(e.ioe_location()).c_str(), e.ioe_errno().value_or(0),
                  file.c_str());
      std::fflush(stdout);
      ::_exit(0);
    }
    ::_exit(50);
  });
  EXPECT_EQ(s, ProcessStatus(Exited{platform::ExitSuccess})) << process_fixture::shown(s);
  return out;
}

TEST(ExecuteFile, ExitCodeAndArgumentsReachTheProgram) {
  forEachFlavour([]<class M>() {
    EXPECT_EQ(statusOf([] {
                M::exec("/bin/sh", false, M::list({"-c", "exit 7"}), std::nullopt);
              }),
              ProcessStatus(Exited{platform::ExitFailure(7)}));
    // The program's own view of its arguments: the path exactly as given first.
    auto [out, s] = outputOf([] {
      M::exec("/bin/sh", false, M::list({"-c", "tr '\\0' '\\n' < /proc/$$/cmdline", "x y"}),
              std::nullopt);
    });
    EXPECT_EQ(lines(out), (std::vector<std::string>{"/bin/sh", "-c",
                                                    "tr '\\0' '\\n' < /proc/$$/cmdline", "x y"}));
    // No arguments: the path alone (env(1) with a further argument would run it as a command).
    auto [out2, s2] = outputOf([] {
      M::exec("/usr/bin/env", false, {}, typename M::Environment{{M::s("X"), M::s("1")}});
    });
    EXPECT_EQ(out2, "X=1\n");
    EXPECT_EQ(s2, ProcessStatus(Exited{platform::ExitSuccess}));
  });
  // Characters reach the program in the file-system encoding (UTF-8).
  auto [out, s] = outputOf([] {
    system_posix_process::executeFile(U"/bin/sh", false, {U"-c", U"printf %s \"$0\"", U"caf\u00e9"},
                                      std::nullopt);
  });
  EXPECT_EQ(out, "caf\xc3\xa9");
}

TEST(ExecuteFile, EnvironmentGivenOrInherited) {
  forEachFlavour([]<class M>() {
    typename M::Environment env = {{M::s("A"), M::s("1")},
                                   {M::s("B"), M::s("x=y")},
                                   {M::s(""), M::s("empty name")},
                                   {M::s("A"), M::s("again")}};
    auto [out, s] = outputOf([&] { M::exec("/usr/bin/env", false, {}, env); });
    EXPECT_EQ(lines(out), (std::vector<std::string>{"A=1", "B=x=y", "=empty name", "A=again"}));
    auto [none, s2] =
        outputOf([] { M::exec("/usr/bin/env", false, {}, typename M::Environment{}); });
    EXPECT_EQ(none, "");
    // Without one, the caller's (PATH is set under the test runner).
    auto [inherited, s3] = outputOf([] { M::exec("/usr/bin/env", false, {}, std::nullopt); });
    EXPECT_NE(inherited.find("\nPATH="), std::string::npos);
  });
}

TEST(ExecuteFile, SearchLooksInPathOnlyWhenAsked) {
  posix_fixture::TempDir dir;
  forEachFlavour([&]<class M>() {
    // With search and an explicit environment the program is still found through PATH.
    EXPECT_EQ(statusOf([] {
                M::exec("sh", true, M::list({"-c", "exit 3"}), std::nullopt);
              }),
              ProcessStatus(Exited{platform::ExitFailure(3)}));
    EXPECT_EQ(statusOf([] {
                M::exec("sh", true, M::list({"-c", "exit 4"}),
                        typename M::Environment{{M::s("K"), M::s("v")}});
              }),
              ProcessStatus(Exited{platform::ExitFailure(4)}));
    // Without search, the name is a path relative to the working directory.
    std::string where = dir.path();
    EXPECT_EQ(failureIn([&] {
                if (::chdir(where.c_str()) != 0) ::_exit(60);
                M::exec("sh", false, M::list({"-c", "exit 3"}), std::nullopt);
              }),
              "executeFile|" + std::to_string(ENOENT) + "|sh");
  });
}

TEST(ExecuteFile, FailuresRaiseBeforeOrAfterTheExec) {
  posix_fixture::TempDir dir;
  std::string plain = dir / "not-executable";
  posix_fixture::writeFile(plain, "#!/bin/sh\n");
  ::chmod(plain.c_str(), 0644);
  forEachFlavour([&]<class M>() {
    EXPECT_EQ(failureIn([&] { M::exec("/no/such/program", false, {}, std::nullopt); }),
              "executeFile|" + std::to_string(ENOENT) + "|/no/such/program");
    // Not even root runs a file that has no execute bit.
    EXPECT_EQ(failureIn([&] { M::exec(plain, false, {}, std::nullopt); }),
              "executeFile|" + std::to_string(EACCES) + "|" + plain);
    // A NUL anywhere is refused before anything is run.
    using namespace std::string_view_literals;
    EXPECT_EQ(failureIn([&] { M::exec("/bin/sh\0x"sv, false, {}, std::nullopt); }),
              "checkForInteriorNuls|0|/bin/sh");  // the file name, printed up to its NUL
    EXPECT_EQ(failureIn([&] {
                M::exec("/bin/true", false, {M::s("a\0b"sv)}, std::nullopt);
              }).substr(0, 22),
              "checkForInteriorNuls|0");
    EXPECT_EQ(
        failureIn([&] {
          M::exec("/bin/true", false, {}, typename M::Environment{{M::s("N"), M::s("v\0w"sv)}});
        }).substr(0, 22),
        "checkForInteriorNuls|0");
    // Mended: a name holding '=' would give another variable than the one asked for.
    EXPECT_EQ(failureIn([&] {
                M::exec("/bin/true", false, {}, typename M::Environment{{M::s("A=B"), M::s("v")}});
              }),
              "executeFile|" + std::to_string(EINVAL) + "|/bin/true");
  });
}

}  // namespace foundry::process_exec_test
