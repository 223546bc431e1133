// posixcall/System/Posix/User/detail/lookup.hpp
//
// Not to be included directly (the user modules' sources include it): the single look-up of
// the user and group databases, over any record type and reentrant call, so that its growth and
// failures are tested with a call of the tests' own.
#pragma once

#include <cerrno>
#include <cstddef>
#include <memory>
#include <string_view>

#include <platform/core/base.hpp>
#include <platform/core/exception.hpp>

namespace foundry::posixcall::detail {

// The largest string buffer a look-up tries: an entry that needs more (a C library answering
// ERANGE at this size) is reported as ERANGE rather than grown without bound.
inline constexpr std::size_t kLookupBufferCap = std::size_t{16} << 20;

// The failures of a look-up, with the operation's location: the errno record for err, and the
// record of a missing entry (kind does-not-exist, description "no such " and the subject, no
// errno).
[[noreturn]] void throwLookupErrno(int err, std::u32string_view location);
[[noreturn]] void throwNoSuch(std::u32string_view location, std::u32string_view subject);

// One look-up: call(record, buffer, size, result) is the reentrant call for the key (its return
// code an error number, 0 on success). The buffer starts at `size` bytes and is doubled, a fresh
// one each time, while the call answers ERANGE, up to kLookupBufferCap; ERANGE at the cap, or any
// other non-zero code, raises the errno record of that code; 0 with a null result raises the
// missing-entry record. Otherwise unpack(result) copies the entry while the buffer is held.
template <class Record, class Unpack, class Call>
auto lookupEntry(std::u32string_view location, std::u32string_view subject, std::size_t size,
                 Unpack&& unpack, Call&& call) {
  Record record;
  Record* result = nullptr;
  if (size == 0) size = 1;
  for (;;) {
    std::unique_ptr<char[]> buffer(new char[size]);
    int rc = call(&record, buffer.get(), size, &result);
    if (rc == 0) {
      if (result == nullptr) break;
      return unpack(static_cast<const Record*>(result));
    }
    if (rc != ERANGE || size >= kLookupBufferCap) {
      buffer.reset();
      throwLookupErrno(rc, location);
    }
    size = size > kLookupBufferCap / 2 ? kLookupBufferCap : size * 2;
  }
  throwNoSuch(location, subject);
}

}  // namespace foundry::posixcall::detail
