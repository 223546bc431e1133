// Looks TERM's colours and size up in the capability database, prints a coloured, bold,
// underlined line through the terminal's own capabilities and again through ANSI codes, with a
// hyperlink, moves the cursor, and asks the terminal where the cursor is when standard input is
// a terminal.
#include <platform/core/sgr.hpp>
#include <platform/system/handle.hpp>

#include "System/Console/ANSI.hpp"
#include "System/Console/Terminfo.hpp"

namespace foundry {
namespace {

void say(const platform::String& s) { platform::hPutStr(platform::stdout_(), s); }

platform::String number(const std::optional<platform::Int>& n) {
  return n ? platform::show(*n) : platform::String(U"unknown");
}

}  // namespace
}  // namespace foundry

int main() {
  using namespace foundry;
  namespace ti = system_console_terminfo;
  namespace ansi = system_console_ansi;

  try {
    ti::Terminal t = ti::setupTermFromEnv();
    say(U"colours: " + number(ti::getCapability(t, ti::termColors())) + U", size: " +
        number(ti::getCapability(t, ti::termLines())) + U" lines, " +
        number(ti::getCapability(t, ti::termColumns())) + U" columns\n");
    // Each effect the terminal has wraps the line; the ones it lacks are left out.
    ti::TermOutput line = ti::termText(U"a red, bold, underlined line");
    if (auto red = ti::getCapability(t, ti::withForegroundColor<ti::TermOutput>())) {
      line = (*red)(ti::Red, line);
    }
    if (auto bold = ti::getCapability(t, ti::withBold<ti::TermOutput>())) line = (*bold)(line);
    if (auto under = ti::getCapability(t, ti::withUnderline<ti::TermOutput>())) line = (*under)(line);
    ti::runTermOutput(t, line + ti::termText(U" (capabilities)\n"));
  } catch (const ti::SetupTermError& e) {
    say(e.show() + U"\n");
  }

  const platform::Handle& out = platform::stdout_();
  if (ansi::hSupportsANSI(out)) {
    ansi::setSGR({platform::SgrBasicColor{platform::ColorLayer::ForegroundLayer,
                                          platform::ColorShade::NormalShade, platform::BasicColor::Red},
                  platform::SgrIntensity{platform::TextWeight::BoldWeight},
                  platform::SgrUnderline{platform::UnderlineStyle::SingleLine}});
    say(U"a red, bold, underlined line");
    ansi::setSGR({platform::SgrReset{}});
    say(U" (ANSI codes), and ");
    ansi::hyperlink(U"https://invisible-island.net/ncurses/", U"a hyperlink");
    say(U"\n");
    ansi::cursorUp(1);
    ansi::setCursorColumn(0);
    ansi::cursorForward(2);
    say(U"*\n");
  } else {
    say(U"standard output takes no ANSI codes: plain text only\n");
  }

  if (platform::hIsTerminalDevice(platform::stdin_())) {
    std::optional<std::pair<platform::Int, platform::Int>> at = ansi::getCursorPosition();
    say(at ? U"the cursor is at row " + platform::show(at->first) + U", column " +
                 platform::show(at->second) + U"\n"
           : platform::String(U"the terminal did not say where the cursor is\n"));
  } else {
    say(U"standard input is no terminal: no cursor query\n");
  }
  platform::hFlush(out);
  return 0;
}
