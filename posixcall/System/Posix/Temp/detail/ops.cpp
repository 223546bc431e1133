#include "System/Posix/Temp/detail/ops.hpp"

#include <stdlib.h>

#include <cerrno>
#include <cstring>

#include <platform/core/exception.hpp>

namespace foundry::posixcall::detail {

namespace {
constexpr std::string_view kPlaceholders = "XXXXXX";


// The template prefix "XXXXXX" suffix as a NUL-terminated string in c, made as the flavour makes
// a path (a NUL in it raises the "checkForInteriorNuls" record).
template <class Fl>
char* makeTemplate(const typename Fl::Path& prefix, const typename Fl::Path& suffix, CPath& c) {
  Fl::marshal(Fl::join(prefix, kPlaceholders, suffix), c);
  // The buffer is ours: the C library writes the chosen name over the placeholders.
  return const_cast<char*>(c.get());
}

// The byte count of the suffix as it stands at the end of the template.
template <class Fl>
int suffixLength(const typename Fl::Path& suffix) {
  if constexpr (std::is_same_v<Fl, CharFlavour>) {
    CPath c;
    Fl::marshal(suffix, c);
    return static_cast<int>(std::strlen(c.get()));
  } else {
    return static_cast<int>(Fl::size(suffix));
  }
}

// The path and the handle of a descriptor from mkstemp(3) or mkstemps(3).
template <class Fl>
std::pair<typename Fl::Path, platform::Handle> opened(int fd, const char* name) {
  typename Fl::Path path = Fl::fromBytes(name, std::strlen(name));
  return {std::move(path), platform::fdToHandle(platform::Fd{fd})};
}
}  // namespace

template <class Fl>
std::pair<typename Fl::Path, platform::Handle> TempOps<Fl>::mkstemp(const Path& prefix) {
  CPath c;
  char* t = makeTemplate<Fl>(prefix, Path(), c);
  int fd = ::mkstemp(t);
  if (fd < 0) throwErrnoAt(errno, U"mkstemp");
  return opened<Fl>(fd, t);
}

template <class Fl>
std::pair<typename Fl::Path, platform::Handle> TempOps<Fl>::mkstemps(const Path& prefix,
                                                                     const Path& suffix) {
  CPath c;
  char* t = makeTemplate<Fl>(prefix, suffix, c);
  const int n = suffixLength<Fl>(suffix);
  int fd = ::mkstemps(t, n);
  if (fd < 0) throwErrnoAt(errno, U"mkstemps");
  return opened<Fl>(fd, t);
}

template <class Fl>
typename Fl::Path TempOps<Fl>::mkdtemp(const Path& prefix) {
  CPath c;
  char* t = makeTemplate<Fl>(prefix, Path(), c);
  if (::mkdtemp(t) == nullptr) throwErrnoAt(errno, U"mkdtemp");
  return Fl::fromBytes(t, std::strlen(t));
}

template struct TempOps<CharFlavour>;
template struct TempOps<BytesFlavour>;
template struct TempOps<PosixFlavour>;

}  // namespace foundry::posixcall::detail
