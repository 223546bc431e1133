/*
 * Binds the screen's size and margin queries to their terminfo names and instantiates the header's
 * movement templates.
 */
#include "System/Console/Terminfo/Cursor.hpp"

namespace foundry::system_console_terminfo_cursor {

namespace base = system_console_terminfo_base;

base::Capability<Int> termLines() { return base::tiGetNum(U"lines"); }
base::Capability<Int> termColumns() { return base::tiGetNum(U"cols"); }

base::Capability<bool> autoRightMargin() { return base::tiGetFlag(U"am"); }
base::Capability<bool> autoLeftMargin() { return base::tiGetFlag(U"bw"); }
base::Capability<bool> wraparoundGlitch() { return base::tiGetFlag(U"xenl"); }

// The header declares these same instantiations extern, so a type added there needs a matching
// line here.
FOUNDRY_TERMINFO_CURSOR_TABLES(template, base::TermOutput)
FOUNDRY_TERMINFO_CURSOR_TABLES(template, platform::String)

}  // namespace foundry::system_console_terminfo_cursor
