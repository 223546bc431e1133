// Normalisation of declarations and constructors into the information records.
#include <map>
#include <optional>
#include <set>
#include <utility>
#include <variant>
#include <vector>

#include <platform/reflect/ppr.hpp>
#include <platform/reflect/quasi.hpp>

#include "Language/Quillon/Kiln/Datatype/TyVarBndr.hpp"
#include "Language/Quillon/Kiln/Datatype/detail/core.hpp"

namespace foundry::language_quillon_kiln_datatype {

using platform::Con;
using platform::Cxt;
using platform::Dec;
using platform::Name;
using platform::Q;
using platform::String;
using platform::Type;
using platform::TyVarBndr;
using platform::Unit;
using Binders = std::vector<TyVarBndr<Unit>>;

namespace {

namespace tv = language_quillon_kiln_datatype_tyvarbndr;

// The value of a computation, run now, inside the computation that runs this code.
template <class A>
A run(const Q<A>& q) {
  return q.io()();
}

// Throws instead of returning, so a branch that has no value to give can end in this call without
// a return statement.
[[noreturn]] void failWith(String message) { throw platform::QFailure(std::move(message)); }

// Translates the two annotations independently of each other. Both results start as unspecified,
// so the cases for an absent annotation only break. SourceUnpack together with SourceStrict gives
// {Unpack, Strict}, and a field with neither mark gives both unspecified values.
FieldStrictness fieldStrictnessOf(const platform::Bang& bang) {
  Unpackedness u = Unpackedness::UnspecifiedUnpackedness;
  switch (bang.unpackedness) {
    case platform::SourceUnpackedness::NoSourceUnpackedness:
      break;
    case platform::SourceUnpackedness::SourceNoUnpack:
      u = Unpackedness::NoUnpack;
      break;
    case platform::SourceUnpackedness::SourceUnpack:
      u = Unpackedness::Unpack;
      break;
  }
  Strictness s = Strictness::UnspecifiedStrictness;
  switch (bang.strictness) {
    case platform::SourceStrictness::NoSourceStrictness:
      break;
    case platform::SourceStrictness::SourceLazy:
      s = Strictness::Lazy;
      break;
    case platform::SourceStrictness::SourceStrict:
      s = Strictness::Strict;
      break;
  }
  return FieldStrictness{u, s};
}

// A signature constructor named like an operator, with two fields and a declared fixity, is
// infix. The fixity is asked for first (a failed query counts as no fixity).
ConstructorVariant gadtConstructorVariant(const std::vector<Type>& fields, const Name& name) {
  using Fixity = std::optional<platform::OperatorFixity>;
  // The first argument of recover is the fallback, an empty optional, and the second is the query
  // itself. A name without a fixity therefore ends up as nullopt here and does not abort the
  // normalisation.
  Fixity fixity =
      run(platform::recover(platform::pure<platform::QK>(Fixity()), platform::reifyFixity(name)));
  const String& base = name.nameBase();
  // All the conditions must hold. A constructor `:+:` with two fields and a declared fixity is
  // infix, while the same name with three fields is normal. The empty test has to come before
  // front().
  if (!base.empty() && base.front() == U':' && fields.size() == 2 && fixity)
    return ConstructorVariant::InfixConstructor();
  return ConstructorVariant::NormalConstructor();
}

// The binder half of the star defaulting: a binder without a kind gets `StarT`.
TyVarBndr<Unit> withStarKind(const TyVarBndr<Unit>& b) {
  // A null kind pointer marks a binder written without a kind. Only such a binder is rebuilt, so a
  // kind that was given is never overwritten.
  if (b.kind() != nullptr) return b;
  return platform::KindedTV(b.name(), platform::unit, platform::StarT());
}
void defaultStarBinders(Binders& bs) {
  for (auto& b : bs) b = withStarKind(b);
}

// The kinds of the binders' variables, an earlier binder's entry winning.
KindMap kindMapOf(const Binders& bs) {
  KindMap out;
  // merge leaves a key that out already holds untouched, so walking the binders from first to last
  // is what lets the earlier entry win.
  for (const auto& b : bs) out.merge(binderKindMap(b));
  return out;
}

// The renaming and predicates closed over the kinds of the variables they relate: the kinds of
// each renamed constructor variable and its declaration variable are matched in turn, until a
// round adds no renaming. A round that only repeats pairs already matched ends the loop too (a
// kind that mentions its own variable would repeat forever); predicates are kept once each.
std::pair<Renaming, Cxt> closeOverBinderKinds(const Binders& conBinders, const Binders& params,
                                              Renaming m, Cxt c) {
  // Without a renaming there are no variable pairs whose kinds could be compared, so the rounds
  // are skipped. The predicates still pass through the duplicate removal below.
  if (!m.empty()) {
    KindMap conKinds = kindMapOf(conBinders);
    KindMap dataKinds = kindMapOf(params);
    // Holds the pairs whose kinds have been looked at. Suppose the first round has x -> a, with x
    // of kind j and a of kind k. If matching those kinds yields j -> k, that pair is not in the
    // set yet and becomes the next round.
    std::set<std::pair<Name, Name>> matched;
    Renaming round = m;
    for (;;) {
      std::vector<Type> dataSide;
      std::vector<Type> conSide;
      for (const auto& [k, v] : round) {
        matched.emplace(k, v);
        auto ck = conKinds.find(k);
        auto dk = dataKinds.find(v);
        // A pair counts only when the kinds of both its variables are known. Skipping it before
        // either push keeps the two lists equally long, with entry i of one belonging to entry i
        // of the other.
        if (ck == conKinds.end() || dk == dataKinds.end()) continue;
        dataSide.push_back(dk->second);
        conSide.push_back(ck->second);
      }
      auto [mk, ck] = matchParameterLists(dataSide, conSide);
      // insert does not replace an existing entry, so the renaming found first for a variable
      // stays in force when a later round finds another one.
      for (const auto& e : mk) m.insert(e);
      c.insert(c.end(), ck.begin(), ck.end());
      bool fresh = false;
      // Another round needs at least one pair that has not been matched before. As matched grows
      // with each such round and the variables are finite in number, the loop ends.
      for (const auto& e : mk) fresh = fresh || !matched.contains(e);
      if (!fresh) break;
      round = std::move(mk);
    }
  }
  // Keeps the first occurrence of each predicate and the order of the rest. The comparison is
  // pairwise because it needs nothing but equality on types.
  Cxt unique;
  for (const Type& p : c) {
    bool seen = false;
    for (const Type& q : unique) seen = seen || q == p;
    if (!seen) unique.push_back(p);
  }
  return {std::move(m), std::move(unique)};
}

// The constructors of one signature (`GadtC` or `RecGadtC`), given the binders and context of
// the quantified forms around it.
template <class VariantOf>
std::vector<ConstructorInfo> normalizeGadtC(const Name& typeName, const Binders& params,
                                            const std::vector<Type>& instTypes,
                                            const Binders& tyvars, const Cxt& context,
                                            const std::vector<Name>& names, const Type& result,
                                            const std::vector<Type>& fields,
                                            const std::vector<FieldStrictness>& strictness,
                                            VariantOf variantOf) {
  // The variables the signature uses without binding them come first.
  Type signature = result;
  // Builds the function type from the last field backwards, so fields F0, F1 and result R become
  // F0 -> F1 -> R. The index is tested before it is decremented: the body sees size - 1 down to 0,
  // and an empty field list never enters it.
  for (std::size_t i = fields.size(); i-- > 0;)
    signature = platform::AppT(platform::AppT(platform::ArrowT(), fields[i]), std::move(signature));
  // Wrapping the signature in a forall over tyvars keeps the variables bound there from being
  // reported as free, which would put them into the list twice. The flags are changed because this
  // forall takes binders with a specificity, while the records use unit flags.
  Binders all = freeVariablesWellScoped({platform::ForallT(
      tv::changeTVFlags(platform::Specificity::SpecifiedSpec, tyvars), context, signature)});
  // The explicit binders follow the free variables because their kinds may mention those
  // variables, and a variable has to be bound before it is used.
  all.insert(all.end(), tyvars.begin(), tyvars.end());

  // Every binder, and every variable of a binder kind, gets a fresh name.
  std::map<Name, Q<Name>> fresh;
  // Collects computations, not names: nothing is drawn until runNameMap is run. If a name occurs
  // twice, the later entry replaces the earlier one, so there is a single fresh name for it.
  for (auto& [n, q] : binderRenamingPairs(all)) fresh.insert_or_assign(n, std::move(q));
  Renaming r = run(runNameMap(fresh));
  // One substitution serves the binder kinds, context, fields and result alike. Drawing names
  // separately for any of them would break the link between a binder and its uses.
  Substitution rs = renamingSubstitution(r);
  Binders freshened;
  freshened.reserve(all.size());
  for (const auto& b : all) {
    // at() relies on the map having an entry for every binder in all. The kind is rewritten too,
    // since it may mention another variable that has just been renamed.
    const Name& n = r.at(b.name());
    if (const platform::Kind* k = b.kind())
      freshened.push_back(platform::KindedTV(n, platform::unit, applySubstitution(rs, *k)));
    else
      freshened.push_back(platform::PlainTV(n, platform::unit));
  }
  Cxt freshContext = applySubstitution(rs, context);
  std::vector<Type> freshFields = applySubstitution(rs, fields);
  Type freshResult = applySubstitution(rs, result);

  // The result must be the declared type applied to arguments, which meet its parameters.
  auto [head, args] = splitTypeApplication(run(resolveTypeSynonyms(freshResult)));
  // Synonyms were resolved just before this test, so a result written through a synonym of the
  // declared type is accepted as well. The fields are not resolved here and keep the form they
  // were written in.
  const auto* con = std::get_if<Type::Con>(&head.form());
  if (con == nullptr || con->name != typeName)
    failWith(U"normalizeGadtC: Expected type constructor application");
  // Explicit kind arguments are left out so that the remaining ones line up by position with
  // instTypes: a result `T @k x` contributes only x.
  std::vector<Type> resultArgs;
  for (const TypeArg& a : args)
    if (a.isNormal()) resultArgs.push_back(a.type());
  // The declaration's arguments go first and the constructor's second. The renaming that comes
  // back leads from fresh constructor variables to the declaration's variables, and the later
  // steps depend on that direction.
  auto [m0, c0] = matchParameterLists(instTypes, resultArgs);
  auto [m, c] = closeOverBinderKinds(freshened, params, std::move(m0), std::move(c0));

  // Example: with m = {x1 -> a}, the binder x1 is dropped below and each x1 in the context and the
  // fields turns into a.
  Substitution s = renamingSubstitution(m);
  Binders binders;
  for (const auto& b : freshened) {
    // A constructor variable that was identified with one of the declaration's is no longer the
    // constructor's own, so only the remaining binders are recorded. Their kinds still need the
    // substitution, as they may mention a dropped variable.
    if (s.contains(b.name())) continue;
    if (const platform::Kind* k = b.kind())
      binders.push_back(platform::KindedTV(b.name(), platform::unit, applySubstitution(s, *k)));
    else
      binders.push_back(b);
  }
  // The predicates from matching stand in front of the written context. Substituting after the
  // append makes both parts speak of the declaration's variables.
  c.insert(c.end(), freshContext.begin(), freshContext.end());
  Cxt ctx = applySubstitution(s, c);
  std::vector<Type> flds = applySubstitution(s, freshFields);
  // A signature can declare several constructors at once, as in `A, B :: Int -> T`. Each name gets
  // its own record with the same binders, context and fields, but its own call of variantOf,
  // because a fixity belongs to a name.
  std::vector<ConstructorInfo> out;
  out.reserve(names.size());
  for (const Name& n : names)
    out.push_back(ConstructorInfo{n, binders, ctx, flds, strictness, variantOf(n)});
  return out;
}

// Fills two parallel lists in which index i describes the same field. It appends, so callers pass
// empty vectors. As a template it accepts named and unnamed fields, needing only the members type
// and bang.
template <class Field>
void fieldParts(const std::vector<Field>& fs, std::vector<Type>& types,
                std::vector<FieldStrictness>& strictness) {
  types.reserve(fs.size());
  strictness.reserve(fs.size());
  for (const Field& f : fs) {
    types.push_back(f.type);
    strictness.push_back(fieldStrictnessOf(f.bang));
  }
}
// Keeps the order of the fields, so a name's position matches that of its type and strictness in
// the same constructor record.
std::vector<Name> fieldNames(const std::vector<platform::VarBangType>& fs) {
  std::vector<Name> out;
  out.reserve(fs.size());
  for (const auto& f : fs) out.push_back(f.name);
  return out;
}

// Peels off the quantified forms and then dispatches on the constructor within. Plain, record and
// infix forms become a single record directly, while the two signature forms go through
// normalizeGadtC, which alone needs typeName, params and instTypes. The result can hold several
// records for one Con.
std::vector<ConstructorInfo> normalizeConFor(bool isReified, const Name& typeName,
                                             const Binders& params,
                                             const std::vector<Type>& instTypes, const Con& con) {
  // The quantified forms around the constructor, outermost first: each one's binders and context
  // go in front of those gathered so far.
  std::vector<const Con::Forall*> levels;
  const Con* cur = &con;
  while (const auto* all = std::get_if<Con::Forall>(&cur->form())) {
    levels.push_back(all);
    cur = &all->con;
  }
  // A plain constructor inside a quantified form is treated like a signature when its variant is
  // chosen, so its fixity is consulted. Without such a form it is always a normal constructor.
  const bool signature = !levels.empty();
  Binders tyvars;
  Cxt context;
  // Walking backwards and appending puts the innermost level first. For `forall a. P => forall b.
  // R => K` the binders come out as b, a and the context as R, P.
  for (auto it = levels.rbegin(); it != levels.rend(); ++it) {
    Binders bs = tv::changeTVFlags(platform::unit, (*it)->binders);
    tyvars.insert(tyvars.end(), bs.begin(), bs.end());
    context.insert(context.end(), (*it)->cxt.begin(), (*it)->cxt.end());
  }
  std::vector<ConstructorInfo> out = std::visit(
      [&](const auto& c) -> std::vector<ConstructorInfo> {
        using F = std::decay_t<decltype(c)>;
        std::vector<Type> types;
        std::vector<FieldStrictness> strictness;
        if constexpr (std::is_same_v<F, Con::Normal>) {
          fieldParts(c.fields, types, strictness);
          ConstructorVariant v = signature ? gadtConstructorVariant(types, c.name)
                                           : ConstructorVariant::NormalConstructor();
          // The variant was computed from types just above, so the vector may be moved from only
          // at this point.
          return {ConstructorInfo{c.name, tyvars, context, std::move(types), std::move(strictness),
                                  std::move(v)}};
        } else if constexpr (std::is_same_v<F, Con::Rec>) {
          fieldParts(c.fields, types, strictness);
          return {ConstructorInfo{c.name, tyvars, context, std::move(types), std::move(strictness),
                                  ConstructorVariant::RecordConstructor(fieldNames(c.fields))}};
        } else if constexpr (std::is_same_v<F, Con::Infix>) {
          return {ConstructorInfo{c.name,
                                  tyvars,
                                  context,
                                  {c.left.type, c.right.type},
                                  {fieldStrictnessOf(c.left.bang), fieldStrictnessOf(c.right.bang)},
                                  ConstructorVariant::InfixConstructor()}};
        } else if constexpr (std::is_same_v<F, Con::Gadt>) {
          fieldParts(c.fields, types, strictness);
          // types is passed without a move because the lambda reads it again for every constructor
          // name. It borrows the local vector, which outlives the call.
          return normalizeGadtC(
              typeName, params, instTypes, tyvars, context, c.names, c.result, types, strictness,
              [&types](const Name& n) { return gadtConstructorVariant(types, n); });
        } else if constexpr (std::is_same_v<F, Con::RecGadt>) {
          fieldParts(c.fields, types, strictness);
          // Every constructor of a record signature shares this one variant, so no fixity is
          // looked up for them.
          ConstructorVariant v = ConstructorVariant::RecordConstructor(fieldNames(c.fields));
          return normalizeGadtC(typeName, params, instTypes, tyvars, context, c.names, c.result,
                                types, strictness, [&v](const Name&) { return v; });
        } else {
          static_assert(std::is_same_v<F, Con::Forall>);
          FOUNDRY_UNREACHABLE("a quantified constructor inside the loop over them");
        }
      },
      cur->form());
  // Reified constructors get StarT for binders that carry no kind. For a declaration that was not
  // reified the missing kinds stay missing.
  if (isReified)
    for (ConstructorInfo& c : out) defaultStarBinders(c.constructorVars);
  return out;
}

// A reified family instance's constructors with their free variables re-bound, by base text, to
// the instance's variables.
void rebindFreeConstructorVariables(DatatypeInfo& di) {
  // A multimap keeps several instance variables with equal base text side by side, which a plain
  // map would hide. The lookup below needs to tell one candidate from many.
  std::multimap<String, Name> bound;
  std::set<Name> boundNames;
  for (const auto& b : di.datatypeVars) {
    bound.emplace(b.name().nameBase(), b.name());
    boundNames.insert(b.name());
  }
  // A set, because a variable may be used in several fields or constructors but needs just one
  // substitution entry.
  std::set<Name> free;
  for (const Name& u : freeVariables(di.datatypeCons))
    if (!boundNames.contains(u)) free.insert(u);
  if (free.empty()) return;
  Substitution s;
  for (const Name& u : free) {
    auto [from, to] = bound.equal_range(u.nameBase());
    // Exactly one candidate is acceptable. The empty range is tested first, so next() is never
    // applied to an end position. With two instance variables whose base text is `a`, a free `a`
    // is reported as ambiguous; with none, as impossible.
    if (from == to || std::next(from) != to) {
      String message = from == to ? U"Impossible free variable: " : U"Ambiguous free variable: ";
      platform::Show<Name>::showsPrec(0, u, message);
      failWith(std::move(message));
    }
    s.emplace(u, platform::VarT(from->second));
  }
  di.datatypeCons = applySubstitution(s, di.datatypeCons);
}

// The worker of every declaration form.
DatatypeInfo normalizeDataParts(bool isReified, const Cxt& context, const Name& name,
                                Binders binders, std::vector<Type> instTypes,
                                const std::optional<platform::Kind>& kind,
                                const std::vector<Con>& cons, DatatypeVariant variant) {
  // A declared kind can call for more parameters than were written, and these binders stand for
  // them. A declaration without a kind is treated as having kind StarT.
  Binders extra = run(extraKindBinders(kind.value_or(platform::StarT())));
  std::vector<Type> extraTypes = bindersAsTypes(extra);
  // The extra variables go onto both lists in the same order. This has to happen before the
  // constructors are handled, because a signature's result arguments are matched against the full
  // instTypes.
  binders.insert(binders.end(), extra.begin(), extra.end());
  instTypes.insert(instTypes.end(), extraTypes.begin(), extraTypes.end());
  std::vector<ConstructorInfo> infos;
  for (const Con& c : cons) {
    std::vector<ConstructorInfo> cs = normalizeConFor(isReified, name, binders, instTypes, c);
    infos.insert(infos.end(), std::make_move_iterator(cs.begin()),
                 std::make_move_iterator(cs.end()));
  }
  DatatypeInfo di{context,         name, std::move(binders), std::move(instTypes), variant,
                  std::move(infos)};
  if (isReified) {
    defaultStarBinders(di.datatypeVars);
    // Only a bare variable is wrapped in a signature. An argument that already has one, or that is
    // a larger type, stays as it is.
    for (Type& t : di.datatypeInstTypes)
      if (std::holds_alternative<Type::Var>(t.form())) t = platform::SigT(t, platform::StarT());
    // Only family instances need this step. It comes once the record is complete, as it reads the
    // instance's variables and rewrites all constructors together.
    if (variant == DatatypeVariant::DataInstance || variant == DatatypeVariant::NewtypeInstance)
      rebindFreeConstructorVariables(di);
  }
  return di;
}

// The binders of a plain declaration, ordered so that kinds come first.
Binders plainBinders(const Binders& bs, const std::optional<platform::Kind>& kind) {
  // The declared kind is added as one more type so that a variable occurring only there is bound
  // too. For `data T (a :: k)` the result is k, a, although only a was written as a binder.
  std::vector<Type> tys = bindersAsTypes(bs);
  if (kind) tys.push_back(*kind);
  return freeVariablesWellScoped(tys);
}

// A family instance's head: the family and the ordinary arguments.
std::pair<Name, std::vector<Type>> instanceHead(const Type& head, const char32_t* form) {
  // For a head `F Int a` this gives F and the list Int, a; explicit kind arguments are dropped.
  // The form text is used only to word the failure.
  auto [h, args] = splitTypeApplication(head);
  const auto* con = std::get_if<Type::Con>(&h.form());
  if (con == nullptr)
    failWith(String(U"Unexpected ") + form + U" instance head: " + platform::pprint(head));
  std::vector<Type> types;
  for (const TypeArg& a : args)
    if (a.isNormal()) types.push_back(a.type());
  return {con->name, std::move(types)};
}

// Serves data and newtype instances alike, since it reads only the members both have. The caller
// supplies the constructors because one form holds a list and the other a single one.
template <class Inst>
DatatypeInfo normalizeInstance(bool isReified, const Inst& d, const std::vector<Con>& cons,
                               const char32_t* form, DatatypeVariant variant) {
  auto [name, types] = instanceHead(d.head, form);
  Binders bs;
  // Explicit binders are taken over as written. Otherwise they are gathered from the free
  // variables of the arguments and the kind.
  if (d.binders) {
    bs = *d.binders;
  } else {
    // A copy, because the kind takes part only in the search for variables and must not end up
    // among the instance's arguments.
    std::vector<Type> tys = types;
    if (d.kind) tys.push_back(*d.kind);
    bs = freeVariablesWellScoped(tys);
  }
  return normalizeDataParts(isReified, d.cxt, name, std::move(bs), std::move(types), d.kind, cons,
                            variant);
}

// Reduces each supported declaration form to the arguments of normalizeDataParts. For the plain
// forms, binders may include kind variables that were not written, whereas the instance types come
// from the written binders alone.
DatatypeInfo normalizeDecNow(bool isReified, const Dec& dec) {
  return std::visit(
      [isReified](const auto& d) -> DatatypeInfo {
        using F = std::decay_t<decltype(d)>;
        if constexpr (std::is_same_v<F, Dec::Data>) {
          return normalizeDataParts(isReified, d.cxt, d.name, plainBinders(d.binders, d.kind),
                                    bindersAsTypes(d.binders), d.kind, d.cons,
                                    DatatypeVariant::Datatype);
        } else if constexpr (std::is_same_v<F, Dec::Newtype>) {
          return normalizeDataParts(isReified, d.cxt, d.name, plainBinders(d.binders, d.kind),
                                    bindersAsTypes(d.binders), d.kind, {d.con},
                                    DatatypeVariant::Newtype);
        } else if constexpr (std::is_same_v<F, Dec::TypeData>) {
          // This form carries no context, so an empty one is passed.
          return normalizeDataParts(isReified, {}, d.name, plainBinders(d.binders, d.kind),
                                    bindersAsTypes(d.binders), d.kind, d.cons,
                                    DatatypeVariant::TypeData);
        } else if constexpr (std::is_same_v<F, Dec::DataInst>) {
          return normalizeInstance(isReified, d, d.cons, U"data", DatatypeVariant::DataInstance);
        } else if constexpr (std::is_same_v<F, Dec::NewtypeInst>) {
          return normalizeInstance(isReified, d, {d.con}, U"newtype",
                                   DatatypeVariant::NewtypeInstance);
        } else {
          failWith(U"normalizeDecFor: DataD or NewtypeD required");
        }
      },
      dec.form());
}

}  // namespace

Q<DatatypeInfo> normalizeDec(const Dec& dec) { return normalizeDecFor(false, dec); }

// Nothing is normalised until the returned computation is run, and failures surface then too. The
// declaration is captured by copy, so the caller's object need not live that long.
Q<DatatypeInfo> normalizeDecFor(bool isReified, const Dec& dec) {
  return Q<DatatypeInfo>(
      platform::IO<DatatypeInfo>([isReified, dec] { return normalizeDecNow(isReified, dec); }));
}

Q<std::vector<ConstructorInfo>> normalizeCon(const Name& typeName, const Binders& params,
                                             const std::vector<Type>& instTypes, DatatypeVariant,
                                             const Con& con) {
  // Captures by value, which copies the objects behind the reference parameters into the delayed
  // computation.
  return Q<std::vector<ConstructorInfo>>(platform::IO<std::vector<ConstructorInfo>>(
      [=] { return normalizeConFor(false, typeName, params, instTypes, con); }));
}

}  // namespace foundry::language_quillon_kiln_datatype
