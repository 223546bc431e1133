/*
 * Reads the clock through the C library's time and turns its -1 failure value into an exception.
 */
#include "System/Posix/Time.hpp"

#include <cerrno>
#include <ctime>

#include <platform/core/exception.hpp>

namespace foundry::system_posix_time {

platform::EpochTime epochTime() {
  std::time_t t = ::time(nullptr);
  if (t == static_cast<std::time_t>(-1)) platform::throwErrnoWith(errno, U"epochTime");
  return t;
}

}  // namespace foundry::system_posix_time
