/*
 * Numbers colours for the header's setter templates, instantiates those templates for both output
 * types, and renders colours as text. Both numberings and the name table index by the enum's
 * order, so reordering Form changes all three.
 */
#include "System/Console/Terminfo/Color.hpp"

namespace foundry {
namespace system_console_terminfo_color {

namespace base = system_console_terminfo_base;

Int colorIntA(const Color& c) {
  return c.form == Color::Form::ColorNumber ? c.number : static_cast<Int>(c.form);
}

Int colorInt(const Color& c) {
  // The older number of each of the eight, in their order.
  static constexpr Int kOlder[8] = {0, 4, 2, 6, 1, 5, 3, 7};
  // The table swaps the outer two of three bits: Yellow is form 3, binary 011, and gives 6, binary
  // 110.
  return c.form == Color::Form::ColorNumber ? c.number : kOlder[static_cast<int>(c.form)];
}

base::Capability<Int> termColors() { return base::tiGetNum(U"colors"); }

FOUNDRY_TERMINFO_COLOR_TABLES(template, base::TermOutput)
FOUNDRY_TERMINFO_COLOR_TABLES(template, platform::String)

}  // namespace system_console_terminfo_color

void platform::Show<system_console_terminfo_color::Color>::showsPrec(
    int d, const system_console_terminfo_color::Color& c, String& out) {
  using F = system_console_terminfo_color::Color::Form;
  static constexpr const char32_t* kNames[8] = {U"Black", U"Red",     U"Green", U"Yellow",
                                                U"Blue",  U"Magenta", U"Cyan",  U"White"};
  // Named colours return before the precedence test, so they are never parenthesised.
  if (c.form != F::ColorNumber) {
    out += kNames[static_cast<int>(c.form)];
    return;
  }
  if (d >= 11) out += U'(';
  out += U"ColorNumber ";
  platform::showsPrec(11, c.number, out);
  if (d >= 11) out += U')';
}
}  // namespace foundry
