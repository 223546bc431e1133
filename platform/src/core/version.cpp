/*
 * Writes a version either as dotted numbers followed by dash-led tags, such as 1.2-beta, or as a
 * record with named fields.
 */
#include <platform/core/version.hpp>

namespace foundry::platform {

String showVersion(const Version& v) {
  String out;
  bool firstNumber = true;
  for (Int n : v.versionBranch) {
    if (!firstNumber) out += U'.';
    firstNumber = false;
    showDecimal(n, out);
  }
  for (const String& t : v.versionTags) {
    out += U'-';
    out += t;
  }
  return out;
}

void Show<Version>::showsPrec(int d, const Version& v, String& out) {
  // From precedence 11, that of a function argument, the record needs parentheses.
  showParen(d >= 11, out, [&] {
    out += U"Version {versionBranch = ";
    platform::showsPrec(0, v.versionBranch, out);
    out += U", versionTags = ";
    platform::showsPrec(0, v.versionTags, out);
    out += U'}';
  });
}

}  // namespace foundry::platform
