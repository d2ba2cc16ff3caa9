#pragma once
// For the text, aggregate and memo tests: a stand-in report that evaluates formulas with an
// expression parser and resolves identifiers as the report does (the asking aggregate's
// running functions first, then the fields of the nearest bound control), and a one-column
// in-memory table; the fixture of those tests.
#include <memory>
#include <vector>

#include "PageTestSupport.h"
#include "RpControlsTestSupport.h"
#include "platform/db/DataSource.h"
#include "platform/db/MemDataSet.h"
#include "reports/engine/RpDBResult.h"
#include "reports/engine/RpParser.h"

class TFormulaReport : public TStubReport {
 public:
  DARUZ_CLASS_NAME(TFormulaReport)
  explicit TFormulaReport(TComponent* owner)
      : TStubReport(owner), parser(std::make_unique<TRpExpressionParser>(nullptr)) {
    preparing = true;
    parser->ResourceProc = [this](TObject*, const String& name, const TRpParserArgs& params, Variant& result) {
      auto* aggregate = dynamic_cast<TRpCustomDBResult*>(invoker_);
      if (aggregate && aggregate->BuiltInFunction(name, params, parser->IdentifierId(), result)) return;
      for (TControl* c = dynamic_cast<TControl*>(invoker_); c; c = c->Parent()) {
        auto* bound = dynamic_cast<TRpCustomDBText*>(c);
        if (!bound || !bound->DataSet()) continue;
        if (TField* field = bound->DataSet()->FindField(name)) {
          const bool neutral = field->IsNull() && aggregate && aggregate->ComputeNulls();
          result = neutral ? DefaultFieldValue(field) : field->Value();
          return;
        }
      }
    };
  }
  // No filtering of texts.
  void ReportFilterText(TRpCustomControl*, String&, bool&) override {}
  Variant ReportParse(TComponent* invoker, const String& expression) override {
    ++parses;
    invoker_ = invoker;
    struct Clear {
      TComponent*& slot;
      ~Clear() { slot = nullptr; }
    } clear{invoker_};
    return parser->Evaluate(expression);
  }

  std::unique_ptr<TRpExpressionParser> parser;
  int parses = 0;

 private:
  TComponent* invoker_ = nullptr;
};

// An open table with one column "V" of the given type holding the values in order; the
// cursor on the first row.
inline TMemDataSet* NewTable(TComponent* owner, TFieldType type, const std::vector<Variant>& values, int size = 0) {
  auto* table = new TMemDataSet(owner);
  table->FieldDefs().Add(u"V", type, size);
  table->CreateDataSet();
  for (const Variant& v : values) table->AppendRecord({v});
  table->First();
  return table;
}

inline TDataSource* NewSource(TComponent* owner, TDataSet* dataSet) {
  auto* source = new TDataSource(owner);
  source->SetDataSet(dataSet);
  return source;
}

// Fixed metrics (every byte 10 pixels wide, a line 20 high) and a preparing formula report of
// 400 x 300 pixels whose surface the controls print on.
class RpTextControlsTest : public FixedMetricsTest {
 protected:
  void SetUp() override {
    owner = std::make_unique<TComponent>(nullptr);
    report = new TFormulaReport(owner.get());
    report->SetBounds(0, 0, 400, 300);
  }

  // A new control named name inside parent (the report by default).
  template <class T>
  T* New(const String& name, TWinControl* parent = nullptr) {
    auto* c = new T(owner.get());
    c->SetName(name);
    c->SetParent(parent ? parent : report);
    return c;
  }

  std::unique_ptr<TComponent> owner;
  TFormulaReport* report = nullptr;
};
