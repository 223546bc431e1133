// The home, application, XDG and temporary directories under environments set in forked
// children, the user database as the home directory's fallback (against python's pwd), and the
// searches: findExecutable against shutil.which and `command -v`, the find operations' rules.
#include <gtest/gtest.h>

#include "System/Directory/Internal/Posix.hpp"
#include "System/Directory/OsPath.hpp"
#include "folder_fixture.hpp"

namespace foundry::wellknown_test {

namespace d = system_directory_ospath;
using folder_fixture::bytesOf;
using folder_fixture::inChild;
using folder_fixture::ioErrorOf;
using folder_fixture::osp;
using folder_fixture::TempDir;
using folder_fixture::writeFile;

// A variable's value, or unset.
using Env = std::vector<std::pair<std::string, std::optional<std::string>>>;

// Runs body() in a child whose environment has these changes; gives the child's status.
int withEnv(const Env& env, const std::function<int()>& body) {
  return inChild([&] {
    for (const auto& [name, value] : env) {
      if (value) {
        ::setenv(name.c_str(), value->c_str(), 1);
      } else {
        ::unsetenv(name.c_str());
      }
    }
    return body();
  });
}

std::vector<std::string> strings(const std::vector<d::OsPath>& ps) {
  std::vector<std::string> out;
  for (const d::OsPath& p : ps) out.push_back(bytesOf(p));
  return out;
}

// ---- The variables ---------------------------------------------------------------------------

// A variable is read by its name's bytes: a name holding '=' is no variable's (the look-up found
// "v", the tail of the entry "FOLDEROPS_FS=X=v", until posixcall's was mended).
TEST(Environment, ANameHoldingEqualsIsNoVariable) {
  namespace b = system_directory_internal_posix;
  EXPECT_EQ(withEnv({{"FOLDEROPS_FS", "X=v"}}, [] {
              if (b::lookupEnvOs(osp("FOLDEROPS_FS=X"))) return 1;
              std::optional<d::OsPath> whole = b::lookupEnvOs(osp("FOLDEROPS_FS"));
              if (!whole || bytesOf(*whole) != "X=v") return 2;
              try {
                (void)b::getEnvOs(osp("FOLDEROPS_FS=X"));
                return 3;
              } catch (const platform::IOException& e) {
                return e.ioe_location() == U"env var \"FOLDEROPS_FS=X\" not found" ? 0 : 4;
              }
            }),
            0);
}

// ---- The home directory and what is built on it ----------------------------------------------

TEST(HomeDirectory, HomeIsTakenAsItIs) {
  for (const char* home : {"/home/u", "", "relative/dir", "/home/u/"}) {
    SCOPED_TRACE(home);
    EXPECT_EQ(withEnv({{"HOME", home}}, [&] {
                std::string h = home;
                if (bytesOf(d::getHomeDirectory()) != h) return 1;
                if (bytesOf(d::getUserDocumentsDirectory()) != h) return 2;
                return bytesOf(d::getAppUserDataDirectory(osp("tool"))) == h + "/.tool" ? 0 : 3;
              }),
              0);
  }
}

// HOME unset: the effective user's entry, as python's pwd reads it (root, then uid 65534).
TEST(HomeDirectory, UnsetHomeFallsBackToTheUserDatabase) {
  for (int uid : {0, 65534}) {
    SCOPED_TRACE(uid);
    std::optional<std::string> expected = folder_fixture::python(
        "import os, pwd, sys\nsys.stdout.buffer.write(os.fsencode(pwd.getpwuid(int(sys.argv[1])).pw_dir))\n", {std::to_string(uid)});
    ASSERT_TRUE(expected.has_value());
    int code = withEnv({{"HOME", std::nullopt}}, [&] {
      if (uid != 0 && !folder_fixture::dropToNobody()) return 77;
      if (bytesOf(d::getHomeDirectory()) != *expected) return 1;
      return bytesOf(d::getXdgDirectory(d::XdgCache, osp("x"))) == *expected + "/.cache/x" ? 0 : 2;
    });
    if (code == 77) GTEST_SKIP() << "cannot drop to uid 65534";
    EXPECT_EQ(code, 0);
  }
}

// An effective user without an entry: the look-up's failure, behind each operation's location.
TEST(HomeDirectory, AUserWithoutAnEntryFails) {
  EXPECT_EQ(withEnv({{"HOME", std::nullopt}, {"XDG_CONFIG_HOME", std::nullopt}}, [] {
              if (::setuid(54321) != 0) return 77;
              struct Case {
                std::function<void()> f;
                std::u32string location;
              };
              for (const Case& c : {Case{[] { (void)d::getHomeDirectory(); }, U"getHomeDirectory:getUserEntryForID"},
                                    Case{[] { (void)d::getAppUserDataDirectory(osp("x")); },
                                         U"getAppUserDataDirectory:getUserEntryForID"},
                                    Case{[] { (void)d::getUserDocumentsDirectory(); },
                                         U"getUserDocumentsDirectory:getUserEntryForID"},
                                    Case{[] { (void)d::getXdgDirectory(d::XdgConfig, osp("x")); },
                                         U"getXdgDirectory:getHomeDirectory:getUserEntryForID"}}) {
                platform::IOException e = ioErrorOf(c.f);
                if (e.ioe_location() != c.location || e.ioe_type() != platform::IOErrorType::NoSuchThing) return 1;
              }
              return 0;
            }),
            0);
}

// ---- XDG directories -----------------------------------------------------------------------

TEST(XdgDirectory, VariablesFallbacksAndSuffixes) {
  struct Case {
    d::XdgDirectory kind;
    std::string variable;
    std::optional<std::string> value;
    std::string suffix;
    std::string expected;
  };
  const std::vector<Case> cases = {
      {d::XdgData, "XDG_DATA_HOME", "/x/", "a/./b", "/x/a/b"},
      {d::XdgData, "XDG_DATA_HOME", "/x/", "a/../b", "/x/a/../b"},
      {d::XdgData, "XDG_DATA_HOME", std::nullopt, "", "/h/.local/share"},
      {d::XdgConfig, "XDG_CONFIG_HOME", "relative/dir", "app", "/h/.config/app"},
      {d::XdgConfig, "XDG_CONFIG_HOME", "", "app", "/h/.config/app"},
      {d::XdgConfig, "XDG_CONFIG_HOME", "/etc//cfg", "app/", "/etc/cfg/app/"},
      {d::XdgCache, "XDG_CACHE_HOME", std::nullopt, "/abs/suffix", "/abs/suffix"},
      {d::XdgCache, "XDG_CACHE_HOME", "/c", "", "/c"},
      {d::XdgState, "XDG_STATE_HOME", std::nullopt, "s", "/h/.local/state/s"},
      {d::XdgState, "XDG_STATE_HOME", "/st", "s", "/st/s"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.variable + "=" + c.value.value_or("(unset)") + " suffix " + c.suffix);
    EXPECT_EQ(withEnv({{"HOME", "/h"}, {c.variable, c.value}}, [&] {
                return bytesOf(d::getXdgDirectory(c.kind, osp(c.suffix))) == c.expected ? 0 : 1;
              }),
              0);
  }
}

TEST(XdgDirectoryList, SplitAsTheyAre) {
  struct Case {
    d::XdgDirectoryList kind;
    std::string variable;
    std::optional<std::string> value;
    std::vector<std::string> expected;
  };
  const std::vector<Case> cases = {
      {d::XdgDataDirs, "XDG_DATA_DIRS", std::nullopt, {"/usr/local/share/", "/usr/share/"}},
      {d::XdgDataDirs, "XDG_DATA_DIRS", "", {"."}},
      {d::XdgDataDirs, "XDG_DATA_DIRS", "/a::/b", {"/a", ".", "/b"}},
      {d::XdgConfigDirs, "XDG_CONFIG_DIRS", std::nullopt, {"/etc/xdg"}},
      {d::XdgConfigDirs, "XDG_CONFIG_DIRS", "rel//x/:", {"rel//x/", "."}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.variable + "=" + c.value.value_or("(unset)"));
    EXPECT_EQ(withEnv({{c.variable, c.value}}, [&] { return strings(d::getXdgDirectoryList(c.kind)) == c.expected ? 0 : 1; }),
              0);
  }
}

TEST(TemporaryDirectory, TmpdirOrTmp) {
  for (const std::optional<std::string>& v : {std::optional<std::string>("/var/x"), std::optional<std::string>(""),
                                              std::optional<std::string>()}) {
    SCOPED_TRACE(v.value_or("(unset)"));
    EXPECT_EQ(withEnv({{"TMPDIR", v}}, [&] { return bytesOf(d::getTemporaryDirectory()) == v.value_or("/tmp") ? 0 : 1; }),
              0);
  }
}

// ---- Finding executables -------------------------------------------------------------------

// bin1/prog not executable, bin2/prog a directory, rel/prog and bin3/prog and ./prog executable.
struct ProgTree {
  TempDir dir;
  ProgTree() {
    for (const char* d : {"bin1", "bin2", "bin2/prog", "rel", "bin3", "empty"}) ::mkdir((dir / d).c_str(), 0755);
    for (const char* f : {"bin1/prog", "rel/prog", "bin3/prog", "prog"}) {
      writeFile(dir / f, "#!/bin/sh\n");
      ::chmod((dir / f).c_str(), std::string(f) == "bin1/prog" ? 0644 : 0755);
    }
  }
};

// The resolved form of what a search answered (relative answers against the working directory),
// or "none".
std::string resolved(const std::optional<std::string>& p) {
  if (!p || p->empty()) return "none";
  char buf[4097];
  return ::realpath(p->c_str(), buf) != nullptr ? std::string(buf) : "unresolvable " + *p;
}

// findExecutable, shutil.which and dash's `command -v` over PATHs with empty, relative and
// non-executable entries, in a child whose working directory is the tree.
TEST(FindExecutable, AgreesWithShutilWhichAndCommandV) {
  ProgTree t;
  const std::string a = t.dir.str();
  const std::vector<std::string> paths = {
      "bin1:bin2:rel:bin3", a + "/bin1:" + a + "/bin2:" + a + "/bin3", a + "/bin1:" + a + "/bin2",
      ":bin1",              a + "/bin1::" + a + "/bin3",            "bin1:",
      a + "/empty",         "bin3:bin3",
  };
  for (const std::string& path : paths) {
    SCOPED_TRACE("PATH=" + path);
    EXPECT_EQ(withEnv({{"PATH", path}}, [&] {
                if (::chdir(a.c_str()) != 0) return 1;
                std::optional<d::OsPath> ours = d::findExecutable(osp("prog"));
                folder_fixture::ProgramResult which = folder_fixture::runProgram(
                    {"/usr/bin/python3", "-c", "import shutil; r = shutil.which('prog'); print(r or '')"});
                folder_fixture::ProgramResult cmd = folder_fixture::runProgram({"/bin/sh", "-c", "command -v prog"});
                auto line = [](const std::string& s) { return s.empty() ? s : s.substr(0, s.find('\n')); };
                std::string o = resolved(ours ? std::optional<std::string>(bytesOf(*ours)) : std::nullopt);
                std::string w = resolved(line(which.out));
                std::string c = resolved(cmd.status == 0 ? std::optional<std::string>(line(cmd.out)) : std::nullopt);
                if (o != w || o != c) {
                  std::printf("ours %s, shutil.which %s, command -v %s\n", o.c_str(), w.c_str(), c.c_str());
                  return 2;
                }
                return 0;
              }),
              0);
  }
}

TEST(FindExecutable, PathRules) {
  ProgTree t;
  const std::string a = t.dir.str();
  EXPECT_EQ(withEnv({{"PATH", "bin1:bin2::rel:bin3:bin3"}}, [&] {
              if (::chdir(a.c_str()) != 0) return 1;
              if (strings(d::findExecutables(osp("prog"))) != std::vector<std::string>{"./prog", "rel/prog", "bin3/prog", "bin3/prog"})
                return 2;
              // An empty PATH is the working directory (python's which finds nothing there).
              ::setenv("PATH", "", 1);
              if (bytesOf(d::findExecutable(osp("prog")).value_or(osp("none"))) != "./prog") return 6;
              // An absolute name is the one candidate, whatever PATH holds.
              if (bytesOf(d::findExecutable(osp(a + "/prog")).value_or(osp("none"))) != a + "/prog") return 3;
              if (d::findExecutable(osp(a + "/bin1/prog"))) return 4;
              return d::findExecutable(osp("no-such-program")) ? 5 : 0;
            }),
            0);
  // An unset PATH fails before any candidate, also for an absolute name.
  EXPECT_EQ(withEnv({{"PATH", std::nullopt}}, [] {
              for (const char* name : {"sh", "/bin/sh"}) {
                platform::IOException e = ioErrorOf([&] { (void)d::findExecutable(osp(name)); });
                if (platform::utf8(platform::show(e)) != "env var \"PATH\" not found: does not exist") return 1;
                if (e.ioe_errno() || e.ioe_filename() || !e.ioe_description().empty()) return 2;
              }
              ioErrorOf([] { (void)d::findExecutables(osp("sh")); });
              return 0;
            }),
            0);
  EXPECT_TRUE(d::exeExtension().getOsString.getPosixString.empty());
}

// ---- Finding files ---------------------------------------------------------------------------

TEST(FindFiles, Rules) {
  ProgTree t;
  const d::OsPath bin1 = t.dir.at("bin1"), bin2 = t.dir.at("bin2"), bin3 = t.dir.at("bin3");
  EXPECT_EQ(d::findFile({}, osp("prog")), std::nullopt);
  EXPECT_TRUE(d::findFiles({}, osp("prog")).empty());
  // The directory bin2/prog is never a hit, whatever the predicate says; bin1/prog is (not
  // executable, but a file).
  int asked = 0;
  auto yes = [&](const d::OsPath&) {
    ++asked;
    return true;
  };
  EXPECT_EQ(strings(d::findFilesWith(yes, {bin2, bin1, bin2, bin1}, osp("prog"))),
            (std::vector<std::string>{t.dir / "bin1/prog", t.dir / "bin1/prog"}));
  EXPECT_EQ(asked, 2);
  // The first-hit search stops at its hit.
  asked = 0;
  EXPECT_EQ(bytesOf(*d::findFileWith(yes, {bin2, bin1, bin3}, osp("prog"))), t.dir / "bin1/prog");
  EXPECT_EQ(asked, 1);
  // A predicate that says no moves the search on.
  EXPECT_EQ(bytesOf(*d::findFileWith([](const d::OsPath& p) { return bytesOf(p).find("bin3") != std::string::npos; },
                                     {bin1, bin3}, osp("prog"))),
            t.dir / "bin3/prog");
  // An absolute name is its own candidate; the directories are not used.
  EXPECT_EQ(strings(d::findFiles({bin1, bin3}, t.dir.at("rel/prog"))), std::vector<std::string>{t.dir / "rel/prog"});
  EXPECT_EQ(strings(d::findExecutablesInDirectories({bin1, bin2, bin3, bin3}, osp("prog"))),
            (std::vector<std::string>{t.dir / "bin3/prog", t.dir / "bin3/prog"}));
  // The predicate's exceptions end the search.
  EXPECT_THROW((void)d::findFileWith([](const d::OsPath&) -> bool { throw std::runtime_error("no"); }, {bin1},
                                     osp("prog")),
               std::runtime_error);
}

}  // namespace foundry::wellknown_test
