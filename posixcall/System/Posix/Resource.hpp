// System.Posix.Resource
//
// The calling process's soft and hard limits on seven resources (getrlimit(2), setrlimit(2)),
// each limit a number of any size or no limit at all.
//
//   namespace rs = foundry::system_posix_resource;
//   namespace platform = foundry::platform;
//   rs::ResourceLimits l = rs::getResourceLimit(rs::ResourceOpenFiles);
//   platform::show(l);
//           // U"ResourceLimits {softLimit = ResourceLimit 1024, hardLimit = ResourceLimit 4096}"
//   rs::setResourceLimit(rs::ResourceCoreFileSize,
//                        rs::ResourceLimits{rs::ResourceLimit(0), rs::ResourceLimitInfinity()});
//
// A limit reaches the C library as its low 64 bits (`ResourceLimit -1` and `ResourceLimit 2^64 - 1`
// are no limit, `ResourceLimit 2^64` is 0); no limit (and `ResourceLimitUnknown`) is
// RLIM_INFINITY. Failures are the errno records located at "getResourceLimit" and
// "setResourceLimit" (EPERM raising a hard limit without the privilege, EINVAL a soft limit above
// the hard one); nothing is retried.
//
// Thread-safety: values are immutable; limits are the process's, so a change made on one thread
// holds for all.
#pragma once

#include <utility>

#include <platform/core/base.hpp>
#include <platform/core/show.hpp>
#include <platform/numeric/integer.hpp>

namespace foundry {
namespace system_posix_resource {

// The resources, each a C constant: RLIMIT_CORE, RLIMIT_CPU, RLIMIT_DATA, RLIMIT_FSIZE,
// RLIMIT_NOFILE, RLIMIT_STACK, RLIMIT_AS. Shown as the name.
enum class Resource {
  ResourceCoreFileSize,
  ResourceCPUTime,
  ResourceDataSize,
  ResourceFileSize,
  ResourceOpenFiles,
  ResourceStackSize,
  ResourceTotalMemory,
};
using enum Resource;

// A limit: none (`ResourceLimitInfinity`), one of unspecified value (`ResourceLimitUnknown`,
// written as none and never read), or a number of units (bytes, seconds or descriptors). Equal
// for the same alternative and number; shown as "ResourceLimitInfinity", "ResourceLimitUnknown"
// or "ResourceLimit 1024" (in parentheses at precedence 11 and above, a negative number
// parenthesised).
class ResourceLimit {
 public:
  enum class Kind { Infinity, Unknown, Limit };
  // `ResourceLimit n`.
  explicit ResourceLimit(platform::Integer n) noexcept : kind_(Kind::Limit), n_(std::move(n)) {}
  [[nodiscard]] static ResourceLimit ResourceLimitInfinity() noexcept {
    return ResourceLimit(Kind::Infinity);
  }
  [[nodiscard]] static ResourceLimit ResourceLimitUnknown() noexcept {
    return ResourceLimit(Kind::Unknown);
  }
  [[nodiscard]] Kind kind() const noexcept { return kind_; }
  // The number of `ResourceLimit n` (a program fault on the others).
  [[nodiscard]] const platform::Integer& limit() const noexcept {
    FOUNDRY_ASSERT(kind_ == Kind::Limit);
    return n_;
  }
  friend bool operator==(const ResourceLimit& a, const ResourceLimit& b) noexcept {
    return a.kind_ == b.kind_ && a.n_ == b.n_;
  }

 private:
  explicit ResourceLimit(Kind k) noexcept : kind_(k) {}
  Kind kind_;
  platform::Integer n_;
};
[[nodiscard]] inline ResourceLimit ResourceLimitInfinity() noexcept {
  return ResourceLimit::ResourceLimitInfinity();
}
[[nodiscard]] inline ResourceLimit ResourceLimitUnknown() noexcept {
  return ResourceLimit::ResourceLimitUnknown();
}

// A resource's two limits. Shown in record syntax, "ResourceLimits {softLimit = ..., hardLimit =
// ...}", in parentheses at precedence 11 and above.
struct ResourceLimits {
  ResourceLimit softLimit;
  ResourceLimit hardLimit;
  friend bool operator==(const ResourceLimits&, const ResourceLimits&) = default;
};
[[nodiscard]] inline const ResourceLimit& softLimit(const ResourceLimits& l) noexcept {
  return l.softLimit;
}
[[nodiscard]] inline const ResourceLimit& hardLimit(const ResourceLimits& l) noexcept {
  return l.hardLimit;
}

// The resource's limits (getrlimit). Failure: "getResourceLimit".
[[nodiscard]] ResourceLimits getResourceLimit(Resource r);
// Sets the resource's limits (setrlimit), the soft one first. Failure: "setResourceLimit".
void setResourceLimit(Resource r, const ResourceLimits& limits);

}  // namespace system_posix_resource

namespace platform {
template <>
struct Show<system_posix_resource::Resource> {
  static void showsPrec(int d, system_posix_resource::Resource r, String& out);
};
template <>
struct Show<system_posix_resource::ResourceLimit> {
  static void showsPrec(int d, const system_posix_resource::ResourceLimit& l, String& out);
};
template <>
struct Show<system_posix_resource::ResourceLimits> {
  static void showsPrec(int d, const system_posix_resource::ResourceLimits& l, String& out);
};
}  // namespace platform
}  // namespace foundry
