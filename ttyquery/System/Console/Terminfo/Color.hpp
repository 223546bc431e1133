// System.Console.Terminfo.Color
//
// The terminal's foreground and background colours through its colour capabilities. The ANSI
// capabilities ("setaf", "setab") are preferred and the older ones ("setf", "setb"), which number
// some colours differently, are the fall-back; each colour is numbered for the one found.
//
//   namespace tb = foundry::system_console_terminfo_base;
//   namespace tc = foundry::system_console_terminfo_color;
//   namespace platform = foundry::platform;
//   tb::Terminal t = tb::setupTerm(U"xterm-256color");
//   auto fg = *tb::getCapability(t, tc::setForegroundColor<platform::String>());
//   fg(tc::Red);                                        // U"\x1B[31m" ("setaf" with 1)
//   fg(tc::ColorNumber(196));                           // U"\x1B[38;5;196m"
//   auto red = *tb::getCapability(t, tc::withForegroundColor<tb::TermOutput>());
//   tb::runTermOutput(t, red(tc::Red, tb::termText(U"alert")));   // colour, text, then "op"
#pragma once

#include <compare>
#include <functional>

#include "System/Console/Terminfo/Base.hpp"

namespace foundry {
namespace system_console_terminfo_color {

using platform::Int;
using platform::String;

// A colour to set: one of the eight, or a palette number (`ColorNumber`). Ordered by form, the
// eight in their order, then every `ColorNumber` by its number.
struct Color {
  enum class Form { Black, Red, Green, Yellow, Blue, Magenta, Cyan, White, ColorNumber };
  Form form;
  Int number;  // for `ColorNumber` only; 0 otherwise
  friend bool operator==(const Color&, const Color&) = default;
  friend std::strong_ordering operator<=>(const Color&, const Color&) = default;
};
inline constexpr Color Black{Color::Form::Black, 0};
inline constexpr Color Red{Color::Form::Red, 0};
inline constexpr Color Green{Color::Form::Green, 0};
inline constexpr Color Yellow{Color::Form::Yellow, 0};
inline constexpr Color Blue{Color::Form::Blue, 0};
inline constexpr Color Magenta{Color::Form::Magenta, 0};
inline constexpr Color Cyan{Color::Form::Cyan, 0};
inline constexpr Color White{Color::Form::White, 0};
[[nodiscard]] constexpr Color ColorNumber(Int n) { return {Color::Form::ColorNumber, n}; }

// The ANSI numbering (black 0, red 1, ..., white 7) and the older one (red 4, yellow 6, blue 1,
// cyan 3); a `ColorNumber` is its number in both.
[[nodiscard]] Int colorIntA(const Color& c);
[[nodiscard]] Int colorInt(const Color& c);

// "colors".
[[nodiscard]] system_console_terminfo_base::Capability<Int> termColors();
// "setaf" with `colorIntA`, else "setf" with `colorInt` (also when "setaf" holds padding and S
// is `String`).
template <system_console_terminfo_base::TermStr S>
[[nodiscard]] system_console_terminfo_base::Capability<std::function<S(Color)>>
setForegroundColor();
// "setab" with `colorIntA`, else "setb" with `colorInt`.
template <system_console_terminfo_base::TermStr S>
[[nodiscard]] system_console_terminfo_base::Capability<std::function<S(Color)>>
setBackgroundColor();
// "op".
template <system_console_terminfo_base::TermStr S>
[[nodiscard]] system_console_terminfo_base::Capability<S> restoreDefaultColors() {
  return system_console_terminfo_base::tiGetOutput1<S>(U"op");
}
// The colour command, then x, then "op"; absent when either command is.
template <system_console_terminfo_base::TermStr S>
[[nodiscard]] system_console_terminfo_base::Capability<std::function<S(Color, S)>>
withForegroundColor();
template <system_console_terminfo_base::TermStr S>
[[nodiscard]] system_console_terminfo_base::Capability<std::function<S(Color, S)>>
withBackgroundColor();

// ---------------------------------------------------------------------------------------------

namespace detail {

template <class S>
system_console_terminfo_base::Capability<std::function<S(Color)>> setColor(const char32_t* ansi,
                                                                          const char32_t* older) {
  using Fn = std::function<S(Color)>;
  String a = ansi, o = older;
  return system_console_terminfo_base::Capability<Fn>(
      [a, o](const system_console_terminfo_base::Terminal& t) -> std::optional<Fn> {
        namespace base = system_console_terminfo_base;
        auto colour = [&t](const String& text, Int (*number)(const Color&)) -> Fn {
          return [e = base::detail::tParm(text, t), number](Color c) {
            return base::OutputCap<S>::outputCap(e, {number(c)});
          };
        };
        std::optional<String> text = base::detail::tigetstr(a);
        if (text && base::OutputCap<S>::hasOkPadding(*text)) return colour(*text, colorIntA);
        text = base::detail::tigetstr(o);
        if (text && base::OutputCap<S>::hasOkPadding(*text)) return colour(*text, colorInt);
        return std::nullopt;
      });
}

template <class S>
system_console_terminfo_base::Capability<std::function<S(Color, S)>> withColor(
    system_console_terminfo_base::Capability<std::function<S(Color)>> set) {
  using Fn = std::function<S(Color, S)>;
  return system_console_terminfo_base::Capability<Fn>(
      [set](const system_console_terminfo_base::Terminal& t) -> std::optional<Fn> {
        std::optional<std::function<S(Color)>> colour = set(t);
        if (!colour) return std::nullopt;
        std::optional<S> op = restoreDefaultColors<S>()(t);
        if (!op) return std::nullopt;
        return [c = *colour, end = *op](Color k, const S& x) {
          return platform::mappend(platform::mappend(c(k), x), end);
        };
      });
}

}  // namespace detail

template <system_console_terminfo_base::TermStr S>
system_console_terminfo_base::Capability<std::function<S(Color)>> setForegroundColor() {
  return detail::setColor<S>(U"setaf", U"setf");
}
template <system_console_terminfo_base::TermStr S>
system_console_terminfo_base::Capability<std::function<S(Color)>> setBackgroundColor() {
  return detail::setColor<S>(U"setab", U"setb");
}
template <system_console_terminfo_base::TermStr S>
system_console_terminfo_base::Capability<std::function<S(Color, S)>> withForegroundColor() {
  return detail::withColor<S>(setForegroundColor<S>());
}
template <system_console_terminfo_base::TermStr S>
system_console_terminfo_base::Capability<std::function<S(Color, S)>> withBackgroundColor() {
  return detail::withColor<S>(setBackgroundColor<S>());
}

#define FOUNDRY_TERMINFO_COLOR_TABLES(X, S)                                                    \
  X system_console_terminfo_base::Capability<std::function<S(Color)>> setForegroundColor<S>(); \
  X system_console_terminfo_base::Capability<std::function<S(Color)>> setBackgroundColor<S>(); \
  X system_console_terminfo_base::Capability<std::function<S(Color, S)>>                     \
      withForegroundColor<S>();                                                              \
  X system_console_terminfo_base::Capability<std::function<S(Color, S)>>                     \
      withBackgroundColor<S>();
FOUNDRY_TERMINFO_COLOR_TABLES(extern template, system_console_terminfo_base::TermOutput)
FOUNDRY_TERMINFO_COLOR_TABLES(extern template, platform::String)

}  // namespace system_console_terminfo_color

// "Black", ..., "White"; "ColorNumber 5", "ColorNumber (-1)", in parentheses at precedence 11.
template <>
struct platform::Show<system_console_terminfo_color::Color> {
  static void showsPrec(int d, const system_console_terminfo_color::Color& c, String& out);
};
}  // namespace foundry
