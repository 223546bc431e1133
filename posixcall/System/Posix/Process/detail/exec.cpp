/*
 * Replaces the process image with another program. Paths are marshalled to C strings, gathered
 * into null-terminated argv and envp arrays, and passed to the exec variant chosen by search and
 * env. A successful exec does not return, so reaching the code after the calls means failure.
 */
#include "System/Posix/Process/detail/exec.hpp"

#include <unistd.h>

#include <cerrno>
#include <string>


#include "cbits/posix_helpers.h"

namespace posixcall::detail {

namespace {
// The strings of a vector, each NUL-terminated as the flavour makes a path, and the vector
// itself: their addresses in order and a null pointer.
struct CVector {
  std::vector<std::string> strings;
  std::vector<char*> pointers;
  template <class Fl>
  void add(const typename Fl::Path& s) {
    CPath c;
    Fl::marshal(s, c);
    strings.emplace_back(c.get());
  }
  char* const* finish() {
    pointers.reserve(strings.size() + 1);
    // Pointers are taken only once all strings are in place, because a later add could reallocate
    // the vector and leave them dangling.
    for (std::string& s : strings) pointers.push_back(s.data());
    pointers.push_back(nullptr);
    return pointers.data();
  }
};
}  // namespace

template <class Fl>
void ExecOps<Fl>::executeFile(const Path& program, bool search, const std::vector<Path>& args,
                              const platform::Maybe<std::vector<std::pair<Path, Path>>>& env) {
  CPath file;
  Fl::marshal(program, file);
  CVector argv;
  argv.strings.reserve(args.size() + 1);
  argv.add<Fl>(program);
  for (const Path& a : args) argv.add<Fl>(a);
  char* const* av = argv.finish();
  CVector envp;
  // Null means the caller's environment is inherited. An env that is present but empty still
  // yields a non-null array holding just the terminator, so the program starts with no variables.
  char* const* ev = nullptr;
  if (env) {
    envp.strings.reserve(env->size());
    for (const auto& [name, value] : *env) envp.add<Fl>(Fl::join(name, "=", value));
    ev = envp.finish();
  }
  if (ev == nullptr) {
    if (search) {
      ::execvp(file.get(), av);
    } else {
      ::execv(file.get(), av);
    }
  } else if (search) {
    ::posix_execvpe(file.get(), av, ev);
  } else {
    ::execve(file.get(), av, ev);
  }
  int err = errno;
  Fl::raise(err, U"executeFile", program);
}

template struct ExecOps<CharFlavour>;

}  // namespace posixcall::detail
