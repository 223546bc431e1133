// platform/bytes/builder_ascii.hpp
//
// Numbers written as ASCII text into the output builder. `int64Dec` writes a signed 64-bit
// integer in decimal: "-" before a negative number, no "+", no leading zeros, "0" for zero. It is
// one bounded write of 20 bytes (the longest text, "-9223372036854775808"), so its text is never
// split between two buffers.
//
//   namespace platform = foundry::platform;
//   platform::toLazyByteString(platform::int64Dec(-120)).toStrict().toString();   // "-120"
#pragma once

#include <platform/bytes/builder.hpp>
#include <platform/core/base.hpp>

namespace foundry::platform {

// The bounded-write record of `int64Dec`: room 20, the value as its 64-bit pattern.
extern const BoundedWrite int64DecWrite;

// Stores the decimal text of v at p and returns the position after it (at most 20 bytes).
Word8* storeInt64Dec(Int64 v, Word8* p) noexcept;

// The decimal text of v.
[[nodiscard]] inline Builder int64Dec(Int64 v) noexcept {
  return primBounded(int64DecWrite, static_cast<Word64>(v));
}

}  // namespace foundry::platform
