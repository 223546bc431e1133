// Synonym resolution: a loop over the type that reifies each head it meets.
#include <optional>
#include <utility>
#include <variant>
#include <vector>

#include <platform/reflect/quasi.hpp>

#include "Language/Quillon/Kiln/Datatype/detail/core.hpp"
#include "Language/Quillon/Kiln/Datatype/detail/walk.hpp"

namespace language_quillon_kiln_datatype {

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

// The walk: tasks on a stack, finished types on a results stack.
class SynonymWalk {
 public:
  Type run(const Type& root) {
    tasks_.push_back(Resolve{root});
    while (!tasks_.empty()) {
      Task task = std::move(tasks_.back());
      tasks_.pop_back();
      std::visit([this](auto& t) { this->step(t); }, task);
    }
    return std::move(results_.back());
  }

 private:
  // Resolve t and push the result.
  struct Resolve {
    Type type;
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
    std::vector<TypeArg> args;
  };
  // An operator application at the head, its operands resolved: expand the operator, or keep it.
  struct AfterInfix {
    Type original;
    std::vector<TypeArg> args;
  };
  using Task = std::variant<Resolve, Fold, Rebuild, AfterSig, AfterInfix>;

  void step(Resolve& r) {
    auto [head, args] = splitTypeApplication(r.type);
    const Type::Form& form = head.form();
    if (const auto* c = std::get_if<Type::Con>(&form)) {
      Name n = c->name;
      expand(n, head, std::move(args), {});
    } else if (std::holds_alternative<Type::Infix>(form) ||
               std::holds_alternative<Type::UInfix>(form)) {
      kids_.clear();
      detail::childrenOf(head, kids_);
      const Type* left = kids_[0];
      const Type* right = kids_[1];
      tasks_.push_back(AfterInfix{head, std::move(args)});
      tasks_.push_back(Resolve{*right});
      tasks_.push_back(Resolve{*left});
    } else if (const auto* s = std::get_if<Type::Sig>(&form)) {
      Type u = s->type;
      Type k = s->kind;
      tasks_.push_back(AfterSig{std::move(args)});
      tasks_.push_back(Resolve{std::move(k)});
      tasks_.push_back(Resolve{std::move(u)});
    } else if (std::holds_alternative<Type::Forall>(form) ||
               std::holds_alternative<Type::ForallVis>(form) ||
               std::holds_alternative<Type::PromotedInfix>(form) ||
               std::holds_alternative<Type::PromotedUInfix>(form) ||
               std::holds_alternative<Type::ImplicitParam>(form)) {
      kids_.clear();
      detail::childrenOf(head, kids_);
      std::vector<const Type*> kids = kids_;
      tasks_.push_back(Rebuild{head});
      for (std::size_t i = kids.size(); i-- > 0;) tasks_.push_back(Resolve{*kids[i]});
    } else {
      results_.push_back(head);
      keepHead(std::move(args));
    }
  }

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
          else PLATFORM_UNREACHABLE("an operator head without an operator");
        },
        a.original.form());
    // A settled application takes its operands as the operator's first two arguments; one in an
    // unsettled chain waits for the chain to be grouped.
    std::vector<Type> operands;
    if (std::holds_alternative<Type::Infix>(a.original.form())) operands = {l, r};
    expand(op, std::move(fallback), std::move(a.args), std::move(operands));
  }

  // Resolve the arguments in order, then fold them over the head on top of the results.
  void keepHead(std::vector<TypeArg> args) {
    Fold fold;
    fold.kinds.reserve(args.size());
    for (const TypeArg& a : args) fold.kinds.push_back(a.kind());
    tasks_.push_back(std::move(fold));
    for (std::size_t i = args.size(); i-- > 0;) tasks_.push_back(Resolve{args[i].type()});
  }

  // The synonym n applied to the operands and the ordinary arguments, when it is one with few
  // enough parameters; otherwise the fallback head, kept with its arguments.
  void expand(const Name& n, Type fallback, std::vector<TypeArg> args, std::vector<Type> normal) {
    std::optional<Synonym> syn = synonymOf(n);
    for (const TypeArg& a : args)
      if (a.isNormal()) normal.push_back(a.type());
    if (!syn || normal.size() < syn->params.size()) {
      results_.push_back(std::move(fallback));
      keepHead(std::move(args));
      return;
    }
    Substitution s;
    for (std::size_t i = 0; i < syn->params.size(); ++i)
      s.insert_or_assign(syn->params[i], normal[i]);
    Type t = applySubstitution(s, syn->rhs);
    for (std::size_t i = syn->params.size(); i < normal.size(); ++i)
      t = platform::AppT(std::move(t), normal[i]);
    tasks_.push_back(Resolve{std::move(t)});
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

}  // namespace language_quillon_kiln_datatype
