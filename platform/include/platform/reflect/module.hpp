// platform/reflect/module.hpp
//
// A module of a package, as type reflection (the module that defines a type constructor) and the
// reflection computation's services (the module whose imports are asked for) name it.
//
//   namespace platform = foundry::platform;
//   platform::Module m{U"platform", U"Platform.Base"};
//   m.name;                                          // U"Platform.Base"
#pragma once

#include <platform/core/base.hpp>

namespace foundry::platform {

// A package and a module of it.
struct Module {
  String package;
  String name;
  friend bool operator==(const Module&, const Module&) = default;
};

}  // namespace foundry::platform
