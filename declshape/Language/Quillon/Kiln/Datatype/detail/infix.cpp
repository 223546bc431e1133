// Infix type resolution and the display of fixities.
#include <optional>
#include <utility>
#include <variant>
#include <vector>

#include <platform/reflect/quasi.hpp>

#include "Language/Quillon/Kiln/Datatype/detail/core.hpp"
#include "Language/Quillon/Kiln/Datatype/detail/walk.hpp"

namespace foundry::language_quillon_kiln_datatype {

using platform::FixityDirection;
using platform::Name;
using platform::OperatorFixity;
using platform::Type;

// Replaces infix notation in types by plain applications, grouping unsettled operator chains by
// fixity, and renders fixities as text for the error on operators that cannot be mixed.
// resolveInfixT wraps an InfixWalk in a deferred computation. When the walk meets a chain, flatten
// lists its operands and operators, reassociate groups them, and the result goes back on the task
// stack so that the operands are resolved too. Fixities are looked up during that walk, so it has
// to run inside the computation.
platform::String showFixityDirection(FixityDirection d) {
  switch (d) {
    case FixityDirection::InfixL:
      return U"infixl";
    case FixityDirection::InfixR:
      return U"infixr";
    case FixityDirection::InfixN:
      return U"infix";
  }
  FOUNDRY_UNREACHABLE("a fixity direction outside its three values");
}

// A left-associative operator of level 6 gives "infixl 6".
platform::String showFixity(const OperatorFixity& f) {
  platform::String out = showFixityDirection(f.direction);
  out += U' ';
  platform::showDecimal(f.level, out);
  return out;
}

// Keeps two cases apart: a lookup that succeeds without finding a fixity yields the default one,
// while an empty result means that the lookup itself failed.
platform::Q<std::optional<OperatorFixity>> reifyFixityCompat(const Name& name) {
  using Found = std::optional<OperatorFixity>;
  return platform::recover(
      platform::pure<platform::QK>(Found()),
      platform::fmap([](const Found& f) { return Found(f.value_or(platform::defaultFixity)); },
                     platform::reifyFixity(name)));
}

namespace {

// One operator of a chain: its name, whether it is promoted, its fixity.
struct Operator {
  Name name;
  bool promoted;
  OperatorFixity fixity;
};

// Builds the curried form: a + b becomes (+) applied to a, and that applied to b. The fixity is
// not read, which lets finish pass a placeholder.
Type operatorApplication(const Operator& o, Type left, Type right) {
  Type head = o.promoted ? platform::PromotedT(o.name) : platform::ConT(o.name);
  return platform::AppT(platform::AppT(std::move(head), std::move(left)), std::move(right));
}

[[noreturn]] void precedenceError(const Operator& top, const Operator& incoming) {
  platform::String m = U"Precedence parsing error: cannot mix \u2018";
  m += top.name.nameBase();
  m += U"\u2019 [";
  m += showFixity(top.fixity);
  m += U"] and \u2018";
  m += incoming.name.nameBase();
  m += U"\u2019 [";
  m += showFixity(incoming.fixity);
  m += U"] in the same infix type expression";
  // The failure is run on the spot, because this function must not return to reduces.
  platform::MonadFail<platform::QK>::fail<platform::Unit>(m).io()();
  FOUNDRY_UNREACHABLE("a failure of the computation returned");
}

// Whether the entry on top of the stack takes its right operand before the incoming operator
// does (reduce), or the incoming operator goes on top (push).
bool reduces(const Operator& top, const Operator& incoming) {
  platform::Int i = top.fixity.level;
  platform::Int j = incoming.fixity.level;
  FixityDirection a = top.fixity.direction;
  FixityDirection b = incoming.fixity.direction;
  // Equal levels reduce for left-associative operators, so a + b + c at level 6 groups as (a + b)
  // + c. The next line pushes instead, giving a + (b + c) for right-associative ones.
  if (a == FixityDirection::InfixL && b == FixityDirection::InfixL) return i >= j;
  if (a == FixityDirection::InfixR && b == FixityDirection::InfixR) return i > j;
  // Reached when the two are not both left- or both right-associative, which includes two
  // non-associative operators. At equal levels no grouping is defined, so this ends in an error.
  if (i == j) precedenceError(top, incoming);
  return i > j;
}

// An unsettled chain, flattened: operands t0 .. tn and the operators between them.
struct Chain {
  std::vector<Type> operands;
  // The flag tells whether the operator is promoted. There is one operator fewer than there are
  // operands.
  std::vector<std::pair<Name, bool>> operators;
};

Chain flatten(const Type& t) {
  Chain c;
  // In-order walk over the chain's operator nodes; anything else is one operand.
  struct Item {
    const Type* type;
    bool visited;
  };
  std::vector<Item> stack{{&t, false}};
  while (!stack.empty()) {
    Item it = stack.back();
    stack.pop_back();
    const Type::Form& f = it.type->form();
    const auto* u = std::get_if<Type::UInfix>(&f);
    const auto* p = std::get_if<Type::PromotedUInfix>(&f);
    if (u == nullptr && p == nullptr) {
      // A parenthesised type ends up here as a single operand, so the grouping written in the
      // source survives the flattening.
      c.operands.push_back(*it.type);
      continue;
    }
    if (it.visited) {
      c.operators.emplace_back(u != nullptr ? u->op : p->op, p != nullptr);
      continue;
    }
    // Pushed right, node, left, so they are popped as left, node, right. However the tree for a +
    // b * c is nested, the operands come out as a, b, c and the operators as +, *.
    stack.push_back({u != nullptr ? &u->right : &p->right, false});
    stack.push_back({it.type, true});
    stack.push_back({u != nullptr ? &u->left : &p->left, false});
  }
  return c;
}

// Groups a chain by its operators' fixities (looked up left to right, one query each): the
// standard operator-precedence loop, which compares each incoming operator with every entry
// that comes to the top until it is pushed.
Type reassociate(const Chain& c) {
  // A left operand and its operator, waiting for the right operand.
  struct Entry {
    Type left;
    Operator op;
  };
  std::vector<Entry> stack;
  for (std::size_t i = 0; i < c.operators.size(); ++i) {
    const auto& [name, promoted] = c.operators[i];
    // A failed lookup is treated like an operator without a declared fixity.
    std::optional<OperatorFixity> found = reifyFixityCompat(name).io()();
    Operator incoming{name, promoted, found.value_or(platform::defaultFixity)};
    Type left = c.operands[i];
    // With + at level 6 and * at level 7, both left-associative, a * b + c reduces a * b before +
    // is pushed. In a + b * c nothing reduces here; both operators wait, and the final loop builds
    // b * c first, then a + (b * c).
    while (!stack.empty() && reduces(stack.back().op, incoming)) {
      Entry top = std::move(stack.back());
      stack.pop_back();
      left = operatorApplication(top.op, std::move(top.left), std::move(left));
    }
    stack.push_back({std::move(left), std::move(incoming)});
  }
  // flatten yields at least one operand, so back() is valid even for a chain without operators.
  Type result = c.operands.back();
  while (!stack.empty()) {
    Entry top = std::move(stack.back());
    stack.pop_back();
    result = operatorApplication(top.op, std::move(top.left), std::move(result));
  }
  return result;
}

// The resolution loop: tasks on a stack, finished types on a results stack.
class InfixWalk {
 public:
  Type run(const Type& root) {
    tasks_.push_back({root, false});
    while (!tasks_.empty()) {
      Task task = std::move(tasks_.back());
      tasks_.pop_back();
      if (task.rebuild) {
        finish(task.type);
      } else {
        start(task.type);
      }
    }
    return std::move(results_.back());
  }

 private:
  struct Task {
    // Held by value, since a regrouped chain is a temporary that nothing else keeps alive.
    Type type;
    bool rebuild;  // its subtrees are resolved: build it
  };

  void start(const Type& t) {
    const Type::Form& f = t.form();
    if (std::holds_alternative<Type::UInfix>(f) || std::holds_alternative<Type::PromotedUInfix>(f)) {
      // The regrouped type has an application at its root, so it is not taken for a chain again,
      // and its operands are resolved as ordinary children.
      tasks_.push_back({reassociate(flatten(t)), false});
      return;
    }
    if (const auto* p = std::get_if<Type::Parens>(&f)) {
      // Parentheses can be dropped here because any chain around them has already been grouped.
      tasks_.push_back({p->type, false});
      return;
    }
    kids_.clear();
    detail::childrenOf(t, kids_);
    if (kids_.empty()) {
      results_.push_back(t);
      return;
    }
    std::vector<const Type*> kids = kids_;
    // The rebuild task lies below the children and so runs once all their results are in. The
    // children are pushed in reverse, which puts their results in child order.
    tasks_.push_back({t, true});
    for (std::size_t i = kids.size(); i-- > 0;) tasks_.push_back({*kids[i], false});
  }

  void finish(const Type& t) {
    kids_.clear();
    detail::childrenOf(t, kids_);
    // The node's resolved children are the topmost results, one for each child, with the first at
    // base.
    std::size_t base = results_.size() - kids_.size();
    Type r = std::visit(
        [&](const auto& x) -> Type {
          using F = std::decay_t<decltype(x)>;
          if constexpr (std::is_same_v<F, Type::Infix>) {
            // Settled infix nodes become plain applications as well, so their fixity plays no
            // part.
            return operatorApplication({x.op, false, platform::defaultFixity}, results_[base],
                                       results_[base + 1]);
          } else if constexpr (std::is_same_v<F, Type::PromotedInfix>) {
            return operatorApplication({x.op, true, platform::defaultFixity}, results_[base],
                                       results_[base + 1]);
          } else {
            return detail::rebuilt(t, results_.data() + base);
          }
        },
        t.form());
    // Erased after r is built, because the visitor reads the children from this very range.
    results_.erase(results_.begin() + static_cast<std::ptrdiff_t>(base), results_.end());
    results_.push_back(std::move(r));
  }

  std::vector<Task> tasks_;
  std::vector<Type> results_;
  std::vector<const Type*> kids_;
};

}  // namespace

// The computation keeps its own copy of t and uses a new InfixWalk on each run, so no stacks carry
// over.
platform::Q<Type> resolveInfixT(const Type& t) {
  return platform::Q<Type>(platform::IO<Type>([t] { return InfixWalk().run(t); }));
}

}  // namespace foundry::language_quillon_kiln_datatype
