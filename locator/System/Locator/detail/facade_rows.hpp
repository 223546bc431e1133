// The path rules of the OsPath facades (System.OsPath.Posix and .Windows), each a thin
// forwarder that unwraps its arguments, calls the module's rule instance `detail::R` and wraps
// the result with `detail::wrap`.
//
// Included inside the module's namespace, after its `detail::R`, `detail::wrap`, `detail::unwrap`
// and these macros, which it undefines at its end (no include guard: each module includes it once):
//   LOCATOR_FACADE_PATH  the path type
//   LOCATOR_FACADE_CHAR  the unit type of the separator tests
//   LOCATOR_FACADE_UNIT  the member of LOCATOR_FACADE_CHAR that holds its unit
// The includer brings in <optional>, <utility>, <vector> and System/Locator/detail/facade.hpp.

// Separators and search paths.
// Whether c is a path separator ('/'; under Windows rules also '\\').
[[nodiscard]] inline bool isPathSeparator(LOCATOR_FACADE_CHAR c) {
  return detail::R::isPathSeparator(c.LOCATOR_FACADE_UNIT);
}

// Whether c is searchPathSeparator.
[[nodiscard]] inline bool isSearchPathSeparator(LOCATOR_FACADE_CHAR c) {
  return detail::R::isSearchPathSeparator(c.LOCATOR_FACADE_UNIT);
}

// Whether c is '.'.
[[nodiscard]] inline bool isExtSeparator(LOCATOR_FACADE_CHAR c) {
  return detail::R::isExtSeparator(c.LOCATOR_FACADE_UNIT);
}

// The entries of a search-path string, in order (see the module comment for empty entries).
[[nodiscard]] inline std::vector<LOCATOR_FACADE_PATH> splitSearchPath(
    const LOCATOR_FACADE_PATH& s) {
  return locator::detail::wrapAll(detail::wrap, detail::R::splitSearchPath(detail::unwrap(s)));
}

// Drives, absolute paths and trailing separators.
// (drive, rest); drive followed by rest is x.
[[nodiscard]] inline std::pair<LOCATOR_FACADE_PATH, LOCATOR_FACADE_PATH> splitDrive(
    const LOCATOR_FACADE_PATH& x) {
  return locator::detail::wrapAll(detail::wrap, detail::R::splitDrive(detail::unwrap(x)));
}

// a and b joined, a separator put between them unless a is empty, b is empty or a ends in one.
[[nodiscard]] inline LOCATOR_FACADE_PATH joinDrive(const LOCATOR_FACADE_PATH& a,
                                                   const LOCATOR_FACADE_PATH& b) {
  return locator::detail::wrapAll(detail::wrap,
                                  detail::R::joinDrive(detail::unwrap(a), detail::unwrap(b)));
}
[[nodiscard]] inline LOCATOR_FACADE_PATH takeDrive(const LOCATOR_FACADE_PATH& x) {
  return locator::detail::wrapAll(detail::wrap, detail::R::takeDrive(detail::unwrap(x)));
}
[[nodiscard]] inline bool hasDrive(const LOCATOR_FACADE_PATH& x) {
  return detail::R::hasDrive(detail::unwrap(x));
}
[[nodiscard]] inline LOCATOR_FACADE_PATH dropDrive(const LOCATOR_FACADE_PATH& x) {
  return locator::detail::wrapAll(detail::wrap, detail::R::dropDrive(detail::unwrap(x)));
}

// Whether x is a drive and nothing else (false for the empty path).
[[nodiscard]] inline bool isDrive(const LOCATOR_FACADE_PATH& x) {
  return detail::R::isDrive(detail::unwrap(x));
}

// Whether x has no drive, or only a letter drive without a separator.
[[nodiscard]] inline bool isRelative(const LOCATOR_FACADE_PATH& x) {
  return detail::R::isRelative(detail::unwrap(x));
}
[[nodiscard]] inline bool isAbsolute(const LOCATOR_FACADE_PATH& x) {
  return detail::R::isAbsolute(detail::unwrap(x));
}
[[nodiscard]] inline bool hasTrailingPathSeparator(const LOCATOR_FACADE_PATH& x) {
  return detail::R::hasTrailingPathSeparator(detail::unwrap(x));
}
[[nodiscard]] inline LOCATOR_FACADE_PATH addTrailingPathSeparator(const LOCATOR_FACADE_PATH& x) {
  return locator::detail::wrapAll(detail::wrap,
                                  detail::R::addTrailingPathSeparator(detail::unwrap(x)));
}

// x without its trailing separators; a drive alone keeps them.
[[nodiscard]] inline LOCATOR_FACADE_PATH dropTrailingPathSeparator(const LOCATOR_FACADE_PATH& x) {
  return locator::detail::wrapAll(detail::wrap,
                                  detail::R::dropTrailingPathSeparator(detail::unwrap(x)));
}

// Combining and splitting.
// b when it is rooted or has a drive, else joinDrive(a, b); also `a / b`.
[[nodiscard]] inline LOCATOR_FACADE_PATH combine(const LOCATOR_FACADE_PATH& a,
                                                 const LOCATOR_FACADE_PATH& b) {
  return locator::detail::wrapAll(detail::wrap,
                                  detail::R::combine(detail::unwrap(a), detail::unwrap(b)));
}

// The drive, then each name with the separators that follow it; they concatenate to x.
[[nodiscard]] inline std::vector<LOCATOR_FACADE_PATH> splitPath(const LOCATOR_FACADE_PATH& x) {
  return locator::detail::wrapAll(detail::wrap, detail::R::splitPath(detail::unwrap(x)));
}

// splitPath's components without their trailing separators (a drive keeps its own).
[[nodiscard]] inline std::vector<LOCATOR_FACADE_PATH> splitDirectories(
    const LOCATOR_FACADE_PATH& x) {
  return locator::detail::wrapAll(detail::wrap, detail::R::splitDirectories(detail::unwrap(x)));
}

// File names and directories.
// (directory part, file name); "./" stands for an empty directory part.
[[nodiscard]] inline std::pair<LOCATOR_FACADE_PATH, LOCATOR_FACADE_PATH> splitFileName(
    const LOCATOR_FACADE_PATH& x) {
  return locator::detail::wrapAll(detail::wrap, detail::R::splitFileName(detail::unwrap(x)));
}
[[nodiscard]] inline LOCATOR_FACADE_PATH takeFileName(const LOCATOR_FACADE_PATH& x) {
  return locator::detail::wrapAll(detail::wrap, detail::R::takeFileName(detail::unwrap(x)));
}
[[nodiscard]] inline LOCATOR_FACADE_PATH replaceFileName(const LOCATOR_FACADE_PATH& x,
                                                         const LOCATOR_FACADE_PATH& name) {
  return locator::detail::wrapAll(
      detail::wrap, detail::R::replaceFileName(detail::unwrap(x), detail::unwrap(name)));
}
[[nodiscard]] inline LOCATOR_FACADE_PATH dropFileName(const LOCATOR_FACADE_PATH& x) {
  return locator::detail::wrapAll(detail::wrap, detail::R::dropFileName(detail::unwrap(x)));
}

// The directory part without trailing separators; "." when there is none.
[[nodiscard]] inline LOCATOR_FACADE_PATH takeDirectory(const LOCATOR_FACADE_PATH& x) {
  return locator::detail::wrapAll(detail::wrap, detail::R::takeDirectory(detail::unwrap(x)));
}

// dir joined with the file name of x.
[[nodiscard]] inline LOCATOR_FACADE_PATH replaceDirectory(const LOCATOR_FACADE_PATH& x,
                                                          const LOCATOR_FACADE_PATH& dir) {
  return locator::detail::wrapAll(
      detail::wrap, detail::R::replaceDirectory(detail::unwrap(x), detail::unwrap(dir)));
}

// Extensions and base names; extension arguments are taken with or without their dot.
// (x without its last extension, the last extension from its '.').
[[nodiscard]] inline std::pair<LOCATOR_FACADE_PATH, LOCATOR_FACADE_PATH> splitExtension(
    const LOCATOR_FACADE_PATH& x) {
  return locator::detail::wrapAll(detail::wrap, detail::R::splitExtension(detail::unwrap(x)));
}
[[nodiscard]] inline LOCATOR_FACADE_PATH takeExtension(const LOCATOR_FACADE_PATH& x) {
  return locator::detail::wrapAll(detail::wrap, detail::R::takeExtension(detail::unwrap(x)));
}

// `-<.>`: the last extension replaced (an empty ext removes it).
[[nodiscard]] inline LOCATOR_FACADE_PATH replaceExtension(const LOCATOR_FACADE_PATH& x,
                                                          const LOCATOR_FACADE_PATH& ext) {
  return locator::detail::wrapAll(
      detail::wrap, detail::R::replaceExtension(detail::unwrap(x), detail::unwrap(ext)));
}
[[nodiscard]] inline LOCATOR_FACADE_PATH dropExtension(const LOCATOR_FACADE_PATH& x) {
  return locator::detail::wrapAll(detail::wrap, detail::R::dropExtension(detail::unwrap(x)));
}

// `<.>`: ext added after a '.' (x itself when ext is empty).
[[nodiscard]] inline LOCATOR_FACADE_PATH addExtension(const LOCATOR_FACADE_PATH& x,
                                                      const LOCATOR_FACADE_PATH& ext) {
  return locator::detail::wrapAll(detail::wrap,
                                  detail::R::addExtension(detail::unwrap(x), detail::unwrap(ext)));
}

// Whether the file name contains a '.'.
[[nodiscard]] inline bool hasExtension(const LOCATOR_FACADE_PATH& x) {
  return detail::R::hasExtension(detail::unwrap(x));
}

// (x without its extensions, every extension from the file name's first '.').
[[nodiscard]] inline std::pair<LOCATOR_FACADE_PATH, LOCATOR_FACADE_PATH> splitExtensions(
    const LOCATOR_FACADE_PATH& x) {
  return locator::detail::wrapAll(detail::wrap, detail::R::splitExtensions(detail::unwrap(x)));
}
[[nodiscard]] inline LOCATOR_FACADE_PATH dropExtensions(const LOCATOR_FACADE_PATH& x) {
  return locator::detail::wrapAll(detail::wrap, detail::R::dropExtensions(detail::unwrap(x)));
}
[[nodiscard]] inline LOCATOR_FACADE_PATH takeExtensions(const LOCATOR_FACADE_PATH& x) {
  return locator::detail::wrapAll(detail::wrap, detail::R::takeExtensions(detail::unwrap(x)));
}
[[nodiscard]] inline LOCATOR_FACADE_PATH replaceExtensions(const LOCATOR_FACADE_PATH& x,
                                                           const LOCATOR_FACADE_PATH& ext) {
  return locator::detail::wrapAll(
      detail::wrap, detail::R::replaceExtensions(detail::unwrap(x), detail::unwrap(ext)));
}

// Whether ext ("." when empty) ends takeExtensions(x).
[[nodiscard]] inline bool isExtensionOf(const LOCATOR_FACADE_PATH& ext,
                                        const LOCATOR_FACADE_PATH& x) {
  return detail::R::isExtensionOf(detail::unwrap(ext), detail::unwrap(x));
}

// x without the suffix ext (a plain suffix test); x itself for an empty ext; nothing when x does not end in it.
[[nodiscard]] inline std::optional<LOCATOR_FACADE_PATH> stripExtension(
    const LOCATOR_FACADE_PATH& ext, const LOCATOR_FACADE_PATH& x) {
  return locator::detail::wrapAll(
      detail::wrap, detail::R::stripExtension(detail::unwrap(ext), detail::unwrap(x)));
}

// The file name without its last extension.
[[nodiscard]] inline LOCATOR_FACADE_PATH takeBaseName(const LOCATOR_FACADE_PATH& x) {
  return locator::detail::wrapAll(detail::wrap, detail::R::takeBaseName(detail::unwrap(x)));
}

// The file name's base replaced, its last extension kept.
[[nodiscard]] inline LOCATOR_FACADE_PATH replaceBaseName(const LOCATOR_FACADE_PATH& x,
                                                         const LOCATOR_FACADE_PATH& base) {
  return locator::detail::wrapAll(
      detail::wrap, detail::R::replaceBaseName(detail::unwrap(x), detail::unwrap(base)));
}

// Normalising, comparing and relative paths.
// One separator per run, no "." components, ".." kept; never empty.
[[nodiscard]] inline LOCATOR_FACADE_PATH normalise(const LOCATOR_FACADE_PATH& x) {
  return locator::detail::wrapAll(detail::wrap, detail::R::normalise(detail::unwrap(x)));
}

// Whether a and b are equal once normalised and stripped of trailing separators.
[[nodiscard]] inline bool equalLocator(const LOCATOR_FACADE_PATH& a, const LOCATOR_FACADE_PATH& b) {
  return detail::R::equalLocator(detail::unwrap(a), detail::unwrap(b));
}

// path relative to root when it lies under root ("." when they are equal), else path.
[[nodiscard]] inline LOCATOR_FACADE_PATH makeRelative(const LOCATOR_FACADE_PATH& root,
                                                      const LOCATOR_FACADE_PATH& path) {
  return locator::detail::wrapAll(
      detail::wrap, detail::R::makeRelative(detail::unwrap(root), detail::unwrap(path)));
}

// Validity.
// Whether x can name a file under these rules.
[[nodiscard]] inline bool isValid(const LOCATOR_FACADE_PATH& x) {
  return detail::R::isValid(detail::unwrap(x));
}

// x repaired so that isValid holds (the empty path becomes "_").
[[nodiscard]] inline LOCATOR_FACADE_PATH makeValid(const LOCATOR_FACADE_PATH& x) {
  return locator::detail::wrapAll(detail::wrap, detail::R::makeValid(detail::unwrap(x)));
}

// The right fold of combine over parts (the empty list gives the empty path).
[[nodiscard]] inline LOCATOR_FACADE_PATH joinPath(const std::vector<LOCATOR_FACADE_PATH>& parts) {
  std::vector<platform::ShortByteString> raw;
  raw.reserve(parts.size());
  for (const auto& p : parts) raw.push_back(detail::unwrap(p));
  return detail::wrap(detail::R::joinPath(raw));
}

#undef LOCATOR_FACADE_PATH
#undef LOCATOR_FACADE_CHAR
#undef LOCATOR_FACADE_UNIT
