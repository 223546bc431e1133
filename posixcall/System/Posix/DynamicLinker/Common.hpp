// System.Posix.DynamicLinker.Common
//
// What both faces of the dynamic linker share: the `Module` handle, the linker's error text,
// raising it, and looking up and closing through a `DL` handle.
//
//   namespace dc = foundry::system_posix_dynamiclinker_common;
//   namespace platform = foundry::platform;
//   platform::FunPtr<void()> f = dc::dlsym(dc::DL(dc::Default{}), U"getpid");   // the C library's
//   dc::dlsym(dc::DL(dc::Default{}), U"no_such_symbol");
//           // IOException "user error (dlsym: ...: undefined symbol: no_such_symbol)"
//   dc::dlclose(dc::DL(dc::Null{}));   // ErrorCall "dlclose: invalid argumentNull"
//
// A linker failure is the I/O error of kind user error whose description is the operation, ": "
// and the linker's text (decoded with the locale encoding), with no location, errno or file name.
//
// Thread-safety: the linker's error text is per thread; every operation may run on any thread.
#pragma once

#include <string_view>

#include <platform/bytes/ptr.hpp>
#include <platform/core/base.hpp>

#include "System/Posix/DynamicLinker/Prim.hpp"

namespace foundry::system_posix_dynamiclinker_common {

using namespace system_posix_dynamiclinker_prim;

// An open shared object: its handle, with no finalizer (it stays open until closed).
struct Module {
  platform::Ptr<void> pointer;
};

// The pointer of a handle (`packDL`).
[[nodiscard]] inline void* undl(const DL& dl) noexcept { return packDL(dl); }

// The linker's last error text, which reading clears; empty when there is none (the C library
// gives no text then).
[[nodiscard]] platform::String dlerror();

namespace detail {
[[noreturn]] void raiseLinkerError(std::u32string_view location);
}

// Runs the action; when pred holds on its result, raises the user error "<location>: <linker
// text>"; otherwise returns the result.
template <class P, class A>
auto throwDLErrorIf(std::u32string_view location, P&& pred, A&& action) {
  auto r = action();
  if (pred(r)) detail::raiseLinkerError(location);
  return r;
}

// The symbol's address in the object (or search order) of the handle. The linker's text after
// the look-up, cleared before it, tells a failure: a symbol whose address is null is found.
// Failure: the user error "dlsym: <linker text>"; a name holding NUL or a character above U+00FF
// (names are bytes, one a character) raises the EINVAL record located at "dlsym" first.
[[nodiscard]] platform::FunPtr<void()> dlsym(const DL& dl, const platform::String& name);

// Closes an object that `dlopen` opened. Failure: the user error "dlclose: <linker text>"; for
// `Null`, `Next` and `Default`, ErrorCall "dlclose: invalid argument" followed at once by the
// handle's display ("dlclose: invalid argumentDefault").
void dlclose(const DL& dl);

}  // namespace foundry::system_posix_dynamiclinker_common
