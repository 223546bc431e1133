/*
 * Sends terminal control sequences and asks the terminal about its cursor, size and colours. An
 * action takes its string from a code builder and hands it to put; the forms without a handle
 * forward to the handle forms with standard output. The queries share one path: standard input is
 * made quiet, pending characters are dropped, the request is written and flushed, the reply is
 * read, and once the settings are back a ReadPrec parser decides whether the reply counts.
 * Standard input and its settings are the state they share, so the order of those steps matters.
 * The size query is the position query with the cursor moved first.
 */
#include "System/Console/ANSI.hpp"

#include <exception>
#include <limits>

#include <platform/system/thread.hpp>

namespace foundry::system_console_ansi {

namespace {

// Writes the code: the actions add nothing to it and do not flush.
void put(const Handle& h, const String& code) { platform::hPutStr(h, code); }

}  // namespace

// The count is passed on unchecked: 3 writes "\ESC[3A", while 0 yields an empty code and the
// cursor stays put.
void hCursorUp(const Handle& h, Int n) { put(h, cursorUpCode(n)); }
void hCursorDown(const Handle& h, Int n) { put(h, cursorDownCode(n)); }
void hCursorForward(const Handle& h, Int n) { put(h, cursorForwardCode(n)); }
void hCursorBackward(const Handle& h, Int n) { put(h, cursorBackwardCode(n)); }
// Unlike the four moves above, a count of 0 still writes a code here and in hCursorUpLine:
// "\ESC[1G", back to the first column of the same line.
void hCursorDownLine(const Handle& h, Int n) { put(h, cursorDownLineCode(n)); }
void hCursorUpLine(const Handle& h, Int n) { put(h, cursorUpLineCode(n)); }
void hSetCursorColumn(const Handle& h, Int column) { put(h, setCursorColumnCode(column)); }
// Row and column count from 0 and the builder adds 1, so (0, 4) writes "\ESC[1;5H".
// hGetCursorPosition counts the same way, so its result can be passed back unchanged.
void hSetCursorPosition(const Handle& h, Int row, Int column) {
  put(h, setCursorPositionCode(row, column));
}
void hSaveCursor(const Handle& h) { put(h, saveCursorCode()); }
void hRestoreCursor(const Handle& h) { put(h, restoreCursorCode()); }
// Sends the request alone. The terminal answers on standard input, where the reply waits for a
// reader; hGetCursorPosition does both halves.
void hReportCursorPosition(const Handle& h) { put(h, reportCursorPositionCode()); }
void hHideCursor(const Handle& h) { put(h, hideCursorCode()); }
void hShowCursor(const Handle& h) { put(h, showCursorCode()); }
void hUseAlternateScreenBuffer(const Handle& h) { put(h, useAlternateScreenBufferCode()); }
void hUseNormalScreenBuffer(const Handle& h) { put(h, useNormalScreenBufferCode()); }
void hClearFromCursorToScreenEnd(const Handle& h) { put(h, clearFromCursorToScreenEndCode()); }
void hClearFromCursorToScreenBeginning(const Handle& h) {
  put(h, clearFromCursorToScreenBeginningCode());
}
void hClearScreen(const Handle& h) { put(h, clearScreenCode()); }
void hClearFromCursorToLineEnd(const Handle& h) { put(h, clearFromCursorToLineEndCode()); }
void hClearFromCursorToLineBeginning(const Handle& h) {
  put(h, clearFromCursorToLineBeginningCode());
}
void hClearLine(const Handle& h) { put(h, clearLineCode()); }
void hScrollPageUp(const Handle& h, Int n) { put(h, scrollPageUpCode(n)); }
void hScrollPageDown(const Handle& h, Int n) { put(h, scrollPageDownCode(n)); }
// The commands become one sequence in list order. An empty list still writes "\ESC[m", which
// terminals take as a reset.
void hSetSGR(const Handle& h, const std::vector<platform::SGR>& commands) {
  put(h, setSGRCode(commands));
}
void hSetTitle(const Handle& h, const String& title) { put(h, setTitleCode(title)); }
void hHyperlinkWithParams(const Handle& h, const std::vector<std::pair<String, String>>& params,
                          const String& uri, const String& text) {
  put(h, hyperlinkWithParamsCode(params, uri, text));
}
void hHyperlink(const Handle& h, const String& uri, const String& text) {
  put(h, hyperlinkCode(uri, text));
}
void hHyperlinkWithId(const Handle& h, const String& id, const String& uri, const String& text) {
  put(h, hyperlinkWithIdCode(id, uri, text));
}
// The underline layer has no request: its code is empty, so the terminal is asked nothing.
void hReportLayerColor(const Handle& h, platform::ColorLayer layer) {
  put(h, reportLayerColorCode(layer));
}

void cursorUp(Int n) { hCursorUp(platform::stdout_(), n); }
void cursorDown(Int n) { hCursorDown(platform::stdout_(), n); }
void cursorForward(Int n) { hCursorForward(platform::stdout_(), n); }
void cursorBackward(Int n) { hCursorBackward(platform::stdout_(), n); }
void cursorDownLine(Int n) { hCursorDownLine(platform::stdout_(), n); }
void cursorUpLine(Int n) { hCursorUpLine(platform::stdout_(), n); }
void setCursorColumn(Int column) { hSetCursorColumn(platform::stdout_(), column); }
void setCursorPosition(Int row, Int column) { hSetCursorPosition(platform::stdout_(), row, column); }
void saveCursor() { hSaveCursor(platform::stdout_()); }
void restoreCursor() { hRestoreCursor(platform::stdout_()); }
void reportCursorPosition() { hReportCursorPosition(platform::stdout_()); }
void hideCursor() { hHideCursor(platform::stdout_()); }
void showCursor() { hShowCursor(platform::stdout_()); }
void useAlternateScreenBuffer() { hUseAlternateScreenBuffer(platform::stdout_()); }
void useNormalScreenBuffer() { hUseNormalScreenBuffer(platform::stdout_()); }
void clearFromCursorToScreenEnd() { hClearFromCursorToScreenEnd(platform::stdout_()); }
void clearFromCursorToScreenBeginning() { hClearFromCursorToScreenBeginning(platform::stdout_()); }
void clearScreen() { hClearScreen(platform::stdout_()); }
void clearFromCursorToLineEnd() { hClearFromCursorToLineEnd(platform::stdout_()); }
void clearFromCursorToLineBeginning() { hClearFromCursorToLineBeginning(platform::stdout_()); }
void clearLine() { hClearLine(platform::stdout_()); }
void scrollPageUp(Int n) { hScrollPageUp(platform::stdout_(), n); }
void scrollPageDown(Int n) { hScrollPageDown(platform::stdout_(), n); }
void setSGR(const std::vector<platform::SGR>& commands) { hSetSGR(platform::stdout_(), commands); }
void setTitle(const String& title) { hSetTitle(platform::stdout_(), title); }
void hyperlinkWithParams(const std::vector<std::pair<String, String>>& params, const String& uri,
                         const String& text) {
  hHyperlinkWithParams(platform::stdout_(), params, uri, text);
}
void hyperlink(const String& uri, const String& text) { hHyperlink(platform::stdout_(), uri, text); }
void hyperlinkWithId(const String& id, const String& uri, const String& text) {
  hHyperlinkWithId(platform::stdout_(), id, uri, text);
}
void reportLayerColor(platform::ColorLayer layer) { hReportLayerColor(platform::stdout_(), layer); }

// ---- Queries ------------------------------------------------------------------------------------

namespace {

using Position = std::pair<Int, Int>;
using Colour16 = platform::RGB<platform::Word16>;

// Consumes the literal text at the start of s.
bool literal(std::u32string_view& s, std::u32string_view text) {
  // substr clamps to the length of s, so a view shorter than text compares unequal instead of
  // throwing. A mismatch leaves s untouched, which lets layerColor try one terminator and then the
  // other at the same place.
  if (s.substr(0, text.size()) != text) return false;
  s.remove_prefix(text.size());
  return true;
}

// One or more decimal digits, as a machine integer; nothing when there are none or their value
// does not fit an Int (a reply is whatever the terminal side sends).
std::optional<Int> decimal(std::u32string_view& s) {
  constexpr Int largest = std::numeric_limits<Int>::max();
  std::size_t n = 0;
  Int v = 0;
  bool fits = true;
  for (; n < s.size() && s[n] >= U'0' && s[n] <= U'9'; ++n) {
    const Int digit = static_cast<Int>(s[n] - U'0');
    // Tests before multiplying, because signed overflow is undefined. Were largest 127, v = 12
    // would take a 7, as (127 - 7) / 10 is 12, and refuse an 8, as (127 - 8) / 10 is 11.
    if (v > (largest - digit) / 10) fits = false;
    if (fits) v = v * 10 + digit;
  }
  // Both failures return before s is shortened, so the digits are still in front of the caller.
  if (n == 0 || !fits) return std::nullopt;
  s.remove_prefix(n);
  return v;
}

// The -1 for other characters must be tested before the result is cast to unsigned, as the loop in
// hexField does.
int hexDigit(platform::Char c) {
  if (c >= U'0' && c <= U'9') return static_cast<int>(c - U'0');
  if (c >= U'a' && c <= U'f') return static_cast<int>(c - U'a' + 10);
  if (c >= U'A' && c <= U'F') return static_cast<int>(c - U'A' + 10);
  return -1;
}

// One or more hexadecimal digits: how many, and their value when there are at most four.
std::optional<std::pair<std::size_t, platform::Word16>> hexField(std::u32string_view& s) {
  std::size_t n = 0;
  unsigned v = 0;
  while (n < s.size() && hexDigit(s[n]) >= 0) {
    // Digits past the fourth are counted but not added, so v stays within 16 bits however long the
    // field is.
    if (n < 4) v = v * 16 + static_cast<unsigned>(hexDigit(s[n]));
    ++n;
  }
  if (n == 0) return std::nullopt;
  s.remove_prefix(n);
  // Scaled to 16 bits by shifting the digits.
  const unsigned scaled = n <= 4 ? v << (4 * (4 - n)) : 0;
  // "ab" gives n = 2 and v = 0xAB, shifted by 8 to 0xAB00. For n above 4 the shift count would
  // wrap around, so the value is 0 there and the caller has to reject the field by its length.
  return std::pair{n, static_cast<platform::Word16>(scaled)};
}

// Runs a restoring step at the end of a scope: its failure is raised unless the scope is left
// by a failure already, which then goes on.
template <class F>
struct Finally {
  F f;
  // Taken when the guard is made. Comparing with this count rather than with zero keeps the test
  // right when the guard itself is created while another exception is unwinding.
  int uncaught = std::uncaught_exceptions();
  // Destructors are noexcept by default, so without noexcept(false) a failing f would end the
  // program instead of reaching the caller.
  ~Finally() noexcept(false) {
    if (std::uncaught_exceptions() > uncaught) {
      // A second exception leaving a destructor during unwinding calls std::terminate, so the
      // failure of f is dropped in favour of the one under way.
      try {
        f();
      } catch (...) {
      }
    } else {
      f();
    }
  }
};
// Finally is an aggregate without constructors, so before C++20 this guide is what lets F be
// deduced from the lambda. Only f is given; uncaught takes its default.
template <class F>
Finally(F) -> Finally<F>;

// Standard input unbuffered and without echo for the span of body, both put back afterwards
// (echo first), also when body fails; the settings are taken and put back masked.
template <class Body>
auto withQuietInput(Body body) {
  const Handle& in = platform::stdin_();
  return platform::mask([&](platform::Restore restore) {
    const platform::BufferMode buffering = platform::hGetBuffering(in);
    platform::hSetBuffering(in, platform::NoBuffering);
    // Made directly after the change it undoes, so a failure in reading or setting echo below
    // still puts the buffering back.
    Finally putBuffering{[&in, buffering] { platform::hSetBuffering(in, buffering); }};
    const bool echo = platform::hGetEcho(in);
    platform::hSetEcho(in, false);
    Finally putEcho{[&in, echo] { platform::hSetEcho(in, echo); }};
    // The body alone runs inside restore; the two guards run after its result exists. If putting a
    // setting back fails, that failure replaces the result.
    return restore([&] { return body(); });
  });
}

// Drops pending input, writes the request to h, reads the reply with read, and parses it:
// nothing unless the first parse takes the whole reply.
template <class A, class Read>
std::optional<A> query(const Handle& h, const String& request, Read read,
                       const platform::ReadPrec<A>& parser) {
  // Old input is dropped before the request goes out, since a typed key or a late reply in front
  // of the new one would spoil the parse. The flush must come before read: a request left in the
  // buffer of h would get no answer.
  String reply = withQuietInput([&] {
    discardPendingInput();
    platform::hPutStr(h, request);
    platform::hFlush(h);
    return read();
  });
  platform::ReadResults<A> parses = parser(0, reply);
  // A reply with something after it, such as "\ESC[5;3Rx", parses with "x" left over and counts as
  // no reply.
  if (parses.empty() || !parses.front().second.empty()) return std::nullopt;
  return parses.front().first;
}

}  // namespace

platform::ReadPrec<Position> cursorPosition() {
  // The lambda owns its copy of the view, so literal and decimal can eat from it freely, and out
  // is touched only once the final "R" has matched. "\ESC[12;40R" yields (12, 40) with nothing
  // left.
  return platform::ReadPrec<Position>(
      [](int, std::u32string_view s, platform::ReadResults<Position>& out) {
        if (!literal(s, U"\x1B[")) return;
        std::optional<Int> row = decimal(s);
        if (!row || !literal(s, U";")) return;
        std::optional<Int> col = decimal(s);
        if (!col || !literal(s, U"R")) return;
        out.emplace_back(Position{*row, *col}, s);
      });
}

platform::ReadPrec<Colour16> layerColor(platform::ColorLayer layer) {
  // These views point at string literals, which live as long as the program, so the returned
  // parser may outlive this call.
  std::u32string_view number = layer == platform::ColorLayer::ForegroundLayer   ? U"10"
                               : layer == platform::ColorLayer::BackgroundLayer ? U"11"
                                                                                : U"";
  return platform::ReadPrec<Colour16>(
      [number](int, std::u32string_view s, platform::ReadResults<Colour16>& out) {
        if (!literal(s, U"\x1B]") || !literal(s, number) || !literal(s, U";rgb:")) return;
        auto r = hexField(s);
        if (!r || !literal(s, U"/")) return;
        auto g = hexField(s);
        if (!g || !literal(s, U"/")) return;
        auto b = hexField(s);
        if (!b || !(literal(s, U"\a") || literal(s, U"\x1B\\"))) return;
        // Fields of unequal length are refused, as are those over four digits, whose value
        // hexField does not work out. "ff/80/00" passes as 0xFF00, 0x8000, 0; "f/80/00" does not.
        if (r->first != g->first || g->first != b->first || r->first > 4) return;
        out.emplace_back(Colour16{r->second, g->second, b->second}, s);
      });
}

void discardPendingInput() {
  // Each read is preceded by a poll with no waiting time, so hGetChar is called just when a
  // character is ready and the loop ends at the first gap.
  const Handle& in = platform::stdin_();
  while (platform::hWaitForInput(in, 0)) static_cast<void>(platform::hGetChar(in));
}

std::optional<Position> hGetCursorPosition(const Handle& h) {
  // Built once, as this parser depends on no argument; hGetLayerColor needs one for its layer and
  // builds it per call.
  static const platform::ReadPrec<Position> parser = cursorPosition();
  std::optional<Position> p = query(h, reportCursorPositionCode(), getReportedCursorPosition, parser);
  if (!p) return std::nullopt;
  // The terminal counts from 1: "\ESC[1;5R" becomes (0, 4).
  return Position{p->first - 1, p->second - 1};
}

std::optional<Position> getCursorPosition() { return hGetCursorPosition(platform::stdout_()); }

std::optional<Position> hGetTerminalSize(const Handle& h) {
  // Neither this write nor the move is flushed here. The flush inside the query sends both ahead
  // of the request, so the position reported is the one after the move.
  platform::hPutStr(h, saveCursorCode());
  // Terminals stop the cursor at the last row and column, so a target beyond the screen lands in
  // the bottom right corner. A screen larger than 10000 either way would be reported as 10000.
  platform::hPutStr(h, csi({10000, 10000}, U"H"));
  std::optional<Position> p = hGetCursorPosition(h);
  // Comes before the test of p, so the cursor goes back to its saved place even when no reply
  // parsed.
  platform::hPutStr(h, restoreCursorCode());
  platform::hFlush(h);
  if (!p) return std::nullopt;
  // Turns the corner's position from 0 into a count: a reply of 24;80 arrives here as (23, 79) and
  // leaves as (24, 80).
  return Position{p->first + 1, p->second + 1};
}

std::optional<Position> getTerminalSize() { return hGetTerminalSize(platform::stdout_()); }

std::optional<Colour16> hGetLayerColor(const Handle& h, platform::ColorLayer layer) {
  // The layer picks the request, the reader and the parser alike, so a foreground reply is not
  // accepted as the answer to a background request.
  return query(h, reportLayerColorCode(layer), [layer] { return getReportedLayerColor(layer); },
               layerColor(layer));
}

std::optional<Colour16> getLayerColor(platform::ColorLayer layer) {
  return hGetLayerColor(platform::stdout_(), layer);
}

std::optional<bool> hSupportsANSIWithoutEmulation(const Handle& h) { return hSupportsANSI(h); }

}  // namespace foundry::system_console_ansi
