/*
 * Turns reflection requests into computations that look up their environment only when they run.
 * The Quasi<QK> operations wrap a call on currentReflectionEnv() in a Q; that environment is the
 * one a ReflectionScope installed on the running thread, or else a shared table. ReflectionEnv
 * answers optional services with a failure, and ReflectionTable answers several of them from
 * tables in memory. The scope must be active when a Q runs, not merely when it is built. dataD and
 * newtypeD run their parts in order and assemble one declaration.
 */
#include <platform/reflect/quasi.hpp>

#include <string_view>
#include <type_traits>
#include <utility>
#include <variant>
#include <vector>

namespace foundry::platform {

namespace {

// One slot per thread: an environment installed on one thread is not seen by another, and null
// means no scope is active here.
constinit thread_local ReflectionEnv* installed = nullptr;

// Outside compilation nothing is in scope; fresh names are still made.
ReflectionEnv& outsideCompilation() noexcept {
  // Made on first use and never destroyed, so it still works while static objects are torn down.
  // Threads without a scope share it and its counter, so their fresh names do not collide.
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
  // The list is captured by copy, because the IO may run after the caller's vector is gone. An
  // exception from one element stops those after it, and an empty list gives an empty vector.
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
// Remembers the environment it replaces, so scopes nest. Only the address of env is kept, so env
// must outlive the scope.
ReflectionScope::ReflectionScope(ReflectionEnv& env) noexcept : saved_(installed) {
  installed = &env;
}
// Writes the slot of the thread that runs it, so a scope must end on the thread that opened it,
// and nested scopes must end innermost first.
ReflectionScope::~ReflectionScope() { installed = saved_; }
}  // namespace detail

Name ReflectionTable::newName(const String& base) {
  // fetch_add returns the count before the increment, so an old count of 4 gives id 5. The atomic
  // step alone keeps ids distinct between threads; no other data depends on it, so relaxed order
  // is enough.
  Word64 id = made_.fetch_add(1, std::memory_order_relaxed) + 1;
  return mkNameU(base, id);
}

Info ReflectionTable::reify(const Name& name) {
  auto it = infos_.find(name);
  if (it == infos_.end()) throw QFailure(notInScope(U"reify", name));
  return it->second;
}

// Has three outcomes: the recorded fixity, nullopt for a known name with no fixity, and QFailure
// for a name in neither table.
std::optional<OperatorFixity> ReflectionTable::reifyFixity(const Name& name) {
  if (auto it = fixities_.find(name); it != fixities_.end()) return it->second;
  if (infos_.contains(name)) return std::nullopt;
  throw QFailure(notInScope(U"reifyFixity", name));
}

// ---- The other services ------------------------------------------------------------------------

namespace {
[[noreturn]] void unsupported(std::u32string_view operation) {
  throw QFailure(String(operation) + U": not supported by this reflection environment");
}
}  // namespace

// These defaults make a service optional: an environment without its own version fails with the
// operation's name, as in "qReport: not supported by this reflection environment".
void ReflectionEnv::report(bool, const String&) { unsupported(U"qReport"); }
std::optional<Name> ReflectionEnv::lookupName(bool, const String&) { unsupported(U"qLookupName"); }
Type ReflectionEnv::reifyType(const Name&) { unsupported(U"qReifyType"); }
std::vector<Dec> ReflectionEnv::reifyInstances(const Name&, const std::vector<Type>&) {
  unsupported(U"qReifyInstances");
}
std::vector<Role> ReflectionEnv::reifyRoles(const Name&) { unsupported(U"qReifyRoles"); }
std::vector<std::any> ReflectionEnv::reifyAnnotations(const AnnLookup&) {
  unsupported(U"qReifyAnnotations");
}
ModuleInfo ReflectionEnv::reifyModule(const Module&) { unsupported(U"qReifyModule"); }
std::vector<DecidedStrictness> ReflectionEnv::reifyConStrictness(const Name&) {
  unsupported(U"qReifyConStrictness");
}
Loc ReflectionEnv::location() { unsupported(U"qLocation"); }
String ReflectionEnv::getPackageRoot() { unsupported(U"qGetPackageRoot"); }
void ReflectionEnv::addDependentFile(const String&) { unsupported(U"qAddDependentFile"); }
String ReflectionEnv::addTempFile(const String&) { unsupported(U"qAddTempFile"); }
void ReflectionEnv::addTopDecls(const std::vector<Dec>&) { unsupported(U"qAddTopDecls"); }
void ReflectionEnv::addForeignLocator(ForeignSrcLang, const String&) {
  unsupported(U"qAddForeignLocator");
}
void ReflectionEnv::addModFinalizer(const Q<Unit>&) { unsupported(U"qAddModFinalizer"); }
void ReflectionEnv::addCorePlugin(const String&) { unsupported(U"qAddCorePlugin"); }
std::optional<std::any> ReflectionEnv::getQ(std::type_index) { unsupported(U"qGetQ"); }
void ReflectionEnv::putQ(std::type_index, std::any) { unsupported(U"qPutQ"); }
bool ReflectionEnv::isExtEnabled(const Extension&) { unsupported(U"qIsExtEnabled"); }
std::vector<Extension> ReflectionEnv::extsEnabled() { unsupported(U"qExtsEnabled"); }
void ReflectionEnv::putDoc(const DocLoc&, const String&) { unsupported(U"qPutDoc"); }
std::optional<String> ReflectionEnv::getDoc(const DocLoc&) { unsupported(U"qGetDoc"); }

// Records the message and carries on, even when isError is true. mutex_ guards reports_, topDecls_
// and state_, which change as computations run.
void ReflectionTable::report(bool isError, const String& message) {
  std::lock_guard lock(mutex_);
  reports_.emplace_back(isError, message);
}

// Scans for an entry whose base name and level both match. The module is not compared, so among
// several matches the first in iteration order is returned. An unknown name gives nullopt, not a
// QFailure as in reify.
std::optional<Name> ReflectionTable::lookupName(bool inTypes, const String& name) {
  for (const auto& [n, info] : infos_) {
    if (n.nameBase() != name) continue;
    bool type = std::holds_alternative<Info::TyCon>(info.form()) ||
                std::holds_alternative<Info::Family>(info.form()) ||
                std::holds_alternative<Info::PrimTyCon>(info.form()) ||
                std::holds_alternative<Info::Class>(info.form());
    if (type == inTypes) return n;
  }
  return std::nullopt;
}

Type ReflectionTable::reifyType(const Name& name) {
  // An unknown name already fails here, inside reify. A known name without a type, such as a class
  // C, fails below with "reifyType: C has no type".
  Info info = reify(name);
  return std::visit(
      [&name](const auto& x) -> Type {
        using F = std::decay_t<decltype(x)>;
        if constexpr (std::is_same_v<F, Info::TyVar>) {
          return x.kind;
        } else if constexpr (std::is_same_v<F, Info::DataCon> || std::is_same_v<F, Info::ClassOp> ||
                             std::is_same_v<F, Info::PatSyn> || std::is_same_v<F, Info::Var>) {
          return x.type;
        } else {
          String message = U"reifyType: ";
          Show<Name>::showsPrec(0, name, message);
          throw QFailure(message + U" has no type");
        }
      },
      info.form());
}

void ReflectionTable::addTopDecls(const std::vector<Dec>& decs) {
  std::lock_guard lock(mutex_);
  topDecls_.insert(topDecls_.end(), decs.begin(), decs.end());
}

// Hands out a copy, which stays usable after the lock is released and a later putQ replaces the
// entry; nullopt means nothing was stored for this type.
std::optional<std::any> ReflectionTable::getQ(std::type_index type) {
  std::lock_guard lock(mutex_);
  auto it = state_.find(type);
  if (it == state_.end()) return std::nullopt;
  return it->second;
}

void ReflectionTable::putQ(std::type_index type, std::any value) {
  std::lock_guard lock(mutex_);
  state_.insert_or_assign(type, std::move(value));
}

bool ReflectionTable::isExtEnabled(const Extension& extension) {
  for (const Extension& e : extensions_)
    if (e == extension) return true;
  return false;
}
std::vector<Extension> ReflectionTable::extsEnabled() { return extensions_; }

std::vector<std::pair<bool, String>> ReflectionTable::reports() const {
  std::lock_guard lock(mutex_);
  return reports_;
}
std::vector<Dec> ReflectionTable::topDecls() const {
  std::lock_guard lock(mutex_);
  return topDecls_;
}

// ---- The interface of `Q` ---------------------------------------------------------------------

namespace {
// A computation asking the environment f(env) when it runs.
template <class F>
auto asking(F f) {
  using A = std::decay_t<decltype(f(currentReflectionEnv()))>;
  // f gets the environment current at each run, not at the call of asking, so one Q can serve
  // several scopes. An f that returns nothing is wrapped to give unit, since a Q needs a value.
  if constexpr (std::is_void_v<A>) {
    return Q<Unit>(IO<Unit>([f] {
      f(currentReflectionEnv());
      return unit;
    }));
  } else {
    return Q<A>(IO<A>([f] { return f(currentReflectionEnv()); }));
  }
}
}  // namespace

// The [=] here and below copies the arguments: they arrive as references that may be gone by the
// time the Q runs.
Q<Unit> Quasi<QK>::qReport(bool isError, const String& message) {
  return asking([=](ReflectionEnv& e) { e.report(isError, message); });
}
Q<std::optional<Name>> Quasi<QK>::qLookupName(bool inTypes, const String& name) {
  return asking([=](ReflectionEnv& e) { return e.lookupName(inTypes, name); });
}
Q<Type> Quasi<QK>::qReifyType(const Name& name) {
  return asking([=](ReflectionEnv& e) { return e.reifyType(name); });
}
Q<std::vector<Dec>> Quasi<QK>::qReifyInstances(const Name& cls, const std::vector<Type>& args) {
  return asking([=](ReflectionEnv& e) { return e.reifyInstances(cls, args); });
}
Q<std::vector<Role>> Quasi<QK>::qReifyRoles(const Name& name) {
  return asking([=](ReflectionEnv& e) { return e.reifyRoles(name); });
}
Q<ModuleInfo> Quasi<QK>::qReifyModule(const Module& module) {
  return asking([=](ReflectionEnv& e) { return e.reifyModule(module); });
}
Q<std::vector<DecidedStrictness>> Quasi<QK>::qReifyConStrictness(const Name& name) {
  return asking([=](ReflectionEnv& e) { return e.reifyConStrictness(name); });
}
Q<Loc> Quasi<QK>::qLocation() {
  return asking([](ReflectionEnv& e) { return e.location(); });
}
Q<String> Quasi<QK>::qGetPackageRoot() {
  return asking([](ReflectionEnv& e) { return e.getPackageRoot(); });
}
Q<Unit> Quasi<QK>::qAddDependentFile(const String& path) {
  return asking([=](ReflectionEnv& e) { e.addDependentFile(path); });
}
Q<String> Quasi<QK>::qAddTempFile(const String& suffix) {
  return asking([=](ReflectionEnv& e) { return e.addTempFile(suffix); });
}
Q<Unit> Quasi<QK>::qAddTopDecls(const std::vector<Dec>& decs) {
  return asking([=](ReflectionEnv& e) { e.addTopDecls(decs); });
}
Q<Unit> Quasi<QK>::qAddForeignLocator(ForeignSrcLang lang, const String& path) {
  return asking([=](ReflectionEnv& e) { e.addForeignLocator(lang, path); });
}
Q<Unit> Quasi<QK>::qAddModFinalizer(const Q<Unit>& finalizer) {
  return asking([=](ReflectionEnv& e) { e.addModFinalizer(finalizer); });
}
Q<Unit> Quasi<QK>::qAddCorePlugin(const String& plugin) {
  return asking([=](ReflectionEnv& e) { e.addCorePlugin(plugin); });
}
Q<bool> Quasi<QK>::qIsExtEnabled(const Extension& extension) {
  return asking([=](ReflectionEnv& e) { return e.isExtEnabled(extension); });
}
Q<std::vector<Extension>> Quasi<QK>::qExtsEnabled() {
  return asking([](ReflectionEnv& e) { return e.extsEnabled(); });
}
Q<Unit> Quasi<QK>::qPutDoc(const DocLoc& where, const String& doc) {
  return asking([=](ReflectionEnv& e) { e.putDoc(where, doc); });
}
Q<std::optional<String>> Quasi<QK>::qGetDoc(const DocLoc& where) {
  return asking([=](ReflectionEnv& e) { return e.getDoc(where); });
}

// The name is made at run time, so running the same Q twice gives two different names.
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
    // Locals fix the order as context, constructors, deriving clauses; as arguments of one call
    // their order would be unspecified. It matters because parts can have effects, such as taking
    // the next id in newName.
    Cxt c = cxt.io()();
    std::vector<Con> cs = consIO();
    std::vector<DerivClause> ds = derivsIO();
    // Only the fresh results are moved; name, binders and kind are copied, so the same Q can run
    // again.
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

}  // namespace foundry::platform
