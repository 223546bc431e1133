// Text.Spellgap.EditCosts
//
// The cost of each kind of edit: deletion and insertion of a character, substitution and
// transposition of a pair of characters, each a constant or a function of the characters. Every
// distance operation that honours costs takes an `EditCosts` first.
//
//   namespace platform = foundry::platform;
//   using namespace foundry::text_spellgap_editcosts;
//   EditCosts c(ConstantCost(2), ConstantCost(3), VariableCost([](CharPair p) {
//                 return p.first == U'a' ? platform::Int{1} : platform::Int{5}; }), ConstantCost(1));
//   deletionCost(c, U'x');                   // 2
//   substitutionCost(c, U'a', U'b');         // 1 (the function sees (a, b))
//   isDefaultEditCosts(defaultEditCosts());  // true
//
// The four fields are deferred values (`platform::Lazy`): a field is computed when a cost of its
// kind is first asked for, so a field that a computation never needs may be left failing. Values
// are immutable and shared freely. No range check is made on costs: zero and negative costs are
// returned unchanged.
#pragma once

#include <functional>
#include <type_traits>
#include <utility>

#include <platform/core/base.hpp>
#include <platform/core/lazy.hpp>

namespace foundry::text_spellgap_editcosts {

// The pair handed to a substitution or transposition cost: the first string's character first.
using CharPair = std::pair<platform::Char, platform::Char>;

// The cost of one kind of edit over A (a character, or a pair of characters): `ConstantCost`
// with an Int, or `VariableCost` with a function of A called each time a cost is asked for.
template <class A>
class Costs {
 public:
  using Function = std::function<platform::Int(const A&)>;
  static Costs ConstantCost(platform::Int k) { return Costs(true, k, {}); }
  static Costs VariableCost(Function f) { return Costs(false, 0, std::move(f)); }

  [[nodiscard]] bool isConstant() const noexcept { return constant_; }
  // The constant of a `ConstantCost` (0 for a `VariableCost`).
  [[nodiscard]] platform::Int constant() const noexcept { return k_; }
  // The cost of x: the constant, or the function applied to x.
  [[nodiscard]] platform::Int operator()(const A& x) const { return constant_ ? k_ : f_(x); }

 private:
  Costs(bool c, platform::Int k, Function f) : constant_(c), k_(k), f_(std::move(f)) {}
  bool constant_;
  platform::Int k_;
  Function f_;
};

// `ConstantCost k` for any argument type: converts to every `Costs<A>`.
struct ConstantCostOf {
  platform::Int cost;
  template <class A>
  operator Costs<A>() const {  // NOLINT: a constructor of every Costs
    return Costs<A>::ConstantCost(cost);
  }
};
[[nodiscard]] constexpr ConstantCostOf ConstantCost(platform::Int k) noexcept { return {k}; }

// `VariableCost f`: converts to `Costs<A>` for the A that f takes.
template <class F>
struct VariableCostOf {
  F f;
  template <class A>
    requires std::is_invocable_r_v<platform::Int, const F&, const A&>
  operator Costs<A>() const {  // NOLINT: a constructor of every Costs f fits
    return Costs<A>::VariableCost(f);
  }
};
template <class F>
[[nodiscard]] VariableCostOf<std::decay_t<F>> VariableCost(F&& f) {
  return {std::forward<F>(f)};
}

namespace detail {
template <class A>
struct LazyCosts {
  platform::Lazy<Costs<A>> value;
  LazyCosts(platform::Lazy<Costs<A>> v) : value(std::move(v)) {}             // NOLINT
  LazyCosts(Costs<A> c) : value(platform::Lazy<Costs<A>>::ready(std::move(c))) {}  // NOLINT
  LazyCosts(ConstantCostOf c) : LazyCosts(Costs<A>(c)) {}                      // NOLINT
  template <class F>
    requires std::is_invocable_r_v<platform::Int, const F&, const A&>
  LazyCosts(VariableCostOf<F> v) : LazyCosts(Costs<A>(v)) {}                   // NOLINT
};
}  // namespace detail

// The four costs, in field order deletion, insertion, substitution, transposition. Each field is
// a deferred `Costs`; a plain `Costs` (or `ConstantCost`/`VariableCost`) converts.
class EditCosts {
 public:
  EditCosts(detail::LazyCosts<platform::Char> deletion, detail::LazyCosts<platform::Char> insertion,
            detail::LazyCosts<CharPair> substitution, detail::LazyCosts<CharPair> transposition)
      : deletion_(std::move(deletion.value)),
        insertion_(std::move(insertion.value)),
        substitution_(std::move(substitution.value)),
        transposition_(std::move(transposition.value)) {}

  friend const platform::Lazy<Costs<platform::Char>>& deletionCosts(const EditCosts& e) noexcept {
    return e.deletion_;
  }
  friend const platform::Lazy<Costs<platform::Char>>& insertionCosts(const EditCosts& e) noexcept {
    return e.insertion_;
  }
  friend const platform::Lazy<Costs<CharPair>>& substitutionCosts(const EditCosts& e) noexcept {
    return e.substitution_;
  }
  friend const platform::Lazy<Costs<CharPair>>& transpositionCosts(const EditCosts& e) noexcept {
    return e.transposition_;
  }

 private:
  platform::Lazy<Costs<platform::Char>> deletion_;
  platform::Lazy<Costs<platform::Char>> insertion_;
  platform::Lazy<Costs<CharPair>> substitution_;
  platform::Lazy<Costs<CharPair>> transposition_;
};

// Unit costs: four `ConstantCost 1` fields (the plain distances).
[[nodiscard]] const EditCosts& defaultEditCosts();

// The cost of each single edit: the field's constant, or its function applied to the character
// or to the pair (c1, c2) in argument order. Forces the field.
[[nodiscard]] platform::Int deletionCost(const EditCosts& e, platform::Char c);
[[nodiscard]] platform::Int insertionCost(const EditCosts& e, platform::Char c);
[[nodiscard]] platform::Int substitutionCost(const EditCosts& e, platform::Char c1, platform::Char c2);
[[nodiscard]] platform::Int transpositionCost(const EditCosts& e, platform::Char c1,
                                              platform::Char c2);

// True when all four fields are `ConstantCost 1`. Looks at the fields in the order deletion,
// insertion, substitution, transposition and stops at the first that is not (later fields are
// not forced); never calls a `VariableCost` function.
[[nodiscard]] bool isDefaultEditCosts(const EditCosts& e);

}  // namespace foundry::text_spellgap_editcosts
