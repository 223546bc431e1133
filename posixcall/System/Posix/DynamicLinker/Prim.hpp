// System.Posix.DynamicLinker.Prim
//
// The dynamic linker's vocabulary: the open flags `RTLDFlags`, the handle `DL` with the special
// handles, their C values, and the raw calls, which check nothing.
//
//   namespace dp = foundry::system_posix_dynamiclinker_prim;
//   namespace platform = foundry::platform;
//   dp::packRTLDFlags(std::vector{dp::RTLD_NOW_, dp::RTLD_GLOBAL_});   // 258
//   dp::packDL(dp::DL(dp::Next{}));                                  // RTLD_NEXT, every bit set
//   platform::show(dp::DL(dp::Default{}));                           // U"Default"
//
// The flags' names are <dlfcn.h>'s with `_` appended (`RTLD_NOW_`): that header defines the plain
// names as macros, and may come before or after this one.
//
// Thread-safety: values are immutable; the raw calls are the C library's.
#pragma once

#include <variant>

#include <platform/bytes/ptr.hpp>
#include <platform/core/base.hpp>
#include <platform/core/show.hpp>

namespace foundry {
namespace platform {
template <class T>
struct Read;
template <class A>
class ReadPrec;
}  // namespace platform

namespace system_posix_dynamiclinker_prim {

// How `dlopen` opens: RTLD_LAZY 1, RTLD_NOW 2, RTLD_GLOBAL 256, RTLD_LOCAL 0. Shown and read as
// the name without its `_`, in any number of parentheses.
enum class RTLDFlags { RTLD_LAZY_, RTLD_NOW_, RTLD_GLOBAL_, RTLD_LOCAL_ };
using enum RTLDFlags;

// The C value of one flag.
[[nodiscard]] constexpr int rtldValue(RTLDFlags f) noexcept {
  switch (f) {
    case RTLD_LAZY_:
      return 1;
    case RTLD_NOW_:
      return 2;
    case RTLD_GLOBAL_:
      return 0x100;
    case RTLD_LOCAL_:
      return 0;
  }
  return 0;
}

// The flags ORed into one C int, from 0 (the empty list is 0; `RTLD_LOCAL_` adds nothing).
template <class R>
[[nodiscard]] constexpr int packRTLDFlags(const R& flags) noexcept {
  int v = 0;
  for (RTLDFlags f : flags) v |= rtldValue(f);
  return v;
}

// The handles: none, the next object after the caller's in the search order (RTLD_NEXT), the
// default search order (RTLD_DEFAULT), or an object `dlopen` opened.
struct Null {};
struct Next {};
struct Default {};
struct DLHandle {
  platform::Ptr<void> handle;
};
// A handle of the dynamic linker. Shown as "Null", "Next", "Default" or "DLHandle 0x..." (that
// one in parentheses above precedence 10). No parse, equality or order.
class DL : public std::variant<Null, Next, Default, DLHandle> {
 public:
  using std::variant<Null, Next, Default, DLHandle>::variant;
};

// The pointer the C library takes for the handle: null for `Null` and `Default`, every bit set
// for `Next`, the object's for `DLHandle`.
[[nodiscard]] void* packDL(const DL& dl) noexcept;

// dlopen, dlsym, dlerror and dlclose, unchecked.
void* c_dlopen(const char* path, int flags) noexcept;
void* c_dlsym(void* handle, const char* symbol) noexcept;
char* c_dlerror() noexcept;
int c_dlclose(void* handle) noexcept;

}  // namespace system_posix_dynamiclinker_prim

namespace platform {
template <>
struct Show<system_posix_dynamiclinker_prim::RTLDFlags> {
  static void showsPrec(int d, system_posix_dynamiclinker_prim::RTLDFlags f, String& out);
};
template <>
struct Read<system_posix_dynamiclinker_prim::RTLDFlags> {
  static ReadPrec<system_posix_dynamiclinker_prim::RTLDFlags> readPrec();
};
template <>
struct Show<system_posix_dynamiclinker_prim::DL> {
  static void showsPrec(int d, const system_posix_dynamiclinker_prim::DL& dl, String& out);
};
}  // namespace platform
}  // namespace foundry
