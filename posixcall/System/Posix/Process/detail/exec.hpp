// posixcall/System/Posix/Process/detail/exec.hpp
//
// Not to be included directly (the process modules include it): `executeFile` over a path
// flavour, compiled in exec.cpp.
#pragma once

#include <utility>
#include <vector>

#include <platform/core/base.hpp>

#include "System/Posix/detail/flavour.hpp"

namespace posixcall::detail {

template <class Fl>
struct ExecOps {
  using Path = typename Fl::Path;
  [[noreturn]] static void executeFile(const Path& program, bool search, const std::vector<Path>& args,
                                       const platform::Maybe<std::vector<std::pair<Path, Path>>>& env);
};

extern template struct ExecOps<CharFlavour>;

}  // namespace posixcall::detail
