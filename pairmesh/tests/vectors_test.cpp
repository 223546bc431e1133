// Boxed vectors, streams and bundles: edge cases, results at their final length with
// deferred elements, the alignment and zip machines step by step (which input each result step
// runs, the finished right stream stepped again, Skip steps passed through), the machines
// against the list engine over random streams, and the bundles' hints.
#include <gtest/gtest.h>

#include <memory>
#include <random>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

#include <platform/control/identity.hpp>
#include <platform/data/vector.hpp>
#include <platform/data/vector_stream.hpp>

#include "Data/Pairmesh/Internal.hpp"

namespace foundry {
namespace vectors_test {

using namespace data_pairmesh_internal;
using platform::Int;
using platform::These;
using platform::Vector;
using T = These<int, char>;
using IdK = platform::IdentityK;

// Boxed vectors seen through a vector interface that has no `generate`.
struct PlainK {
  template <class A>
  using of = Vector<A>;
};
}  // namespace vectors_test

template <>
struct platform::VectorInterface<vectors_test::PlainK> {
  template <class A>
  static platform::Int length(const platform::Vector<A>& v) noexcept {
    return v.size();
  }
  template <class A>
  static const A& unsafeIndex(const platform::Vector<A>& v, platform::Int i) {
    return v[i];
  }
  template <class A>
  static platform::IOVector<A> unsafeNew(platform::Int n) {
    return platform::IOVector<A>::unsafeNew(n);
  }
  template <class A>
  static void unsafeWriteLazy(const platform::IOVector<A>& m, platform::Int i, platform::Lazy<A> x) {
    m.unsafeWriteLazy(i, std::move(x));
  }
  template <class A>
  static platform::Vector<A> unsafeFreeze(const platform::IOVector<A>& m) {
    return m.unsafeFreeze();
  }
};

namespace vectors_test {
using namespace data_pairmesh_internal;

TEST(VectorAlign, EdgeCases) {
  auto a = align(Vector<int>::fromList({1, 2, 3}), Vector<char>::fromList({'x'}));
  EXPECT_EQ(a.toList(), (std::vector<T>{T(1, 'x'), T::This(2), T::This(3)}));
  EXPECT_EQ(align(Vector<int>(), Vector<char>::fromList({'x', 'y'})).toList(), (std::vector<T>{T::That('x'), T::That('y')}));
  EXPECT_TRUE(align(Vector<int>(), Vector<char>()).null());
  EXPECT_EQ(zip(Vector<int>::fromList({1, 2, 3}), Vector<char>::fromList({'x'})).toList(),
            (std::vector<std::pair<int, char>>{{1, 'x'}}));
  auto iz = izipWith([](Int i, char x, char y) { return std::string{char('0' + i), x, y}; },
                     Vector<char>::fromList({'a', 'b'}), Vector<char>::fromList({'x', 'y', 'z'}));
  EXPECT_EQ(iz.toList(), (std::vector<std::string>{"0ax", "1by"}));
  auto ia = ialignWith([](Int i, const These<char, char>& t) { return std::pair(i, t); }, Vector<char>::fromList({'a'}),
                       Vector<char>::fromList({'x', 'y'}));
  using IT = std::pair<Int, These<char, char>>;
  EXPECT_EQ(ia.toList(), (std::vector<IT>{{0, These<char, char>('a', 'x')}, {1, These<char, char>::That('y')}}));
  auto [l, r] = unzip(Vector<std::pair<int, char>>::fromList({{1, 'x'}, {2, 'y'}}));
  EXPECT_EQ(l.toList(), (std::vector<int>{1, 2}));
  EXPECT_EQ(r.toList(), (std::vector<char>{'x', 'y'}));
  EXPECT_TRUE((nil<platform::VectorK, int>().null()));
}

TEST(VectorZip, ElementsComputedWhenExamined) {
  int calls = 0;
  auto v = Vector<int>::fromList({1, 2, 3});
  auto z = zipWith(
      [&calls](int x, int y) {
        ++calls;
        if (x == 2) throw std::runtime_error("element");
        return x + y;
      },
      v, v);
  EXPECT_EQ(z.size(), 3);
  EXPECT_EQ(calls, 0);
  EXPECT_EQ(z[2], 6);
  EXPECT_EQ(calls, 1);
  EXPECT_THROW((void)z[1], std::runtime_error);
  // unzipWith: one mapped vector read by both results, f once per element.
  calls = 0;
  auto [l, r] = unzipWith(
      [&calls](int x) {
        ++calls;
        return std::pair(x, -x);
      },
      v);
  EXPECT_EQ(l.toList(), (std::vector<int>{1, 2, 3}));
  EXPECT_EQ(r.toList(), (std::vector<int>{-1, -2, -3}));
  EXPECT_EQ(calls, 3);
  // The generic alignment through an interface without `generate`: each slot written once with
  // a deferred value.
  calls = 0;
  auto g = alignVectorWith<PlainK>(
      [&calls](const These<int, int>& t) {
        ++calls;
        return t.here() * 10 + (t.hasThere() ? 1 : 0);
      },
      v, Vector<int>::fromList({5}));
  EXPECT_EQ(g.size(), 3);
  EXPECT_EQ(calls, 0);
  EXPECT_EQ(g.toList(), (std::vector<int>{11, 20, 30}));
  EXPECT_EQ(calls, 3);
}

// A stream over a list of steps ('s' a Skip, any other value a Yield of it), logging each step
// it runs as "<name><state>" (the state counts from 0; a step at the end logs "<name><n>").
struct Source {
  std::vector<int> steps;
  std::string name;
  std::shared_ptr<std::vector<std::string>> log;
};
constexpr int kSkip = -1000;
platform::Stream<IdK, int> streamOf(const Source& src) {
  using R = platform::Step<std::size_t, int>;
  return platform::Stream<IdK, int>::unfold(
      [src](const std::size_t& i) {
        src.log->push_back(src.name + std::to_string(i));
        if (i >= src.steps.size()) return platform::Identity<R>{R::Done()};
        if (src.steps[i] == kSkip) return platform::Identity<R>{R::Skip(i + 1)};
        return platform::Identity<R>{R::Yield(src.steps[i], i + 1)};
      },
      std::size_t{0});
}
template <class A>
std::vector<A> run(const platform::Stream<IdK, A>& s, int* resultSteps = nullptr) {
  std::vector<A> out;
  platform::StreamState st = s.initial();
  for (;;) {
    auto r = platform::runIdentity(s.step(st));
    if (resultSteps != nullptr) ++*resultSteps;
    if (r.isDone()) return out;
    if (r.isYield()) out.push_back(r.element());
    st = r.next();
  }
}

TEST(StreamAlign, TheMachineStepByStep) {
  using TT = These<int, int>;
  auto log = std::make_shared<std::vector<std::string>>();
  int steps = 0;
  auto a = run(align(streamOf({{1, 2, 3}, "L", log}), streamOf({{9}, "R", log})), &steps);
  EXPECT_EQ(a, (std::vector<TT>{TT(1, 9), TT::This(2), TT::This(3)}));
  // Each result step runs one input step; the finished right stream answers Done three times at
  // its final state: with 2 pending, with 3 pending, and once the left stream has finished.
  EXPECT_EQ(*log, (std::vector<std::string>{"L0", "R0", "L1", "R1", "L2", "R1", "L3", "R1"}));
  EXPECT_EQ(steps, 8);
  log->clear();
  auto b = run(align(streamOf({{1}, "L", log}), streamOf({{8, 9}, "R", log})));
  EXPECT_EQ(b, (std::vector<TT>{TT(1, 8), TT::That(9)}));
  // After its Done the left stream is never stepped again.
  EXPECT_EQ(*log, (std::vector<std::string>{"L0", "R0", "L1", "R1", "R2"}));
}

TEST(StreamZip, StepsTheLeftOnceBeyondAShorterRight) {
  auto log = std::make_shared<std::vector<std::string>>();
  auto z = run(zip(streamOf({{1, 2, 3}, "L", log}), streamOf({{9}, "R", log})));
  EXPECT_EQ(z, (std::vector<std::pair<int, int>>{{1, 9}}));
  EXPECT_EQ(*log, (std::vector<std::string>{"L0", "R0", "L1", "R1"}));  // element 2 stepped, then dropped
  EXPECT_EQ(run(zipWith([](int x, int y) { return x * y; }, streamOf({{2, 3}, "L", log}), streamOf({{5, 7}, "R", log}))),
            (std::vector<int>{10, 21}));
  EXPECT_TRUE(run(nil<platform::StreamK<IdK>, int>()).empty());
}

// The machines with random Skip steps against the list engine on the same elements.
TEST(StreamMachines, AgreeWithTheListEngine) {
  std::mt19937_64 rng(0x73747265);
  auto log = std::make_shared<std::vector<std::string>>();
  for (int round = 0; round < 200; ++round) {
    std::vector<int> xs, ys, sx, sy;
    for (std::size_t n = rng() % 6; n > 0; --n) xs.push_back(static_cast<int>(rng() % 50));
    for (std::size_t n = rng() % 6; n > 0; --n) ys.push_back(static_cast<int>(rng() % 50));
    for (int x : xs) {
      while (rng() % 3 == 0) sx.push_back(kSkip);
      sx.push_back(x);
    }
    for (int y : ys) {
      while (rng() % 3 == 0) sy.push_back(kSkip);
      sy.push_back(y);
    }
    auto sa = streamOf({sx, "L", log});
    auto sb = streamOf({sy, "R", log});
    auto listAligned = platform::collect<std::vector<These<int, int>>>(align(xs, ys));
    EXPECT_EQ(run(align(sa, sb)), listAligned);
    auto listZipped = platform::collect<std::vector<std::pair<int, int>>>(zip(xs, ys));
    EXPECT_EQ(run(zip(sa, sb)), listZipped);
  }
}

TEST(Bundle, HintsAndElements) {
  using B = platform::Bundle<IdK, Vector<int>, int>;
  B three = platform::bundle(Vector<int>::fromList({1, 2, 3}));
  B five = platform::bundle(Vector<int>::fromList({4, 5, 6, 7, 8}));
  auto a = align(three, five);
  EXPECT_EQ(a.size, platform::Size::Exact(5));
  EXPECT_FALSE(a.vector.has_value());
  auto av = platform::unstream(a);
  EXPECT_EQ(av.size(), 5);
  EXPECT_EQ(av[4], (These<int, int>::That(8)));
  auto z = zip(three, five);
  EXPECT_EQ(z.size, platform::Size::Exact(3));
  EXPECT_EQ(platform::unstream(z).toList(), (std::vector<std::pair<int, int>>{{1, 4}, {2, 5}, {3, 6}}));
  auto zw = zipWith([](int x, int y) { return y - x; }, three, five);
  EXPECT_EQ(platform::unstream(zw).toList(), (std::vector<int>{3, 3, 3}));
  auto n = nil<platform::BundleK<IdK, platform::VectorK>, int>();
  EXPECT_EQ(n.size, platform::Size::Exact(0));
  EXPECT_TRUE(platform::unstream(n).null());
  // The chunk stream writes the same elements, one per chunk.
  auto chunks = run(a.chunks);
  ASSERT_EQ(chunks.size(), 5u);
  auto m = platform::IOVector<These<int, int>>::unsafeNew(1);
  chunks[2].write(m);
  EXPECT_EQ(m.read(0), (These<int, int>(3, 6)));
}

}  // namespace vectors_test
}  // namespace foundry
