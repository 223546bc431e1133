// Data.Array.IO.Safe
//
// Data.Array.IO without the operations named `unsafe` and without `castIOUArray`: `IOArray`,
// `IOUArray`, the checked `MArray` operations and the handle transfers.
//
//   namespace platform = foundry::platform;
//   using namespace foundry::data_array_io_safe;
//   auto io = platform::ioContext;
//   auto m = newArray<IOUArray<platform::Int, platform::Word8>>(io, {0, 2}, platform::Word8{7});
//   hPutArray(platform::stdout_(), m, 3);                     // writes 7 7 7
#pragma once

#include "Data/Array/IO.hpp"

namespace foundry {
namespace data_array_io_safe = data_array_io::safe;
}  // namespace foundry
