// Fuzz bytes as a byte path, a 16-bit path (odd lengths too) and a character path, through every
// rule; checks the rules' invariants and that the families agree unit for unit.
//
// Input: one byte splitting the rest into a first path x and a second path y (for the rules of
// two paths); the rest as bytes.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include <platform/core/exception.hpp>

#include "System/Locator/Posix.hpp"
#include "System/Locator/Windows.hpp"
#include "System/OsPath.hpp"
#include "System/OsPath/Posix.hpp"
#include "System/OsPath/Posix/Internal.hpp"
#include "System/OsPath/Windows/Internal.hpp"
#include "fuzz_check.hpp"

namespace foundry {
using platform::ShortByteString;
using platform::String;
using platform::Word8;

namespace {

namespace cp = system_locator_posix;
namespace cw = system_locator_windows;
namespace bp = system_ospath_posix_internal;
namespace uw = system_ospath_windows_internal;

// Maps each byte to the character of the same value without decoding, so any input is accepted and
// no two byte strings give the same text.
String bytesAsChars(const ShortByteString& s) { return String(s.data(), s.data() + s.size()); }
// Reads little-endian pairs: 61 00 5C 00 becomes "a\". Surrogate units stay separate characters.
// The bound `i + 1` drops an odd last byte, so 5 bytes give 2 characters, and it cannot wrap on
// empty input as size() - 1 would.
String unitsAsChars(const ShortByteString& s) {
  String r;
  for (std::size_t i = 0; i + 1 < s.size(); i += 2) r.push_back(s[i] | (s[i + 1] << 8));
  return r;
}

// normalise as the composition of the rows it is defined by (drive split, normalised drive,
// splitDirectories, the root and dot components, joinPath, joinDrive, the trailing separator);
// the rules compute it in one pass.
struct PosixRows {
  // Read as a compile-time constant by composedNormalise, to choose the separators and the drive
  // handling.
  static constexpr bool windows = false;
  static auto splitDrive(const String& x) { return cp::splitDrive(x); }
  static auto splitDirectories(const String& x) { return cp::splitDirectories(x); }
  static String joinPath(const std::vector<String>& xs) { return cp::joinPath(xs); }
  static String joinDrive(const String& a, const String& b) { return cp::joinDrive(a, b); }
  static bool hasTrailing(const String& x) { return cp::hasTrailingPathSeparator(x); }
};
// Offers the same static functions as PosixRows, so one template serves both families.
struct WindowsRows {
  static constexpr bool windows = true;
  static auto splitDrive(const String& x) { return cw::splitDrive(x); }
  static auto splitDirectories(const String& x) { return cw::splitDirectories(x); }
  static String joinPath(const std::vector<String>& xs) { return cw::joinPath(xs); }
  static String joinDrive(const String& a, const String& b) { return cw::joinDrive(a, b); }
  static bool hasTrailing(const String& x) { return cw::hasTrailingPathSeparator(x); }
};
// Rebuilds the expected result step by step from the character family's own functions. It serves
// as the reference for that family's normalise, so a change to the rule has to be made here too.
template <class Rows>
String composedNormalise(const String& x) {
  constexpr bool W = Rows::windows;
  const char32_t sep = W ? U'\\' : U'/';
  // A slash counts as a separator in both families, a backslash only in the Windows one.
  auto isSep = [](char32_t c) { return c == U'/' || (W && c == U'\\'); };
  const auto [d, r] = Rows::splitDrive(x);
  String n;
  bool relativeDrive = false;
  if (!d.empty()) {
    if constexpr (!W) {
      // Any non-empty POSIX drive shrinks to a single slash, however many it had.
      n = String(1, sep);
    } else {
      n = d;
      for (char32_t& c : n)
        if (isSep(c)) c = sep;
      // The letter becomes upper case by subtracting 32, so 'c' (0x63) gives 'C' (0x43). A match
      // of two characters stays "C:", and a longer one becomes "C:\" however many separators
      // followed the colon.
      if (auto l = cw::readDriveLetter(n)) {
        const char32_t letter = l->first[0];
        n = String(1, letter >= U'a' && letter <= U'z' ? letter - 32 : letter);
        n += l->first.size() == 2 ? U":" : U":\\";
      }
      // Looks at the original drive: a letter with no separator after the colon is relative to
      // that drive's current directory, which the last step has to respect.
      if (auto l = cw::readDriveLetter(d)) relativeDrive = !isSep(l->first.back());
    }
  }
  std::vector<String> c = Rows::splitDirectories(r);
  // A first component made only of separators stands for the root and is reduced to one separator.
  if (!c.empty() && std::all_of(c[0].begin(), c[0].end(), isSep)) c[0] = String(1, sep);
  std::erase(c, String(U"."));
  const String p = Rows::joinPath(c);
  // When neither a drive nor a component is left, the result is ".", so that normalising never
  // gives an empty path.
  String b = n.empty() && p.empty() ? String(U".") : Rows::joinDrive(n, p);
  // True when the rest ends in a separator, or in a separator and a final dot: "a/." counts, "a."
  // does not. It must look at `r`, because the dot components are already gone from `c`.
  const bool asksDir = Rows::hasTrailing(r) ||
                       (!r.empty() && r.back() == U'.' && Rows::hasTrailing(r.substr(0, r.size() - 1)));
  // Restores the trailing separator the joining lost. A relative drive is left out, since turning
  // "C:" into "C:\" would name the drive's root instead.
  if (asksDir && !Rows::hasTrailing(b) && !relativeDrive) b += sep;
  return b;
}

template <class S, class Text>
S concat(const std::vector<S>& xs, Text) {
  S r;
  for (const auto& x : xs) r = r + x;
  return r;
}

// Checks the byte rules on `x`, with `y` as second operand, first for properties that hold by
// themselves and then against the character family. Any failing check aborts the run, so later
// checks may rely on earlier ones.
void posix(const ShortByteString& x, const ShortByteString& y) {
  const String cx = bytesAsChars(x), cy = bytesAsChars(y);
  auto same = [](const ShortByteString& b, const String& c) { return bytesAsChars(b) == c; };
  // Drive then rest is the input; splitPath's components are non-empty and concatenate to it.
  const auto [d, r] = bp::splitDrive(x);
  FUZZ_CHECK(d + r == x);
  const auto parts = bp::splitPath(x);
  ShortByteString joined;
  for (const auto& p : parts) {
    // Needed beside the concatenation check, which would not notice an extra empty component.
    FUZZ_CHECK(!p.empty());
    joined = joined + p;
  }
  FUZZ_CHECK(joined == x);
  const auto [e1, e2] = bp::splitExtension(x);
  FUZZ_CHECK(e1 + e2 == x);
  const auto [s1, s2] = bp::splitExtensions(x);
  FUZZ_CHECK(s1 + s2 == x);
  FUZZ_CHECK(!bp::normalise(x).empty());
  // Whatever the input, makeValid has to give a path that isValid accepts.
  FUZZ_CHECK(bp::isValid(bp::makeValid(x)));
  // The character family over the same units agrees.
  FUZZ_CHECK(same(d, cp::splitDrive(cx).first));
  // Compares only the number of components; the byte family's contents are covered by the
  // concatenation above.
  FUZZ_CHECK(parts.size() == cp::splitPath(cx).size());
  FUZZ_CHECK(same(bp::normalise(x), cp::normalise(cx)));
  // Together with the line before, this ties the byte family to the step-by-step reference as
  // well.
  FUZZ_CHECK(cp::normalise(cx) == composedNormalise<PosixRows>(cx));
  FUZZ_CHECK(same(bp::takeDirectory(x), cp::takeDirectory(cx)));
  FUZZ_CHECK(same(bp::takeFileName(x), cp::takeFileName(cx)));
  // Compares the second half of the split with takeExtension, so it also checks that these two
  // rules agree.
  FUZZ_CHECK(same(e2, cp::takeExtension(cx)));
  FUZZ_CHECK(same(s2, cp::takeExtensions(cx)));
  FUZZ_CHECK(same(bp::takeBaseName(x), cp::takeBaseName(cx)));
  FUZZ_CHECK(same(bp::combine(x, y), cp::combine(cx, cy)));
  FUZZ_CHECK(same(bp::addExtension(x, y), cp::addExtension(cx, cy)));
  FUZZ_CHECK(same(bp::replaceBaseName(x, y), cp::replaceBaseName(cx, cy)));
  FUZZ_CHECK(same(bp::makeRelative(x, y), cp::makeRelative(cx, cy)));
  FUZZ_CHECK(same(bp::makeValid(x), cp::makeValid(cx)));
  FUZZ_CHECK(bp::equalLocator(x, y) == cp::equalLocator(cx, cy));
  FUZZ_CHECK(bp::isValid(x) == cp::isValid(cx));
  FUZZ_CHECK(bp::isRelativeDrive(x) == cp::isRelativeDrive(cx));
  FUZZ_CHECK(bp::splitSearchPath(x).size() == cp::splitSearchPath(cx).size());
  // Here `y` is the extension and `x` the path. Both families must either find it or not, and the
  // results are read only when both are present.
  const auto sx = bp::stripExtension(y, x);
  const auto csx = cp::stripExtension(cy, cx);
  FUZZ_CHECK(sx.has_value() == csx.has_value() && (!sx || same(*sx, *csx)));
  // System.OsPath gives what System.OsPath.Posix gives.
  namespace fp = system_ospath;
  namespace pp = system_ospath_posix;
  const fp::OsPath ox{pp::PosixPath{x}}, oy{pp::PosixPath{y}};
  FUZZ_CHECK(fp::normalise(ox).getOsString == pp::normalise(ox.getOsString));
  FUZZ_CHECK(fp::makeRelative(ox, oy).getOsString == pp::makeRelative(ox.getOsString, oy.getOsString));
  FUZZ_CHECK(fp::replaceExtension(ox, oy).getOsString == pp::replaceExtension(ox.getOsString, oy.getOsString));
  FUZZ_CHECK((ox / oy).getOsString == pp::combine(ox.getOsString, oy.getOsString));
}

// Runs the 16-bit rules on the same raw bytes, read as pairs. An odd length in either path must
// end in the uneven-length error, and an even one must pass every check.
void windows(const ShortByteString& x, const ShortByteString& y) {
  // Computed before the try block so that the handler can use it too.
  const bool even = x.size() % 2 == 0 && y.size() % 2 == 0;
  try {
    // The conversion drops an odd last byte without complaint, so for odd lengths it is the 16-bit
    // rules themselves that have to raise the error.
    const String cx = unitsAsChars(x), cy = unitsAsChars(y);
    auto same = [](const ShortByteString& b, const String& c) { return unitsAsChars(b) == c; };
    const auto [d, r] = uw::splitDrive(x);
    FUZZ_CHECK(d + r == x);
    const auto parts = uw::splitPath(x);
    ShortByteString joined;
    for (const auto& p : parts) {
      FUZZ_CHECK(!p.empty());
      joined = joined + p;
    }
    FUZZ_CHECK(joined == x);
    const auto [f1, f2] = uw::splitFileName_(x);
    FUZZ_CHECK(f1 + f2 == x);
    FUZZ_CHECK(!uw::normalise(x).empty());
    FUZZ_CHECK(same(d, cw::splitDrive(cx).first));
    FUZZ_CHECK(same(f1, cw::splitFileName_(cx).first));
    FUZZ_CHECK(parts.size() == cw::splitPath(cx).size());
    FUZZ_CHECK(same(uw::normalise(x), cw::normalise(cx)));
    FUZZ_CHECK(cw::normalise(cx) == composedNormalise<WindowsRows>(cx));
    FUZZ_CHECK(same(uw::takeDirectory(x), cw::takeDirectory(cx)));
    FUZZ_CHECK(same(uw::takeExtension(x), cw::takeExtension(cx)));
    FUZZ_CHECK(same(uw::takeExtensions(x), cw::takeExtensions(cx)));
    FUZZ_CHECK(same(uw::dropTrailingPathSeparator(x), cw::dropTrailingPathSeparator(cx)));
    FUZZ_CHECK(same(uw::makeValid(x), cw::makeValid(cx)));
    FUZZ_CHECK(uw::isValid(x) == cw::isValid(cx));
    FUZZ_CHECK(uw::isRelative(x) == cw::isRelative(cx));
    FUZZ_CHECK(same(uw::combine(x, y), cw::combine(cx, cy)));
    FUZZ_CHECK(same(uw::addExtension(x, y), cw::addExtension(cx, cy)));
    FUZZ_CHECK(same(uw::makeRelative(x, y), cw::makeRelative(cx, cy)));
    // A surrogate unit is a character without case mapping in both families, so they agree.
    FUZZ_CHECK(uw::equalLocator(x, y) == cw::equalLocator(cx, cy));
    FUZZ_CHECK(uw::splitSearchPath(x).size() == cw::splitSearchPath(cx).size());
    // Reached only when no rule raised an error. If a length was odd, some call above should
    // already have thrown, so arriving here is a failure.
    FUZZ_CHECK(even);
  } catch (const platform::ErrorCall& e) {
    // Only an odd byte count fails, with the uneven-length error.
    FUZZ_CHECK(!even);
    // rfind from position 0 tests for a prefix, so the text after it may vary. Exceptions of other
    // types are not caught and end the run.
    FUZZ_CHECK(e.message().rfind(U"Uneven number of bytes: ", 0) == 0);
  }
}

}  // namespace

// Sends the same two paths through both families, so one input tests the byte and the 16-bit
// reading.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size == 0) return 0;
  const std::size_t rest = size - 1;
  // The cut lies between 0 and `rest` inclusive, so either path can be empty. With 5 bytes of
  // input and a first byte of 7, rest is 4 and 7 % 5 = 2, giving two bytes to each path. As it
  // comes from one byte, `x` never exceeds 255 bytes; `y` takes the remainder.
  const std::size_t cut = rest == 0 ? 0 : data[0] % (rest + 1);
  const ShortByteString x(data + 1, cut);
  const ShortByteString y(data + 1 + cut, rest - cut);
  posix(x, y);
  windows(x, y);
  return 0;
}
}  // namespace foundry
