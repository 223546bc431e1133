// System.Console.Terminfo.Edit
//
// Clearing the screen or part of it. `clearScreen` and `clearEOS` take the number of lines
// affected, from which the library computes proportional padding.
//
//   namespace tb = foundry::system_console_terminfo_base;
//   namespace te = foundry::system_console_terminfo_edit;
//   namespace platform = foundry::platform;
//   tb::Terminal t = tb::setupTerm(U"xterm-256color");
//   auto clear = *tb::getCapability(t, te::clearScreen());
//   tb::runTermOutput(t, clear(24));                                 // "clear", for 24 lines
//   tb::getCapability(t, te::clearEOL<platform::String>());          // Just "\x1B[K"
#pragma once

#include <functional>

#include "System/Console/Terminfo/Base.hpp"

namespace foundry::system_console_terminfo_edit {

// "clear" and "ed" as commands of the given lines affected.
[[nodiscard]] system_console_terminfo_base::Capability<
    std::function<system_console_terminfo_base::TermOutput(platform::Int)>>
clearScreen();
[[nodiscard]] system_console_terminfo_base::Capability<
    std::function<system_console_terminfo_base::TermOutput(platform::Int)>>
clearEOS();

// "el" (to the end of the line) and "el1" (to its beginning).
template <system_console_terminfo_base::TermStr S>
[[nodiscard]] system_console_terminfo_base::Capability<S> clearEOL() {
  return system_console_terminfo_base::tiGetOutput1<S>(U"el");
}
template <system_console_terminfo_base::TermStr S>
[[nodiscard]] system_console_terminfo_base::Capability<S> clearBOL() {
  return system_console_terminfo_base::tiGetOutput1<S>(U"el1");
}

}  // namespace foundry::system_console_terminfo_edit
