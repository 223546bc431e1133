// posixcall/System/Posix/DynamicLinker/detail/ops.hpp
//
// Not to be included directly (the dynamic linker's flavour modules include it): opening a
// shared object by a path of a flavour, compiled once per flavour in ops.cpp.
#pragma once

#include <vector>

#include "System/Posix/DynamicLinker/Common.hpp"
#include "System/Posix/detail/flavour.hpp"

namespace foundry::posixcall::detail {

template <class Fl>
struct LinkOps {
  using Path = typename Fl::Path;
  // The object's handle; a failure raises the user error "dlopen: <linker text>".
  static void* open(const Path& path,
                    const std::vector<system_posix_dynamiclinker_prim::RTLDFlags>& flags);
};

extern template struct LinkOps<CharFlavour>;
extern template struct LinkOps<BytesFlavour>;

}  // namespace foundry::posixcall::detail
