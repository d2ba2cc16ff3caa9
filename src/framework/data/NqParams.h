#pragma once
// TNqParam: one named parameter of a query's SQL text; TNqParams: the query's collection of
// them. A parameter carries its settings and the link to the back-end parameter; its value
// lives in the back-end query (IQuery of NqDBInterfaces.h). The query creates and links its
// parameters whenever its SQL text changes.
//
// Value operations need a linked parameter (QueryInterface and ParamLink set); on one that is
// not linked they raise Exception "TNqParam <name>: ParamLink não configurado".
#include <cstdint>

#include "framework/backend/NqDBInterfaces.h"
#include "framework/data/NqField.h"
#include "platform/Collection.h"
#include "platform/db/DbTypes.h"

class TNqDataSet;
class TNqParams;
class TStream;

class TNqParam : public TCollectionItem {
 public:
  DARUZ_CLASS_NAME(TNqParam)
  // ptUnknown, ftUnknown, precision, size and scale 0; joins the collection (when not null).
  explicit TNqParam(TCollection* collection);
  TNqParam(TNqParams* params, TParamType paramType);

  // ---- link with the back end
  const IPtr<IQuery>& QueryInterface() const { return FQueryInterface; }
  void SetQueryInterface(const IPtr<IQuery>& value) { FQueryInterface = value; }
  TParamLink ParamLink() const { return FParamLink; }
  void SetParamLink(TParamLink value) { FParamLink = value; }
  bool IsLinked() const { return FQueryInterface && FParamLink != nullptr; }
  // Passes the six settings to the back end (type, parameter type, name, scale, precision,
  // size, in this order); nothing while not linked.
  void PushSettings();

  // ---- settings: each setter stores the value, then PushSettings.
  TNqFieldType DataType() const { return FDataType; }
  void SetDataType(TNqFieldType value);
  int Precision() const { return FPrecision; }
  void SetPrecision(int value);
  int NumericScale() const { return FNumericScale; }
  void SetNumericScale(int value);
  const String& Name() const { return FName; }
  void SetName(const String& value);
  TParamType ParamType() const { return FParamType; }
  void SetParamType(TParamType value);
  int Size() const { return FSize; }
  void SetSize(int value);

  // ---- values. Reads convert the back end's Variant by the Variant rules (AsString and
  // AsMemo give "" for null).
  TBytes AsBlob() const;
  void SetAsBlob(const TBytes& value);
  bool AsBoolean() const;
  void SetAsBoolean(bool value);
  TDateTime AsDateTime() const;
  void SetAsDateTime(TDateTime value);
  double AsFloat() const;
  void SetAsFloat(double value);
  std::int32_t AsInteger() const;
  void SetAsInteger(std::int32_t value);
  String AsMemo() const;
  void SetAsMemo(const String& value);
  String AsString() const;
  void SetAsString(const String& value);
  bool IsNull() const;
  Variant Value() const;
  // The value becomes null.
  void Clear();

  // A TNqParam: its value and settings through the back end; a TNqField: AssignField; any
  // other object goes to the back end's ParamAssign.
  void Assign(TPersistent* source) override;
  // Nothing for nullptr; else DataType := the field's type (pushing the settings), then
  // AssignFieldValue with the field's Value.
  void AssignField(TNqField* field);
  // The back end's ParamAssignFieldValue; an unlinked field raises its link error.
  void AssignFieldValue(TNqField* field, const Variant& value);
  // The back end loads the value as that blob type.
  void LoadFromFile(const String& fileName, TNqFieldType blobType);
  void LoadFromStream(TStream* stream, TNqFieldType blobType);

  // Name.
  String DisplayName() const override { return FName; }
  String GetNamePath() const { return FName; }

 private:
  IQuery& BackEnd() const;

  IPtr<IQuery> FQueryInterface;
  TParamLink FParamLink = nullptr;
  int FPrecision = 0;
  int FSize = 0;
  int FNumericScale = 0;
  String FName;
  TNqFieldType FDataType = TNqFieldType::ftUnknown;
  TParamType FParamType = TParamType::ptUnknown;
};

class TNqParams : public TOwnedCollection {
 public:
  DARUZ_CLASS_NAME(TNqParams)
  // owner: the query (or any persistent), not owned.
  explicit TNqParams(TPersistent* owner);

  TNqParam* Items(int index) const;
  TNqParam* operator[](int index) const { return Items(index); }
  // A new parameter at the end.
  TNqParam* AddParam();
  // The first parameter of that name, ignoring case; nullptr when none.
  TNqParam* FindParam(const String& name) const;
  // As FindParam, else EDatabaseError "Parameter '%s' not found", after "<name>: " when the
  // owner is a named TNqDataSet.
  TNqParam* ParamByName(const String& name) const;
  // The owner when it is a TNqDataSet, else nullptr.
  TNqDataSet* GetDataSet() const;
  // Each parameter of other, in order, is assigned to this collection's parameter of the same
  // name, when there is one.
  void AssignValues(const TNqParams* other);
};
