// platform/reflect/quasi.hpp
//
// The reflection computation's services: fresh names, reification (the information about a
// name), operator fixities and recovery from failure, asked of the reflection environment the
// computation runs in, and the declaration builders that run computations of their parts.
//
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
// The interface of reflection computations is `Quasi<K>` (`Quasi<QK>` here): `qNewName`,
// `qReify`, `qReifyFixity`, `qRecover`; the front doors `newName`, `reify`, `reifyFixity` and
// `recover` give `Q` computations.
#pragma once

#include <atomic>
#include <map>
#include <optional>
#include <utility>
#include <vector>

#include <platform/control/io.hpp>
#include <platform/core/base.hpp>
#include <platform/core/exception.hpp>
#include <platform/core/monad.hpp>
#include <platform/reflect/q.hpp>
#include <platform/reflect/syntax.hpp>

namespace platform {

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

  // How many fresh names the table has made.
  [[nodiscard]] Word64 namesMade() const noexcept { return made_.load(std::memory_order_relaxed); }

 private:
  std::map<Name, Info> infos_;
  std::map<Name, OperatorFixity> fixities_;
  std::atomic<Word64> made_{0};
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

template <>
struct Quasi<QK> {
  // A fresh name with the base text.
  static Q<Name> qNewName(const String& base);
  // The information about a name; fails when it is not in scope.
  static Q<Info> qReify(const Name& name);
  // The declared fixity of a name, nothing without a declaration; fails when not in scope.
  static Q<std::optional<OperatorFixity>> qReifyFixity(const Name& name);
  // body, or handler when body fails (a failure of the computation: `fail`, a failed look-up).
  // Exceptions that are not failures of the computation pass on.
  template <class A>
  static Q<A> qRecover(const Q<A>& handler, const Q<A>& body);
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
Q<A> Quasi<QK>::qRecover(const Q<A>& handler, const Q<A>& body) {
  return Q<A>(catchException(body.io(), [handler](const SomeException& e) {
    if (e.fromException<QFailure>() == nullptr) e.rethrow();
    return handler.io();
  }));
}

}  // namespace platform
