// Data.Array.IO
//
// Mutable arrays of the I/O computation: the boxed `IOArray` and the unboxed `IOUArray`, the
// generic `MArray` operations on them (everything of Data.Array.MArray, taking
// `platform::ioContext`), `castIOUArray`, and the transfer of bytes between a file handle and an
// `IOUArray` of bytes.
//
//   namespace platform = foundry::platform;
//   using namespace foundry::data_array_io;
//   auto io = platform::ioContext;
//   using Bytes = IOUArray<platform::Int, platform::Word8>;
//   auto buf = newArray<Bytes>(io, {0, 4095}, platform::Word8{0});
//   platform::Int got = hGetArray(platform::stdin_(), buf, 4096);   // bytes read into 0..got-1
//   hPutArray(platform::stdout_(), buf, got);                        // and written out again
//
// Data.Array.IO.Safe is the inline namespace `safe`: these names less `castIOUArray` and the
// `unsafe` ones.
#pragma once

#include <platform/core/base.hpp>
#include <platform/system/handle.hpp>

#include "Data/Array/Base.hpp"
#include "Data/Array/IO/Internals.hpp"
#include "Data/Array/MArray.hpp"

namespace foundry::data_array_io {

inline namespace safe {
using namespace data_array_marray::safe;  // the generic operations on mutable arrays
using data_array_base::IOArray;
using data_array_io_internals::IOUArray;

// Reads up to c bytes from the handle into the array's first c elements (whatever its lower
// bound) and gives how many were read: fewer than c only at the end of the input, 0 there. The
// bytes are read into a staging buffer first, so the array changes only after the read has
// returned, and only in the elements read. A count of 0 gives 0 without touching the handle.
// Failure: a count that is negative or larger than the array (its element count or its buffer's
// byte length, which differ after `castIOUArray`) raises IOException, kind invalid argument,
// location "hGetArray", description "illegal buffer size " and the count ("(-1)" for -1), with
// the handle's name; nothing is read. The handle's own failures pass unchanged.
[[nodiscard]] platform::Int hGetArray(const platform::Handle& h,
                                      const IOUArray<platform::Int, platform::Word8>& a,
                                      platform::Int c);

// Writes the array's first c bytes to the handle, through a snapshot taken before the write. A
// count of 0 does nothing. Failure: as `hGetArray`, with location "hPutArray".
void hPutArray(const platform::Handle& h, const IOUArray<platform::Int, platform::Word8>& a,
               platform::Int c);
}  // namespace safe

using data_array_base::unsafeFreeze;
using data_array_base::unsafeThaw;
using data_array_io_internals::castIOUArray;

}  // namespace foundry::data_array_io
