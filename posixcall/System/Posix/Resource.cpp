/*
 * Reads and writes the process's limits through getrlimit and setrlimit, and renders the public
 * types as text. Both calls pick the C constant with cResource; numbers leave through encode and
 * come back through decode. The two are not full inverses: ResourceLimit(-1) goes out as all ones
 * and reads back as ResourceLimitInfinity. No state is kept here, since the limits live in the
 * kernel.
 */
#include "System/Posix/Resource.hpp"

#include <sys/resource.h>

#include <cerrno>

#include <platform/core/exception.hpp>

namespace foundry {
namespace system_posix_resource {

namespace {

// With no default label, a compiler can warn here when an enumerator is added without its
// constant.
__rlimit_resource_t cResource(Resource r) noexcept {
  switch (r) {
    case ResourceCoreFileSize:
      return RLIMIT_CORE;
    case ResourceCPUTime:
      return RLIMIT_CPU;
    case ResourceDataSize:
      return RLIMIT_DATA;
    case ResourceFileSize:
      return RLIMIT_FSIZE;
    case ResourceOpenFiles:
      return RLIMIT_NOFILE;
    case ResourceStackSize:
      return RLIMIT_STACK;
    case ResourceTotalMemory:
      return RLIMIT_AS;
  }
  FOUNDRY_UNREACHABLE("a Resource outside the enumeration");
}

// No limit and an unknown one are RLIM_INFINITY; a number its low 64 bits.
rlim_t encode(const ResourceLimit& l) noexcept {
  if (l.kind() != ResourceLimit::Kind::Limit) return RLIM_INFINITY;
  return static_cast<rlim_t>(l.limit().toWord());
}

// Never yields ResourceLimitUnknown, so a limit written as unknown reads back as infinity.
ResourceLimit decode(rlim_t v) {
  if (v == RLIM_INFINITY) return ResourceLimitInfinity();
  return ResourceLimit(platform::Integer(static_cast<platform::Word64>(v)));
}

static_assert(RLIMIT_CORE == 4 && RLIMIT_CPU == 0 && RLIMIT_DATA == 2 && RLIMIT_FSIZE == 1);
static_assert(RLIMIT_NOFILE == 7 && RLIMIT_STACK == 3 && RLIMIT_AS == 9);
static_assert(RLIM_INFINITY == ~rlim_t{0} && sizeof(rlimit) == 16);

}  // namespace

ResourceLimits getResourceLimit(Resource r) {
  rlimit l{};
  if (::getrlimit(cResource(r), &l) == -1) platform::throwErrnoWith(errno, U"getResourceLimit");
  return ResourceLimits{decode(l.rlim_cur), decode(l.rlim_max)};
}

void setResourceLimit(Resource r, const ResourceLimits& limits) {
  // Both limits are replaced together: to change one, read the pair first and pass the other back.
  rlimit l{encode(limits.softLimit), encode(limits.hardLimit)};
  if (::setrlimit(cResource(r), &l) == -1) platform::throwErrnoWith(errno, U"setResourceLimit");
}

}  // namespace system_posix_resource

namespace platform {

using system_posix_resource::Resource;
using system_posix_resource::ResourceLimit;
using system_posix_resource::ResourceLimits;

void Show<Resource>::showsPrec(int, Resource r, String& out) {
  // Indexed by the enumerator's value, so the order must follow the enum's.
  static constexpr const char32_t* names[] = {
      U"ResourceCoreFileSize", U"ResourceCPUTime",   U"ResourceDataSize",   U"ResourceFileSize",
      U"ResourceOpenFiles",    U"ResourceStackSize", U"ResourceTotalMemory"};
  out += names[static_cast<int>(r)];
}

void Show<ResourceLimit>::showsPrec(int d, const ResourceLimit& l, String& out) {
  switch (l.kind()) {
    case ResourceLimit::Kind::Infinity:
      out += U"ResourceLimitInfinity";
      return;
    case ResourceLimit::Kind::Unknown:
      out += U"ResourceLimitUnknown";
      return;
    case ResourceLimit::Kind::Limit:
      // The number is shown as a constructor argument, at 11, so -1 gives "ResourceLimit (-1)".
      showParen(d >= 11, out, [&] {
        out += U"ResourceLimit ";
        platform::showsPrec(11, l.limit(), out);
      });
      return;
  }
}

void Show<ResourceLimits>::showsPrec(int d, const ResourceLimits& l, String& out) {
  showParen(d >= 11, out, [&] {
    out += U"ResourceLimits {softLimit = ";
    // Commas and braces delimit the fields, so precedence 0 leaves them without parentheses.
    platform::showsPrec(0, l.softLimit, out);
    out += U", hardLimit = ";
    platform::showsPrec(0, l.hardLimit, out);
    out += U'}';
  });
}

}  // namespace platform
}  // namespace foundry
