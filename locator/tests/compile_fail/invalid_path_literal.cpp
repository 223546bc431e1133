// Must not compile: each literal names no valid path under its rules. The
// locator_invalid_path_literal test builds it and expects each literal's failure text.
#include "System/OsPath.hpp"
#include "System/OsPath/Posix.hpp"
#include "System/OsPath/Windows.hpp"

namespace foundry {
namespace {
using system_ospath::operator""_osp;
const auto os = U""_osp;
const auto posix = [] {
  using system_ospath_posix::operator""_pstr;
  return U"a\0b"_pstr;
}();
const auto windows = [] {
  using system_ospath_windows::operator""_pstr;
  return U"c:\\dir\\nul.txt"_pstr;
}();
}  // namespace
}  // namespace foundry
