// locator/System/Locator/detail/short_store.hpp
//
// The run-time byte store of the compact rule families: the platform's short byte string, the
// representation inside PosixString and WindowsString. Not to be included directly.
#pragma once

#include <cstddef>

#include <platform/bytes/bytestring.hpp>

#include "System/Locator/detail/families.hpp"
#include "System/OsPath/Data/ByteString/Short/Internal.hpp"

namespace foundry::locator::detail {

struct ShortStore {
  using type = platform::ShortByteString;
  static const platform::Word8* data(const type& s) { return s.data(); }
  static std::size_t size(const type& s) { return s.size(); }
  static type make(const platform::Word8* p, std::size_t n) {
    if (n == 0) return type();
    return type(p, n);
  }
  // A string viewing static bytes: no allocation.
  static constexpr type constant(const platform::Word8* p, std::size_t n) {
    return type::fromStatic(p, n);
  }
  template <class Fill>
  static type build(std::size_t n, Fill fill) {
    return type::create(n, fill);
  }
  // The check of the 16-bit primitives, with their failure.
  static void assertEven(const type& s) {
    (void)system_ospath_data_bytestring_short_internal::assertEven(s);
  }
};

}  // namespace foundry::locator::detail
