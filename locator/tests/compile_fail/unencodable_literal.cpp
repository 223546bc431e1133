// Must not compile: each literal holds a surrogate code point, which no strict encoding carries.
// The locator_unencodable_literal test builds it and expects each literal's failure text.
#include "System/OsString.hpp"
#include "System/OsString/Posix.hpp"
#include "System/OsString/Windows.hpp"

namespace foundry {
namespace {
using system_osstring::operator""_osstr;
const auto os = U"a\xD800"_osstr;
const auto posix = [] {
  using system_osstring_posix::operator""_pstr;
  return U"\xDC00"_pstr;
}();
const auto windows = [] {
  using system_osstring_windows::operator""_pstr;
  return U"\xDFFF"_pstr;
}();
}  // namespace
}  // namespace foundry
