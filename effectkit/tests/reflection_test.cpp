/*
 * Checks the runtime type representations of the effect interfaces and of the two lifting
 * wrappers. The first test reads the name, module, package and kind of each constructor on its
 * own. The second supplies arguments to the wrappers, because the kind of a promoted constructor
 * is known only once its kind arguments are. Kinds are mostly compared as printed text, so a
 * change in how they are printed fails these tests too.
 */
#include <gtest/gtest.h>

#include <optional>
#include <string>

#include <platform/reflect/typeable.hpp>

#include "Control/Monad/Accum.hpp"
#include "Control/Monad/Cont/Class.hpp"
#include "Control/Monad/Error/Class.hpp"
#include "Control/Monad/RWS/Class.hpp"
#include "Control/Monad/Reader/Class.hpp"
#include "Control/Monad/Select.hpp"
#include "Control/Monad/State/Class.hpp"
#include "Control/Monad/Writer/Class.hpp"

namespace foundry::reflection_test {

namespace p = platform;

namespace {
// Converts to UTF-8 so that expectations can be ordinary string literals.
std::string s(const p::String& x) { return p::utf8(x); }
std::string shown(const p::SomeTypeRep& r) { return s(p::show(r)); }
}  // namespace

TEST(Reflection, InterfacesAndWrappersAreNamed) {
  struct Case {
    p::TyCon con;
    std::string name;
    std::string module;
    std::string package;
    // Left empty for the promoted constructors, which skips the kind check in the loop.
    std::string kind;
  } cases[] = {
      {p::tyCon<control_monad_state_class::MonadState>(), "MonadState", "Control.Monad.State.Class",
       "effectkit", "Type -> (Type -> Type) -> Constraint"},
      {p::tyCon<control_monad_reader_class::MonadReader>(), "MonadReader",
       "Control.Monad.Reader.Class", "effectkit", "Type -> (Type -> Type) -> Constraint"},
      {p::tyCon<control_monad_error_class::MonadError>(), "MonadError", "Control.Monad.Error.Class",
       "effectkit", "Type -> (Type -> Type) -> Constraint"},
      {p::tyCon<control_monad_cont_class::MonadCont>(), "MonadCont", "Control.Monad.Cont.Class",
       "effectkit", "(Type -> Type) -> Constraint"},
      {p::tyCon<control_monad_writer_class::MonadWriter>(), "MonadWriter",
       "Control.Monad.Writer.Class", "effectkit", "Type -> (Type -> Type) -> Constraint"},
      {p::tyCon<control_monad_rws_class::MonadRWS>(), "MonadRWS", "Control.Monad.RWS.Class",
       "effectkit", "Type -> Type -> Type -> (Type -> Type) -> Constraint"},
      {p::tyCon<control_monad_accum::MonadAccum>(), "MonadAccum", "Control.Monad.Accum",
       "effectkit", "Type -> (Type -> Type) -> Constraint"},
      {p::tyCon<control_monad_accum::LiftingAccum>(), "LiftingAccum", "Control.Monad.Accum",
       "effectkit", "((Type -> Type) -> Type -> Type) -> (Type -> Type) -> Type -> Type"},
      {p::promotedDataCon<control_monad_accum::LiftingAccum>(), "'LiftingAccum",
       "Control.Monad.Accum", "effectkit", ""},
      {p::tyCon<control_monad_select::MonadSelect>(), "MonadSelect", "Control.Monad.Select",
       "effectkit", "Type -> (Type -> Type) -> Constraint"},
      {p::tyCon<control_monad_select::LiftingSelect>(), "LiftingSelect", "Control.Monad.Select",
       "effectkit", "((Type -> Type) -> Type -> Type) -> (Type -> Type) -> Type -> Type"},
      {p::promotedDataCon<control_monad_select::LiftingSelect>(), "'LiftingSelect",
       "Control.Monad.Select", "effectkit", ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(s(p::tyConName(c.con)), c.name);
    EXPECT_EQ(s(p::tyConModule(c.con)), c.module);
    EXPECT_EQ(s(p::tyConPackage(c.con)), c.package);
    // The promoted constructors' kinds depend on their kind arguments (below).
    if (!c.kind.empty()) {
      // No kind arguments are passed, so this is the kind of the bare, unapplied constructor.
      EXPECT_EQ(shown(p::typeRepKind(p::mkTrCon(c.con))), c.kind);
    }
  }
}

// 'LiftingAccum at t, m and a wraps a computation t m a into LiftingAccum t m a; applied to the
// type constructors of a transformer and an inner computation, the wrapper is an ordinary type.
TEST(Reflection, WrapperConstructorsTakeTheWrappedComputation) {
  // The kind Type -> Type, shared by the inner computation and by what a transformer makes of it.
  p::KindRep computation = p::KindRepFun(p::kindRepType(), p::kindRepType());
  // A made-up transformer constructor T of kind (Type -> Type) -> Type -> Type, which is the kind
  // both wrappers take as their first argument.
  p::SomeTypeRep t = p::mkTrCon(
      p::mkTyCon(U"tests", U"Reflection.Test", U"T", 0, p::KindRepFun(computation, computation)));
  // std::optional prints as Maybe, which is why the expected kinds below spell it that way.
  p::SomeTypeRep m = p::mkTrCon(p::tyCon<std::optional>());
  p::SomeTypeRep a = p::typeRep<p::Int>();
  struct Case {
    p::TyCon type;
    p::TyCon con;
    std::string conKind;
  } cases[] = {
      {p::tyCon<control_monad_accum::LiftingAccum>(),
       p::promotedDataCon<control_monad_accum::LiftingAccum>(),
       "T Maybe Int -> LiftingAccum T Maybe Int"},
      {p::tyCon<control_monad_select::LiftingSelect>(),
       p::promotedDataCon<control_monad_select::LiftingSelect>(),
       "T Maybe Int -> LiftingSelect T Maybe Int"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.conKind);
    // The three kind arguments are t, m and a, in the order passed below.
    EXPECT_EQ(p::tyConKindArgs(c.con), 3);
    // Filling in T, Maybe and Int turns the constructor's kind into a function from the wrapped
    // computation to the wrapper type.
    EXPECT_EQ(shown(p::typeRepKind(p::mkTrCon(c.con, {t, m, a}))), c.conKind);
    // Applies one argument at a time, each checked against the kind so far: after t there remains
    // (Type -> Type) -> Type -> Type, after m Type -> Type, and after a just Type.
    p::SomeTypeRep wrapped =
        p::mkTrAppChecked(p::mkTrAppChecked(p::mkTrAppChecked(p::mkTrCon(c.type), t), m), a);
    EXPECT_TRUE(p::sameTypeRep(p::typeRepKind(wrapped), p::ordinaryTypeKind()));
  }
}

}  // namespace foundry::reflection_test
