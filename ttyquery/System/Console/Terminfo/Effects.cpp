/*
 * Supplies the visual bell and the instantiations that the header declares extern.
 */
#include "System/Console/Terminfo/Effects.hpp"

namespace foundry::system_console_terminfo_effects {

namespace base = system_console_terminfo_base;

detail::Cap<base::TermOutput> visualBell() {
  return detail::Cap<base::TermOutput>([](const base::Terminal& t) -> std::optional<base::TermOutput> {
    // Read as raw text without the padding check, since the result is a TermOutput, which can
    // carry padding.
    std::optional<platform::String> text = base::detail::tigetstr(U"flash");
    if (!text) return std::nullopt;
    return base::TermOutput(base::TOCmd{1, base::detail::tParm(*text, t)({})});
  });
}

FOUNDRY_TERMINFO_EFFECTS_TABLES(template, base::TermOutput)
FOUNDRY_TERMINFO_EFFECTS_TABLES(template, platform::String)

}  // namespace foundry::system_console_terminfo_effects
