// System.Console.Terminfo.Keys
//
// The keypad's transmit mode, and the strings the terminal sends for its special keys, so that an
// application reading the keyboard can recognise them. A key whose text holds padding is absent.
//
//   namespace tb = foundry::system_console_terminfo_base;
//   namespace tk = foundry::system_console_terminfo_keys;
//   tb::Terminal t = tb::setupTerm(U"xterm-256color");
//   tb::getCapability(t, tk::keyUp());             // Just "\x1BOA"
//   tb::getCapability(t, tk::functionKey(1));      // Just "\x1BOP" ("kf1")
//   tb::getCapability(t, tk::functionKey(-1));     // Nothing
#pragma once

#include "System/Console/Terminfo/Base.hpp"

namespace foundry::system_console_terminfo_keys {

// "smkx" and "rmkx".
template <system_console_terminfo_base::TermStr S>
[[nodiscard]] system_console_terminfo_base::Capability<S> keypadOn() {
  return system_console_terminfo_base::tiGetOutput1<S>(U"smkx");
}
template <system_console_terminfo_base::TermStr S>
[[nodiscard]] system_console_terminfo_base::Capability<S> keypadOff() {
  return system_console_terminfo_base::tiGetOutput1<S>(U"rmkx");
}

// "kcuu1", "kcud1", "kcub1", "kcuf1", "kbs", "kdch1", "khome", "kend", "kpp", "knp", "kent".
[[nodiscard]] system_console_terminfo_base::Capability<platform::String> keyUp();
[[nodiscard]] system_console_terminfo_base::Capability<platform::String> keyDown();
[[nodiscard]] system_console_terminfo_base::Capability<platform::String> keyLeft();
[[nodiscard]] system_console_terminfo_base::Capability<platform::String> keyRight();
[[nodiscard]] system_console_terminfo_base::Capability<platform::String> keyBackspace();
[[nodiscard]] system_console_terminfo_base::Capability<platform::String> keyDeleteChar();
[[nodiscard]] system_console_terminfo_base::Capability<platform::String> keyHome();
[[nodiscard]] system_console_terminfo_base::Capability<platform::String> keyEnd();
[[nodiscard]] system_console_terminfo_base::Capability<platform::String> keyPageUp();
[[nodiscard]] system_console_terminfo_base::Capability<platform::String> keyPageDown();
[[nodiscard]] system_console_terminfo_base::Capability<platform::String> keyEnter();
// "kf" and n in decimal ("kf0", "kf12"); a negative n names no capability.
[[nodiscard]] system_console_terminfo_base::Capability<platform::String> functionKey(platform::Int n);

}  // namespace foundry::system_console_terminfo_keys
