// Shared by the law and stack-depth tests of the computation transformers: a step of every layer
// of a stack (`effect<K>(x)`), running a stack to a plain comparable value (`observe(m)`), and the
// stacks themselves (`Over<T, MK>`: the transformer T over the inner tag MK).
#pragma once

#include <exception>
#include <optional>
#include <string>
#include <tuple>
#include <type_traits>
#include <utility>
#include <vector>

#include <platform/control/identity.hpp>
#include <platform/control/io.hpp>
#include <platform/control/trans.hpp>
#include <platform/control/transformers/accum.hpp>
#include <platform/control/transformers/cont.hpp>
#include <platform/control/transformers/except.hpp>
#include <platform/control/transformers/identity.hpp>
#include <platform/control/transformers/maybe.hpp>
#include <platform/control/transformers/reader.hpp>
#include <platform/control/transformers/rws.hpp>
#include <platform/control/transformers/select.hpp>
#include <platform/control/transformers/state.hpp>
#include <platform/control/transformers/writer.hpp>

namespace foundry::probe {

namespace p = platform;
using p::Int;
using Log = std::vector<Int>;

// ---- The transformers, by the inner tag they are put over --------------------------------------

template <class MK>
using StateOn = p::StateTK<Int, MK>;
template <class MK>
using StrictStateOn = p::StrictStateTK<Int, MK>;
template <class MK>
using ReaderOn = p::ReaderTK<Int, MK>;
template <class MK>
using WriterOn = p::WriterTK<Log, MK>;
template <class MK>
using StrictWriterOn = p::StrictWriterTK<Log, MK>;
template <class MK>
using CPSWriterOn = p::CPSWriterTK<Log, MK>;
// The three parts are an Int environment, the Log that is written and an Int state, in the order
// runRWST takes its environment and state arguments.
template <class MK>
using RWSOn = p::RWSTK<Int, Log, Int, MK>;
template <class MK>
using StrictRWSOn = p::StrictRWSTK<Int, Log, Int, MK>;
template <class MK>
using CPSRWSOn = p::CPSRWSTK<Int, Log, Int, MK>;
template <class MK>
using ExceptOn = p::ExceptTK<p::String, MK>;
template <class MK>
using MaybeOn = p::MaybeTK<MK>;
template <class MK>
using IdentityOn = p::IdentityTK<MK>;
template <class MK>
using AccumOn = p::AccumTK<Log, MK>;
template <class MK>
using SelectOn = p::SelectTK<Int, MK>;
template <class MK>
using ContOn = p::ContTK<Int, MK>;

// ---- Running a stack to a plain value ----------------------------------------------------------

// The value of a run of the outer layer of K, with fixed arguments: state 0, environment 10, total
// {7}, ranks x % 5, and the inner `pure` as the continuation.
template <class K>
struct Layer;
// Running takes off one layer and leaves a computation of MK, here one that gives a pair of value
// and final state starting from 0.
template <class S, class MK>
struct Layer<p::StateTK<S, MK>> {
  template <class M>
  static auto run(const M& m) {
    return p::runStateT(m, 0);
  }
};
// The strict variant inherits the run, which works because the computation's own type M is deduced
// at the call and does not come from the tag.
template <class S, class MK>
struct Layer<p::StrictStateTK<S, MK>> : Layer<p::StateTK<S, MK>> {};
template <class R, class MK>
struct Layer<p::ReaderTK<R, MK>> {
  template <class M>
  static auto run(const M& m) {
    return p::runReaderT(m, 10);
  }
};
template <class W, class MK>
struct Layer<p::WriterTK<W, MK>> {
  template <class M>
  static auto run(const M& m) {
    return p::runWriterT(m);
  }
};
template <class W, class MK>
struct Layer<p::StrictWriterTK<W, MK>> : Layer<p::WriterTK<W, MK>> {};
template <class W, class MK>
struct Layer<p::CPSWriterTK<W, MK>> : Layer<p::WriterTK<W, MK>> {};
template <class R, class W, class S, class MK>
struct Layer<p::RWSTK<R, W, S, MK>> {
  template <class M>
  static auto run(const M& m) {
    return p::runRWST(m, 10, 0);
  }
};
template <class R, class W, class S, class MK>
struct Layer<p::StrictRWSTK<R, W, S, MK>> : Layer<p::RWSTK<R, W, S, MK>> {};
template <class R, class W, class S, class MK>
struct Layer<p::CPSRWSTK<R, W, S, MK>> : Layer<p::RWSTK<R, W, S, MK>> {};
template <class E, class MK>
struct Layer<p::ExceptTK<E, MK>> {
  template <class M>
  static auto run(const M& m) {
    return p::runExceptT(m);
  }
};
template <class MK>
struct Layer<p::MaybeTK<MK>> {
  template <class M>
  static auto run(const M& m) {
    return p::runMaybeT(m);
  }
};
template <class MK>
struct Layer<p::IdentityTK<MK>> {
  template <class M>
  static auto run(const M& m) {
    return p::runIdentityT(m);
  }
};
template <class W, class MK>
struct Layer<p::AccumTK<W, MK>> {
  template <class M>
  static auto run(const M& m) {
    // For a vector, the braces build a list holding the one number 7. Parentheses would build
    // seven zeros instead.
    return p::runAccumT(m, W{7});
  }
};

// A number standing for a value of any stack's result (a continuation's answer, a rank).
inline Int digest(Int x) { return x; }
inline Int digest(p::Unit) { return 1; }
// Seven times the length plus the first character, so U"ab" gives 2 * 7 + 97 = 111. An empty
// string gives 0 without reading s[0].
inline Int digest(const p::String& s) { return Int(s.size()) * 7 + (s.empty() ? 0 : Int(s[0])); }
// These overloads call one another on nested results, such as a pair inside an Either inside an
// optional. They are declared before the first body because argument-dependent lookup on std types
// would not search this namespace.
template <class A, class B>
Int digest(const std::pair<A, B>& x);
template <class... A>
Int digest(const std::tuple<A...>& x);
template <class E, class A>
Int digest(const p::Either<E, A>& x);
template <class A>
Int digest(const std::optional<A>& x);
template <class A>
Int digest(const std::vector<A>& x);
template <class A, class B>
Int digest(const std::pair<A, B>& x) {
  // The factor makes the two sides count differently: (2, 3) gives 2 * 31 + 3 = 65.
  return digest(x.first) * 31 + digest(x.second);
}
template <class... A>
Int digest(const std::tuple<A...>& x) {
  // The fold adds up 37 times the digest of each element, ending in 0, so (1, 2) gives 37 + 74 =
  // 111 and an empty tuple gives 0.
  return std::apply([](const auto&... a) { return ((digest(a) * 37) + ... + 0); }, x);
}
template <class E, class A>
Int digest(const p::Either<E, A>& x) {
  // The two sides are kept apart by their formula: Right 4 gives 8, while Left U"ab" gives -1 -
  // 111 = -112.
  return x.isRight() ? digest(x.fromRight()) * 2 : -1 - digest(x.fromLeft());
}
template <class A>
Int digest(const std::optional<A>& x) {
  return x ? digest(*x) * 3 : -7;
}
template <class A>
Int digest(const std::vector<A>& x) {
  // The running number is multiplied before each element is added, so order and length both count.
  // {1, 2} goes 5, 56, 618, and an empty vector gives 5.
  Int h = 5;
  for (const A& a : x) h = h * 11 + digest(a);
  return h;
}
// The number a stack's result carries first (its value), or -1 when it carries none.
inline Int valueOf(Int x) { return x; }
// Declared ahead of the bodies for the same lookup reason as digest, since results nest in any
// order the stack's layers do.
template <class A, class B>
Int valueOf(const std::pair<A, B>& x);
template <class... A>
Int valueOf(const std::tuple<A...>& x);
template <class E, class A>
Int valueOf(const p::Either<E, A>& x);
template <class A>
Int valueOf(const std::optional<A>& x);
template <class A, class B>
Int valueOf(const std::pair<A, B>& x) {
  // State, writer and accumulation runs put the value first and the state or log second, so
  // following `first` at each level reaches the value: ((5, 1), {7}) gives 5.
  return valueOf(x.first);
}
template <class... A>
Int valueOf(const std::tuple<A...>& x) {
  return valueOf(std::get<0>(x));
}
template <class E, class A>
Int valueOf(const p::Either<E, A>& x) {
  // A Left carries no value, so it gives -1, the same number as a Right holding -1.
  return x.isRight() ? valueOf(x.fromRight()) : -1;
}
template <class A>
Int valueOf(const std::optional<A>& x) {
  return x ? valueOf(*x) : -1;
}

// The remainder keeps the sign of x, so ranks run from -4 to 4. An empty optional, whose digest is
// -7, ranks -2.
inline Int rankOf(Int x) { return x % 5; }
template <class A>
Int rankOf(const A& a) {
  return digest(a) % 5;
}

// This layer stands after rankOf because its lambda may be given a plain Int, for which
// argument-dependent lookup finds nothing; the name has to be visible here already.
template <class R, class MK>
struct Layer<p::SelectTK<R, MK>> {
  template <class M>
  static auto run(const M& m) {
    // The ranking takes a generic argument, since layers outside this one may have turned the
    // value into a pair or an Either, and it answers inside MK as a lifted number.
    return p::runSelectT(m, [](const auto& a) { return p::pure<MK>(rankOf(a)); });
  }
};
template <class R, class MK>
struct Layer<p::ContTK<R, MK>> {
  template <class M>
  static auto run(const M& m) {
    // Digesting the value makes the final answer an Int whatever the layers outside this one have
    // made of it, which fits the Int answer type of ContOn.
    return p::runContT(m, [](const auto& a) { return p::pure<MK>(digest(a)); });
  }
};

// m run through every layer: a plain value (an IO action's failure is its description).
template <class M>
auto observe(const M& m) {
  using K = p::KindOf_t<M>;
  // Each pass takes off one transformer until a base tag is left. For StateT over ExceptT over
  // Identity the calls are runStateT, runExceptT and then `.value`, giving an Either that holds a
  // pair.
  if constexpr (std::is_same_v<K, p::IdentityK>) {
    return m.value;
  } else if constexpr (std::is_same_v<K, p::IOK>) {
    using A = p::ValueOf_t<M>;
    try {
      // The action is run here, by m(). Both returns spell out the same Either type because a
      // deduced return type must agree between them. An exception other than IOException passes
      // through to the caller.
      return p::Either<p::String, A>(p::Right(m()));
    } catch (const p::IOException& e) {
      return p::Either<p::String, A>(p::Left(e.ioe_description()));
    }
  } else if constexpr (p::IsTransTag<K>) {
    return observe(Layer<K>::run(m));
  } else {
    // Other bases, such as Maybe, a list or Either, are returned as they are, with their own
    // comparison.
    return m;
  }
}

// ---- A step of every layer ---------------------------------------------------------------------

// A step of the outer layer of K given x (its own effect), after the inner layers' steps.
template <class K>
struct Own {
  // The fallback for a layer that none of the specializations below matches: it passes x on with
  // no effect of its own.
  static p::Of<K, Int> step(Int x) { return p::pure<K>(x); }
};
template <class K>
p::Of<K, Int> effect(Int x);

// Picked by the operations the tag offers and not by its name, so the lazy and strict state tags
// share it. The test for `ask` keeps out the RWS tags, which have state too and get their own
// step.
template <class K>
  requires requires { K::state([](Int s) { return std::make_pair(s, s); }); } &&
           (!requires { K::ask(); })
struct Own<K> {
  static p::Of<K, Int> step(Int x) {
    // Both the value and the new state depend on the old state, so a lost or repeated state update
    // shows. With x = 2 and state 5 the result is (7, 6).
    return K::state([x](Int s) { return std::make_pair(x + s, s + 1); });
  }
};
template <class R, class MK>
struct Own<p::ReaderTK<R, MK>> {
  static p::Of<p::ReaderTK<R, MK>, Int> step(Int x) {
    return p::ReaderTK<R, MK>::reader([x](Int r) { return x + r; });
  }
};
// Tags with a log but no environment. The absence of `ask` is what separates them from the RWS
// specialization that follows.
template <class K>
  requires requires { typename K::log_type; } && (!requires { K::ask(); })
struct Own<K> {
  static p::Of<K, Int> step(Int x) { return K::writer(std::make_pair(x, Log{x})); }
};
template <class K>
  requires requires { typename K::log_type; } && requires { K::ask(); }
struct Own<K> {
  static p::Of<K, Int> step(Int x) {
    // Uses the environment, the log and the state in one step. With x = 1, environment 10 and
    // state 0 the value is 11, the log {1} and the new state 1.
    return p::bind(K::ask(), [x](Int r) {
      return p::then(K::tell(Log{x}),
                     K::state([x, r](Int s) { return std::make_pair(x + r + s, s + 1); }));
    });
  }
};
template <class E, class MK>
struct Own<p::ExceptTK<E, MK>> {
  using K = p::ExceptTK<E, MK>;
  static p::Of<K, Int> step(Int x) {
    // Multiples of 3, including 0, throw a string of one character that depends on x: 3 throws
    // U"d". Other values go on as x + 1.
    if (x % 3 == 0) return K::template throwE<Int>(E(1, char32_t(U'a' + x % 26)));
    return p::pure<K>(x + 1);
  }
};
template <class MK>
struct Own<p::MaybeTK<MK>> {
  using K = p::MaybeTK<MK>;
  static p::Of<K, Int> step(Int x) {
    // Multiples of 4, including 0, stop the computation, and other values go on as x + 2, so 5
    // gives 7.
    if (x % 4 == 0) return K::template nothing<Int>();
    return p::pure<K>(x + 2);
  }
};
template <class W, class MK>
struct Own<p::AccumTK<W, MK>> {
  using K = p::AccumTK<W, MK>;
  static p::Of<K, Int> step(Int x) {
    // The value depends on the length of the total so far, so it shows what earlier steps have
    // added. From the total {7}, x = 2 gives 3 and adds {2}.
    return K::accum([x](const Log& t) { return std::make_pair(x + Int(t.size()), Log{x}); });
  }
};
// Only for Identity as the inner tag, where the ranks can be compared directly as numbers. Over
// other inner tags this specialization does not apply.
template <class R>
struct Own<p::SelectTK<R, p::IdentityK>> {
  using K = p::SelectTK<R, p::IdentityK>;
  static p::Of<K, Int> step(Int x) {
    // The rank of a candidate is that of the whole rest of the computation. Ranked by x % 5 with
    // nothing following, 4 stays 4 because 4 > 0, while 2 becomes 3; a tie goes to x + 1.
    return K::template select<Int>([x](auto rank) { return rank(x) > rank(x + 1) ? x : x + 1; });
  }
};
template <class R, class MK>
struct Own<p::ContTK<R, MK>> {
  using K = p::ContTK<R, MK>;
  static p::Of<K, Int> step(Int x) {
    return K::template callCC<Int>([x](auto k) {
      // An even x jumps out with x * 10, so 4 gives 40, and the -1 that follows would appear as
      // the value only if the jump did not skip it. An odd x returns normally.
      if (x % 2 == 0) return p::then(k.template to<Int>(x * 10), p::pure<K>(Int{-1}));
      return p::pure<K>(x);
    });
  }
};

// The inner layers' steps, then the outer layer's own step on their value.
template <class K>
p::Of<K, Int> effect(Int x) {
  if constexpr (p::IsTransTag<K>) {
    // The inner effect runs first and its value feeds this layer's step. For StateT over IO with x
    // = 2, the action gives 5 and the state step from 0 then gives (5, 1).
    return p::bind(p::lift<typename K::trans>(effect<typename K::inner>(x)),
                   [](Int y) { return Own<K>::step(y); });
  } else if constexpr (std::is_same_v<K, p::IOK>) {
    // Each base that can fail does so at chosen remainders, so a range of inputs covers both
    // outcomes. Here 6 and 13 fail and 2 gives 5.
    if (x % 7 == 6) return p::ioError<Int>(p::userError(U"io"));
    return p::io([x] { return x + 3; });
  } else if constexpr (std::is_same_v<K, p::MaybeK>) {
    if (x % 5 == 4) return p::Maybe<Int>();
    return p::Maybe<Int>(x + 4);
  } else if constexpr (std::is_same_v<K, p::ListK>) {
    // Two results, so whatever follows runs once for each of them.
    return std::vector<Int>{x, x + 1};
  } else if constexpr (requires { typename K::template of<Int>::left_type; }) {
    // Either is recognised by its `left_type` member, which leaves the left type open, though it
    // must be constructible from a String. Here 3 and 8 give a Left.
    if (x % 5 == 3) return p::Of<K, Int>(p::Left(p::String(U"left")));
    return p::Of<K, Int>(p::Right(x + 5));
  } else {
    return p::pure<K>(x);
  }
}

// A step through every layer that is only lifted: the innermost `pure`, lifted through each
// transformer (each layer's bind meets an inner computation at every step).
template <class K>
p::Of<K, Int> lifted(Int x) {
  if constexpr (p::IsTransTag<K>) {
    // No layer adds a step of its own, so the value that comes out is x itself, however deep the
    // stack is.
    return p::lift<typename K::trans>(lifted<typename K::inner>(x));
  } else {
    return p::pure<K>(x);
  }
}

}  // namespace foundry::probe
