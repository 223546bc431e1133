// The walk engine of full evaluation: one explicit work stack per walk.
//
// Not to be included directly: Control/Fullforce.hpp includes it.
//
// A walk visits a value's components in the order of its implementation. `step<T, M>` does the
// constant-size work of one value of T (forcing a `Lazy`, testing a slot) and either walks its
// components at once, when each of them is shallow (its step never pushes: a `Lazy` of an
// evaluated type, a user's `rnf`), or pushes them on the stack in reverse order, so that the
// first component's whole walk comes before the second's. The loop in `run` pops and runs items
// until the stack is empty, so the C++ stack never grows with the depth or length of the value.
//
// The mode M says what the walk does with the values of a parameter type: `ModeZero` walks every
// component with its own `rnf`; `ModeOne<A, R>` applies the function R to the values of type A
// that stand at the constructor's parameter position (the last), and `ModeTwo<A, B, R, S>`
// applies R and S at the last two positions. A component not at a parameter position is walked
// with `ModeZero`, as `rnf` of its type.
#pragma once

#include <array>
#include <bit>
#include <cstddef>
#include <cstdint>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <tuple>
#include <type_traits>
#include <unordered_map>
#include <unordered_set>
#include <utility>
#include <variant>
#include <vector>

#include <platform/core/base.hpp>
#include <platform/core/lazy.hpp>
#include <platform/reflect/generic.hpp>

namespace foundry::control_fullforce::detail {

using platform::Word64;

// ---- Modes and positions ----------------------------------------------------------------------

struct ModeZero {};
template <class A, class R>
struct ModeOne {
  using param = A;
  using fn = R;
};
template <class A, class B, class R, class S>
struct ModeTwo {};
template <class R, class S>
struct TwoFunctions {
  const R* r;
  const S* s;
};

// Where a component stands in its constructor: at the last parameter, at the one before it, or
// elsewhere (a field of a type that does not vary with the parameters).
struct Last {};
struct SecondLast {};
struct Other {};

template <class M, class Pos>
struct Sub {
  using mode = ModeZero;
  static const void* ctx(const void*) { return nullptr; }
};
template <class A, class R>
struct Sub<ModeOne<A, R>, Last> {
  using mode = ModeOne<A, R>;
  static const void* ctx(const void* c) { return c; }
};
template <class A, class B, class R, class S>
struct Sub<ModeTwo<A, B, R, S>, Last> {
  using mode = ModeOne<B, S>;
  static const void* ctx(const void* c) { return static_cast<const TwoFunctions<R, S>*>(c)->s; }
};
template <class A, class B, class R, class S>
struct Sub<ModeTwo<A, B, R, S>, SecondLast> {
  using mode = ModeOne<A, R>;
  static const void* ctx(const void* c) { return static_cast<const TwoFunctions<R, S>*>(c)->r; }
};

// Whether the type T mentions A among its template arguments (or is A).
template <class T, class A>
struct Mentions : std::is_same<T, A> {};
template <template <class...> class C, class... Xs, class A>
struct Mentions<C<Xs...>, A>
    : std::bool_constant<std::is_same_v<C<Xs...>, A> || (Mentions<Xs, A>::value || ...)> {};
template <class E, std::size_t N, class A>
struct Mentions<std::array<E, N>, A> : Mentions<E, A> {};

// ---- The stack --------------------------------------------------------------------------------

class Stack;
struct Item {
  void (*run)(const Item&, Stack&);
  const void* obj;
  const void* ctx;
  std::uintptr_t state;
};

class Stack {
 public:
  Stack() = default;
  Stack(const Stack&) = delete;
  Stack& operator=(const Stack&) = delete;
  void push(const Item& it) {
    if (n_ < kInline) {
      inline_[n_] = it;
    } else {
      spill_.push_back(it);
    }
    ++n_;
  }
  [[nodiscard]] bool empty() const noexcept { return n_ == 0; }
  Item pop() {
    --n_;
    if (n_ >= kInline) {
      Item it = spill_.back();
      spill_.pop_back();
      return it;
    }
    return inline_[n_];
  }

 private:
  static constexpr std::size_t kInline = 16;
  Item inline_[kInline];
  std::vector<Item> spill_;
  std::size_t n_ = 0;
};

// How deep the compile-time questions below look into nested types; past it, a type is taken to
// have work (a recursive type is walked, never assumed evaluated).
inline constexpr int kDepth = 10;

template <class T>
struct Walk;  // the platform types' walks (Control/Fullforce.hpp)
template <class T>
concept HasWalk = requires { Walk<T>::isPlatformWalk; };

template <class T, class M, int D = kDepth>
consteval bool reaches();
template <class T, class M, int D = kDepth>
consteval bool shallow();
template <class T, class M>
void step(const T& x, const void* ctx, Stack& s);

// Runs a walk of x to its end.
template <class T, class M>
void run(const T& x, const void* ctx) {
  if constexpr (reaches<T, M>()) {
    Stack s;
    step<T, M>(x, ctx, s);
    while (!s.empty()) {
      Item it = s.pop();
      it.run(it, s);
    }
  }
}

template <class T, class M>
void runItem(const Item& it, Stack& s) {
  step<T, M>(*static_cast<const T*>(it.obj), it.ctx, s);
}

// ---- Components -------------------------------------------------------------------------------

// One component of a value: its type, its position, and where it is.
template <class Pos, class T>
struct Part {
  const T* p;
};
template <class Pos, class T>
Part<Pos, T> part(const T& x) {
  return {&x};
}

template <class M, class P>
struct PartTraits;
template <class M, class Pos, class T>
struct PartTraits<M, Part<Pos, T>> {
  using mode = typename Sub<M, Pos>::mode;
  template <int D>
  static consteval bool reaches() {
    return detail::reaches<T, mode, D>();
  }
  template <int D>
  static consteval bool shallow() {
    return detail::shallow<T, mode, D>();
  }
};

template <class M, int D, class... Ps>
consteval bool partsReach() {
  return (PartTraits<M, Ps>::template reaches<D>() || ...);
}
template <class M, int D, class... Ps>
consteval bool partsShallow() {
  return (PartTraits<M, Ps>::template shallow<D>() && ...);
}

// Walks the parts in order: at once when every one that has work is shallow, else by pushing.
template <class M, class... Pos, class... Ts>
void sequence(const void* ctx, Stack& s, Part<Pos, Ts>... parts) {
  if constexpr (partsShallow<M, kDepth, Part<Pos, Ts>...>()) {
    (
        [&] {
          using Tr = PartTraits<M, Part<Pos, Ts>>;
          if constexpr (Tr::template reaches<kDepth>())
            step<Ts, typename Tr::mode>(*parts.p, Sub<M, Pos>::ctx(ctx), s);
        }(),
        ...);
  } else {
    Item items[sizeof...(Ts)];
    std::size_t n = 0;
    (
        [&] {
          using Tr = PartTraits<M, Part<Pos, Ts>>;
          if constexpr (Tr::template reaches<kDepth>())
            items[n++] = Item{&runItem<Ts, typename Tr::mode>, parts.p, Sub<M, Pos>::ctx(ctx), 0};
        }(),
        ...);
    while (n > 0) s.push(items[--n]);
  }
}

// Walks the elements of a random-access range, in order.
template <class M, class Pos, class Range>
void elements(const Range& xs, const void* ctx, Stack& s) {
  using E = std::remove_cvref_t<decltype(xs[0])>;
  using EM = typename Sub<M, Pos>::mode;
  if constexpr (reaches<E, EM>()) {
    const void* ectx = Sub<M, Pos>::ctx(ctx);
    if constexpr (shallow<E, EM>()) {
      for (const E& x : xs) step<E, EM>(x, ectx, s);
    } else if (!xs.empty()) {
      struct Next {
        static void go(const Item& it, Stack& st) {
          const Range& r = *static_cast<const Range*>(it.obj);
          std::size_t i = it.state;
          if (i + 1 < r.size()) st.push(Item{&go, it.obj, it.ctx, i + 1});
          step<E, EM>(r[i], it.ctx, st);
        }
      };
      s.push(Item{&Next::go, &xs, ectx, 0});
    }
  }
}

// Walks the entries of a node-based container, in iteration order, each entry as `each` does.
template <class Container, class Each>
void entries(const Container& c, const void* ctx, Stack& s) {
  using It = typename Container::const_iterator;
  static_assert(std::is_trivially_copyable_v<It> && sizeof(It) == sizeof(std::uintptr_t),
                "container iterators are kept in a stack item");
  if (c.empty()) return;
  struct Next {
    static std::uintptr_t pack(It it) { return std::bit_cast<std::uintptr_t>(it); }
    static It unpack(std::uintptr_t u) { return std::bit_cast<It>(u); }
    static void go(const Item& item, Stack& st) {
      const Container& cc = *static_cast<const Container*>(item.obj);
      It it = unpack(item.state);
      It next = std::next(it);
      if (next != cc.end()) st.push(Item{&go, item.obj, item.ctx, pack(next)});
      Each::walk(*it, item.ctx, st);
    }
  };
  s.push(Item{&Next::go, &c, ctx, Next::pack(c.begin())});
}

// ---- Types that hold nothing to compute -------------------------------------------------------

template <class T>
struct Evaluated : std::bool_constant<std::is_arithmetic_v<T> || std::is_enum_v<T> ||
                                      std::is_pointer_v<T> || std::is_member_pointer_v<T> ||
                                      std::is_function_v<T> || std::is_null_pointer_v<T>> {};
template <class C, class Tr, class Al>
struct Evaluated<std::basic_string<C, Tr, Al>> : std::true_type {};
template <class C, class Tr>
struct Evaluated<std::basic_string_view<C, Tr>> : std::true_type {};
template <>
struct Evaluated<std::monostate> : std::true_type {};

// ---- The user's implementations ---------------------------------------------------------------

// Whether NFData<T>, or NFData1 of T's constructor tag, is the user's: Control/Fullforce.hpp.
template <class T>
struct UserNFData;
template <class T>
struct UserNFData1;

// ---- Dispatch ---------------------------------------------------------------------------------

template <class M>
struct IsModeOne : std::false_type {};
template <class A, class R>
struct IsModeOne<ModeOne<A, R>> : std::true_type {};

template <class Tuple, class M, int D>
struct AnyReaches;
template <class... Ts, class M, int D>
struct AnyReaches<std::tuple<Ts...>, M, D> {
  static constexpr bool value = (reaches<Ts, M, D>() || ...);
};

template <class Tuple, class M, int D>
struct AllShallow;
template <class... Ts, class M, int D>
struct AllShallow<std::tuple<Ts...>, M, D> {
  static constexpr bool value = (shallow<Ts, M, D>() && ...);
};

template <class T, class M, int D>
consteval bool reaches() {
  if constexpr (IsModeOne<M>::value) {
    using A = typename M::param;
    if constexpr (std::is_same_v<T, A>)
      return true;
    else if constexpr (!Mentions<T, A>::value)
      return reaches<T, ModeZero, D>();
    else if constexpr (D <= 0)
      return true;
    else if constexpr (HasWalk<T>)
      return Walk<T>::template reaches<M, D>();
    else
      return true;
  } else if constexpr (D <= 0) {
    return true;
  } else if constexpr (HasWalk<T>) {
    return Walk<T>::template reaches<M, D>();
  } else if constexpr (UserNFData<T>::value) {
    return true;
  } else if constexpr (platform::GenericRecord<T>) {
    return AnyReaches<typename platform::Generic<T>::field_types, M, D - 1>::value;
  } else if constexpr (platform::GenericSum<T>) {
    return AnyReaches<typename platform::Generic<T>::alternatives, M, D - 1>::value;
  } else if constexpr (Evaluated<T>::value) {
    return false;
  } else {
    static_assert(Evaluated<T>::value,
                  "no full evaluation for this type: give it NFData or a generic representation");
    return false;
  }
}

template <class T, class M, int D>
consteval bool shallow() {
  if constexpr (!reaches<T, M, D>()) {
    return true;
  } else if constexpr (IsModeOne<M>::value) {
    using A = typename M::param;
    if constexpr (std::is_same_v<T, A>)
      return true;
    else if constexpr (!Mentions<T, A>::value)
      return shallow<T, ModeZero, D>();
    else if constexpr (D <= 0)
      return false;
    else if constexpr (HasWalk<T>)
      return Walk<T>::template shallow<M, D>();
    else
      return false;
  } else if constexpr (D <= 0) {
    return false;
  } else if constexpr (HasWalk<T>) {
    return Walk<T>::template shallow<M, D>();
  } else if constexpr (UserNFData<T>::value) {
    return true;
  } else if constexpr (platform::GenericRecord<T>) {
    return AllShallow<typename platform::Generic<T>::field_types, M, D - 1>::value;
  } else if constexpr (platform::GenericSum<T>) {
    return AllShallow<typename platform::Generic<T>::alternatives, M, D - 1>::value;
  } else {
    return false;
  }
}

template <class T, class M>
void genericStep(const T& x, const void* ctx, Stack& s);
template <class T>
void userStep(const T& x);
template <class T, class M>
void userOneStep(const T& x, const void* ctx);

template <class T, class M>
void step(const T& x, const void* ctx, Stack& s) {
  if constexpr (!reaches<T, M>()) {
    return;
  } else if constexpr (IsModeOne<M>::value) {
    using A = typename M::param;
    if constexpr (std::is_same_v<T, A>) {
      (*static_cast<const typename M::fn*>(ctx))(x);
    } else if constexpr (!Mentions<T, A>::value) {
      step<T, ModeZero>(x, nullptr, s);
    } else if constexpr (HasWalk<T>) {
      Walk<T>::template step<M>(x, ctx, s);
    } else if constexpr (UserNFData1<T>::value) {
      userOneStep<T, M>(x, ctx);
    } else if constexpr (platform::HasGeneric<T>) {
      genericStep<T, M>(x, ctx, s);
    } else {
      static_assert(UserNFData<T>::value,
                    "no full evaluation for this type: give it NFData1, NFData or a generic "
                    "representation");
      userStep(x);
    }
  } else if constexpr (HasWalk<T>) {
    Walk<T>::template step<M>(x, ctx, s);
  } else if constexpr (UserNFData<T>::value) {
    userStep(x);
  } else {
    genericStep<T, M>(x, ctx, s);
  }
}

// The fields of a record in declaration order; the held constructor's fields for a sum. Every
// field stands at a parameter position.
template <class T, class M>
void genericStep(const T& x, const void* ctx, Stack& s) {
  if constexpr (platform::GenericRecord<T>) {
    std::apply([&](const auto&... f) { sequence<M>(ctx, s, part<Last>(f)...); },
               platform::Generic<T>::fields(x));
  } else {
    static_assert(platform::GenericSum<T>);
    platform::Generic<T>::visit(x, [&](const auto& alt) {
      using Alt = std::remove_cvref_t<decltype(alt)>;
      step<Alt, M>(alt, ctx, s);
    });
  }
}

}  // namespace foundry::control_fullforce::detail
