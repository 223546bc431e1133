// posixcall/System/Posix/Process/detail/ops.hpp
//
// Not to be included directly (the three process modules include it): `executeFile` over a path
// flavour, compiled once per flavour in ops.cpp. The flavour modules forward to it (rows.hpp).
#pragma once

#include <optional>
#include <utility>
#include <vector>

#include "System/Posix/detail/flavour.hpp"

namespace foundry::posixcall::detail {

template <class Fl>
struct ExecOps {
  using Path = typename Fl::Path;
  using Environment = std::vector<std::pair<Path, Path>>;
  [[noreturn]] static void executeFile(const Path& path, bool search, const std::vector<Path>& args,
                                       const std::optional<Environment>& env);
};

extern template struct ExecOps<CharFlavour>;
extern template struct ExecOps<BytesFlavour>;
extern template struct ExecOps<PosixFlavour>;

}  // namespace foundry::posixcall::detail
