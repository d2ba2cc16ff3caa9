#pragma once
// Field definitions: the columns a dataset's records have (name, type, size, attributes).
#include <memory>
#include <vector>

#include "platform/db/DbTypes.h"

class TComponent;
class TDataSet;
class TField;
class TFieldDefs;

class TFieldDef {
 public:
  TFieldDef(TFieldDefs* collection, const String& name, TFieldType dataType, int size, bool required);

  TFieldDefs* Collection() const { return collection_; }
  const String& Name() const { return name_; }
  void SetName(const String& name) { name_ = name; }
  TFieldType DataType() const { return dataType_; }
  void SetDataType(TFieldType type) { dataType_ = type; }
  // Characters for texts, decimals for BCD, 0 when the type has no size.
  int Size() const { return size_; }
  void SetSize(int size) { size_ = size; }
  int Precision() const { return precision_; }
  void SetPrecision(int precision) { precision_ = precision; }
  TFieldAttributes Attributes() const { return attributes_; }
  void SetAttributes(TFieldAttributes attributes) { attributes_ = attributes; }
  bool Required() const { return attributes_.Contains(TFieldAttribute::faRequired); }
  void SetRequired(bool required);
  // A column that the dataset stores but whose value the calculation pass fills.
  bool InternalCalcField() const { return internalCalc_; }
  void SetInternalCalcField(bool value) { internalCalc_ = value; }
  // Position (0-based) in the definitions; FieldNo is one more.
  int Index() const;
  int FieldNo() const { return Index() + 1; }

  // Creates the field of the class for the data type, owned by owner, named fieldName (the
  // definition's name when empty), with the definition's size and required flag, in the
  // field list of the definitions' dataset (kind data, or internal-calculated for such a
  // definition).
  TField* CreateField(TComponent* owner, const String& fieldName = {});

 private:
  TFieldDefs* collection_;
  String name_;
  TFieldType dataType_;
  int size_;
  int precision_ = 0;
  TFieldAttributes attributes_;
  bool internalCalc_ = false;
};

class TFieldDefs {
 public:
  explicit TFieldDefs(TDataSet* dataSet);
  ~TFieldDefs();
  TFieldDefs(const TFieldDefs&) = delete;
  TFieldDefs& operator=(const TFieldDefs&) = delete;

  TDataSet* DataSet() const { return dataSet_; }
  int Count() const { return static_cast<int>(items_.size()); }
  TFieldDef* Items(int index) const;
  TFieldDef* operator[](int index) const { return Items(index); }
  // A new definition without name, of type ftUnknown.
  TFieldDef* AddFieldDef();
  // A name already defined raises "Duplicate field name '%s'".
  TFieldDef* Add(const String& name, TFieldType dataType, int size = 0, bool required = false);
  // By name, ignoring case; -1 / nullptr when none.
  int IndexOf(StringView name) const;
  TFieldDef* FindFieldDef(StringView name) const;
  // As FindFieldDef, else "Field '%s' not found".
  TFieldDef* Find(StringView name) const;
  void Delete(int index);
  void Clear();
  // Copies the definitions of another list.
  void Assign(const TFieldDefs& source);

  // Fills the definitions from the dataset unless they are up to date.
  void Update();
  bool Updated() const { return updated_; }
  void SetUpdated(bool updated) { updated_ = updated; }
  // Whether definitions with faHiddenCol get fields.
  bool HiddenFields() const { return hiddenFields_; }
  void SetHiddenFields(bool value) { hiddenFields_ = value; }

 private:
  TDataSet* dataSet_;
  std::vector<std::unique_ptr<TFieldDef>> items_;
  bool updated_ = false;
  bool hiddenFields_ = false;
};
