// Substitution, free variables, composition and parameter matching.
#include <deque>
#include <map>
#include <set>
#include <utility>
#include <variant>
#include <vector>

#include <platform/data/map.hpp>

#include "Language/Quillon/Kiln/Datatype/detail/core.hpp"
#include "Language/Quillon/Kiln/Datatype/detail/walk.hpp"

namespace language_quillon_kiln_datatype {

using platform::Name;
using platform::Type;
using platform::TyVarBndr;

// ---- Subtrees ---------------------------------------------------------------------------------

namespace detail {

namespace {
template <class Flag>
void kindsOf(const std::vector<TyVarBndr<Flag>>& bs, std::vector<const Type*>& out) {
  for (const auto& b : bs)
    if (const platform::Kind* k = b.kind()) out.push_back(k);
}

template <class Flag>
std::vector<TyVarBndr<Flag>> renamedBinders(const std::vector<TyVarBndr<Flag>>& bs,
                                            const Type*& kids,
                                            const std::vector<std::optional<Name>>* names,
                                            bool& changed) {
  std::vector<TyVarBndr<Flag>> out;
  out.reserve(bs.size());
  for (std::size_t i = 0; i < bs.size(); ++i) {
    const TyVarBndr<Flag>& b = bs[i];
    const Name* name = &b.name();
    if (names != nullptr && (*names)[i]) {
      name = &*(*names)[i];
      changed = true;
    }
    if (const platform::Kind* k = b.kind()) {
      const Type& nk = *kids++;
      if (nk.node() != k->node()) changed = true;
      out.push_back(platform::KindedTV(*name, b.flag(), nk));
    } else {
      out.push_back(platform::PlainTV(*name, b.flag()));
    }
  }
  return out;
}

bool same(const Type& a, const Type& b) { return a.node() == b.node(); }
}  // namespace

void childrenOf(const Type& t, std::vector<const Type*>& out) {
  std::visit(
      [&out](const auto& x) {
        using F = std::decay_t<decltype(x)>;
        if constexpr (std::is_same_v<F, Type::Forall>) {
          kindsOf(x.binders, out);
          for (const Type& p : x.cxt) out.push_back(&p);
          out.push_back(&x.body);
        } else if constexpr (std::is_same_v<F, Type::ForallVis>) {
          kindsOf(x.binders, out);
          out.push_back(&x.body);
        } else if constexpr (std::is_same_v<F, Type::App>) {
          out.push_back(&x.fun);
          out.push_back(&x.arg);
        } else if constexpr (std::is_same_v<F, Type::AppKind> || std::is_same_v<F, Type::Sig>) {
          out.push_back(&x.type);
          out.push_back(&x.kind);
        } else if constexpr (std::is_same_v<F, Type::Infix> || std::is_same_v<F, Type::UInfix> ||
                             std::is_same_v<F, Type::PromotedInfix> ||
                             std::is_same_v<F, Type::PromotedUInfix>) {
          out.push_back(&x.left);
          out.push_back(&x.right);
        } else if constexpr (std::is_same_v<F, Type::Parens> ||
                             std::is_same_v<F, Type::ImplicitParam>) {
          out.push_back(&x.type);
        }
      },
      t.form());
}

Type rebuilt(const Type& t, const Type* kids, const std::vector<std::optional<Name>>* names) {
  return std::visit(
      [&](const auto& x) -> Type {
        using F = std::decay_t<decltype(x)>;
        if constexpr (std::is_same_v<F, Type::Forall>) {
          bool changed = false;
          auto bs = renamedBinders(x.binders, kids, names, changed);
          platform::Cxt cxt;
          cxt.reserve(x.cxt.size());
          for (const Type& p : x.cxt) {
            if (!same(*kids, p)) changed = true;
            cxt.push_back(*kids++);
          }
          if (!same(*kids, x.body)) changed = true;
          if (!changed) return t;
          return platform::ForallT(std::move(bs), std::move(cxt), *kids);
        } else if constexpr (std::is_same_v<F, Type::ForallVis>) {
          bool changed = false;
          auto bs = renamedBinders(x.binders, kids, names, changed);
          if (!same(*kids, x.body)) changed = true;
          if (!changed) return t;
          return platform::ForallVisT(std::move(bs), *kids);
        } else if constexpr (std::is_same_v<F, Type::App>) {
          if (same(kids[0], x.fun) && same(kids[1], x.arg)) return t;
          return platform::AppT(kids[0], kids[1]);
        } else if constexpr (std::is_same_v<F, Type::AppKind>) {
          if (same(kids[0], x.type) && same(kids[1], x.kind)) return t;
          return platform::AppKindT(kids[0], kids[1]);
        } else if constexpr (std::is_same_v<F, Type::Sig>) {
          if (same(kids[0], x.type) && same(kids[1], x.kind)) return t;
          return platform::SigT(kids[0], kids[1]);
        } else if constexpr (std::is_same_v<F, Type::Infix> || std::is_same_v<F, Type::UInfix> ||
                             std::is_same_v<F, Type::PromotedInfix> ||
                             std::is_same_v<F, Type::PromotedUInfix>) {
          if (same(kids[0], x.left) && same(kids[1], x.right)) return t;
          return Type(F{kids[0], x.op, kids[1]});
        } else if constexpr (std::is_same_v<F, Type::Parens>) {
          if (same(kids[0], x.type)) return t;
          return platform::ParensT(kids[0]);
        } else if constexpr (std::is_same_v<F, Type::ImplicitParam>) {
          if (same(kids[0], x.type)) return t;
          return platform::ImplicitParamT(x.name, kids[0]);
        } else {
          return t;
        }
      },
      t.form());
}

// ---- Free variables ---------------------------------------------------------------------------

namespace {

// Collects the free variables of the types it visits, in order of first free occurrence, each
// once; names bound around the visit (a constructor's own variables) are not free.
class FreeVariableWalk {
 public:
  void bind(const Name& n) { ++bound_[n]; }
  void unbind(const Name& n) {
    auto it = bound_.find(n);
    if (--it->second == 0) bound_.erase(it);
  }

  void visit(const Type& root) {
    stack_.push_back({&root, false});
    while (!stack_.empty()) {
      Task task = stack_.back();
      stack_.pop_back();
      const Type& t = *task.type;
      if (task.unbind) {
        forBinderNames(t, [this](const Name& n) { unbind(n); });
        continue;
      }
      if (const auto* v = std::get_if<Type::Var>(&t.form())) {
        if ((bound_.empty() || !bound_.contains(v->name)) && seen_.insert(v->name).second)
          out_.push_back(v->name);
        continue;
      }
      bool quantified = forBinderNames(t, [this](const Name& n) { bind(n); });
      if (quantified) stack_.push_back({&t, true});
      kids_.clear();
      childrenOf(t, kids_);
      for (std::size_t i = kids_.size(); i-- > 0;) stack_.push_back({kids_[i], false});
    }
  }

  std::vector<Name> take() { return std::move(out_); }

 private:
  struct Task {
    const Type* type;
    bool unbind;  // the quantifier's binders go out of scope
  };
  template <class F>
  static bool forBinderNames(const Type& t, F f) {
    if (const auto* q = std::get_if<Type::Forall>(&t.form())) {
      for (const auto& b : q->binders) f(b.name());
      return true;
    }
    if (const auto* q = std::get_if<Type::ForallVis>(&t.form())) {
      for (const auto& b : q->binders) f(b.name());
      return true;
    }
    return false;
  }

  std::map<Name, int> bound_;
  std::set<Name> seen_;
  std::vector<Name> out_;
  std::vector<Task> stack_;
  std::vector<const Type*> kids_;
};

template <class Flag>
void visitKinds(FreeVariableWalk& w, const std::vector<TyVarBndr<Flag>>& bs, std::size_t from = 0) {
  for (std::size_t i = from; i < bs.size(); ++i)
    if (const platform::Kind* k = bs[i].kind()) w.visit(*k);
}

std::set<Name> asSet(const std::vector<Name>& names) { return {names.begin(), names.end()}; }

}  // namespace

std::vector<Name> firstOccurrences(const std::vector<std::vector<Name>>& lists) {
  std::set<Name> seen;
  std::vector<Name> out;
  for (const auto& l : lists)
    for (const Name& n : l)
      if (seen.insert(n).second) out.push_back(n);
  return out;
}

// ---- Substitution -------------------------------------------------------------------------------

namespace {

// The names free in some value of a substitution, each with the number of values it is free in,
// so that adding or removing one entry updates them without looking at the other values.
using RangeCounts = platform::Map<Name, platform::Int>;

std::vector<Name> freeVariablesOf(const Type& t) {
  FreeVariableWalk w;
  w.visit(t);
  return w.take();
}

// A substitution in force somewhere in a walk, with the variables its values bring in. The one a
// walk starts with is the caller's map, looked at in place; the ones made under binders are
// persistent maps that share all but the entries on one path with the scope they come from, so
// a quantifier that renames (or shadows) n binders costs O(n log n) memory, not n copies.
class Scope {
 public:
  explicit Scope(const Substitution* s) : given_(s) {}
  Scope(platform::Map<Name, Type> map, RangeCounts range)
      : map_(std::move(map)), range_(std::move(range)), persistent_(true), rangeMade_(true) {}

  const Type* find(const Name& n) const {
    if (!persistent_) {
      auto it = given_->find(n);
      return it == given_->end() ? nullptr : &it->second;
    }
    return map_.find(n);
  }
  bool contains(const Name& n) const { return find(n) != nullptr; }
  // Whether n is free in one of the values (the counts are made when first asked).
  bool brings(const Name& n) { return range().member(n); }

  // This scope without n, and with n mapped to `VarT` to.
  Scope without(const Name& n) {
    const Type* old = find(n);
    if (old == nullptr) return Scope(map(), range());
    return Scope(map().delete_(n), dropped(range(), *old));
  }
  Scope with(const Name& n, const Name& to) {
    RangeCounts r = range();
    if (const Type* old = find(n)) r = dropped(r, *old);
    Type v = platform::VarT(to);
    return Scope(map().insert(n, v), added(r, v));
  }

  Substitution toMap() const {
    if (!persistent_) return *given_;
    Substitution out;
    for (const auto& [k, v] : map_) out.emplace_hint(out.end(), k, v);
    return out;
  }

 private:
  const platform::Map<Name, Type>& map() {
    if (!persistent_) {
      map_ = platform::Map<Name, Type>::fromDistinctAscList(*given_);
      (void)range();
      persistent_ = true;
    }
    return map_;
  }
  const RangeCounts& range() {
    if (!rangeMade_) {
      std::map<Name, platform::Int> counts;
      if (persistent_) {
        for (const auto& [k, v] : map_)
          for (const Name& x : freeVariablesOf(v)) ++counts[x];
      } else {
        for (const auto& [k, v] : *given_)
          for (const Name& x : freeVariablesOf(v)) ++counts[x];
      }
      range_ = RangeCounts::fromDistinctAscList(counts);
      rangeMade_ = true;
    }
    return range_;
  }
  static RangeCounts added(RangeCounts r, const Type& v) {
    for (const Name& x : freeVariablesOf(v)) {
      const platform::Int* c = r.find(x);
      r = r.insert(x, c == nullptr ? 1 : *c + 1);
    }
    return r;
  }
  static RangeCounts dropped(RangeCounts r, const Type& v) {
    for (const Name& x : freeVariablesOf(v)) {
      platform::Int c = *r.find(x);
      r = c == 1 ? r.delete_(x) : r.insert(x, c - 1);
    }
    return r;
  }

  const Substitution* given_ = nullptr;
  platform::Map<Name, Type> map_;
  RangeCounts range_;
  bool persistent_ = false;
  bool rangeMade_ = false;
};

// The scopes a walk makes: addresses stay valid while more are made.
using Scopes = std::deque<Scope>;

// What the binders of one quantifier become under a scope: the scope each kind is taken in, the
// new names of renamed binders, and the scope of the context and body.
struct BinderPlan {
  std::vector<Scope*> kindScopes;
  std::vector<std::optional<Name>> names;
  Scope* inner = nullptr;
};

template <class Flag>
BinderPlan planBinders(Scope* s, const std::vector<TyVarBndr<Flag>>& binders,
                       const std::vector<const Type*>& scope, Scopes& scopes) {
  BinderPlan plan;
  plan.kindScopes.reserve(binders.size());
  plan.names.resize(binders.size());
  // The names a renamed binder must not take besides those the substitution brings in: every
  // variable free in what the binders scope over, including every binder's kind (each binder
  // binds all the kinds of its quantifier). Made at the first renamed binder.
  std::optional<std::set<Name>> avoid;
  Scope* cur = s;
  for (std::size_t i = 0; i < binders.size(); ++i) {
    plan.kindScopes.push_back(cur);
    const Name& n = binders[i].name();
    // A binder named like a key shadows it; it must still not capture what the rest of the
    // substitution brings in.
    Scope* base = cur;
    if (cur->contains(n)) base = &scopes.emplace_back(cur->without(n));
    if (!base->brings(n)) {
      cur = base;
      continue;
    }
    if (!avoid) {
      FreeVariableWalk w;
      visitKinds(w, binders);
      for (const Type* t : scope) w.visit(*t);
      avoid = asSet(w.take());
    }
    Name fresh = n;
    while (base->brings(fresh) || avoid->contains(fresh))
      fresh = platform::mkName(U"f" + fresh.nameBase());
    plan.names[i] = fresh;
    cur = &scopes.emplace_back(base->with(n, fresh));
  }
  plan.inner = cur;
  return plan;
}

// Rewrites a type bottom up in a loop. Frames hold the node, the scope it is taken in and, for
// a quantifier, the plan of its binders; finished subtrees wait on the results stack.
class SubstitutionWalk {
 public:
  Type run(Scope* s, const Type& root) {
    frames_.push_back({&root, s, -1, false, 0});
    while (!frames_.empty()) {
      std::size_t at = frames_.size() - 1;
      Frame f = frames_[at];
      if (f.entered) {
        const std::vector<std::optional<Name>>* names =
            f.plan >= 0 ? &plans_[static_cast<std::size_t>(f.plan)].names : nullptr;
        Type r = rebuilt(*f.type, results_.data() + f.base, names);
        results_.erase(results_.begin() + static_cast<std::ptrdiff_t>(f.base), results_.end());
        results_.push_back(std::move(r));
        frames_.pop_back();
        continue;
      }
      const Type& t = *f.type;
      if (const auto* v = std::get_if<Type::Var>(&t.form())) {
        const Type* to = f.scope->find(v->name);
        results_.push_back(to == nullptr ? t : *to);
        frames_.pop_back();
        continue;
      }
      kids_.clear();
      childrenOf(t, kids_);
      if (kids_.empty()) {
        results_.push_back(t);
        frames_.pop_back();
        continue;
      }
      frames_[at].entered = true;
      frames_[at].base = results_.size();
      std::vector<const Type*> kids = kids_;
      if (const auto* all = std::get_if<Type::Forall>(&t.form())) {
        frames_[at].plan = descendQuantifier(f.scope, all->binders, kids, 1 + all->cxt.size());
      } else if (const auto* vis = std::get_if<Type::ForallVis>(&t.form())) {
        frames_[at].plan = descendQuantifier(f.scope, vis->binders, kids, 1);
      } else {
        for (std::size_t i = kids.size(); i-- > 0;) frames_.push_back({kids[i], f.scope, -1, false, 0});
      }
    }
    Type r = std::move(results_.back());
    results_.clear();
    return r;
  }

  Scopes& scopes() { return scopes_; }

 private:
  struct Frame {
    const Type* type;
    Scope* scope;
    int plan;
    bool entered;
    std::size_t base;
  };

  // Pushes the kinds (each in its binder's scope) and the last `inner` subtrees (context and
  // body, in the scope under every binder); gives the plan's index.
  template <class Flag>
  int descendQuantifier(Scope* s, const std::vector<TyVarBndr<Flag>>& binders,
                        const std::vector<const Type*>& kids, std::size_t inner) {
    std::vector<const Type*> scope(kids.end() - static_cast<std::ptrdiff_t>(inner), kids.end());
    BinderPlan plan = planBinders(s, binders, scope, scopes_);
    std::size_t kindCount = kids.size() - inner;
    for (std::size_t i = kids.size(); i-- > kindCount;)
      frames_.push_back({kids[i], plan.inner, -1, false, 0});
    // The kind subtrees belong to the kinded binders, in order.
    std::size_t k = kindCount;
    for (std::size_t i = binders.size(); i-- > 0;)
      if (binders[i].kind() != nullptr) frames_.push_back({kids[--k], plan.kindScopes[i], -1, false, 0});
    plans_.push_back(std::move(plan));
    return static_cast<int>(plans_.size() - 1);
  }

  std::vector<Frame> frames_;
  std::vector<Type> results_;
  std::vector<BinderPlan> plans_;
  std::vector<const Type*> kids_;
  Scopes scopes_;
};

}  // namespace
}  // namespace detail

Type TypeSubstitution<Type>::applySubstitution(const Substitution& s, const Type& t) {
  if (s.empty()) return t;
  detail::SubstitutionWalk w;
  detail::Scope* scope = &w.scopes().emplace_back(&s);
  return w.run(scope, t);
}

std::vector<Name> TypeSubstitution<Type>::freeVariables(const Type& t) {
  detail::FreeVariableWalk w;
  w.visit(t);
  return w.take();
}

std::vector<Type> TypeSubstitution<std::vector<Type>>::applySubstitution(
    const Substitution& s, const std::vector<Type>& ts) {
  if (s.empty()) return ts;
  detail::SubstitutionWalk w;
  detail::Scope* scope = &w.scopes().emplace_back(&s);
  std::vector<Type> out;
  out.reserve(ts.size());
  for (const Type& t : ts) out.push_back(w.run(scope, t));
  return out;
}

std::vector<Name> TypeSubstitution<std::vector<Type>>::freeVariables(const std::vector<Type>& ts) {
  detail::FreeVariableWalk w;
  for (const Type& t : ts) w.visit(t);
  return w.take();
}

ConstructorInfo TypeSubstitution<ConstructorInfo>::applySubstitution(const Substitution& s,
                                                                     const ConstructorInfo& c) {
  Substitution inner = s;
  for (const auto& b : c.constructorVars) inner.erase(b.name());
  ConstructorInfo out = c;
  if (inner.empty()) return out;
  detail::SubstitutionWalk w;
  detail::Scope* scope = &w.scopes().emplace_back(&inner);
  for (auto& b : out.constructorVars)
    if (const platform::Kind* k = b.kind()) b = platform::KindedTV(b.name(), b.flag(), w.run(scope, *k));
  for (Type& p : out.constructorContext) p = w.run(scope, p);
  for (Type& f : out.constructorFields) f = w.run(scope, f);
  return out;
}

std::vector<Name> TypeSubstitution<ConstructorInfo>::freeVariables(const ConstructorInfo& c) {
  detail::FreeVariableWalk w;
  for (const auto& b : c.constructorVars) w.bind(b.name());
  detail::visitKinds(w, c.constructorVars);
  for (const Type& p : c.constructorContext) w.visit(p);
  for (const Type& f : c.constructorFields) w.visit(f);
  return w.take();
}

Substitution combineSubstitutions(const Substitution& x, const Substitution& y) {
  Substitution out = y;
  for (const auto& [k, v] : x) out.insert_or_assign(k, applySubstitution(y, v));
  return out;
}

template <class Flag>
std::pair<Substitution, std::vector<TyVarBndr<Flag>>> substituteBinders(
    const Substitution& s, const std::vector<TyVarBndr<Flag>>& binders,
    const std::vector<Type>& scope) {
  detail::SubstitutionWalk w;
  detail::Scope* outer = &w.scopes().emplace_back(&s);
  std::vector<const Type*> scopeTypes;
  for (const Type& t : scope) scopeTypes.push_back(&t);
  detail::BinderPlan plan = detail::planBinders(outer, binders, scopeTypes, w.scopes());
  std::vector<TyVarBndr<Flag>> out;
  out.reserve(binders.size());
  for (std::size_t i = 0; i < binders.size(); ++i) {
    const Name& name = plan.names[i] ? *plan.names[i] : binders[i].name();
    if (const platform::Kind* k = binders[i].kind())
      out.push_back(platform::KindedTV(name, binders[i].flag(), w.run(plan.kindScopes[i], *k)));
    else
      out.push_back(platform::PlainTV(name, binders[i].flag()));
  }
  return {plan.inner->toMap(), std::move(out)};
}

template std::pair<Substitution, std::vector<TyVarBndr<platform::Unit>>> substituteBinders(
    const Substitution&, const std::vector<TyVarBndr<platform::Unit>>&, const std::vector<Type>&);
template std::pair<Substitution, std::vector<TyVarBndr<platform::Specificity>>> substituteBinders(
    const Substitution&, const std::vector<TyVarBndr<platform::Specificity>>&,
    const std::vector<Type>&);

// ---- Matching parameter lists ---------------------------------------------------------------------

std::pair<Renaming, platform::Cxt> matchParameterLists(const std::vector<Type>& params,
                                                       const std::vector<Type>& args) {
  Renaming m;
  platform::Cxt preds;  // in the order the pairs are met: last pair first
  std::vector<std::pair<const Type*, const Type*>> work;
  std::size_t n = std::min(params.size(), args.size());
  for (std::size_t i = 0; i < n; ++i) work.emplace_back(&params[i], &args[i]);
  while (!work.empty()) {
    auto [p, a] = work.back();
    work.pop_back();
    const auto* pa = std::get_if<Type::App>(&p->form());
    const auto* aa = std::get_if<Type::App>(&a->form());
    if (pa != nullptr && aa != nullptr) {
      // The function side first, then the argument side.
      work.emplace_back(&pa->arg, &aa->arg);
      work.emplace_back(&pa->fun, &aa->fun);
      continue;
    }
    if (const auto* pv = std::get_if<Type::Var>(&p->form())) {
      const auto* av = std::get_if<Type::Var>(&a->form());
      if (av != nullptr) {
        if (av->name == pv->name) continue;
        auto it = m.find(av->name);
        if (it == m.end()) {
          m.emplace(av->name, pv->name);
          continue;
        }
        if (it->second == pv->name) continue;
      }
      preds.push_back(equalPred(*p, *a));
      continue;
    }
    if (const auto* ps = std::get_if<Type::Sig>(&p->form())) {
      work.emplace_back(&ps->type, a);
      continue;
    }
    if (const auto* as = std::get_if<Type::Sig>(&a->form())) {
      work.emplace_back(p, &as->type);
      continue;
    }
  }
  std::reverse(preds.begin(), preds.end());
  return {std::move(m), std::move(preds)};
}

Substitution renamingSubstitution(const Renaming& m) {
  Substitution s;
  for (const auto& [k, v] : m) s.emplace_hint(s.end(), k, platform::VarT(v));
  return s;
}

}  // namespace language_quillon_kiln_datatype
