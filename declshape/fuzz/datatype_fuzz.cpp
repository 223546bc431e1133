// Bytes -> either a text read as declaration variants (an even first byte), or a type built by a
// small stack machine (an odd one). Read: what reads displays and reads back the same. Types:
// the empty substitution is the identity; the free variables of a substitution's result are
// those of the images; a unifier makes both sides of a first-order pair equal; synonym resolution run twice equals
// once, or fails naming a cyclic synonym; infix resolution leaves no operator form or parentheses, or fails with the precedence
// text; a declaration with a signature constructor over the type normalises into records whose
// strictness lists match their fields and whose signature constructor's fields and context have
// no variable that neither the declaration nor the constructor binds.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include <platform/core/read.hpp>
#include <platform/reflect/quasi.hpp>

#include "Language/Quillon/Kiln/Datatype/detail/core.hpp"

namespace foundry {
namespace {

namespace ds = language_quillon_kiln_datatype;
using platform::Name;
using platform::Type;

void check(bool ok) {
  if (!ok) std::abort();
}

Name nameOf(std::uint8_t b) {
  static const char32_t* const names[] = {U"a", U"b", U"c", U"fa", U"S", U"P", U"Maybe", U"+", U"*", U"==", U"C", U"G"};
  return platform::mkName(names[b % 12]);
}

// The failure of a resolution that meets a cyclic synonym.
bool cycleFailure(const platform::String& message) {
  return message.starts_with(U"resolveTypeSynonyms: cyclic type synonym ");
}

platform::ReflectionTable& table() {
  static platform::ReflectionTable* const t = [] {
    auto* env = new platform::ReflectionTable();
    Name a = platform::mkName(U"a");
    Name b = platform::mkName(U"b");
    env->define(platform::mkName(U"S"), platform::TyConI(platform::TySynD(platform::mkName(U"S"), {},
                                                                          platform::ConT(platform::mkName(U"Maybe")))));
    env->define(platform::mkName(U"P"),
                platform::TyConI(platform::TySynD(platform::mkName(U"P"), {platform::PlainTV(a, platform::unit), platform::PlainTV(b, platform::unit)},
                                                  platform::ForallT({platform::PlainTV(a, platform::Specificity::SpecifiedSpec)}, {},
                                                                    platform::AppT(platform::VarT(b), platform::VarT(a))))));
    // Cyclic: one that names itself inside its expansion, one whose argument grows.
    env->define(platform::mkName(U"C"),
                platform::TyConI(platform::TySynD(platform::mkName(U"C"), {},
                                                  platform::AppT(platform::ConT(platform::mkName(U"Maybe")),
                                                                 platform::ConT(platform::mkName(U"C"))))));
    env->define(platform::mkName(U"G"),
                platform::TyConI(platform::TySynD(
                    platform::mkName(U"G"), {platform::PlainTV(a, platform::unit)},
                    platform::AppT(platform::ConT(platform::mkName(U"G")),
                                   platform::AppT(platform::ConT(platform::mkName(U"Maybe")), platform::VarT(a))))));
    env->defineFixity(platform::mkName(U"+"), {6, platform::FixityDirection::InfixL});
    env->defineFixity(platform::mkName(U"*"), {7, platform::FixityDirection::InfixR});
    env->defineFixity(platform::mkName(U"=="), {6, platform::FixityDirection::InfixN});
    return env;
  }();
  return *t;
}

// Each byte one instruction over a stack of types; the top is the type.
Type build(const std::uint8_t* data, std::size_t size, bool& firstOrder) {
  std::vector<Type> stack;
  for (std::size_t i = 0; i < size; ++i) {
    std::uint8_t op = data[i] & 7;
    Name name = nameOf(data[i] >> 3);
    if (op <= 1 || stack.empty()) {
      stack.push_back(op == 0 ? platform::VarT(name) : platform::ConT(name));
      continue;
    }
    Type top = stack.back();
    stack.pop_back();
    if (op == 2 && !stack.empty()) {
      Type f = stack.back();
      stack.pop_back();
      stack.push_back(platform::AppT(f, top));
    } else if (op == 3) {
      firstOrder = false;
      stack.push_back(platform::ForallT({platform::KindedTV(name, platform::Specificity::SpecifiedSpec, platform::StarT())},
                                        {}, top));
    } else if (op == 4) {
      firstOrder = false;
      stack.push_back(platform::SigT(top, platform::StarT()));
    } else if (op == 5) {
      stack.push_back(platform::ParensT(top));
    } else if (op == 6 && !stack.empty()) {
      Type l = stack.back();
      stack.pop_back();
      stack.push_back(platform::UInfixT(l, name, top));
    } else {
      stack.push_back(top);
    }
  }
  return stack.empty() ? platform::StarT() : stack.back();
}

std::set<Name> asSet(const std::vector<Name>& v) { return {v.begin(), v.end()}; }

bool settled(const Type& t) {
  std::vector<Type> work{t};
  while (!work.empty()) {
    Type x = work.back();
    work.pop_back();
    const Type::Form& f = x.form();
    if (std::holds_alternative<Type::UInfix>(f) || std::holds_alternative<Type::Parens>(f) ||
        std::holds_alternative<Type::Infix>(f))
      return false;
    if (const auto* a = std::get_if<Type::App>(&f)) {
      work.push_back(a->fun);
      work.push_back(a->arg);
    } else if (const auto* q = std::get_if<Type::Forall>(&f)) {
      work.push_back(q->body);
    } else if (const auto* s = std::get_if<Type::Sig>(&f)) {
      work.push_back(s->type);
    }
  }
  return true;
}

// data T a where { MkT :: t -> u -> T t; forall b. MkN t }
void normalization(const Type& t, const Type& u, bool reified) {
  const platform::Bang bang{platform::SourceUnpackedness::NoSourceUnpackedness,
                            platform::SourceStrictness::SourceStrict};
  const Name tName = platform::mkName(U"T");
  platform::Con gadt = platform::GadtC({platform::mkName(U"MkT")}, {{bang, t}, {bang, u}},
                                       platform::AppT(platform::ConT(tName), t));
  platform::Con quantified = platform::ForallC(
      {platform::PlainTV(platform::mkName(U"b"), platform::Specificity::SpecifiedSpec)}, {},
      platform::NormalC(platform::mkName(U"MkN"), {{bang, t}}));
  platform::Dec d =
      platform::DataD({}, tName, {platform::PlainTV(platform::mkName(U"a"), platform::unit)},
                      std::nullopt, {gadt, quantified}, {});
  auto r = platform::runQ(table(), ds::normalizeDecFor(reified, d));
  if (r.isLeft()) {
    check(cycleFailure(r.fromLeft()));
    return;
  }
  const ds::DatatypeInfo& info = r.fromRight();
  check(info.datatypeCons.size() == 2);
  for (const ds::ConstructorInfo& c : info.datatypeCons)
    check(c.constructorFields.size() == c.constructorStrictness.size());
  const ds::ConstructorInfo& mk = info.datatypeCons[0];
  std::set<Name> bound;
  for (const auto& b : info.datatypeVars) bound.insert(b.name());
  for (const auto& b : mk.constructorVars) bound.insert(b.name());
  std::vector<Type> parts = mk.constructorFields;
  parts.insert(parts.end(), mk.constructorContext.begin(), mk.constructorContext.end());
  for (const Name& v : ds::freeVariables(parts)) check(bound.contains(v));
}

void types(const std::uint8_t* data, std::size_t size) {
  bool firstOrder = true;
  Type t = build(data, size, firstOrder);
  check(ds::applySubstitution(ds::Substitution{}, t) == t);
  ds::Substitution s{{platform::mkName(U"a"), platform::VarT(platform::mkName(U"fa"))},
                     {platform::mkName(U"b"), platform::AppT(platform::VarT(platform::mkName(U"a")), platform::ConT(platform::mkName(U"Maybe")))}};
  Type st = ds::applySubstitution(s, t);
  std::set<Name> images;
  for (const Name& v : ds::freeVariables(t)) {
    auto it = s.find(v);
    for (const Name& w : it == s.end() ? std::vector<Name>{v} : ds::freeVariables(it->second)) images.insert(w);
  }
  check(asSet(ds::freeVariables(st)) == images);
  // Quantified types unify only when equal, and a substitution may rename their binders apart;
  // kinds are not unified: the sides are equal after the unifier when neither occurs.
  auto u = ds::unifyPrime(t, st);
  if (u.isRight() && firstOrder)
    check(ds::applySubstitution(u.fromRight(), t) == ds::applySubstitution(u.fromRight(), st));
  auto once = platform::runQ(table(), ds::resolveTypeSynonyms(t));
  if (once.isRight())
    check(platform::runQ(table(), ds::resolveTypeSynonyms(once.fromRight())).fromRight() == once.fromRight());
  else
    check(cycleFailure(once.fromLeft()));
  auto resolved = platform::runQ(table(), ds::resolveInfixT(t));
  if (resolved.isRight())
    check(settled(resolved.fromRight()));
  else
    check(resolved.fromLeft().starts_with(U"Precedence parsing error: cannot mix "));
  std::vector<platform::TyVarBndr<platform::Unit>> bs = ds::freeVariablesWellScoped({t, st});
  std::set<Name> names;
  for (const auto& b : bs) check(names.insert(b.name()).second);
  normalization(t, st, size % 2 == 0);
}

void variants(const std::uint8_t* data, std::size_t size) {
  platform::String text = platform::fromUtf8(std::string_view(reinterpret_cast<const char*>(data), size));
  if (auto v = platform::readMaybe<std::vector<ds::DatatypeVariant>>(text))
    check(platform::read<std::vector<ds::DatatypeVariant>>(platform::show(*v)) == *v);
  if (auto v = platform::readMaybe<ds::DatatypeVariant>(text))
    check(platform::read<ds::DatatypeVariant>(platform::show(*v)) == *v);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size == 0 || size > 4096) return 0;
  if (data[0] % 2 == 0)
    variants(data + 1, size - 1);
  else
    types(data + 1, size - 1);
  return 0;
}
}  // namespace foundry
