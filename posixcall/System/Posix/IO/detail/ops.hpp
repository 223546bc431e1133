// posixcall/System/Posix/IO/detail/ops.hpp
//
// Not to be included directly (the three IO modules include it): the open operations over a
// path flavour, compiled once per flavour in ops.cpp. The flavour modules forward to them
// (rows.hpp).
#pragma once

#include <platform/core/base.hpp>
#include <platform/core/posix_types.hpp>

#include "System/Posix/IO/Common.hpp"
#include "System/Posix/detail/flavour.hpp"

namespace foundry::posixcall::detail {

template <class Fl>
struct OpenOps {
  using Path = typename Fl::Path;
  static platform::Fd openFdAt(platform::Maybe<platform::Fd> dir, const Path& path,
                               system_posix_io_common::OpenMode mode,
                               const system_posix_io_common::OpenFileFlags& flags);
};

extern template struct OpenOps<CharFlavour>;
extern template struct OpenOps<BytesFlavour>;
extern template struct OpenOps<PosixFlavour>;

// Raises the end of input met by `fdRead`: end of file, location "fdRead", description "EOF", no
// errno, no file name, no handle.
[[noreturn]] void throwReadEOF();

// The flags of `createFile`: write only, truncating, creating with the mode.
[[nodiscard]] constexpr system_posix_io_common::OpenFileFlags createFlags(platform::FileMode mode) noexcept {
  system_posix_io_common::OpenFileFlags f = system_posix_io_common::defaultFileFlags;
  f.trunc = true;
  f.creat = mode;
  return f;
}

}  // namespace foundry::posixcall::detail
