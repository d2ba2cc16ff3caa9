#pragma once
// For the band, pagination, detail grid and report tests: a report on a small custom sheet
// without margins, bands made in one call, a log of the bands printed (name, carbon index,
// page number, print position, whether the pager was completing) and a record source over
// events or over an in-memory table.
#include <memory>
#include <vector>

#include "PageTestSupport.h"
#include "platform/db/DataSource.h"
#include "platform/db/MemDataSet.h"
#include "reports/engine/RpDetailGrid.h"
#include "reports/engine/RpPersistents.h"
#include "reports/engine/RpReport.h"

struct TPrinted {
  String Name;
  int CarbonIndex;
  int Page;
  TPoint At;
  bool Blank;
};

class ReportTest : public FixedMetricsTest {
 protected:
  void SetUp() override {
    owner = std::make_unique<TComponent>(nullptr);
    report = new TRpReport(owner.get());
    report->SetName(u"Report1");
    report->SetShowProgress(false);
    SetSheet(200, 100);  // millimetres: 756 x 378 pixels
    report->Margins()->SetDefaults(0, 0, 0, 0);
    report->AdjustBounds();
  }

  // A custom sheet of width x height millimetres.
  void SetSheet(double width, double height) {
    report->PageSetup()->SetPaperSize(fpCustom);
    report->PageSetup()->SetPaperWidth(width);
    report->PageSetup()->SetPaperHeight(height);
    report->AdjustBounds();
  }

  // A band of the type and height in parent (the report by default), logged when printed.
  template <class B = TRpBand>
  B* NewBand(const String& name, TRpBandType type, int height, TWinControl* parent = nullptr) {
    auto* band = new B(owner.get());
    band->SetName(name);
    band->SetParent(parent ? parent : report);
    band->SetBandType(type);
    band->SetHeight(height);
    Log(band);
    return band;
  }

  void Log(TRpCustomBand* band) {
    band->AfterPrint = [this, band](TObject*) {
      printed.push_back(TPrinted{band->Name(), band->CarbonIndex(), report->PageNumber(), band->PrintPosition(),
                                 band->Completing()});
    };
  }

  // The names printed, separated by blanks.
  String Names() const {
    String names;
    for (const TPrinted& p : printed) names += (names.empty() ? u"" : u" ") + p.Name;
    return names;
  }

  // count records through OnNeedData.
  static void Records(TRpCustomSkipper* skipper, int count) {
    auto left = std::make_shared<int>(count);
    skipper->OnNeedData = [left](TObject*, bool& more) { more = (*left)-- > 0; };
  }

  // An open table with one text column "K" holding the keys, bound to the skipper.
  TMemDataSet* KeyTable(TRpCustomSkipper* skipper, const std::vector<String>& keys) {
    auto* table = new TMemDataSet(owner.get());
    table->FieldDefs().Add(u"K", TFieldType::ftString, 20);
    table->CreateDataSet();
    for (const String& key : keys) table->AppendRecord({Variant(key)});
    table->First();
    auto* source = new TDataSource(owner.get());
    source->SetDataSet(table);
    skipper->SetDataSource(source);
    return table;
  }

  std::unique_ptr<TComponent> owner;
  TRpReport* report = nullptr;
  std::vector<TPrinted> printed;
};
