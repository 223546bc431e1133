/*
 * Reads a terminal's answers from standard input and judges, from a handle and the environment,
 * whether control sequences are understood. The two query functions only choose a prefix and
 * terminators; getReport puts the time limit around detail::readReport, which does the matching
 * and takes its characters from a callback, so it can run without a terminal. No request is
 * written here: the caller sends the query code before reading. The support tests share two
 * environment answers that are kept after first use.
 */
#include "System/Console/ANSI/Internal.hpp"

#include <optional>

#include <platform/core/exception.hpp>
#include <platform/system/environment.hpp>
#include <platform/system/timeout.hpp>

namespace foundry::system_console_ansi_internal {

namespace {

constexpr platform::SrcLoc kGetReportCall{"ttypaint", "System.Console.ANSI.Internal",
                                          "System/Console/ANSI/Internal", 63, 5, 63, 20};
constexpr platform::SrcLoc kLayerColorCall{"ttypaint", "System.Console.ANSI.Internal",
                                           "System/Console/ANSI/Internal", 83, 3, 83, 18};

// The time a terminal has to answer, in microseconds.
constexpr platform::Int kReplyTime = 500000;

}  // namespace

namespace detail {

String readReport(const String& prefix, const std::vector<String>& terminators,
                  const std::function<platform::Char()>& next) {
  String reply;
  for (platform::Char expected : prefix) {
    const platform::Char c = next();
    reply += c;
    // For the prefix "\ESC[" and the input "x5R", the reply is "x", and "5R" stays unread.
    if (c != expected) return reply;
  }
  for (;;) {
    // The body: up to the first character of some terminating sequence.
    const platform::Char c = next();
    reply += c;
    const String* term = nullptr;
    for (const String& t : terminators) {
      // An empty terminator is passed over, since it has no first character to compare. Of two
      // terminators with the same first character, only the earlier in the list is tried.
      if (!t.empty() && t[0] == c) {
        term = &t;
        break;
      }
    }
    if (term == nullptr) continue;
    // The rest of that sequence; a character that breaks it off goes back to the body.
    bool complete = true;
    // A one-character terminator such as "R" skips this loop and is complete at once. For
    // "\ESC\\", the input "\ESC" "x" adds both characters to the body and the search goes on from
    // the next one.
    for (std::size_t i = 1; i < term->size(); ++i) {
      const platform::Char d = next();
      reply += d;
      if (d != (*term)[i]) {
        complete = false;
        break;
      }
    }
    if (complete) return reply;
  }
}

}  // namespace detail

String getReport(const String& prefix, const std::vector<String>& terminators) {
  // Tested before any input is touched: with no terminator the reading loop could never return.
  if (terminators.empty()) {
    platform::error(U"getReport requires a list of terminating sequences.", kGetReportCall);
  }
  const platform::Handle& in = platform::stdin_();
  // On a timeout the partial reply is lost with readReport's local string, so the caller can't
  // tell a silent terminal from a slow one.
  std::optional<String> reply = platform::timeout_(kReplyTime, [&] {
    return detail::readReport(prefix, terminators, [&in] { return platform::hGetChar(in); });
  });
  return reply ? *std::move(reply) : String();
}

String getReportedCursorPosition() { return getReport(U"\x1B[", {U"R"}); }

String getReportedLayerColor(platform::ColorLayer layer) {
  switch (layer) {
    case platform::ColorLayer::ForegroundLayer:
      return getReport(U"\x1B]10;rgb:", {U"\a", U"\x1B\\"});
    case platform::ColorLayer::BackgroundLayer:
      return getReport(U"\x1B]11;rgb:", {U"\a", U"\x1B\\"});
    case platform::ColorLayer::UnderlineLayer:
      break;
  }
  platform::error(U"getReportedLayerColor does not support underlining.", kLayerColorCall);
}

bool isNotDumb() {
  static const bool notDumb = [] {
    // An unset TERM counts as not dumb. A change to TERM after the first call has no effect.
    std::optional<String> term = platform::lookupEnv(U"TERM");
    return !term || *term != U"dumb";
  }();
  return notDumb;
}

bool insideEmacs() {
  static const bool inside = platform::lookupEnv(U"INSIDE_EMACS").has_value();
  return inside;
}

bool hSupportsANSI(const platform::Handle& h) {
  // Both questions are put to the handle before the answers are combined, so a closed handle
  // throws and doesn't just give false.
  const bool writable = platform::hIsWritable(h);
  const bool terminal = platform::hIsTerminalDevice(h);
  return writable && terminal && isNotDumb();
}

bool hNowSupportsANSI(const platform::Handle& h) { return hSupportsANSI(h); }

bool hSupportsANSIColor(const platform::Handle& h) {
  const bool writable = platform::hIsWritable(h);
  const bool terminal = platform::hIsTerminalDevice(h);
  if (writable && terminal) return isNotDumb() || insideEmacs();
  // For a pipe, INSIDE_EMACS with TERM "dumb" gives true, but INSIDE_EMACS with TERM "xterm" gives
  // false.
  return insideEmacs() && !isNotDumb();
}

}  // namespace foundry::system_console_ansi_internal
