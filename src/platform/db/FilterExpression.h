#pragma once
// The filter text of a dataset, parsed once and evaluated per record.
//
// Language: comparisons (= <> != < > <= >=) between operands, joined by AND, OR and NOT with
// parentheses; "operand IS [NOT] NULL". An operand is a field name (letters, digits, "_", or
// any text in square brackets), a text in single or double quotes (quotes doubled inside), a
// number, NULL, TRUE or FALSE. Keywords ignore case. A comparison with a null side is false,
// except "= NULL" / "<> NULL", which test for null. Texts compare by code units, ignoring
// case with foCaseInsensitive; a quoted text ending in "*" compared with = or <> matches by
// prefix unless foNoPartialCompare. A text compared with a number or date is converted first.
#include <functional>
#include <memory>

#include "platform/Variant.h"
#include "platform/db/DbTypes.h"

class TFilterExpression {
 public:
  // Syntax errors raise EDatabaseError "Filter expression incorrectly formatted: <text>".
  TFilterExpression(StringView text, TFilterOptions options);
  ~TFilterExpression();

  using FieldReader = std::function<Variant(const String& name)>;
  // Evaluates against a record whose fields readField gives.
  bool Evaluate(const FieldReader& readField) const;

  struct Node;

 private:
  std::unique_ptr<Node> root_;
  TFilterOptions options_;
};
