// Data.Array.IO
//
// Mutable arrays of the I/O computation: the boxed `IOArray` and the unboxed `IOUArray`, the
// generic `MArray` operations on them (taking `platform::ioContext`), `castIOUArray`, and the
// transfer of bytes between a file handle and an `IOUArray` of bytes.
//
//   using namespace data_array_io;
//   auto io = platform::ioContext;
//   auto buf = newArray<IOUArray<Int, Word8>>(io, {0, 4095}, Word8{0});
//   Int got = hGetArray(h, buf, 4096);                        // bytes read into elements 0..got-1
//   hPutArray(out, buf, got);                                 // and written out again
#pragma once

#include <platform/data/ix.hpp>
#include <platform/system/handle.hpp>

#include "Data/Array/Base.hpp"
#include "Data/Array/IO/Internals.hpp"

namespace data_array_io {

using data_array_base::freeze;
using data_array_base::getAssocs;
using data_array_base::getBounds;
using data_array_base::getElems;
using data_array_base::getNumElements;
using data_array_base::IOArray;
using data_array_base::mapArray;
using data_array_base::mapIndices;
using data_array_base::MArray;
using data_array_base::modifyArray;
using data_array_base::modifyArrayPrime;
using data_array_base::newArray;
using data_array_base::newArray_;
using data_array_base::newGenArray;
using data_array_base::newListArray;
using data_array_base::readArray;
using data_array_base::thaw;
using data_array_base::unsafeFreeze;
using data_array_base::unsafeThaw;
using data_array_base::writeArray;
using data_array_io_internals::castIOUArray;
using data_array_io_internals::IOUArray;
using platform::index;
using platform::inRange;
using platform::Int;
using platform::Ix;
using platform::range;
using platform::rangeSize;
using platform::Word8;

// Reads up to c bytes from the handle into the array's first c elements (whatever its lower
// bound) and gives how many were read: fewer than c only at the end of the input, 0 there. The
// bytes are read into a staging buffer first, so the array changes only after the read has
// returned, and only in the elements read. A count of 0 gives 0 without touching the handle.
// Failure: a count that is negative or larger than the array (its element count or its buffer's
// byte length, which differ after `castIOUArray`) raises IOException, kind invalid argument,
// location "hGetArray", description "illegal buffer size " and the count ("(-1)" for -1), with
// the handle's name; nothing is read. The handle's own failures pass unchanged.
[[nodiscard]] Int hGetArray(const platform::Handle& h, const IOUArray<Int, Word8>& a, Int c);

// Writes the array's first c bytes to the handle, through a snapshot taken before the write. A
// count of 0 does nothing. Failure: as `hGetArray`, with location "hPutArray".
void hPutArray(const platform::Handle& h, const IOUArray<Int, Word8>& a, Int c);

}  // namespace data_array_io
