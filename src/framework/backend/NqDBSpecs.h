#pragma once
// In-memory description of a relational schema: a database with its tables, generators and
// stored procedures; a table with its fields, constraints, indexes, triggers, checks and data
// rows. Every item carries the status of a comparison of two schemas, which rolls up to its
// owner. The model holds no loader and no comparer; code that reads a schema fills it.
//
// Names are compared ignoring the case of A-Z only (accented letters must match exactly).
// Every list owns its items and deletes them with itself, except a table's Children. Data
// members are a free reference for the user of the model: never owned, null at creation.
#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

#include "platform/Object.h"
#include "platform/StringList.h"
#include "platform/Types.h"

enum class TStatus { sNone, sEqual, sUnknown, sRemoved, sAdded, sModified };
// Type class of a column.
enum class TTypeDesc { tdUnknown, tdString, tdInteger, tdDateTime, tdFloat, tdBlob, tdMemo };
enum class TConstraintType { ctPrimaryKey, ctForeignKey, ctUniqueKey };

class TDBDatabaseSpec;
class TDBTableSpec;
class TDBProcedureSpec;

// ---- lists

// A list of objects that owns them unless told otherwise. Index errors raise EListError
// "List index out of bounds (%d)".
class TDBObjectList : public TObject {
 public:
  DARUZ_CLASS_NAME(TDBObjectList)
  explicit TDBObjectList(bool ownsObjects = true) : ownsObjects_(ownsObjects) {}
  ~TDBObjectList() override;

  int Count() const { return static_cast<int>(items_.size()); }
  bool OwnsObjects() const { return ownsObjects_; }
  TObject* Get(int index) const;
  int Add(TObject* item);
  // index in 0..Count.
  void Insert(int index, TObject* item);
  // Takes the item out; an owning list deletes it.
  void Delete(int index);
  void Clear();
  int IndexOf(const TObject* item) const;
  // Stable sort by `less`.
  void Sort(const std::function<bool(TObject* a, TObject* b)>& less);

 private:
  std::vector<TObject*> items_;
  bool ownsObjects_;
};

template <class T>
class TDBSpecList : public TDBObjectList {
 public:
  using TDBObjectList::TDBObjectList;
  T* Items(int index) const { return static_cast<T*>(Get(index)); }
};

class TDBTableSpec;
class TDBGeneratorSpec;
class TDBProcedureSpec;
class TDBFieldSpec;
class TDBParameterSpec;
class TDBConstraintSpec;
class TDBConstraintField;
class TDBIndexSpec;
class TDBTriggerSpec;
class TDBTupleSpec;
class TDBCheckSpec;

class TDBTableSpecList : public TDBSpecList<TDBTableSpec> {
 public:
  DARUZ_CLASS_NAME(TDBTableSpecList)
  using TDBSpecList::TDBSpecList;
  TDBTableSpec* GetTables(int index) const { return Items(index); }
  // The first table of that name, or nullptr.
  TDBTableSpec* FindTable(StringView tableName) const;
  // As FindTable; raises Exception "Table <name> not found" instead of returning nullptr.
  TDBTableSpec* TableByName(StringView tableName) const;
};

class TDBGeneratorSpecList : public TDBSpecList<TDBGeneratorSpec> {
 public:
  DARUZ_CLASS_NAME(TDBGeneratorSpecList)
  using TDBSpecList::TDBSpecList;
  TDBGeneratorSpec* GetGenerators(int index) const { return Items(index); }
};

class TDBProcedureSpecList : public TDBSpecList<TDBProcedureSpec> {
 public:
  DARUZ_CLASS_NAME(TDBProcedureSpecList)
  using TDBSpecList::TDBSpecList;
  TDBProcedureSpec* GetProcedures(int index) const { return Items(index); }
};

class TDBFieldSpecList : public TDBSpecList<TDBFieldSpec> {
 public:
  DARUZ_CLASS_NAME(TDBFieldSpecList)
  using TDBSpecList::TDBSpecList;
  TDBFieldSpec* GetFields(int index) const { return Items(index); }
};

class TDBParameterSpecList : public TDBSpecList<TDBParameterSpec> {
 public:
  DARUZ_CLASS_NAME(TDBParameterSpecList)
  using TDBSpecList::TDBSpecList;
  TDBParameterSpec* GetParameters(int index) const { return Items(index); }
};

class TDBConstraintSpecList : public TDBSpecList<TDBConstraintSpec> {
 public:
  DARUZ_CLASS_NAME(TDBConstraintSpecList)
  using TDBSpecList::TDBSpecList;
  TDBConstraintSpec* GetConstraints(int index) const { return Items(index); }
};

class TDBIndexSpecList : public TDBSpecList<TDBIndexSpec> {
 public:
  DARUZ_CLASS_NAME(TDBIndexSpecList)
  using TDBSpecList::TDBSpecList;
  TDBIndexSpec* GetIndices(int index) const { return Items(index); }
};

class TDBTriggerSpecList : public TDBSpecList<TDBTriggerSpec> {
 public:
  DARUZ_CLASS_NAME(TDBTriggerSpecList)
  using TDBSpecList::TDBSpecList;
  TDBTriggerSpec* GetTriggers(int index) const { return Items(index); }
};

class TDBTupleSpecList : public TDBSpecList<TDBTupleSpec> {
 public:
  DARUZ_CLASS_NAME(TDBTupleSpecList)
  using TDBSpecList::TDBSpecList;
  TDBTupleSpec* GetTuples(int index) const { return Items(index); }
  // Free reference, not owned.
  // Free reference, not owned.
  TObject* Data = nullptr;
};

class TDBCheckSpecList : public TDBSpecList<TDBCheckSpec> {
 public:
  DARUZ_CLASS_NAME(TDBCheckSpecList)
  using TDBSpecList::TDBSpecList;
  TDBCheckSpec* GetChecks(int index) const { return Items(index); }
};

class TDBConstraintFieldList : public TDBSpecList<TDBConstraintField> {
 public:
  DARUZ_CLASS_NAME(TDBConstraintFieldList)
  using TDBSpecList::TDBSpecList;
  TDBConstraintField* GetDBConstraintField(int index) const { return Items(index); }
  // Index of the entry whose FieldName matches, or -1.
  int IndexOfFieldName(StringView fieldName) const;
  // The entry or nullptr.
  TDBConstraintField* FindByFieldName(StringView fieldName) const;
  TDBConstraintField* FindByReferenceFieldName(StringView referenceFieldName) const;
  // The FieldNames joined by ", ".
  String CommaText() const;
  // Appends a copy of every entry of fields; entries already here stay.
  void Assign(const TDBConstraintFieldList* fields);
};

// ---- database

class TDBDatabaseSpec : public TObject {
 public:
  DARUZ_CLASS_NAME(TDBDatabaseSpec)
  TDBDatabaseSpec();
  ~TDBDatabaseSpec() override;

  String DatabaseName;
  String DBURL;
  // Free reference, not owned.
  TObject* Data = nullptr;

  TDBTableSpecList* Tables() const { return tables_.get(); }
  TDBGeneratorSpecList* Generators() const { return generators_.get(); }
  TDBProcedureSpecList* Procedures() const { return procedures_.get(); }
  // A plain value: writing it goes no further.
  TStatus Status() const { return status_; }
  void SetStatus(TStatus value) { status_ = value; }

  // Add operations create the item and place it: position -1 or above Count appends, any
  // other position inserts there (below -1: EListError). They return the item.
  TDBTableSpec* AddTable(const String& tableName, TObject* data = nullptr, int position = -1);
  TDBGeneratorSpec* AddGenerator(const String& generatorName, TObject* data = nullptr, int position = -1);
  TDBProcedureSpec* AddProcedure(const String& procedureName, TObject* data = nullptr, int position = -1);
  // Find operations return the first item of that name, or nullptr; with canCreate the
  // result of the add operation at the end instead.
  TDBTableSpec* FindTable(const String& name, bool canCreate = false, TObject* data = nullptr);
  TDBGeneratorSpec* FindGenerator(const String& name, bool canCreate = false, TObject* data = nullptr);
  TDBProcedureSpec* FindProcedure(const String& name, bool canCreate = false, TObject* data = nullptr);

  // Tables by name (then each table's own Sort), generators and procedures by name.
  void Sort();

 private:
  std::unique_ptr<TDBTableSpecList> tables_;
  std::unique_ptr<TDBGeneratorSpecList> generators_;
  std::unique_ptr<TDBProcedureSpecList> procedures_;
  TStatus status_ = TStatus::sNone;
};

// An item owned by a database; writing Status rolls up to the database.
class TDBInDatabaseSpec : public TObject {
 public:
  DARUZ_CLASS_NAME(TDBInDatabaseSpec)
  explicit TDBInDatabaseSpec(TDBDatabaseSpec* inDatabase) : inDatabase_(inDatabase) {}

  TDBDatabaseSpec* InDatabase() const { return inDatabase_; }
  // Free reference, not owned.
  TObject* Data = nullptr;
  TStatus Status() const { return status_; }
  // Stores the value; unless the database already reads removed, added or modified, it then
  // reads equal for a new equal and modified for removed, added or modified.
  void SetStatus(TStatus value);

 private:
  TDBDatabaseSpec* inDatabase_;
  TStatus status_ = TStatus::sNone;
};

class TDBGeneratorSpec : public TDBInDatabaseSpec {
 public:
  DARUZ_CLASS_NAME(TDBGeneratorSpec)
  using TDBInDatabaseSpec::TDBInDatabaseSpec;
  String GeneratorName;
};

class TDBProcedureSpec : public TDBInDatabaseSpec {
 public:
  DARUZ_CLASS_NAME(TDBProcedureSpec)
  explicit TDBProcedureSpec(TDBDatabaseSpec* inDatabase);
  ~TDBProcedureSpec() override;

  String ProcedureName;
  String Source;
  TDBParameterSpecList* Parameters() const { return parameters_.get(); }

  TDBParameterSpec* AddParameter(const String& parameterName, TObject* data = nullptr, int position = -1);
  TDBParameterSpec* FindParameter(const String& parameterName, bool canCreate = false,
                                  TObject* data = nullptr);

 private:
  std::unique_ptr<TDBParameterSpecList> parameters_;
};

class TDBTableSpec : public TDBInDatabaseSpec {
 public:
  DARUZ_CLASS_NAME(TDBTableSpec)
  explicit TDBTableSpec(TDBDatabaseSpec* inDatabase);
  ~TDBTableSpec() override;

  String TableName;
  TDBFieldSpecList* Fields() const { return fields_.get(); }
  TDBConstraintSpecList* Constraints() const { return constraints_.get(); }
  TDBIndexSpecList* Indices() const { return indices_.get(); }
  TDBTriggerSpecList* Triggers() const { return triggers_.get(); }
  TDBCheckSpecList* Checks() const { return checks_.get(); }
  TDBTupleSpecList* Tuples() const { return tuples_.get(); }

  // Starts at 1; raised by IncPriority.
  std::int32_t FPriority = 1;
  // Foreign keys of other tables that reference this one. Not owned; the model never fills
  // it (the code that loads a schema does).
  const std::unique_ptr<TDBConstraintSpecList> Children;

  TDBFieldSpec* AddField(const String& fieldName, TObject* data = nullptr, int position = -1);
  TDBConstraintSpec* AddConstraint(const String& constraintName, int position = -1);
  TDBIndexSpec* AddIndex(const String& indexName, int position = -1);
  TDBTriggerSpec* AddTrigger(const String& triggerName, int position = -1);
  TDBCheckSpec* AddCheck(const String& checkName, int position = -1);
  TDBTupleSpec* AddTuple(int position = -1);

  TDBFieldSpec* FindField(const String& name, bool canCreate = false, TObject* data = nullptr);
  TDBConstraintSpec* FindConstraint(const String& name, bool canCreate = false, TObject* data = nullptr);
  TDBIndexSpec* FindIndex(const String& name, bool canCreate = false, TObject* data = nullptr);
  TDBTriggerSpec* FindTrigger(const String& name, bool canCreate = false, TObject* data = nullptr);
  TDBCheckSpec* FindCheck(const String& name, bool canCreate = false, TObject* data = nullptr);

  // Fields, constraints and triggers by name; indexes, checks and tuples keep their order.
  void Sort();
  // The first primary-key constraint, or nullptr.
  TDBConstraintSpec* FindPrimaryKey() const;
  // The first foreign key of this table that references referencedPK's table with the same
  // columns, position by position; or nullptr.
  TDBConstraintSpec* FindForeignKey(const TDBConstraintSpec* referencedPK) const;
  // The first constraint with the same TypeDesc and field names in order; nullptr for null.
  TDBConstraintSpec* ConstraintByContent(const TDBConstraintSpec* constraint) const;
  // The first index with equal Unique, IndexType, Source and field names in order; or nullptr.
  TDBIndexSpec* IndexByContent(const TDBIndexSpec* index) const;
  // The first check about that column, or nullptr.
  TDBCheckSpec* FindCheckForField(StringView fieldName) const;
  // Adds value to FPriority of this table and, once each, of every table reachable through
  // Children (cycles included). visited is null at the first call.
  void IncPriority(std::int32_t value, std::vector<TDBTableSpec*>* visited = nullptr);

 private:
  std::unique_ptr<TDBFieldSpecList> fields_;
  std::unique_ptr<TDBConstraintSpecList> constraints_;
  std::unique_ptr<TDBIndexSpecList> indices_;
  std::unique_ptr<TDBTriggerSpecList> triggers_;
  std::unique_ptr<TDBCheckSpecList> checks_;
  std::unique_ptr<TDBTupleSpecList> tuples_;
};

// ---- items of a table

// An item owned by a table; writing Status rolls up to the table (and so to the database).
class TDBInTableSpec : public TObject {
 public:
  DARUZ_CLASS_NAME(TDBInTableSpec)
  explicit TDBInTableSpec(TDBTableSpec* inTable) : inTable_(inTable) {}

  TDBTableSpec* InTable() const { return inTable_; }
  // Free reference, not owned.
  TObject* Data = nullptr;
  TStatus Status() const { return status_; }
  void SetStatus(TStatus value);

 private:
  TDBTableSpec* inTable_;
  TStatus status_ = TStatus::sNone;
};

class TDBFieldSpec : public TDBInTableSpec {
 public:
  DARUZ_CLASS_NAME(TDBFieldSpec)
  using TDBInTableSpec::TDBInTableSpec;

  String FieldName;
  TTypeDesc TypeDesc = TTypeDesc::tdUnknown;
  // The type as text.
  String TypeDescStr;
  String SubType;
  std::int32_t Length = 0;
  bool Nullable = false;
  bool Updatable = false;
  // Expression of a computed column.
  String ComputedBy;
  // Default-value text.
  String Default;

  // Copies everything but Updatable and ComputedBy.
  void Assign(const TDBFieldSpec* source);
};

class TDBConstraintField : public TObject {
 public:
  DARUZ_CLASS_NAME(TDBConstraintField)
  TDBConstraintField() = default;
  TDBConstraintField(String fieldName, String referenceFieldName)
      : FieldName(std::move(fieldName)), ReferenceFieldName(std::move(referenceFieldName)) {}

  // A column of the constraint and the column of the referenced table that it matches.
  String FieldName;
  String ReferenceFieldName;

  void Assign(const TDBConstraintField* source);
};

class TDBConstraintSpec : public TDBInTableSpec {
 public:
  DARUZ_CLASS_NAME(TDBConstraintSpec)
  explicit TDBConstraintSpec(TDBTableSpec* inTable);
  ~TDBConstraintSpec() override;

  String ConstraintName;
  // "primary key", "foreign key" or "unique", any case.
  String TypeDesc;
  // Name of the referenced table.
  String Reference;
  // Referential actions.
  String OnUpdate;
  String OnDelete;
  TDBConstraintFieldList* Fields() const { return fields_.get(); }

  // From TypeDesc; any other text raises Exception "ConstraintType: <text> desconhecido.".
  TConstraintType ConstraintType() const;
  // The table of the owning database named Reference; raises Exception when there is none.
  TDBTableSpec* ReferenceTable() const;
  // The first constraint of ReferenceTable (any type) whose field names match this one's
  // ReferenceFieldNames position by position; or nullptr.
  TDBConstraintSpec* ReferencedConstraint() const;

  void AddField(const String& fieldName, const String& referenceField);
  // Copies the names, type, reference and actions, and appends the fields.
  void Assign(const TDBConstraintSpec* source);

 private:
  std::unique_ptr<TDBConstraintFieldList> fields_;
};

class TDBIndexSpec : public TDBInTableSpec {
 public:
  DARUZ_CLASS_NAME(TDBIndexSpec)
  explicit TDBIndexSpec(TDBTableSpec* inTable);
  ~TDBIndexSpec() override;

  String IndexName;
  bool Unique = false;
  String Description;
  bool Active = false;
  std::int32_t IndexType = 0;
  String ForeignKey;
  // Expression or definition text.
  String Source;
  // Column names, in order.
  TStringList* Fields() const { return fields_.get(); }

  void AddField(const String& fieldName);
  // Copies every property and replaces Fields.
  void Assign(const TDBIndexSpec* source);

 private:
  std::unique_ptr<TStringList> fields_;
};

class TDBTriggerSpec : public TDBInTableSpec {
 public:
  DARUZ_CLASS_NAME(TDBTriggerSpec)
  using TDBInTableSpec::TDBInTableSpec;

  String TriggerName;
  // The trigger's type code.
  std::int32_t TypeDesc = 0;
  std::int32_t Sequence = 0;
  String Source;
  std::int32_t Inactive = 0;
  std::int32_t SystemFlag = 0;
};

class TDBCheckSpec : public TDBInTableSpec {
 public:
  DARUZ_CLASS_NAME(TDBCheckSpec)
  using TDBInTableSpec::TDBInTableSpec;

  String CheckName;
  bool Virtual = false;
  // The check's text.
  String Source;

  // The column the check is about: the run of ASCII letters, digits and '_' right after the
  // first "(" of Source (from its start without one); empty when another character stands there.
  String FieldName() const;
};

// A data row: one value per non-blob column of the table, in column order.
class TDBTupleSpec : public TDBInTableSpec {
 public:
  DARUZ_CLASS_NAME(TDBTupleSpec)
  explicit TDBTupleSpec(TDBTableSpec* inTable);
  ~TDBTupleSpec() override;

  // A null value is the text "@null" marked as null.
  TStringList* FieldValues() const { return fieldValues_.get(); }
  void AddValue(const String& s);
  void AddNull();
  // The i-th value (EStringListError when out of range).
  String FieldValue(int i) const;
  bool IsNull(int i) const;
  // "{key values}, other values" joined by ", " (no braces without a primary key). Computed
  // on the first read that finds values and kept: later value changes do not alter it.
  String Content();

 private:
  std::unique_ptr<TStringList> fieldValues_;
  String content_;
};

// ---- items of a procedure

class TDBParameterSpec : public TObject {
 public:
  DARUZ_CLASS_NAME(TDBParameterSpec)
  explicit TDBParameterSpec(TDBProcedureSpec* inProcedure) : inProcedure_(inProcedure) {}

  TDBProcedureSpec* InProcedure() const { return inProcedure_; }
  // Free reference, not owned.
  TObject* Data = nullptr;
  TStatus Status() const { return status_; }
  // Rolls up to the procedure as a table item rolls up to its table.
  void SetStatus(TStatus value);

  String ParameterName;
  std::int32_t ParameterType = 0;
  String TypeDesc;
  String SubType;
  std::int32_t Length = 0;

  void Assign(const TDBParameterSpec* source);

 private:
  TDBProcedureSpec* inProcedure_;
  TStatus status_ = TStatus::sNone;
};

// The library's one schema model: empty, alive for the whole process, filled by no part of
// the library.
extern TDBDatabaseSpec* const GlobalDatabaseSpec;
