// Helpers of the split tests: fields and chunks as strings, and a description with its four
// policies set.
#pragma once

#include <string>
#include <utility>
#include <vector>

#include "Data/List/Split/Internals.hpp"

namespace foundry::split_helpers {

namespace dls = data_list_split_internals;
using Fields = std::vector<std::string>;

template <class R>
Fields fields(R&& split) {
  Fields out;
  for (auto&& f : split) {
    std::string s;
    for (auto c : f) s += static_cast<char>(c);
    out.push_back(std::move(s));
  }
  return out;
}

template <class R>
std::vector<std::pair<bool, std::string>> chunks(R&& cs) {
  std::vector<std::pair<bool, std::string>> out;
  for (const auto& c : cs)
    out.emplace_back(c.isDelim(), std::string(c.elements().begin(), c.elements().end()));
  return out;
}

template <class A>
dls::Splitter<A> with(dls::Splitter<A> s, dls::DelimPolicy dp, dls::CondensePolicy cp,
                      dls::EndPolicy ib, dls::EndPolicy fb) {
  s.delimPolicy = dp;
  s.condensePolicy = cp;
  s.initBlankPolicy = ib;
  s.finalBlankPolicy = fb;
  return s;
}

}  // namespace foundry::split_helpers
