/*
 * Opens a shared object by ORing the flags into one int, lending the path to dlopen as a C string
 * and turning a null result into an exception.
 */
#include "System/Posix/DynamicLinker/detail/ops.hpp"

namespace foundry::posixcall::detail {

template <class Fl>
void* LinkOps<Fl>::open(const Path& path,
                        const std::vector<system_posix_dynamiclinker_prim::RTLDFlags>& flags) {
  namespace dc = system_posix_dynamiclinker_common;
  int mode = dc::packRTLDFlags(flags);
  void* h = withPath<Fl>(path, [&](const char* c) { return dc::c_dlopen(c, mode); });
  if (h == nullptr) dc::detail::raiseLinkerError(U"dlopen");
  return h;
}

// The header declares these instantiations extern, so callers link against the ones made here.
template struct LinkOps<CharFlavour>;
template struct LinkOps<BytesFlavour>;

}  // namespace foundry::posixcall::detail
