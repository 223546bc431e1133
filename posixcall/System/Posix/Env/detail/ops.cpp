#include "System/Posix/Env/detail/ops.hpp"

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <new>
#include <string>

#include <platform/core/exception.hpp>
#include <platform/system/environment.hpp>
#include <platform/text/codec.hpp>

#include "System/OsPath/Encoding/Internal/Hidden.hpp"
#include "System/OsString/Posix.hpp"
#include "System/Posix/Env/Internal.hpp"
#include "cbits/posix_helpers.h"

#if defined(__SANITIZE_ADDRESS__)
#include <sanitizer/lsan_interface.h>
#define POSIXCALL_LSAN 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#include <sanitizer/lsan_interface.h>
#define POSIXCALL_LSAN 1
#endif
#endif

namespace foundry {
namespace system_posix_env_internal {

char** getCEnviron() noexcept { return foundry_posix_get_environ(); }

std::vector<const char*> getEnvironmentPrim() {
  std::vector<const char*> out;
  char** env = foundry_posix_get_environ();
  if (env == nullptr) return out;
  std::size_t n = 0;
  while (env[n] != nullptr) ++n;
  out.assign(env, env + n);
  return out;
}

}  // namespace system_posix_env_internal

namespace posixcall::detail {

namespace {
using platform::String;


// The message of an entry without '=', the entry shown as the flavour shows it.
template <class Fl>
String insaneVariable(const char* p, std::size_t n) {
  String msg = U"getEnvironment: insane variable ";
  if constexpr (std::is_same_v<Fl, CharFlavour>) {
    msg += CharFlavour::fromBytes(p, n);
  } else if constexpr (std::is_same_v<Fl, BytesFlavour>) {
    for (std::size_t k = 0; k < n; ++k) msg.push_back(static_cast<unsigned char>(p[k]));
  } else {
    auto r = system_osstring_posix::decodeWith(
        platform::mkUTF8(platform::CodingFailureMode::TransliterateCodingFailure),
        PosixFlavour::fromBytes(p, n));
    if (r.isLeft()) platform::error(system_ospath_encoding_internal_hidden::showEncodingException(r.fromLeft()));
    msg += r.fromRight();
  }
  return msg;
}

// The pair of one entry: split at its first '=' now (a split cannot fail), or the failure that
// forcing it raises.
template <class Fl>
platform::Lazy<std::pair<typename Fl::Path, typename Fl::Path>> splitEntry(const char* p) {
  using Str = typename Fl::Path;
  using Pair = std::pair<Str, Str>;
  const std::size_t n = std::strlen(p);
  if constexpr (std::is_same_v<Fl, CharFlavour>) {
    Str entry = CharFlavour::fromBytes(p, n);
    std::size_t k = entry.find(U'=');
    if (k != Str::npos) return platform::Lazy<Pair>::ready(Pair(entry.substr(0, k), entry.substr(k + 1)));
  } else {
    if (const void* eq = std::memchr(p, '=', n)) {
      const std::size_t k = static_cast<std::size_t>(static_cast<const char*>(eq) - p);
      if constexpr (std::is_same_v<Fl, BytesFlavour>) {
        // One copy; the name and the value share it.
        platform::ByteString entry = BytesFlavour::fromBytes(p, n);
        return platform::Lazy<Pair>::ready(Pair(entry.take(k), entry.drop(k + 1)));
      } else {
        return platform::Lazy<Pair>::ready(Pair(Fl::fromBytes(p, k), Fl::fromBytes(p + k + 1, n - k - 1)));
      }
    }
  }
  // The message is made when the pair is forced, from a copy of the entry.
  return platform::Lazy<Pair>([entry = std::string(p, n)]() -> Pair {
    platform::error(insaneVariable<Fl>(entry.data(), entry.size()));
  });
}

// The NUL-terminated copy of a string as the flavour makes it, kept as a std::string.
template <class Fl>
std::string marshalled(const typename Fl::Path& s) {
  CPath c;
  Fl::marshal(s, c);
  return std::string(c.get());
}

bool saneName(const std::string& name) noexcept {
  return !name.empty() && name.find('=') == std::string::npos;
}
}  // namespace

template <class Fl>
platform::Maybe<typename Fl::Path> EnvOps<Fl>::getEnv(const Str& name) {
  // No variable's name holds '=': getenv would match the start of an entry whose value holds
  // one ("A=B" in "A=B=v").
  const char* value = withPath<Fl>(name, [](const char* c) {
    return std::strchr(c, '=') != nullptr ? nullptr : std::getenv(c);
  });
  if (value == nullptr) return std::nullopt;
  return Fl::fromBytes(value, std::strlen(value));
}

template <class Fl>
std::vector<typename Fl::Path> EnvOps<Fl>::getEnvironmentPrim() {
  std::vector<const char*> entries = system_posix_env_internal::getEnvironmentPrim();
  std::vector<Str> out;
  out.reserve(entries.size());
  for (const char* e : entries) out.push_back(Fl::fromBytes(e, std::strlen(e)));
  return out;
}

template <class Fl>
std::vector<platform::Lazy<typename EnvOps<Fl>::Pair>> EnvOps<Fl>::getEnvironment() {
  std::vector<const char*> entries = system_posix_env_internal::getEnvironmentPrim();
  std::vector<platform::Lazy<Pair>> out;
  out.reserve(entries.size());
  for (const char* e : entries) out.push_back(splitEntry<Fl>(e));
  return out;
}

template <class Fl>
void EnvOps<Fl>::setEnv(const Str& name, const Str& value, bool overwrite) {
  CPath n, v;
  Fl::marshal(name, n);
  Fl::marshal(value, v);
  if (int err = errnoOf([&] { return ::setenv(n.get(), v.get(), overwrite ? 1 : 0); })) {
    throwErrnoAt(err, U"setenv");
  }
}

template <class Fl>
void EnvOps<Fl>::putEnv(const Str& entry) {
  CPath e;
  Fl::marshal(entry, e);
  // putenv takes an entry without '=' for a request to remove the variable, and adds one with
  // an empty name: both refused, as setenv refuses such a name.
  const char* eq = std::strchr(e.get(), '=');
  if (eq == nullptr || eq == e.get()) throwErrnoAt(EINVAL, U"putenv");
  const std::size_t n = std::strlen(e.get());
  auto* copy = static_cast<char*>(std::malloc(n + 1));
  if (copy == nullptr) throw std::bad_alloc();
  std::memcpy(copy, e.get(), n + 1);
#ifdef POSIXCALL_LSAN
  // The copy is the environment's from now on and is never freed, also once a later change has
  // dropped it: a leak the leak checker is told to expect.
  __lsan_ignore_object(copy);
#endif
  if (int err = errnoOf([&] { return ::putenv(copy); })) throwErrnoAt(err, U"putenv");
}

template <class Fl>
void EnvOps<Fl>::unsetEnv(const Str& name) {
  CPath n;
  Fl::marshal(name, n);
  if (int err = errnoOf([&] { return ::unsetenv(n.get()); })) throwErrnoAt(err, U"unsetenv");
}

template <class Fl>
void EnvOps<Fl>::setEnvironment(const std::vector<Pair>& pairs) {
  // Every string converted and every name checked before the environment changes.
  std::vector<std::pair<std::string, std::string>> cs;
  cs.reserve(pairs.size());
  for (const Pair& p : pairs) {
    std::string name = marshalled<Fl>(p.first);
    std::string value = marshalled<Fl>(p.second);
    if (!saneName(name)) throwErrnoAt(EINVAL, U"setenv");
    cs.emplace_back(std::move(name), std::move(value));
  }
  clearEnv();
  for (const auto& [name, value] : cs) {
    if (int err = errnoOf([&] { return ::setenv(name.c_str(), value.c_str(), 1); })) {
      throwErrnoAt(err, U"setenv");
    }
  }
}

template <class Fl>
std::vector<typename Fl::Path> EnvOps<Fl>::getArgs() {
  std::span<char* const> argv = platform::getProgArgv();
  std::vector<Str> out;
  if (argv.size() <= 1) return out;
  out.reserve(argv.size() - 1);
  for (std::size_t k = 1; k < argv.size(); ++k) out.push_back(Fl::fromBytes(argv[k], std::strlen(argv[k])));
  return out;
}

void clearEnv() noexcept { static_cast<void>(::clearenv()); }

template struct EnvOps<CharFlavour>;
template struct EnvOps<BytesFlavour>;
template struct EnvOps<PosixFlavour>;

}  // namespace posixcall::detail
}  // namespace foundry
