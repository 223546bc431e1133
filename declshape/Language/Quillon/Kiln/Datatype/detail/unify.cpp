// First-order unification, in a loop.
#include <algorithm>
#include <utility>
#include <variant>
#include <vector>

#include "Language/Quillon/Kiln/Datatype/detail/core.hpp"

namespace foundry::language_quillon_kiln_datatype {

using platform::Name;
using platform::Type;

namespace {

// Finds a substitution that makes types equal. unifyPrime walks down the function sides of two
// applications, keeping the argument pairs on an explicit stack instead of recursing, then climbs
// back up, solving each pair under the bindings found so far. The first pair that cannot match
// ends the run and comes back as Left. unifyTypes resolves synonyms first, folds unifyPrime over a
// list, and turns a Left into a failure message.
bool occursIn(const Name& n, const Type& t) {
  std::vector<Name> fv = freeVariables(t);
  return std::find(fv.begin(), fv.end(), n) != fv.end();
}

using Mismatch = std::pair<Type, Type>;

}  // namespace

// Unifying `F a b` with `F Int a` stacks (b, a), then (a, Int), and matches F with F. Popping
// gives a := Int, which turns (b, a) into (b, Int), so b := Int.
platform::Either<Mismatch, Substitution> unifyPrime(const Type& t0, const Type& u0) {
  // What remains to do once the current pair is solved: unify the arguments of an application
  // (with the function's unifier applied), or compose the two unifiers.
  struct Pending {
    bool compose;  // false: the arguments are next; true: compose with `first`
    Type x1;
    Type x2;
    Substitution first;
  };
  std::vector<Pending> pending;
  Type t = t0;
  Type u = u0;
  for (;;) {
    Substitution s;
    // Solve (t, u), descending into the function sides of applications.
    for (;;) {
      if (const auto* v = std::get_if<Type::Var>(&t.form())) {
        if (const auto* w = std::get_if<Type::Var>(&u.form()); w != nullptr && w->name == v->name)
          break;
        // Binding a variable to a larger type that contains it would have no finite solution, so
        // this is a mismatch.
        if (occursIn(v->name, u)) return platform::Left(Mismatch(t, u));
        s.emplace(v->name, u);
        break;
      }
      if (const auto* w = std::get_if<Type::Var>(&u.form())) {
        if (occursIn(w->name, t)) return platform::Left(Mismatch(u, t));
        s.emplace(w->name, t);
        break;
      }
      const auto* ta = std::get_if<Type::App>(&t.form());
      const auto* ua = std::get_if<Type::App>(&u.form());
      if (ta != nullptr && ua != nullptr) {
        pending.push_back({false, ta->arg, ua->arg, {}});
        // ta and ua point into t and u, so both function sides are copied out before either is
        // overwritten.
        Type f1 = ta->fun;
        Type f2 = ua->fun;
        t = std::move(f1);
        u = std::move(f2);
        continue;
      }
      // Only the type under a signature is compared; its kind is dropped. A variable opposite has
      // already been bound above, signature included.
      if (const auto* sig = std::get_if<Type::Sig>(&t.form())) {
        Type inner = sig->type;
        t = std::move(inner);
        continue;
      }
      if (const auto* sig = std::get_if<Type::Sig>(&u.form())) {
        Type inner = sig->type;
        u = std::move(inner);
        continue;
      }
      if (t == u) break;
      return platform::Left(Mismatch(t, u));
    }
    // Go back up with s until another pair is to be solved.
    bool next = false;
    while (!pending.empty()) {
      Pending p = std::move(pending.back());
      pending.pop_back();
      if (p.compose) {
        s = combineSubstitutions(p.first, s);
        continue;
      }
      t = applySubstitution(s, p.x1);
      u = applySubstitution(s, p.x2);
      // The function's unifier waits here until the argument's is known; the next round starts
      // with an empty s.
      pending.push_back({true, p.x1, p.x2, std::move(s)});
      next = true;
      break;
    }
    if (!next) return platform::Right(std::move(s));
  }
}

platform::Q<Substitution> unifyTypes(const std::vector<Type>& ts) {
  return platform::Q<Substitution>(platform::IO<Substitution>([ts] {
    if (ts.empty()) return Substitution();
    std::vector<Type> resolved;
    resolved.reserve(ts.size());
    for (const Type& t : ts) resolved.push_back(resolveTypeSynonyms(t).io()());
    Substitution s;
    for (std::size_t i = 1; i < resolved.size(); ++i) {
      // Applying s to both sides keeps earlier bindings in force, so a later type cannot bind the
      // same variable differently.
      auto r = unifyPrime(applySubstitution(s, resolved[0]), applySubstitution(s, resolved[i]));
      if (r.isLeft()) {
        const Mismatch& m = r.fromLeft();
        platform::String message = U"Unable to unify types ";
        platform::Show<Type>::showsPrec(11, m.first, message);
        message += U" and ";
        platform::Show<Type>::showsPrec(11, m.second, message);
        return platform::MonadFail<platform::QK>::fail<Substitution>(message).io()();
      }
      s = combineSubstitutions(s, r.fromRight());
    }
    return s;
  }));
}

}  // namespace foundry::language_quillon_kiln_datatype
