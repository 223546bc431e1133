// Fuzz text read as the open modes and flags, the extended-status numbers, the user and group
// entries and the dynamic linker's open flags, alone and in lists: a value read shows back and
// reads to an equal value; a read at precedence 11 (an argument position) finds a record only
// where the text reads at 0 too. The bytes are the characters (one a byte), so every byte sequence
// is some text.
#include <cstddef>
#include <cstdint>
#include <vector>

#include <platform/core/read.hpp>

#include "System/Posix/DynamicLinker/Prim.hpp"
#include "System/Posix/Files/Common.hpp"
#include "System/Posix/IO/Common.hpp"
#include "System/Posix/User/Common.hpp"
#include "round_trip.hpp"

namespace foundry {
namespace c = system_posix_files_common;
namespace io = system_posix_io_common;
namespace u = system_posix_user_common;

namespace {
template <class T>
void readsBack(const platform::String& text) {
  if (auto v = platform::readMaybe<T>(text)) fuzz::checkShowsBack(*v, true);
  if (auto vs = platform::readMaybe<std::vector<T>>(text)) fuzz::checkShowsBack(*vs, true);
}

// Every parse at an argument position is a parse at the top as well.
template <class T>
void argumentParsesAreTopParses(const platform::String& text) {
  for (const auto& [v, rest] : platform::readsPrec<T>(11, text)) {
    bool found = false;
    for (const auto& [w, rest0] : platform::readsPrec<T>(0, text)) found = found || (w == v && rest0 == rest);
    fuzz::check(found, "a parse at precedence 11 that precedence 0 lacks", text);
  }
}
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
  platform::String text(data, data + size);
  readsBack<io::OpenFileFlags>(text);
  readsBack<io::OpenMode>(text);
  readsBack<c::StatxMask>(text);
  readsBack<c::StatxFlags>(text);
  readsBack<c::CAttributes>(text);
  readsBack<u::UserEntry>(text);
  readsBack<u::GroupEntry>(text);
  readsBack<system_posix_dynamiclinker_prim::RTLDFlags>(text);
  argumentParsesAreTopParses<io::OpenFileFlags>(text);
  argumentParsesAreTopParses<u::UserEntry>(text);
  argumentParsesAreTopParses<u::GroupEntry>(text);
  return 0;
}
}  // namespace foundry
