/*
 * Runs the directory searches on character paths by carrying them into native form and back. A
 * search encodes its directory list, then the name, hands both to the native search of the same
 * name, and decodes what that returns. Where the caller supplies a predicate, it is wrapped so
 * that it still sees character paths.
 */
#include "System/Directory.hpp"

#include "System/Directory/Internal/Common.hpp"
#include "System/Directory/Internal/Config.hpp"
#include "System/OsPath/Encoding/Internal.hpp"

namespace foundry::system_directory {

namespace {
namespace enc = system_ospath_encoding_internal;
using system_directory_ospath::OsPath;
}  // namespace

namespace detail {

OsPath toOsPath(const Locator& p) {
  return OsPath{system_osstring_internal_types::PosixString{enc::encodeWithBasePosix(p)}};
}

std::vector<OsPath> toOsPaths(const std::vector<Locator>& ps) {
  std::vector<OsPath> out;
  out.reserve(ps.size());
  for (const Locator& p : ps) out.push_back(toOsPath(p));
  return out;
}

Locator fromOsPath(const OsPath& p) { return enc::decodeWithBasePosix(p.getOsString.getPosixString); }

std::vector<Locator> fromOsPaths(const std::vector<OsPath>& ps) {
  std::vector<Locator> out;
  out.reserve(ps.size());
  // If decoding one element throws, the results decoded so far are discarded with the exception.
  for (const OsPath& p : ps) out.push_back(fromOsPath(p));
  return out;
}

std::optional<Locator> fromOsPath(const std::optional<OsPath>& p) {
  // A search that found nothing stays nullopt and is never decoded.
  if (!p) return std::nullopt;
  return fromOsPath(*p);
}

}  // namespace detail

namespace {
// The predicate on native candidates: each decoded, then asked.
system_directory_ospath::FilePredicate native(const LocatorPredicate& pred) {
  // The capture is a copy, so the wrapper does not depend on the caller's object staying alive. An
  // empty pred is wrapped all the same and throws std::bad_function_call only once a candidate is
  // tested.
  return [pred](const OsPath& p) { return pred(detail::fromOsPath(p)); };
}
}  // namespace

platform::String exeExtension() {
  return system_directory_internal_common::so(system_directory_internal_config::exeExtension());
}

std::optional<Locator> findFile(const std::vector<Locator>& dirs, const Locator& name) {
  // Named locals fix the order, since C++ leaves the evaluation order of call arguments
  // unspecified. With dirs {"/a", "/b"} and name "x", "/a" is encoded first, then "/b", then "x".
  std::vector<OsPath> ds = detail::toOsPaths(dirs);
  OsPath n = detail::toOsPath(name);
  return detail::fromOsPath(system_directory_ospath::findFile(ds, n));
}

std::optional<Locator> findFileWith(const LocatorPredicate& pred, const std::vector<Locator>& dirs,
                                    const Locator& name) {
  std::vector<OsPath> ds = detail::toOsPaths(dirs);
  OsPath n = detail::toOsPath(name);
  return detail::fromOsPath(system_directory_ospath::findFileWith(native(pred), ds, n));
}

std::vector<Locator> findFiles(const std::vector<Locator>& dirs, const Locator& name) {
  std::vector<OsPath> ds = detail::toOsPaths(dirs);
  OsPath n = detail::toOsPath(name);
  return detail::fromOsPaths(system_directory_ospath::findFiles(ds, n));
}

std::vector<Locator> findFilesWith(const LocatorPredicate& pred, const std::vector<Locator>& dirs,
                                   const Locator& name) {
  std::vector<OsPath> ds = detail::toOsPaths(dirs);
  OsPath n = detail::toOsPath(name);
  return detail::fromOsPaths(system_directory_ospath::findFilesWith(native(pred), ds, n));
}

std::vector<Locator> findExecutablesInDirectories(const std::vector<Locator>& dirs, const Locator& name) {
  // As in findFile, a bad directory is reported before a bad name.
  std::vector<OsPath> ds = detail::toOsPaths(dirs);
  OsPath n = detail::toOsPath(name);
  return detail::fromOsPaths(system_directory_ospath::findExecutablesInDirectories(ds, n));
}

}  // namespace foundry::system_directory
