// Synonym resolution: a loop over the type that reifies each head it meets.
#include <algorithm>
#include <functional>
#include <memory>
#include <optional>
#include <utility>
#include <variant>
#include <vector>

#include <platform/data/hashmap.hpp>
#include <platform/reflect/quasi.hpp>

#include "Language/Quillon/Kiln/Datatype/detail/core.hpp"
#include "Language/Quillon/Kiln/Datatype/detail/walk.hpp"

namespace foundry::language_quillon_kiln_datatype {

using platform::Name;
using platform::Type;

namespace {

// The parameters and right-hand side of the synonym n, when reification says n is one; a name
// that cannot be reified is none.
struct Synonym {
  std::vector<Name> params;
  Type rhs;
};
std::optional<Synonym> synonymOf(const Name& n) {
  using Found = std::optional<platform::Info>;
  auto q = platform::recover(platform::pure<platform::QK>(Found()),
                             platform::fmap([](const platform::Info& i) { return Found(i); },
                                            platform::reify(n)));
  Found info = q.io()();
  if (!info) return std::nullopt;
  const auto* con = std::get_if<platform::Info::TyCon>(&info->form());
  if (con == nullptr) return std::nullopt;
  const auto* syn = std::get_if<platform::Dec::TySyn>(&con->dec.form());
  if (syn == nullptr) return std::nullopt;
  Synonym out{{}, syn->rhs};
  out.params.reserve(syn->binders.size());
  for (const auto& b : syn->binders) out.params.push_back(b.name());
  return out;
}

// Where a part of the type being resolved comes from: the right-hand side of an expansion (the
// synonyms whose expansion made it, innermost included), or, for an argument put into the
// right-hand side, from wherever that argument came from. A synonym met at the head of a part
// that its own expansion made is a cycle: expanding it again would meet it again, for ever.
// The arguments are put in wrapped in fresh parentheses, which the walk drops as it drops any,
// so that each wrapper's node tells, by its address, where its argument came from.
struct Expansion {
  const Name* name;  // in `head`
  Type head;
  // The expansions being made where this one's parts are (this one included), by the hash of the
  // synonym's name: the innermost with that hash, each leading to the next one out with the same
  // hash (`sameHash`), so that a look-up compares names only where hashes agree.
  platform::HashMap<platform::Word64, const Expansion*> enclosing;
  const Expansion* sameHash = nullptr;
  // The wrappers of the arguments (which keep their nodes alive), by the address of their node,
  // with their arguments' origins.
  struct Argument {
    const void* node;
    const Expansion* origin;
    Type wrapper;
  };
  std::vector<Argument> arguments;
};
using Origin = const Expansion*;  // null: the type the walk was given

platform::Word64 hashOf(const Name& n) { return std::hash<platform::String>()(n.nameBase()); }

// Whether the synonym n is being expanded where a part that o made is.
bool expanding(Origin o, const Name& n, platform::Word64 h) {
  if (o == nullptr) return false;
  const Expansion* const* e = o->enclosing.find(h);
  for (const Expansion* x = e != nullptr ? *e : nullptr; x != nullptr; x = x->sameHash)
    if (*x->name == n) return true;
  return false;
}

[[noreturn]] void cyclic(const Name& n) {
  throw platform::QFailure(U"resolveTypeSynonyms: cyclic type synonym " + platform::show(n));
}

// The walk: tasks on a stack, finished types on a results stack.
class SynonymWalk {
 public:
  Type run(const Type& root) {
    tasks_.push_back(Resolve{root, nullptr});
    while (!tasks_.empty()) {
      Task task = std::move(tasks_.back());
      tasks_.pop_back();
      std::visit([this](auto& t) { this->step(t); }, task);
    }
    return std::move(results_.back());
  }

 private:
  // An argument of an application with where it comes from.
  struct Arg {
    TypeArg arg;
    Origin origin;
  };
  // Resolve t and push the result.
  struct Resolve {
    Type type;
    Origin origin;
  };
  // Apply the resolved arguments (on top of the results) to the head below them.
  struct Fold {
    std::vector<TypeArg::Kind> kinds;
  };
  // Rebuild a form whose subtrees were resolved; the arguments applied to it are dropped.
  struct Rebuild {
    Type original;
  };
  // A kind signature at the head: `SigT u' k'` with the arguments applied to it resolved.
  struct AfterSig {
    std::vector<Arg> args;
  };
  // An operator application at the head, its operands resolved: expand the operator, or keep it.
  struct AfterInfix {
    Type original;
    Origin origin;
    std::vector<Arg> args;
  };
  // The end of an expansion's part of the walk: nothing made after it refers to it any more.
  struct EndExpansion {
    std::unique_ptr<Expansion> expansion;
  };
  using Task = std::variant<Resolve, Fold, Rebuild, AfterSig, AfterInfix, EndExpansion>;

  // The origin of t, met in a part that o made: an argument's wrapper leads to where the
  // argument came from. (A wrapper is met only in a part its own expansion made; the one inside
  // it, if any, is met on the next step down.)
  static Origin through(const Type& t, Origin o) {
    if (o == nullptr || !std::holds_alternative<Type::Parens>(t.form())) return o;
    const void* node = t.node();
    auto it = std::lower_bound(o->arguments.begin(), o->arguments.end(), node,
                               [](const auto& a, const void* p) { return std::less<>()(a.node, p); });
    return it != o->arguments.end() && it->node == node ? it->origin : o;
  }

  void step(Resolve& r) {
    // The application's spine, as `splitTypeApplication` takes it, minding the origins.
    Origin origin = through(r.type, r.origin);
    std::vector<Arg> args;
    const Type* cur = &r.type;
    for (;;) {
      if (const auto* a = std::get_if<Type::App>(&cur->form())) {
        args.push_back({TypeArg::TANormal(a->arg), origin});
        cur = &a->fun;
      } else if (const auto* ak = std::get_if<Type::AppKind>(&cur->form())) {
        args.push_back({TypeArg::TyArg(ak->kind), origin});
        cur = &ak->type;
      } else if (const auto* p = std::get_if<Type::Parens>(&cur->form())) {
        cur = &p->type;
      } else {
        break;
      }
      origin = through(*cur, origin);
    }
    std::reverse(args.begin(), args.end());
    const Type head = *cur;
    const Type::Form& form = head.form();
    if (const auto* c = std::get_if<Type::Con>(&form)) {
      Name n = c->name;
      expand(n, origin, head, std::move(args), {});
    } else if (std::holds_alternative<Type::Infix>(form) ||
               std::holds_alternative<Type::UInfix>(form)) {
      kids_.clear();
      detail::childrenOf(head, kids_);
      const Type* left = kids_[0];
      const Type* right = kids_[1];
      tasks_.push_back(AfterInfix{head, origin, std::move(args)});
      tasks_.push_back(Resolve{*right, origin});
      tasks_.push_back(Resolve{*left, origin});
    } else if (const auto* s = std::get_if<Type::Sig>(&form)) {
      Type u = s->type;
      Type k = s->kind;
      tasks_.push_back(AfterSig{std::move(args)});
      tasks_.push_back(Resolve{std::move(k), origin});
      tasks_.push_back(Resolve{std::move(u), origin});
    } else if (std::holds_alternative<Type::Forall>(form) ||
               std::holds_alternative<Type::ForallVis>(form) ||
               std::holds_alternative<Type::PromotedInfix>(form) ||
               std::holds_alternative<Type::PromotedUInfix>(form) ||
               std::holds_alternative<Type::ImplicitParam>(form)) {
      kids_.clear();
      detail::childrenOf(head, kids_);
      std::vector<const Type*> kids = kids_;
      tasks_.push_back(Rebuild{head});
      for (std::size_t i = kids.size(); i-- > 0;) tasks_.push_back(Resolve{*kids[i], origin});
    } else {
      results_.push_back(head);
      keepHead(std::move(args));
    }
  }

  void step(EndExpansion&) {}

  void step(Fold& f) {
    std::size_t n = f.kinds.size();
    std::size_t base = results_.size() - n;
    Type t = results_[base - 1];
    for (std::size_t i = 0; i < n; ++i)
      t = f.kinds[i] == TypeArg::Kind::TANormal ? platform::AppT(std::move(t), results_[base + i])
                                                : platform::AppKindT(std::move(t), results_[base + i]);
    results_.erase(results_.begin() + static_cast<std::ptrdiff_t>(base - 1), results_.end());
    results_.push_back(std::move(t));
  }

  void step(Rebuild& r) {
    kids_.clear();
    detail::childrenOf(r.original, kids_);
    std::size_t base = results_.size() - kids_.size();
    Type t = detail::rebuilt(r.original, results_.data() + base);
    results_.erase(results_.begin() + static_cast<std::ptrdiff_t>(base), results_.end());
    results_.push_back(std::move(t));
  }

  void step(AfterSig& s) {
    Type k = std::move(results_.back());
    results_.pop_back();
    Type u = std::move(results_.back());
    results_.pop_back();
    results_.push_back(platform::SigT(std::move(u), std::move(k)));
    keepHead(std::move(s.args));
  }

  void step(AfterInfix& a) {
    Type r = std::move(results_.back());
    results_.pop_back();
    Type l = std::move(results_.back());
    results_.pop_back();
    const Type pair[2] = {l, r};
    Type fallback = detail::rebuilt(a.original, pair);
    Name op = std::visit(
        [](const auto& x) -> Name {
          if constexpr (requires { x.op; }) return x.op;
          else FOUNDRY_UNREACHABLE("an operator head without an operator");
        },
        a.original.form());
    // A settled application takes its operands as the operator's first two arguments; one in an
    // unsettled chain waits for the chain to be grouped.
    std::vector<Arg> operands;
    if (std::holds_alternative<Type::Infix>(a.original.form()))
      operands = {{TypeArg::TANormal(l), a.origin}, {TypeArg::TANormal(r), a.origin}};
    expand(op, a.origin, std::move(fallback), std::move(a.args), std::move(operands));
  }

  // Resolve the arguments in order, then fold them over the head on top of the results.
  void keepHead(std::vector<Arg> args) {
    Fold fold;
    fold.kinds.reserve(args.size());
    for (const Arg& a : args) fold.kinds.push_back(a.arg.kind());
    tasks_.push_back(std::move(fold));
    for (std::size_t i = args.size(); i-- > 0;) tasks_.push_back(Resolve{args[i].arg.type(), args[i].origin});
  }

  // The synonym n (met where `origin` says) applied to the operands and the ordinary arguments,
  // when it is one with few enough parameters; otherwise the fallback head, kept with its
  // arguments.
  void expand(const Name& n, Origin origin, Type fallback, std::vector<Arg> args, std::vector<Arg> normal) {
    std::optional<Synonym> syn = synonymOf(n);
    for (const Arg& a : args)
      if (a.arg.isNormal()) normal.push_back(a);
    if (!syn || normal.size() < syn->params.size()) {
      results_.push_back(std::move(fallback));
      keepHead(std::move(args));
      return;
    }
    platform::Word64 h = hashOf(n);
    if (expanding(origin, n, h)) cyclic(n);
    auto owned = std::make_unique<Expansion>(Expansion{nullptr, fallback, {}, nullptr, {}});
    Expansion& e = *owned;
    e.name = std::visit(
        [](const auto& x) -> const Name* {
          using F = std::decay_t<decltype(x)>;
          if constexpr (std::is_same_v<F, Type::Con>) return &x.name;
          else if constexpr (std::is_same_v<F, Type::Infix> || std::is_same_v<F, Type::UInfix>) return &x.op;
          else FOUNDRY_UNREACHABLE("a synonym head without a name");
        },
        e.head.form());
    if (origin != nullptr) {
      if (const Expansion* const* same = origin->enclosing.find(h)) e.sameHash = *same;
      e.enclosing = origin->enclosing.insert(h, &e);
    } else {
      e.enclosing = platform::HashMap<platform::Word64, const Expansion*>::singleton(h, &e);
    }
    e.arguments.reserve(normal.size());
    for (const Arg& a : normal) {
      Type w = platform::ParensT(a.arg.type());
      e.arguments.push_back({w.node(), a.origin, std::move(w)});
    }
    Substitution s;
    for (std::size_t i = 0; i < syn->params.size(); ++i)
      s.insert_or_assign(syn->params[i], e.arguments[i].wrapper);
    Type t = applySubstitution(s, syn->rhs);
    for (std::size_t i = syn->params.size(); i < normal.size(); ++i)
      t = platform::AppT(std::move(t), e.arguments[i].wrapper);
    std::sort(e.arguments.begin(), e.arguments.end(),
              [](const auto& x, const auto& y) { return std::less<>()(x.node, y.node); });
    tasks_.push_back(EndExpansion{std::move(owned)});
    tasks_.push_back(Resolve{std::move(t), &e});
  }

  std::vector<Task> tasks_;
  std::vector<Type> results_;
  std::vector<const Type*> kids_;
};

}  // namespace

platform::Q<Type> resolveTypeSynonyms(const Type& t) {
  return platform::Q<Type>(platform::IO<Type>([t] { return SynonymWalk().run(t); }));
}
platform::Q<platform::Kind> resolveKindSynonyms(const platform::Kind& k) {
  return resolveTypeSynonyms(k);
}
platform::Q<platform::Pred> resolvePredSynonyms(const platform::Pred& p) {
  return resolveTypeSynonyms(p);
}

}  // namespace foundry::language_quillon_kiln_datatype
