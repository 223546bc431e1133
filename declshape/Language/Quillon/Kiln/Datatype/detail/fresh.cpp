// Fresh names, kind signatures and well-scoped quantification.
#include <map>
#include <set>
#include <utility>
#include <variant>
#include <vector>

#include <platform/reflect/quasi.hpp>

#include "Language/Quillon/Kiln/Datatype/detail/core.hpp"
#include "Language/Quillon/Kiln/Datatype/TyVarBndr.hpp"

namespace foundry::language_quillon_kiln_datatype {

using platform::Name;
using platform::Q;
using platform::Type;
using platform::TyVarBndr;

namespace {

// `into` united with `from`, the entries of `left` winning: the smaller map goes into the larger.
KindMap unite(KindMap left, KindMap right) {
  // Both branches give the same entries and differ only in which map is grown. With left {a: K1}
  // and right {a: K2, b: K3}, the second branch runs and returns {a: K1, b: K3}.
  if (left.size() >= right.size()) {
    left.merge(right);  // keeps left's entry on a shared key
    return left;
  }
  // A plain insert would keep right's entry on a shared key, so this has to overwrite.
  for (auto& [k, v] : left) right.insert_or_assign(k, std::move(v));
  return right;
}

// The kind signatures of a type, in a loop: each node's map is made from its subtrees' maps.
// The pattern walk (binder kinds) fails at a quantifier and has no maps under kind applications
// or implicit parameters.
class SignatureWalk {
 public:
  explicit SignatureWalk(bool pattern) : pattern_(pattern) {}

  // Visits each node twice: the first time schedules its subtrees, the second combines the maps
  // they left behind. The frames point into root, which must outlive the call. At the end the
  // root's map is on top of maps_.
  KindMap run(const Type& root) {
    frames_.push_back({&root, false, 0});
    while (!frames_.empty()) {
      std::size_t at = frames_.size() - 1;
      // A copy, because enter pushes onto frames_ and a reallocation would leave a reference
      // dangling.
      Frame f = frames_[at];
      if (!f.entered) {
        frames_[at].entered = true;
        // Everything pushed on maps_ from this height up until the second visit belongs to this
        // node's subtrees.
        frames_[at].base = maps_.size();
        enter(*f.type);
      } else {
        exit(*f.type, f.base);
        frames_.pop_back();
      }
    }
    return std::move(maps_.back());
  }

 private:
  struct Frame {
    const Type* type;
    bool entered;
    std::size_t base;
  };

  // Schedules the subtrees whose maps this node combines, first to last.
  void enter(const Type& t) {
    std::vector<const Type*> kids;
    std::visit(
        [&](const auto& x) {
          using F = std::decay_t<decltype(x)>;
          if constexpr (std::is_same_v<F, Type::Sig>) {
            // A signed variable is not scheduled, since exit records it directly from the
            // signature; its kind is still walked for signatures of its own.
            if (!std::holds_alternative<Type::Var>(x.type.form())) kids.push_back(&x.type);
            kids.push_back(&x.kind);
          } else if constexpr (std::is_same_v<F, Type::App>) {
            kids.push_back(&x.fun);
            kids.push_back(&x.arg);
          } else if constexpr (std::is_same_v<F, Type::Forall> ||
                               std::is_same_v<F, Type::ForallVis>) {
            if (pattern_) platform::error(U"`forall` type used in data family pattern");
            if constexpr (std::is_same_v<F, Type::Forall>)
              for (const Type& p : x.cxt) kids.push_back(&p);
            // The context comes before the body, so its signatures win over the body's. Kinds
            // written on the binders themselves are not walked.
            kids.push_back(&x.body);
          } else if constexpr (std::is_same_v<F, Type::AppKind>) {
            if (!pattern_) {
              kids.push_back(&x.type);
              kids.push_back(&x.kind);
            }
          } else if constexpr (std::is_same_v<F, Type::ImplicitParam>) {
            if (!pattern_) kids.push_back(&x.type);
          }
        },
        t.form());
    // Pushed in reverse so that the first subtree is on top and finishes first. That leaves the
    // maps in source order, which exit relies on to let earlier signatures win.
    for (std::size_t i = kids.size(); i-- > 0;) frames_.push_back({kids[i], false, 0});
  }

  // Combines the subtrees' maps (from `base` on the maps stack, first to last) into this node's.
  void exit(const Type& t, std::size_t base) {
    // Starts empty, so a node with no scheduled subtrees yields an empty map. An application of (a
    // :: K1) to (a :: K2) yields a with K1, as the accumulated map is the left side of unite.
    KindMap m;
    for (std::size_t i = base; i < maps_.size(); ++i) m = unite(std::move(m), std::move(maps_[i]));
    maps_.resize(base);
    if (const auto* s = std::get_if<Type::Sig>(&t.form())) {
      // The signature's own kind replaces an entry for the same variable found inside that kind.
      if (const auto* v = std::get_if<Type::Var>(&s->type.form())) m.insert_or_assign(v->name, s->kind);
    } else if (const auto* all = std::get_if<Type::Forall>(&t.form())) {
      // Signatures of bound variables must not leave the quantifier, where the same name would
      // mean another variable.
      for (const auto& b : all->binders) m.erase(b.name());
    } else if (const auto* vis = std::get_if<Type::ForallVis>(&t.form())) {
      for (const auto& b : vis->binders) m.erase(b.name());
    }
    maps_.push_back(std::move(m));
  }

  bool pattern_;
  std::vector<Frame> frames_;
  std::vector<KindMap> maps_;
};

// Passes on the base text alone, so the new name reads like the old one.
Q<Name> freshName(const Name& n) { return platform::newName(n.nameBase()); }

}  // namespace

KindMap kindSignatures(const Type& t) { return SignatureWalk(false).run(t); }

template <class Flag>
KindMap binderKindMap(const TyVarBndr<Flag>& b) {
  const platform::Kind* k = b.kind();
  // A binder without a kind is given the kind StarT.
  if (k == nullptr) return {{b.name(), platform::StarT()}};
  KindMap m = SignatureWalk(true).run(*k);
  // Stored after the walk, so the binder's declared kind wins over an entry of the same name found
  // inside it.
  m.insert_or_assign(b.name(), *k);
  return m;
}
// The template's body is in this source file, so a further flag type used elsewhere needs its own
// instantiation here.
template KindMap binderKindMap(const TyVarBndr<platform::Unit>&);
template KindMap binderKindMap(const TyVarBndr<platform::Specificity>&);

// Pairs each free variable with a computation that makes its replacement, runs them all through
// runNameMap, then applies the resulting substitution. The lambda holds its own copy of t because
// it may run after this call has returned.
Q<Type> freshenFreeVariables(const Type& t) {
  std::map<Name, Q<Type>> fresh;
  for (const Name& n : freeVariables(t))
    fresh.emplace(n, platform::fmap([](const Name& m) { return platform::VarT(m); }, freshName(n)));
  return platform::bind(runNameMap(fresh), [t](const Substitution& s) {
    return platform::pure<platform::QK>(applySubstitution(s, t));
  });
}

// Orders the free variables so that those in a variable's kind stand to its left. For variables a,
// k, j with a :: k and k :: j, a is placed first with left set {k}. Then k passes a, which learns
// j, giving k, a. Finally j passes both, and the result is j, k, a.
std::vector<TyVarBndr<platform::Unit>> freeVariablesWellScoped(const std::vector<Type>& tys) {
  std::vector<Name> vars = freeVariables(tys);
  if (vars.empty()) return {};
  KindMap signatures;
  // The accumulated map is on the left, so when two types sign the same variable the earlier
  // type's kind is used.
  for (const Type& t : tys) signatures = unite(std::move(signatures), kindSignatures(t));
  auto kindVariables = [&signatures](const Name& v) {
    std::set<Name> ks;
    if (auto it = signatures.find(v); it != signatures.end())
      for (const Name& n : freeVariables(it->second)) ks.insert(n);
    return ks;
  };
  // Each variable goes right of the rightmost one whose set of left-standing variables does not
  // hold it; the sets of those it passes learn its kind variables.
  struct Placed {
    Name name;
    std::set<Name> left;
  };
  std::vector<Placed> sorted;
  for (const Name& v : vars) {
    std::set<Name> kv = kindVariables(v);
    std::size_t j = sorted.size();
    while (j > 0 && sorted[j - 1].left.contains(v)) {
      // The passed entry now depends on v's kind variables too. In the example above, without this
      // step a would not hold j, and j would stop to the right of a.
      sorted[j - 1].left.insert(kv.begin(), kv.end());
      --j;
    }
    std::set<Name> left = kv;
    // Taking over the left neighbour's set keeps the sets growing from left to right. The scan
    // stops at the first set that lacks its variable, so a smaller set here would block one that
    // belongs further left.
    if (j > 0) left.insert(sorted[j - 1].left.begin(), sorted[j - 1].left.end());
    sorted.insert(sorted.begin() + static_cast<std::ptrdiff_t>(j), Placed{v, std::move(left)});
  }
  std::vector<TyVarBndr<platform::Unit>> out;
  out.reserve(sorted.size());
  for (const Placed& p : sorted) {
    // Variables that no signature mentions become plain binders instead of getting a default kind.
    if (auto it = signatures.find(p.name); it != signatures.end())
      out.push_back(platform::KindedTV(p.name, platform::unit, it->second));
    else
      out.push_back(platform::PlainTV(p.name, platform::unit));
  }
  return out;
}

Type quantifyType(const Type& t) {
  auto bs = language_quillon_kiln_datatype_tyvarbndr::changeTVFlags(
      platform::Specificity::SpecifiedSpec, freeVariablesWellScoped({t}));
  // A type without free variables comes back as it is, with no empty quantifier around it.
  if (bs.empty()) return t;
  if (const auto* f = std::get_if<Type::Forall>(&t.form())) {
    // An outer forall is extended rather than nested. The new binders go in front because the
    // kinds of the existing ones may mention them.
    bs.insert(bs.end(), f->binders.begin(), f->binders.end());
    return platform::ForallT(std::move(bs), f->cxt, f->body);
  }
  return platform::ForallT(std::move(bs), {}, t);
}

// Makes one binder for each argument of the kind: a kind A -> B -> C gives two, of kinds A and B.
// Synonyms are resolved first, since a synonym could hide further arrows.
Q<std::vector<TyVarBndr<platform::Unit>>> extraKindBinders(const platform::Kind& k) {
  return platform::bind(resolveKindSynonyms(k), [](const platform::Kind& resolved) {
    std::vector<Type> args = splitFunctionType(resolved).arguments;
    return Q<std::vector<TyVarBndr<platform::Unit>>>(
        platform::IO<std::vector<TyVarBndr<platform::Unit>>>([args] {
          // The names are made inside the computation, so they come into being when it runs, not
          // when it is built.
          std::vector<TyVarBndr<platform::Unit>> out;
          out.reserve(args.size());
          for (const Type& a : args)
            out.push_back(platform::KindedTV(platform::newName(U"x").io()(), platform::unit, a));
          return out;
        }));
  });
}

// Lists each binder's name and then the free variables of its kind, each with a computation for a
// new name; none is run here. Names can repeat: (a :: k) and (b :: k) give a, k, b, k, and the two
// k entries hold separate computations. Code that builds a map from the list thereby settles which
// one counts.
template <class Flag>
std::vector<std::pair<Name, Q<Name>>> binderRenamingPairs(const std::vector<TyVarBndr<Flag>>& bs) {
  std::vector<std::pair<Name, Q<Name>>> out;
  for (const auto& b : bs) {
    out.emplace_back(b.name(), freshName(b.name()));
    if (const platform::Kind* k = b.kind())
      for (const Name& n : freeVariables(*k)) out.emplace_back(n, freshName(n));
  }
  return out;
}
template std::vector<std::pair<Name, Q<Name>>> binderRenamingPairs(
    const std::vector<TyVarBndr<platform::Unit>>&);
template std::vector<std::pair<Name, Q<Name>>> binderRenamingPairs(
    const std::vector<TyVarBndr<platform::Specificity>>&);

// Turns binders into the matching type arguments, keeping a written kind as a signature and
// dropping the flag.
template <class Flag>
std::vector<Type> bindersAsTypes(const std::vector<TyVarBndr<Flag>>& bs) {
  std::vector<Type> out;
  out.reserve(bs.size());
  for (const auto& b : bs) {
    if (const platform::Kind* k = b.kind())
      out.push_back(platform::SigT(platform::VarT(b.name()), *k));
    else
      out.push_back(platform::VarT(b.name()));
  }
  return out;
}
template std::vector<Type> bindersAsTypes(const std::vector<TyVarBndr<platform::Unit>>&);
template std::vector<Type> bindersAsTypes(const std::vector<TyVarBndr<platform::Specificity>>&);

}  // namespace foundry::language_quillon_kiln_datatype
