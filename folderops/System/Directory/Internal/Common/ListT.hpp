// System.Directory.Internal.Common: the lazy monadic list
//
// `ListT<MK, A>`: a list whose elements come one step at a time, each step a computation of the
// kind MK (a tag of the platform's interfaces over type constructors; in this library always
// `platform::IOK`). A step yields nothing (the end) or the next element with the rest of the
// list. Building a list runs nothing; running a step runs its effects, every time it is run: the
// list is a description, not a cursor. The file searches build their hits as such a list, so
// that the first-hit searches stop at the first hit.
//
//   namespace c = foundry::system_directory_internal_common;
//   namespace platform = foundry::platform;
//   using platform::IOK;
//   auto l = c::listToListT<IOK>(std::vector<int>{1, 2, 3});
//   c::listTToList(l)();                                  // {1, 2, 3}
//   c::listTHead(c::emptyListT<IOK, int>())();            // nothing
//   c::maybeToListT(platform::pure<IOK>(std::optional<int>(7)));   // the list of 7
//
// Part of module System.Directory.Internal.Common; a header of its own so that the rest of the
// module's includers do not pay for the computations' machinery. `ListT` has no interface
// implementations (no mapping, sequencing or display); only the operations below.
#pragma once

#include <memory>
#include <optional>
#include <type_traits>
#include <utility>
#include <vector>

#include <platform/control/io.hpp>
#include <platform/core/monad.hpp>

namespace foundry::system_directory_internal_common {

// A list over computations of the kind MK: `unListT`, run, yields nothing at the end or the next
// element and the rest.
template <class MK, class A>
struct ListT {
  using Step = std::optional<std::pair<A, ListT>>;
  platform::Of<MK, Step> unListT;
};

// The list whose step yields nothing, without effect.
template <class MK, class A>
[[nodiscard]] ListT<MK, A> emptyListT() {
  return ListT<MK, A>{platform::pure<MK>(typename ListT<MK, A>::Step{})};
}

// The list of at most one element: its step runs c; nothing is the end, x is x then the end.
template <class MA>
[[nodiscard]] auto maybeToListT(const MA& c) {
  using MK = platform::KindOf_t<MA>;
  using A = typename platform::ValueOf_t<MA>::value_type;
  using L = ListT<MK, A>;
  return L{platform::fmap(
      [](const std::optional<A>& m) -> typename L::Step {
        if (!m) return std::nullopt;
        return std::pair<A, L>(*m, emptyListT<MK, A>());
      },
      c)};
}

namespace detail {
template <class MK, class A>
ListT<MK, A> listFrom(std::shared_ptr<const std::vector<A>> xs, std::size_t i) {
  using L = ListT<MK, A>;
  // Each step is built when it runs: the element's pair and the rest's list.
  return L{platform::fmap(
      [xs, i](const platform::Unit&) -> typename L::Step {
        if (i >= xs->size()) return std::nullopt;
        return std::pair<A, L>((*xs)[i], listFrom<MK, A>(xs, i + 1));
      },
      platform::pure<MK>(platform::unit))};
}
template <class MK, class A>
platform::Of<MK, std::vector<A>> collectInto(std::shared_ptr<std::vector<A>> acc, const ListT<MK, A>& l) {
  return platform::bind(l.unListT, [acc](const typename ListT<MK, A>::Step& s) {
    if (!s) return platform::pure<MK>(std::move(*acc));
    acc->push_back(s->first);
    return collectInto<MK, A>(acc, s->second);
  });
}
}  // namespace detail

// The elements of the list in order, with no effects; each step is built when it is run.
template <class MK, class Range>
[[nodiscard]] auto listToListT(const Range& xs) {
  using A = std::decay_t<decltype(*std::begin(xs))>;
  auto v = std::make_shared<const std::vector<A>>(std::begin(xs), std::end(xs));
  return detail::listFrom<MK, A>(std::move(v), 0);
}

// The list whose step runs c, then the step of the list c yields, and gives that step's outcome.
template <class ML>
[[nodiscard]] auto liftJoinListT(const ML& c) {
  using L = platform::ValueOf_t<ML>;
  return L{platform::bind(c, [](const L& l) { return l.unListT; })};
}

// The first element, if any: the first step runs once, the rest is not run.
template <class MK, class A>
[[nodiscard]] platform::Of<MK, std::optional<A>> listTHead(const ListT<MK, A>& l) {
  return platform::fmap(
      [](const typename ListT<MK, A>::Step& s) -> std::optional<A> {
        if (!s) return std::nullopt;
        return s->first;
      },
      l.unListT);
}

// Every element, in order: the steps run one after the other, each once, until one yields
// nothing; the whole list is held before it is given. Each run of the result collects afresh.
// Over `IOK` the steps chain in the runtime's loop, so the C++ stack stays flat however long the
// list.
template <class MK, class A>
[[nodiscard]] platform::Of<MK, std::vector<A>> listTToList(const ListT<MK, A>& l) {
  return platform::bind(
      platform::fmap([](const platform::Unit&) { return std::make_shared<std::vector<A>>(); },
                     platform::pure<MK>(platform::unit)),
      [l](const std::shared_ptr<std::vector<A>>& acc) { return detail::collectInto<MK, A>(acc, l); });
}

}  // namespace foundry::system_directory_internal_common
