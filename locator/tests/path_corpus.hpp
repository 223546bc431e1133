// Generated paths for the oracle test and the benchmarks: runs of separators, "." and "..",
// drives, shares and long forms (Windows), dotted names, trailing separators and non-ASCII
// units. A path is a sequence of units, one char32_t each; `maxUnit` bounds the non-ASCII ones
// (0xFF for bytes, 0xFFFF for 16-bit units, surrogates included). Deterministic for a seed.
//
//   auto paths = corpus::generate(1000, /*windows=*/false, 0xFF, 42);
#pragma once

#include <cstdint>
#include <random>
#include <string>
#include <vector>

namespace foundry::corpus {

inline std::vector<std::u32string> generate(std::size_t count, bool windows, char32_t maxUnit,
                                            std::uint32_t seed) {
  std::mt19937 rng(seed);
  auto pick = [&](std::size_t n) { return static_cast<std::size_t>(rng() % n); };
  const std::u32string seps = windows ? U"\\/" : U"/";
  auto sep = [&]() -> std::u32string {
    std::u32string s(1, seps[pick(seps.size())]);
    if (pick(6) == 0) s += seps[pick(seps.size())];
    if (pick(20) == 0) s += seps[pick(seps.size())];
    return s;
  };
  const char32_t* names[] = {U"a",       U"bin", U"usr", U"file.txt",        U"archive.tar.gz",
                             U".bashrc", U"..x", U"x.",  U"a.b.c",           U".",
                             U"..",      U"...", U"con", U"nul.txt",         U"UNC",
                             U"dir.d",   U"c:",  U"x:y", U"name with space", U"?"};
  auto nonAscii = [&]() -> char32_t {
    if (maxUnit <= 0xFF) return static_cast<char32_t>(0x80 + pick(0x80));
    const char32_t pool[] = {0xE9, 0xC9, 0x4E2D, 0xD800, 0xDC00, 0xFF0F, 0x0130, 0x2215, 0x00AF};
    return pool[pick(sizeof pool / sizeof pool[0])];
  };
  auto name = [&]() -> std::u32string {
    std::u32string n = names[pick(sizeof names / sizeof names[0])];
    if (pick(5) == 0) n.insert(pick(n.size() + 1), 1, nonAscii());
    if (pick(8) == 0) n += U".ext";
    return n;
  };
  std::vector<std::u32string> out;
  out.reserve(count);
  for (std::size_t i = 0; i < count; ++i) {
    std::u32string p;
    const std::size_t kind = pick(windows ? 10 : 6);
    if (kind == 1 || kind == 2) p += sep();  // rooted
    if (windows) {
      const char32_t letter = static_cast<char32_t>((pick(2) ? U'a' : U'A') + pick(26));
      switch (kind) {
        case 3:
          p += letter;
          p += U':';
          if (pick(2)) p += sep();
          break;
        case 4:
          p += sep() + sep() + U"server" + sep() + U"share";
          break;
        case 5:
          p += seps[pick(2)];
          p += seps[pick(2)];
          p += U"?";
          p += seps[pick(2)];
          p += pick(2) ? U"UNC" : U"unc";
          p += sep() + U"srv" + sep() + U"share";
          break;
        case 6:
          p += seps[pick(2)];
          p += seps[pick(2)];
          p += U"?";
          p += seps[pick(2)];
          p += letter;
          p += U':';
          if (pick(2)) p += sep();
          break;
        case 7:
          p += seps[pick(2)];
          p += seps[pick(2)];
          p += U"server.com";
          break;
        default:
          break;
      }
    }
    const std::size_t parts = pick(5);
    for (std::size_t k = 0; k < parts; ++k) {
      if (!p.empty() && seps.find(p.back()) == std::u32string::npos) p += sep();
      p += name();
    }
    if (pick(4) == 0) p += sep();
    if (pick(12) == 0) p += U".";
    out.push_back(std::move(p));
  }
  return out;
}

}  // namespace foundry::corpus
