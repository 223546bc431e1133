// posixcall/System/Posix/Env/detail/ops.hpp
//
// Not to be included directly (the three Env modules include it): the environment operations
// over a string flavour, compiled once per flavour in ops.cpp. The flavour modules forward to
// them (rows.hpp).
#pragma once

#include <utility>
#include <vector>

#include <platform/core/base.hpp>
#include <platform/core/lazy.hpp>

#include "System/Posix/detail/flavour.hpp"

namespace foundry::posixcall::detail {

template <class Fl>
struct EnvOps {
  using Str = typename Fl::Path;
  using Pair = std::pair<Str, Str>;

  static platform::Maybe<Str> getEnv(const Str& name);
  static std::vector<Str> getEnvironmentPrim();
  static std::vector<platform::Lazy<Pair>> getEnvironment();
  static void setEnv(const Str& name, const Str& value, bool overwrite);
  static void putEnv(const Str& entry);
  static void unsetEnv(const Str& name);
  static void setEnvironment(const std::vector<Pair>& pairs);
  // The program's arguments after its name.
  static std::vector<Str> getArgs();
};

extern template struct EnvOps<CharFlavour>;
extern template struct EnvOps<BytesFlavour>;
extern template struct EnvOps<PosixFlavour>;

// clearenv(3), its result ignored: the same in every flavour.
void clearEnv() noexcept;

}  // namespace foundry::posixcall::detail
