/*
 * Turns formula text into a node tree and computes a variant from it. Parse runs ParseSequence,
 * which pulls tokens from NextToken and hangs each operator into the tree by priority; brackets
 * and blocks recurse into it. EvaluateNode then walks the tree and hands names to
 * EvaluateIdentifier, whose lookup chain covers hooks, parameters, user functions, named values,
 * built-ins and dotted paths. In that chain an Empty variant means "not resolved here, try the
 * next source". The parameter scope, the current identifier key and the evaluation depth are
 * members of the parser, so nested evaluations must put them back when they end, also after an
 * exception.
 */
#include "reports/engine/RpParser.h"

#include <charconv>
#include <cmath>
#include <limits>
#include <string>

#include "platform/PropertyRegistry.h"
#include "platform/Strings.h"
#include "platform/VariantOps.h"
#include "platform/db/DataSet.h"
#include "platform/db/Field.h"
#include "platform/ui/Graphics.h"
#include "reports/engine/RpControls.h"

namespace {

// Bracket and block nesting a formula may use, and the depth of nested evaluations (operators,
// calls, user functions calling themselves): formulas come with report layouts from outside.
constexpr int MaxParseNesting = 256;
// The nesting limit for parsing does not bound the depth of a tree: "1+1+1+..." uses no brackets,
// yet each operator adds a level. Evaluation recurses per level and therefore needs a limit of its
// own.
constexpr int MaxEvalDepth = 2000;

bool IsLetter(Char c) { return (c >= u'A' && c <= u'Z') || (c >= u'a' && c <= u'z'); }
bool IsDigit(Char c) { return c >= u'0' && c <= u'9'; }
// The dot is part of a name, so "Label1.Caption" arrives as one identifier token and is split only
// later, by ResolvePath.
bool IsIdentChar(Char c) { return IsLetter(c) || IsDigit(c) || c == u'_' || c == u'.'; }
bool IsBlank(Char c) { return c == u' ' || c == u'\t' || c == u'\r' || c == u'\n'; }

// A larger number binds tighter. Everything that is not an operator gets 255, so the climb in
// ParseSequence passes over operands whatever operator is being placed.
std::uint8_t PriorityOf(TRpParserOperation op) {
  switch (op) {
    case opSet: return 0;
    case opEqual: return 1;
    case opInequal: return 2;
    case opGreater: return 3;
    case opLess: return 4;
    case opNotLess: return 5;
    case opNotGreater: return 6;
    case opOr: return 7;
    case opAnd: return 8;
    case opSum: return 9;
    case opSubtract: return 10;
    case opMultiply: return 11;
    case opDivide: return 12;
    case opPower: return 13;
    case opRoot: return 14;
    case opPlus: return 15;
    case opMinus: return 16;
    case opNot: return 17;
    default: return 255;
  }
}

// Relies on the order of the enumeration: the operators lie between opSet and opNot without gaps,
// and opInline comes after them, so a block counts as an operand.
bool IsOperatorNode(const TRpParserNode* node) {
  return node->Operation() >= opSet && node->Operation() <= opNot;
}

// Words such as "and" or "div" were already replaced by their signs in NextToken, so only signs
// are compared here. The flag separates the two readings of "+" and "-".
TRpParserOperation OperationOf(StringView token, bool unary) {
  if (token == u"=") return opEqual;
  if (token == u"#" || token == u"<>") return opInequal;
  if (token == u">") return opGreater;
  if (token == u"<") return opLess;
  if (token == u">=") return opNotLess;
  if (token == u"<=") return opNotGreater;
  if (token == u"|") return opOr;
  if (token == u"&") return opAnd;
  if (token == u"+") return unary ? opPlus : opSum;
  if (token == u"-") return unary ? opMinus : opSubtract;
  if (token == u"*") return opMultiply;
  if (token == u"/") return opDivide;
  if (token == u"^") return opPower;
  if (token == u"\\") return opRoot;
  if (token == u"!") return unary ? opNot : opNull;
  if (token == u":=") return opSet;
  return opNull;
}

[[noreturn]] void RaiseAt(StringView what, std::size_t position) {
  throw ERpParserError(String(what) + u" at " + IntToStr(static_cast<std::int64_t>(position)) + u"!");
}

// The value of a number token; nothing when the text is no number.
bool NumberValue(StringView token, Variant& value) {
  std::string ascii;
  for (Char c : token) ascii.push_back(static_cast<char>(c));
  const char* end = ascii.data() + ascii.size();
  // A text without a dot or exponent is tried as an int first. One that does not fit, such as
  // "3000000000" with a 32-bit int, falls through and becomes a double.
  if (ascii.find_first_of(".eE") == std::string::npos) {
    int i = 0;
    auto [p, ec] = std::from_chars(ascii.data(), end, i);
    if (ec == std::errc() && p == end) {
      value = Variant(i);
      return true;
    }
  }
  double d = 0;
  // from_chars ignores the locale, so the decimal separator is a dot on any system. The whole text
  // has to be used up: for "1e" it stops after the "1", and the token is refused.
  auto [p, ec] = std::from_chars(ascii.data(), end, d);
  if (ec != std::errc() || p != end) return false;
  value = Variant(d);
  return true;
}

// Holds a counter up for the lifetime of the guard.
class DepthGuard {
 public:
  DepthGuard(int& counter, int limit) : counter_(counter) {
    if (++counter_ > limit) {
      // The destructor does not run for an object whose constructor throws, so the count has to be
      // taken back here; otherwise each failure would lower the limit for later evaluations.
      --counter_;
      throw ERpParserError(u"Expression too deeply nested");
    }
  }
  ~DepthGuard() { --counter_; }
  DepthGuard(const DepthGuard&) = delete;
  DepthGuard& operator=(const DepthGuard&) = delete;

 private:
  int& counter_;
};

}  // namespace

// ---------------------------------------------------------------- nodes and lists

TRpParserNode::TRpParserNode(TRpExpressionParser* parser, TRpParserOperation operation, Variant value)
    : parser_(parser), operation_(operation), value_(std::move(value)), priority_(PriorityOf(operation)) {}

TRpParserNode::~TRpParserNode() {
  // Descendants are moved into one flat list, and each node has lost its children by the time it
  // is freed. Its own destructor then finds nothing to do, and the call depth stays constant.
  std::vector<std::unique_ptr<TRpParserNode>> pending = std::move(children_);
  while (!pending.empty()) {
    std::unique_ptr<TRpParserNode> node = std::move(pending.back());
    pending.pop_back();
    for (auto& child : node->children_) pending.push_back(std::move(child));
    node->children_.clear();
  }
}

TRpParserNode* TRpParserNode::GetChildren(int index) const {
  if (index < 0 || index >= ChildCount()) throw EListError(u"List index out of bounds (%d)", {index});
  return children_[static_cast<std::size_t>(index)].get();
}

Variant TRpParserNode::Eval() { return parser_->EvaluateNode(this); }

void TRpParserNode::AddChild(std::unique_ptr<TRpParserNode> child) {
  child->parent_ = this;
  children_.push_back(std::move(child));
}

void TRpParserNode::InsertChild(std::size_t index, std::unique_ptr<TRpParserNode> child) {
  child->parent_ = this;
  children_.insert(children_.begin() + static_cast<std::ptrdiff_t>(index), std::move(child));
}

// The caller becomes the owner. Clearing the parent matters because the climb in ParseSequence
// follows parent_ and takes a node without one for the top of its tree.
std::unique_ptr<TRpParserNode> TRpParserNode::TakeChild(std::size_t index) {
  std::unique_ptr<TRpParserNode> child = std::move(children_[index]);
  children_.erase(children_.begin() + static_cast<std::ptrdiff_t>(index));
  child->parent_ = nullptr;
  return child;
}

std::size_t TRpParserNode::IndexOf(const TRpParserNode* child) const {
  for (std::size_t i = 0; i < children_.size(); ++i)
    if (children_[i].get() == child) return i;
  return children_.size();
}

template <class T>
T* TRpParserNamedList<T>::ByName(StringView name) const {
  for (const auto& item : items_)
    if (SameText(item->Name, name)) return item.get();
  return nullptr;
}

// A function exposes its name through a method and not a field, so the general template would not
// compile for it.
template <>
TRpParserFunction* TRpParserNamedList<TRpParserFunction>::ByName(StringView name) const {
  for (const auto& item : items_)
    if (SameText(item->Name(), name)) return item.get();
  return nullptr;
}

template class TRpParserNamedList<TRpParserParam>;
template class TRpParserNamedList<TRpParserValue>;

void TRpParserParamList::Reset() {
  for (auto& p : items_) p->Value.Clear();
}

// Resetting first keeps values of an earlier call from showing through. With parameters a and b
// and the single argument 5, a becomes 5 and b is Empty.
void TRpParserParamList::Assign(const TRpParserArgs& args) {
  Reset();
  for (std::size_t i = 0; i < args.size() && i < items_.size(); ++i) items_[i]->Value = args[i];
}

// ---------------------------------------------------------------- user functions

TRpParserFunction::TRpParserFunction(TRpExpressionParser* parser, String name)
    : parser_(parser), name_(std::move(name)) {}

void TRpParserFunction::SetExpression(const String& expression) {
  expression_ = expression;
  tree_.reset();
}

Variant TRpParserFunction::Evaluate() { return Evaluate(TRpParserArgs{}); }

Variant TRpParserFunction::Evaluate(const Variant& arg) { return Evaluate(TRpParserArgs{arg}); }

// The arguments were computed by the caller before this point, so they may still refer to the old
// parameter values, as in f(n-1) called from within f.
Variant TRpParserFunction::Evaluate(const TRpParserArgs& args) {
  params_.Assign(args);
  if (!tree_) tree_ = parser_->Parse(expression_);
  if (!tree_) return {};
  std::shared_ptr<TRpParserNode> tree = tree_;  // kept alive should the formula change meanwhile
  // Only the parameters of the innermost function are in scope. The pointer of the surrounding
  // call is put back on both ways out, or later names would be looked up in the wrong function.
  TRpParserParamList* saved = parser_->params_;
  parser_->params_ = &params_;
  try {
    Variant result = parser_->EvaluateNode(tree.get());
    parser_->params_ = saved;
    return result;
  } catch (...) {
    parser_->params_ = saved;
    throw;
  }
}

// ---------------------------------------------------------------- parser

struct TRpExpressionParser::Scanner {
  StringView text;
  std::size_t pos = 0;  // characters consumed

  bool AtEnd() const { return pos >= text.size(); }
  Char Next() { return text[pos++]; }
  // Gives back the character just read; valid only after a Next.
  void Back() { --pos; }
  void SkipBlanks() {
    while (!AtEnd() && IsBlank(text[pos])) ++pos;
  }
};

TRpExpressionParser::TRpExpressionParser(TComponent* owner) : TComponent(owner) {}

TRpExpressionParser::~TRpExpressionParser() {
  Clear();
  tree_.reset();
}

void TRpExpressionParser::SetExpression(const String& expression) {
  if (expression == expression_) return;
  expression_ = expression;
  tree_.reset();
}

void TRpExpressionParser::Clear() {
  functions_.items_.clear();
  values_.items_.clear();
}

void TRpExpressionParser::DestroyFunction(StringView name) {
  auto& items = functions_.items_;
  for (auto it = items.begin(); it != items.end(); ++it) {
    if (SameText((*it)->Name(), name)) {
      items.erase(it);
      return;
    }
  }
}

// The old item is freed and the new one goes to the end of the list, so a pointer returned earlier
// for this name becomes invalid and the indexes of later items shift.
TRpParserValue* TRpExpressionParser::CreateValue(const String& name, const Variant& value) {
  auto& items = values_.items_;
  for (auto it = items.begin(); it != items.end(); ++it) {
    if (SameText((*it)->Name, name)) {
      items.erase(it);
      break;
    }
  }
  items.push_back(std::make_unique<TRpParserValue>(TRpParserValue{name, value}));
  return items.back().get();
}

// Reads the declaration with a small scanner of its own. The formula is only stored: a syntax
// error in it shows up at the first evaluation of the function, not here.
TRpParserFunction* TRpExpressionParser::CreateFunction(StringView declaration, const String& expression) {
  std::size_t i = 0;
  const std::size_t n = declaration.size();
  auto skipBlanks = [&] {
    while (i < n && IsBlank(declaration[i])) ++i;
  };
  auto readName = [&]() -> String {
    if (i >= n || !(IsLetter(declaration[i]) || declaration[i] == u'_')) throw ERpParserError(u"Identifier expected!");
    const std::size_t start = i;
    while (i < n && IsIdentChar(declaration[i])) ++i;
    return String(declaration.substr(start, i - start));
  };
  skipBlanks();
  if (i >= n) throw ERpParserError(u"Identifier name expected!");
  const String name = readName();
  std::vector<String> params;
  skipBlanks();
  if (i < n) {
    if (declaration[i] != u'(') throw ERpParserError(u"Brackets expected!");
    ++i;
    skipBlanks();
    if (i >= n) throw ERpParserError(u"Unclosed brackets!");
    if (declaration[i] == u')') {
      ++i;
    } else {
      for (;;) {
        skipBlanks();
        params.push_back(readName());
        skipBlanks();
        if (i >= n) throw ERpParserError(u"Unclosed brackets!");
        const Char c = declaration[i++];
        if (c == u')') break;
        if (c != u',') throw ERpParserError(u"Sintax error!");
      }
    }
  }
  // Done only after the whole declaration was read, so a faulty one throws while the existing
  // function of that name is still in place.
  DestroyFunction(name);
  auto function = std::make_unique<TRpParserFunction>(this, name);
  for (const String& p : params) function->params_.items_.push_back(std::make_unique<TRpParserParam>(TRpParserParam{p, {}}));
  function->SetExpression(expression);
  functions_.items_.push_back(std::move(function));
  return functions_.items_.back().get();
}

Variant TRpExpressionParser::Evaluate() {
  if (!tree_) tree_ = Parse(expression_);
  return SafeEvaluate(tree_);
}

Variant TRpExpressionParser::Evaluate(const String& expression) { return SafeEvaluate(Parse(expression)); }

// Only evaluation runs inside the try block. The formula was parsed before the call, so its syntax
// errors go straight to the caller, while those of a user function, parsed on first use, arise in
// here and can reach OnException.
Variant TRpExpressionParser::SafeEvaluate(const std::shared_ptr<TRpParserNode>& tree) {
  Variant result;
  if (!tree) return result;
  std::shared_ptr<TRpParserNode> held = tree;  // kept alive should the formula change meanwhile
  try {
    result = EvaluateNode(held.get());
  } catch (Exception& e) {
    if (!OnException) throw;
    // The handler starts from Empty and may supply a substitute, which then becomes the value of
    // the formula.
    result.Clear();
    OnException(this, e, result);
  }
  return result;
}

// ---------------------------------------------------------------- scanner

void TRpExpressionParser::NextToken(Scanner& s, String& token, TRpParserTokenKind& kind) {
  // Leaves the next token in token and its class in kind; the end of the text gives tkNull with an
  // empty token.
  token.clear();
  s.SkipBlanks();
  if (s.AtEnd()) {
    kind = tkNull;
    return;
  }
  Char c = s.Next();
  if (IsLetter(c) || c == u'_') {
    token.push_back(c);
    while (!s.AtEnd() && IsIdentChar(s.text[s.pos])) token.push_back(s.Next());
    kind = tkIdentifier;
  } else if (IsDigit(c)) {
    token.push_back(c);
    bool dot = false, exponent = false, sign = false;
    while (!s.AtEnd()) {
      c = s.Next();
      if (IsDigit(c)) {
        // digits go on
      } else if (c == u'.') {
        if (dot || exponent) RaiseAt(u"Incorrect number format", s.pos);
        dot = true;
      } else if (c == u'E' || c == u'e') {
        if (exponent) RaiseAt(u"Incorrect number format", s.pos);
        exponent = true;
      } else if (c == u'+' || c == u'-') {
        // Without an exponent a sign belongs to the next token: "1-2" yields the value 1 and
        // leaves "-" unread, whereas "1e-2" is a single number.
        if (!exponent) {
          s.Back();
          break;
        }
        if (sign) RaiseAt(u"Incorrect number format", s.pos);
        sign = true;
      } else {
        s.Back();
        break;
      }
      token.push_back(c);
    }
    kind = tkValue;
  } else if (c == u'"' || c == u'\'') {
    const Char quote = c;
    while (!s.AtEnd()) {
      c = s.Next();
      if (c != quote) {
        token.push_back(c);
        continue;
      }
      s.SkipBlanks();  // a quote, blanks and the same quote again stand for one quote
      if (s.AtEnd() || s.text[s.pos] != quote) break;
      s.Next();
      token.push_back(quote);
    }
    kind = tkLiteral;
  } else if (StringView(u"!#&*+-/<=>^\\|").find(c) != StringView::npos) {
    token.push_back(c);
    if (c == u'<' || c == u'>') {
      // Blanks may separate the two characters, so "a < = b" is read as "<=". If no second
      // character fits, the skipped blanks are lost without effect, as the next token would skip
      // them too.
      s.SkipBlanks();
      if (!s.AtEnd()) {
        const Char d = s.text[s.pos];
        if (d == u'=' || (c == u'<' && d == u'>')) token.push_back(s.Next());
      }
    }
    kind = tkOperator;
  } else if (c == u':') {
    s.SkipBlanks();
    if (!s.AtEnd() && s.text[s.pos] == u'=') {
      s.Next();
      token = u":=";
      kind = tkOperator;
    } else {
      token = u":";
      kind = tkUnknown;
    }
  } else {
    token.push_back(c);
    switch (c) {
      case u'(': kind = tkEnterBrackets; break;
      case u')': kind = tkExitBrackets; break;
      case u',': kind = tkBracketsBreak; break;
      case u'{': kind = tkCodeEnter; break;
      case u';': kind = tkCodeBreak; break;
      case u'}': kind = tkCodeExit; break;
      default: kind = tkUnknown; break;
    }
  }
  // The test depends on the order of the token kinds and leaves out brackets, commas and block
  // signs. "begin" and "end" still pass, since they are identifiers at this moment, so the hooks
  // see them as "{" and "}".
  if (kind >= tkUnknown && kind <= tkOperator) {
    if (kind == tkIdentifier) {
      static const struct {
        const char16_t* word;
        const char16_t* token;
        TRpParserTokenKind kind;
      } words[] = {{u"not", u"!", tkOperator},      {u"and", u"&", tkOperator},     {u"or", u"|", tkOperator},
                   {u"div", u"/", tkOperator},      {u"begin", u"{", tkCodeEnter}, {u"end", u"}", tkCodeExit}};
      for (const auto& w : words) {
        if (SameText(token, w.word)) {
          token = w.token;
          kind = w.kind;
          break;
        }
      }
    }
    // The hooks run after the word replacement, and OnToken receives whatever TokenProc made of
    // the token. The parser works with the final text and kind.
    FireEvent(TokenProc, this, token, kind);
    FireEvent(OnToken, this, token, kind);
  }
}

// ---------------------------------------------------------------- parser proper

std::shared_ptr<TRpParserNode> TRpExpressionParser::Parse(StringView text) {
  Scanner s{text, 0};
  TRpParserTokenKind closing = tkNull;
  std::unique_ptr<TRpParserNode> root = ParseSequence(s, 0, closing);
  if (!root) return nullptr;
  // Depth-first numbering, the root 0.
  int next = 0;
  std::vector<TRpParserNode*> stack{root.get()};
  while (!stack.empty()) {
    TRpParserNode* node = stack.back();
    stack.pop_back();
    node->positionKey_ = next++;
    // Children are pushed last to first, so the first one is popped and numbered next. In "a +
    // f(b)" the "+" gets 0, a gets 1, f gets 2 and b gets 3.
    for (auto it = node->children_.rbegin(); it != node->children_.rend(); ++it) stack.push_back(it->get());
  }
  return std::shared_ptr<TRpParserNode>(std::move(root));
}

// Reads one sequence up to a token that ends it and reports that token through closing; the caller
// decides whether it fits. The result is nullptr when nothing stood before the end, as in "f()".
std::unique_ptr<TRpParserNode> TRpExpressionParser::ParseSequence(Scanner& s, int depth, TRpParserTokenKind& closing) {
  if (depth > MaxParseNesting) RaiseAt(u"Expression too deeply nested", s.pos);
  std::unique_ptr<TRpParserNode> root;
  TRpParserNode* current = nullptr;
  // Adds a node where an operand goes: below the current node, else as the root.
  auto attach = [&](std::unique_ptr<TRpParserNode> node) {
    TRpParserNode* raw = node.get();
    if (current) current->AddChild(std::move(node));
    else root = std::move(node);
    return raw;
  };
  String token;
  TRpParserTokenKind kind = tkNull;
  for (;;) {
    NextToken(s, token, kind);
    switch (kind) {
      case tkNull:
      case tkExitBrackets:
      case tkBracketsBreak:
      case tkCodeBreak:
      case tkCodeExit:
        closing = kind;
        if (root) {
          // A finished sequence counts as an operand for whatever surrounds it. In "(1+2)*3" the
          // "+" node now has 255 instead of 9, so "*" takes the whole sum as its left operand and
          // the result is 9. With 9 kept, "*" would be placed below the "+".
          root->priority_ = 255;
          root->isolated_ = true;
        }
        return root;
      case tkIdentifier:
        current = attach(std::make_unique<TRpParserNode>(this, opIdentifier, Variant(token)));
        break;
      case tkLiteral:
        current = attach(std::make_unique<TRpParserNode>(this, opLiteral, Variant(token)));
        break;
      case tkValue: {
        Variant value;
        if (!NumberValue(token, value)) RaiseAt(u"Incorrect number format", s.pos);
        current = attach(std::make_unique<TRpParserNode>(this, opValue, value));
        break;
      }
      case tkOperator: {
        // An operator is unary at the start of a sequence or right after another operator, as the
        // minus in "2*-3". A bracketed group also has an operator at its root, but it is isolated,
        // so the minus in "(1+2)-3" is binary.
        const bool unary = !current || (IsOperatorNode(current) && !current->isolated_);
        auto node = std::make_unique<TRpParserNode>(this, OperationOf(token, unary), Variant());
        TRpParserNode* raw = node.get();
        if (!current) {
          root = std::move(node);
        } else {
          TRpParserNode* at = current;
          TRpParserNode* climbed = nullptr;
          // Climbs from the latest node past everything that binds at least as tightly as the new
          // operator. A nested sequence gets its parent only after it is returned, so the climb
          // cannot leave the brackets.
          while (at->priority_ >= raw->priority_ && at->parent_) {
            climbed = at;
            at = at->parent_;
          }
          // Equal priority also ends up here, which groups to the left: in "5-2-1" the second
          // minus takes (5-2) as its first child, giving 2 and not 4.
          if (at->priority_ >= raw->priority_) {
            raw->AddChild(std::move(root));  // the top was reached: the new node heads the tree
            root = std::move(node);
          } else if (climbed) {
            // The new operator takes over the operand just climbed from and occupies its slot. In
            // "1+2*3" the 2 is child 1 of "+"; "*" takes it, is inserted at index 1 and then
            // receives the 3, giving 7. The index has to be kept because evaluation tells left
            // from right by position.
            const std::size_t index = at->IndexOf(climbed);
            raw->AddChild(at->TakeChild(index));
            at->InsertChild(index, std::move(node));
          } else {
            // No climb took place: this is an operator directly below a looser one, such as the
            // minus in "2*-3".
            at->AddChild(std::move(node));
          }
        }
        current = raw;
        break;
      }
      case tkEnterBrackets: {
        TRpParserNode* target = current;
        TRpParserNode* last = nullptr;
        for (;;) {
          TRpParserTokenKind end = tkNull;
          std::unique_ptr<TRpParserNode> sub = ParseSequence(s, depth + 1, end);
          if (sub) {
            last = sub.get();
            if (target) target->AddChild(std::move(sub));
            else root = std::move(sub);
          }
          if (end == tkBracketsBreak) {
            // Only an identifier can take several sequences; each comma closes one argument and
            // the loop parses the next.
            if (!target || target->operation_ != opIdentifier) RaiseAt(u"Parameter list not suported", s.pos);
            continue;
          }
          if (end != tkExitBrackets) RaiseAt(u"Brackets expected", s.pos);
          break;
        }
        // A plain group becomes the current node, so the next operator works on the group. After a
        // call the identifier stays current, and in "f(a, b)+1" the "+" climbs from f and takes
        // the call with both arguments.
        if (!(target && target->operation_ == opIdentifier) && last) current = last;
        break;
      }
      case tkCodeEnter: {
        TRpParserNode* block = attach(std::make_unique<TRpParserNode>(this, opInline, Variant()));
        // After an identifier the block is one of its arguments, and the identifier stays current
        // as it does after brackets. Elsewhere the block itself is the operand the next operator
        // sees.
        if (!current || current->operation_ != opIdentifier) current = block;
        for (;;) {
          TRpParserTokenKind end = tkNull;
          std::unique_ptr<TRpParserNode> sub = ParseSequence(s, depth + 1, end);
          if (sub) block->AddChild(std::move(sub));
          if (end == tkCodeBreak) continue;
          if (end != tkCodeExit) RaiseAt(u"Inline expected", s.pos);
          break;
        }
        break;
      }
      default:  // tkUnknown: skipped
        break;
    }
  }
}

// ---------------------------------------------------------------- evaluation

Variant TRpExpressionParser::EvaluateNode(TRpParserNode* node) {
  // User functions come back through here on the same parser, so their levels add to the same
  // count, and endless recursion ends in an ERpParserError.
  DepthGuard guard(evalDepth_, MaxEvalDepth);
  // A missing operand is not a syntax error: "1+" parses to a node with one child, and asking for
  // child 1 then throws EListError.
  auto arg = [node](int i) { return node->GetChildren(i)->Eval(); };
  const TRpParserOperation op = node->operation_;
  switch (op) {
    case opValue:
    case opLiteral: return node->value_;
    case opNull: return {};
    case opIdentifier: {
      const String name = node->value_.ToString();
      // Tested before any hook or lookup, so the name cannot be redefined. Only the chosen branch
      // is evaluated, which is what lets a recursive function such as if(n = 1, 1, n*f(n-1)) come
      // to an end.
      if (SameText(name, u"if")) {
        if (node->ChildCount() != 3) throw ERpParserError(u"Wrong number of arguments");
        return arg(0).ToBool() ? arg(1) : arg(2);
      }
      TRpParserArgs args;
      args.reserve(node->children_.size());
      for (auto& child : node->children_) args.push_back(child->Eval());
      return EvaluateIdentifier(node, args);
    }
    case opPlus: return arg(0);
    case opMinus: return VarNeg(arg(0));
    case opNot: return VarNot(arg(0));
    case opSet: {
      // The left side is used for its name only and is never evaluated, so it need not exist yet.
      // As equal priorities group to the left, "a := b := 3" has an assignment on its left and
      // throws, while "a := (b := 3)" sets both.
      TRpParserNode* target = node->GetChildren(0);
      if (target->operation_ != opIdentifier) throw ERpParserError(u"Left side cannot be Assigned");
      const String name = target->value_.ToString();
      Variant value = arg(1);
      // A property reached by the path takes precedence. Where nothing accepts the value, a named
      // value is created under the full text, dots included, and the same name finds it again
      // later.
      if (!((options_ & poScanComponents) && SetPathValue(name, value))) CreateValue(name, value);
      return value;
    }
    case opInline: {
      // The block yields the value of its last statement, or Empty when it has none.
      Variant result;
      for (auto& child : node->children_) result = child->Eval();
      return result;
    }
    default: break;
  }
  // Binary operators: both operands, left first (a recursive user function overwrites its
  // parameters, so the order is visible).
  const Variant a = arg(0);
  // With f(n) = if(n = 1, 1, n*f(n-1)), f(3) reads n as 3 before the inner call overwrites it and
  // gives 6. Written as f(n-1)*n, each n would be read after the innermost call had set it to 1,
  // and the result would be 1.
  const Variant b = arg(1);
  using enum TVariantRelationship;
  switch (op) {
    case opSum: return VarAdd(a, b);
    case opSubtract: return VarSub(a, b);
    case opMultiply: return VarMul(a, b);
    case opDivide: return VarDiv(a, b);
    case opPower: return Variant(std::pow(a.ToDouble(), b.ToDouble()));
    case opRoot: return Variant(std::pow(a.ToDouble(), VarDiv(Variant(1), b).ToDouble()));
    // There is no short circuit: both sides have been evaluated by now, including any assignments
    // or calls in them. Conditional evaluation needs if.
    case opOr: return VarOr(a, b);
    case opAnd: return VarAnd(a, b);
    default: break;
  }
  // Should the comparison report something other than equal, less or greater, "#" is true and the
  // other five operators are false.
  const TVariantRelationship r = VarCompareValue(a, b);
  switch (op) {
    case opEqual: return Variant(r == vrEqual);
    case opInequal: return Variant(r != vrEqual);
    case opGreater: return Variant(r == vrGreaterThan);
    case opLess: return Variant(r == vrLessThan);
    case opNotLess: return Variant(r == vrGreaterThan || r == vrEqual);
    default: return Variant(r == vrLessThan || r == vrEqual);  // opNotGreater
  }
}

Variant TRpExpressionParser::EvaluateIdentifier(TRpParserNode* node, const TRpParserArgs& args) {
  const String name = node->value_.ToString();
  const int saved = identifierId_;
  // The arguments are already evaluated, so hooks called during the lookup see the key of this
  // identifier and not of an argument. A user function resolves identifiers of its own meanwhile,
  // hence the saved value is restored on both ways out.
  identifierId_ = node->positionKey_;
  Variant result;
  try {
    result = ResolveIdentifier(name, args);
  } catch (...) {
    identifierId_ = saved;
    throw;
  }
  identifierId_ = saved;
  // Empty cannot be told apart from "not found", so a parameter that was given no argument also
  // ends here unless a later source supplies a value for its name.
  if (result.IsEmpty()) throw ERpParserError(u"Undefined identifier \"" + name + u"\"");
  return result;
}

// The first source with a non-Empty result wins, so the order decides what hides what: a parameter
// hides a function or value of the same name, and a named value "pi" hides the constant.
Variant TRpExpressionParser::ResolveIdentifier(const String& name, const TRpParserArgs& args) {
  Variant result;
  FireEvent(OnIdentifier, this, name, args, result);
  if (!result.IsEmpty()) return result;
  if (params_) {
    if (TRpParserParam* p = params_->ByName(name)) result = p->Value;
    if (!result.IsEmpty()) return result;
  }
  // A function that yields Empty does not end the search; a value or a later source of the same
  // name can still answer.
  if (TRpParserFunction* f = functions_.ByName(name)) {
    result = f->Evaluate(args);
    if (!result.IsEmpty()) return result;
  }
  if (TRpParserValue* v = values_.ByName(name)) {
    result = v->Value;
    if (!result.IsEmpty()) return result;
  }
  if (SameText(name, u"pi")) return Variant(3.1415926535897932385);
  if (SameText(name, u"true")) return Variant(true);
  if (SameText(name, u"false")) return Variant(false);
  const bool minor = SameText(name, u"minor");
  if (minor || SameText(name, u"major")) {
    if (args.empty()) throw EVariantError(u"Variant is not an array");
    // Keeps the index of the best argument so far. Only a strictly smaller or greater one replaces
    // it, so the first of equal arguments is returned: minor(3, 1, 2) moves from index 0 to 1 and
    // gives 1.
    std::size_t best = 0;
    for (std::size_t i = 1; i < args.size(); ++i) {
      const TVariantRelationship r = VarCompareValue(args[i], args[best]);
      if (r == (minor ? TVariantRelationship::vrLessThan : TVariantRelationship::vrGreaterThan)) best = i;
    }
    return args[best];
  }
  FireEvent(ResourceProc, this, name, args, result);
  if (!result.IsEmpty()) return result;
  if (options_ & poScanComponents) {
    result = GetPathValue(name);
    if (!result.IsEmpty()) return result;
  }
  FireEvent(OnUnknown, this, name, args, result);
  return result;
}

// ---------------------------------------------------------------- dotted paths

bool TRpExpressionParser::IsPathObject(const TObject* object) {
  // This list decides what formulas may reach through paths, for reading and for writing.
  // Descendants of the four classes are included by the casts, and a null pointer gives false.
  return dynamic_cast<const TRpCustomControl*>(object) || dynamic_cast<const TDataSet*>(object) ||
         dynamic_cast<const TField*>(object) || dynamic_cast<const TFont*>(object);
}

// Follows the path from the owner as far as its parts name objects. "Label1.Caption" ends with the
// control in object and "Caption" in attribute; "Label1" alone leaves attribute empty. The two
// outputs are meaningful only when the result is true.
bool TRpExpressionParser::ResolvePath(const String& path, TObject*& object, String& attribute) {
  object = Owner();
  attribute.clear();
  if (!object) return false;
  std::size_t start = 0;
  for (;;) {
    std::size_t end = path.find(u'.', start);
    const bool last = end == String::npos;
    if (last) end = path.size();
    const String part = path.substr(start, end - start);
    // Catches an empty path as well as a doubled, leading or trailing dot.
    if (part.empty()) return false;
    if (TObject* found = FindAgregate(object, part)) {
      object = found;
    } else {
      // Only the last part may be something other than an object; an unknown name earlier in the
      // path makes the whole path fail.
      if (!last) return false;
      attribute = part;
      return true;
    }
    if (last) return true;
    start = end + 1;
  }
}

TObject* TRpExpressionParser::FindAgregate(TObject* owner, const String& name) {
  TObject* found = nullptr;
  FireEvent(FindAgregateProc, this, owner, name, found);
  if (!found) {
    if (auto* component = dynamic_cast<TComponent*>(owner)) {
      if (!component->Name().empty() && SameText(component->Name(), name)) found = component;
      else found = component->FindComponent(name);
    }
  }
  // Object properties are followed only from path objects. From any other start, such as an owner
  // outside that list, just its components can be reached. The final test also applies to what the
  // hook found.
  if (!found && owner && IsPathObject(owner)) {
    const TPropInfo* prop = GetPropInfo(*owner, name);
    if (prop && prop->Kind == TPropKind::Class) found = prop->GetObject(*owner);
  }
  // Staying on the object already reached (a path naming its start) is always allowed.
  return found == owner || IsPathObject(found) ? found : nullptr;
}

Variant TRpExpressionParser::GetPathValue(const String& path) {
  TObject* object = nullptr;
  String attribute;
  if (!ResolvePath(path, object, attribute)) return {};
  return GetAttribute(object, attribute);
}

bool TRpExpressionParser::SetPathValue(const String& path, const Variant& value) {
  TObject* object = nullptr;
  String attribute;
  if (!ResolvePath(path, object, attribute)) return false;
  return SetAttribute(object, attribute, value);
}

Variant TRpExpressionParser::GetAttribute(TObject* object, const String& name) {
  Variant value;
  if (!object) return name.empty() ? Variant(u"nil") : value;
  // Checked before the hook, so GetAttributeProc is not asked about objects outside the permitted
  // kinds.
  if (!IsPathObject(object)) return value;
  FireEvent(GetAttributeProc, this, object, name, value);
  if (!value.IsEmpty()) return value;
  if (name.empty()) return Variant(u"[" + object->ClassName() + u"]");
  const TPropInfo* prop = GetPropInfo(*object, name);
  if (!prop) return value;
  switch (prop->Kind) {
    case TPropKind::Enumeration: return Variant(prop->EnumName(prop->GetValue(*object).ToInt32()));
    case TPropKind::Set: return Variant(prop->SetToString(prop->GetValue(*object).ToInt32()));
    case TPropKind::Method: return Variant(prop->TypeName);
    // A double holds whole numbers exactly up to 2^53; larger ones may be rounded.
    case TPropKind::Int64: return Variant(static_cast<double>(prop->GetValue(*object).ToInt64()));
    // An object has no value as a variant. Its properties are reached by continuing the path,
    // which FindAgregate does.
    case TPropKind::Class: return value;
    default: return prop->GetValue(*object);
  }
}

// The order is the reverse of GetAttribute: a writable property is set directly, and the hook is
// asked only when there is none. False tells the assignment in EvaluateNode to create a named
// value instead.
bool TRpExpressionParser::SetAttribute(TObject* object, const String& name, const Variant& value) {
  if (!object || !IsPathObject(object)) return false;
  bool handled = false;
  const TPropInfo* prop = name.empty() ? nullptr : GetPropInfo(*object, name);
  if (prop && !prop->IsReadOnly() && prop->Kind != TPropKind::Class && prop->Kind != TPropKind::Method) {
    switch (prop->Kind) {
      case TPropKind::Enumeration: SetEnumProp(*object, *prop, VarToStr(value)); break;
      case TPropKind::Set: SetSetProp(*object, *prop, VarToStr(value)); break;
      case TPropKind::Int64: prop->SetValue(*object, Variant(value.ToInt32())); break;
      default: prop->SetValue(*object, value); break;
    }
    handled = true;
  }
  // Also reached for an empty name and for read-only, object and method properties, which the hook
  // may handle in its own way.
  if (!handled) FireEvent(SetAttributeProc, this, object, name, value, handled);
  return handled;
}
