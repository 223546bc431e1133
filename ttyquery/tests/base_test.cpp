// Loading descriptions, the look-ups and the interfaces of `Capability`, checked against the
// entries the database was compiled from (infocmp) and the library's current terminal.
#include <gtest/gtest.h>

#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <functional>

#include <platform/core/show.hpp>
#include <platform/system/environment.hpp>
#include <platform/text/fsencoding.hpp>

#include "System/Console/Terminfo/Base.hpp"
#include "expect_throw.hpp"
#include "terminfo_env.hpp"

namespace foundry::base_test {

namespace tb = system_console_terminfo_base;
using platform::Int;
using platform::String;
using terminfo_env::term;

// Runs body in a forked child; true when it returned true.
bool inChild(const std::function<bool()>& body) {
  pid_t pid = ::fork();
  if (pid == 0) {
    bool ok = false;
    try {
      ok = body();
    } catch (...) {
    }
    ::_exit(ok ? 0 : 1);
  }
  int st = 0;
  ::waitpid(pid, &st, 0);
  return WIFEXITED(st) && WEXITSTATUS(st) == 0;
}

TEST(SetupTerm, PutsThePreviousTerminalBack) {
  tb::Terminal vt = term("vt100");
  {
    tb::detail::CurrentTerminal current(vt);
    void* before = terminfo_env::currentTerminal();
    ASSERT_EQ(before, vt.record());
    tb::Terminal linux = terminfo_env::setupQuietly("linux");
    EXPECT_EQ(terminfo_env::currentTerminal(), before);
    EXPECT_NE(linux.record(), before);
    EXPECT_THROW((void)tb::setupTerm(U"no-such-terminal"), tb::SetupTermError);
    EXPECT_EQ(terminfo_env::currentTerminal(), before);
    // A look-up makes its terminal current for its span only.
    void* during = nullptr;
    tb::Capability<bool> probe([&](const tb::Terminal&) {
      during = terminfo_env::currentTerminal();
      return std::optional<bool>(true);
    });
    EXPECT_EQ(tb::getCapability(linux, probe), std::optional<bool>(true));
    EXPECT_EQ(during, linux.record());
    EXPECT_EQ(terminfo_env::currentTerminal(), before);
  }
}

TEST(SetupTerm, UnknownNamesRaiseWithTheNameShown) {
  EXPECT_THROW_TEXT((void)tb::setupTerm(U"no-such-terminal"), tb::SetupTermError,
                    U"setupTerm: Couldn't look up terminfo entry \"no-such-terminal\"");
  EXPECT_THROW_TEXT((void)tb::setupTerm(U"a\"b\\\x01"), tb::SetupTermError,
                    U"setupTerm: Couldn't look up terminfo entry \"a\\\"b\\\\\\SOH\"");
  // The C library would see "vt100" alone.
  EXPECT_THROW((void)tb::setupTerm(String(U"vt100\0x", 7)), tb::SetupTermError);
  EXPECT_EQ(platform::show(std::vector<tb::SetupTermError>{tb::SetupTermError(U"m")}),
            U"[setupTerm: m]");
}

// A name reaches the library in the locale encoding: UTF-8, a byte that is no UTF-8 through
// U+DC80 to U+DCFF. A character that encoding cannot write would become '?' and load "fs?term":
// it raises the error a path operation raises for it, as Python's curses refuses the name.
TEST(SetupTerm, ANameIsItsLocaleEncoding) {
  auto cr = [](const String& name) {
    return tb::getCapability(tb::setupTerm(name), tb::tiGetStr(U"cr")).value_or(U"absent");
  };
  EXPECT_EQ(cr(U"fs?term"), U"q");
  EXPECT_EQ(cr(U"fs-\u00E9-term"), U"e");  // not "fs-\xE9-term", one byte a character
  EXPECT_EQ(cr(U"fs\xDCE9term"), U"b");
  for (const String& name : {String(U"fs\xD800term"), String(U"fs\xDC7Fterm"),
                             String(U"fs") + char32_t(0x110000) + U"term"}) {
    SCOPED_TRACE(platform::utf8(platform::show(name)));
    String pathError;
    try {
      (void)platform::encodeFilePath(name);
    } catch (const platform::IOException& e) {
      pathError = platform::show(e);
    }
    EXPECT_FALSE(pathError.empty());
    try {
      (void)tb::setupTerm(name);
      ADD_FAILURE() << "loaded";
    } catch (const platform::IOException& e) {
      EXPECT_EQ(platform::show(e), pathError);
    }
  }
  terminfo_env::Output py = terminfo_env::run(
      "python3 -c 'import curses\n"
      "curses.setupterm(\"fs-\u00e9-term\"); print(curses.tigetstr(\"cr\"))\n"
      "try: curses.setupterm(\"fs\\ud800term\"); print(\"loaded\")\n"
      "except UnicodeEncodeError: print(\"refused\")'");
  EXPECT_EQ(py.out, "b'e'\nrefused\n");
}

TEST(SetupTermFromEnv, UnsetOrEmptyTermLoadsDumb) {
  // dumb has a bell and no cursor addressing; vt100 has both.
  auto isDumb = [] {
    tb::Terminal t = tb::setupTermFromEnv();
    return tb::getCapability(t, tb::tiGetStr(U"bel")) == std::optional<String>(U"\a") &&
           !tb::getCapability(t, tb::tiGetStr(U"cup"));
  };
  EXPECT_TRUE(inChild([&] { return ::unsetenv("TERM") == 0 && isDumb(); }));
  EXPECT_TRUE(inChild([&] { return ::setenv("TERM", "", 1) == 0 && isDumb(); }));
  EXPECT_TRUE(inChild([&] { return ::setenv("TERM", "vt100", 1) == 0 && !isDumb(); }));
}

TEST(LookUps, AbsentAndPresentAsThePartSays) {
  tb::Terminal t = term("t-both");
  auto get = [&](const auto& c) { return tb::getCapability(t, c); };
  EXPECT_EQ(get(tb::tiGetFlag(U"am")), std::optional<bool>(true));
  EXPECT_EQ(get(tb::tiGetFlag(U"bw")), std::optional<bool>(false));
  // Not a boolean capability: false as a flag, absent as a guard.
  EXPECT_EQ(get(tb::tiGetFlag(U"cols")), std::optional<bool>(false));
  EXPECT_FALSE(get(tb::tiGuardFlag(U"cols")));
  EXPECT_FALSE(get(tb::tiGuardFlag(U"bw")));
  EXPECT_TRUE(get(tb::tiGuardFlag(U"am")));
  EXPECT_EQ(get(tb::tiGetNum(U"xmc")), std::optional<Int>(0));
  EXPECT_EQ(get(tb::tiGetNum(U"cols")), std::optional<Int>(80));
  EXPECT_FALSE(get(tb::tiGetNum(U"it")));  // cancelled
  EXPECT_FALSE(get(tb::tiGetNum(U"wsl")));  // missing
  EXPECT_FALSE(get(tb::tiGetNum(U"am")));  // not numeric
  EXPECT_EQ(get(tb::tiGetStr(U"cr")), std::optional<String>(U"\r"));
  EXPECT_FALSE(get(tb::tiGetStr(U"kent")));  // cancelled
  EXPECT_FALSE(get(tb::tiGetStr(U"nel")));   // missing
  EXPECT_FALSE(get(tb::tiGetStr(U"cols")));  // not a string
  // A name holding NUL is no capability (the C library would see "cr").
  EXPECT_FALSE(get(tb::tiGetStr(String(U"cr\0", 3))));
  EXPECT_EQ(get(tb::tiGetFlag(String(U"am\0", 3))), std::optional<bool>(false));
  // Bytes that are no UTF-8 read as U+DC80 to U+DCFF and go back to the same bytes.
  std::optional<String> hi8 = get(tb::tiGetStr(U"hi8"));
  ASSERT_TRUE(hi8);
  EXPECT_EQ(*hi8, U"\x1B\xDCFF\xDC80$<1>");
  EXPECT_EQ(platform::localeEncode(*hi8), "\x1B\xFF\x80$<1>");
}

// No capability's name holds a character the locale encoding cannot write; with '?' in its
// place the look-up would find "k?Q". Such a name is absent, as one holding NUL.
TEST(LookUps, ANameTheLocaleEncodingCannotWriteIsNoCapability) {
  tb::Terminal t = term("t-capq");
  auto get = [&](const auto& c) { return tb::getCapability(t, c); };
  EXPECT_EQ(get(tb::tiGetStr(U"k?Q")), std::optional<String>(U"\x1BOq"));
  for (const String& name : {String(U"k\xD800Q"), String(U"k") + char32_t(0x110000) + U"Q"}) {
    EXPECT_FALSE(get(tb::tiGetStr(name)));
    EXPECT_FALSE(get(tb::tiGetOutput1<tb::TermOutput>(name)));
    EXPECT_EQ(get(tb::tiGetFlag(name)), std::optional<bool>(false));
    EXPECT_FALSE(get(tb::tiGetNum(name)));
  }
}

// Every capability of the real entries, as infocmp lists it from the compiled database.
TEST(LookUps, EveryCapabilityOfTheRealEntriesMatchesInfocmp) {
  for (const char* name : {"xterm-256color", "vt100", "linux", "screen"}) {
    SCOPED_TRACE(name);
    tb::Terminal t = term(name);
    std::map<std::string, terminfo_env::Cap> caps = terminfo_env::infocmpCaps(name);
    ASSERT_GT(caps.size(), 20u);
    for (const auto& [cap, c] : caps) {
      SCOPED_TRACE(cap);
      String n = platform::fromUtf8(cap);
      switch (c.kind) {
        case terminfo_env::Cap::Kind::Flag:
          EXPECT_EQ(tb::getCapability(t, tb::tiGetFlag(n)), std::optional<bool>(true));
          break;
        case terminfo_env::Cap::Kind::Number:
          EXPECT_EQ(tb::getCapability(t, tb::tiGetNum(n)), std::optional<Int>(c.number));
          break;
        case terminfo_env::Cap::Kind::String: {
          std::optional<String> s = tb::getCapability(t, tb::tiGetStr(n));
          ASSERT_TRUE(s);
          EXPECT_EQ(platform::localeEncode(*s), c.bytes);
          break;
        }
        case terminfo_env::Cap::Kind::Cancelled:
          EXPECT_FALSE(tb::getCapability(t, tb::tiGetStr(n)));
          EXPECT_FALSE(tb::getCapability(t, tb::tiGetNum(n)));
          break;
      }
    }
  }
}

TEST(CapabilityInterfaces, CombineInOrderAndStopAtTheFirstAbsent) {
  tb::Terminal t = term("t-both");
  std::vector<String> ran;
  auto logged = [&](const char32_t* name) {
    return tb::Capability<String>([&ran, name](const tb::Terminal& x) {
      ran.push_back(name);
      return tb::tiGetStr(name)(x);
    });
  };
  auto both = platform::liftA2([](const String& a, const String& b) { return a + b; },
                               logged(U"cr"), logged(U"ind"));
  EXPECT_EQ(tb::getCapability(t, both), std::optional<String>(U"\r\n"));
  EXPECT_EQ(ran, (std::vector<String>{U"cr", U"ind"}));
  ran.clear();
  EXPECT_FALSE(tb::getCapability(t, platform::then(logged(U"nel"), logged(U"cr"))));
  EXPECT_EQ(ran, std::vector<String>{U"nel"});
  ran.clear();
  EXPECT_EQ(tb::getCapability(t, platform::alt(logged(U"nel"), logged(U"cr"))),
            std::optional<String>(U"\r"));
  EXPECT_EQ(ran, (std::vector<String>{U"nel", U"cr"}));
  ran.clear();
  EXPECT_EQ(tb::getCapability(t, platform::alt(logged(U"cr"), logged(U"ind"))),
            std::optional<String>(U"\r"));
  EXPECT_EQ(ran, std::vector<String>{U"cr"});
  auto lengthOf = platform::bind(tb::tiGetStr(U"cup"), [](const String& s) {
    return platform::pure<platform::CapabilityK>(static_cast<Int>(s.size()));
  });
  EXPECT_EQ(tb::getCapability(t, lengthOf), std::optional<Int>(16));
  EXPECT_EQ(tb::getCapability(t, platform::replace(7, tb::tiGetStr(U"cr"))), std::optional<int>(7));
  EXPECT_FALSE(tb::getCapability(t, platform::replace(7, tb::tiGetStr(U"nel"))));
  EXPECT_FALSE(tb::getCapability(t, platform::mzero<platform::CapabilityK, int>()));
  EXPECT_EQ(tb::getCapability(t, platform::mplus(platform::empty<platform::CapabilityK, int>(),
                                                 platform::pure<platform::CapabilityK>(3))),
            std::optional<int>(3));
}

TEST(CapabilityInterfaces, SomeAndManyRepeatUntilAbsent) {
  tb::Terminal t = term("t-both");
  EXPECT_FALSE(tb::getCapability(t, platform::some(tb::tiGetStr(U"nel"))));
  EXPECT_EQ(tb::getCapability(t, platform::many(tb::tiGetStr(U"nel"))),
            std::optional<std::vector<String>>(std::vector<String>{}));
  // A continuation that keeps a count ends the repetition.
  int left = 3;
  auto counted = platform::bind(tb::tiGetStr(U"cr"), [&left](const String& s) {
    return left-- > 0 ? platform::pure<platform::CapabilityK>(s)
                      : platform::empty<platform::CapabilityK, String>();
  });
  EXPECT_EQ(tb::getCapability(t, platform::some(counted)),
            std::optional<std::vector<String>>(std::vector<String>(3, U"\r")));
}

}  // namespace foundry::base_test
