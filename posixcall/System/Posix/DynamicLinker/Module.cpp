/*
 * Joins directory and file as plain text, without consulting the file system.
 */
#include "System/Posix/DynamicLinker/Module.hpp"

#include <platform/core/exception.hpp>

namespace foundry::system_posix_dynamiclinker_module::detail {

platform::String modulePath(const std::optional<platform::String>& dir,
                            const platform::String& file) {
  if (!dir) return file;
  // Must precede p.back(), which is undefined on an empty string.
  if (dir->empty())
    platform::error(
        U"System.Posix.DynamicLinker.Module.withModule: directory should not be Just \"\", pass "
        U"Nothing instead");
  platform::String p = *dir;
  // "/usr/lib" and "/usr/lib/" both give "/usr/lib/libz.so.1" for "libz.so.1".
  if (p.back() != U'/') p += U'/';
  p += file;
  return p;
}

}  // namespace foundry::system_posix_dynamiclinker_module::detail
