/*
 * Builds the look-ups for special keys from capability names alone; no terminal is involved until
 * `getCapability` runs one against it.
 */
#include "System/Console/Terminfo/Keys.hpp"

namespace foundry::system_console_terminfo_keys {

namespace base = system_console_terminfo_base;
using Key = base::Capability<platform::String>;

// The names are plain text resolved at run time, so a misspelt one still compiles and merely makes
// its key absent.
Key keyUp() { return base::tiGetOutput1<platform::String>(U"kcuu1"); }
Key keyDown() { return base::tiGetOutput1<platform::String>(U"kcud1"); }
Key keyLeft() { return base::tiGetOutput1<platform::String>(U"kcub1"); }
Key keyRight() { return base::tiGetOutput1<platform::String>(U"kcuf1"); }
Key keyBackspace() { return base::tiGetOutput1<platform::String>(U"kbs"); }
Key keyDeleteChar() { return base::tiGetOutput1<platform::String>(U"kdch1"); }
Key keyHome() { return base::tiGetOutput1<platform::String>(U"khome"); }
Key keyEnd() { return base::tiGetOutput1<platform::String>(U"kend"); }
Key keyPageUp() { return base::tiGetOutput1<platform::String>(U"kpp"); }
Key keyPageDown() { return base::tiGetOutput1<platform::String>(U"knp"); }
Key keyEnter() { return base::tiGetOutput1<platform::String>(U"kent"); }

Key functionKey(platform::Int n) {
  platform::String name = U"kf";
  // Appends to the prefix already in `name`: 5 gives "kf5". Precedence 0 keeps a negative number
  // free of parentheses, so -1 gives "kf-1", which needs no range check because its look-up finds
  // nothing.
  platform::showsPrec(0, n, name);
  return base::tiGetOutput1<platform::String>(name);
}

}  // namespace foundry::system_console_terminfo_keys
