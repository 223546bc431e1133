// System.Posix.DynamicLinker.Module
//
// The dynamic linker as `Module` values over character paths: open, look up, close, read the
// linker's error text, and `withModule`, which opens a file in a directory for an action.
//
//   namespace dm = foundry::system_posix_dynamiclinker_module;
//   dm::withModule(U"/usr/lib/x86_64-linux-gnu", U"libz.so.1", {dm::RTLD_NOW_},
//                  [](dm::Module m) { return dm::moduleSymbol(m, U"zlibVersion"); });
//
// A linker failure is the user error "dlopen: ...", "dlsym: ..." or "dlclose: ..." as in
// System.Posix.DynamicLinker.Common.
//
// Thread-safety: every operation may run on any number of threads.
#pragma once

#include <optional>
#include <type_traits>
#include <vector>

#include <platform/bytes/ptr.hpp>
#include <platform/core/base.hpp>

#include "System/Posix/DynamicLinker/Common.hpp"
#include "System/Posix/DynamicLinker/detail/ops.hpp"

namespace foundry::system_posix_dynamiclinker_module {

using namespace system_posix_dynamiclinker_common;

// Opens the shared object at path (dlopen; the path encoded as `dlopen` of
// System.Posix.DynamicLinker does). Failure: the user error "dlopen: <linker text>".
[[nodiscard]] inline Module moduleOpen(const platform::String& path,
                                       const std::vector<RTLDFlags>& flags) {
  return Module{platform::Ptr<void>(
      posixcall::detail::LinkOps<posixcall::detail::CharFlavour>::open(path, flags))};
}
// The symbol's address in the module, as `dlsym` finds it.
[[nodiscard]] inline platform::FunPtr<void()> moduleSymbol(const Module& m,
                                                           const platform::String& name) {
  return dlsym(DLHandle{m.pointer}, name);
}
// Closes the module. Failure: the user error "dlclose: <linker text>".
inline void moduleClose(const Module& m) { dlclose(DLHandle{m.pointer}); }
// The linker's error text (`dlerror`); the module is not looked at.
[[nodiscard]] inline platform::String moduleError(const Module&) { return dlerror(); }

namespace detail {
// The directory and the file joined with one '/' (none added after a trailing one), or the file
// alone. A directory given empty raises ErrorCall "System.Posix.DynamicLinker.Module.withModule:
// directory should not be Just \"\", pass Nothing instead".
[[nodiscard]] platform::String modulePath(const std::optional<platform::String>& dir,
                                          const platform::String& file);
}  // namespace detail

// Opens the file (in the directory, when one is given), runs action(module), closes the module
// and returns the action's result. The close is not a bracket: when the action raises, the
// module stays open; a failing close raises instead of the result.
template <class F>
decltype(auto) withModule(const std::optional<platform::String>& dir, const platform::String& file,
                          const std::vector<RTLDFlags>& flags, F&& action) {
  Module m = moduleOpen(detail::modulePath(dir, file), flags);
  if constexpr (std::is_void_v<std::invoke_result_t<F&, const Module&>>) {
    action(static_cast<const Module&>(m));
    moduleClose(m);
  } else {
    auto r = action(static_cast<const Module&>(m));
    moduleClose(m);
    return r;
  }
}
// As `withModule`, the result dropped.
template <class F>
void withModule_(const std::optional<platform::String>& dir, const platform::String& file,
                 const std::vector<RTLDFlags>& flags, F&& action) {
  withModule(dir, file, flags, [&](const Module& m) { static_cast<void>(action(m)); });
}

}  // namespace foundry::system_posix_dynamiclinker_module
