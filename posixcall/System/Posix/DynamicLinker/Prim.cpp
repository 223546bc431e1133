// The flags' names end in `_`, so <dlfcn.h>, which defines the plain names as macros, may come
// before this library's header.
#include <dlfcn.h>

#include "System/Posix/DynamicLinker/Prim.hpp"

#include <platform/core/read.hpp>

#include "cbits/posix_helpers.h"

namespace foundry {
namespace system_posix_dynamiclinker_prim {

// rtldValue spells the numbers out so that the header needs no <dlfcn.h>; a platform whose macros
// differ stops the build here.
static_assert(rtldValue(RTLD_LAZY_) == RTLD_LAZY && rtldValue(RTLD_NOW_) == RTLD_NOW);
static_assert(rtldValue(RTLD_GLOBAL_) == RTLD_GLOBAL && rtldValue(RTLD_LOCAL_) == RTLD_LOCAL);

// The case numbers are the positions of the alternatives in DL, so reordering the variant without
// changing this switch and Show<DL> would hand out the wrong pointer.
void* packDL(const DL& dl) noexcept {
  switch (dl.index()) {
    case 0:
      return nullptr;
    case 1:
      return foundry_posix_rtld_next();
    case 2:
      return foundry_posix_rtld_default();
    default:
      // Index 3 is the one alternative that carries a pointer; it is borrowed from dl, and nothing
      // is opened or closed here.
      return std::get<DLHandle>(dl).handle.get();
  }
}

void* c_dlopen(const char* path, int flags) noexcept { return ::dlopen(path, flags); }
void* c_dlsym(void* handle, const char* symbol) noexcept { return ::dlsym(handle, symbol); }
char* c_dlerror() noexcept { return ::dlerror(); }
int c_dlclose(void* handle) noexcept { return ::dlclose(handle); }

}  // namespace system_posix_dynamiclinker_prim

namespace platform {

using system_posix_dynamiclinker_prim::DL;
using system_posix_dynamiclinker_prim::RTLDFlags;

// The precedence is ignored, since a bare name needs no parentheses.
void Show<RTLDFlags>::showsPrec(int, RTLDFlags f, String& out) {
  static constexpr const char32_t* names[] = {U"RTLD_LAZY", U"RTLD_NOW", U"RTLD_GLOBAL",
                                              U"RTLD_LOCAL"};
  // The index is the enumerator's position, not its C value: RTLD_GLOBAL_ is 2 here though
  // rtldValue gives 256. The table must keep the enum's order.
  out += names[static_cast<int>(f)];
}

ReadPrec<RTLDFlags> Read<RTLDFlags>::readPrec() {
  // These spellings must match the table in showsPrec, or a shown flag no longer reads back.
  return parens(
      choice(readConstructor<RTLDFlags>(U"RTLD_LAZY", [] { return RTLDFlags::RTLD_LAZY_; }),
             readConstructor<RTLDFlags>(U"RTLD_NOW", [] { return RTLDFlags::RTLD_NOW_; }),
             readConstructor<RTLDFlags>(U"RTLD_GLOBAL", [] { return RTLDFlags::RTLD_GLOBAL_; }),
             readConstructor<RTLDFlags>(U"RTLD_LOCAL", [] { return RTLDFlags::RTLD_LOCAL_; })));
}

void Show<DL>::showsPrec(int d, const DL& dl, String& out) {
  namespace dp = system_posix_dynamiclinker_prim;
  switch (dl.index()) {
    case 0:
      out += U"Null";
      return;
    case 1:
      out += U"Next";
      return;
    case 2:
      out += U"Default";
      return;
    default:
      // Only this form has an argument, so only it looks at d: at 11, as an argument of another
      // constructor, it is wrapped, at 10 it is not.
      showParen(d > 10, out, [&] {
        out += U"DLHandle ";
        showAddress(std::get<dp::DLHandle>(dl).handle.address(), out);
      });
  }
}

}  // namespace platform
}  // namespace foundry
