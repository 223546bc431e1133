// Bytes -> operations over a few elements (equate, equateAll, combine of handles, remove,
// removeClass, queries), checked against a naive partition with removal. Descriptors are lists
// of elements, so concatenation shows the order of combination.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <map>
#include <set>
#include <vector>

#include "Data/Equivalence/STT.hpp"

namespace foundry {
namespace {

using List = std::vector<int>;

void check(bool ok) {
  if (!ok) std::abort();
}

// Each element's class number and each class's descriptor and removal.
struct Naive {
  std::map<int, int> cls;
  std::map<int, List> descs;
  std::set<int> removed;
  int next = 0;
  bool live(int x) const {
    auto it = cls.find(x);
    return it != cls.end() && !removed.count(it->second);
  }
  int enter(int x) {
    if (live(x)) return cls[x];
    cls[x] = next;
    descs[next] = {x};
    return next++;
  }
  void merge(int a, int b) {  // a accumulated, b joining
    if (a == b) return;
    for (auto& [k, c] : cls)
      if (c == b) c = a;
    List& d = descs[a];
    d.insert(d.end(), descs[b].begin(), descs[b].end());
  }
  bool removeClass(int x) {
    if (!live(x)) return false;
    removed.insert(cls[x]);
    return true;
  }
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size > 2000) return 0;
  platform::runST([&](auto st) {
    namespace s = data_equivalence_stt;
    auto eq = s::leastEquiv<int>(st, [](const int& x) { return List{x}; },
                                 [](List a, const List& b) {
                                   a.insert(a.end(), b.begin(), b.end());
                                   return a;
                                 });
    using H = decltype(s::getClass(st, eq, 0));
    Naive model;
    std::vector<std::pair<H, int>> handles;  // with the element each was made for
    size_t i = 0;
    auto next = [&]() -> int { return i < size ? data[i++] : 0; };
    while (i < size) {
      int op = next() % 8, x = next() % 6, y = next() % 6;
      switch (op) {
        case 0:
          s::equate(st, eq, x, y);
          model.merge(model.enter(x), model.enter(y));
          break;
        case 1: {
          List xs = {x, y, (x + y) % 6};
          s::equateAll(st, eq, xs);
          int acc = model.enter(xs[0]);
          for (size_t k = 1; k < xs.size(); ++k) model.merge(acc, model.enter(xs[k]));
          break;
        }
        case 2:
          check(s::removeClass(st, eq, x) == model.removeClass(x));
          break;
        case 3:
          check(s::equivalent(st, eq, x, y) == (model.enter(x) == model.enter(y)));
          break;
        case 4:
          check(s::classDesc(st, eq, x).force() == model.descs[model.enter(x)]);
          break;
        case 5:
          if (handles.size() < 16) {
            // getClass enters a new element but resolves nothing: a member of a removed class
            // keeps its old entry until it is next resolved.
            handles.emplace_back(s::getClass(st, eq, x), x);
            if (!model.cls.count(x)) model.enter(x);
          }
          break;
        case 6:
          // A handle of a live class stands for its element's class: combine and remove by it.
          if (!handles.empty()) {
            auto& [h, hx] = handles[static_cast<size_t>(y) % handles.size()];
            if (model.live(hx)) {
              s::Entry<platform::StateOf<decltype(st)>, List, int> r = s::classRoot(st, eq, h);
              check(r == s::elementRoot(st, eq, hx));
              if (x % 2 == 0) {
                H other = s::getClass(st, eq, x);
                model.enter(x);
                check(s::combine(st, eq, h, other) == h);
                model.merge(model.cls[hx], model.cls[x]);
              } else {
                check(s::remove(st, eq, h));
                model.removeClass(hx);
              }
            }
          }
          break;
        default: {
          std::vector<int> vs = s::values(st, eq);
          std::vector<int> want;
          for (auto& [k, c] : model.cls) want.push_back(k);
          check(vs == want);
        }
      }
    }
  });
  return 0;
}
}  // namespace foundry
