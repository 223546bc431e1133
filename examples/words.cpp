// words: edit distances between word pairs at unit and custom costs, then the words within
// distance 1 of each other merged into classes with EquivM, each class printed with its words.
#include <cstdio>
#include <string>
#include <vector>

#include <platform/core/show.hpp>

#include "Data/Equivalence/Monad.hpp"
#include "Text/Spellgap.hpp"

namespace foundry {
namespace dem = data_equivalence_monad;
namespace sg = text_spellgap;
using platform::Int;
using platform::String;
using text_spellgap_editcosts::CharPair;
using text_spellgap_editcosts::ConstantCost;
using text_spellgap_editcosts::VariableCost;
}  // namespace foundry

int main() {
  using namespace foundry;
  const std::vector<String> words = {U"cat", U"cart", U"care", U"core", U"dog", U"dig",
                                     U"dug",  U"act",  U"tac",  U"bird"};
  // Substituting one vowel for another is cheap; every other edit costs 2.
  auto vowel = [](platform::Char c) { return String(U"aeiou").find(c) != String::npos; };
  sg::EditCosts keyboard(ConstantCost(2), ConstantCost(2), VariableCost([vowel](CharPair p) {
                           return vowel(p.first) && vowel(p.second) ? Int{1} : Int{2};
                         }),
                         ConstantCost(2));
  std::printf("%-6s %-6s %5s %5s %7s\n", "from", "to", "lev", "osa", "vowels");
  const std::pair<String, String> pairs[] = {
      {U"cat", U"act"}, {U"care", U"core"}, {U"dog", U"dug"}, {U"cat", U"bird"}};
  for (const auto& [a, b] : pairs)
    std::printf("%-6s %-6s %5lld %5lld %7lld\n", platform::utf8(a).c_str(),
                platform::utf8(b).c_str(),
                static_cast<long long>(sg::levenshteinDistance(sg::defaultEditCosts(), a, b)),
                static_cast<long long>(
                    sg::restrictedDamerauLevenshteinDistance(sg::defaultEditCosts(), a, b)),
                static_cast<long long>(sg::levenshteinDistance(keyboard, a, b)));

  // Words one edit apart share a class; each class's descriptor lists its words.
  using Words = std::vector<String>;
  auto groups = dem::runEquivM<String>(
      [](const String& w) { return Words{w}; },
      [](Words a, const Words& b) {
        a.insert(a.end(), b.begin(), b.end());
        return a;
      },
      [&words](auto k) {
        using K = decltype(k);
        auto m = platform::pure<K>(platform::unit);
        for (const String& a : words)
          for (const String& b : words)
            if (a < b && sg::restrictedDamerauLevenshteinDistance(sg::defaultEditCosts(), a, b) <= 1)
              m = platform::then(m, dem::equate<K>(a, b));
            else if (a == b)
              m = platform::then(m, dem::equateAll<K>({a}));
        // One descriptor per class: the class of each word, once per root.
        return platform::then(m, platform::bind(dem::classes<K>(), [](const auto& hs) {
          auto acc = platform::pure<K>(std::vector<Words>{});
          for (const auto& h : hs)
            acc = platform::bind(acc, [h](std::vector<Words> out) {
              return platform::fmap(
                  [out](const platform::Lazy<Words>& d) {
                    std::vector<Words> next = out;
                    next.push_back(d.force());
                    return next;
                  },
                  dem::desc<K>(h));
            });
          return acc;
        }));
      });
  std::printf("\nwords within one edit of each other:\n");
  for (const Words& g : groups) {
    std::string line;
    for (const String& w : g) line += (line.empty() ? "" : " ") + platform::utf8(w);
    std::printf("  { %s }\n", line.c_str());
  }
  return 0;
}
