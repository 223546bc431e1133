/*
 * Looks up symbols and closes objects through a handle, turning the linker's pending error text
 * into user errors. Reading that text also clears it, so each failure path must read it exactly
 * once, before another linker call replaces it.
 */
#include "System/Posix/DynamicLinker/Common.hpp"

#include <cerrno>
#include <string>

#include <platform/core/exception.hpp>
#include <platform/core/show.hpp>
#include <platform/system/environment.hpp>

namespace foundry::system_posix_dynamiclinker_common {

namespace {
platform::String textOf(const char* e) {
  return e == nullptr ? platform::String() : platform::localeDecode(e);
}
}  // namespace

platform::String dlerror() { return textOf(c_dlerror()); }

namespace detail {
void raiseLinkerError(std::u32string_view location) {
  platform::String text = textOf(c_dlerror());
  platform::String d(location);
  d += U": ";
  d += text;
  throw platform::userError(std::move(d));
}
}  // namespace detail

platform::FunPtr<void()> dlsym(const DL& dl, const platform::String& name) {
  std::string bytes;
  bytes.reserve(name.size());
  for (platform::Char c : name) {
    // U+00E9 passes as the byte 0xE9, while U+0100 is refused; a NUL would cut the name short at
    // c_str().
    if (c == 0 || c > 0xff) platform::throwErrnoWith(EINVAL, U"dlsym");
    bytes.push_back(static_cast<char>(c));
  }
  static_cast<void>(c_dlerror());  // an earlier failure's text must not be taken for this one's
  void* p = c_dlsym(packDL(dl), bytes.c_str());
  // The message is built from e, since raiseLinkerError would read the text a second time and find
  // none.
  if (char* e = c_dlerror()) {
    platform::String d = U"dlsym: ";
    d += platform::localeDecode(e);
    throw platform::userError(std::move(d));
  }
  return platform::FunPtr<void()>(reinterpret_cast<void (*)()>(p));
}

void dlclose(const DL& dl) {
  if (const auto* h = std::get_if<DLHandle>(&dl)) {
    if (c_dlclose(h->handle.get()) != 0) detail::raiseLinkerError(U"dlclose");
    return;
  }
  platform::String m = U"dlclose: invalid argument";
  platform::showsPrec(0, dl, m);
  platform::error(std::move(m));
}

}  // namespace foundry::system_posix_dynamiclinker_common
