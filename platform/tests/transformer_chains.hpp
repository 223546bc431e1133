// Chains of binds (recursive, left-nested and right-nested) over a transformer stack, run on a
// 256 KiB stack: each step is the innermost `pure` lifted through every layer, so each layer's
// bind meets an inner computation at every step. `FOUNDRY_CHAINS_OVER_EVERY_INNER(Suite, T)` runs
// chains of 10^6 binds for the transformer T over every inner computation, one test per inner
// computation; `FOUNDRY_CHAINS_OVER_KEY_INNERS(Suite, T)` chains of 10^5 binds (a frame of a few
// bytes per bind would already overflow the small stack) over one inner computation of each kind:
// peelable, IO, an engine transformer with an environment, a wrapping transformer, continuations.
#pragma once

#include <gtest/gtest.h>

#include <string>

#include "stack_depth.hpp"
#include "transformer_probe.hpp"

namespace foundry::probe {

// Under the sanitizers the chains are a tenth as long, which still overflows the small stack
// if a bind nests any frame (each of theirs is larger), and keeps the test binary in its time.
#if defined(__SANITIZE_ADDRESS__)
inline constexpr Int kLongChain = 100000;
inline constexpr Int kShortChain = 10000;
#else
inline constexpr Int kLongChain = 1000000;
inline constexpr Int kShortChain = 100000;
#endif

template <class K>
p::Of<K, Int> countDown(Int n, Int acc) {
  if (n == 0) return p::pure<K>(acc);
  return p::bind(lifted<K>(n), [acc](Int x) { return countDown<K>(x - 1, acc + 1); });
}
template <class K>
p::Of<K, Int> leftNested(Int n) {
  p::Of<K, Int> m = p::pure<K>(Int{0});
  for (Int i = 0; i < n; ++i) m = p::bind(m, [](Int x) { return lifted<K>(x + 1); });
  return m;
}
template <class K>
p::Of<K, Int> rightNested(Int n) {
  p::Of<K, Int> chain = p::pure<K>(n);
  for (Int i = 0; i < n; ++i) chain = p::then(lifted<K>(i), chain);
  return chain;
}

// The three chains over K, each built, run and released on the small stack.
template <class K, Int kChainSteps>
void chains() {
  Int loop = 0, left = 0, right = 0, expected = -2;
  p::testing::onSmallStack([&] {
    expected = valueOf(observe(p::pure<K>(kChainSteps)));
    loop = valueOf(observe(countDown<K>(kChainSteps, 0)));
    left = valueOf(observe(leftNested<K>(kChainSteps)));
    right = valueOf(observe(rightNested<K>(kChainSteps)));
  });
  EXPECT_EQ(loop, expected);
  EXPECT_EQ(left, expected);
  EXPECT_EQ(right, expected);
}

// Every inner computation: the base computations and every transformer over Identity.
using I = p::IdentityK;
using EveryInner =
    ::testing::Types<I, p::IOK, p::MaybeK, p::EitherK<p::String>, StateOn<I>, StrictStateOn<I>,
                     ReaderOn<I>, WriterOn<I>, StrictWriterOn<I>, CPSWriterOn<I>, RWSOn<I>,
                     StrictRWSOn<I>, CPSRWSOn<I>, ExceptOn<I>, MaybeOn<I>, IdentityOn<I>,
                     AccumOn<I>, SelectOn<I>, ContOn<I>>;
// One inner computation of each kind.
using KeyInners = ::testing::Types<I, p::IOK, ReaderOn<I>, ExceptOn<I>, ContOn<I>>;
struct InnerName {
  template <class MK>
  static std::string GetName(int) {
    if constexpr (std::is_same_v<MK, I>) return "Identity";
    if constexpr (std::is_same_v<MK, p::IOK>) return "IO";
    if constexpr (std::is_same_v<MK, p::MaybeK>) return "Maybe";
    if constexpr (std::is_same_v<MK, p::EitherK<p::String>>) return "Either";
    if constexpr (std::is_same_v<MK, StateOn<I>>) return "StateT";
    if constexpr (std::is_same_v<MK, StrictStateOn<I>>) return "StrictStateT";
    if constexpr (std::is_same_v<MK, ReaderOn<I>>) return "ReaderT";
    if constexpr (std::is_same_v<MK, WriterOn<I>>) return "WriterT";
    if constexpr (std::is_same_v<MK, StrictWriterOn<I>>) return "StrictWriterT";
    if constexpr (std::is_same_v<MK, CPSWriterOn<I>>) return "CPSWriterT";
    if constexpr (std::is_same_v<MK, RWSOn<I>>) return "RWST";
    if constexpr (std::is_same_v<MK, StrictRWSOn<I>>) return "StrictRWST";
    if constexpr (std::is_same_v<MK, CPSRWSOn<I>>) return "CPSRWST";
    if constexpr (std::is_same_v<MK, ExceptOn<I>>) return "ExceptT";
    if constexpr (std::is_same_v<MK, MaybeOn<I>>) return "MaybeT";
    if constexpr (std::is_same_v<MK, IdentityOn<I>>) return "IdentityT";
    if constexpr (std::is_same_v<MK, AccumOn<I>>) return "AccumT";
    if constexpr (std::is_same_v<MK, SelectOn<I>>) return "SelectT";
    if constexpr (std::is_same_v<MK, ContOn<I>>) return "ContT";
    return "?";
  }
};

}  // namespace foundry::probe

#define FOUNDRY_CHAINS_OVER(Suite, T, Inners, steps)        \
  template <class MK>                                       \
  class Suite : public ::testing::Test {};                  \
  TYPED_TEST_SUITE(Suite, probe::Inners, probe::InnerName); \
  TYPED_TEST(Suite, ChainsRunInConstantStack) {             \
    probe::chains<probe::T<TypeParam>, probe::steps>();     \
  }
#define FOUNDRY_CHAINS_OVER_EVERY_INNER(Suite, T) \
  FOUNDRY_CHAINS_OVER(Suite, T, EveryInner, kLongChain)
#define FOUNDRY_CHAINS_OVER_KEY_INNERS(Suite, T) \
  FOUNDRY_CHAINS_OVER(Suite, T, KeyInners, kShortChain)
