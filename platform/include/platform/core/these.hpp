// platform/core/these.hpp
//
// `These<A, B>`: a left value (`This`), a right value (`That`) or both (`These`): the element of an
// alignment, which keeps what either side holds. Its two-argument constructor is the `These`
// constructor; `This` and `That` are static functions.
//
//   namespace platform = foundry::platform;
//   using T = platform::These<int, platform::Char>;
//   T both(1, U'x');                       // These 1 'x'
//   T::This(2).isThis();                  // true
//   both.here();                          // 1 (the left value of This and These)
//   platform::show(T::That(U'y'));         // U"That 'y'"
//   platform::fmap([](platform::Char c) { return c == U'x'; }, both);   // These 1 True: the right side maps
//
// `Functor`, `Foldable` (tag `TheseK<A>`) act on the right value; `Bifunctor` and `Bifoldable`
// (tag `TheseK2`) on both. Values compare by constructor first (This < That < These), then by
// their fields.
#pragma once

#include <compare>
#include <type_traits>
#include <utility>
#include <variant>

#include <platform/core/base.hpp>
#include <platform/core/bifoldable.hpp>
#include <platform/core/bifunctor.hpp>
#include <platform/core/foldable.hpp>
#include <platform/core/monad.hpp>
#include <platform/core/show.hpp>

namespace foundry::platform {

template <class A, class B>
class These {
 public:
  using left_type = A;
  using right_type = B;
  enum class Kind { This, That, These };

  // These a b.
  These(A a, B b) : v_(std::in_place_index<2>, std::move(a), std::move(b)) {}
  [[nodiscard]] static These This(A a) { return These(std::in_place_index<0>, std::move(a)); }
  [[nodiscard]] static These That(B b) { return These(std::in_place_index<1>, std::move(b)); }

  [[nodiscard]] Kind kind() const noexcept { return static_cast<Kind>(v_.index()); }
  [[nodiscard]] bool isThis() const noexcept { return v_.index() == 0; }
  [[nodiscard]] bool isThat() const noexcept { return v_.index() == 1; }
  [[nodiscard]] bool isThese() const noexcept { return v_.index() == 2; }
  // Whether a left (right) value is held: This or These (That or These).
  [[nodiscard]] bool hasHere() const noexcept { return v_.index() != 1; }
  [[nodiscard]] bool hasThere() const noexcept { return v_.index() != 0; }
  // The left value of This and These, the right value of That and These; asking a That for its
  // left value (a This for its right one) is a program fault.
  [[nodiscard]] const A& here() const {
    FOUNDRY_ASSERT(hasHere());
    return v_.index() == 0 ? std::get<0>(v_) : std::get<2>(v_).first;
  }
  [[nodiscard]] const B& there() const {
    FOUNDRY_ASSERT(hasThere());
    return v_.index() == 1 ? std::get<1>(v_) : std::get<2>(v_).second;
  }

  // onThis(a), onThat(b) or onThese(a, b), by constructor.
  template <class F, class G, class H>
  decltype(auto) these(F&& onThis, G&& onThat, H&& onThese) const {
    if (isThis()) return std::forward<F>(onThis)(std::get<0>(v_));
    if (isThat()) return std::forward<G>(onThat)(std::get<1>(v_));
    const auto& p = std::get<2>(v_);
    return std::forward<H>(onThese)(p.first, p.second);
  }

  friend bool operator==(const These&, const These&) = default;
  friend auto operator<=>(const These& a, const These& b)
    requires std::three_way_comparable<A> && std::three_way_comparable<B>
  {
    return a.v_ <=> b.v_;
  }

 private:
  template <std::size_t I, class... X>
  explicit These(std::in_place_index_t<I> i, X&&... x) : v_(i, std::forward<X>(x)...) {}
  std::variant<A, B, std::pair<A, B>> v_;
};

template <class A>
struct TheseK {
  template <class B>
  using of = These<A, B>;
};
template <class A, class B>
struct KindOf<These<A, B>> {
  using type = TheseK<A>;
  using value = B;
};
struct TheseK2 {
  template <class A, class B>
  using of = These<A, B>;
};
template <class A, class B>
struct KindOf2<These<A, B>> {
  using type = TheseK2;
  using first = A;
  using second = B;
};

template <class A>
struct Functor<TheseK<A>> {
  template <class F, class B>
  static These<A, ResultOf<F, B>> fmap(F&& f, const These<A, B>& t) {
    using R = These<A, ResultOf<F, B>>;
    if (t.isThis()) return R::This(t.here());
    if (t.isThat()) return R::That(f(t.there()));
    return R(t.here(), f(t.there()));
  }
};
// The right value, when there is one.
template <class A>
struct Foldable<TheseK<A>> {
  template <class F, class Z, class B>
  static Z foldr(F&& f, Z z, const These<A, B>& t) {
    if (t.hasThere()) return f(t.there(), std::move(z));
    return z;
  }
};
template <>
struct Bifunctor<TheseK2> {
  template <class F, class G, class A, class B>
  static These<ResultOf<F, A>, ResultOf<G, B>> bimap(F&& f, G&& g, const These<A, B>& t) {
    using R = These<ResultOf<F, A>, ResultOf<G, B>>;
    if (t.isThis()) return R::This(f(t.here()));
    if (t.isThat()) return R::That(g(t.there()));
    return R(f(t.here()), g(t.there()));
  }
};
// The left value, then the right one.
template <>
struct Bifoldable<TheseK2> {
  template <class F, class G, class Z, class A, class B>
  static Z bifoldr(F&& f, G&& g, Z z, const These<A, B>& t) {
    if (t.isThis()) return f(t.here(), std::move(z));
    if (t.isThat()) return g(t.there(), std::move(z));
    return f(t.here(), g(t.there(), std::move(z)));
  }
};

// "This a", "That b", "These a b" at precedence 10.
template <IsShow A, IsShow B>
struct Show<These<A, B>> {
  static void showsPrec(int d, const These<A, B>& t, String& out) {
    showParen(d > 10, out, [&] {
      if (t.isThis()) {
        out += U"This ";
        platform::showsPrec(11, t.here(), out);
      } else if (t.isThat()) {
        out += U"That ";
        platform::showsPrec(11, t.there(), out);
      } else {
        out += U"These ";
        platform::showsPrec(11, t.here(), out);
        out += U' ';
        platform::showsPrec(11, t.there(), out);
      }
    });
  }
};

}  // namespace foundry::platform
