#pragma once
// TNqQueryConverter: copies an open dataset (as a rule a query) into an in-memory temporary
// table. The table gets an auto-increment key "NS" as its first field and primary index
// "Idx0", then one field per data field of the source (name, type, Required, size), and,
// when index fields are given, the case-insensitive index "Idx1" on them as its current
// order. Values travel as text (target AsString := source AsString); no value goes into an
// auto-increment field (a source "NS" included): the table numbers its rows itself.
#include "platform/Object.h"
#include "platform/Types.h"

class TNqDataSet;
class TNqTempTable;

class TNqQueryConverter : public TObject {
 public:
  DARUZ_CLASS_NAME(TNqQueryConverter)

  // Neither object is owned.
  TNqDataSet* Query() const { return FDataSetToClone; }
  void SetQuery(TNqDataSet* value) { FDataSetToClone = value; }
  TNqTempTable* TempTable() const { return FTempTable; }
  void SetTempTable(TNqTempTable* value) { FTempTable = value; }
  // ";"-separated field names of the secondary index; empty for none.
  const String& IndexFields() const { return FIndexFields; }
  void SetIndexFields(const String& value) { FIndexFields = value; }

  // Opens the source when closed, rebuilds the table (its former fields, index definitions
  // and IndexFieldNames are dropped), copies every source row in source order and leaves the table on
  // its first row. Exception "Query not assigned." / "TempTable not assigned." for a missing
  // object; errors while opening or copying propagate and leave the table as far as it got.
  void ConvertToTempTable();

  // A converter for the three values, ConvertToTempTable, and the table.
  static TNqTempTable* Convert(TNqDataSet* query, TNqTempTable* tempTable, const String& indexFields);

 private:
  TNqDataSet* FDataSetToClone = nullptr;
  TNqTempTable* FTempTable = nullptr;
  String FIndexFields;
};
