/*
 * Compiles a filter text into a tree of nodes and evaluates that tree against one record at a
 * time. The constructor runs Parser, whose methods descend from OR through AND and NOT to single
 * conditions, looking at the current token and calling Advance to fetch the next. Evaluate then
 * walks the tree with an Evaluator that gets field values through the caller's reader, so one tree
 * serves many records. Syntax errors raise during parsing, while a text that fails to convert
 * during a comparison is compared as text instead.
 */
#include "platform/db/FilterExpression.h"

#include <vector>

#include "platform/NumberFormat.h"
#include "platform/Strings.h"
#include "platform/db/DbConsts.h"
#include "platform/db/DbError.h"
#include "platform/db/RowStore.h"

namespace {

enum class Tok { kEnd, kName, kText, kNumber, kLParen, kRParen, kOp, kAnd, kOr, kNot, kIs, kNull, kTrue, kFalse };
enum class CmpOp { kEq, kNe, kLt, kGt, kLe, kGe };

struct Token {
  Tok kind = Tok::kEnd;
  String text;
  CmpOp op = CmpOp::kEq;
  double number = 0;
};

// Dots and digits count as name characters, so Orders.Item2 is one name; a word that starts with a
// digit is read as a number instead.
bool IsNameChar(Char c) {
  return (c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z') || (c >= u'0' && c <= u'9') || c == u'_' ||
         c == u'.' || c >= 0xC0;
}

}  // namespace

struct TFilterExpression::Node {
  enum class Kind { kAnd, kOr, kNot, kCompare, kIsNull, kTruth };
  struct Operand {
    bool isField = false;
    String name;
    Variant value;
    bool wildcard = false;  // a text literal ending in '*'
  };
  // The kind decides which parts are used: kAnd and kOr use left and right, kNot left alone,
  // kCompare a, b and op, kIsNull a and negate, kTruth a.
  Kind kind = Kind::kTruth;
  std::unique_ptr<Node> left, right;
  CmpOp op = CmpOp::kEq;
  Operand a, b;
  bool negate = false;
};

namespace {

using Node = TFilterExpression::Node;

class Parser {
 public:
  // The first Advance loads tok_, so each parse method starts with its first token already read.
  explicit Parser(StringView text) : text_(text) { Advance(); }

  std::unique_ptr<Node> ParseAll() {
    auto node = ParseOr();
    // Leftover tokens are an error: in A = 1 B the condition ends before the name B.
    if (tok_.kind != Tok::kEnd) Fail();
    return node;
  }

 private:
  [[noreturn]] void Fail() const { DatabaseErrorFmt(SFilterSyntax, {text_}); }

  void Advance() {
    while (pos_ < text_.size() && text_[pos_] <= u' ') ++pos_;
    tok_ = Token{};
    if (pos_ >= text_.size()) return;
    const Char c = text_[pos_];
    if (c == u'(' || c == u')') {
      tok_.kind = c == u'(' ? Tok::kLParen : Tok::kRParen;
      ++pos_;
      return;
    }
    if (c == u'=' || c == u'<' || c == u'>' || c == u'!') {
      tok_.kind = Tok::kOp;
      const Char n = pos_ + 1 < text_.size() ? text_[pos_ + 1] : 0;
      pos_ += 1;
      // A single = is taken without looking further, so == yields two operators and fails in
      // ParseOperand.
      if (c == u'=') {
        tok_.op = CmpOp::kEq;
      } else if (c == u'!') {
        if (n != u'=') Fail();
        tok_.op = CmpOp::kNe;
        ++pos_;
      } else if (c == u'<' && n == u'>') {
        tok_.op = CmpOp::kNe;
        ++pos_;
      } else if (n == u'=') {
        tok_.op = c == u'<' ? CmpOp::kLe : CmpOp::kGe;
        ++pos_;
      } else {
        tok_.op = c == u'<' ? CmpOp::kLt : CmpOp::kGt;
      }
      return;
    }
    if (c == u'\'' || c == u'"') {
      String s;
      ++pos_;
      for (;;) {
        if (pos_ >= text_.size()) Fail();
        // A doubled quote stands for one quote inside the text: 'It''s' gives It's. A lone one
        // ends the text.
        if (text_[pos_] == c) {
          if (pos_ + 1 < text_.size() && text_[pos_ + 1] == c) {
            s += c;
            pos_ += 2;
            continue;
          }
          ++pos_;
          break;
        }
        s += text_[pos_++];
      }
      tok_.kind = Tok::kText;
      tok_.text = std::move(s);
      return;
    }
    // Brackets take everything up to the next ], so names with spaces or equal to keywords work:
    // [Order Date], [And].
    if (c == u'[') {
      const std::size_t end = text_.find(u']', pos_);
      if (end == StringView::npos) Fail();
      tok_.kind = Tok::kName;
      tok_.text = String(text_.substr(pos_ + 1, end - pos_ - 1));
      pos_ = end + 1;
      return;
    }
    // A sign belongs to the number, as there is no arithmetic. Exponents aren't read: 1e5 gives
    // the number 1 and then the name e5, which is a syntax error.
    if ((c >= u'0' && c <= u'9') || c == u'-' || c == u'+') {
      std::size_t end = pos_ + 1;
      while (end < text_.size() && ((text_[end] >= u'0' && text_[end] <= u'9') || text_[end] == u'.')) ++end;
      String digits(text_.substr(pos_, end - pos_));
      double value = 0;
      TFormatSettings fs = FormatSettings;
      // Filter texts use a dot whatever separator the global settings hold.
      fs.DecimalSeparator = u'.';
      if (!TryStrToFloat(digits, value, fs)) Fail();
      tok_.kind = Tok::kNumber;
      tok_.number = value;
      tok_.text = std::move(digits);
      pos_ = end;
      return;
    }
    if (IsNameChar(c)) {
      std::size_t end = pos_;
      while (end < text_.size() && IsNameChar(text_[end])) ++end;
      String word(text_.substr(pos_, end - pos_));
      pos_ = end;
      const String upper = UpperCase(word);
      if (upper == u"AND") tok_.kind = Tok::kAnd;
      else if (upper == u"OR") tok_.kind = Tok::kOr;
      else if (upper == u"NOT") tok_.kind = Tok::kNot;
      else if (upper == u"IS") tok_.kind = Tok::kIs;
      else if (upper == u"NULL") tok_.kind = Tok::kNull;
      else if (upper == u"TRUE") tok_.kind = Tok::kTrue;
      else if (upper == u"FALSE") tok_.kind = Tok::kFalse;
      else tok_.kind = Tok::kName;
      tok_.text = std::move(word);
      return;
    }
    Fail();
  }

  std::unique_ptr<Node> Binary(Node::Kind kind, std::unique_ptr<Node> l, std::unique_ptr<Node> r) {
    auto n = std::make_unique<Node>();
    n->kind = kind;
    n->left = std::move(l);
    n->right = std::move(r);
    return n;
  }

  // AND binds tighter than OR because each side of an OR is a full ParseAnd: A OR B AND C becomes
  // A OR (B AND C). Repeated operators group from the left.
  std::unique_ptr<Node> ParseOr() {
    auto node = ParseAnd();
    while (tok_.kind == Tok::kOr) {
      Advance();
      node = Binary(Node::Kind::kOr, std::move(node), ParseAnd());
    }
    return node;
  }

  std::unique_ptr<Node> ParseAnd() {
    auto node = ParseNot();
    while (tok_.kind == Tok::kAnd) {
      Advance();
      node = Binary(Node::Kind::kAnd, std::move(node), ParseNot());
    }
    return node;
  }

  std::unique_ptr<Node> ParseNot() {
    if (tok_.kind == Tok::kNot) {
      Advance();
      auto n = std::make_unique<Node>();
      n->kind = Node::Kind::kNot;
      // ParsePrimary takes the whole comparison, so NOT A = 1 means NOT (A = 1); the recursion
      // allows NOT NOT.
      n->left = ParseNot();
      return n;
    }
    return ParsePrimary();
  }

  Node::Operand ParseOperand() {
    Node::Operand o;
    switch (tok_.kind) {
      case Tok::kName:
        o.isField = true;
        o.name = tok_.text;
        break;
      case Tok::kText:
        o.wildcard = !tok_.text.empty() && tok_.text.back() == u'*';
        o.value = Variant(tok_.text);
        break;
      case Tok::kNumber:
        // Whole numbers in the 32-bit range become Int32 and the rest Double: 5 is Int32, while
        // 5.0 and 3000000000 are Double.
        if (tok_.text.find(u'.') == String::npos && tok_.number >= -2147483648.0 && tok_.number <= 2147483647.0)
          o.value = Variant(static_cast<int>(tok_.number));
        else
          o.value = Variant(tok_.number);
        break;
      case Tok::kNull:
        o.value = Null();
        break;
      case Tok::kTrue:
        o.value = Variant(true);
        break;
      case Tok::kFalse:
        o.value = Variant(false);
        break;
      default:
        Fail();
    }
    Advance();
    return o;
  }

  std::unique_ptr<Node> ParsePrimary() {
    if (tok_.kind == Tok::kLParen) {
      Advance();
      // Parentheses enclose conditions, not operands, so (A) = 1 is a syntax error.
      auto node = ParseOr();
      if (tok_.kind != Tok::kRParen) Fail();
      Advance();
      return node;
    }
    auto n = std::make_unique<Node>();
    n->a = ParseOperand();
    if (tok_.kind == Tok::kIs) {
      Advance();
      n->kind = Node::Kind::kIsNull;
      if (tok_.kind == Tok::kNot) {
        n->negate = true;
        Advance();
      }
      if (tok_.kind != Tok::kNull) Fail();
      Advance();
      return n;
    }
    if (tok_.kind == Tok::kOp) {
      n->kind = Node::Kind::kCompare;
      n->op = tok_.op;
      Advance();
      n->b = ParseOperand();
      return n;
    }
    n->kind = Node::Kind::kTruth;
    return n;
  }

  StringView text_;
  std::size_t pos_ = 0;
  Token tok_;
};

bool IsNullValue(const Variant& v) { return v.IsNull() || v.IsEmpty(); }

// A text converted to the kind of `other`; false when it does not convert.
bool ConvertLike(const Variant& text, const Variant& other, Variant& out) {
  try {
    switch (other.Kind()) {
      case VarKind::Date:
        out = Variant::FromDate(text.ToDate());
        return true;
      case VarKind::Boolean:
        out = Variant(text.ToBool());
        return true;
      default:
        out = Variant(text.ToDouble());
        return true;
    }
  } catch (const Exception&) {
    return false;
  }
}

bool Apply(CmpOp op, int c) {
  switch (op) {
    case CmpOp::kEq: return c == 0;
    case CmpOp::kNe: return c != 0;
    case CmpOp::kLt: return c < 0;
    case CmpOp::kGt: return c > 0;
    case CmpOp::kLe: return c <= 0;
    case CmpOp::kGe: return c >= 0;
  }
  return false;
}

struct Evaluator {
  const TFilterExpression::FieldReader& read;
  bool caseInsensitive;
  bool partial;

  Variant Value(const Node::Operand& o) const { return o.isField ? read(o.name) : o.value; }

  bool Compare(const Node& n) const {
    const bool aNullLiteral = !n.a.isField && IsNullValue(n.a.value);
    const bool bNullLiteral = !n.b.isField && IsNullValue(n.b.value);
    Variant a = Value(n.a), b = Value(n.b);
    // With a NULL literal on either side, = and <> act as IS NULL and IS NOT NULL.
    if ((aNullLiteral || bNullLiteral) && (n.op == CmpOp::kEq || n.op == CmpOp::kNe)) {
      const bool isNull = IsNullValue(aNullLiteral ? b : a);
      return n.op == CmpOp::kEq ? isNull : !isNull;
    }
    // Other comparisons with null are false, <> included, so for a null F both F = 1 and F <> 1
    // fail while NOT (F = 1) holds.
    if (IsNullValue(a) || IsNullValue(b)) return false;
    const bool aText = a.Kind() == VarKind::String, bText = b.Kind() == VarKind::String;
    if (aText && bText) {
      const Node::Operand* pattern = n.b.wildcard ? &n.b : (n.a.wildcard ? &n.a : nullptr);
      if (pattern && partial && (n.op == CmpOp::kEq || n.op == CmpOp::kNe)) {
        // The asterisk is cut off and the rest compared with the start of the subject: 'Sm*'
        // matches Smith, and '*' alone matches any non-null text. With other operators, or without
        // partial, the asterisk is compared as an ordinary character.
        String prefix = pattern->value.ToString();
        prefix.pop_back();
        String subject = (pattern == &n.b ? a : b).ToString();
        const bool match = subject.size() >= prefix.size() &&
                           CompareText16(StringView(subject).substr(0, prefix.size()), prefix, caseInsensitive) == 0;
        return n.op == CmpOp::kEq ? match : !match;
      }
      return Apply(n.op, CompareText16(a.ToString(), b.ToString(), caseInsensitive));
    }
    if (aText != bText) {
      Variant converted;
      // The converted value goes back into its own side, so the operator keeps its direction: '5'
      // < 10 compares 5.0 with 10. If the text doesn't convert, as in 'abc' < 10, both sides are
      // compared as texts.
      if (aText ? ConvertLike(a, b, converted) : ConvertLike(b, a, converted)) {
        (aText ? a : b) = converted;
      } else {
        return Apply(n.op, CompareText16(VarToStr(a), VarToStr(b), caseInsensitive));
      }
    }
    return Apply(n.op, CompareVariants(a, b, false));
  }

  bool Eval(const Node& n) const {
    switch (n.kind) {
      case Node::Kind::kAnd:
        // Evaluation stops as soon as the left side decides the result, so fields on the right may
        // not be read.
        return Eval(*n.left) && Eval(*n.right);
      case Node::Kind::kOr:
        return Eval(*n.left) || Eval(*n.right);
      case Node::Kind::kNot:
        return !Eval(*n.left);
      case Node::Kind::kIsNull: {
        const bool isNull = IsNullValue(Value(n.a));
        return n.negate ? !isNull : isNull;
      }
      case Node::Kind::kCompare:
        return Compare(n);
      case Node::Kind::kTruth: {
        const Variant v = Value(n.a);
        // Null and values that don't convert to Boolean count as false, so NOT over them is true.
        if (IsNullValue(v)) return false;
        try {
          return v.ToBool();
        } catch (const Exception&) {
          return false;
        }
      }
    }
    return false;
  }
};

}  // namespace

TFilterExpression::TFilterExpression(StringView text, TFilterOptions options) : options_(options) {
  // The nodes hold copies of names and values, so text need not outlive the constructor. A text
  // without any condition raises the syntax error.
  root_ = Parser(text).ParseAll();
}

TFilterExpression::~TFilterExpression() = default;

bool TFilterExpression::Evaluate(const FieldReader& readField) const {
  Evaluator e{readField, options_.Contains(TFilterOption::foCaseInsensitive),
              !options_.Contains(TFilterOption::foNoPartialCompare)};
  return e.Eval(*root_);
}
