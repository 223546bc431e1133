/*
 * Turns a Type tree into source-like text. The printer keeps its own stack of pending pieces
 * instead of recursing, so a deeply nested type costs heap memory and not call depth. Its loop
 * pops one piece at a time: text goes straight to the output, while a type is broken by type()
 * into smaller pieces that take its place. A pending type carries the precedence of the spot where
 * it will appear, and the form being printed uses that number to decide whether it needs
 * parentheses. Applications are flattened first, then offered to the built-in operator spellings.
 */
#include <platform/reflect/ppr.hpp>

#include <string_view>
#include <utility>
#include <variant>
#include <vector>

#include <platform/core/show.hpp>

namespace foundry::platform {

namespace {

// Precedences, lowest first: the whole type, the left of an arrow, an operand of an operator,
// an argument of an application.
enum Prec : int { TopPrec = 0, FunPrec = 1, OpPrec = 2, AppPrec = 3 };

// An operator is a name whose base text starts with neither a letter nor '_'.
bool isOperator(const Name& n) {
  const String& b = n.nameBase();
  // front() on an empty string is undefined, so an empty base name is settled here as not being an
  // operator.
  if (b.empty()) return false;
  Char c = b.front();
  bool letter = c == U'_' || (c >= U'a' && c <= U'z') || (c >= U'A' && c <= U'Z') || c >= 0x80;
  return !letter;
}

String nameText(const Name& n) {
  String s;
  Show<Name>::showsPrec(0, n, s);
  return s;
}

// The name in prefix position ("(:+)") and as an operator ("`Either`").
String prefixName(const Name& n) { return isOperator(n) ? U"(" + nameText(n) + U")" : nameText(n); }
String infixName(const Name& n) { return isOperator(n) ? nameText(n) : U"`" + nameText(n) + U"`"; }

String tupleCommas(Int arity) {
  // One comma fewer than the arity: 3 gives ",,". The test keeps 0 and 1 from wrapping round to a
  // huge length in the cast.
  return String(arity > 1 ? static_cast<std::size_t>(arity - 1) : 0, U',');
}

// The printer: a stack of pieces, text or a type at a precedence, popped from the back.
class Printer {
 public:
  String run(const Type& root) {
    work_.emplace_back(std::pair(&root, int{TopPrec}));
    while (!work_.empty()) {
      // The piece is moved out and popped before type() runs, because type() pushes onto the same
      // vector and may reallocate it.
      Piece p = std::move(work_.back());
      work_.pop_back();
      if (auto* text = std::get_if<String>(&p)) {
        out_ += *text;
      } else {
        auto [t, d] = std::get<std::pair<const Type*, int>>(p);
        // Marks where this type's own pieces begin, so that only they are reversed and the older
        // pending ones below keep their order. For a -> b the pieces a, " -> ", b are pushed, then
        // turned round so that a is at the back and is printed first.
        std::size_t at = work_.size();
        type(*t, d);
        // The pieces were pushed first to last; the loop pops from the back.
        for (std::size_t i = at, j = work_.size(); i + 1 < j; ++i, --j)
          std::swap(work_[i], work_[j - 1]);
      }
    }
    // The result is moved out of the member, so a Printer serves for a single run.
    return std::move(out_);
  }

 private:
  using Piece = std::variant<String, std::pair<const Type*, int>>;

  void text(String s) { work_.emplace_back(std::move(s)); }
  // Only the address is stored, so t must belong to the tree being printed and not be a temporary;
  // it is read later, when the piece is popped.
  void sub(const Type& t, int d) { work_.emplace_back(std::pair(&t, d)); }
  void open(bool parens) {
    if (parens) text(U"(");
  }
  void close(bool parens) {
    if (parens) text(U")");
  }

  template <class Flag>
  void binders(const std::vector<TyVarBndr<Flag>>& bs) {
    // Each binder brings its own leading space, so callers write "forall" without one and follow
    // with " . " or " -> ". A binder with a kind becomes " (a :: k)", one without becomes " a".
    for (const auto& b : bs) {
      text(U" ");
      if (const Kind* k = b.kind()) {
        text(U"(" + nameText(b.name()) + U" :: ");
        sub(*k, TopPrec);
        text(U")");
      } else {
        text(nameText(b.name()));
      }
    }
  }

  void list(const std::vector<const Type*>& ts, std::u32string_view separator) {
    for (std::size_t i = 0; i < ts.size(); ++i) {
      if (i > 0) text(String(separator));
      // The separators and the caller's brackets already delimit the elements, so none needs
      // parentheses of its own.
      sub(*ts[i], TopPrec);
    }
  }

  void infix(const Type& l, String op, const Type& r, int d, bool chain) {
    // An operator form is bare at the top (0) and left of an arrow (1), but wrapped as an operand
    // (2) or an argument (3). Settled operands are passed OpPrec, so nesting on either side shows
    // its grouping: (a + b) + c.
    bool parens = d >= OpPrec;
    open(parens);
    // In an unsettled chain the operands of the same form stay unparenthesised: their grouping
    // is not settled either.
    sub(l, chain && isChain(l) ? TopPrec : OpPrec);
    text(U" " + op + U" ");
    sub(r, chain && isChain(r) ? TopPrec : OpPrec);
    close(parens);
  }
  static bool isChain(const Type& t) {
    // Both unsettled forms count, so a chain mixing plain and promoted operators stays flat
    // throughout.
    return std::holds_alternative<Type::UInfix>(t.form()) ||
           std::holds_alternative<Type::PromotedUInfix>(t.form());
  }

  // An application: its head and its arguments (kind arguments marked), in order.
  void application(const Type& t, int d) {
    std::vector<std::pair<const Type*, bool>> args;  // (argument, is a kind argument)
    const Type* head = &t;
    // The walk goes from the outermost application inwards, so args ends up last argument first: f
    // a b is collected as b, a. That is why the loops below use reverse iterators.
    for (;;) {
      if (const auto* a = std::get_if<Type::App>(&head->form())) {
        args.emplace_back(&a->arg, false);
        head = &a->fun;
      } else if (const auto* k = std::get_if<Type::AppKind>(&head->form())) {
        args.emplace_back(&k->kind, true);
        head = &k->type;
      } else {
        break;
      }
    }
    std::vector<const Type*> normal;
    // The operator spellings have no place for a kind argument, so a single one anywhere sends the
    // application to the general form, printed as f @k a.
    bool kinds = false;
    for (auto it = args.rbegin(); it != args.rend(); ++it) {
      normal.push_back(it->first);
      kinds = kinds || it->second;
    }
    // special must not push any piece before it is sure to return true; otherwise its pieces would
    // be printed along with the general form below.
    if (!kinds && special(*head, normal, d)) return;
    bool parens = d >= AppPrec;
    open(parens);
    // The head can no longer be an application, but it may be a forall or an operator form, and
    // AppPrec makes those take parentheses.
    sub(*head, AppPrec);
    for (auto it = args.rbegin(); it != args.rend(); ++it) {
      text(it->second ? U" @" : U" ");
      sub(*it->first, AppPrec);
    }
    close(parens);
  }

  // The operator forms of saturated built-in constructors; false for any other application.
  bool special(const Type& head, const std::vector<const Type*>& args, int d) {
    const Type::Form& h = head.form();
    // The count must match exactly. With one argument an arrow falls through and is printed in
    // prefix form, as (->) a.
    if (std::holds_alternative<Type::Arrow>(h) && args.size() == 2) {
      bool parens = d >= FunPrec;
      open(parens);
      // The left side is at FunPrec and the right at TopPrec, which makes arrows group to the
      // right: a -> (b -> c) prints as a -> b -> c, while (a -> b) -> c keeps its parentheses.
      sub(*args[0], FunPrec);
      text(U" -> ");
      sub(*args[1], TopPrec);
      close(parens);
      return true;
    }
    if (std::holds_alternative<Type::MulArrow>(h) && args.size() == 3) {
      bool parens = d >= FunPrec;
      open(parens);
      // The first argument is the multiplicity, printed between the other two: arguments m, a, b
      // give a %m -> b.
      sub(*args[1], FunPrec);
      text(U" %");
      sub(*args[0], AppPrec);
      text(U" -> ");
      sub(*args[2], TopPrec);
      close(parens);
      return true;
    }
    if (std::holds_alternative<Type::Equality>(h) && args.size() == 2) {
      bool parens = d >= OpPrec;
      open(parens);
      sub(*args[0], OpPrec);
      text(U" ~ ");
      sub(*args[1], OpPrec);
      close(parens);
      return true;
    }
    if (std::holds_alternative<Type::List>(h) && args.size() == 1) {
      // The brackets delimit the element, so d plays no part here; the tuples below work the same
      // way.
      text(U"[");
      sub(*args[0], TopPrec);
      text(U"]");
      return true;
    }
    auto arity = [&h]() -> Int {
      if (const auto* t = std::get_if<Type::Tuple>(&h)) return t->arity;
      if (const auto* u = std::get_if<Type::UnboxedTuple>(&h)) return u->arity;
      if (const auto* p = std::get_if<Type::PromotedTuple>(&h)) return p->arity;
      return -1;
    }();
    // The arity test comes first because -1, meaning "not a tuple", must not reach the cast to an
    // unsigned type. A tuple constructor given too few or too many arguments is left to the
    // general form, as in (,) a.
    if (arity >= 2 && static_cast<std::size_t>(arity) == args.size()) {
      bool unboxed = std::holds_alternative<Type::UnboxedTuple>(h);
      text(unboxed ? U"(# " : std::holds_alternative<Type::PromotedTuple>(h) ? U"'(" : U"(");
      list(args, U", ");
      text(unboxed ? U" #)" : U")");
      return true;
    }
    return false;
  }

  void type(const Type& t, int d) {
    // Each branch pushes its pieces in reading order and leaves the reversal to run(). The choice
    // is made at compile time for each form of Type.
    std::visit(
        [&](const auto& x) {
          using F = std::decay_t<decltype(x)>;
          if constexpr (std::is_same_v<F, Type::Forall>) {
            // A forall extends as far right as it can, so it is wrapped everywhere except at
            // TopPrec.
            bool parens = d > TopPrec;
            open(parens);
            text(U"forall");
            binders(x.binders);
            text(U" . ");
            if (!x.cxt.empty()) {
              if (x.cxt.size() == 1) {
                // A lone constraint has no brackets of its own, so FunPrec makes an arrow, a
                // forall or a signature inside it take parentheses. Several constraints share one
                // pair, separated by commas.
                sub(x.cxt.front(), FunPrec);
              } else {
                std::vector<const Type*> preds;
                for (const Type& p : x.cxt) preds.push_back(&p);
                text(U"(");
                list(preds, U", ");
                text(U")");
              }
              text(U" => ");
            }
            sub(x.body, TopPrec);
            close(parens);
          } else if constexpr (std::is_same_v<F, Type::ForallVis>) {
            bool parens = d > TopPrec;
            open(parens);
            text(U"forall");
            binders(x.binders);
            text(U" -> ");
            sub(x.body, TopPrec);
            close(parens);
          } else if constexpr (std::is_same_v<F, Type::App> || std::is_same_v<F, Type::AppKind>) {
            // The node t is passed and not x, since the walk down the spine starts from the whole
            // application.
            application(t, d);
          } else if constexpr (std::is_same_v<F, Type::Sig>) {
            bool parens = d > TopPrec;
            open(parens);
            // FunPrec wraps an arrow or another signature on the left, giving (a -> b) :: k.
            sub(x.type, FunPrec);
            text(U" :: ");
            sub(x.kind, TopPrec);
            close(parens);
          } else if constexpr (std::is_same_v<F, Type::Var> || std::is_same_v<F, Type::Con>) {
            text(prefixName(x.name));
          } else if constexpr (std::is_same_v<F, Type::PromotedCon>) {
            // The tick goes outside the parentheses of an operator name, as in '(:+).
            text(U"'" + prefixName(x.name));
          } else if constexpr (std::is_same_v<F, Type::Infix>) {
            infix(x.left, infixName(x.op), x.right, d, false);
          } else if constexpr (std::is_same_v<F, Type::UInfix>) {
            infix(x.left, infixName(x.op), x.right, d, true);
          } else if constexpr (std::is_same_v<F, Type::PromotedInfix>) {
            infix(x.left, U"'" + infixName(x.op), x.right, d, false);
          } else if constexpr (std::is_same_v<F, Type::PromotedUInfix>) {
            infix(x.left, U"'" + infixName(x.op), x.right, d, true);
          } else if constexpr (std::is_same_v<F, Type::Parens>) {
            // These parentheses are part of the tree and are printed whatever d is; the content
            // restarts at TopPrec, so no second pair is added.
            text(U"(");
            sub(x.type, TopPrec);
            text(U")");
          } else if constexpr (std::is_same_v<F, Type::Tuple>) {
            // Reached when the constructor is not applied to exactly its arity: 0 gives (), 1
            // gives Solo and 3 gives (,,).
            text(x.arity == 1 ? U"Solo" : U"(" + tupleCommas(x.arity) + U")");
          } else if constexpr (std::is_same_v<F, Type::UnboxedTuple>) {
            text(U"(#" + tupleCommas(x.arity) + U"#)");
          } else if constexpr (std::is_same_v<F, Type::UnboxedSum>) {
            // Bars are counted like tuple commas, so arity 3 gives (#||#).
            text(U"(#" + String(x.arity > 1 ? static_cast<std::size_t>(x.arity - 1) : 0, U'|') +
                 U"#)");
          } else if constexpr (std::is_same_v<F, Type::Arrow>) {
            text(U"(->)");
          } else if constexpr (std::is_same_v<F, Type::MulArrow>) {
            text(U"FUN");
          } else if constexpr (std::is_same_v<F, Type::Equality>) {
            text(U"(~)");
          } else if constexpr (std::is_same_v<F, Type::List>) {
            text(U"[]");
          } else if constexpr (std::is_same_v<F, Type::PromotedTuple>) {
            text(U"'(" + tupleCommas(x.arity) + U")");
          } else if constexpr (std::is_same_v<F, Type::PromotedNil>) {
            text(U"'[]");
          } else if constexpr (std::is_same_v<F, Type::PromotedCons>) {
            text(U"'(:)");
          } else if constexpr (std::is_same_v<F, Type::Star>) {
            text(U"*");
          } else if constexpr (std::is_same_v<F, Type::Constraint>) {
            text(U"Constraint");
          } else if constexpr (std::is_same_v<F, Type::Literal>) {
            // The literal is built in a local string first, because the show functions append to a
            // string and a piece has to be whole when pushed.
            String s;
            std::visit(
                [&s](const auto& l) {
                  using L = std::decay_t<decltype(l)>;
                  if constexpr (std::is_same_v<L, TyLit::Num>) {
                    Show<Integer>::showsPrec(0, l.value, s);
                  } else if constexpr (std::is_same_v<L, TyLit::Str>) {
                    showStringLiteral(l.value, s);
                  } else {
                    showCharLiteral(l.value, s);
                  }
                },
                x.lit.form());
            text(std::move(s));
          } else if constexpr (std::is_same_v<F, Type::WildCard>) {
            text(U"_");
          } else {
            // The last branch checks that it really holds the one form left, so adding a form to
            // Type without a branch here fails to compile.
            static_assert(std::is_same_v<F, Type::ImplicitParam>);
            bool parens = d > TopPrec;
            open(parens);
            text(U"?" + x.name + U" :: ");
            sub(x.type, TopPrec);
            close(parens);
          }
        },
        t.form());
  }

  String out_;
  // The last element is the next to be printed. Types are borrowed from the tree passed to run(),
  // not owned.
  std::vector<Piece> work_;
};

}  // namespace

// A fresh Printer for each call keeps calls independent; the root starts at TopPrec, so no outer
// parentheses are added.
String pprint(const Type& t) { return Printer().run(t); }

}  // namespace foundry::platform
