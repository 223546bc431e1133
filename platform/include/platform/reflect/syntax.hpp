// platform/reflect/syntax.hpp
//
// The compile-time reflection model's trees: names, literals, expressions, types, patterns and
// declarations, as generated code is described before it is spliced. A name is an occurrence name,
// plain or global; a global name carries its namespace (variable, data constructor, or type
// constructor and class), its package and its module. Trees are immutable values, compared by
// structure and displayed in constructor form for tests.
//
//   using namespace platform;   // (in a test)
//   Name con = mkNameG_d(U"decinum", U"Data.Scientific", U"Scientific");
//   Exp e = AppE(AppE(ConE(con), LitE(IntegerL(150))), LitE(IntegerL(-2)));
//   show(e);   // U"AppE (AppE (ConE Data.Scientific.Scientific) (LitE (IntegerL 150))) (LitE (IntegerL (-2)))"
//   e == AppE(AppE(ConE(con), LitE(IntegerL(150))), LitE(IntegerL(-2)));   // true
//
// A global name displays as its module, a dot and its occurrence name; equality also compares
// namespace and package. Values are handles on shared counted nodes: copying is a count
// increment, any number of threads may read them, and equality, display and release run in
// constant stack depth whatever the depth of a tree.
#pragma once

#include <optional>
#include <variant>
#include <vector>

#include <platform/core/base.hpp>
#include <platform/core/show.hpp>
#include <platform/memory/counted.hpp>
#include <platform/numeric/integer.hpp>

namespace platform {

// ---- Names ------------------------------------------------------------------------------------

// The namespace of a global name: variables (and functions), data constructors, or type
// constructors and classes.
enum class NameSpace { VarName, DataName, TcClsName };

// A name in generated code: an occurrence name, plain or bound to a definition of a module of a
// package in one namespace.
class Name {
 public:
  // Where a global name is defined.
  struct Global {
    NameSpace space;
    String package;
    String module;
    friend bool operator==(const Global&, const Global&) = default;
  };

  Name(String occName, std::optional<Global> global)
      : occ_(std::move(occName)), global_(std::move(global)) {}

  // The occurrence name: the name as written, without module ("Scientific").
  [[nodiscard]] const String& nameBase() const noexcept { return occ_; }
  // The definition a global name refers to; nothing for a plain name.
  [[nodiscard]] const std::optional<Global>& global() const noexcept { return global_; }
  [[nodiscard]] std::optional<String> nameModule() const;
  [[nodiscard]] std::optional<String> namePackage() const;
  [[nodiscard]] std::optional<NameSpace> nameSpace() const;

  friend bool operator==(const Name&, const Name&) = default;

 private:
  String occ_;
  std::optional<Global> global_;
};

// A plain name, resolved where the code is spliced.
[[nodiscard]] Name mkName(String occName);
// Global names in each namespace: data constructor, variable, type constructor or class.
[[nodiscard]] Name mkNameG_d(String package, String module, String occName);
[[nodiscard]] Name mkNameG_v(String package, String module, String occName);
[[nodiscard]] Name mkNameG_tc(String package, String module, String occName);

// ---- Literals ---------------------------------------------------------------------------------

// A literal: an integer of any size, a character string, or a string of raw bytes.
class Lit {
 public:
  struct Integer_ {
    Integer value;
    friend bool operator==(const Integer_&, const Integer_&) = default;
  };
  struct String_ {
    String value;
    friend bool operator==(const String_&, const String_&) = default;
  };
  struct Bytes_ {
    std::vector<Word8> value;
    friend bool operator==(const Bytes_&, const Bytes_&) = default;
  };
  using Form = std::variant<Integer_, String_, Bytes_>;

  explicit Lit(Form form) : form_(std::move(form)) {}
  [[nodiscard]] const Form& form() const noexcept { return form_; }
  // The integer of an integer literal; nothing for the others.
  [[nodiscard]] std::optional<Integer> integer() const;

  friend bool operator==(const Lit&, const Lit&) = default;

 private:
  Form form_;
};

[[nodiscard]] Lit IntegerL(Integer value);
[[nodiscard]] Lit StringL(String value);
[[nodiscard]] Lit StringPrimL(std::vector<Word8> bytes);

// ---- Trees ------------------------------------------------------------------------------------

namespace detail {
struct ExpNode;
struct TypeNode;
struct PatNode;
}  // namespace detail

// A type: a type constructor, or one type applied to another.
class Type {
 public:
  struct Con;
  struct App;
  using Form = std::variant<Con, App>;
  explicit Type(Form form);
  [[nodiscard]] const Form& form() const noexcept;
  [[nodiscard]] const detail::TypeNode* node() const noexcept { return node_.get(); }
  friend bool operator==(const Type& a, const Type& b);

 private:
  Ref<detail::TypeNode> node_;
};

// An expression: a variable, a data constructor, a literal, an application of one expression to
// another, an expression annotated with its type, or a list of expressions.
class Exp {
 public:
  struct Var;
  struct Con;
  struct Literal;
  struct App;
  struct Sig;
  struct List;
  using Form = std::variant<Var, Con, Literal, App, Sig, List>;
  explicit Exp(Form form);
  [[nodiscard]] const Form& form() const noexcept;
  [[nodiscard]] const detail::ExpNode* node() const noexcept { return node_.get(); }
  friend bool operator==(const Exp& a, const Exp& b);

 private:
  Ref<detail::ExpNode> node_;
};

// A pattern: a literal, a variable, a data constructor with its argument patterns, or the
// wildcard.
class Pat {
 public:
  struct Literal;
  struct Var;
  struct Con;
  struct Wild;
  using Form = std::variant<Literal, Var, Con, Wild>;
  explicit Pat(Form form);
  [[nodiscard]] const Form& form() const noexcept;
  [[nodiscard]] const detail::PatNode* node() const noexcept { return node_.get(); }
  friend bool operator==(const Pat& a, const Pat& b);

 private:
  Ref<detail::PatNode> node_;
};

struct Type::Con {
  Name name;
};
struct Type::App {
  Type fun;
  Type arg;
};

struct Exp::Var {
  Name name;
};
struct Exp::Con {
  Name name;
};
struct Exp::Literal {
  Lit lit;
};
struct Exp::App {
  Exp fun;
  Exp arg;
};
struct Exp::Sig {
  Exp exp;
  Type type;
};
struct Exp::List {
  std::vector<Exp> items;
};

struct Pat::Literal {
  Lit lit;
};
struct Pat::Var {
  Name name;
};
struct Pat::Con {
  Name name;
  std::vector<Pat> args;
};
struct Pat::Wild {};

// A declaration: a type signature of a name, or a binding of a pattern to an expression.
class Dec {
 public:
  struct Sig {
    Name name;
    Type type;
  };
  struct Val {
    Pat pat;
    Exp body;
  };
  using Form = std::variant<Sig, Val>;
  explicit Dec(Form form) : form_(std::move(form)) {}
  [[nodiscard]] const Form& form() const noexcept { return form_; }
  friend bool operator==(const Dec& a, const Dec& b);

 private:
  Form form_;
};

// The constructors of the trees, named after their forms.
[[nodiscard]] Type ConT(Name name);
[[nodiscard]] Type AppT(Type fun, Type arg);
[[nodiscard]] Exp VarE(Name name);
[[nodiscard]] Exp ConE(Name name);
[[nodiscard]] Exp LitE(Lit lit);
[[nodiscard]] Exp AppE(Exp fun, Exp arg);
[[nodiscard]] Exp SigE(Exp exp, Type type);
[[nodiscard]] Exp ListE(std::vector<Exp> items);
[[nodiscard]] Pat LitP(Lit lit);
[[nodiscard]] Pat VarP(Name name);
[[nodiscard]] Pat ConP(Name name, std::vector<Pat> args);
[[nodiscard]] Pat WildP();
[[nodiscard]] Dec SigD(Name name, Type type);
[[nodiscard]] Dec ValD(Pat pat, Exp body);

// ---- Display ----------------------------------------------------------------------------------

// Constructor forms, arguments parenthesised at precedence 11: "ConE Data.Scientific.Scientific",
// "LitE (IntegerL (-2))", "ListE [LitE (IntegerL 1),LitE (IntegerL 2)]", "StringPrimL [97,98]".
template <>
struct Show<NameSpace> {
  static void showsPrec(int d, NameSpace s, String& out);
};
template <>
struct Show<Name> {
  static void showsPrec(int d, const Name& n, String& out);
};
template <>
struct Show<Lit> {
  static void showsPrec(int d, const Lit& l, String& out);
};
template <>
struct Show<Type> {
  static void showsPrec(int d, const Type& t, String& out);
};
template <>
struct Show<Exp> {
  static void showsPrec(int d, const Exp& e, String& out);
};
template <>
struct Show<Pat> {
  static void showsPrec(int d, const Pat& p, String& out);
};
template <>
struct Show<Dec> {
  static void showsPrec(int d, const Dec& x, String& out);
};

// ---------------------------------------------------------------------------------------------
// Implementation.

namespace detail {
struct TypeNode : Counted {
  explicit TypeNode(Type::Form f) : form(std::move(f)) {}
  Type::Form form;
};
struct ExpNode : Counted {
  explicit ExpNode(Exp::Form f) : form(std::move(f)) {}
  Exp::Form form;
};
struct PatNode : Counted {
  explicit PatNode(Pat::Form f) : form(std::move(f)) {}
  Pat::Form form;
};
}  // namespace detail

inline const Type::Form& Type::form() const noexcept { return node_->form; }
inline const Exp::Form& Exp::form() const noexcept { return node_->form; }
inline const Pat::Form& Pat::form() const noexcept { return node_->form; }

}  // namespace platform
