// System.Console.Terminfo.Cursor
//
// The screen's size and margins and the commands that move the cursor, as capabilities of a
// terminal (run them with `getCapability`). Commands come as any `TermStr` type S: `TermOutput`
// (lines affected 1), or `platform::String` when their text holds no padding. `moveUp` and its
// siblings choose between the single-step and the counted command; `newline` falls back from
// "nel" to "cr" with "ind" or "cud1".
//
//   namespace tb = foundry::system_console_terminfo_base;
//   namespace tc = foundry::system_console_terminfo_cursor;
//   namespace platform = foundry::platform;
//   tb::Terminal t = tb::setupTerm(U"vt100");
//   tb::getCapability(t, tc::termColumns());                                   // Just 80
//   auto cup = *tb::getCapability(t, tc::cursorAddress<platform::String>());
//   cup(tc::Point{3, 7});                                                      // U"\x1B[4;8H"
//   (*tb::getCapability(t, tc::moveRight<platform::String>()))(0);             // U""
#pragma once

#include <functional>

#include "System/Console/Terminfo/Base.hpp"

namespace foundry::system_console_terminfo_cursor {

using platform::Int;
using platform::String;

// A screen position, as the terminal's capabilities count it.
struct Point {
  Int row;
  Int col;
};

// "lines" and "cols"; absent when the description has no number.
[[nodiscard]] system_console_terminfo_base::Capability<Int> termLines();
[[nodiscard]] system_console_terminfo_base::Capability<Int> termColumns();
// The margin flags "am", "bw" and "xenl"; present on every terminal.
[[nodiscard]] system_console_terminfo_base::Capability<bool> autoRightMargin();
[[nodiscard]] system_console_terminfo_base::Capability<bool> autoLeftMargin();
[[nodiscard]] system_console_terminfo_base::Capability<bool> wraparoundGlitch();

namespace detail {
template <class S>
using Cap = system_console_terminfo_base::Capability<S>;
}  // namespace detail

// "cr", "ind", "ri".
template <system_console_terminfo_base::TermStr S>
[[nodiscard]] detail::Cap<S> carriageReturn() {
  return system_console_terminfo_base::tiGetOutput1<S>(U"cr");
}
template <system_console_terminfo_base::TermStr S>
[[nodiscard]] detail::Cap<S> scrollForward() {
  return system_console_terminfo_base::tiGetOutput1<S>(U"ind");
}
template <system_console_terminfo_base::TermStr S>
[[nodiscard]] detail::Cap<S> scrollReverse() {
  return system_console_terminfo_base::tiGetOutput1<S>(U"ri");
}
// "nel"; else "cr" then "ind"; else "cr" then "cud1".
template <system_console_terminfo_base::TermStr S>
[[nodiscard]] detail::Cap<S> newline();

// The single steps "cud1", "cuu1", "cub1", "cuf1".
template <system_console_terminfo_base::TermStr S>
[[nodiscard]] detail::Cap<S> cursorDown1() {
  return system_console_terminfo_base::tiGetOutput1<S>(U"cud1");
}
template <system_console_terminfo_base::TermStr S>
[[nodiscard]] detail::Cap<S> cursorUp1() {
  return system_console_terminfo_base::tiGetOutput1<S>(U"cuu1");
}
template <system_console_terminfo_base::TermStr S>
[[nodiscard]] detail::Cap<S> cursorLeft1() {
  return system_console_terminfo_base::tiGetOutput1<S>(U"cub1");
}
template <system_console_terminfo_base::TermStr S>
[[nodiscard]] detail::Cap<S> cursorRight1() {
  return system_console_terminfo_base::tiGetOutput1<S>(U"cuf1");
}
// The counted moves "cud", "cuu", "cub", "cuf", given the count.
template <system_console_terminfo_base::TermStr S>
[[nodiscard]] detail::Cap<std::function<S(Int)>> cursorDown() {
  return system_console_terminfo_base::tiGetOutput1<std::function<S(Int)>>(U"cud");
}
template <system_console_terminfo_base::TermStr S>
[[nodiscard]] detail::Cap<std::function<S(Int)>> cursorUp() {
  return system_console_terminfo_base::tiGetOutput1<std::function<S(Int)>>(U"cuu");
}
template <system_console_terminfo_base::TermStr S>
[[nodiscard]] detail::Cap<std::function<S(Int)>> cursorLeft() {
  return system_console_terminfo_base::tiGetOutput1<std::function<S(Int)>>(U"cub");
}
template <system_console_terminfo_base::TermStr S>
[[nodiscard]] detail::Cap<std::function<S(Int)>> cursorRight() {
  return system_console_terminfo_base::tiGetOutput1<std::function<S(Int)>>(U"cuf");
}

// Moves by a count: with both commands, nothing for 0, the single step for 1 and the counted
// move otherwise (negative counts included); with the counted move only, it for every count;
// with the single step only, that many single steps (nothing for 0 or less). "cud1" counts as
// absent for `moveDown` when it is a plain line feed or holds padding.
template <system_console_terminfo_base::TermStr S>
[[nodiscard]] detail::Cap<std::function<S(Int)>> moveDown();
template <system_console_terminfo_base::TermStr S>
[[nodiscard]] detail::Cap<std::function<S(Int)>> moveUp();
template <system_console_terminfo_base::TermStr S>
[[nodiscard]] detail::Cap<std::function<S(Int)>> moveLeft();
template <system_console_terminfo_base::TermStr S>
[[nodiscard]] detail::Cap<std::function<S(Int)>> moveRight();

// "home" and "ll".
template <system_console_terminfo_base::TermStr S>
[[nodiscard]] detail::Cap<S> cursorHome() {
  return system_console_terminfo_base::tiGetOutput1<S>(U"home");
}
template <system_console_terminfo_base::TermStr S>
[[nodiscard]] detail::Cap<S> cursorToLL() {
  return system_console_terminfo_base::tiGetOutput1<S>(U"ll");
}
// "cup" with the row, then the column.
template <system_console_terminfo_base::TermStr S>
[[nodiscard]] detail::Cap<std::function<S(Point)>> cursorAddress();
// "hpa" with the column, "vpa" with the row.
template <system_console_terminfo_base::TermStr S>
[[nodiscard]] detail::Cap<std::function<S(Int)>> columnAddress() {
  return system_console_terminfo_base::tiGetOutput1<std::function<S(Int)>>(U"hpa");
}
template <system_console_terminfo_base::TermStr S>
[[nodiscard]] detail::Cap<std::function<S(Int)>> rowAddress() {
  return system_console_terminfo_base::tiGetOutput1<std::function<S(Int)>>(U"vpa");
}

// ---------------------------------------------------------------------------------------------

namespace detail {

template <class S>
detail::Cap<std::function<S(Int)>> moveBy(detail::Cap<S> one, detail::Cap<std::function<S(Int)>> many) {
  return detail::Cap<std::function<S(Int)>>(
      [one, many](const system_console_terminfo_base::Terminal& t)
          -> std::optional<std::function<S(Int)>> {
        std::optional<S> single = one(t);
        std::optional<std::function<S(Int)>> counted = many(t);
        if (single && counted) {
          return [s = *single, m = *counted](Int n) {
            if (n == 0) return platform::mempty<S>();
            if (n == 1) return s;
            return m(n);
          };
        }
        if (counted) return counted;
        if (single) {
          return [s = *single](Int n) {
            S out = platform::mempty<S>();
            for (Int i = 0; i < n; ++i) out = platform::mappend(out, s);
            return out;
          };
        }
        return std::nullopt;
      });
}

// "cud1" unless it holds padding or expands to a plain line feed.
template <class S>
detail::Cap<S> filteredCursorDown1() {
  return detail::Cap<S>([](const system_console_terminfo_base::Terminal& t) -> std::optional<S> {
    std::optional<String> text = system_console_terminfo_base::detail::tigetstr(U"cud1");
    if (!text || system_console_terminfo_base::strHasPadding(*text)) return std::nullopt;
    if (system_console_terminfo_base::detail::tParm(*text, t)({}) == U"\n") return std::nullopt;
    return system_console_terminfo_base::tiGetOutput1<S>(U"cud1")(t);
  });
}

}  // namespace detail

template <system_console_terminfo_base::TermStr S>
detail::Cap<S> newline() {
  return detail::Cap<S>([](const system_console_terminfo_base::Terminal& t) -> std::optional<S> {
    if (std::optional<S> nel = system_console_terminfo_base::tiGetOutput1<S>(U"nel")(t)) return nel;
    std::optional<S> cr = carriageReturn<S>()(t);
    if (!cr) return std::nullopt;
    if (std::optional<S> ind = scrollForward<S>()(t)) return platform::mappend(*cr, *ind);
    if (std::optional<S> down = cursorDown1<S>()(t)) return platform::mappend(*cr, *down);
    return std::nullopt;
  });
}

template <system_console_terminfo_base::TermStr S>
detail::Cap<std::function<S(Int)>> moveDown() {
  return detail::moveBy<S>(detail::filteredCursorDown1<S>(), cursorDown<S>());
}
template <system_console_terminfo_base::TermStr S>
detail::Cap<std::function<S(Int)>> moveUp() {
  return detail::moveBy<S>(cursorUp1<S>(), cursorUp<S>());
}
template <system_console_terminfo_base::TermStr S>
detail::Cap<std::function<S(Int)>> moveLeft() {
  return detail::moveBy<S>(cursorLeft1<S>(), cursorLeft<S>());
}
template <system_console_terminfo_base::TermStr S>
detail::Cap<std::function<S(Int)>> moveRight() {
  return detail::moveBy<S>(cursorRight1<S>(), cursorRight<S>());
}

template <system_console_terminfo_base::TermStr S>
detail::Cap<std::function<S(Point)>> cursorAddress() {
  return detail::Cap<std::function<S(Point)>>([](const system_console_terminfo_base::Terminal& t)
                                          -> std::optional<std::function<S(Point)>> {
    std::optional<String> text = system_console_terminfo_base::detail::tigetstr(U"cup");
    if (!text || !system_console_terminfo_base::OutputCap<S>::hasOkPadding(*text))
      return std::nullopt;
    return [e = system_console_terminfo_base::detail::tParm(*text, t)](Point p) {
      return system_console_terminfo_base::OutputCap<S>::outputCap(e, {p.row, p.col});
    };
  });
}

#define FOUNDRY_TERMINFO_CURSOR_TABLES(X, S)                                      \
  X detail::Cap<S> newline<S>();                                                  \
  X detail::Cap<std::function<S(Int)>> moveDown<S>();                             \
  X detail::Cap<std::function<S(Int)>> moveUp<S>();                               \
  X detail::Cap<std::function<S(Int)>> moveLeft<S>();                             \
  X detail::Cap<std::function<S(Int)>> moveRight<S>();                            \
  X detail::Cap<std::function<S(Point)>> cursorAddress<S>();
FOUNDRY_TERMINFO_CURSOR_TABLES(extern template, system_console_terminfo_base::TermOutput)
FOUNDRY_TERMINFO_CURSOR_TABLES(extern template, platform::String)

}  // namespace foundry::system_console_terminfo_cursor
