// posixcall/System/Posix/Terminal/detail/ops.hpp
//
// Not to be included directly (the three Terminal modules include it): the terminal-name
// operations over a flavour of name, compiled once per flavour in ops.cpp. The flavour modules
// forward to them (rows.hpp).
#pragma once

#include <utility>

#include <platform/core/posix_types.hpp>

#include "System/Posix/detail/flavour.hpp"

namespace foundry::posixcall::detail {

template <class Fl>
struct TerminalOps {
  using Path = typename Fl::Path;
  static Path getTerminalName(platform::Fd fd);
  static Path getControllingTerminalName();
  static Path getSlaveTerminalName(platform::Fd fd);
};

extern template struct TerminalOps<CharFlavour>;
extern template struct TerminalOps<BytesFlavour>;
extern template struct TerminalOps<PosixFlavour>;

// openpty with no name, settings or window size: (master, slave). Location "openPty".
std::pair<platform::Fd, platform::Fd> openPty();

}  // namespace foundry::posixcall::detail
