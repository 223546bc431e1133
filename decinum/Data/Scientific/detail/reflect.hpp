// Data.Scientific: data reflection and compile-time lifting of `Scientific`. Part of the module's
// header (Data/Scientific.hpp includes it after detail/core.hpp).
//
// Both present the value exactly as stored, fields `coefficient` (an `Integer`) then
// `base10Exponent` (an `Int`), and never normalise it:
//
//   using data_scientific::scientific;
//   platform::gmapQ<platform::Integer>([](const auto& d) { return platform::Integer(d); },
//                                      scientific(15, -1));        // {15, -1}
//   platform::showConstr(platform::toConstr(scientific(1, 0)));    // U"Scientific"
//   platform::runQ(platform::lift<platform::QK>(scientific(150, -2)));
//       // Right (AppE (AppE (ConE Data.Scientific.Scientific) (LitE (IntegerL 150))) (LitE (IntegerL (-2))))
#pragma once

#include <optional>
#include <utility>
#include <vector>

#include <platform/core/base.hpp>
#include <platform/core/functors.hpp>
#include <platform/core/maybe.hpp>
#include <platform/core/monad.hpp>
#include <platform/numeric/integer.hpp>
#include <platform/reflect/data.hpp>
#include <platform/reflect/lift.hpp>
#include <platform/reflect/syntax.hpp>

#include "Data/Scientific/detail/core.hpp"

namespace foundry {
namespace data_scientific::detail {

// The data type "Data.Scientific.Scientific" and its one constructor "Scientific" (number 1,
// fields "coefficient" and "base10Exponent", prefix), each referring to the other; built once.
[[nodiscard]] const platform::DataType& scientificDataType();
[[nodiscard]] const platform::Constr& scientificConstr();
// The global data-constructor name "Scientific" of module "Data.Scientific" of package "decinum".
[[nodiscard]] const platform::Name& scientificConName();

// `scientific` in curried form: applied to a coefficient, then to an exponent.
struct ScientificCon1 {
  platform::Integer c;
  Scientific operator()(platform::Int e) const { return scientific(c, e); }
};
struct ScientificCon {
  ScientificCon1 operator()(const platform::Integer& c) const { return ScientificCon1{c}; }
};

// The starting pair of `gmapMp` and `gmapMo`: (`scientific`, false).
inline constexpr std::pair<ScientificCon, bool> gmapMpStart{ScientificCon{}, false};

// One field's step of `gmapMp` (once = false) and `gmapMo` (once = true): from the state (h, b),
// the choice between (h (f y), true) and (h y, b); for `gmapMo` only (h y, true) once b holds.
template <class K, bool once, class H, class Y, class F>
auto gmapMpStep(const platform::Of<K, std::pair<H, bool>>& m, const Y& y, const F& f) {
  using Next = std::decay_t<std::invoke_result_t<const H&, const Y&>>;
  return platform::bind(m, [y, f](const std::pair<H, bool>& state) {
    const H& h = state.first;
    if (once && state.second) return platform::pure<K>(std::pair<Next, bool>(h(y), true));
    auto changed = platform::bind(
        f(y), [h](const Y& y2) { return platform::pure<K>(std::pair<Next, bool>(h(y2), true)); });
    return platform::mplus(changed, platform::pure<K>(std::pair<Next, bool>(h(y), state.second)));
  });
}

template <class K, bool once, class F>
platform::Of<K, Scientific> gmapMpo(const F& f, const Scientific& s) {
  auto start = platform::pure<K>(gmapMpStart);
  auto afterC = gmapMpStep<K, once>(start, s.coefficient(), f);
  auto afterE = gmapMpStep<K, once>(afterC, s.base10Exponent(), f);
  return platform::bind(afterE, [](const std::pair<Scientific, bool>& state) {
    if (state.second) return platform::pure<K>(state.first);
    return platform::mzero<K, Scientific>();
  });
}

// The application of what fn gives to what x gives, in that order.
template <class K>
platform::Of<K, platform::Exp> applyIn(const platform::Of<K, platform::Exp>& fn,
                                       const platform::Of<K, platform::Exp>& x) {
  return platform::bind(fn, [x](const platform::Exp& f) {
    return platform::bind(
        x, [f](const platform::Exp& a) { return platform::pure<K>(platform::AppE(f, a)); });
  });
}

// The plain expression of typed code, by a bind into `pure`.
template <class K, class A>
platform::Of<K, platform::Exp> untyped(const platform::Code<K, A>& code) {
  return platform::bind(code.examineCode(),
                        [](const platform::TExp<A>& t) { return platform::pure<K>(t.unType); });
}

}  // namespace data_scientific::detail

namespace platform {

template <>
struct Data<data_scientific::Scientific> {
  using S = data_scientific::Scientific;

  template <class K, class Z>
  static auto gfoldl(K&& k, Z&& z, const S& s) {
    return k(k(z(data_scientific::detail::ScientificCon{}), s.coefficient()), s.base10Exponent());
  }
  // The constructor description is not looked at: there is only one.
  template <class K, class Z>
  static auto gunfold(K&& k, Z&& z, const Constr&) {
    return k(k(z(data_scientific::detail::ScientificCon{}), Proxy<Integer>{}), Proxy<Int>{});
  }
  static Constr toConstr(const S&) { return data_scientific::detail::scientificConstr(); }
  static DataType dataTypeOf(const S&) { return data_scientific::detail::scientificDataType(); }
  template <class R, class F>
  static std::optional<R> dataCast1(const F&) {
    return std::nullopt;
  }
  template <class R, class F>
  static std::optional<R> dataCast2(const F&) {
    return std::nullopt;
  }
  // The constructor applied to both transformed fields.
  template <class F>
  static S gmapT(const F& f, const S& s) {
    Integer c = f(s.coefficient());
    Int e = f(s.base10Exponent());
    return S(std::move(c), e);
  }
  template <class O, class R, class F>
  static R gmapQl(const O& o, R r, const F& f, const S& s) {
    R left = o(std::move(r), f(s.coefficient()));
    return o(std::move(left), f(s.base10Exponent()));
  }
  template <class O, class R, class F>
  static R gmapQr(const O& o, R r, const F& f, const S& s) {
    auto qc = f(s.coefficient());
    auto qe = f(s.base10Exponent());
    R right = o(std::move(qe), std::move(r));
    return o(std::move(qc), std::move(right));
  }
  template <class U, class F>
  static std::vector<U> gmapQ(const F& f, const S& s) {
    std::vector<U> out;
    out.reserve(2);
    out.push_back(f(s.coefficient()));
    out.push_back(f(s.base10Exponent()));
    return out;
  }
  // ErrorCall "Maybe.fromJust: Nothing" for an index other than 0 and 1.
  template <class U, class F>
  static U gmapQi(Int i, const F& f, const S& s) {
    if (i == 0) return f(s.coefficient());
    if (i == 1) return f(s.base10Exponent());
    return fromJust(std::optional<U>());
  }
  template <class K, class F>
  static Of<K, S> gmapM(const F& f, const S& s) {
    Int e = s.base10Exponent();
    return platform::bind(f(s.coefficient()), [f, e](const Integer& c2) {
      return platform::bind(f(e), [c2](const Int& e2) {
        return platform::pure<K>(data_scientific::scientific(c2, e2));
      });
    });
  }
  template <class K, class F>
  static Of<K, S> gmapMp(const F& f, const S& s) {
    return data_scientific::detail::gmapMpo<K, false>(f, s);
  }
  template <class K, class F>
  static Of<K, S> gmapMo(const F& f, const S& s) {
    return data_scientific::detail::gmapMpo<K, true>(f, s);
  }
};

// The constructor `Scientific` applied to the integer literals of the coefficient and the
// exponent, as stored.
template <>
struct Lift<data_scientific::Scientific> {
  using S = data_scientific::Scientific;

  template <class K>
  static Of<K, Exp> lift(const S& s) {
    auto con = platform::pure<K>(ConE(data_scientific::detail::scientificConName()));
    auto partial = data_scientific::detail::applyIn<K>(
        con, platform::pure<K>(LitE(IntegerL(s.coefficient()))));
    return data_scientific::detail::applyIn<K>(
        partial, platform::pure<K>(LitE(IntegerL(Integer(s.base10Exponent())))));
  }

  template <class K>
  static Code<K, S> liftTyped(const S& s) {
    using data_scientific::detail::untyped;
    auto con = platform::pure<K>(ConE(data_scientific::detail::scientificConName()));
    auto partial =
        data_scientific::detail::applyIn<K>(con, untyped(platform::liftTyped<K>(s.coefficient())));
    auto whole = data_scientific::detail::applyIn<K>(
        partial, untyped(platform::liftTyped<K>(s.base10Exponent())));
    return Code<K, S>(
        platform::bind(whole, [](const Exp& e) { return platform::pure<K>(TExp<S>{e}); }));
  }
};

}  // namespace platform
}  // namespace foundry
