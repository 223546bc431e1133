// System.Posix.DynamicLinker.Module.ByteString
//
// `moduleOpen` over a byte path (a NUL byte raises the "checkForInteriorNuls" record before the
// call), beside everything of System.Posix.DynamicLinker.Common.
//
//   namespace dm = foundry::system_posix_dynamiclinker_module_bytestring;
//   namespace platform = foundry::platform;
//   dm::Module m = dm::moduleOpen(platform::ByteString::fromString("libz.so.1"), {dm::RTLD_NOW_});
//
// Thread-safety: may run on any number of threads.
#pragma once

#include <vector>

#include <platform/bytes/bytestring.hpp>

#include "System/Posix/DynamicLinker/Common.hpp"
#include "System/Posix/DynamicLinker/detail/ops.hpp"

namespace foundry::system_posix_dynamiclinker_module_bytestring {

using namespace system_posix_dynamiclinker_common;

// Opens the shared object at path. Failure: the user error "dlopen: <linker text>".
[[nodiscard]] inline Module moduleOpen(const platform::ByteString& path,
                                       const std::vector<RTLDFlags>& flags) {
  return Module{platform::Ptr<void>(
      posixcall::detail::LinkOps<posixcall::detail::BytesFlavour>::open(path, flags))};
}

}  // namespace foundry::system_posix_dynamiclinker_module_bytestring
