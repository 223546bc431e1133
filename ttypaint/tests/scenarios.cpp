// The scenarios a helper process runs (tests/helper.hpp), before any test of this program: the
// queries against a scripted or real terminal, the ANSI support tests, and the scene rendered
// under tmux. Each writes its result to descriptor 3 and ends the process.
#include <fcntl.h>
#include <termios.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>

#include <platform/core/exception.hpp>
#include <platform/system/environment.hpp>
#include <platform/system/handle.hpp>

#include "System/Console/ANSI.hpp"
#include "helper.hpp"

namespace foundry::scenarios {

namespace ansi = system_console_ansi;
using platform::Int;
using platform::String;

std::string position(const std::optional<std::pair<Int, Int>>& p) {
  return p ? std::to_string(p->first) + " " + std::to_string(p->second) : std::string("none");
}

// Each channel is printed as four hex digits, so 0xf000, 0, 0 gives "f000 0000 0000"; the text
// needs 15 of the 32 bytes with its terminator.
std::string colour(const std::optional<platform::RGB<platform::Word16>>& c) {
  if (!c) return "none";
  char buf[32];
  std::snprintf(buf, sizeof buf, "%04x %04x %04x", c->channelRed, c->channelGreen, c->channelBlue);
  return buf;
}

std::string yesNo(bool b) { return b ? "1" : "0"; }

// Standard input's settings: buffering, echo, canonical mode.
std::string settings() {
  const platform::Handle& in = platform::stdin_();
  // Canonical mode is asked of descriptor 0 directly, while buffering and echo come from the
  // library's handle. The zeroed struct gives the flag a defined value should tcgetattr fail.
  termios t{};
  ::tcgetattr(0, &t);
  return platform::utf8(platform::show(platform::hGetBuffering(in))) + " echo=" +
         yesNo(platform::hGetEcho(in)) + " icanon=" + yesNo((t.c_lflag & ICANON) != 0);
}

// Yields the message, a bar and the source file of the first call stack entry, or nothing after
// the bar when the stack is empty. Only ErrorCall is caught here; other standard exceptions travel
// on to the handler in kScenario.
std::string errorOf(const std::function<void()>& f) {
  try {
    f();
  } catch (const platform::ErrorCall& e) {
    std::string where = e.callStack().empty()
                            ? std::string()
                            : std::string(e.callStack().front().second.srcLocFile);
    return platform::utf8(e.message()) + "|" + where;
  }
  return "no error";
}

// Packs the answers into digits in a fixed order that the tests compare as text. With TERM=dumb
// and INSIDE_EMACS set, on a terminal and with a read-only handle, the result is "0100 01": colour
// alone is reported, on both handles.
std::string detect() {
  const platform::Handle& out = platform::stdout_();
  std::string r = yesNo(ansi::hSupportsANSI(out)) + yesNo(ansi::hSupportsANSIColor(out)) +
                  yesNo(*ansi::hSupportsANSIWithoutEmulation(out)) +
                  yesNo(ansi::hNowSupportsANSI(out));
  // Without this variable the result is just the first four digits, as the detect-change scenario
  // expects.
  if (const char* ro = std::getenv("TTYPAINT_READ_ONLY")) {
    platform::Handle h = platform::openBinaryFile(platform::fromUtf8(ro), platform::IOMode::ReadMode);
    r += " " + yesNo(ansi::hSupportsANSI(h)) + yesNo(ansi::hSupportsANSIColor(h));
  }
  return r;
}

// The scene rendered under tmux: colours, cursor moves and clears.
void scene() {
  ansi::clearScreen();
  ansi::setCursorPosition(0, 0);
  platform::hPutStr(platform::stdout_(), U"0123456789");
  ansi::setCursorColumn(3);
  ansi::clearFromCursorToLineEnd();  // leaves "012"
  // Rows and columns count from zero: "AT" fills columns 5 and 6 of row 2, and "RED" then fills 7
  // to 9.
  ansi::setCursorPosition(2, 5);
  platform::hPutStr(platform::stdout_(), U"AT");
  ansi::setSGR({platform::SgrIntensity{platform::TextWeight::BoldWeight},
                platform::SgrBasicColor{platform::ColorLayer::ForegroundLayer,
                                        platform::ColorShade::NormalShade, platform::BasicColor::Red}});
  platform::hPutStr(platform::stdout_(), U"RED");
  ansi::setSGR({platform::SgrReset{}});
  // After "RED" the cursor is at row 2, column 10; two down and five back put "UL" at row 4,
  // column 5.
  ansi::cursorDown(2);
  ansi::cursorBackward(5);
  ansi::setSGR({platform::SgrUnderline{platform::UnderlineStyle::SingleLine},
                platform::SgrIndexedColor{platform::ColorLayer::BackgroundLayer, 208}});
  platform::hPutStr(platform::stdout_(), U"UL");
  ansi::setSGR({platform::SgrReset{}});
  ansi::setCursorPosition(6, 0);
  ansi::setSGR({platform::SgrRgbColor{platform::ColorLayer::ForegroundLayer,
                                      platform::sRGB24<float>(255, 128, 0)}});
  platform::hPutStr(platform::stdout_(), U"RGB");
  ansi::setSGR({platform::SgrReset{}});
  // From row 6 this goes to the start of row 5, so "up" lands at column 0 and not below the end of
  // "RGB".
  ansi::cursorUpLine(1);
  platform::hPutStr(platform::stdout_(), U"up");
  ansi::setCursorPosition(8, 0);
  ansi::hyperlink(U"https://example.org/", U"link");
  ansi::setCursorPosition(9, 0);
  platform::hPutStr(platform::stdout_(), U"end");
  // Must come before the result file is written, because the test captures the pane as soon as
  // that file has content.
  platform::hFlush(platform::stdout_());
}

// The queries, answered by tmux; the results go to the file TTYPAINT_RESULT.
void tmuxQueries() {
  std::string r;
  // The position is set first so that the answers are known: "4 11" is expected both before and
  // after the size query.
  ansi::setCursorPosition(4, 11);
  r += position(ansi::getCursorPosition()) + "|";
  r += position(ansi::getTerminalSize()) + "|";
  r += position(ansi::getCursorPosition()) + "|";  // the size query put the cursor back
  r += colour(ansi::getLayerColor(platform::ColorLayer::ForegroundLayer)) + "|";
  r += colour(ansi::getLayerColor(platform::ColorLayer::BackgroundLayer)) + "|";
  r += platform::utf8(ansi::getReportedCursorPosition()) + "|";  // no request: nothing comes
  r += settings();
  // Written in one go after the last query, since the test polls the file and takes any content as
  // the finished result.
  std::ofstream(std::getenv("TTYPAINT_RESULT")) << r;
}

// Maps a scenario name to its result text. An unknown name also yields text, so the comparison in
// the test fails and shows the name.
std::string run(const std::string& s) {
  if (s == "cursor") return position(ansi::getCursorPosition());
  if (s == "size") return position(ansi::getTerminalSize());
  if (s == "fg") return colour(ansi::getLayerColor(platform::ColorLayer::ForegroundLayer));
  if (s == "bg") return colour(ansi::getLayerColor(platform::ColorLayer::BackgroundLayer));
  if (s == "report-cursor") {
    ansi::reportCursorPosition();
    // The request has to leave the output buffer before the wait for a reply, as the scripted
    // terminal answers only once it has read it.
    platform::hFlush(platform::stdout_());
    return platform::utf8(ansi::getReportedCursorPosition());
  }
  if (s == "reply-and-rest") {
    // No request is sent, so the reader is tested alone on whatever the test has put on standard
    // input.
    String reply = ansi::getReportedLayerColor(platform::ColorLayer::BackgroundLayer);
    std::string rest;
    try {
      // The loop has no exit of its own: hGetChar throws at the end of input, and what was
      // gathered by then is the rest. For input "xyz" the reply is "x" and the rest "yz".
      for (;;) rest += platform::utf8(String(1, platform::hGetChar(platform::stdin_())));
    } catch (const platform::IOException&) {
    }
    return platform::utf8(reply) + "|" + rest;
  }
  if (s == "idle") {
    // A steady clock keeps changes of the system time out of the measured wait, which the test
    // requires to be at least 450 and below 1500 ms.
    auto start = std::chrono::steady_clock::now();
    std::string r = position(ansi::getCursorPosition());
    auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - start);
    return r + " " + std::to_string(ms.count());
  }
  if (s == "underline") {
    // Taken before the failing query, so that the comparison shows whether the terminal settings
    // came back although an exception was thrown.
    std::string before = settings();
    std::string e = errorOf([] { (void)ansi::getLayerColor(platform::ColorLayer::UnderlineLayer); });
    return e + "|" + (settings() == before ? "restored" : "changed: " + settings());
  }
  if (s == "empty-terminators") {
    return errorOf([] { (void)system_console_ansi_internal::getReport(U"\x1B[", {}); });
  }
  if (s == "settings") {
    std::string before = settings();
    (void)ansi::getCursorPosition();
    return before + "|" + settings();
  }
  if (s == "detect") return detect();
  if (s == "detect-change") {
    // The environment is changed between two calls in one process, and both must agree. Started
    // with TERM=dumb on a terminal, the second call still gives "0000", though a fresh process
    // without TERM would give "1111".
    std::string first = detect();
    if (std::getenv("TERM") != nullptr) ::unsetenv("TERM");
    else ::setenv("TERM", "dumb", 1);
    ::setenv("INSIDE_EMACS", "t", 1);
    return first + "|" + detect();
  }
  if (s == "scene") {
    // The pane is looked at while this process still runs (once it ends, tmux writes its own
    // line at the bottom); the test ends it with the server.
    scene();
    std::ofstream(std::getenv("TTYPAINT_RESULT")) << "done";
    ::sleep(10);
    // Empty, so reply writes nothing to descriptor 3; the tmux tests read the result file instead.
    return "";
  }
  if (s == "tmux-queries") {
    tmuxQueries();
    return "";
  }
  return "unknown scenario " + s;
}

// Initialising this constant runs the scenario during static initialisation, ahead of the tests.
// Without TTYPAINT_HELPER it is just false and the program goes on as a normal test run.
const bool kScenario = [] {
  const char* s = std::getenv("TTYPAINT_HELPER");
  if (s == nullptr) return false;
  std::string r;
  try {
    r = run(s);
  } catch (const std::exception& e) {
    // An exception leaving a static initialiser would terminate the process; as text it reaches
    // the test, with exit status 0 and no failure marker from finish.
    r = std::string("exception: ") + e.what();
  }
  helper::reply(r);
  // _Exit does not flush C streams, so this is done by hand. It also skips static destructors and
  // exit handlers, and the closing of descriptor 3 lets finish see the end of the result.
  std::fflush(stdout);
  std::_Exit(0);
}();

}  // namespace foundry::scenarios
