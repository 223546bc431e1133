// The path rules that the POSIX and Windows rule modules share, each a thin forwarder to the
// module's rule instance `detail::R` (System.Locator.Posix and .Windows over characters,
// System.OsPath.Posix.Internal and .Windows.Internal over short byte strings).
//
// Included inside the module's namespace, after its `detail::R` and these macros, which it
// undefines at its end (no include guard: each module includes it once):
//   LOCATOR_ROWS_STRING  the path string type
//   LOCATOR_ROWS_UNIT    the unit type of the separator tests
//   LOCATOR_ROWS_SPEC    the functions' specifier (`inline`, or `constexpr` over characters)
// The includer brings in <optional>, <utility> and <vector>.

// Separators and search paths.
// Whether c is a path separator ('/'; under Windows rules also '\\').
[[nodiscard]] LOCATOR_ROWS_SPEC bool isPathSeparator(LOCATOR_ROWS_UNIT c) {
  return detail::R::isPathSeparator(c);
}

// Whether c is searchPathSeparator.
[[nodiscard]] LOCATOR_ROWS_SPEC bool isSearchPathSeparator(LOCATOR_ROWS_UNIT c) {
  return detail::R::isSearchPathSeparator(c);
}

// Whether c is '.'.
[[nodiscard]] LOCATOR_ROWS_SPEC bool isExtSeparator(LOCATOR_ROWS_UNIT c) {
  return detail::R::isExtSeparator(c);
}

// The entries of a search-path string, in order (see the module comment for empty entries).
[[nodiscard]] LOCATOR_ROWS_SPEC std::vector<LOCATOR_ROWS_STRING> splitSearchPath(
    const LOCATOR_ROWS_STRING& s) {
  return detail::R::splitSearchPath(s);
}

// Drives, absolute paths and trailing separators.
// (drive, rest); drive followed by rest is x.
[[nodiscard]] LOCATOR_ROWS_SPEC std::pair<LOCATOR_ROWS_STRING, LOCATOR_ROWS_STRING> splitDrive(
    const LOCATOR_ROWS_STRING& x) {
  return detail::R::splitDrive(x);
}

// a and b joined, a separator put between them unless a is empty, b is empty or a ends in one.
[[nodiscard]] LOCATOR_ROWS_SPEC LOCATOR_ROWS_STRING joinDrive(const LOCATOR_ROWS_STRING& a,
                                                              const LOCATOR_ROWS_STRING& b) {
  return detail::R::joinDrive(a, b);
}
[[nodiscard]] LOCATOR_ROWS_SPEC LOCATOR_ROWS_STRING takeDrive(const LOCATOR_ROWS_STRING& x) {
  return detail::R::takeDrive(x);
}
[[nodiscard]] LOCATOR_ROWS_SPEC bool hasDrive(const LOCATOR_ROWS_STRING& x) {
  return detail::R::hasDrive(x);
}
[[nodiscard]] LOCATOR_ROWS_SPEC LOCATOR_ROWS_STRING dropDrive(const LOCATOR_ROWS_STRING& x) {
  return detail::R::dropDrive(x);
}

// Whether x is a drive and nothing else (false for the empty path).
[[nodiscard]] LOCATOR_ROWS_SPEC bool isDrive(const LOCATOR_ROWS_STRING& x) {
  return detail::R::isDrive(x);
}

// Whether x has no drive, or only a letter drive without a separator.
[[nodiscard]] LOCATOR_ROWS_SPEC bool isRelative(const LOCATOR_ROWS_STRING& x) {
  return detail::R::isRelative(x);
}
[[nodiscard]] LOCATOR_ROWS_SPEC bool isAbsolute(const LOCATOR_ROWS_STRING& x) {
  return detail::R::isAbsolute(x);
}

[[nodiscard]] LOCATOR_ROWS_SPEC bool hasTrailingPathSeparator(const LOCATOR_ROWS_STRING& x) {
  return detail::R::hasTrailingPathSeparator(x);
}
[[nodiscard]] LOCATOR_ROWS_SPEC LOCATOR_ROWS_STRING
addTrailingPathSeparator(const LOCATOR_ROWS_STRING& x) {
  return detail::R::addTrailingPathSeparator(x);
}

// x without its trailing separators; a drive alone keeps them.
[[nodiscard]] LOCATOR_ROWS_SPEC LOCATOR_ROWS_STRING
dropTrailingPathSeparator(const LOCATOR_ROWS_STRING& x) {
  return detail::R::dropTrailingPathSeparator(x);
}

// Combining and splitting (`</>`).
// b when it is rooted or has a drive, else joinDrive(a, b).
[[nodiscard]] LOCATOR_ROWS_SPEC LOCATOR_ROWS_STRING combine(const LOCATOR_ROWS_STRING& a,
                                                            const LOCATOR_ROWS_STRING& b) {
  return detail::R::combine(a, b);
}

// The drive, then each name with the separators that follow it; they concatenate to x.
[[nodiscard]] LOCATOR_ROWS_SPEC std::vector<LOCATOR_ROWS_STRING> splitPath(
    const LOCATOR_ROWS_STRING& x) {
  return detail::R::splitPath(x);
}

// splitPath's components without their trailing separators (a drive keeps its own).
[[nodiscard]] LOCATOR_ROWS_SPEC std::vector<LOCATOR_ROWS_STRING> splitDirectories(
    const LOCATOR_ROWS_STRING& x) {
  return detail::R::splitDirectories(x);
}

// File names and directories.
// (directory part, file name); "./" stands for an empty directory part.
[[nodiscard]] LOCATOR_ROWS_SPEC std::pair<LOCATOR_ROWS_STRING, LOCATOR_ROWS_STRING> splitFileName(
    const LOCATOR_ROWS_STRING& x) {
  return detail::R::splitFileName(x);
}
[[nodiscard]] LOCATOR_ROWS_SPEC LOCATOR_ROWS_STRING takeFileName(const LOCATOR_ROWS_STRING& x) {
  return detail::R::takeFileName(x);
}
[[nodiscard]] LOCATOR_ROWS_SPEC LOCATOR_ROWS_STRING
replaceFileName(const LOCATOR_ROWS_STRING& x, const LOCATOR_ROWS_STRING& name) {
  return detail::R::replaceFileName(x, name);
}
[[nodiscard]] LOCATOR_ROWS_SPEC LOCATOR_ROWS_STRING dropFileName(const LOCATOR_ROWS_STRING& x) {
  return detail::R::dropFileName(x);
}

// The directory part without trailing separators; "." when there is none.
[[nodiscard]] LOCATOR_ROWS_SPEC LOCATOR_ROWS_STRING takeDirectory(const LOCATOR_ROWS_STRING& x) {
  return detail::R::takeDirectory(x);
}

// dir joined with the file name of x.
[[nodiscard]] LOCATOR_ROWS_SPEC LOCATOR_ROWS_STRING
replaceDirectory(const LOCATOR_ROWS_STRING& x, const LOCATOR_ROWS_STRING& dir) {
  return detail::R::replaceDirectory(x, dir);
}

// Extensions and base names; extension arguments are taken with or without their dot.
// (x without its last extension, the last extension from its '.').
[[nodiscard]] LOCATOR_ROWS_SPEC std::pair<LOCATOR_ROWS_STRING, LOCATOR_ROWS_STRING> splitExtension(
    const LOCATOR_ROWS_STRING& x) {
  return detail::R::splitExtension(x);
}
[[nodiscard]] LOCATOR_ROWS_SPEC LOCATOR_ROWS_STRING takeExtension(const LOCATOR_ROWS_STRING& x) {
  return detail::R::takeExtension(x);
}

// `-<.>`: the last extension replaced (an empty ext removes it).
[[nodiscard]] LOCATOR_ROWS_SPEC LOCATOR_ROWS_STRING
replaceExtension(const LOCATOR_ROWS_STRING& x, const LOCATOR_ROWS_STRING& ext) {
  return detail::R::replaceExtension(x, ext);
}
[[nodiscard]] LOCATOR_ROWS_SPEC LOCATOR_ROWS_STRING dropExtension(const LOCATOR_ROWS_STRING& x) {
  return detail::R::dropExtension(x);
}

// `<.>`: ext added after a '.' (x itself when ext is empty).
[[nodiscard]] LOCATOR_ROWS_SPEC LOCATOR_ROWS_STRING addExtension(const LOCATOR_ROWS_STRING& x,
                                                                 const LOCATOR_ROWS_STRING& ext) {
  return detail::R::addExtension(x, ext);
}

// Whether the file name contains a '.'.
[[nodiscard]] LOCATOR_ROWS_SPEC bool hasExtension(const LOCATOR_ROWS_STRING& x) {
  return detail::R::hasExtension(x);
}

// (x without its extensions, every extension from the file name's first '.').
[[nodiscard]] LOCATOR_ROWS_SPEC std::pair<LOCATOR_ROWS_STRING, LOCATOR_ROWS_STRING> splitExtensions(
    const LOCATOR_ROWS_STRING& x) {
  return detail::R::splitExtensions(x);
}
[[nodiscard]] LOCATOR_ROWS_SPEC LOCATOR_ROWS_STRING dropExtensions(const LOCATOR_ROWS_STRING& x) {
  return detail::R::dropExtensions(x);
}
[[nodiscard]] LOCATOR_ROWS_SPEC LOCATOR_ROWS_STRING takeExtensions(const LOCATOR_ROWS_STRING& x) {
  return detail::R::takeExtensions(x);
}
[[nodiscard]] LOCATOR_ROWS_SPEC LOCATOR_ROWS_STRING
replaceExtensions(const LOCATOR_ROWS_STRING& x, const LOCATOR_ROWS_STRING& ext) {
  return detail::R::replaceExtensions(x, ext);
}

// Whether ext ("." when empty) ends takeExtensions(x).
[[nodiscard]] LOCATOR_ROWS_SPEC bool isExtensionOf(const LOCATOR_ROWS_STRING& ext,
                                                   const LOCATOR_ROWS_STRING& x) {
  return detail::R::isExtensionOf(ext, x);
}

// x without the suffix ext (a plain suffix test); x itself for an empty ext; nothing when x does not end in it.
[[nodiscard]] LOCATOR_ROWS_SPEC std::optional<LOCATOR_ROWS_STRING> stripExtension(
    const LOCATOR_ROWS_STRING& ext, const LOCATOR_ROWS_STRING& x) {
  return detail::R::stripExtension(ext, x);
}

// The file name without its last extension.
[[nodiscard]] LOCATOR_ROWS_SPEC LOCATOR_ROWS_STRING takeBaseName(const LOCATOR_ROWS_STRING& x) {
  return detail::R::takeBaseName(x);
}

// The file name's base replaced, its last extension kept.
[[nodiscard]] LOCATOR_ROWS_SPEC LOCATOR_ROWS_STRING
replaceBaseName(const LOCATOR_ROWS_STRING& x, const LOCATOR_ROWS_STRING& base) {
  return detail::R::replaceBaseName(x, base);
}

// Normalising, comparing and relative paths.
// One separator per run, no "." components, ".." kept; never empty.
[[nodiscard]] LOCATOR_ROWS_SPEC LOCATOR_ROWS_STRING normalise(const LOCATOR_ROWS_STRING& x) {
  return detail::R::normalise(x);
}

// Whether a and b are equal once normalised and stripped of trailing separators.
[[nodiscard]] LOCATOR_ROWS_SPEC bool equalLocator(const LOCATOR_ROWS_STRING& a,
                                                  const LOCATOR_ROWS_STRING& b) {
  return detail::R::equalLocator(a, b);
}

// path relative to root when it lies under root ("." when they are equal), else path.
[[nodiscard]] LOCATOR_ROWS_SPEC LOCATOR_ROWS_STRING makeRelative(const LOCATOR_ROWS_STRING& root,
                                                                 const LOCATOR_ROWS_STRING& path) {
  return detail::R::makeRelative(root, path);
}

// The anchor of x as makeRelative compares it (case-folded, separators made pathSeparator).
[[nodiscard]] LOCATOR_ROWS_SPEC LOCATOR_ROWS_STRING
makeRelative_takeAbs(const LOCATOR_ROWS_STRING& x) {
  return detail::R::makeRelative_takeAbs(x);
}

// x without its anchor.
[[nodiscard]] LOCATOR_ROWS_SPEC LOCATOR_ROWS_STRING
makeRelative_dropAbs(const LOCATOR_ROWS_STRING& x) {
  return detail::R::makeRelative_dropAbs(x);
}

// Validity.
// Whether x can name a file under these rules.
[[nodiscard]] LOCATOR_ROWS_SPEC bool isValid(const LOCATOR_ROWS_STRING& x) {
  return detail::R::isValid(x);
}

// x repaired so that isValid holds (the empty path becomes "_").
[[nodiscard]] LOCATOR_ROWS_SPEC LOCATOR_ROWS_STRING makeValid(const LOCATOR_ROWS_STRING& x) {
  return detail::R::makeValid(x);
}

// The right fold of combine over parts, in one pass (the empty list gives the empty path).
[[nodiscard]] LOCATOR_ROWS_SPEC LOCATOR_ROWS_STRING
joinPath(const std::vector<LOCATOR_ROWS_STRING>& parts) {
  return detail::R::joinPath(parts);
}
template <class Range>
[[nodiscard]] LOCATOR_ROWS_SPEC LOCATOR_ROWS_STRING joinPath(const Range& parts) {
  return detail::R::joinPath(parts);
}

#undef LOCATOR_ROWS_STRING
#undef LOCATOR_ROWS_UNIT
#undef LOCATOR_ROWS_SPEC
