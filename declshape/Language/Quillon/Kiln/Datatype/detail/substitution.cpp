// Substitution, free variables, composition and parameter matching.
#include <algorithm>
#include <map>
#include <set>
#include <unordered_map>
#include <utility>
#include <variant>
#include <vector>

#include "Language/Quillon/Kiln/Datatype/detail/core.hpp"
#include "Language/Quillon/Kiln/Datatype/detail/walk.hpp"

namespace foundry::language_quillon_kiln_datatype {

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

// Calls f with each binder's name of a quantifier (invisible or visible); false for any other
// type.
template <class F>
bool forBinderNames(const Type& t, F f) {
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

std::vector<Name> freeVariablesOf(const Type& t) {
  FreeVariableWalk w;
  w.visit(t);
  return w.take();
}

// The substitution in force at the point a walk has reached, with the variables its values bring
// in (each with the number of values it is free in). Entering a binder changes it in place and
// logs the change; leaving the binders undoes their changes. So the walk holds one map however
// many binders it renames or shadows, and memory stays linear in the depth of binders. The map
// is the caller's until the first change, the counts are made when first asked.
class Scope {
 public:
  explicit Scope(const Substitution& s) : given_(&s) {}

  const Type* find(const Name& n) const {
    const Substitution& m = owned_ ? *owned_ : *given_;
    auto it = m.find(n);
    return it == m.end() ? nullptr : &it->second;
  }
  // Whether n is free in one of the values.
  bool brings(const Name& n) { return range().contains(n); }

  std::size_t mark() const { return log_.size(); }
  // Removes the key n (a key).
  void erase(const Name& n) {
    Substitution& m = own();
    auto it = m.find(n);
    count(it->second, -1);
    log_.push_back({n, std::move(it->second)});
    m.erase(it);
  }
  // Maps n (not a key) to `VarT` to.
  void bind(const Name& n, const Name& to) {
    Type v = platform::VarT(to);
    count(v, 1);
    own().emplace(n, std::move(v));
    log_.push_back({n, std::nullopt});
  }
  // Undoes the changes made since the mark, the last first.
  void restore(std::size_t mark) {
    while (log_.size() > mark) {
      Undo u = std::move(log_.back());
      log_.pop_back();
      if (u.erased) {
        count(*u.erased, 1);
        owned_->emplace(std::move(u.key), std::move(*u.erased));
      } else {
        auto it = owned_->find(u.key);
        count(it->second, -1);
        owned_->erase(it);
      }
    }
  }
  Substitution current() const { return owned_ ? *owned_ : *given_; }

 private:
  struct Undo {
    Name key;
    std::optional<Type> erased;  // the value to put back; none: the key was added
  };
  Substitution& own() {
    if (!owned_) owned_ = *given_;
    return *owned_;
  }
  std::map<Name, platform::Int>& range() {
    if (!range_) {
      range_.emplace();
      for (const auto& [k, v] : owned_ ? *owned_ : *given_) count(v, 1);
    }
    return *range_;
  }
  void count(const Type& v, platform::Int by) {
    if (!range_) return;
    for (const Name& x : freeVariablesOf(v)) {
      auto [it, fresh] = range_->try_emplace(x, 0);
      it->second += by;
      if (it->second == 0) range_->erase(it);
    }
  }

  const Substitution* given_;
  std::optional<Substitution> owned_;
  std::optional<std::map<Name, platform::Int>> range_;
  std::vector<Undo> log_;
};

// How one quantifier's binders are taken: the new names of those renamed, and what they scope
// over (the binders' kinds, the context and the body), whose free variables a new name avoids
// besides those the substitution brings in. Each binder binds every kind of its quantifier, so
// the kinds before the renamed binder, and its own, count too.
struct BinderPlan {
  std::vector<std::optional<Name>> names;
  std::vector<const Type*> scope;
  std::optional<std::set<Name>> avoid;  // made at the first renamed binder
};

// Which names are free in the parts (binder kinds, context, body) of the quantifiers of one
// type, answered from one pass over it: every variable occurrence by its position in walking
// order, with the position of the innermost quantifier around it that binds its name. A name is
// free in a quantifier's parts when one of its occurrences inside the quantifier is bound by the
// quantifier itself or outside it. What a node's parts hold free does not depend on where the
// node is, so a node met at several places is asked about at the first.
class FreeInParts {
 public:
  explicit FreeInParts(const Type& root) {
    struct Task {
      const Type* type;
      std::size_t leave;  // 0: enter; else the quantifier's position plus one
    };
    std::vector<Task> stack{{&root, 0}};
    std::vector<const Type*> kids;
    std::map<Name, std::vector<std::ptrdiff_t>> binding;  // positions of the quantifiers around
    std::map<Name, std::vector<std::ptrdiff_t>> binders;  // of each occurrence, in order
    std::size_t next = 0;
    while (!stack.empty()) {
      Task task = stack.back();
      stack.pop_back();
      const Type& t = *task.type;
      if (task.leave != 0) {
        forBinderNames(t, [&](const Name& n) { binding[n].pop_back(); });
        auto it = spans_.find(t.node());
        if (it->second.begin == task.leave - 1) it->second.end = next;
        continue;
      }
      std::size_t at = next++;
      if (const auto* v = std::get_if<Type::Var>(&t.form())) {
        auto b = binding.find(v->name);
        occurrences_[v->name].push_back(at);
        binders[v->name].push_back(b == binding.end() || b->second.empty() ? -1 : b->second.back());
        continue;
      }
      if (forBinderNames(t, [&](const Name& n) { binding[n].push_back(static_cast<std::ptrdiff_t>(at)); })) {
        spans_.try_emplace(t.node(), Span{at, 0});
        stack.push_back({&t, at + 1});
      }
      kids.clear();
      childrenOf(t, kids);
      for (std::size_t i = kids.size(); i-- > 0;) stack.push_back({kids[i], 0});
    }
    // Per name, a tree of minima over its occurrences' binder positions.
    for (auto& [n, bs] : binders) {
      std::vector<std::ptrdiff_t>& tree = minima_[n];
      std::size_t m = bs.size();
      tree.assign(2 * m, 0);
      for (std::size_t i = 0; i < m; ++i) tree[m + i] = bs[i];
      for (std::size_t i = m; i-- > 1;) tree[i] = std::min(tree[2 * i], tree[2 * i + 1]);
    }
  }

  // Whether n is free in the parts of q, a quantifier of the type.
  bool freeIn(const Type& q, const Name& n) const {
    auto o = occurrences_.find(n);
    if (o == occurrences_.end()) return false;
    const Span& span = spans_.at(q.node());
    const std::vector<std::size_t>& at = o->second;
    std::size_t l = static_cast<std::size_t>(std::lower_bound(at.begin(), at.end(), span.begin + 1) - at.begin());
    std::size_t r = static_cast<std::size_t>(std::lower_bound(at.begin(), at.end(), span.end) - at.begin());
    const std::vector<std::ptrdiff_t>& tree = minima_.at(n);
    std::size_t m = at.size();
    std::ptrdiff_t least = static_cast<std::ptrdiff_t>(span.begin) + 1;
    for (l += m, r += m; l < r; l /= 2, r /= 2) {
      if (l & 1) least = std::min(least, tree[l++]);
      if (r & 1) least = std::min(least, tree[--r]);
    }
    return least <= static_cast<std::ptrdiff_t>(span.begin);
  }

 private:
  struct Span {
    std::size_t begin;  // the quantifier's position
    std::size_t end;    // one past its last part's
  };
  std::unordered_map<const void*, Span> spans_;
  std::map<Name, std::vector<std::size_t>> occurrences_;
  std::map<Name, std::vector<std::ptrdiff_t>> minima_;
};

// Enters binder b (number i of the plan) under the scope: a binder named like a key shadows it,
// and one that would capture what the rest of the substitution brings in is renamed. `avoids`
// tells whether a name is free in what the binders scope over.
template <class Flag, class Avoids>
void enterBinder(Scope& s, const TyVarBndr<Flag>& b, std::size_t i, BinderPlan& plan, Avoids avoids) {
  const Name& n = b.name();
  if (s.find(n) != nullptr) s.erase(n);
  if (!s.brings(n)) return;
  Name fresh = n;
  while (s.brings(fresh) || avoids(fresh)) fresh = platform::mkName(U"f" + fresh.nameBase());
  s.bind(n, fresh);
  plan.names[i] = std::move(fresh);
}
// The same, with what the binders scope over given as types: their free variables are collected
// at the first renamed binder.
template <class Flag>
void enterBinder(Scope& s, const TyVarBndr<Flag>& b, std::size_t i, BinderPlan& plan) {
  enterBinder(s, b, i, plan, [&plan](const Name& c) {
    if (!plan.avoid) {
      FreeVariableWalk w;
      for (const Type* t : plan.scope) w.visit(*t);
      plan.avoid = asSet(w.take());
    }
    return plan.avoid->contains(c);
  });
}

// Rewrites a type bottom up in a loop, under one scope that entering and leaving binders change.
// A quantifier is taken as: each binder's kind (under the binders before it), then the binder
// entered, then the context and body, then its binders left; finished subtrees wait on the
// results stack until their node is rebuilt.
class SubstitutionWalk {
 public:
  explicit SubstitutionWalk(Scope& s) : scope_(s) {}

  Type run(const Type& root) {
    root_ = &root;
    parts_.reset();
    frames_.push_back({Step::Visit, &root, 0});
    while (!frames_.empty()) {
      Frame f = frames_.back();
      frames_.pop_back();
      switch (f.step) {
        case Step::Visit:
          visit(*f.type);
          break;
        case Step::Enter:
          enter(*f.type, f.n);
          break;
        case Step::Leave:
          scope_.restore(f.n);
          break;
        case Step::Build: {
          const std::vector<std::optional<Name>>* names = nullptr;
          bool quantified = isQuantifier(*f.type);
          if (quantified) names = &plans_.back().names;
          Type r = rebuilt(*f.type, results_.data() + f.n, names);
          results_.erase(results_.begin() + static_cast<std::ptrdiff_t>(f.n), results_.end());
          results_.push_back(std::move(r));
          if (quantified) plans_.pop_back();
          break;
        }
      }
    }
    Type r = std::move(results_.back());
    results_.clear();
    return r;
  }

 private:
  enum class Step { Visit, Enter, Leave, Build };
  struct Frame {
    Step step;
    const Type* type;
    std::size_t n;  // Enter: the binder; Leave: the scope's mark; Build: the first result
  };

  static bool isQuantifier(const Type& t) {
    return std::holds_alternative<Type::Forall>(t.form()) ||
           std::holds_alternative<Type::ForallVis>(t.form());
  }

  void visit(const Type& t) {
    if (const auto* v = std::get_if<Type::Var>(&t.form())) {
      const Type* to = scope_.find(v->name);
      results_.push_back(to == nullptr ? t : *to);
      return;
    }
    kids_.clear();
    childrenOf(t, kids_);
    if (kids_.empty()) {
      results_.push_back(t);
      return;
    }
    frames_.push_back({Step::Build, &t, results_.size()});
    if (const auto* all = std::get_if<Type::Forall>(&t.form())) {
      descendQuantifier(t, all->binders);
    } else if (const auto* vis = std::get_if<Type::ForallVis>(&t.form())) {
      descendQuantifier(t, vis->binders);
    } else {
      for (std::size_t i = kids_.size(); i-- > 0;) frames_.push_back({Step::Visit, kids_[i], 0});
    }
  }

  // Pushes, to be taken in this order: each kinded binder's kind, then each binder's entry; the
  // context and body; the binders' exit.
  template <class Flag>
  void descendQuantifier(const Type& t, const std::vector<TyVarBndr<Flag>>& binders) {
    BinderPlan& plan = plans_.emplace_back();
    plan.names.resize(binders.size());
    frames_.push_back({Step::Leave, &t, scope_.mark()});
    std::size_t kindCount = 0;
    for (const auto& b : binders)
      if (b.kind() != nullptr) ++kindCount;
    for (std::size_t i = kids_.size(); i-- > kindCount;) frames_.push_back({Step::Visit, kids_[i], 0});
    std::size_t k = kindCount;
    for (std::size_t i = binders.size(); i-- > 0;) {
      frames_.push_back({Step::Enter, &t, i});
      if (binders[i].kind() != nullptr) frames_.push_back({Step::Visit, kids_[--k], 0});
    }
  }

  void enter(const Type& t, std::size_t i) {
    BinderPlan& plan = plans_.back();
    auto avoids = [this, &t](const Name& c) {
      if (!parts_) parts_.emplace(*root_);
      return parts_->freeIn(t, c);
    };
    if (const auto* all = std::get_if<Type::Forall>(&t.form())) {
      enterBinder(scope_, all->binders[i], i, plan, avoids);
    } else if (const auto* vis = std::get_if<Type::ForallVis>(&t.form())) {
      enterBinder(scope_, vis->binders[i], i, plan, avoids);
    }
  }

  Scope& scope_;
  const Type* root_ = nullptr;
  std::optional<FreeInParts> parts_;  // of the root, made at its first renamed binder
  std::vector<Frame> frames_;
  std::vector<Type> results_;
  std::vector<BinderPlan> plans_;  // of the quantifiers being walked, innermost last
  std::vector<const Type*> kids_;
};

}  // namespace
}  // namespace detail

Type TypeSubstitution<Type>::applySubstitution(const Substitution& s, const Type& t) {
  if (s.empty()) return t;
  detail::Scope scope(s);
  return detail::SubstitutionWalk(scope).run(t);
}

std::vector<Name> TypeSubstitution<Type>::freeVariables(const Type& t) {
  detail::FreeVariableWalk w;
  w.visit(t);
  return w.take();
}

std::vector<Type> TypeSubstitution<std::vector<Type>>::applySubstitution(
    const Substitution& s, const std::vector<Type>& ts) {
  if (s.empty()) return ts;
  detail::Scope scope(s);
  detail::SubstitutionWalk w(scope);
  std::vector<Type> out;
  out.reserve(ts.size());
  for (const Type& t : ts) out.push_back(w.run(t));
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
  detail::Scope scope(inner);
  detail::SubstitutionWalk w(scope);
  for (auto& b : out.constructorVars)
    if (const platform::Kind* k = b.kind()) b = platform::KindedTV(b.name(), b.flag(), w.run(*k));
  for (Type& p : out.constructorContext) p = w.run(p);
  for (Type& f : out.constructorFields) f = w.run(f);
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
  detail::Scope current(s);
  detail::SubstitutionWalk w(current);
  detail::BinderPlan plan;
  plan.names.resize(binders.size());
  for (const auto& b : binders)
    if (const platform::Kind* k = b.kind()) plan.scope.push_back(k);
  for (const Type& t : scope) plan.scope.push_back(&t);
  std::vector<TyVarBndr<Flag>> out;
  out.reserve(binders.size());
  for (std::size_t i = 0; i < binders.size(); ++i) {
    // The kind under the binders before this one; then the binder.
    std::optional<Type> kind;
    if (const platform::Kind* k = binders[i].kind()) kind = w.run(*k);
    detail::enterBinder(current, binders[i], i, plan);
    const Name& name = plan.names[i] ? *plan.names[i] : binders[i].name();
    if (kind)
      out.push_back(platform::KindedTV(name, binders[i].flag(), std::move(*kind)));
    else
      out.push_back(platform::PlainTV(name, binders[i].flag()));
  }
  return {current.current(), std::move(out)};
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

}  // namespace foundry::language_quillon_kiln_datatype
