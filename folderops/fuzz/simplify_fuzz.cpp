// Fuzz bytes as a path and as text. As a path: the one-pass `simplifyPosix` equals the locator's
// `normalise` (the empty path excepted, which stays empty), and both simplifiers give their own
// result back when run on it. As text (one character a byte): a `Permissions`, `FileType` or
// `XdgDirectory` read from it, alone or in a list, shows back and reads to an equal value.
#include <cstddef>
#include <cstdint>
#include <vector>

#include <platform/core/read.hpp>

#include "System/Directory/Internal/Common.hpp"
#include "System/OsPath.hpp"
#include "round_trip.hpp"

namespace foundry {
namespace c = system_directory_internal_common;

namespace {
template <class T>
void readsBack(const platform::String& text) {
  if (auto v = platform::readMaybe<T>(text)) fuzz::checkShowsBack(*v, true);
  if (auto vs = platform::readMaybe<std::vector<T>>(text)) fuzz::checkShowsBack(*vs, true);
}
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
  platform::String text(data, data + size);
  c::OsPath p{system_osstring_internal_types::PosixString{platform::ShortByteString(data, size)}};
  c::OsPath sp = c::simplifyPosix(p);
  fuzz::check(size == 0 ? sp == p : sp == system_ospath::normalise(p),
              "simplifyPosix differs from normalise", text);
  fuzz::check(c::simplifyPosix(sp) == sp, "simplifyPosix is not idempotent", text);
  c::OsPath sw = c::simplifyWindows(p);
  fuzz::check(c::simplifyWindows(sw) == sw, "simplifyWindows is not idempotent", text);
  readsBack<c::Permissions>(text);
  readsBack<c::FileType>(text);
  readsBack<c::XdgDirectory>(text);
  return 0;
}
}  // namespace foundry
