/*
 * Feeds detail values into running aggregates and renders one of them as text. Both Initialize and
 * ComputeDetail get the current value and text from ComputeValue; the first only primes the
 * aggregates, the second also counts and sums. Every kind of aggregate is kept up together, and
 * Value picks one by info_ when FieldText or an expression asks. Evaluating a formula can advance
 * the accumulators in builtIns_ through BuiltInFunction, so each evaluation has a side effect that
 * Initialize has to undo.
 */
#include "reports/engine/RpDBResult.h"

#include "platform/Events.h"
#include "platform/Strings.h"
#include "platform/VariantOps.h"
#include "platform/db/Field.h"
#include "reports/engine/RpUtils.h"

namespace {

// Also tells whether a running minimum or maximum is still unset: one that is void is replaced by
// the next argument.
bool IsVoid(const Variant& value) { return value.IsNull() || value.IsEmpty(); }

}  // namespace

Variant DefaultFieldValue(const TField* field) {
  if (!field) return Null();
  // Tested ahead of the type switch, because a blob type without a case there would end up as
  // Null.
  if (field->IsBlob()) return Variant(String());
  switch (field->DataType()) {
    case TFieldType::ftSmallint:
    case TFieldType::ftInteger:
    case TFieldType::ftWord:
    case TFieldType::ftFloat:
    case TFieldType::ftCurrency:
    case TFieldType::ftBCD:
    case TFieldType::ftAutoInc:
    case TFieldType::ftLargeint:
    case TFieldType::ftFMTBcd:
    case TFieldType::ftSingle:
    case TFieldType::ftDate:
    case TFieldType::ftTime:
    case TFieldType::ftDateTime:
    case TFieldType::ftTimeStamp:
    case TFieldType::ftVariant: return Variant(0);
    case TFieldType::ftBoolean: return Variant(false);
    case TFieldType::ftString:
    case TFieldType::ftFixedChar:
    case TFieldType::ftWideString:
    case TFieldType::ftFixedWideChar:
    case TFieldType::ftGuid:
    case TFieldType::ftBytes:
    case TFieldType::ftVarBytes: return Variant(String());
    default: break;
  }
  return Null();
}

TRpCustomDBResult::TRpCustomDBResult(TComponent* owner) : TRpCustomDBText(owner) {
  Initialize();
  RefreshCaption();
}

TRpCustomDBResult::~TRpCustomDBResult() = default;

// Safe to call in mid-run: only the choice changes, and the aggregate newly chosen already covers
// the records taken so far.
void TRpCustomDBResult::SetInfo(TRpResultInfo value) {
  info_ = value;
  RefreshCaption();
}

Variant TRpCustomDBResult::Value() const {
  switch (info_) {
    // The test for 0 avoids a division by zero before the first counted record.
    case riAverage: return Variant(count_ == 0 ? 0.0 : sum_ / count_);
    case riCount: return Variant(count_);
    case riFirst: return first_;
    case riLast: return last_;
    case riMax: return max_;
    case riMin: return min_;
    case riSum: return Variant(sum_);
    case riFirstText: return Variant(firstText_);
    case riLastText: return Variant(lastText_);
    case riSimple: return simple_;
  }
  return simple_;
}

Variant TRpCustomDBResult::ValueForExpression(const String& name) {
  (void)name;
  return Value();
}

void TRpCustomDBResult::ComputeValue(Variant& value, String& text) {
  value = Null();
  text.clear();
  // A formula takes precedence: when it yields Null, the field's own value is still not used.
  if (!DataFormula().empty()) {
    RequestParentReport();
    value = ParentReportControl()->ReportParse(this, DataFormula());
    // Replaced before the text is made, so a Null formula over an integer field gives 0 and "0".
    // Without a field the neutral value is itself Null, and the value stays Null.
    if (IsVoid(value) && computeNulls_) value = DefaultFieldValue(Field());
    text = VarToStr(value);
  } else if (Binding().HasCurrentRecord()) {
    if (TField* field = Field()) {
      value = field->Value();
      text = Win1252ToString(PrintableFieldText(field));
    }
  }
}

void TRpCustomDBResult::Initialize() {
  nullValue_ = DefaultFieldValue(Field());
  count_ = 0;
  sum_ = 0;
  max_ = min_ = last_ = first_ = simple_ = nullValue_;
  firstText_.clear();
  lastText_.clear();
  builtIns_.clear();
  Variant value;
  String text;
  ComputeValue(value, text);
  first_ = value;
  firstText_ = text;
  min_ = max_ = last_ = simple_ = value;
  lastText_ = text;
  // The evaluation above may have created accumulators and advanced them. Without this, a formula
  // calling count would give 2 instead of 1 for the first detail record, which is evaluated again
  // in ComputeDetail.
  ResetBuiltIns();
}

void TRpCustomDBResult::ResetBuiltIns() {
  for (const auto& builtIn : builtIns_) {
    builtIn->Count = 0;
    builtIn->Sum = 0;
  }
}

void TRpCustomDBResult::ComputeDetail(TRpCustomControl* caller) {
  (void)caller;
  // The reset waits for the next record, so Value still returns the printed aggregate until then.
  if (mustResetValue_) {
    Initialize();
    mustResetValue_ = false;
  }
  Variant value;
  String text;
  ComputeValue(value, text);
  bool computeIt = true;
  FireEvent(OnCompute, this, value, text, computeIt);
  // The aggregates are untouched at this point, but running functions in the formula have already
  // advanced for this record.
  if (!computeIt) return;
  if (IsVoid(value)) {
    if (!computeNulls_) return;
    // Only the value is replaced; the text stays as ComputeValue or OnCompute left it.
    value = DefaultFieldValue(Field());
  }
  simple_ = value;
  ++count_;
  // The first counted record overwrites what Initialize primed, so the primed value never competes
  // for minimum or maximum.
  const bool firstValue = count_ == 1;
  if (firstValue) {
    first_ = value;
    firstText_ = text;
  }
  last_ = value;
  lastText_ = text;
  // A value that isn't numeric leaves the sum alone but has been counted, so it still weighs in
  // the average.
  if (VarIsNumeric(value)) sum_ = VarAdd(Variant(sum_), value).ToDouble();
  // Strict comparisons: of equal values the earlier one stays.
  if (firstValue || VarCompareValue(value, max_) == TVariantRelationship::vrGreaterThan) max_ = value;
  if (firstValue || VarCompareValue(value, min_) == TVariantRelationship::vrLessThan) min_ = value;
}

void TRpCustomDBResult::DoPrint() {
  TRpCustomDBText::DoPrint();
  if (resetAfterPrint_) mustResetValue_ = true;
}

String TRpCustomDBResult::FieldText() {
  if (IsPreparing()) {
    const Variant value = Value();
    if (IsVoid(value)) return String();
    if (info_ == riCount || info_ == riFirstText || info_ == riLastText) return VarToStr(value);
    return FormatValue(value);
  }
  const String text = BoundText();
  switch (info_) {
    case riAverage: return u"(Average " + text + u")";
    case riCount: return u"(Count)";
    case riFirst: return u"(First " + text + u")";
    case riLast: return u"(Last " + text + u")";
    case riMax: return u"(Max " + text + u")";
    case riMin: return u"(Min " + text + u")";
    case riSum: return u"(Sum " + text + u")";
    case riFirstText: return u"(FirstText " + text + u")";
    case riLastText: return u"(LastText " + text + u")";
    case riSimple: return u"(Simple " + text + u")";
  }
  return text;
}

// Entries are held by pointer, so a returned reference survives growth of the vector; it ends when
// Initialize clears the list.
TRpDBResultBuiltIn& TRpCustomDBResult::BuiltIn(int id) {
  for (const auto& builtIn : builtIns_)
    if (builtIn->Id == id) return *builtIn;
  auto made = std::make_unique<TRpDBResultBuiltIn>();
  made->Id = id;
  builtIns_.push_back(std::move(made));
  return *builtIns_.back();
}

bool TRpCustomDBResult::BuiltInFunction(const String& identifier, const TRpParserArgs& params, int identifierId,
                                        Variant& result) {
  enum Kind { kCount, kSum, kMin, kMax, kAvg, kFirst, kLast };
  // Same order as Kind, since the index found here is used as the kind.
  static const Char* const names[] = {u"count", u"sum", u"min", u"max", u"avg", u"first", u"last"};
  int kind = -1;
  for (int i = 0; i < 7 && kind < 0; ++i)
    if (SameText(identifier, names[i])) kind = i;
  // Leaves before BuiltIn is called, so an unknown name creates no accumulator.
  if (kind < 0) return false;
  // Checked only when a case asks for it, which lets count work without arguments.
  auto argument = [&]() -> const Variant& {
    if (params.empty()) throw EVariantError(u"Variant is not an array");
    return params.front();
  };
  TRpDBResultBuiltIn& acc = BuiltIn(identifierId);
  switch (kind) {
    case kCount: result = Variant(++acc.Count); break;
    case kSum:
      acc.Sum = VarAdd(Variant(acc.Sum), argument()).ToDouble();
      result = Variant(acc.Sum);
      break;
    case kMin: {
      const Variant& x = argument();
      if (IsVoid(acc.Min) || VarCompareValue(x, acc.Min) == TVariantRelationship::vrLessThan) acc.Min = x;
      result = acc.Min;
      break;
    }
    case kMax: {
      const Variant& x = argument();
      if (IsVoid(acc.Max) || VarCompareValue(x, acc.Max) == TVariantRelationship::vrGreaterThan) acc.Max = x;
      result = acc.Max;
      break;
    }
    case kAvg: {
      // Fetched before Count goes up, so a missing argument doesn't distort later averages.
      // Arguments 4 and 8 give 4 / 1 = 4, then 12 / 2 = 6.
      const Variant& x = argument();
      ++acc.Count;
      acc.Sum = VarAdd(Variant(acc.Sum), x).ToDouble();
      result = Variant(acc.Sum / acc.Count);
      break;
    }
    case kFirst: {
      const Variant& x = argument();
      // Count, not a void test, marks the first call, so a Null first argument is kept.
      // ResetBuiltIns relies on this: with Count at 0 the next call replaces First.
      if (acc.Count == 0) acc.First = x;
      ++acc.Count;
      result = acc.First;
      break;
    }
    case kLast:
      acc.Last = argument();
      result = acc.Last;
      break;
  }
  return true;
}
