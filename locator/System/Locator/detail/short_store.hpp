// locator/System/Locator/detail/short_store.hpp
//
// The run-time byte store of the compact rule families: the platform's short byte string, the
// representation inside PosixString and WindowsString. Not to be included directly.
#pragma once

#include <cstddef>
#include <vector>

#include <platform/bytes/bytestring.hpp>

#include "System/Locator/detail/families.hpp"

namespace locator::detail {

struct ShortStore {
  using type = platform::ShortByteString;
  static const platform::Word8* data(const type& s) { return s.data(); }
  static std::size_t size(const type& s) { return s.size(); }
  static type make(const platform::Word8* p, std::size_t n) { if (n == 0) return type();
    return type(p, n); }
  template <class Fill>
  static type build(std::size_t n, Fill fill) {
    std::vector<platform::Word8> buf(n);
    if (n != 0) fill(buf.data());
    return type(buf.data(), n);
  }
  static void assertEven(const type& s) {
    if (s.size() % 2 != 0) unevenBytes(s.size());
  }
};

}  // namespace locator::detail
