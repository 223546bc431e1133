// System.Console.Terminfo.Effects
//
// Display attributes (standout, underline, reverse, blink, bold, dim, invisible, protected), set
// one at a time or together (`setAttributes`: the combined "sgr" command when the terminal has
// one, else the single commands in turn), turned off together (`allAttributesOff`), wrapped
// around text (`withBold`, ...), and the bells.
//
//   namespace tb = foundry::system_console_terminfo_base;
//   namespace tf = foundry::system_console_terminfo_effects;
//   namespace platform = foundry::platform;
//   tb::Terminal t = tb::setupTerm(U"vt100");
//   auto bold = *tb::getCapability(t, tf::withBold<platform::String>());
//   bold(U"loud");                                    // "bold", "loud", then "sgr0"
//   tf::Attributes a = tf::defaultAttributes;
//   a.underlineAttr = true;
//   (*tb::getCapability(t, tf::setAttributes<tb::TermOutput>()))(a);   // "sgr" with 0, 1, 0, ...
#pragma once

#include <functional>

#include "System/Console/Terminfo/Base.hpp"

namespace foundry::system_console_terminfo_effects {

// The attributes to switch on. No equality, ordering or display form.
struct Attributes {
  bool standoutAttr;
  bool underlineAttr;
  bool reverseAttr;
  bool blinkAttr;
  bool dimAttr;
  bool boldAttr;
  bool invisibleAttr;
  bool protectedAttr;
};
// Every attribute off.
inline constexpr Attributes defaultAttributes{false, false, false, false,
                                              false, false, false, false};

namespace detail {
template <class S>
using Cap = system_console_terminfo_base::Capability<S>;
}  // namespace detail

// "smso", "rmso", "smul", "rmul", "rev", "blink", "bold", "dim", "invis", "prot", "bel".
template <system_console_terminfo_base::TermStr S>
[[nodiscard]] detail::Cap<S> enterStandoutMode() {
  return system_console_terminfo_base::tiGetOutput1<S>(U"smso");
}
template <system_console_terminfo_base::TermStr S>
[[nodiscard]] detail::Cap<S> exitStandoutMode() {
  return system_console_terminfo_base::tiGetOutput1<S>(U"rmso");
}
template <system_console_terminfo_base::TermStr S>
[[nodiscard]] detail::Cap<S> enterUnderlineMode() {
  return system_console_terminfo_base::tiGetOutput1<S>(U"smul");
}
template <system_console_terminfo_base::TermStr S>
[[nodiscard]] detail::Cap<S> exitUnderlineMode() {
  return system_console_terminfo_base::tiGetOutput1<S>(U"rmul");
}
template <system_console_terminfo_base::TermStr S>
[[nodiscard]] detail::Cap<S> reverseOn() {
  return system_console_terminfo_base::tiGetOutput1<S>(U"rev");
}
template <system_console_terminfo_base::TermStr S>
[[nodiscard]] detail::Cap<S> blinkOn() {
  return system_console_terminfo_base::tiGetOutput1<S>(U"blink");
}
template <system_console_terminfo_base::TermStr S>
[[nodiscard]] detail::Cap<S> boldOn() {
  return system_console_terminfo_base::tiGetOutput1<S>(U"bold");
}
template <system_console_terminfo_base::TermStr S>
[[nodiscard]] detail::Cap<S> dimOn() {
  return system_console_terminfo_base::tiGetOutput1<S>(U"dim");
}
template <system_console_terminfo_base::TermStr S>
[[nodiscard]] detail::Cap<S> invisibleOn() {
  return system_console_terminfo_base::tiGetOutput1<S>(U"invis");
}
template <system_console_terminfo_base::TermStr S>
[[nodiscard]] detail::Cap<S> protectedOn() {
  return system_console_terminfo_base::tiGetOutput1<S>(U"prot");
}
template <system_console_terminfo_base::TermStr S>
[[nodiscard]] detail::Cap<S> bell() {
  return system_console_terminfo_base::tiGetOutput1<S>(U"bel");
}
// "flash", as output only (its padding goes through tputs).
[[nodiscard]] detail::Cap<system_console_terminfo_base::TermOutput> visualBell();

// "sgr0"; the empty value when it is unavailable, so never absent.
template <system_console_terminfo_base::TermStr S>
[[nodiscard]] detail::Cap<S> allAttributesOff();
// The start command, x, then the end command ("smso"/"rmso", "smul"/"rmul"; both needed).
template <system_console_terminfo_base::TermStr S>
[[nodiscard]] detail::Cap<std::function<S(S)>> withStandout();
template <system_console_terminfo_base::TermStr S>
[[nodiscard]] detail::Cap<std::function<S(S)>> withUnderline();
// "bold" (needed), x, then `allAttributesOff`.
template <system_console_terminfo_base::TermStr S>
[[nodiscard]] detail::Cap<std::function<S(S)>> withBold();
// "sgr" with the eight attributes as parameters (standout, underline, reverse, blink, dim, bold,
// invisible, protected, then 0), or, without a usable "sgr", the single commands of the
// attributes that are on, in the order standout, underline, reverse, blink, bold, dim,
// invisible, protected. Never absent.
template <system_console_terminfo_base::TermStr S>
[[nodiscard]] detail::Cap<std::function<S(Attributes)>> setAttributes();
// `setAttributes` of the attributes, x, then `allAttributesOff`.
template <system_console_terminfo_base::TermStr S>
[[nodiscard]] detail::Cap<std::function<S(Attributes, S)>> withAttributes();

// ---------------------------------------------------------------------------------------------

namespace detail {

template <class S>
using Wrap = std::function<S(S)>;

template <class S>
S around(const S& start, const S& x, const S& end) {
  return platform::mappend(platform::mappend(start, x), end);
}

template <class S>
Cap<Wrap<S>> wrapWith(Cap<S> start, Cap<S> end) {
  return Cap<Wrap<S>>([start, end](const system_console_terminfo_base::Terminal& t)
                          -> std::optional<Wrap<S>> {
    std::optional<S> s = start(t);
    if (!s) return std::nullopt;
    std::optional<S> e = end(t);
    if (!e) return std::nullopt;
    return [s = *s, e = *e](const S& x) { return around(s, x, e); };
  });
}

}  // namespace detail

template <system_console_terminfo_base::TermStr S>
detail::Cap<S> allAttributesOff() {
  return detail::Cap<S>([](const system_console_terminfo_base::Terminal& t) {
    std::optional<S> off = system_console_terminfo_base::tiGetOutput1<S>(U"sgr0")(t);
    return std::optional<S>(off ? *std::move(off) : platform::mempty<S>());
  });
}

template <system_console_terminfo_base::TermStr S>
detail::Cap<std::function<S(S)>> withStandout() {
  return detail::wrapWith<S>(enterStandoutMode<S>(), exitStandoutMode<S>());
}
template <system_console_terminfo_base::TermStr S>
detail::Cap<std::function<S(S)>> withUnderline() {
  return detail::wrapWith<S>(enterUnderlineMode<S>(), exitUnderlineMode<S>());
}
template <system_console_terminfo_base::TermStr S>
detail::Cap<std::function<S(S)>> withBold() {
  return detail::wrapWith<S>(boldOn<S>(), allAttributesOff<S>());
}

template <system_console_terminfo_base::TermStr S>
detail::Cap<std::function<S(Attributes)>> setAttributes() {
  using Fn = std::function<S(Attributes)>;
  return detail::Cap<Fn>([](const system_console_terminfo_base::Terminal& t) -> std::optional<Fn> {
    namespace base = system_console_terminfo_base;
    std::optional<platform::String> sgr = base::detail::tigetstr(U"sgr");
    if (sgr && base::OutputCap<S>::hasOkPadding(*sgr)) {
      return [e = base::detail::tParm(*sgr, t)](const Attributes& a) {
        return base::OutputCap<S>::outputCap(
            e, {a.standoutAttr, a.underlineAttr, a.reverseAttr, a.blinkAttr, a.dimAttr,
                a.boldAttr, a.invisibleAttr, a.protectedAttr, 0});
      };
    }
    // Each attribute's command, looked up once; an unavailable one gives nothing.
    static constexpr const char32_t* kNames[8] = {U"smso", U"smul", U"rev",   U"blink",
                                                  U"bold", U"dim",  U"invis", U"prot"};
    std::vector<std::optional<S>> parts;
    for (const char32_t* name : kNames) parts.push_back(base::tiGetOutput1<S>(name)(t));
    return [parts](const Attributes& a) {
      const bool on[8] = {a.standoutAttr, a.underlineAttr, a.reverseAttr,   a.blinkAttr,
                          a.boldAttr,     a.dimAttr,       a.invisibleAttr, a.protectedAttr};
      std::vector<S> pieces;
      for (int i = 0; i < 8; ++i) {
        pieces.push_back(on[i] && parts[i] ? *parts[i] : platform::mempty<S>());
      }
      return platform::mconcat(pieces);
    };
  });
}

template <system_console_terminfo_base::TermStr S>
detail::Cap<std::function<S(Attributes, S)>> withAttributes() {
  using Fn = std::function<S(Attributes, S)>;
  return detail::Cap<Fn>([](const system_console_terminfo_base::Terminal& t) -> std::optional<Fn> {
    std::function<S(Attributes)> set = *setAttributes<S>()(t);
    S off = *allAttributesOff<S>()(t);
    return [set, off](const Attributes& a, const S& x) { return detail::around(set(a), x, off); };
  });
}

#define FOUNDRY_TERMINFO_EFFECTS_TABLES(X, S)                          \
  X detail::Cap<S> allAttributesOff<S>();                              \
  X detail::Cap<std::function<S(S)>> withStandout<S>();                \
  X detail::Cap<std::function<S(S)>> withUnderline<S>();               \
  X detail::Cap<std::function<S(S)>> withBold<S>();                    \
  X detail::Cap<std::function<S(Attributes)>> setAttributes<S>();      \
  X detail::Cap<std::function<S(Attributes, S)>> withAttributes<S>();
FOUNDRY_TERMINFO_EFFECTS_TABLES(extern template, system_console_terminfo_base::TermOutput)
FOUNDRY_TERMINFO_EFFECTS_TABLES(extern template, platform::String)

}  // namespace foundry::system_console_terminfo_effects
