#pragma once
// The data aggregate: a data-bound text that takes the value of its field or formula for every
// detail record of its parent and prints one aggregate of them (count, sum, minimum, maximum,
// average, first, last, their texts, or the latest value). Its formula may call the running
// functions count, sum, min, max, avg, first and last, each call site keeping an accumulator
// of its own.
//
// The parent site calls Initialize when a run or a group starts and ComputeDetail once per
// detail record; printing is the label's.
#include <functional>
#include <memory>
#include <vector>

#include "reports/engine/RpLabels.h"
#include "reports/engine/RpParser.h"

enum TRpResultInfo { riAverage, riCount, riFirst, riLast, riMax, riMin, riSum, riFirstText, riLastText, riSimple };

// The accumulator of one call site of a running function.
struct TRpDBResultBuiltIn {
  int Id = 0;  // the call's position key in the formula tree
  int Count = 0;
  Variant Max;
  Variant Min;
  double Sum = 0;
  Variant First;
  Variant Last;
};

// May change the value and its text; ComputeIt false leaves the record out.
using TRpOnComputeEvent = std::function<void(TObject* sender, Variant& value, String& text, bool& computeIt)>;

// The neutral value of a field's type: 0 for numbers, dates and variants, false for booleans,
// "" for texts, byte arrays and blobs, Null for anything else and without a field.
Variant DefaultFieldValue(const TField* field);

class TRpCustomDBResult : public TRpCustomDBText {
 public:
  DARUZ_CLASS_NAME(TRpCustomDBResult)
  // Info riSimple, ComputeNulls on, then Initialize.
  explicit TRpCustomDBResult(TComponent* owner);
  ~TRpCustomDBResult() override;

  TRpResultInfo Info() const { return info_; }
  // Rebuilds the caption.
  void SetInfo(TRpResultInfo value);
  // Null and empty values count as the neutral value of the bound field (on) or not at all.
  bool ComputeNulls() const { return computeNulls_; }
  void SetComputeNulls(bool value) { computeNulls_ = value; }
  // Starts a new accumulation after each print (page or group subtotals).
  bool ResetAfterPrint() const { return resetAfterPrint_; }
  void SetResetAfterPrint(bool value) { resetAfterPrint_ = value; }

  // The aggregate: average (0 before any value) and sum as floats, count as an integer, the
  // texts as texts, the other kinds as the variant held.
  Variant Value() const;
  int Count() const { return count_; }
  const std::vector<std::unique_ptr<TRpDBResultBuiltIn>>& BuiltIns() const { return builtIns_; }

  // Starts a new accumulation: every aggregate back to the neutral value, the accumulators of
  // the running functions discarded, then the current record's value taken as first, last,
  // minimum and maximum without counting it.
  void Initialize() override;
  // Takes the current record's value (after OnCompute), unless it is Null or empty and
  // ComputeNulls is off.
  void ComputeDetail(TRpCustomControl* caller) override;
  // Value.
  Variant ValueForExpression(const String& name) override;

  // A running function of the formula, offered by the report's resolver while this control's
  // formula is evaluated: count, sum, min, max, avg, first and last (any case) update the
  // accumulator of the call site identifierId (made on first use) and give true with the
  // result; any other name gives false. Every function but count needs an argument (else
  // EVariantError "Variant is not an array").
  bool BuiltInFunction(const String& identifier, const TRpParserArgs& params, int identifierId, Variant& result);

  TRpOnComputeEvent OnCompute;

 protected:
  // The label's print, then with ResetAfterPrint the next value starts a new accumulation.
  void DoPrint() override;
  // While preparing: "" for a Null or empty Value; the plain text for riCount, riFirstText and
  // riLastText; FormatValue for the others. At design time the bound text wrapped by Info:
  // "(Sum Qty)", "(Count)", ...
  String FieldText() override;

 private:
  // The current record's value and text: of the formula (through the parent report; neutral
  // for Null with ComputeNulls), else of the field while its dataset has a current record.
  void ComputeValue(Variant& value, String& text);
  // Count and Sum of every accumulator back to 0; the rest stays.
  void ResetBuiltIns();
  TRpDBResultBuiltIn& BuiltIn(int id);

  int count_ = 0;
  Variant max_;
  Variant min_;
  double sum_ = 0;
  TRpResultInfo info_ = riSimple;
  Variant first_;
  Variant last_;
  String firstText_;
  String lastText_;
  Variant simple_;
  Variant nullValue_;
  bool resetAfterPrint_ = false;
  bool mustResetValue_ = false;
  std::vector<std::unique_ptr<TRpDBResultBuiltIn>> builtIns_;
  bool computeNulls_ = true;
};

class TRpDBResult : public TRpCustomDBResult {
 public:
  DARUZ_CLASS_NAME(TRpDBResult)
  using TRpCustomDBResult::TRpCustomDBResult;
  TRpBeforeTextEvent& BeforePrint{BeforeText};
};
