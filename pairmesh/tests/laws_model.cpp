// The container-independent half of the law table's checker (laws.hpp), compiled once.
#include "laws.hpp"

namespace foundry::pairmesh_laws {

// Every expected result is derived from ea and eb by key lookup, and the later loops read aligned
// and zipped, so those must be complete first. With ea {0: 4, 1: 6} and eb {0: 5}, aligned is
// These 4 5 and This 6, zipped is (4, 5), coded is 33 and 18, and sums is 45.
Model::Model(Entries<int> left, Entries<int> right) : ea(std::move(left)), eb(std::move(right)) {
  for (const auto& [k, x] : ea) {
    auto it = eb.find(k);
    if (it == eb.end()) {
      aligned.emplace(k, T::This(x));
    } else {
      aligned.emplace(k, T(x, it->second));
      zipped.emplace(k, P(x, it->second));
    }
  }
  // The common keys were placed by the loop above, so just the keys missing from the left are
  // added here.
  for (const auto& [k, y] : eb)
    if (ea.count(k) == 0) aligned.emplace(k, T::That(y));
  const Functions& fn = functions();
  for (const auto& [k, t] : aligned) {
    coded.emplace(k, fn.code(t));
    // The text must be built exactly as taggedAlign builds it, since intern matches numbers by
    // equal text.
    alignedTagged.emplace(k, intern(k + U":" + platform::show(t)));
  }
  for (const auto& [k, p] : zipped) {
    sums.emplace(k, fn.weigh(p.first, p.second));
    lefts.emplace(k, p.first);
    rights.emplace(k, p.second);
    zippedTagged.emplace(k, intern(k + U":" + platform::show(p)));
  }
}

int intern(const String& text) {
  static std::map<String, int> numbers;
  // The size is read before the insertion, so new texts get 0, 1, 2 and so on; a known text
  // inserts nothing and keeps its first number.
  return numbers.emplace(text, static_cast<int>(numbers.size())).first->second;
}

const Functions& functions() {
  static const Functions fn{
      [](const T& t) {
        return t.these([](int x) { return 3 * x; }, [](int y) { return 5 * y; },
                       [](int x, int y) { return 7 * x + y; });
      },
      [](const int& x, const int& y) { return x * 10 + y; },
      [](const int& x, const int&) { return x; },
      [](const int&, const int& y) { return y; },
      [](const int& x) {
        // The test for 3 comes first, so 6 gives These 6 (-6) and not This 6. A negative odd
        // number has remainder -1, which is not 0, so -5 gives That.
        if (x % 3 == 0) return T(x, -x);
        return x % 2 == 0 ? T::This(x) : T::That(x);
      },
      [](const int& x) { return P(x / 2, x % 2); },
  };
  return fn;
}

template <class X>
Entries<X> keyed(Listed<X> listed) {
  Entries<X> out;
  for (auto& [k, x] : listed) {
    // A repeated key leaves the first element in place and fails the test, but the walk goes on.
    bool fresh = out.emplace(std::move(k), std::move(x)).second;
    EXPECT_TRUE(fresh) << "an index appears twice";
  }
  return out;
}

template <class X>
void expectEntries(const char* law, const Entries<X>& got, const Entries<X>& want) {
  EXPECT_EQ(got, want) << law;
}

#define PAIRMESH_LAWS_ENTRIES(X)                   \
  template Entries<X> keyed<X>(Listed<X>);         \
  template void expectEntries<X>(const char*, const Entries<X>&, const Entries<X>&);
// These instantiations pair with the extern declarations in laws.hpp; an element type listed there
// but not here would fail to link.
PAIRMESH_LAWS_ENTRIES(int)
PAIRMESH_LAWS_ENTRIES(T)
PAIRMESH_LAWS_ENTRIES(P)
PAIRMESH_LAWS_ENTRIES(Pad)
#undef PAIRMESH_LAWS_ENTRIES

void expectPadded(const Entries<Pad>& padded, const Model& m) {
  ASSERT_EQ(padded.size(), m.aligned.size());
  for (const auto& [k, t] : m.aligned) {
    auto it = padded.find(k);
    ASSERT_NE(it, padded.end()) << testing::PrintToString(k);
    EXPECT_EQ(it->second.first.has_value(), t.hasHere());
    EXPECT_EQ(it->second.second.has_value(), t.hasThere());
  }
}

void expectSplit(const Entries<int>& halves, const Entries<int>& rests, const Model& m) {
  ASSERT_EQ(halves.size(), m.ea.size());
  ASSERT_EQ(rests.size(), m.ea.size());
  for (const auto& [k, x] : m.ea) {
    ASSERT_TRUE(halves.count(k) == 1 && rests.count(k) == 1) << testing::PrintToString(k);
    // Division truncates toward zero and the remainder takes the sign of x, so this holds for
    // negatives too: -7 splits into -3 and -1, and -3 * 2 - 1 is -7.
    EXPECT_EQ(halves.at(k) * 2 + rests.at(k), x);
  }
}

void expectAll7(const Entries<int>& sevens, const Model& m) {
  ASSERT_EQ(sevens.size(), m.ea.size());
  // With equal sizes and unique keys, finding each key in ea proves that the two key sets are the
  // same.
  for (const auto& [k, y] : sevens) {
    EXPECT_EQ(m.ea.count(k), 1u) << testing::PrintToString(k);
    EXPECT_EQ(y, 7);
  }
}

void expectOwnIndices(const Entries<int>& at, const Model& m) {
  ASSERT_EQ(at.size(), m.ea.size());
  for (const auto& [k, s] : at) {
    EXPECT_EQ(m.ea.count(k), 1u) << testing::PrintToString(k);
    EXPECT_EQ(s, intern(k));
  }
}

}  // namespace foundry::pairmesh_laws
