#pragma once
// The report language: a formula is scanned into tokens, parsed into a tree of nodes and the
// tree evaluated to a variant. The language has numbers, texts, identifiers (data fields, named
// values, user functions with parameters, dotted paths to published properties), arithmetic,
// comparison and logical operators with one fixed priority each, assignment (":="), code blocks
// ("{ a; b }" or "begin a; b end") and the lazily evaluated if(condition, then, else).
//
// Every operator has its own priority, from ":=" (lowest) through "=", "#"/"<>", ">", "<", ">=",
// "<=", "|" (or), "&" (and), "+", "-", "*", "/" (div), "^", "\" (root) to unary "+", "-" and "!"
// (not); equal priorities group to the left. So "&" and "|" bind tighter than comparisons:
// "(a = 1) & (b = 2)" needs its brackets.
//
// Positions in error texts are the number of characters consumed when the error was found.
// A parser serves one thread at a time.
#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

#include "platform/Component.h"
#include "platform/Exceptions.h"
#include "platform/Variant.h"

class TRpExpressionParser;
class TRpParserFunction;

// Every error of the language (scanner, parser, declarations, undefined identifiers, wrong
// argument counts, assignments). Not the silent abort: a mistyped formula must reach the log
// when a report fails to prepare.
DARUZ_DECLARE_EXCEPTION(ERpParserError, Exception);

enum TRpParserTokenKind {
  tkNull, tkUnknown, tkIdentifier, tkValue, tkLiteral, tkOperator,
  tkEnterBrackets, tkExitBrackets, tkBracketsBreak, tkCodeEnter, tkCodeBreak, tkCodeExit
};

enum TRpParserOperation {
  opNull, opIdentifier, opValue, opLiteral, opSet, opEqual, opInequal, opGreater, opLess,
  opNotLess, opNotGreater, opOr, opAnd, opSum, opSubtract, opMultiply, opDivide, opPower, opRoot,
  opPlus, opMinus, opNot, opInline
};

// Options (a set of bits).
enum TRpParserOption : unsigned { poScanComponents = 1u << 0 };
using TRpParserOptions = unsigned;

// The arguments of an identifier's call, left to right (none: empty).
using TRpParserArgs = std::vector<Variant>;

// Hooks. Result, Token, Kind, Agregate, Value and Handled may be changed by the handler.
using TRpParserOnIdentifierEvent =
    std::function<void(TObject* sender, const String& identifier, const TRpParserArgs& params, Variant& result)>;
using TRpParserOnTokenEvent = std::function<void(TObject* sender, String& token, TRpParserTokenKind& kind)>;
using TRpParserOnException = std::function<void(TObject* sender, Exception& e, Variant& result)>;
using TRpParserOnFindAgregateEvent =
    std::function<void(TObject* sender, TObject* owner, const String& name, TObject*& agregate)>;
using TRpParserOnGetAttributeEvent =
    std::function<void(TObject* sender, TObject* owner, const String& name, Variant& value)>;
using TRpParserOnSetAttributeEvent =
    std::function<void(TObject* sender, TObject* owner, const String& name, const Variant& value, bool& handled)>;

// One node of a parsed formula. A node owns its children; the parser (or the function) owns
// the root.
class TRpParserNode {
 public:
  TRpParserNode(TRpExpressionParser* parser, TRpParserOperation operation, Variant value);
  // Frees the whole subtree without recursing, so a deep tree cannot exhaust the stack.
  ~TRpParserNode();
  TRpParserNode(const TRpParserNode&) = delete;
  TRpParserNode& operator=(const TRpParserNode&) = delete;

  TRpExpressionParser* Parser() const { return parser_; }
  TRpParserNode* ParentNode() const { return parent_; }
  TRpParserOperation Operation() const { return operation_; }
  // The number or text of an operand; an identifier's name.
  const Variant& Value() const { return value_; }
  std::uint8_t Priority() const { return priority_; }
  // True for the root of a parsed sequence (bracketed or not).
  bool Isolated() const { return isolated_; }
  int ChildCount() const { return static_cast<int>(children_.size()); }
  // EListError "List index out of bounds (%d)" outside 0 .. ChildCount() - 1.
  TRpParserNode* GetChildren(int index) const;
  // The node's number in its tree, counted depth-first from 0 at the root: unique per node and
  // the same each time the same text is parsed (the key of per-call accumulators).
  int PositionKey() const { return positionKey_; }
  // Evaluates the subtree through its parser.
  Variant Eval();

 private:
  friend class TRpExpressionParser;
  void AddChild(std::unique_ptr<TRpParserNode> child);
  void InsertChild(std::size_t index, std::unique_ptr<TRpParserNode> child);
  std::unique_ptr<TRpParserNode> TakeChild(std::size_t index);
  std::size_t IndexOf(const TRpParserNode* child) const;

  TRpExpressionParser* parser_;
  TRpParserNode* parent_ = nullptr;
  TRpParserOperation operation_;
  Variant value_;
  std::uint8_t priority_ = 255;
  bool isolated_ = false;
  int positionKey_ = 0;
  std::vector<std::unique_ptr<TRpParserNode>> children_;
};

// A parameter of a user function; empty until a call assigns it.
struct TRpParserParam {
  String Name;
  Variant Value;
};

// A named value (":=" or CreateValue).
struct TRpParserValue {
  String Name;
  Variant Value;
};

// Lists owning their items, looked up by name without regard to case (first match).
template <class T>
class TRpParserNamedList {
 public:
  int Count() const { return static_cast<int>(items_.size()); }
  // EListError "List index out of bounds (%d)" outside the list.
  T* ByIndex(int index) const {
    if (index < 0 || index >= Count()) throw EListError(u"List index out of bounds (%d)", {index});
    return items_[static_cast<std::size_t>(index)].get();
  }
  // nullptr when absent.
  T* ByName(StringView name) const;

 protected:
  friend class TRpExpressionParser;
  friend class TRpParserFunction;
  std::vector<std::unique_ptr<T>> items_;
};

class TRpParserParamList : public TRpParserNamedList<TRpParserParam> {
 public:
  // Every value back to empty.
  void Reset();
  // Reset, then argument i to parameter i (extra arguments dropped, missing ones stay empty).
  void Assign(const TRpParserArgs& args);
};
using TRpParserFunctionList = TRpParserNamedList<TRpParserFunction>;
using TRpParserValueList = TRpParserNamedList<TRpParserValue>;

// A user function: a name, parameter names and a formula over them. Made by the parser
// (CreateFunction), which owns it.
class TRpParserFunction {
 public:
  TRpParserFunction(TRpExpressionParser* parser, String name);
  TRpExpressionParser* Parser() const { return parser_; }
  const String& Name() const { return name_; }
  const String& Expression() const { return expression_; }
  // Drops the parsed tree.
  void SetExpression(const String& expression);
  TRpParserParamList& Params() { return params_; }

  // Parameters assigned from the arguments (a single argument goes to the first), the formula
  // parsed on first use and evaluated with the parameters in scope. The parameters belong to
  // the function: a recursive call overwrites its caller's.
  Variant Evaluate();
  Variant Evaluate(const Variant& arg);
  Variant Evaluate(const TRpParserArgs& args);

 private:
  friend class TRpExpressionParser;
  TRpExpressionParser* parser_;
  String name_;
  String expression_;
  std::shared_ptr<TRpParserNode> tree_;
  TRpParserParamList params_;
};

class TRpExpressionParser : public TComponent {
 public:
  DARUZ_CLASS_NAME(TRpExpressionParser)
  // Options: poScanComponents. Dotted paths read the published properties registered in the
  // process (those of the report controls: RegisterRpProperties, RpProperties.h).
  explicit TRpExpressionParser(TComponent* owner);
  ~TRpExpressionParser() override;

  const String& Expression() const { return expression_; }
  // A different text drops the parsed tree.
  void SetExpression(const String& expression);
  TRpParserOptions Options() const { return options_; }
  void SetOptions(TRpParserOptions options) { options_ = options; }

  // Expression, parsed on first use (the tree is kept until Expression changes or Invalidate),
  // then evaluated. An empty formula gives Empty. Errors: ERpParserError and the variant and
  // math errors of the operators, unless OnException takes them.
  Variant Evaluate();
  // The text parsed into a tree of its own, evaluated and freed.
  Variant Evaluate(const String& expression);
  // declaration: a name followed by parameter names in brackets, separated by commas ("f(a, b)",
  // "g"). A function of the same name is destroyed first. ERpParserError for a bad declaration.
  TRpParserFunction* CreateFunction(StringView declaration, const String& expression);
  // A value of the same name is destroyed first.
  TRpParserValue* CreateValue(const String& name, const Variant& value);
  void Invalidate() { tree_.reset(); }
  // Destroys every function and value.
  void Clear();

  TRpParserFunctionList& FunctionList() { return functions_; }
  TRpParserValueList& ValueList() { return values_; }
  // While an identifier is being resolved: its node's PositionKey (0 otherwise).
  int IdentifierId() const { return identifierId_; }

  // ---- dotted paths (with poScanComponents). A path walks from the parser's owner: each part
  // names a component (found by FindAgregate) until the last, which may name a property. Only
  // report controls, data sets, fields and fonts are reached: any other object is neither
  // entered nor read nor written (IsPathObject). Without an owner no path resolves.
  // The attribute the path names, Empty when it names none.
  Variant GetPathValue(const String& path);
  // True when the value was taken by a property (or SetAttributeProc).
  bool SetPathValue(const String& path, const Variant& value);
  // FindAgregateProc; else owner itself when its Name matches, or a component it owns with
  // that name; else a published object property of that name. nullptr when the object found
  // is none of the path objects (owner itself excepted).
  TObject* FindAgregate(TObject* owner, const String& name);
  // GetAttributeProc, then the published property name as a variant (enumerations and sets as
  // their identifiers, methods as their type's name, 64-bit integers as floats); an empty name
  // gives "[" + class name + "]", or "nil" without an object.
  Variant GetAttribute(TObject* object, const String& name);
  // The published property from the value (enumerations and sets from their identifiers), else
  // SetAttributeProc. EPropertyConvertError for an identifier the property's type lacks.
  bool SetAttribute(TObject* object, const String& name, const Variant& value);
  // Report controls, data sets, fields and fonts.
  static bool IsPathObject(const TObject* object);

  // ---- hooks: the On... ones are the user's; the ...Proc ones belong to the owning report.
  TRpParserOnIdentifierEvent OnIdentifier;
  TRpParserOnIdentifierEvent ResourceProc;
  TRpParserOnIdentifierEvent OnUnknown;
  TRpParserOnTokenEvent TokenProc;
  TRpParserOnTokenEvent OnToken;
  TRpParserOnException OnException;
  TRpParserOnFindAgregateEvent FindAgregateProc;
  TRpParserOnSetAttributeEvent SetAttributeProc;
  TRpParserOnGetAttributeEvent GetAttributeProc;

 private:
  friend class TRpParserNode;
  friend class TRpParserFunction;
  struct Scanner;

  // The tree of text (nullptr for a formula without tokens); ERpParserError on a syntax error.
  std::shared_ptr<TRpParserNode> Parse(StringView text);
  std::unique_ptr<TRpParserNode> ParseSequence(Scanner& s, int depth, TRpParserTokenKind& closing);
  void NextToken(Scanner& s, String& token, TRpParserTokenKind& kind);
  Variant SafeEvaluate(const std::shared_ptr<TRpParserNode>& tree);
  Variant EvaluateNode(TRpParserNode* node);
  Variant EvaluateIdentifier(TRpParserNode* node, const TRpParserArgs& args);
  Variant ResolveIdentifier(const String& name, const TRpParserArgs& args);
  bool ResolvePath(const String& path, TObject*& object, String& attribute);
  void DestroyFunction(StringView name);

  String expression_;
  TRpParserOptions options_ = poScanComponents;
  std::shared_ptr<TRpParserNode> tree_;
  TRpParserFunctionList functions_;
  TRpParserValueList values_;
  TRpParserParamList* params_ = nullptr;  // of the user function being evaluated
  int identifierId_ = 0;
  int evalDepth_ = 0;
};
