// Type shapes, predicates and declaration builders.
#include <algorithm>
#include <utility>
#include <variant>
#include <vector>

#include <platform/reflect/quasi.hpp>

#include "Language/Quillon/Kiln/Datatype/detail/core.hpp"
#include "Language/Quillon/Kiln/Datatype/Internal.hpp"

namespace foundry::language_quillon_kiln_datatype {

using platform::Name;
using platform::Q;
using platform::Type;

// Walks down the function side of the applications, so the arguments are met last to first. `T @k
// a b` is visited as b, a, @k and then reversed. Parentheses around the function part are skipped,
// while those inside an argument are kept.
std::pair<Type, std::vector<TypeArg>> splitTypeApplication(const Type& t) {
  std::vector<TypeArg> args;
  const Type* cur = &t;
  for (;;) {
    if (const auto* app = std::get_if<Type::App>(&cur->form())) {
      args.push_back(TypeArg::TANormal(app->arg));
      cur = &app->fun;
    } else if (const auto* ak = std::get_if<Type::AppKind>(&cur->form())) {
      args.push_back(TypeArg::TyArg(ak->kind));
      cur = &ak->type;
    } else if (const auto* p = std::get_if<Type::Parens>(&cur->form())) {
      cur = &p->type;
    } else {
      break;
    }
  }
  std::reverse(args.begin(), args.end());
  // cur points into t, so the head is copied into the result.
  return {*cur, std::move(args)};
}

// The counterpart of splitTypeApplication for one argument: applying the arguments in order to the
// head rebuilds the type, without the parentheses that were skipped.
Type applyTypeArgument(const Type& t, const TypeArg& arg) {
  return arg.isNormal() ? platform::AppT(t, arg.type()) : platform::AppKindT(t, arg.type());
}

FunctionTypeParts splitFunctionType(const Type& t) {
  // result always holds the part still to be split and starts as the whole type. A type that is
  // neither quantified nor a function comes back there unchanged, with the other lists empty.
  FunctionTypeParts parts{{}, {}, {}, t};
  for (;;) {
    const Type& cur = parts.result;
    // Quantifiers after an argument are collected as well. `forall a. a -> forall b. b -> a` gives
    // binders a, b, arguments a, b and result a.
    if (const auto* f = std::get_if<Type::Forall>(&cur.form())) {
      parts.binders.insert(parts.binders.end(), f->binders.begin(), f->binders.end());
      parts.context.insert(parts.context.end(), f->cxt.begin(), f->cxt.end());
      // f points into parts.result, so the body is copied out first. Assigning it directly would
      // overwrite the value it is being read from.
      Type body = f->body;
      parts.result = std::move(body);
      continue;
    }
    // A function type a -> b is the arrow applied to a and then to b, so the inner application
    // holds the argument and the outer one the rest.
    if (const auto* outer = std::get_if<Type::App>(&cur.form())) {
      if (const auto* inner = std::get_if<Type::App>(&outer->fun.form());
          inner != nullptr && std::holds_alternative<Type::Arrow>(inner->fun.form())) {
        parts.arguments.push_back(inner->arg);
        Type rest = outer->arg;
        parts.result = std::move(rest);
        continue;
      }
    }
    return parts;
  }
}

// Applies the class to its arguments from left to right. With no arguments the bare constructor is
// the predicate.
platform::Pred classPred(const Name& className, const std::vector<Type>& args) {
  Type t = platform::ConT(className);
  for (const Type& a : args) t = platform::AppT(std::move(t), a);
  return t;
}

platform::Pred equalPred(const Type& a, const Type& b) {
  return platform::AppT(platform::AppT(platform::EqualityT(), a), b);
}

// Kinds are represented as types, so a function kind uses the same arrow as a function type.
platform::Kind arrowKCompat(const platform::Kind& a, const platform::Kind& b) {
  return platform::AppT(platform::AppT(platform::ArrowT(), a), b);
}

namespace {
bool isEqTypeCon(const Type& t) {
  const auto* c = std::get_if<Type::Con>(&t.form());
  return c != nullptr && c->name == language_quillon_kiln_datatype_internal::eqTypeName();
}
}  // namespace

// Accepts exactly two applications and returns the sides in written order: for a ~ b the inner
// argument is a and the outer one b.
std::optional<std::pair<Type, Type>> asEqualPred(const platform::Pred& t) {
  const auto* outer = std::get_if<Type::App>(&t.form());
  if (outer == nullptr) return std::nullopt;
  const auto* inner = std::get_if<Type::App>(&outer->fun.form());
  if (inner == nullptr) return std::nullopt;
  const Type& h = inner->fun;
  // Equality can appear as the built-in form or as a named constructor, and both are recognised.
  if (!std::holds_alternative<Type::Equality>(h.form()) && !isEqTypeCon(h)) return std::nullopt;
  return std::pair(inner->arg, outer->arg);
}

std::optional<std::pair<Name, std::vector<Type>>> asClassPred(const platform::Pred& t) {
  auto [head, args] = splitTypeApplication(t);
  const auto* c = std::get_if<Type::Con>(&head.form());
  // Keeps this function and asEqualPred from both claiming a predicate. The built-in equality is
  // not a constructor and fails the first test, and the named one is excluded by the second.
  if (c == nullptr || isEqTypeCon(head)) return std::nullopt;
  std::vector<Type> normal;
  for (const TypeArg& a : args)
    if (a.isNormal()) normal.push_back(a.type());
  return std::pair(c->name, std::move(normal));
}

Type datatypeType(const DatatypeInfo& info) {
  Type t = platform::ConT(info.datatypeName);
  for (const Type& arg : info.datatypeInstTypes) {
    // Removes the outer kind signature from an argument, so an instance type `(a :: k)` is applied
    // as plain a.
    const auto* sig = std::get_if<Type::Sig>(&arg.form());
    t = platform::AppT(std::move(t), sig != nullptr ? sig->type : arg);
  }
  return t;
}

namespace {
std::vector<Q<platform::DerivClause>> derivingOf(const std::vector<Name>& classes) {
  // No classes means no deriving clause at all, as opposed to a clause with an empty list.
  // Otherwise all classes share one clause.
  if (classes.empty()) return {};
  platform::Cxt preds;
  preds.reserve(classes.size());
  for (const Name& c : classes) preds.push_back(platform::ConT(c));
  return {platform::pure<platform::QK>(platform::DerivClause{std::nullopt, std::move(preds)})};
}
}  // namespace

Q<platform::Dec> dataDCompat(const Q<platform::Cxt>& cxt, const Name& name,
                             const std::vector<platform::TyVarBndr<platform::Unit>>& binders,
                             const std::vector<Q<platform::Con>>& cons,
                             const std::vector<Name>& derive) {
  return platform::dataD(cxt, name, binders, std::nullopt, cons, derivingOf(derive));
}

Q<platform::Dec> newtypeDCompat(const Q<platform::Cxt>& cxt, const Name& name,
                                const std::vector<platform::TyVarBndr<platform::Unit>>& binders,
                                const Q<platform::Con>& con, const std::vector<Name>& derive) {
  return platform::newtypeD(cxt, name, binders, std::nullopt, con, derivingOf(derive));
}

Q<platform::Dec> tySynInstDCompat(
    const Name& family,
    const std::optional<std::vector<Q<platform::TyVarBndr<platform::Unit>>>>& binders,
    const std::vector<Q<Type>>& args, const Q<Type>& rhs) {
  // The parts are run only when the declaration is, in a fixed order: binders, then arguments from
  // left to right, then the right-hand side.
  return Q<platform::Dec>(platform::IO<platform::Dec>([=] {
    std::optional<std::vector<platform::TyVarBndr<platform::Unit>>> bs;
    if (binders) {
      // Made before the loop so that a list that is present but empty stays distinct from an
      // absent one, which leaves bs without a value.
      bs.emplace();
      for (const auto& b : *binders) bs->push_back(b.io()());
    }
    Type lhs = platform::ConT(family);
    for (const Q<Type>& a : args) lhs = platform::AppT(std::move(lhs), a.io()());
    Type r = rhs.io()();
    return platform::TySynInstD(platform::TySynEqn{std::move(bs), std::move(lhs), std::move(r)});
  }));
}

// The result always holds a computation here, though the type would allow for none.
std::optional<Q<platform::Dec>> pragLineDCompat(platform::Int line, const platform::String& file) {
  return platform::pure<platform::QK>(platform::PragmaD(platform::LineP(line, file)));
}

}  // namespace foundry::language_quillon_kiln_datatype
