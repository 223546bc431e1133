/*
 * Builds the two clearing commands whose padding depends on a line count supplied at each call.
 */
#include "System/Console/Terminfo/Edit.hpp"

namespace foundry::system_console_terminfo_edit {

namespace base = system_console_terminfo_base;

namespace {
using Lines = std::function<base::TermOutput(platform::Int)>;

// The command with no parameters, given its lines affected.
base::Capability<Lines> linesCommand(const char32_t* name) {
  // The inner lambda holds its own copy of f, because it outlives this mapping call.
  return platform::fmap(
      [](const base::OutputFunction& f) { return Lines([f](platform::Int la) { return f({}, la); }); },
      base::tiGetOutput(name));
}
}  // namespace

base::Capability<Lines> clearScreen() { return linesCommand(U"clear"); }
base::Capability<Lines> clearEOS() { return linesCommand(U"ed"); }

}  // namespace foundry::system_console_terminfo_edit
