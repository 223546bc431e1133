// platform/reflect/quasi.hpp
//
// The reflection computation's services: fresh names, reification (the information about a
// name), operator fixities, recovery from failure and the compiler's other services (reports,
// name look-up, instances, roles, annotations, modules, locations, files, declarations added
// to the module, finalizers, module-local state, extensions, documentation), asked of the
// reflection environment the computation runs in, and the declaration builders that run
// computations of their parts.
//
//   namespace platform = foundry::platform;
//   platform::ReflectionTable env;                       // an environment made of a table
//   platform::Name t = platform::mkName(U"T");
//   env.define(t, platform::TyConI(platform::TySynD(t, {}, platform::ConT(platform::mkName(U"Int")))));
//   platform::runQ(env, platform::reify(t));             // Right (TyConI (TySynD T [] (ConT Int)))
//   platform::runQ(env, platform::reify(platform::mkName(U"U")));   // Left "reify: U is not in scope"
//   auto q = platform::recover(platform::pure<platform::QK>(0),
//                              platform::MonadFail<platform::QK>::fail<int>(U"no"));
//   platform::runQ(q);                                   // Right 0
//
// A `Q` computation asks its services of the environment that `runQ(env, q)` installs for the
// run (on the running thread; a nested run installs its own and puts the outer one back). Outside
// such a run (`runQ(q)`, or running `q.io()` directly) the environment is the one outside
// compilation: an empty table, in which no name is in scope and fresh names are still made.
//
// An environment is the interface `ReflectionEnv`; `ReflectionTable` is one made of a table of
// information and fixities, for tests and for tools that reflect over declarations they hold.
// The interface of reflection computations is `Quasi<K>` (`Quasi<QK>` here), its operations in
// this order: `qNewName`, `qReport`, `qRecover`, `qLookupName`, `qReify`, `qReifyFixity`,
// `qReifyType`, `qReifyInstances`, `qReifyRoles`, `qReifyAnnotations`, `qReifyModule`,
// `qReifyConStrictness`, `qLocation`, `qRunIO`, `qGetPackageRoot`, `qAddDependentFile`,
// `qAddTempFile`, `qAddTopDecls`, `qAddForeignLocator`, `qAddModFinalizer`, `qAddCorePlugin`,
// `qGetQ`, `qPutQ`, `qIsExtEnabled`, `qExtsEnabled`, `qPutDoc`, `qGetDoc`. Code written for any
// reflection computation is a template over K calling `Quasi<K>`'s operations; the front doors
// `newName`, `reify`, `reifyFixity` and `recover` give `Q` computations.
#pragma once

#include <any>
#include <atomic>
#include <map>
#include <mutex>
#include <optional>
#include <typeindex>
#include <typeinfo>
#include <utility>
#include <variant>
#include <vector>

#include <platform/control/io.hpp>
#include <platform/core/base.hpp>
#include <platform/core/exception.hpp>
#include <platform/core/monad.hpp>
#include <platform/reflect/module.hpp>
#include <platform/reflect/q.hpp>
#include <platform/reflect/syntax.hpp>

namespace foundry::platform {

// ---- What the compiler's other services speak of ----------------------------------------------

// What a module imports.
struct ModuleInfo {
  std::vector<Module> imports;
  friend bool operator==(const ModuleInfo&, const ModuleInfo&) = default;
};
// A place in a source file: file, package, module, and the (line, column) of its start and end.
struct Loc {
  String filename;
  String package;
  String module;
  std::pair<Int, Int> start;
  std::pair<Int, Int> end;
  friend bool operator==(const Loc&, const Loc&) = default;
};
// The role of a type parameter.
enum class Role { NominalR, RepresentationalR, PhantomR, InferR };
// The strictness the compiler decided for a constructor field.
enum class DecidedStrictness { DecidedLazy, DecidedStrict, DecidedUnpack };
// The language of a file added to the compilation.
enum class ForeignSrcLang { LangC, LangCxx, LangObjc, LangObjcxx, LangAsm, LangJs, RawObject };
// A language extension, by its name ("ScopedTypeVariables").
struct Extension {
  String name;
  friend bool operator==(const Extension&, const Extension&) = default;
  friend auto operator<=>(const Extension&, const Extension&) = default;
};
// What annotations are asked for: those of a module, or of a name.
class AnnLookup {
 public:
  using Form = std::variant<Module, Name>;
  explicit AnnLookup(Form form) : form_(std::move(form)) {}
  [[nodiscard]] const Form& form() const noexcept { return form_; }
  friend bool operator==(const AnnLookup&, const AnnLookup&) = default;

 private:
  Form form_;
};
[[nodiscard]] inline AnnLookup AnnLookupModule(Module m) { return AnnLookup(std::move(m)); }
[[nodiscard]] inline AnnLookup AnnLookupName(Name n) { return AnnLookup(std::move(n)); }
// Where documentation is attached: the module, a declaration, an argument (from 0) of a
// declaration, or an instance.
class DocLoc {
 public:
  struct ModuleDoc {
    friend bool operator==(const ModuleDoc&, const ModuleDoc&) = default;
  };
  struct DeclDoc {
    Name name;
    friend bool operator==(const DeclDoc&, const DeclDoc&) = default;
  };
  struct ArgDoc {
    Name name;
    Int index;
    friend bool operator==(const ArgDoc&, const ArgDoc&) = default;
  };
  struct InstDoc {
    Type type;
    friend bool operator==(const InstDoc&, const InstDoc&) = default;
  };
  using Form = std::variant<ModuleDoc, DeclDoc, ArgDoc, InstDoc>;
  explicit DocLoc(Form form) : form_(std::move(form)) {}
  [[nodiscard]] const Form& form() const noexcept { return form_; }
  friend bool operator==(const DocLoc&, const DocLoc&) = default;

 private:
  Form form_;
};

// ---- Environments -----------------------------------------------------------------------------

// What a reflection computation asks of the compiler. A failed look-up raises `QFailure` with its
// message, which `recover` catches like any failure of the computation.
class ReflectionEnv {
 public:
  virtual ~ReflectionEnv() = default;
  // A name with the base text that equals no other name.
  virtual Name newName(const String& base) = 0;
  // The information about a name; `QFailure` when the name is not in scope.
  virtual Info reify(const Name& name) = 0;
  // The declared fixity of a name; nothing when it has no fixity declaration; `QFailure` when
  // the name is not in scope.
  virtual std::optional<OperatorFixity> reifyFixity(const Name& name) = 0;

  // The other services. Each raises `QFailure` "<operation>: not supported by this reflection
  // environment" ("qReport: not supported ...") unless the environment gives it.
  // A report: an error when isError, else a warning.
  virtual void report(bool isError, const String& message);
  // The name in scope with this base text, among types and classes (inTypes) or values.
  virtual std::optional<Name> lookupName(bool inTypes, const String& name);
  virtual Type reifyType(const Name& name);
  virtual std::vector<Dec> reifyInstances(const Name& cls, const std::vector<Type>& args);
  virtual std::vector<Role> reifyRoles(const Name& name);
  // The annotations found, each holding a value of its C++ type.
  virtual std::vector<std::any> reifyAnnotations(const AnnLookup& lookup);
  virtual ModuleInfo reifyModule(const Module& module);
  virtual std::vector<DecidedStrictness> reifyConStrictness(const Name& name);
  virtual Loc location();
  virtual String getPackageRoot();
  virtual void addDependentFile(const String& path);
  virtual String addTempFile(const String& suffix);
  virtual void addTopDecls(const std::vector<Dec>& decs);
  virtual void addForeignLocator(ForeignSrcLang lang, const String& path);
  virtual void addModFinalizer(const Q<Unit>& finalizer);
  virtual void addCorePlugin(const String& plugin);
  // The module-local state of one C++ type: nothing before the first `putQ` of that type.
  virtual std::optional<std::any> getQ(std::type_index type);
  virtual void putQ(std::type_index type, std::any value);
  virtual bool isExtEnabled(const Extension& extension);
  virtual std::vector<Extension> extsEnabled();
  virtual void putDoc(const DocLoc& where, const String& doc);
  virtual std::optional<String> getDoc(const DocLoc& where);
};

// An environment made of a table: the names in scope are those given information; fixities are
// declared apart. Fresh names are unique names numbered from 1, in the order they are asked for.
// Fill the table before running computations in it; runs may then share it across threads.
class ReflectionTable : public ReflectionEnv {
 public:
  // name's information, replacing any it had.
  void define(const Name& name, Info info) { infos_.insert_or_assign(name, std::move(info)); }
  // name's declared fixity (a name given only a fixity is in scope for fixity look-ups).
  void defineFixity(const Name& name, OperatorFixity fixity) {
    fixities_.insert_or_assign(name, fixity);
  }

  // Failures: "reify: " name " is not in scope"; "reifyFixity: " name " is not in scope".
  Name newName(const String& base) override;
  Info reify(const Name& name) override;
  std::optional<OperatorFixity> reifyFixity(const Name& name) override;

  // An extension enabled in the table.
  void enable(const Extension& extension) { extensions_.push_back(extension); }

  // The other services a table gives: reports and declarations are kept (`reports()`,
  // `topDecls()`); a name is looked up among the names given information, by base text, a type
  // or class among those whose information is a type constructor, family, primitive type or
  // class, a value among the others (the first in the name order); the type of a data
  // constructor, class operation, pattern synonym or variable is the one its information holds
  // (a type variable's: its kind), other names fail "reifyType: <name> has no type"; the
  // module-local state and the extensions enabled. These may be used by runs on several
  // threads at once.
  void report(bool isError, const String& message) override;
  std::optional<Name> lookupName(bool inTypes, const String& name) override;
  Type reifyType(const Name& name) override;
  void addTopDecls(const std::vector<Dec>& decs) override;
  std::optional<std::any> getQ(std::type_index type) override;
  void putQ(std::type_index type, std::any value) override;
  bool isExtEnabled(const Extension& extension) override;
  std::vector<Extension> extsEnabled() override;

  // How many fresh names the table has made.
  [[nodiscard]] Word64 namesMade() const noexcept { return made_.load(std::memory_order_relaxed); }
  // The reports made, in order: (is an error, message).
  [[nodiscard]] std::vector<std::pair<bool, String>> reports() const;
  // The declarations added, in order.
  [[nodiscard]] std::vector<Dec> topDecls() const;

 private:
  std::map<Name, Info> infos_;
  std::map<Name, OperatorFixity> fixities_;
  std::vector<Extension> extensions_;
  std::atomic<Word64> made_{0};
  mutable std::mutex mutex_;  // guards the three below
  std::vector<std::pair<bool, String>> reports_;
  std::vector<Dec> topDecls_;
  std::map<std::type_index, std::any> state_;
};

// The environment the running computation asks (the one outside compilation when none is
// installed).
[[nodiscard]] ReflectionEnv& currentReflectionEnv() noexcept;

// Runs q in env: its value, or the message of the failure that ended it. Other exceptions pass on.
template <class A>
Either<String, A> runQ(ReflectionEnv& env, const Q<A>& q);

// ---- The reflection interface -----------------------------------------------------------------

template <class K>
struct Quasi;
template <class K>
concept IsQuasi = requires { sizeof(Quasi<K>); };

// Each operation asks the environment when the computation runs (see `ReflectionEnv`).
template <>
struct Quasi<QK> {
  // A fresh name with the base text.
  static Q<Name> qNewName(const String& base);
  static Q<Unit> qReport(bool isError, const String& message);
  // body, or handler when body fails (a failure of the computation: `fail`, a failed look-up).
  // Exceptions that are not failures of the computation pass on.
  template <class A>
  static Q<A> qRecover(const Q<A>& handler, const Q<A>& body);
  static Q<std::optional<Name>> qLookupName(bool inTypes, const String& name);
  // The information about a name; fails when it is not in scope.
  static Q<Info> qReify(const Name& name);
  // The declared fixity of a name, nothing without a declaration; fails when not in scope.
  static Q<std::optional<OperatorFixity>> qReifyFixity(const Name& name);
  static Q<Type> qReifyType(const Name& name);
  static Q<std::vector<Dec>> qReifyInstances(const Name& cls, const std::vector<Type>& args);
  static Q<std::vector<Role>> qReifyRoles(const Name& name);
  // The annotations that hold an A.
  template <class A>
  static Q<std::vector<A>> qReifyAnnotations(const AnnLookup& lookup);
  static Q<ModuleInfo> qReifyModule(const Module& module);
  static Q<std::vector<DecidedStrictness>> qReifyConStrictness(const Name& name);
  static Q<Loc> qLocation();
  // The I/O action, run when the computation runs.
  template <class A>
  static Q<A> qRunIO(const IO<A>& action) {
    return Q<A>(action);
  }
  static Q<String> qGetPackageRoot();
  static Q<Unit> qAddDependentFile(const String& path);
  static Q<String> qAddTempFile(const String& suffix);
  static Q<Unit> qAddTopDecls(const std::vector<Dec>& decs);
  static Q<Unit> qAddForeignLocator(ForeignSrcLang lang, const String& path);
  static Q<Unit> qAddModFinalizer(const Q<Unit>& finalizer);
  static Q<Unit> qAddCorePlugin(const String& plugin);
  // The module-local state of type A (keyed by the C++ type).
  template <class A>
  static Q<std::optional<A>> qGetQ();
  template <class A>
  static Q<Unit> qPutQ(const A& value);
  static Q<bool> qIsExtEnabled(const Extension& extension);
  static Q<std::vector<Extension>> qExtsEnabled();
  static Q<Unit> qPutDoc(const DocLoc& where, const String& doc);
  static Q<std::optional<String>> qGetDoc(const DocLoc& where);
};

[[nodiscard]] inline Q<Name> newName(const String& base) { return Quasi<QK>::qNewName(base); }
[[nodiscard]] inline Q<Info> reify(const Name& name) { return Quasi<QK>::qReify(name); }
[[nodiscard]] inline Q<std::optional<OperatorFixity>> reifyFixity(const Name& name) {
  return Quasi<QK>::qReifyFixity(name);
}
template <class A>
[[nodiscard]] Q<A> recover(const Q<A>& handler, const Q<A>& body) {
  return Quasi<QK>::qRecover(handler, body);
}

// ---- Declaration builders ---------------------------------------------------------------------

// The data declaration of the results of the context, constructor and deriving-clause
// computations, run in that order (each list from first to last).
[[nodiscard]] Q<Dec> dataD(const Q<Cxt>& cxt, const Name& name,
                           const std::vector<TyVarBndr<Unit>>& binders,
                           const std::optional<Kind>& kind, const std::vector<Q<Con>>& cons,
                           const std::vector<Q<DerivClause>>& derivs);
// The newtype declaration likewise, with its one constructor.
[[nodiscard]] Q<Dec> newtypeD(const Q<Cxt>& cxt, const Name& name,
                              const std::vector<TyVarBndr<Unit>>& binders,
                              const std::optional<Kind>& kind, const Q<Con>& con,
                              const std::vector<Q<DerivClause>>& derivs);

// ---------------------------------------------------------------------------------------------
// Implementation.

namespace detail {
// Installs env as the running thread's environment while it lives.
class ReflectionScope {
 public:
  explicit ReflectionScope(ReflectionEnv& env) noexcept;
  ~ReflectionScope();
  ReflectionScope(const ReflectionScope&) = delete;
  ReflectionScope& operator=(const ReflectionScope&) = delete;

 private:
  ReflectionEnv* saved_;
};
}  // namespace detail

template <class A>
Either<String, A> runQ(ReflectionEnv& env, const Q<A>& q) {
  detail::ReflectionScope scope(env);
  return runQ(q);
}

template <class A>
Q<std::vector<A>> Quasi<QK>::qReifyAnnotations(const AnnLookup& lookup) {
  return Q<std::vector<A>>(IO<std::vector<A>>([lookup] {
    std::vector<A> out;
    for (const std::any& a : currentReflectionEnv().reifyAnnotations(lookup))
      if (const A* x = std::any_cast<A>(&a)) out.push_back(*x);
    return out;
  }));
}

template <class A>
Q<std::optional<A>> Quasi<QK>::qGetQ() {
  return Q<std::optional<A>>(IO<std::optional<A>>([]() -> std::optional<A> {
    std::optional<std::any> v = currentReflectionEnv().getQ(std::type_index(typeid(A)));
    if (!v) return std::nullopt;
    return std::any_cast<A>(*v);
  }));
}

template <class A>
Q<Unit> Quasi<QK>::qPutQ(const A& value) {
  return Q<Unit>(IO<Unit>([value] {
    currentReflectionEnv().putQ(std::type_index(typeid(A)), std::any(value));
    return unit;
  }));
}

template <class A>
Q<A> Quasi<QK>::qRecover(const Q<A>& handler, const Q<A>& body) {
  return Q<A>(catchException(body.io(), [handler](const SomeException& e) {
    if (e.fromException<QFailure>() == nullptr) e.rethrow();
    return handler.io();
  }));
}

}  // namespace foundry::platform
