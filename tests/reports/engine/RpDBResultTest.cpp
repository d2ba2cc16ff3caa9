/*
 * Checks the aggregates a result control gathers over a small in-memory table and the texts it
 * prints from them. Each test binds a control to the table, calls Initialize on a current record
 * and then ComputeDetail once for each record to be counted. The aggregates are kept side by side,
 * so SetInfo can pick another one afterwards without a new run. Formulas with running functions
 * follow the same sequence but keep their totals in accumulators of their own.
 */
#include "reports/engine/RpDBResult.h"

#include <gtest/gtest.h>

#include <memory>

#include "RpTextTestSupport.h"
#include "platform/db/TypedFields.h"
#include "reports/engine/RpConsts.h"
#include "reports/engine/RpGraphicSurface.h"

namespace {

class RpDBResultTest : public RpTextControlsTest {
 protected:
  TRpDBResult* NewResult(TDataSet* table) {
    auto* result = New<TRpDBResult>(u"r");
    result->SetDataSource(NewSource(owner.get(), table));
    return result;
  }

  // Initialize on the first record, then one ComputeDetail per record.
  static void Run(TRpCustomDBResult* result, TDataSet* table) {
    // ComputeDetail works on whichever record is current, so the table must be rewound before
    // Initialize and moved on after each call. Initialize reads the first record without counting
    // it, and the loop then counts that same record once.
    table->First();
    result->Initialize();
    for (; !table->Eof(); table->Next()) result->ComputeDetail(nullptr);
  }

  static Variant ValueOf(TRpCustomDBResult* result, TRpResultInfo info) {
    // Changing the info selects which gathered aggregate Value returns and computes nothing again,
    // so one Run serves a whole row of checks.
    result->SetInfo(info);
    return result->Value();
  }
};

TEST_F(RpDBResultTest, AggregatesOverANullWithComputeNullsOnAndOff) {
  TMemDataSet* table = NewTable(owner.get(), TFieldType::ftInteger, {Variant(5), Null(), Variant(3)});
  struct Case {
    bool byFormula;
    bool computeNulls;
    int count;
    int min;
    double average;
  };
  // Off: the empty value is left out. On: it counts as the field's neutral 0.
  const Case cases[] = {{false, true, 3, 0, 8.0 / 3}, {false, false, 2, 3, 4.0}, {true, true, 3, 0, 8.0 / 3},
                        {true, false, 2, 3, 4.0}};
  for (const Case& c : cases) {
    // The trace number packs both flags: 11 is a formula with nulls computed, 10 a formula
    // without, 1 and 0 the same for a field.
    SCOPED_TRACE(c.byFormula * 10 + c.computeNulls);
    TRpDBResult* result = NewResult(table);
    if (c.byFormula) result->SetDataFormula(u"V");
    else result->SetDataField(u"V");
    result->SetComputeNulls(c.computeNulls);
    Run(result, table);
    EXPECT_EQ(ValueOf(result, riCount), Variant(c.count));
    // The sum is 8 either way, because a null counted as 0 adds nothing. Only the count, the
    // minimum and the average show the difference: 8 / 3 with the null counted, 8 / 2 = 4 without.
    EXPECT_EQ(ValueOf(result, riSum), Variant(8.0));
    EXPECT_EQ(ValueOf(result, riMin), Variant(c.min));
    EXPECT_EQ(ValueOf(result, riMax), Variant(5));
    EXPECT_DOUBLE_EQ(ValueOf(result, riAverage).ToDouble(), c.average);
    EXPECT_EQ(ValueOf(result, riFirst), Variant(5));
    EXPECT_EQ(ValueOf(result, riLast), Variant(3));
    EXPECT_EQ(ValueOf(result, riSimple), Variant(3));
    EXPECT_EQ(ValueOf(result, riFirstText), Variant(u"5"));
    EXPECT_EQ(ValueOf(result, riLastText), Variant(u"3"));
    delete result;
  }
}

TEST_F(RpDBResultTest, InitializeTakesTheCurrentRecordWithoutCountingIt) {
  TMemDataSet* table = NewTable(owner.get(), TFieldType::ftInteger, {Variant(4), Variant(9)});
  TRpDBResult* result = NewResult(table);
  result->SetDataField(u"V");
  result->Initialize();
  // With nothing counted yet the average is 0 and not a division by zero, while first and maximum
  // already show the record taken at the start.
  EXPECT_EQ(ValueOf(result, riAverage), Variant(0.0));
  EXPECT_EQ(ValueOf(result, riCount), Variant(0));
  EXPECT_EQ(ValueOf(result, riSum), Variant(0.0));
  EXPECT_EQ(ValueOf(result, riFirst), Variant(4));
  EXPECT_EQ(ValueOf(result, riMax), Variant(4));
  // Strict comparisons: a lower value than the one taken at the start wins only as the first.
  table->Next();
  // The record holding 4 is passed over without being counted, so 9 is the first value counted. It
  // replaces the starting 4 as both first and minimum, although 9 is not lower than 4.
  result->ComputeDetail(nullptr);
  EXPECT_EQ(ValueOf(result, riFirst), Variant(9));
  EXPECT_EQ(ValueOf(result, riMin), Variant(9));
}

TEST_F(RpDBResultTest, OnComputeMayChangeOrRefuseAValue) {
  TMemDataSet* table = NewTable(owner.get(), TFieldType::ftInteger, {Variant(5), Variant(6), Variant(3)});
  TRpDBResult* result = NewResult(table);
  result->SetDataField(u"V");
  // The handler runs before a value enters the aggregates. Refusing 6 leaves two values counted,
  // and 3 enters as 30, so the sum is 5 + 30 = 35 and the maximum 30. The replaced text is kept
  // apart from the value and comes back as the last text.
  result->OnCompute = [](TObject*, Variant& value, String& text, bool& computeIt) {
    if (value == Variant(6)) computeIt = false;
    if (value == Variant(3)) {
      value = Variant(30);
      text = u"thirty";
    }
  };
  Run(result, table);
  EXPECT_EQ(ValueOf(result, riCount), Variant(2));
  EXPECT_EQ(ValueOf(result, riSum), Variant(35.0));
  EXPECT_EQ(ValueOf(result, riMax), Variant(30));
  EXPECT_EQ(ValueOf(result, riLastText), Variant(u"thirty"));
}

TEST_F(RpDBResultTest, ResetAfterPrintGivesSubtotals) {
  TMemDataSet* table = NewTable(owner.get(), TFieldType::ftInteger, {Variant(5), Variant(7), Variant(3)});
  report->Surface()->Open();
  for (bool reset : {false, true}) {
    SCOPED_TRACE(reset);
    TRpDBResult* result = NewResult(table);
    result->SetDataField(u"V");
    result->SetInfo(riSum);
    result->SetResetAfterPrint(reset);
    table->First();
    result->Initialize();
    result->ComputeDetail(nullptr);
    ASSERT_TRUE(result->CheckPrintable());
    EXPECT_EQ(result->Caption(), u"5");
    // Printing falls between the first record and the other two. With the reset on, the sum starts
    // again and ends at 7 + 3 = 10; with it off, it runs on to 5 + 7 + 3 = 15.
    result->Print();
    for (table->Next(); !table->Eof(); table->Next()) result->ComputeDetail(nullptr);
    ASSERT_TRUE(result->CheckPrintable());
    EXPECT_EQ(result->Caption(), reset ? u"10" : u"15");
    delete result;
  }
}

TEST_F(RpDBResultTest, PrintedTextByInfoAndDesignTimeText) {
  TMemDataSet* table = NewTable(owner.get(), TFieldType::ftFloat, {Variant(1000.0), Variant(234.5)});
  TRpDBResult* result = NewResult(table);
  result->SetDataField(u"V");
  result->SetDisplayMask(u"#,##0.00");
  // The # marks where the value goes in the printed text, so a Null value leaves just "= ".
  result->SetText(u"= #");
  table->FindField(u"V")->SetDisplayLabel(u"Valor");
  dynamic_cast<TFloatField*>(table->FindField(u"V"))->SetDisplayFormat(u"0.000");  // the texts taken
  Run(result, table);
  struct Case {
    TRpResultInfo info;
    const Char* printed;
    const Char* design;
  };
  // Sum, average, first and simple values go through the control's mask: 1234.5 / 2 prints as
  // 617,25. The count ignores the mask, and the last text keeps the field's own format, hence
  // three decimals in 234,500.
  const Case cases[] = {
      {riSum, u"= 1.234,50", u"= (Sum Valor)"},       {riAverage, u"= 617,25", u"= (Average Valor)"},
      {riCount, u"= 2", u"= (Count)"},               {riFirst, u"= 1.000,00", u"= (First Valor)"},
      {riLastText, u"= 234,500", u"= (LastText Valor)"}, {riSimple, u"= 234,50", u"= (Simple Valor)"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.info);
    // The report's preparing flag decides between the value and the design description. It is set
    // before SetInfo and the caption check, so each text is built under the right state.
    report->preparing = true;
    result->SetInfo(c.info);
    ASSERT_TRUE(result->CheckPrintable());
    EXPECT_EQ(result->Caption(), c.printed);
    report->preparing = false;
    result->SetInfo(c.info);
    EXPECT_EQ(result->Caption(), c.design);
  }
  // A Null value prints nothing; the value is also what formulas read of the control.
  report->preparing = true;
  result->SetInfo(riSum);
  EXPECT_EQ(result->ValueForExpression(u""), Variant(1234.5));
  // With neither a field nor a formula, Initialize leaves the value Null, and the maximum stays
  // Null because no record is counted.
  result->SetDataField(u"");
  result->Initialize();
  result->SetInfo(riMax);
  ASSERT_TRUE(result->ValueForExpression(u"").IsNull());
  ASSERT_TRUE(result->CheckPrintable());
  EXPECT_EQ(result->Caption(), u"= ");
}

TEST_F(RpDBResultTest, RunningFunctionsKeepOneAccumulatorPerCallSite) {
  auto* table = new TMemDataSet(owner.get());
  table->FieldDefs().Add(u"Q", TFieldType::ftInteger);
  table->FieldDefs().Add(u"P", TFieldType::ftFloat);
  table->CreateDataSet();
  table->AppendRecord({Variant(3), Variant(1.5)});
  table->AppendRecord({Variant(7), Variant(2.0)});
  table->AppendRecord({Variant(5), Variant(0.5)});
  struct Case {
    const Char* formula;
    Variant value;  // after the three records
  };
  // The products are 4.5, 14 and 2.5, which sum to 21. Q alone sums to 15, so avg(Q) is 5 and the
  // two-sum formula gives 15 + 150 = 165. Upper and lower case name the same function.
  const Case cases[] = {
      {u"sum(Q * P)", Variant(21.0)},
      {u"max(Q)", Variant(7)},
      {u"min(Q)", Variant(3)},
      {u"count", Variant(3)},
      {u"avg(Q)", Variant(5.0)},
      {u"first(Q)", Variant(3)},
      {u"last(Q)", Variant(5)},
      {u"SUM(Q) + sum(Q * 10)", Variant(165.0)},  // two call sites, two accumulators
      {u"count + avg(Q)", Variant(8.0)},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(StringToUtf8(c.formula));
    TRpDBResult* result = NewResult(table);
    result->SetDataFormula(c.formula);
    Run(result, table);
    EXPECT_EQ(result->Value(), c.value);
    // The control counts its records itself, whatever the formula returns.
    EXPECT_EQ(result->Count(), 3);
    delete result;
  }
  // The running total shows record by record.
  TRpDBResult* running = NewResult(table);
  running->SetDataFormula(u"sum(Q * P)");
  table->First();
  running->Initialize();
  // Initialize creates the accumulators, one for the single call in this formula. It also
  // evaluates the formula once, and keeping that result would make the first total 9 and not 4.5.
  ASSERT_EQ(running->BuiltIns().size(), 1u);
  EXPECT_EQ(running->BuiltIns()[0]->Sum, 0.0);  // the evaluation at the start is not kept
  running->ComputeDetail(nullptr);
  EXPECT_EQ(running->Value(), Variant(4.5));
  table->Next();
  running->ComputeDetail(nullptr);
  EXPECT_EQ(running->Value(), Variant(18.5));
  // Every function but count needs its argument.
  running->SetDataFormula(u"sum()");
  // The empty argument is accepted when the formula is set and raises only when Initialize
  // evaluates it.
  EXPECT_THROW(running->Initialize(), EVariantError);
}

TEST_F(RpDBResultTest, FormulaNeedsAParentReport) {
  auto* result = new TRpDBResult(owner.get());
  result->SetName(u"r");
  result->SetDataFormula(u"1 + 1");
  // A try block is used because the message is checked too: it must name the control, r, and the
  // property that is unset. Reaching ADD_FAILURE means nothing was raised.
  try {
    result->Initialize();
    ADD_FAILURE() << "no exception";
  } catch (const Exception& e) {
    EXPECT_EQ(e.Message(), LocaleStrings.LS_NotFoundStr + u": r.ParentReport");
  }
}

TEST_F(RpDBResultTest, NeutralValueByFieldType) {
  struct Case {
    TFieldType type;
    Variant value;
  };
  const Case cases[] = {{TFieldType::ftInteger, Variant(0)},    {TFieldType::ftFloat, Variant(0)},
                        {TFieldType::ftDateTime, Variant(0)},   {TFieldType::ftBoolean, Variant(false)},
                        {TFieldType::ftString, Variant(u"")},   {TFieldType::ftMemo, Variant(u"")},
                        {TFieldType::ftBlob, Variant(u"")}};
  for (const Case& c : cases) {
    SCOPED_TRACE(StringToUtf8(FieldTypeName(c.type)));
    // Only the string field is given a size; the other types take 0.
    TMemDataSet* table = NewTable(owner.get(), c.type, {}, c.type == TFieldType::ftString ? 10 : 0);
    const Variant neutral = DefaultFieldValue(table->FindField(u"V"));
    // The kind is compared as well as the value, so that a false where a 0 belongs cannot pass on
    // a converting comparison.
    EXPECT_EQ(neutral.Kind(), c.value.Kind());
    EXPECT_EQ(neutral, c.value);
  }
  EXPECT_TRUE(DefaultFieldValue(nullptr).IsNull());
}

}  // namespace
