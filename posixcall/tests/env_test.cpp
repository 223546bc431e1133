// The environment in all three flavours, changed only in forked children: look-ups, the walk
// against python3's os.environb, entries without '=', setting, putting, unsetting, clearing and
// replacing, and the program's arguments through a helper program run with odd ones.
#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <map>
#include <set>
#include <string>
#include <utility>
#include <vector>

#if defined(__SANITIZE_ADDRESS__)
#include <sanitizer/lsan_interface.h>
#endif

#include <platform/text/fsencoding.hpp>

#include "System/Posix/Env/Internal.hpp"
#include "expect_throw.hpp"
#include "posix_fixture.hpp"

extern char** environ;

namespace foundry::env_test {

using namespace posix_fixture;
using platform::IOException;
using platform::String;

// The raw entries of environ, as bytes.
std::vector<std::string> rawEnviron() {
  std::vector<std::string> out;
  for (char** e = environ; e != nullptr && *e != nullptr; ++e) out.emplace_back(*e);
  return out;
}

// A body run in a forked child: 0 when every check held, else the number of the first that
// failed.
struct Checks {
  int failed = 0;
  int count = 0;
  void operator()(bool ok) {
    ++count;
    if (!ok && failed == 0) failed = count;
  }
};

TEST(GetEnv, ValuesEmptyValuesAndUnsetVariables) {
  forEachFlavour([]<class M>() {
    EXPECT_EQ(inChild([] {
                Checks check;
                ::setenv("POSIXCALL_EMPTY", "", 1);
                ::setenv("POSIXCALL_BYTES", "a\xff=b", 1);
                ::unsetenv("POSIXCALL_UNSET");
                auto empty = M::getEnv(M::path("POSIXCALL_EMPTY"));
                check(empty && pathBytes(*empty).empty());
                check(pathBytes(M::getEnvDefault(M::path("POSIXCALL_EMPTY"), M::path("d"))).empty());
                check(!M::getEnv(M::path("POSIXCALL_UNSET")));
                check(pathBytes(M::getEnvDefault(M::path("POSIXCALL_UNSET"), M::path("d"))) == "d");
                auto bytes = M::getEnv(M::path("POSIXCALL_BYTES"));
                check(bytes && pathBytes(*bytes) == "a\xff=b");
                return check.failed;
              }),
              0);
  });
}

// Mended: getenv matches a name holding '=' against the start of an entry, so "POSIXCALL_FS=X"
// found "v", the tail of the entry "POSIXCALL_FS=X=v". No variable has that name; python3's
// os.environb, run in the same environment, finds none either.
TEST(GetEnv, ANameHoldingEqualsIsNoVariable) {
  const std::string expected = "unset|d\nunset|d\nX=v|X=v\n";
  forEachFlavour([&]<class M>() {
    EXPECT_EQ(childOutput([] {
                ::setenv("POSIXCALL_FS", "X=v", 1);
                std::string out;
                for (const char* name : {"POSIXCALL_FS=X", "POSIXCALL_FS=", "POSIXCALL_FS"}) {
                  auto v = M::getEnv(M::path(name));
                  out += (v ? pathBytes(*v) : "unset") + "|" +
                         pathBytes(M::getEnvDefault(M::path(name), M::path("d"))) + "\n";
                }
                out +=
                    commandOutput(
                        "/usr/bin/python3 -c 'import os\n"
                        "for k in [b\"POSIXCALL_FS=X\", b\"POSIXCALL_FS=\", b\"POSIXCALL_FS\"]:\n"
                        "  v = os.environb.get(k)\n"
                        "  print(\"unset|d\" if v is None else (v + b\"|\" + v).decode())'")
                        .value_or("python3 failed\n");
                std::fputs(out.c_str(), stdout);
                return 0;
              }),
              std::make_pair(0, expected + expected));
  });
}

// A character name is encoded with the file-system encoding: one holding a character it cannot
// write raises its coding error, as a path does, and never looks up "POSIXCALL_Q?".
TEST(GetEnv, ACharacterNameTheEncodingCannotWriteRaisesAsAPathDoes) {
  const String name = U"POSIXCALL_Q\xD800";
  std::string pathError = "nothing raised";
  try {
    (void)platform::encodeFilePath(name);
  } catch (const IOException& e) {
    pathError = platform::utf8(platform::show(e));
  }
  EXPECT_EQ(childOutput([&] {
              ::setenv("POSIXCALL_Q?", "another variable", 1);
              std::string out;
              try {
                auto v = system_posix_env::getEnv(name);
                out = v ? platform::utf8(*v) : "unset";
              } catch (const IOException& e) {
                out = platform::utf8(platform::show(e));
              }
              std::fputs(out.c_str(), stdout);
              return 0;
            }),
            std::make_pair(0, pathError));
}

TEST(GetEnvironment, TheWalkIsEnvironsAndPythonsOwn) {
  // The test process's environment as it is: read here, no change made.
  const std::vector<std::string> raw = rawEnviron();
  forEachFlavour([&]<class M>() {
    std::vector<std::string> prim;
    for (const auto& e : M::getEnvironmentPrim()) prim.push_back(pathBytes(e));
    EXPECT_EQ(prim, raw);
    std::vector<std::string> pairs;
    for (const auto& p : M::getEnvironment()) pairs.push_back(pathBytes(p.force().first) + "=" + pathBytes(p.force().second));
    EXPECT_EQ(pairs, raw);
  });
  // python3 sees the same variables (the shell between may set its own few).
  std::optional<std::string> py = commandOutput(
      "/usr/bin/python3 -c 'import os\nfor k, v in os.environb.items(): print(k.hex(), v.hex())'");
  ASSERT_TRUE(py);
  auto unhex = [](const std::string& h) {
    std::string b;
    for (std::size_t i = 0; i + 1 < h.size(); i += 2) b.push_back(static_cast<char>(std::stoi(h.substr(i, 2), nullptr, 16)));
    return b;
  };
  const std::set<std::string> shells = {"PWD", "OLDPWD", "SHLVL", "_"};
  std::map<std::string, std::string> fromPython;
  std::size_t at = 0;
  while (at < py->size()) {
    std::size_t end = py->find('\n', at);
    std::string line = py->substr(at, end - at);
    at = end + 1;
    std::size_t space = line.find(' ');
    std::string k = unhex(line.substr(0, space));
    if (!shells.count(k)) fromPython[k] = unhex(line.substr(space + 1));
  }
  std::map<std::string, std::string> ours;
  for (const auto& p : system_posix_env_bytestring::getEnvironment()) {
    std::string k = pathBytes(p.force().first);
    if (!shells.count(k)) ours[k] = pathBytes(p.force().second);
  }
  EXPECT_EQ(ours, fromPython);
}

// Values of any length come whole, in every flavour and through every reader, as python3 run
// in the same environment sees them.
TEST(GetEnvironment, LongValuesComeWhole) {
  forEachFlavour([]<class M>() {
    EXPECT_EQ(inChild([] {
                Checks check;
                const std::vector<std::size_t> lengths = {199, 200, 201, 255, 256, 4096, 100000};
                std::map<std::string, std::string> set;
                for (std::size_t n : lengths) {
                  std::string value;
                  for (std::size_t k = 0; k < n; ++k) value.push_back(static_cast<char>(k % 255 + 1));
                  value[n / 2] = '=';
                  const std::string name = "POSIXCALL_LONG_" + std::to_string(n);
                  ::setenv(name.c_str(), value.c_str(), 1);
                  set[name] = value;
                }
                std::map<std::string, std::string> pairs;
                for (const auto& p : M::getEnvironment()) {
                  std::string k = pathBytes(p.force().first);
                  if (set.count(k)) pairs[k] = pathBytes(p.force().second);
                }
                check(pairs == set);
                std::map<std::string, std::string> prim;
                for (const auto& e : M::getEnvironmentPrim()) {
                  std::string entry = pathBytes(e);
                  std::string k = entry.substr(0, entry.find('='));
                  if (set.count(k)) prim[k] = entry.substr(k.size() + 1);
                }
                check(prim == set);
                for (const auto& [k, v] : set) {
                  auto got = M::getEnv(M::path(k));
                  check(got && pathBytes(*got) == v);
                }
                std::optional<std::string> py = commandOutput(
                    "/usr/bin/python3 -c 'import os, sys\n"
                    "sys.stdout.buffer.write(os.environb[b\"POSIXCALL_LONG_100000\"])'");
                check(py && *py == set["POSIXCALL_LONG_100000"]);
                return check.failed;
              }),
              0);
  });
}

TEST(GetEnvironment, AnEntryWithoutEqualsFailsOnlyItsOwnPair) {
  forEachFlavour([]<class M>() {
    const std::string name = M::name;
    // The entry shown decoded (character), a character a byte (byte string), or its UTF-8 with
    // U+FFFD for the byte that does not decode (PosixString).
    const String shown = name == "character" ? String(U"IN\xDCFFSANE")
                         : name == "byte string" ? String(U"IN\xFFSANE")
                                                 : String(U"IN\xFFFDSANE");
    EXPECT_EQ(inChild([&] {
                static char a[] = "A=1", insane[] = "IN\xffSANE", emptyName[] = "=x", more[] = "B=a=b";
                static char* entries[] = {a, insane, emptyName, more, nullptr};
                environ = entries;
                Checks check;
                auto pairs = M::getEnvironment();  // returns: only forcing the bad pair fails
                check(pairs.size() == 4);
                check(pathBytes(pairs[0].force().first) == "A" && pathBytes(pairs[0].force().second) == "1");
                for (int k = 0; k < 2; ++k) {  // and again on every force
                  try {
                    static_cast<void>(pairs[1].force());
                    check(false);
                  } catch (const platform::ErrorCall& e) {
                    check(e.message() == U"getEnvironment: insane variable " + shown);
                  }
                }
                check(pathBytes(pairs[2].force().first).empty() && pathBytes(pairs[2].force().second) == "x");
                check(pathBytes(pairs[3].force().first) == "B" && pathBytes(pairs[3].force().second) == "a=b");
                return check.failed;
              }),
              0);
  });
}

TEST(SetEnv, OverwriteUnsetAndTheirFailures) {
  forEachFlavour([]<class M>() {
    EXPECT_EQ(inChild([] {
                Checks check;
                M::setEnv(M::path("POSIXCALL_V"), M::path("one"), true);
                M::setEnv(M::path("POSIXCALL_V"), M::path("two"), false);  // kept: no overwrite
                check(std::string(std::getenv("POSIXCALL_V")) == "one");
                M::setEnv(M::path("POSIXCALL_V"), M::path("three"), true);
                check(std::string(std::getenv("POSIXCALL_V")) == "three");
                M::unsetEnv(M::path("POSIXCALL_V"));
                check(std::getenv("POSIXCALL_V") == nullptr);
                M::unsetEnv(M::path("POSIXCALL_V"));  // unsetting what is unset is no failure
                auto errnoAt = [&](int err, std::u32string_view location, auto&& f) {
                  try {
                    f();
                    check(false);
                  } catch (const IOException& e) {
                    check(e.ioe_errno() == err && e.ioe_location() == location && !e.ioe_filename());
                  }
                };
                errnoAt(EINVAL, U"setenv", [] { M::setEnv(M::path("A=B"), M::path("x"), true); });
                errnoAt(EINVAL, U"setenv", [] { M::setEnv(M::path(""), M::path("x"), true); });
                errnoAt(EINVAL, U"unsetenv", [] { M::unsetEnv(M::path("A=B")); });
                // A NUL would cut the string short for the C library ("POSIXCALL_N" set to "a").
                for (auto bad : {std::pair<std::string, std::string>{std::string("POSIXCALL_N\0X", 13), "v"},
                                 {"POSIXCALL_N", std::string("a\0b", 3)}}) {
                  try {
                    M::setEnv(M::path(bad.first), M::path(bad.second), true);
                    check(false);
                  } catch (const IOException& e) {
                    check(e.ioe_location() == U"checkForInteriorNuls" &&
                          e.ioe_type() == platform::IOErrorType::InvalidArgument);
                  }
                }
                check(std::getenv("POSIXCALL_N") == nullptr);
                try {
                  static_cast<void>(M::getEnv(M::path(std::string("PATH\0X", 6))));
                  check(false);
                } catch (const IOException& e) {
                  check(e.ioe_location() == U"checkForInteriorNuls");
                }
                return check.failed;
              }),
              0);
  });
}

// The leak checker's count of leaks now (none counted without the sanitizers).
int leaksFound() {
#if defined(__SANITIZE_ADDRESS__)
  return __lsan_do_recoverable_leak_check();
#else
  return 0;
#endif
}

// putEnv in one flavour: the environment holds its own copy, which the leak checker is told of.
template <class M>
int putEnvRow() {
  Checks check;
  {
    auto entry = M::path("POSIXCALL_P=put");
    M::putEnv(entry);
  }  // the argument is gone; the environment holds its own copy
  const char* v = std::getenv("POSIXCALL_P");
  check(v != nullptr && std::string(v) == "put");
  // Kept: once the entry is dropped from the environment its copy is lost for good (the C
  // library may still hand it out), a leak the leak checker is told of.
  M::unsetEnv(M::path("POSIXCALL_P"));
  check(std::getenv("POSIXCALL_P") == nullptr);
  check(leaksFound() == 0);
  if (check.failed != 0) std::fprintf(stderr, "putEnv (%s): %d checks failed\n", M::name, check.failed);
  return check.failed;
}

// The rows run in a fresh copy of this program, with one thread, before its tests: in a child
// forked from a process with other threads the leak checker takes what those threads held for
// leaked.
const bool kPutEnvRows = [] {
  if (std::getenv("POSIXCALL_PUTENV_ROWS") != nullptr) {
    int failed = putEnvRow<CharModule>() + putEnvRow<BytesModule>() + putEnvRow<PosixModule>();
    std::_Exit(failed == 0 ? 0 : 1);
  }
  return false;
}();

TEST(PutEnv, TheCopyBelongsToTheEnvironmentAndIsNeverFreed) {
  static_cast<void>(kPutEnvRows);
  EXPECT_EQ(inChild([] {
              ::setenv("POSIXCALL_PUTENV_ROWS", "1", 1);
              ::execl("/proc/self/exe", "posixcall_tests", static_cast<char*>(nullptr));
              return 127;
            }),
            0);
}

// Mended: putenv takes an entry without '=' for a request to remove the variable, so
// putEnv("POSIXCALL_KEEP") unset it and returned; and "=v" added an entry with an empty name,
// which setEnv, setEnvironment and spawnkit refuse. Both are refused with EINVAL at "putenv"
// before any call, the environment left as it was; an empty value is still a value.
TEST(PutEnv, AnEntryWithoutANameIsRefused) {
  forEachFlavour([]<class M>() {
    for (const char* bad : {"POSIXCALL_KEEP", "=v", "=", "=POSIXCALL_KEEP=v", ""}) {
      SCOPED_TRACE(bad);
      EXPECT_EQ(inChild([&] {
                  Checks check;
                  ::setenv("POSIXCALL_KEEP", "kept", 1);
                  const std::vector<std::string> before = rawEnviron();
                  try {
                    M::putEnv(M::path(bad));
                    check(false);
                  } catch (const IOException& e) {
                    check(e.ioe_errno() == EINVAL && e.ioe_location() == U"putenv" &&
                          e.ioe_type() == platform::IOErrorType::InvalidArgument &&
                          !e.ioe_filename());
                  }
                  check(rawEnviron() == before);
                  M::putEnv(M::path("POSIXCALL_EMPTY="));
                  const char* empty = std::getenv("POSIXCALL_EMPTY");
                  check(empty != nullptr && *empty == '\0');
                  // The C library's own call with the first entry removes the variable.
                  static char name[] = "POSIXCALL_KEEP";
                  check(::putenv(name) == 0 && std::getenv("POSIXCALL_KEEP") == nullptr);
                  return check.failed;
                }),
                0);
    }
  });
}

TEST(SetEnvironment, ExactlyThePairsGiven) {
  forEachFlavour([]<class M>() {
    EXPECT_EQ(inChild([] {
                Checks check;
                ::setenv("POSIXCALL_OLD", "gone", 1);
                using Pairs = std::vector<std::pair<typename M::Path, typename M::Path>>;
                M::setEnvironment(Pairs{{M::path("A"), M::path("1")}, {M::path("B"), M::path("")}, {M::path("A"), M::path("2")}});
                std::vector<std::string> now = rawEnviron();
                check(std::multiset<std::string>(now.begin(), now.end()) == std::multiset<std::string>{"A=2", "B="});
                system_posix_env::clearEnv();
                check(M::getEnvironmentPrim().empty());
                M::setEnvironment(Pairs{});
                check(rawEnviron().empty());
                return check.failed;
              }),
              0);
  });
}

TEST(SetEnvironment, ABadPairLeavesTheOldEnvironmentWhole) {
  // Mended: the environment was cleared first, and a bad pair left it holding only the pairs set
  // before that one.
  forEachFlavour([]<class M>() {
    using Pairs = std::vector<std::pair<typename M::Path, typename M::Path>>;
    struct Row {
      const char* what;
      Pairs pairs;
      std::u32string_view location;
    };
    const std::vector<Row> rows = {
        {"an empty name", {{M::path("A"), M::path("1")}, {M::path(""), M::path("x")}}, U"setenv"},
        {"a name with '='", {{M::path("A"), M::path("1")}, {M::path("B=C"), M::path("x")}}, U"setenv"},
        {"a NUL in a value", {{M::path("A"), M::path("1")}, {M::path("B"), M::path(std::string("x\0y", 3))}},
         U"checkForInteriorNuls"},
        {"a NUL in a name", {{M::path("A"), M::path("1")}, {M::path(std::string("B\0", 2)), M::path("x")}},
         U"checkForInteriorNuls"},
    };
    for (const Row& row : rows) {
      SCOPED_TRACE(row.what);
      EXPECT_EQ(inChild([&] {
                  Checks check;
                  ::setenv("POSIXCALL_OLD", "kept", 1);
                  const std::vector<std::string> before = rawEnviron();
                  try {
                    M::setEnvironment(row.pairs);
                    check(false);
                  } catch (const IOException& e) {
                    check(e.ioe_location() == row.location && e.ioe_type() == platform::IOErrorType::InvalidArgument);
                  }
                  check(rawEnviron() == before);
                  return check.failed;
                }),
                0);
    }
  });
}

// The helper program beside the test binary.
std::string helperProgram() {
  return (std::filesystem::read_symlink("/proc/self/exe").parent_path() / "posixcall_print_args").string();
}

TEST(GetArgs, TheArgumentsAfterTheProgramNameByteForByte) {
  const std::string helper = helperProgram();
  struct Row {
    std::vector<std::string> args;
  };
  const std::vector<Row> rows = {
      {{}},
      {{"one"}},
      {{"with space", "new\nline", "caf\xc3\xa9", "\xff\xfe", "", "--flag"}},
  };
  for (const Row& row : rows) {
    std::pair<int, std::string> r = childOutput([&] {
      std::vector<char*> argv;
      std::string name = "print args";  // the program name is left out whatever it is
      argv.push_back(name.data());
      std::vector<std::string> copies = row.args;
      for (std::string& a : copies) argv.push_back(a.data());
      argv.push_back(nullptr);
      ::execv(helper.c_str(), argv.data());
      return 98;
    });
    ASSERT_EQ(r.first, 0) << helper;
    std::string expected;
    for (const std::string& a : row.args) {
      for (unsigned char b : a) {
        char hex[3];
        std::snprintf(hex, sizeof hex, "%02x", b);
        expected += hex;
      }
      expected += "\n";
    }
    EXPECT_EQ(r.second, expected);
  }
}

TEST(GetEnvironmentInternal, TheAddressesOfEnvironsEntries) {
  std::vector<const char*> entries = system_posix_env_internal::getEnvironmentPrim();
  ASSERT_EQ(entries.size(), rawEnviron().size());
  for (std::size_t k = 0; k < entries.size(); ++k) EXPECT_EQ(entries[k], environ[k]);
  EXPECT_EQ(system_posix_env_internal::getCEnviron(), environ);
  EXPECT_EQ(inChild([] {
              ::clearenv();  // environ is null now
              return system_posix_env_internal::getEnvironmentPrim().empty() &&
                             system_posix_env_bytestring::getEnvironment().empty()
                         ? 0
                         : 1;
            }),
            0);
}

}  // namespace foundry::env_test
