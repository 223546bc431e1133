// posixcall/System/Posix/Temp/detail/ops.hpp
//
// Not to be included directly (the three Temp modules include it): the temporary-file operations
// over a path flavour, compiled once per flavour in ops.cpp. The flavour modules forward to them
// (rows.hpp).
#pragma once

#include <utility>

#include <platform/system/handle.hpp>

#include "System/Posix/detail/flavour.hpp"

namespace foundry::posixcall::detail {

template <class Fl>
struct TempOps {
  using Path = typename Fl::Path;
  static std::pair<Path, platform::Handle> mkstemp(const Path& prefix);
  static std::pair<Path, platform::Handle> mkstemps(const Path& prefix, const Path& suffix);
  static Path mkdtemp(const Path& prefix);
};

extern template struct TempOps<CharFlavour>;
extern template struct TempOps<BytesFlavour>;
extern template struct TempOps<PosixFlavour>;

}  // namespace foundry::posixcall::detail
