#include <platform/reflect/syntax.hpp>

#include <string_view>
#include <utility>
#include <variant>
#include <vector>

namespace platform {

// ---- Names and literals -----------------------------------------------------------------------

std::optional<String> Name::nameModule() const {
  if (!global_) return std::nullopt;
  return global_->module;
}
std::optional<String> Name::namePackage() const {
  if (!global_) return std::nullopt;
  return global_->package;
}
std::optional<NameSpace> Name::nameSpace() const {
  if (!global_) return std::nullopt;
  return global_->space;
}

Name mkName(String occName) { return Name(std::move(occName), std::nullopt); }
Name mkNameG_d(String package, String module, String occName) {
  return Name(std::move(occName),
              Name::Global{NameSpace::DataName, std::move(package), std::move(module)});
}
Name mkNameG_v(String package, String module, String occName) {
  return Name(std::move(occName),
              Name::Global{NameSpace::VarName, std::move(package), std::move(module)});
}
Name mkNameG_tc(String package, String module, String occName) {
  return Name(std::move(occName),
              Name::Global{NameSpace::TcClsName, std::move(package), std::move(module)});
}

std::optional<Integer> Lit::integer() const {
  if (const auto* i = std::get_if<Integer_>(&form_)) return i->value;
  return std::nullopt;
}

Lit IntegerL(Integer value) { return Lit(Lit::Integer_{std::move(value)}); }
Lit StringL(String value) { return Lit(Lit::String_{std::move(value)}); }
Lit StringPrimL(std::vector<Word8> bytes) { return Lit(Lit::Bytes_{std::move(bytes)}); }

// ---- Trees ------------------------------------------------------------------------------------

Type::Type(Form form) : node_(makeCounted<detail::TypeNode>(std::move(form))) {}
Exp::Exp(Form form) : node_(makeCounted<detail::ExpNode>(std::move(form))) {}
Pat::Pat(Form form) : node_(makeCounted<detail::PatNode>(std::move(form))) {}

Type ConT(Name name) { return Type(Type::Con{std::move(name)}); }
Type AppT(Type fun, Type arg) { return Type(Type::App{std::move(fun), std::move(arg)}); }
Exp VarE(Name name) { return Exp(Exp::Var{std::move(name)}); }
Exp ConE(Name name) { return Exp(Exp::Con{std::move(name)}); }
Exp LitE(Lit lit) { return Exp(Exp::Literal{std::move(lit)}); }
Exp AppE(Exp fun, Exp arg) { return Exp(Exp::App{std::move(fun), std::move(arg)}); }
Exp SigE(Exp exp, Type type) { return Exp(Exp::Sig{std::move(exp), std::move(type)}); }
Exp ListE(std::vector<Exp> items) { return Exp(Exp::List{std::move(items)}); }
Pat LitP(Lit lit) { return Pat(Pat::Literal{std::move(lit)}); }
Pat VarP(Name name) { return Pat(Pat::Var{std::move(name)}); }
Pat ConP(Name name, std::vector<Pat> args) {
  return Pat(Pat::Con{std::move(name), std::move(args)});
}
Pat WildP() { return Pat(Pat::Wild{}); }
Dec SigD(Name name, Type type) { return Dec(Dec::Sig{std::move(name), std::move(type)}); }
Dec ValD(Pat pat, Exp body) { return Dec(Dec::Val{std::move(pat), std::move(body)}); }

// ---- Equality: a loop over pairs of nodes still to compare ------------------------------------

namespace {

using NodePair = std::variant<std::pair<const detail::ExpNode*, const detail::ExpNode*>,
                              std::pair<const detail::TypeNode*, const detail::TypeNode*>,
                              std::pair<const detail::PatNode*, const detail::PatNode*>>;

class Comparison {
 public:
  void push(const Exp& a, const Exp& b) { work_.emplace_back(std::pair(a.node(), b.node())); }
  void push(const Type& a, const Type& b) { work_.emplace_back(std::pair(a.node(), b.node())); }
  void push(const Pat& a, const Pat& b) { work_.emplace_back(std::pair(a.node(), b.node())); }

  bool run() {
    while (!work_.empty()) {
      NodePair p = work_.back();
      work_.pop_back();
      bool same = std::visit([this](auto nodes) { return step(nodes.first, nodes.second); }, p);
      if (!same) return false;
    }
    return true;
  }

 private:
  template <class Node>
  bool step(const Node* a, const Node* b) {
    if (a == b) return true;
    if (a->form.index() != b->form.index()) return false;
    return std::visit(
        [this, b](const auto& x) {
          using F = std::decay_t<decltype(x)>;
          return fields(x, std::get<F>(b->form));
        },
        a->form);
  }

  bool fields(const Type::Con& a, const Type::Con& b) { return a.name == b.name; }
  bool fields(const Type::App& a, const Type::App& b) {
    push(a.arg, b.arg);
    push(a.fun, b.fun);
    return true;
  }
  bool fields(const Exp::Var& a, const Exp::Var& b) { return a.name == b.name; }
  bool fields(const Exp::Con& a, const Exp::Con& b) { return a.name == b.name; }
  bool fields(const Exp::Literal& a, const Exp::Literal& b) { return a.lit == b.lit; }
  bool fields(const Exp::App& a, const Exp::App& b) {
    push(a.arg, b.arg);
    push(a.fun, b.fun);
    return true;
  }
  bool fields(const Exp::Sig& a, const Exp::Sig& b) {
    push(a.type, b.type);
    push(a.exp, b.exp);
    return true;
  }
  bool fields(const Exp::List& a, const Exp::List& b) {
    if (a.items.size() != b.items.size()) return false;
    for (std::size_t i = a.items.size(); i-- > 0;) push(a.items[i], b.items[i]);
    return true;
  }
  bool fields(const Pat::Literal& a, const Pat::Literal& b) { return a.lit == b.lit; }
  bool fields(const Pat::Var& a, const Pat::Var& b) { return a.name == b.name; }
  bool fields(const Pat::Con& a, const Pat::Con& b) {
    if (a.name != b.name || a.args.size() != b.args.size()) return false;
    for (std::size_t i = a.args.size(); i-- > 0;) push(a.args[i], b.args[i]);
    return true;
  }
  bool fields(const Pat::Wild&, const Pat::Wild&) { return true; }

  std::vector<NodePair> work_;
};

}  // namespace

bool operator==(const Type& a, const Type& b) {
  Comparison c;
  c.push(a, b);
  return c.run();
}
bool operator==(const Exp& a, const Exp& b) {
  Comparison c;
  c.push(a, b);
  return c.run();
}
bool operator==(const Pat& a, const Pat& b) {
  Comparison c;
  c.push(a, b);
  return c.run();
}
bool operator==(const Dec& a, const Dec& b) {
  if (a.form().index() != b.form().index()) return false;
  if (const auto* s = std::get_if<Dec::Sig>(&a.form())) {
    const auto& t = std::get<Dec::Sig>(b.form());
    return s->name == t.name && s->type == t.type;
  }
  const auto& v = std::get<Dec::Val>(a.form());
  const auto& w = std::get<Dec::Val>(b.form());
  return v.pat == w.pat && v.body == w.body;
}

// ---- Display: a loop over pieces still to write ------------------------------------------------

namespace {

// A piece of output: fixed text, or a tree to display at a precedence.
using Piece =
    std::variant<std::u32string_view, String, std::pair<const detail::ExpNode*, int>,
                 std::pair<const detail::TypeNode*, int>, std::pair<const detail::PatNode*, int>>;

class Display {
 public:
  explicit Display(String& out) : out_(out) {}

  void push(const Exp& e, int d) { work_.emplace_back(std::pair(e.node(), d)); }
  void push(const Type& t, int d) { work_.emplace_back(std::pair(t.node(), d)); }
  void push(const Pat& p, int d) { work_.emplace_back(std::pair(p.node(), d)); }

  void run() {
    while (!work_.empty()) {
      Piece p = work_.back();
      work_.pop_back();
      std::visit(
          [this](const auto& piece) {
            using P = std::decay_t<decltype(piece)>;
            if constexpr (std::is_same_v<P, std::u32string_view> || std::is_same_v<P, String>) {
              out_.append(piece);
            } else {
              std::visit([this, d = piece.second](const auto& f) { form(d, f); },
                         piece.first->form);
            }
          },
          p);
    }
  }

 private:
  // Writes "Tag " now and schedules the arguments (already in order) and the closing parenthesis.
  template <class... Args>
  void constructor(int d, std::u32string_view tag, const Args&... args) {
    bool parens = d > 10;
    if (parens) out_ += U'(';
    out_.append(tag);
    if (parens) work_.emplace_back(std::u32string_view(U")"));
    std::size_t at = work_.size();
    (schedule(args), ...);
    // The arguments were pushed first to last; the loop pops from the back.
    reverseFrom(at);
  }
  void reverseFrom(std::size_t at) {
    for (std::size_t i = at, j = work_.size(); i + 1 < j; ++i, --j)
      std::swap(work_[i], work_[j - 1]);
  }

  // One argument at precedence 11, after a space.
  void schedule(const Exp& e) {
    work_.emplace_back(std::u32string_view(U" "));
    push(e, 11);
  }
  void schedule(const Type& t) {
    work_.emplace_back(std::u32string_view(U" "));
    push(t, 11);
  }
  void schedule(const Name& n) {
    String text = U" ";
    Show<Name>::showsPrec(11, n, text);
    work_.emplace_back(std::move(text));
  }
  void schedule(const Lit& l) {
    String text = U" ";
    Show<Lit>::showsPrec(11, l, text);
    work_.emplace_back(std::move(text));
  }
  template <class T>
  void schedule(const std::vector<T>& items) {
    work_.emplace_back(std::u32string_view(U" ["));
    for (std::size_t i = 0; i < items.size(); ++i) {
      if (i > 0) work_.emplace_back(std::u32string_view(U","));
      push(items[i], 0);
    }
    work_.emplace_back(std::u32string_view(U"]"));
  }
  void form(int d, const Type::Con& x) { constructor(d, U"ConT", x.name); }
  void form(int d, const Type::App& x) { constructor(d, U"AppT", x.fun, x.arg); }
  void form(int d, const Exp::Var& x) { constructor(d, U"VarE", x.name); }
  void form(int d, const Exp::Con& x) { constructor(d, U"ConE", x.name); }
  void form(int d, const Exp::Literal& x) { constructor(d, U"LitE", x.lit); }
  void form(int d, const Exp::App& x) { constructor(d, U"AppE", x.fun, x.arg); }
  void form(int d, const Exp::Sig& x) { constructor(d, U"SigE", x.exp, x.type); }
  void form(int d, const Exp::List& x) { constructor(d, U"ListE", x.items); }
  void form(int d, const Pat::Literal& x) { constructor(d, U"LitP", x.lit); }
  void form(int d, const Pat::Var& x) { constructor(d, U"VarP", x.name); }
  void form(int d, const Pat::Con& x) { constructor(d, U"ConP", x.name, x.args); }
  void form(int, const Pat::Wild&) { out_ += U"WildP"; }

  String& out_;
  std::vector<Piece> work_;
};

}  // namespace

void Show<NameSpace>::showsPrec(int, NameSpace s, String& out) {
  switch (s) {
    case NameSpace::VarName:
      out += U"VarName";
      return;
    case NameSpace::DataName:
      out += U"DataName";
      return;
    case NameSpace::TcClsName:
      out += U"TcClsName";
      return;
  }
  PLATFORM_UNREACHABLE("a name space outside its three values");
}

void Show<Name>::showsPrec(int, const Name& n, String& out) {
  if (n.global()) {
    out += n.global()->module;
    out += U'.';
  }
  out += n.nameBase();
}

void Show<Lit>::showsPrec(int d, const Lit& l, String& out) {
  bool parens = d > 10;
  if (parens) out += U'(';
  std::visit(
      [&out](const auto& x) {
        using F = std::decay_t<decltype(x)>;
        if constexpr (std::is_same_v<F, Lit::Integer_>) {
          out += U"IntegerL ";
          Show<Integer>::showsPrec(11, x.value, out);
        } else if constexpr (std::is_same_v<F, Lit::String_>) {
          out += U"StringL ";
          showStringLiteral(x.value, out);
        } else {
          out += U"StringPrimL [";
          for (std::size_t i = 0; i < x.value.size(); ++i) {
            if (i > 0) out += U',';
            showDecimal(x.value[i], out);
          }
          out += U']';
        }
      },
      l.form());
  if (parens) out += U')';
}

void Show<Type>::showsPrec(int d, const Type& t, String& out) {
  Display w(out);
  w.push(t, d);
  w.run();
}
void Show<Exp>::showsPrec(int d, const Exp& e, String& out) {
  Display w(out);
  w.push(e, d);
  w.run();
}
void Show<Pat>::showsPrec(int d, const Pat& p, String& out) {
  Display w(out);
  w.push(p, d);
  w.run();
}
void Show<Dec>::showsPrec(int d, const Dec& x, String& out) {
  bool parens = d > 10;
  if (parens) out += U'(';
  if (const auto* s = std::get_if<Dec::Sig>(&x.form())) {
    out += U"SigD ";
    Show<Name>::showsPrec(11, s->name, out);
    out += U' ';
    Show<Type>::showsPrec(11, s->type, out);
  } else {
    const auto& v = std::get<Dec::Val>(x.form());
    out += U"ValD ";
    Show<Pat>::showsPrec(11, v.pat, out);
    out += U' ';
    Show<Exp>::showsPrec(11, v.body, out);
  }
  if (parens) out += U')';
}

}  // namespace platform
