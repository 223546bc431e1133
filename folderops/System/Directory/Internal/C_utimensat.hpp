// System.Directory.Internal.C_utimensat
//
// The time record that utimensat(2) takes, `CTimeSpec` (whole seconds and the nanoseconds of the
// second, laid out as the C library's struct timespec: 16 bytes, aligned to 8, seconds at offset
// 0 and nanoseconds at 8), the value `utimeOmit` that leaves a time unchanged, the conversion
// from a POSIX time, and the raw call.
//
//   namespace u = foundry::system_directory_internal_c_utimensat;
//   namespace platform = foundry::platform;
//   u::CTimeSpec t = u::toCTimeSpec(platform::POSIXTime::fromSecondsAndNanoseconds(-2, 750000000));
//   t.seconds;                                      // -2
//   t.nanoseconds;                                  // 750000000
//   platform::sizeOf<u::CTimeSpec>();               // 16
//
// The record has no equality or display form. Everything here may run on any thread.
#pragma once

#include <platform/bytes/storable.hpp>
#include <platform/core/base.hpp>
#include <platform/core/posix_types.hpp>

namespace foundry {
namespace system_directory_internal_c_utimensat {

// struct timespec: seconds (time_t) and nanoseconds (long), in this order.
struct CTimeSpec {
  platform::Int64 seconds = 0;
  platform::Int64 nanoseconds = 0;
};

// Seconds 0 and nanoseconds 0x3FFFFFFE (UTIME_OMIT): utimensat leaves that time as it is.
inline constexpr CTimeSpec utimeOmit{0, 1073741822};

// The record of a time: the seconds are its floor (narrowed to 64 bits, wrapping), the
// nanoseconds the rest truncated (0 to 999999999). -1.25 s gives {-2, 750000000}.
[[nodiscard]] CTimeSpec toCTimeSpec(platform::POSIXTime t) noexcept;

// utimensat(2) as it is: directory descriptor, NUL-terminated path, two records (access, then
// modification) and flags; its result, errno left as the call set it.
[[nodiscard]] int c_utimensat(int dirfd, const char* path, const CTimeSpec* times, int flags);

}  // namespace system_directory_internal_c_utimensat

namespace platform {
// 16 bytes, alignment 8, the two words at offsets 0 and 8; arrays at a stride of 16.
template <>
struct Storable<system_directory_internal_c_utimensat::CTimeSpec>
    : BitwiseStorable<system_directory_internal_c_utimensat::CTimeSpec> {};
}  // namespace platform
}  // namespace foundry
