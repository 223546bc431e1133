// ANSI support detection, each TERM and INSIDE_EMACS combination in a fresh process (the two are
// read once per process), with standard output a pipe or a pseudo-terminal, and a read-only
// handle on a terminal.
#include <gtest/gtest.h>

#include <unistd.h>

#include <optional>
#include <string>

#include "helper.hpp"

namespace foundry::detect_test {

// The answers of hSupportsANSI, hSupportsANSIColor, hSupportsANSIWithoutEmulation and
// hNowSupportsANSI on standard output, then hSupportsANSI and hSupportsANSIColor on the
// read-only handle.
std::string expected(const std::optional<std::string>& term, bool emacs, bool terminal) {
  const bool notDumb = !term || *term != "dumb";
  const bool ansi = terminal && notDumb;
  const bool colour = ansi || (emacs && !notDumb);
  auto b = [](bool x) { return std::string(x ? "1" : "0"); };
  return b(ansi) + b(colour) + b(ansi) + b(ansi) + " " + b(false) + b(emacs && !notDumb);
}

TEST(AnsiSupport, EveryTermAndEmacsCombination) {
  const std::vector<std::optional<std::string>> terms = {std::nullopt, "dumb", "Dumb", "dumber",
                                                         "", "xterm-256color"};
  const std::vector<std::optional<std::string>> emacs = {std::nullopt, "", "29.1,comint"};
  for (const auto& term : terms) {
    for (const auto& em : emacs) {
      for (bool terminal : {false, true}) {
        SCOPED_TRACE((term ? "TERM=" + *term : "TERM unset") + (em ? " INSIDE_EMACS=" + *em : "") +
                     (terminal ? " on a terminal" : " on a pipe"));
        helper::Pty pty = helper::openPty();
        std::vector<std::string> env = {term ? "TERM=" + *term : "TERM",
                                        em ? "INSIDE_EMACS=" + *em : "INSIDE_EMACS",
                                        "TTYPAINT_READ_ONLY=" + pty.path};
        int p[2];
        ASSERT_EQ(::pipe(p), 0);
        helper::Child c = helper::spawn("detect", env, -1, terminal ? pty.slave : p[1]);
        ::close(p[1]);
        EXPECT_EQ(helper::finish(c), expected(term, em.has_value(), terminal));
        ::close(p[0]);
        ::close(pty.master);
        ::close(pty.slave);
      }
    }
  }
}

TEST(AnsiSupport, LaterChangesToTheEnvironmentAreNotSeen) {
  helper::Pty pty = helper::openPty();
  helper::Child c = helper::spawn("detect-change", {"TERM=xterm", "INSIDE_EMACS"}, -1, pty.slave);
  EXPECT_EQ(helper::finish(c), "1111|1111");
  c = helper::spawn("detect-change", {"TERM=dumb", "INSIDE_EMACS"}, -1, pty.slave);
  EXPECT_EQ(helper::finish(c), "0000|0000");
  ::close(pty.master);
  ::close(pty.slave);
}

}  // namespace foundry::detect_test
