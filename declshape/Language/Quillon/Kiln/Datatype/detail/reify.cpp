// Reification: the records of the data types that names and reflected information belong to.
#include <algorithm>
#include <functional>
#include <utility>
#include <variant>
#include <vector>

#include <platform/reflect/quasi.hpp>

#include "Language/Quillon/Kiln/Datatype/TyVarBndr.hpp"
#include "Language/Quillon/Kiln/Datatype/detail/core.hpp"

namespace foundry::language_quillon_kiln_datatype {

using platform::Dec;
using platform::Info;
using platform::Name;
using platform::Q;
using platform::String;
using platform::Type;

namespace {

namespace tv = language_quillon_kiln_datatype_tyvarbndr;

// Runs the computation on the spot and returns its value. What it throws passes through to the
// caller.
template <class A>
A run(const Q<A>& q) {
  return q.io()();
}

// Failures met while reifying are thrown as QFailure, whereas the two lookup functions at the end
// call platform::error.
[[noreturn]] void failWith(String message) { throw platform::QFailure(std::move(message)); }

using Holds = std::function<bool(const DatatypeInfo&)>;

bool hasConstructor(const Name& n, const DatatypeInfo& di) {
  return std::any_of(di.datatypeCons.begin(), di.datatypeCons.end(),
                     [&n](const ConstructorInfo& c) { return c.constructorName == n; });
}
// The kind test has to come first, because the field list is read only from a record variant. The
// result says whether n is one of this constructor's selectors.
bool isRecordWith(const Name& n, const ConstructorInfo& c) {
  if (c.constructorVariant.kind() != ConstructorVariant::Kind::RecordConstructor) return false;
  const auto& fs = c.constructorVariant.recordFields();
  return std::find(fs.begin(), fs.end(), n) != fs.end();
}
bool hasRecordSelector(const Name& n, const DatatypeInfo& di) {
  return std::any_of(di.datatypeCons.begin(), di.datatypeCons.end(),
                     [&n](const ConstructorInfo& c) { return isRecordWith(n, c); });
}

// The instance with the family's binder kinds written onto its bare variable arguments; ordinary
// arguments beyond the binders are kept as they are.
Dec annotateFamilyInstance(const Dec& family, const Dec& instance) {
  const auto* f = std::get_if<Dec::DataFamily>(&family.form());
  const auto* di = std::get_if<Dec::DataInst>(&instance.form());
  const auto* ni = std::get_if<Dec::NewtypeInst>(&instance.form());
  // Anything but a data family paired with a data or newtype instance is returned unchanged.
  if (f == nullptr || (di == nullptr && ni == nullptr)) return instance;
  auto binders = tv::changeTVFlags(platform::unit, f->binders);
  // A family's own kind may add parameters beyond its written binders. Their binders are appended
  // so that the instance's arguments in those positions find a kind as well.
  auto extra = run(extraKindBinders(f->kind.value_or(platform::StarT())));
  binders.insert(binders.end(), extra.begin(), extra.end());
  auto [head, args] = splitTypeApplication(di != nullptr ? di->head : ni->head);
  // Counts ordinary arguments only. In `F @k x` the kind argument is passed over, so x has index 0
  // and meets the first binder. The rebuilt head holds just the ordinary arguments.
  std::size_t i = 0;
  for (const TypeArg& a : args) {
    if (!a.isNormal()) continue;
    Type arg = a.type();
    // The bound test lets an instance have more arguments than there are binders. A compound
    // argument or a constructor such as Int is not a bare variable and gets no annotation.
    if (i < binders.size() && std::holds_alternative<Type::Var>(arg.form()))
      arg = platform::SigT(arg, tv::tvKind(binders[i]));
    head = platform::AppT(std::move(head), std::move(arg));
    ++i;
  }
  // Only the head is replaced. Context, binders, kind, constructors and deriving clauses are
  // carried over from the instance.
  if (di != nullptr)
    return platform::DataInstD(di->cxt, di->binders, head, di->kind, di->cons, di->derivs);
  return platform::NewtypeInstD(ni->cxt, ni->binders, head, ni->kind, ni->con, ni->derivs);
}

// The record of the parent p of a constructor or selector: its declaration's, or the first
// instance of the family p of which holds is true (every instance is normalised).
DatatypeInfo reifyParent(const String& prefix, const Holds& holds, const Name& p) {
  Info info = run(platform::reify(p));
  // An ordinary type has a single declaration, so holds is not consulted. The declaration is
  // normalised as reified whatever flag the outer call was given.
  if (const auto* tc = std::get_if<Info::TyCon>(&info.form()))
    return run(normalizeDecFor(true, tc->dec));
  const auto* fam = std::get_if<Info::Family>(&info.form());
  if (fam == nullptr) failWith(U"PANIC: " + prefix + U" unexpected parent");
  std::vector<Dec> annotated;
  annotated.reserve(fam->instances.size());
  for (const Dec& i : fam->instances) annotated.push_back(annotateFamilyInstance(fam->dec, i));
  std::vector<DatatypeInfo> infos;
  infos.reserve(annotated.size());
  // All instances are normalised before the first test, so a failure in any of them ends the whole
  // request, even when an earlier instance would have matched.
  for (const Dec& i : annotated) infos.push_back(run(normalizeDecFor(true, i)));
  // The first match is moved out of infos, which is discarded on return.
  for (DatatypeInfo& di : infos)
    if (holds(di)) return std::move(di);
  failWith(U"PANIC: " + prefix + U" lost the instance");
}

// A selector's type starts with the record it reads from, so the head of the first argument names
// the parent. For `forall a. T a -> Int` the arguments are just `T a`, and the parent is T.
DatatypeInfo reifyRecordType(const Name& n, const Type& t) {
  std::vector<Type> args = splitFunctionType(t).arguments;
  if (!args.empty()) {
    Type head = splitTypeApplication(args.front()).first;
    if (const auto* con = std::get_if<Type::Con>(&head.form()))
      return reifyParent(
          U"reifyRecordType", [n](const DatatypeInfo& di) { return hasRecordSelector(n, di); },
          con->name);
  }
  String message = U"reifyRecordType: Not a record selector type: " + n.nameBase() + U" :: ";
  platform::Show<Type>::showsPrec(0, t, message);
  failWith(std::move(message));
}

// entry is the name of the public function and only prefixes the messages. isReified matters for a
// type constructor alone, since constructors and selectors go through reifyParent, which always
// normalises as reified.
DatatypeInfo normalizeInfoNow(const String& entry, bool isReified, const Info& info) {
  return std::visit(
      [&](const auto& x) -> DatatypeInfo {
        using F = std::decay_t<decltype(x)>;
        if constexpr (std::is_same_v<F, Info::Class>) {
          failWith(entry + U": Class not supported");
        } else if constexpr (std::is_same_v<F, Info::TyCon>) {
          return run(normalizeDecFor(isReified, x.dec));
        } else if constexpr (std::is_same_v<F, Info::Family>) {
          // Both kinds of family are refused, but for a data family the message points to the way
          // that works: naming one of the instance's constructors.
          if (std::holds_alternative<Dec::DataFamily>(x.dec.form()))
            failWith(entry + U": Use a value constructor to reify a data family instance");
          failWith(entry + U": Type families not supported");
        } else if constexpr (std::is_same_v<F, Info::PrimTyCon>) {
          failWith(entry + U": Primitive type not supported");
        } else if constexpr (std::is_same_v<F, Info::DataCon>) {
          // The constructor's name is copied into the test, which then picks the right instance
          // when the parent is a data family.
          return reifyParent(
              U"reifyParent",
              [n = x.name](const DatatypeInfo& di) { return hasConstructor(n, di); }, x.parent);
        } else if constexpr (std::is_same_v<F, Info::Var>) {
          return reifyRecordType(x.name, x.type);
        } else {
          // Lists the remaining forms explicitly, so a new alternative of Info stops the build
          // here until someone decides how to treat it.
          static_assert(std::is_same_v<F, Info::ClassOp> || std::is_same_v<F, Info::PatSyn> ||
                        std::is_same_v<F, Info::TyVar>);
          failWith(entry + U": Expected a type constructor");
        }
      },
      info.form());
}

}  // namespace

// Copies its arguments into the delayed computation, so they need not outlive this call.
Q<DatatypeInfo> normalizeInfoPrime(const String& entry, bool isReified, const Info& info) {
  return Q<DatatypeInfo>(platform::IO<DatatypeInfo>(
      [entry, isReified, info] { return normalizeInfoNow(entry, isReified, info); }));
}

Q<DatatypeInfo> normalizeInfo(const Info& info) {
  return normalizeInfoPrime(U"normalizeInfo", false, info);
}

// The query for the name sits inside the computation, so it happens each time that is run and not
// when this function is called. Passing true turns on the defaulting of missing kinds.
Q<DatatypeInfo> reifyDatatype(const Name& name) {
  return Q<DatatypeInfo>(platform::IO<DatatypeInfo>([name] {
    Info info = run(platform::reify(name));
    return normalizeInfoNow(U"reifyDatatype", true, info);
  }));
}

// The same name is used twice: reifyDatatype finds the type it belongs to, and the lookup then
// picks the constructor within that type.
Q<ConstructorInfo> reifyConstructor(const Name& name) {
  return Q<ConstructorInfo>(platform::IO<ConstructorInfo>(
      [name] { return lookupByConstructorName(name, run(reifyDatatype(name))); }));
}

// Works like reifyConstructor, but the name is a field's, which leads to its type through the
// selector's type.
Q<ConstructorInfo> reifyRecord(const Name& name) {
  return Q<ConstructorInfo>(platform::IO<ConstructorInfo>(
      [name] { return lookupByRecordName(name, run(reifyDatatype(name))); }));
}

ConstructorInfo lookupByConstructorName(const Name& name, const DatatypeInfo& info) {
  for (const ConstructorInfo& c : info.datatypeCons)
    if (c.constructorName == name) return c;
  platform::error(U"Datatype " + info.datatypeName.nameBase() +
                  U" does not have a constructor named " + name.nameBase());
}

// Several constructors of a type can share a selector. The first one in the order of datatypeCons
// is returned, as a copy.
ConstructorInfo lookupByRecordName(const Name& name, const DatatypeInfo& info) {
  for (const ConstructorInfo& c : info.datatypeCons)
    if (isRecordWith(name, c)) return c;
  platform::error(U"Datatype " + info.datatypeName.nameBase() +
                  U" does not have any constructors with a record selector named " +
                  name.nameBase());
}

}  // namespace foundry::language_quillon_kiln_datatype
