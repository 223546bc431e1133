// locator/System/Locator/detail/rules.hpp
//
// The one body of the path rules, a class template over a family traits type; not to be
// included directly: the rule modules (System.Locator.Posix, System.Locator.Windows,
// System.OsPath.Posix.Internal, System.OsPath.Windows.Internal) are thin forwarders to it.
//
// A family says what a path is made of:
//   Unit, Str         the unit type and the string type;
//   windows           POSIX or Windows rules;
//   units(s)          the one way to read a string's units: a view with size() and operator[]
//                     (the 16-bit families check the byte count first, so an odd count fails
//                     exactly where a rule reads units, and nowhere else);
//   null(s)           the emptiness test, which reads nothing;
//   slice(v, i, j)    units i to j of a view as a fresh string of exactly that length;
//   fromUnits(p, n)   a fresh string of n units;
//   buildUnits(n, fill) a fresh string of n units that fill(out) writes with out.put(u);
//   append(a, b)      a followed by b, reading neither (a byte concatenation);
//   appendCons(a,u,b) a, the unit u, then b; b is read (as putting a unit in front of it does);
//   stripSuffixRaw(x, needle)  x without the suffix needle, compared without reading x as units;
//   ascii<Cs...>()    a constant string of ASCII units (static bytes where the store can);
//   upper(u), lower(u) the Unicode simple case mappings as the family applies them (whole code
//                     points for characters; for 16-bit units the unit's value, low 16 bits kept);
//   foldAbs(u)        the folding of makeRelative_takeAbs (bytes: the low 8 bits).
//
// Everything is constexpr, so the literals run the same body in constant expressions.
#pragma once

#include <cstddef>
#include <optional>
#include <utility>
#include <vector>

namespace foundry::locator::detail {

template <class F>
struct Rules {
  using Str = typename F::Str;
  using Unit = typename F::Unit;
  using Pair = std::pair<Str, Str>;
  using View = decltype(F::units(std::declval<const Str&>()));
  static constexpr bool W = F::windows;
  using size_t = std::size_t;

  // ---- units -----------------------------------------------------------------------------

  static constexpr char32_t code(Unit u) { return static_cast<char32_t>(u); }
  static constexpr Unit unit(char c) { return static_cast<Unit>(static_cast<unsigned char>(c)); }
  static constexpr bool isSep(char32_t c) { return c == U'/' || (W && c == U'\\'); }
  static constexpr bool isLetter(char32_t c) {
    return (c >= U'a' && c <= U'z') || (c >= U'A' && c <= U'Z');
  }
  static constexpr char32_t sepCode = W ? U'\\' : U'/';

  static constexpr Str ascii(const char* s) {
    std::vector<Unit> buf;
    for (; *s; ++s) buf.push_back(unit(*s));
    return F::fromUnits(buf.data(), buf.size());
  }
  static constexpr Str single(char32_t c) {
    const Unit u = static_cast<Unit>(c);
    return F::fromUnits(&u, 1);
  }
  static constexpr Str empty() { return F::fromUnits(nullptr, 0); }
  static constexpr Str dotPath() { return F::template ascii<'.'>(); }
  static constexpr Str sepPath() {
    if constexpr (W)
      return F::template ascii<'\\'>();
    else
      return F::template ascii<'/'>();
  }
  static constexpr Str currentDir() { return F::template ascii<'.', '/'>(); }

  // Units [b, e) of v, the whole string x itself when they are all of it.
  static constexpr Str cut(const Str& x, const View& v, size_t b, size_t e) {
    if (b == 0 && e == v.size()) return x;
    return F::slice(v, b, e);
  }

  // ---- separators and search paths -------------------------------------------------------

  static constexpr Unit pathSeparator() { return static_cast<Unit>(sepCode); }
  static constexpr std::vector<Unit> pathSeparators() {
    if constexpr (W)
      return {unit('\\'), unit('/')};
    else
      return {unit('/')};
  }
  static constexpr Unit searchPathSeparator() { return unit(W ? ';' : ':'); }
  static constexpr Unit extSeparator() { return unit('.'); }
  static constexpr bool isPathSeparator(Unit u) { return isSep(code(u)); }
  static constexpr bool isSearchPathSeparator(Unit u) { return u == searchPathSeparator(); }
  static constexpr bool isExtSeparator(Unit u) { return code(u) == U'.'; }

  static constexpr std::vector<Str> splitSearchPath(const Str& s) {
    const View v = F::units(s);
    const char32_t cut_at = code(searchPathSeparator());
    std::vector<Str> out;
    size_t b = 0;
    for (size_t i = 0;; ++i) {
      if (i < v.size() && code(v[i]) != cut_at) continue;
      if (b == i) {
        if constexpr (!W) out.push_back(dotPath());
      } else if (W && i - b >= 2 && code(v[b]) == U'"' && code(v[i - 1]) == U'"') {
        out.push_back(F::slice(v, b + 1, i - 1));
      } else {
        out.push_back(cut(s, v, b, i));
      }
      if (i == v.size()) break;
      b = i + 1;
    }
    return out;
  }

  // ---- the drive grammar, on units [b, e) of a view; results are end positions -----------

  static constexpr size_t sepRun(const View& v, size_t i, size_t e) {
    while (i < e && isSep(code(v[i]))) ++i;
    return i;
  }
  static constexpr std::optional<size_t> driveLetter(const View& v, size_t b, size_t e) {
    if (e - b < 2 || !isLetter(code(v[b])) || code(v[b + 1]) != U':') return std::nullopt;
    return sepRun(v, b + 2, e);
  }
  static constexpr size_t shareName(const View& v, size_t b, size_t e) {
    size_t i = b;
    while (i < e && !isSep(code(v[i]))) ++i;
    return sepRun(v, i, e);
  }
  static constexpr std::optional<size_t> driveShare(const View& v, size_t b, size_t e) {
    if (e - b < 2 || !isSep(code(v[b])) || !isSep(code(v[b + 1]))) return std::nullopt;
    return shareName(v, b + 2, e);
  }
  static constexpr std::optional<size_t> driveUNC(const View& v, size_t b, size_t e) {
    if (e - b < 4 || !isSep(code(v[b])) || !isSep(code(v[b + 1])) || code(v[b + 2]) != U'?' ||
        !isSep(code(v[b + 3])))
      return std::nullopt;
    const size_t y = b + 4;
    if (e - y >= 4 && code(F::upper(v[y])) == U'U' && code(F::upper(v[y + 1])) == U'N' &&
        code(F::upper(v[y + 2])) == U'C' && isSep(code(F::upper(v[y + 3]))))
      return shareName(v, y + 4, e);
    return driveLetter(v, y, e);
  }
  static constexpr size_t driveEnd(const View& v, size_t b, size_t e) {
    if constexpr (!W) {
      return sepRun(v, b, e);
    } else {
      // Every drive starts with a separator or with a letter and ':'.
      if (e - b < 2 || (!isSep(code(v[b])) && code(v[b + 1]) != U':')) return b;
      if (auto d = driveLetter(v, b, e)) return *d;
      if (auto d = driveUNC(v, b, e)) return *d;
      if (auto d = driveShare(v, b, e)) return *d;
      return b;
    }
  }
  static constexpr bool isDriveRange(const View& v, size_t b, size_t e) {
    return e > b && driveEnd(v, b, e) == e;
  }

  static constexpr std::optional<Pair> readWith(const Str& x, const View& v,
                                                std::optional<size_t> d) {
    if (!d) return std::nullopt;
    return Pair{cut(x, v, 0, *d), cut(x, v, *d, v.size())};
  }
  static constexpr std::optional<Pair> readDriveLetter(const Str& x) {
    const View v = F::units(x);
    return readWith(x, v, driveLetter(v, 0, v.size()));
  }
  static constexpr std::optional<Pair> readDriveUNC(const Str& x) {
    const View v = F::units(x);
    return readWith(x, v, driveUNC(v, 0, v.size()));
  }
  static constexpr std::optional<Pair> readDriveShare(const Str& x) {
    const View v = F::units(x);
    return readWith(x, v, driveShare(v, 0, v.size()));
  }
  static constexpr Pair readDriveShareName(const Str& x) {
    const View v = F::units(x);
    const size_t k = shareName(v, 0, v.size());
    return {cut(x, v, 0, k), cut(x, v, k, v.size())};
  }
  static constexpr Pair addSlash(const Str& prefix, const Str& s) {
    const View v = F::units(s);
    const size_t k = sepRun(v, 0, v.size());
    return {F::append(prefix, cut(s, v, 0, k)), cut(s, v, k, v.size())};
  }

  // ---- drives, absolute paths, trailing separators ---------------------------------------

  static constexpr Pair splitDrive(const Str& x) {
    const View v = F::units(x);
    const size_t d = driveEnd(v, 0, v.size());
    return {cut(x, v, 0, d), cut(x, v, d, v.size())};
  }
  static constexpr Str takeDrive(const Str& x) {
    const View v = F::units(x);
    return cut(x, v, 0, driveEnd(v, 0, v.size()));
  }
  static constexpr Str dropDrive(const Str& x) {
    const View v = F::units(x);
    return cut(x, v, driveEnd(v, 0, v.size()), v.size());
  }
  static constexpr bool hasDrive(const Str& x) {
    const View v = F::units(x);
    return driveEnd(v, 0, v.size()) != 0;
  }
  static constexpr bool isDrive(const Str& x) {
    if (F::null(x)) return false;
    const View v = F::units(x);
    return isDriveRange(v, 0, v.size());
  }
  // POSIX only: a letter and a colon that no '/' follows.
  static constexpr bool isRelativeDrive(const Str& x) {
    const View v = F::units(x);
    auto d = driveLetter(v, 0, v.size());
    return d && *d == 2;
  }
  static constexpr bool isRelativeView(const View& v) {
    const size_t d = driveEnd(v, 0, v.size());
    if (d == 0) return true;
    auto l = driveLetter(v, 0, d);
    return l && *l == 2;
  }
  static constexpr bool isRelative(const Str& x) { return isRelativeView(F::units(x)); }
  static constexpr bool isAbsolute(const Str& x) { return !isRelative(x); }

  // Whether joinDrive puts a separator after a (a non-empty, its units in v).
  static constexpr bool needsSep(const View& v, size_t b, size_t e) {
    if (isSep(code(v[e - 1]))) return false;
    if (W && e - b == 2 && isLetter(code(v[b])) && code(v[b + 1]) == U':') return false;
    return true;
  }
  static constexpr Str joinDrive(const Str& a, const Str& b) {
    if (F::null(a)) return b;
    if (F::null(b)) return a;
    const View va = F::units(a);
    if (!needsSep(va, 0, va.size())) return F::append(a, b);
    return F::appendCons(a, pathSeparator(), b);
  }

  static constexpr bool hasTrailingPathSeparator(const Str& x) {
    if (F::null(x)) return false;
    const View v = F::units(x);
    return isSep(code(v[v.size() - 1]));
  }
  static constexpr Str addTrailingPathSeparator(const Str& x) {
    if (hasTrailingPathSeparator(x)) return x;
    const Unit s = pathSeparator();
    return F::append(x, F::fromUnits(&s, 1));
  }
  // dropTrailingPathSeparator of units [b, e): the range it keeps.
  static constexpr std::pair<size_t, size_t> dropTrailingRange(const View& v, size_t b, size_t e) {
    if (e == b || !isSep(code(v[e - 1]))) return {b, e};
    if (isDriveRange(v, b, e)) return {b, e};
    size_t k = e;
    while (k > b && isSep(code(v[k - 1]))) --k;
    if (k == b) return {e - 1, e};
    return {b, k};
  }
  static constexpr Str dropTrailingPathSeparator(const Str& x) {
    if (F::null(x)) return x;
    const View v = F::units(x);
    auto [b, e] = dropTrailingRange(v, 0, v.size());
    return cut(x, v, b, e);
  }

  // ---- combining and splitting -----------------------------------------------------------

  static constexpr Str combine(const Str& a, const Str& b) {
    if (!F::null(b)) {
      const View vb = F::units(b);
      if (isSep(code(vb[0])) || driveEnd(vb, 0, vb.size()) != 0) return b;
    }
    return joinDrive(a, b);
  }

  // The joined form of parts [first, last): the right fold of combine, in one pass from the
  // right that finds where the fold restarts and then one copy. Parts are given through get(i).
  template <class Get>
  static constexpr Str joinParts(size_t count, Get get) {
    // Walk from the right as the fold does: acc starts empty; each part either leaves acc as it
    // is (acc is rooted or has a drive), becomes acc (acc empty), or is joined in front.
    size_t start = count;  // parts [start, count) make up acc
    size_t accParts = 0;   // non-empty parts in acc
    bool accDominates = false;
    bool accOddKnown = false;  // acc's head still unread (it may have an odd byte count)
    for (size_t k = count; k-- > 0;) {
      const Str& x = get(k);
      if (accParts != 0) {
        if (accOddKnown) {
          // The fold reads acc here: build it so that the family's check sees the real string.
          (void)F::units(materialise(start, count, get));
          accOddKnown = false;
          const Str& head = firstNonEmpty(start, count, get);
          const View vh = F::units(head);
          accDominates = isSep(code(vh[0])) || driveEnd(vh, 0, vh.size()) != 0;
        }
        if (accDominates) continue;
        if (F::null(x)) {
          start = k;
          continue;
        }
        (void)F::units(x);
        start = k;
        ++accParts;
        const View vx = F::units(x);
        accDominates = isSep(code(vx[0])) || driveEnd(vx, 0, vx.size()) != 0;
      } else {
        start = k;
        if (!F::null(x)) {
          accParts = 1;
          accOddKnown = true;  // combine(x, empty) returns x unread
        }
      }
    }
    if (accParts == 0) return empty();
    if (accParts == 1) return firstNonEmpty(start, count, get);
    return materialise(start, count, get);
  }
  template <class Get>
  static constexpr const Str& firstNonEmpty(size_t b, size_t e, Get get) {
    for (size_t k = b; k < e; ++k)
      if (!F::null(get(k))) return get(k);
    return get(b);
  }
  // Parts [b, e) joined left to right as joinDrive joins them, skipping the empty ones.
  template <class Get>
  static constexpr Str materialise(size_t b, size_t e, Get get) {
    auto fill = [&](auto& out) {
      const Str* prev = nullptr;
      for (size_t k = b; k < e; ++k) {
        const Str& x = get(k);
        if (F::null(x)) continue;
        if (prev != nullptr) {
          const View vp = F::units(*prev);
          if (needsSep(vp, 0, vp.size())) out.put(pathSeparator());
        }
        const View vx = F::units(x);
        for (size_t i = 0; i < vx.size(); ++i) out.put(vx[i]);
        prev = &x;
      }
    };
    Counter c;
    fill(c);
    return F::buildUnits(c.n, fill);
  }
  template <class Range>
  static constexpr Str joinPath(const Range& parts) {
    std::vector<const Str*> ps;
    for (const Str& p : parts) ps.push_back(&p);
    return joinParts(ps.size(), [&](size_t i) -> const Str& { return *ps[i]; });
  }

  // splitPath's components of units [b, e) as ranges: the drive, then name and separator runs.
  static constexpr std::vector<std::pair<size_t, size_t>> pathRanges(const View& v, size_t b,
                                                                     size_t e) {
    std::vector<std::pair<size_t, size_t>> out;
    const size_t d = driveEnd(v, b, e);
    if (d != b) out.push_back({b, d});
    size_t i = d;
    while (i < e) {
      size_t j = i;
      while (j < e && !isSep(code(v[j]))) ++j;
      j = sepRun(v, j, e);
      out.push_back({i, j});
      i = j;
    }
    return out;
  }
  static constexpr std::vector<Str> splitPath(const Str& x) {
    const View v = F::units(x);
    std::vector<Str> out;
    for (auto [b, e] : pathRanges(v, 0, v.size())) out.push_back(cut(x, v, b, e));
    return out;
  }
  static constexpr std::vector<Str> splitDirectories(const Str& x) {
    const View v = F::units(x);
    std::vector<Str> out;
    for (auto [b, e] : pathRanges(v, 0, v.size())) {
      auto [db, de] = dropTrailingRange(v, b, e);
      out.push_back(cut(x, v, db, de));
    }
    return out;
  }

  // ---- file names and directories --------------------------------------------------------

  // The core split of units [b, e): the position where the file name starts.
  static constexpr size_t coreSplit(const View& v, size_t b, size_t e) {
    size_t k = e;
    while (k > b && !isSep(code(v[k - 1]))) --k;
    if constexpr (!W) {
      return k;
    } else {
      if (k == b) {
        auto l = driveLetter(v, b, e);
        return l ? *l : b;
      }
      if (k - b == 1 || !isSep(code(v[b]))) return k;
      if (k - b == 2) return e;
      auto u = driveUNC(v, b, k);
      if (!u || *u != k) return k;
      if (code(v[k - 2]) == U':') return k;
      return e;
    }
  }
  static constexpr Pair splitFileName_(const Str& x) {
    const View v = F::units(x);
    const size_t k = coreSplit(v, 0, v.size());
    return {cut(x, v, 0, k), cut(x, v, k, v.size())};
  }
  static constexpr Pair splitFileName(const Str& x) {
    const View v = F::units(x);
    const size_t k = coreSplit(v, 0, v.size());
    if (k == 0) return {currentDir(), cut(x, v, k, v.size())};
    return {cut(x, v, 0, k), cut(x, v, k, v.size())};
  }
  static constexpr Str takeFileName(const Str& x) {
    const View v = F::units(x);
    return cut(x, v, coreSplit(v, 0, v.size()), v.size());
  }
  static constexpr Str dropFileName(const Str& x) {
    const View v = F::units(x);
    const size_t k = coreSplit(v, 0, v.size());
    if (k == 0) return currentDir();
    return cut(x, v, 0, k);
  }
  static constexpr Str replaceFileName(const Str& x, const Str& name) {
    const View v = F::units(x);
    return combine(cut(x, v, 0, coreSplit(v, 0, v.size())), name);
  }
  static constexpr Str takeDirectory(const Str& x) {
    const View v = F::units(x);
    const size_t k = coreSplit(v, 0, v.size());
    if (k == 0) return dotPath();
    auto [b, e] = dropTrailingRange(v, 0, k);
    return cut(x, v, b, e);
  }
  static constexpr Str replaceDirectory(const Str& x, const Str& dir) {
    const Str name = takeFileName(x);
    return joinDrive(dir, name);
  }

  // ---- extensions ------------------------------------------------------------------------

  // splitExtension of units [b, e): where the last extension starts, e when there is none.
  static constexpr size_t extStart(const View& v, size_t b, size_t e) {
    size_t p = e;
    while (p > b && code(v[p - 1]) != U'.') --p;
    if (p == b) return e;
    const size_t dot = p - 1;
    if constexpr (W) {
      std::optional<size_t> d = driveLetter(v, b, p);
      if (!d) d = driveUNC(v, b, p);
      if (!d) d = driveShare(v, b, p);
      if (d && *d == p) return e;
    }
    for (size_t i = p; i < e; ++i)
      if (isSep(code(v[i]))) return e;
    return dot;
  }
  static constexpr Pair splitExtension(const Str& x) {
    const View v = F::units(x);
    const size_t s = extStart(v, 0, v.size());
    return {cut(x, v, 0, s), cut(x, v, s, v.size())};
  }
  static constexpr Str takeExtension(const Str& x) {
    const View v = F::units(x);
    return cut(x, v, extStart(v, 0, v.size()), v.size());
  }
  static constexpr Str dropExtension(const Str& x) {
    const View v = F::units(x);
    return cut(x, v, 0, extStart(v, 0, v.size()));
  }
  // addExtension of units [0, end) of x (its view v) and ext.
  static constexpr Str addExtensionTo(const Str& x, const View& v, size_t end, const Str& ext) {
    if (F::null(ext)) return cut(x, v, 0, end);
    const size_t d = driveEnd(v, 0, end);
    const View ve = F::units(ext);
    const bool dotted = code(ve[0]) == U'.';
    const bool sep = d != 0 && needsSep(v, 0, d);
    return F::buildUnits(end + ve.size() + (dotted ? 0 : 1) + (sep ? 1 : 0), [&](auto& out) {
      for (size_t i = 0; i < d; ++i) out.put(v[i]);
      if (sep) out.put(pathSeparator());
      for (size_t i = d; i < end; ++i) out.put(v[i]);
      if (!dotted) out.put(unit('.'));
      for (size_t i = 0; i < ve.size(); ++i) out.put(ve[i]);
    });
  }
  static constexpr Str addExtension(const Str& x, const Str& ext) {
    if (F::null(ext)) return x;
    const View v = F::units(x);
    return addExtensionTo(x, v, v.size(), ext);
  }
  static constexpr Str replaceExtension(const Str& x, const Str& ext) {
    const View v = F::units(x);
    return addExtensionTo(x, v, extStart(v, 0, v.size()), ext);
  }
  static constexpr bool hasExtension(const Str& x) {
    const View v = F::units(x);
    for (size_t i = coreSplit(v, 0, v.size()); i < v.size(); ++i)
      if (code(v[i]) == U'.') return true;
    return false;
  }
  static constexpr size_t extsStart(const View& v, size_t b, size_t e) {
    size_t i = coreSplit(v, b, e);
    while (i < e && code(v[i]) != U'.') ++i;
    return i;
  }
  static constexpr Pair splitExtensions(const Str& x) {
    const View v = F::units(x);
    const size_t s = extsStart(v, 0, v.size());
    return {cut(x, v, 0, s), cut(x, v, s, v.size())};
  }
  static constexpr Str dropExtensions(const Str& x) {
    const View v = F::units(x);
    return cut(x, v, 0, extsStart(v, 0, v.size()));
  }
  static constexpr Str takeExtensions(const Str& x) {
    const View v = F::units(x);
    return cut(x, v, extsStart(v, 0, v.size()), v.size());
  }
  static constexpr Str replaceExtensions(const Str& x, const Str& ext) {
    const View v = F::units(x);
    return addExtensionTo(x, v, extsStart(v, 0, v.size()), ext);
  }
  // The dotted form of an extension argument; the empty one is ‹.›.
  static constexpr Str needle(const Str& ext) {
    if (F::null(ext)) return dotPath();
    const View ve = F::units(ext);
    if (code(ve[0]) == U'.') return ext;
    return F::appendCons(empty(), unit('.'), ext);
  }
  static constexpr bool isExtensionOf(const Str& ext, const Str& x) {
    const Str n = needle(ext);
    const View vn = F::units(n);
    const View v = F::units(x);
    const size_t s = extsStart(v, 0, v.size());
    if (v.size() - s < vn.size()) return false;
    const size_t off = v.size() - vn.size();
    for (size_t i = 0; i < vn.size(); ++i)
      if (v[off + i] != vn[i]) return false;
    return true;
  }
  static constexpr std::optional<Str> stripExtension(const Str& ext, const Str& x) {
    if (F::null(ext)) return x;
    return F::stripSuffixRaw(x, needle(ext));
  }
  static constexpr Str takeBaseName(const Str& x) {
    const View v = F::units(x);
    const size_t k = coreSplit(v, 0, v.size());
    // splitExtension of the file name, which is read on its own (its drive grammar included).
    const Str name = cut(x, v, k, v.size());
    const View vn = F::units(name);
    return cut(name, vn, 0, extStart(vn, 0, vn.size()));
  }
  static constexpr Str replaceBaseName(const Str& x, const Str& base) {
    const View v = F::units(x);
    const size_t k = coreSplit(v, 0, v.size());
    const Str name = cut(x, v, k, v.size());
    const View vn = F::units(name);
    const Str ext = cut(name, vn, extStart(vn, 0, vn.size()), vn.size());
    return joinDrive(cut(x, v, 0, k), addExtension(base, ext));
  }

  // ---- normalising and comparing ---------------------------------------------------------

  // Steps 3 to 5 of normalise over the rest [d, n): each component of splitDirectories, the
  // root one marked (it stands for the separator path), the ‹.› ones left out.
  template <class Visit>
  static constexpr void restComponents(const View& v, size_t d, size_t n, Visit visit) {
    bool first = true;
    auto one = [&](size_t cb, size_t ce) {
      auto [b, e] = dropTrailingRange(v, cb, ce);
      bool root = false;
      if (first) {
        root = true;
        for (size_t i = b; i < e; ++i)
          if (!isSep(code(v[i]))) root = false;
      }
      first = false;
      if (!root && e - b == 1 && code(v[b]) == U'.') return;
      visit(b, e, root);
    };
    const size_t d2 = driveEnd(v, d, n);
    if (d2 != d) one(d, d2);
    for (size_t i = d2; i < n;) {
      size_t j = i;
      while (j < n && !isSep(code(v[j]))) ++j;
      j = sepRun(v, j, n);
      one(i, j);
      i = j;
    }
  }
  // A unit sink that only counts and remembers the last unit.
  struct Counter {
    size_t n = 0;
    char32_t last = 0;
    constexpr void put(Unit u) {
      ++n;
      last = code(u);
    }
  };

  // One pass over the input writes the result into a scratch buffer (a join that restarts at a
  // component drops what was written after the drive); the result is the input itself when it
  // is already normal, else one exact-size copy.
  static constexpr Str normalise(const Str& x) {
    const View v = F::units(x);
    const size_t n = v.size();
    // Room for the drive (one unit more for a letter drive's ':'), the separator after a share,
    // the components and a trailing separator or '.'.
    const size_t room = n + 4;
    constexpr size_t kSmall = 256;
    Unit small[kSmall];
    std::vector<Unit> big;
    Unit* buf = small;
    if (std::is_constant_evaluated() || room > kSmall) {
      big.resize(room);
      buf = big.data();
    }
    const size_t d = driveEnd(v, 0, n);
    std::optional<size_t> letter;
    if constexpr (W) letter = driveLetter(v, 0, d);
    // Step 2: the normalised drive.
    size_t len = 0;
    if (d != 0) {
      if constexpr (!W) {
        buf[len++] = pathSeparator();
      } else if (letter) {
        buf[len++] = F::upper(v[0]);
        buf[len++] = unit(':');
        if (*letter > 2) buf[len++] = pathSeparator();
      } else {
        for (size_t i = 0; i < d; ++i) buf[len++] = isSep(code(v[i])) ? pathSeparator() : v[i];
      }
    }
    const size_t driveLen = len;
    const char32_t driveLast = driveLen != 0 ? code(buf[driveLen - 1]) : 0;
    // joinDrive of the drive and the joined components puts a separator between them only after
    // a share or long-form drive that does not end in one: its place is kept.
    const bool driveSep = W && d != 0 && !letter && !isSep(driveLast);
    const size_t body = driveLen + (driveSep ? 1 : 0);
    len = body;
    bool joined = false, prevSep = false;
    restComponents(v, d, n, [&](size_t b, size_t e, bool root) {
      // Step 6: an absolute component (or one with a drive) restarts the join. A component that
      // does not start with a separator has a drive only when it starts with a letter drive.
      if (root || isSep(code(v[b])) ||
          (W && e - b >= 2 && isLetter(code(v[b])) && code(v[b + 1]) == U':')) {
        len = body;
        prevSep = false;
      }
      joined = true;
      if (prevSep) buf[len++] = pathSeparator();
      if (root) {
        buf[len++] = pathSeparator();
      } else {
        for (size_t j = b; j < e; ++j) buf[len++] = v[j];
      }
      prevSep = !root && needsSep(v, b, e);
    });
    if (!joined) len = driveLen;
    else if (driveSep) buf[driveLen] = pathSeparator();
    char32_t bodyLast = len != 0 ? code(buf[len - 1]) : 0;
    if (len == 0) {
      buf[len++] = unit('.');
      bodyLast = U'.';
    }
    // Step 8: the rest asks for a directory, the body lacks a trailing separator, and the drive
    // is no drive-relative letter drive.
    const bool asksDir = n > d && (isSep(code(v[n - 1])) ||
                                   (code(v[n - 1]) == U'.' && n - 1 > d && isSep(code(v[n - 2]))));
    bool driveRelative = false;
    if (auto l = driveLetter(v, 0, d)) driveRelative = !isSep(code(v[*l - 1]));
    if (asksDir && !isSep(bodyLast) && !driveRelative) buf[len++] = pathSeparator();
    if (len == n) {
      size_t i = 0;
      while (i < n && buf[i] == v[i]) ++i;
      if (i == n) return x;
    }
    return F::fromUnits(buf, len);
  }

  // The comparison key: normalised, case-folded under Windows rules, without trailing separators.
  static constexpr Str key(const Str& x) {
    Str k = normalise(x);
    if constexpr (W) {
      const View v = F::units(k);
      std::vector<Unit> buf;
      buf.reserve(v.size());
      for (size_t i = 0; i < v.size(); ++i) buf.push_back(F::lower(v[i]));
      k = F::fromUnits(buf.data(), buf.size());
    }
    return dropTrailingPathSeparator(k);
  }
  static constexpr bool sameUnits(const Str& a, const Str& b) {
    const View va = F::units(a);
    const View vb = F::units(b);
    if (va.size() != vb.size()) return false;
    for (size_t i = 0; i < va.size(); ++i)
      if (va[i] != vb[i]) return false;
    return true;
  }
  static constexpr bool equalLocator(const Str& a, const Str& b) {
    const Str ka = key(a);
    const Str kb = key(b);
    return sameUnits(ka, kb);
  }

  // ---- relative paths --------------------------------------------------------------------

  static constexpr Str makeRelative_takeAbs(const Str& x) {
    const View v = F::units(x);
    const size_t d = driveEnd(v, 0, v.size());
    if (v.size() != 0 && isSep(code(v[0])) && d == 0) return sepPath();
    std::vector<Unit> buf;
    for (size_t i = 0; i < d; ++i)
      buf.push_back(isSep(code(v[i])) ? pathSeparator() : F::foldAbs(v[i]));
    return F::fromUnits(buf.data(), buf.size());
  }
  static constexpr Str makeRelative_dropAbs(const Str& x) {
    const View v = F::units(x);
    const size_t d = driveEnd(v, 0, v.size());
    if (v.size() != 0 && isSep(code(v[0])) && d == 0) return cut(x, v, 1, v.size());
    return cut(x, v, d, v.size());
  }
  static constexpr Str makeRelative(const Str& root, const Str& path) {
    if (equalLocator(root, path)) return dotPath();
    if (!sameUnits(makeRelative_takeAbs(root), makeRelative_takeAbs(path))) return path;
    const Str xs = makeRelative_dropAbs(root);
    const Str ys = makeRelative_dropAbs(path);
    const View x = F::units(xs);
    const View y = F::units(ys);
    size_t i = 0, j = 0;
    for (;;) {
      if (i == x.size()) return cut(ys, y, sepRun(y, j, y.size()), y.size());
      const size_t x1b = sepRun(x, i, x.size());
      size_t x1e = x1b;
      while (x1e < x.size() && !isSep(code(x[x1e]))) ++x1e;
      const size_t y1b = sepRun(y, j, y.size());
      size_t y1e = y1b;
      while (y1e < y.size() && !isSep(code(y[y1e]))) ++y1e;
      if (!equalLocator(cut(xs, x, x1b, x1e), cut(ys, y, y1b, y1e))) return path;
      i = sepRun(x, x1e, x.size());
      j = sepRun(y, y1e, y.size());
    }
  }

  // ---- validity --------------------------------------------------------------------------

  static constexpr bool isBad(char32_t c) {
    return c < 32 || c == U'"' || c == U'*' || c == U':' || c == U'<' || c == U'>' || c == U'?' ||
           c == U'|';
  }
  static constexpr const char* badElementNames[23] = {
      "CON",  "PRN",  "AUX",  "NUL",  "CLOCK$", "COM1", "COM2", "COM3",
      "COM4", "COM5", "COM6", "COM7", "COM8",   "COM9", "LPT1", "LPT2",
      "LPT3", "LPT4", "LPT5", "LPT6", "LPT7",   "LPT8", "LPT9"};
  static constexpr std::vector<Str> badElements() {
    std::vector<Str> out;
    for (const char* n : badElementNames) out.push_back(ascii(n));
    return out;
  }
  // Whether the reserved-name key of units [b, e) (a name without extensions) is reserved.
  static constexpr bool reservedKey(const View& v, size_t b, size_t e) {
    while (e > b && code(v[e - 1]) == U' ') --e;
    for (const char* n : badElementNames) {
      size_t i = 0;
      while (n[i] != 0 && b + i < e && code(F::upper(v[b + i])) == static_cast<char32_t>(n[i])) ++i;
      if (n[i] == 0 && b + i == e) return true;
    }
    return false;
  }
  static constexpr bool isValid(const Str& x) {
    if (F::null(x)) return false;
    const View v = F::units(x);
    const size_t n = v.size();
    for (size_t i = 0; i < n; ++i)
      if (code(v[i]) == 0) return false;
    if constexpr (!W) {
      return true;
    } else {
      const size_t d = driveEnd(v, 0, n);
      for (size_t i = d; i < n; ++i)
        if (isBad(code(v[i]))) return false;
      for (auto [cb, ce] : pathRanges(v, d, n)) {
        auto [b, e] = dropTrailingRange(v, cb, ce);
        if (reservedKey(v, b, extsStart(v, b, e))) return false;
      }
      if (driveShare(v, 0, d)) {
        bool allSep = true;
        for (size_t i = 0; i < d; ++i)
          if (!isSep(code(v[i]))) allSep = false;
        if (allSep) return false;
      }
      if (driveUNC(v, 0, d) && !isSep(code(v[d - 1]))) return false;
      return true;
    }
  }
  static constexpr Str makeValid(const Str& x) {
    if (F::null(x)) return single(U'_');
    if constexpr (!W) {
      const View v = F::units(x);
      bool any = false;
      for (size_t i = 0; i < v.size(); ++i)
        if (code(v[i]) == 0) any = true;
      if (!any) return x;
      std::vector<Unit> buf;
      for (size_t i = 0; i < v.size(); ++i) buf.push_back(code(v[i]) == 0 ? unit('_') : v[i]);
      return F::fromUnits(buf.data(), buf.size());
    } else {
      Str cur = x;
      for (;;) {
        const View v = F::units(cur);
        const size_t n = v.size();
        const size_t d = driveEnd(v, 0, n);
        if (driveShare(v, 0, d)) {
          bool allSep = true;
          for (size_t i = 0; i < d; ++i)
            if (!isSep(code(v[i]))) allSep = false;
          if (allSep) {
            std::vector<Unit> buf{v[0], v[1]};
            for (const char* s = "drive"; *s; ++s) buf.push_back(unit(*s));
            return F::fromUnits(buf.data(), buf.size());
          }
        }
        if (driveUNC(v, 0, d) && !isSep(code(v[d - 1]))) {
          cur = F::appendCons(cut(cur, v, 0, d), unit('\\'), cut(cur, v, d, n));
          continue;
        }
        // The rest with bad units replaced, cut into splitPath's components, each repaired.
        std::vector<Unit> rest;
        for (size_t i = d; i < n; ++i) rest.push_back(isBad(code(v[i])) ? unit('_') : v[i]);
        const Str pth = F::fromUnits(rest.data(), rest.size());
        const View vp = F::units(pth);
        std::vector<Str> parts;
        for (auto [cb, ce] : pathRanges(vp, 0, vp.size())) {
          size_t a = cb;
          while (a < ce && !isSep(code(vp[a]))) ++a;
          const size_t s = extsStart(vp, cb, a);
          if (reservedKey(vp, cb, s)) {
            const Str base = F::appendCons(cut(pth, vp, cb, s), unit('_'), empty());
            Str repaired = addExtension(base, cut(pth, vp, s, a));
            parts.push_back(F::append(repaired, cut(pth, vp, a, ce)));
          } else {
            parts.push_back(cut(pth, vp, cb, ce));
          }
        }
        return joinDrive(cut(cur, v, 0, d), joinPath(parts));
      }
    }
  }
};

}  // namespace foundry::locator::detail
