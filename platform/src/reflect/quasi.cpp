#include <platform/reflect/quasi.hpp>

#include <utility>
#include <vector>

namespace platform {

namespace {

constinit thread_local ReflectionEnv* installed = nullptr;

// Outside compilation nothing is in scope; fresh names are still made.
ReflectionEnv& outsideCompilation() noexcept {
  static ReflectionTable* const table = new ReflectionTable();
  return *table;
}

String notInScope(std::u32string_view operation, const Name& name) {
  String message(operation);
  message += U": ";
  Show<Name>::showsPrec(0, name, message);
  message += U" is not in scope";
  return message;
}

// The results of qs, run one after the other, in order.
template <class A>
IO<std::vector<A>> sequenceIO(const std::vector<Q<A>>& qs) {
  return IO<std::vector<A>>([qs] {
    std::vector<A> out;
    out.reserve(qs.size());
    for (const Q<A>& q : qs) out.push_back(q.io()());
    return out;
  });
}

}  // namespace

ReflectionEnv& currentReflectionEnv() noexcept {
  return installed != nullptr ? *installed : outsideCompilation();
}

namespace detail {
ReflectionScope::ReflectionScope(ReflectionEnv& env) noexcept : saved_(installed) {
  installed = &env;
}
ReflectionScope::~ReflectionScope() { installed = saved_; }
}  // namespace detail

Name ReflectionTable::newName(const String& base) {
  Word64 id = made_.fetch_add(1, std::memory_order_relaxed) + 1;
  return mkNameU(base, id);
}

Info ReflectionTable::reify(const Name& name) {
  auto it = infos_.find(name);
  if (it == infos_.end()) throw QFailure(notInScope(U"reify", name));
  return it->second;
}

std::optional<OperatorFixity> ReflectionTable::reifyFixity(const Name& name) {
  if (auto it = fixities_.find(name); it != fixities_.end()) return it->second;
  if (infos_.contains(name)) return std::nullopt;
  throw QFailure(notInScope(U"reifyFixity", name));
}

Q<Name> Quasi<QK>::qNewName(const String& base) {
  return Q<Name>(IO<Name>([base] { return currentReflectionEnv().newName(base); }));
}
Q<Info> Quasi<QK>::qReify(const Name& name) {
  return Q<Info>(IO<Info>([name] { return currentReflectionEnv().reify(name); }));
}
Q<std::optional<OperatorFixity>> Quasi<QK>::qReifyFixity(const Name& name) {
  return Q<std::optional<OperatorFixity>>(IO<std::optional<OperatorFixity>>(
      [name] { return currentReflectionEnv().reifyFixity(name); }));
}

Q<Dec> dataD(const Q<Cxt>& cxt, const Name& name, const std::vector<TyVarBndr<Unit>>& binders,
             const std::optional<Kind>& kind, const std::vector<Q<Con>>& cons,
             const std::vector<Q<DerivClause>>& derivs) {
  IO<std::vector<Con>> consIO = sequenceIO(cons);
  IO<std::vector<DerivClause>> derivsIO = sequenceIO(derivs);
  return Q<Dec>(IO<Dec>([=] {
    Cxt c = cxt.io()();
    std::vector<Con> cs = consIO();
    std::vector<DerivClause> ds = derivsIO();
    return DataD(std::move(c), name, binders, kind, std::move(cs), std::move(ds));
  }));
}

Q<Dec> newtypeD(const Q<Cxt>& cxt, const Name& name, const std::vector<TyVarBndr<Unit>>& binders,
                const std::optional<Kind>& kind, const Q<Con>& con,
                const std::vector<Q<DerivClause>>& derivs) {
  IO<std::vector<DerivClause>> derivsIO = sequenceIO(derivs);
  return Q<Dec>(IO<Dec>([=] {
    Cxt c = cxt.io()();
    Con k = con.io()();
    std::vector<DerivClause> ds = derivsIO();
    return NewtypeD(std::move(c), name, binders, kind, std::move(k), std::move(ds));
  }));
}

}  // namespace platform
