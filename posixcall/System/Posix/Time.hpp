// System.Posix.Time
//
// The current time in whole seconds since 1970-01-01 00:00 UTC.
//
//   namespace posix_time = foundry::system_posix_time;
//   posix_time::epochTime();          // 1767225600 on the first day of 2026
//
// Thread-safety: may run on any number of threads.
#pragma once

#include <platform/core/posix_types.hpp>

namespace foundry::system_posix_time {

// time(NULL). Failure: the errno record located at "epochTime".
[[nodiscard]] platform::EpochTime epochTime();

}  // namespace foundry::system_posix_time
