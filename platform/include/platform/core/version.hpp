// platform/core/version.hpp
//
// `Version`: a software version, its branch (the version numbers) and its tags.
//
//   namespace platform = foundry::platform;
//   platform::Version v{{1, 2, 3}, {U"beta"}};
//   platform::showVersion(v);            // U"1.2.3-beta"
//   platform::makeVersion({2, 0}) < v;   // false: branches compare first, number by number
#pragma once

#include <compare>
#include <vector>

#include <platform/core/base.hpp>
#include <platform/core/show.hpp>

namespace foundry::platform {

struct Version {
  std::vector<Int> versionBranch;
  std::vector<String> versionTags;
  friend bool operator==(const Version&, const Version&) = default;
  // By branch, then by tags.
  friend auto operator<=>(const Version&, const Version&) = default;
};

// A version with the branch and no tags.
[[nodiscard]] inline Version makeVersion(std::vector<Int> branch) {
  return {std::move(branch), {}};
}
// The numbers joined by ".", then each tag after a "-".
[[nodiscard]] String showVersion(const Version& v);

// "Version {versionBranch = [1,2], versionTags = []}".
template <>
struct Show<Version> {
  static void showsPrec(int d, const Version& v, String& out);
};

}  // namespace foundry::platform
