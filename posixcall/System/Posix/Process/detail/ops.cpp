#include "System/Posix/Process/detail/ops.hpp"

#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <string>

#include "System/Posix/Process/Internals.hpp"

namespace foundry::posixcall::detail {

namespace {

// The string a flavour's path marshals to, NUL-terminated in a std::string of its own (a NUL
// inside raises the "checkForInteriorNuls" record first).
template <class Fl>
std::string marshalled(const typename Fl::Path& p) {
  CPath c;
  Fl::marshal(p, c);
  return std::string(c.get());
}

// Whether an environment name holds '=' (which would move the rest of it into the value).
template <class Fl>
bool nameHoldsEquals(const typename Fl::Path& name) {
  if constexpr (std::is_same_v<Fl, CharFlavour>) {
    return name.find(U'=') != platform::String::npos;
  } else {
    std::size_t n = Fl::size(name);
    return n != 0 && std::memchr(Fl::bytes(name), '=', n) != nullptr;
  }
}

// The entry "name=value" of the flavour's type.
template <class Fl>
typename Fl::Path entry(const typename Fl::Path& name, const typename Fl::Path& value) {
  if constexpr (std::is_same_v<Fl, CharFlavour>) {
    platform::String e = name;
    e += U'=';
    e += value;
    return e;
  } else {
    std::string e(reinterpret_cast<const char*>(Fl::bytes(name)), Fl::size(name));
    e += '=';
    e.append(reinterpret_cast<const char*>(Fl::bytes(value)), Fl::size(value));
    return Fl::fromBytes(e.data(), e.size());
  }
}

// A NULL-terminated vector of pointers into the strings, which must outlive it.
std::vector<char*> vectorOf(std::vector<std::string>& strings) {
  std::vector<char*> v;
  v.reserve(strings.size() + 1);
  for (std::string& s : strings) v.push_back(s.data());
  v.push_back(nullptr);
  return v;
}

}  // namespace

template <class Fl>
void ExecOps<Fl>::executeFile(const Path& path, bool search, const std::vector<Path>& args,
                              const std::optional<Environment>& env) {
  std::string file = marshalled<Fl>(path);
  // The first argument is the path exactly as given, then the caller's arguments.
  std::vector<std::string> argStrings;
  argStrings.reserve(args.size() + 1);
  argStrings.push_back(marshalled<Fl>(path));
  for (const Path& a : args) argStrings.push_back(marshalled<Fl>(a));
  std::vector<char*> argv = vectorOf(argStrings);
  std::vector<std::string> envStrings;
  std::vector<char*> envp;
  if (env) {
    envStrings.reserve(env->size());
    for (const auto& [name, value] : *env) {
      if (nameHoldsEquals<Fl>(name)) Fl::raise(EINVAL, U"executeFile", path);
      envStrings.push_back(marshalled<Fl>(entry<Fl>(name, value)));
    }
    envp = vectorOf(envStrings);
  }
  system_posix_process_internals::pPrPr_disableITimers();
  if (!env) {
    if (search)
      ::execvp(file.c_str(), argv.data());
    else
      ::execv(file.c_str(), argv.data());
  } else {
    if (search)
      system_posix_process_internals::c_execvpe(file.c_str(), argv.data(), envp.data());
    else
      ::execve(file.c_str(), argv.data(), envp.data());
  }
  Fl::raise(errno, U"executeFile", path);
}

template struct ExecOps<CharFlavour>;
template struct ExecOps<BytesFlavour>;
template struct ExecOps<PosixFlavour>;

}  // namespace foundry::posixcall::detail
