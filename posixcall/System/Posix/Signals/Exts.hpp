// System.Posix.Signals.Exts
//
// Every name of System.Posix.Signals, and two signals more: the terminal's window change, and
// the information request, which this platform does not have (-1 stands for it).
//
//   namespace signals_exts = foundry::system_posix_signals_exts;
//   signals_exts::sigWINCH;                // 28
//   signals_exts::sigINFO;                 // -1
#pragma once

#include "System/Posix/Signals.hpp"

namespace foundry::system_posix_signals_exts {
using namespace system_posix_signals;

inline constexpr Signal sigWINCH = 28, windowChange = 28;
inline constexpr Signal sigINFO = -1, infoEvent = -1;
}  // namespace foundry::system_posix_signals_exts
